// A file read whole: small and large files byte for byte, files without a
// size, and what cannot be opened or read.
#include "platform/fs/WholeFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/TempFolder.h"

using testfolder::TempFolder;

namespace
{

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7919) >> 3);
    return bytes;
}

TEST(WholeFile, ReadsEveryByteOfSmallAndLargeFiles)
{
    TempFolder dir;
    // Below, at and above the size from which memory of its own is mapped.
    for (size_t size : {size_t(1), size_t(5000), size_t(2u << 20), size_t((5u << 20) + 3)})
    {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        const auto file = dir / "book.txt";
        std::ofstream(file, std::ios::binary) << bytes;
        plat::WholeFile whole;
        ASSERT_EQ(whole.Read(file), plat::WholeFile::Result::kRead);
        EXPECT_TRUE(whole.Bytes() == bytes);
        // Read again into the same object: the old bytes go.
        ASSERT_EQ(whole.Read(file), plat::WholeFile::Result::kRead);
        EXPECT_EQ(whole.Bytes().size(), size);
    }
}

TEST(WholeFile, SaysWhatCouldNotBeOpenedOrRead)
{
    TempFolder dir;
    std::ofstream(dir / "empty.txt").close();
    plat::WholeFile whole;
    EXPECT_EQ(whole.Read(dir / "empty.txt"), plat::WholeFile::Result::kRead);
    EXPECT_TRUE(whole.Bytes().empty());
    EXPECT_EQ(whole.Read(dir / "none.txt"), plat::WholeFile::Result::kCannotOpen);
    EXPECT_TRUE(whole.Bytes().empty());
    EXPECT_EQ(whole.Read(dir.Path()), plat::WholeFile::Result::kNotAFile);
    EXPECT_TRUE(whole.Bytes().empty());
    // The kernel's files give no size but have content.
    ASSERT_EQ(whole.Read("/proc/self/status"), plat::WholeFile::Result::kRead);
    EXPECT_NE(whole.Bytes().find("Name:"), std::string_view::npos);
}

// What is not a file to read whole is refused before a byte is read: a pipe
// (no writer: reading it would wait for ever), an endless device behind a
// link, a file over the limit, one whose first bytes the caller refuses.
TEST(WholeFile, KindAndSizeAreCheckedBeforeReading)
{
    TempFolder dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.txt");
    std::ofstream(dir / "big.txt", std::ios::binary) << std::string(5000, 'a');
    plat::WholeFile whole;
    EXPECT_EQ(whole.Read(dir / "pipe.txt", 1 << 20), plat::WholeFile::Result::kNotAFile);
    EXPECT_EQ(whole.Read(dir / "zero.txt", 1 << 20), plat::WholeFile::Result::kNotAFile);
    EXPECT_EQ(whole.Read(dir / "big.txt", 4999), plat::WholeFile::Result::kTooLarge);
    EXPECT_TRUE(whole.Bytes().empty());
    // A file of the kernel's has no size: its limit holds while it is read.
    EXPECT_EQ(whole.Read("/proc/self/maps", 10), plat::WholeFile::Result::kTooLarge);

    std::string seen;
    auto head = [&](std::string_view bytes)
    {
        seen = bytes;
        return bytes.find('b') == std::string_view::npos;
    };
    EXPECT_EQ(whole.Read(dir / "big.txt", 5000, 100, head), plat::WholeFile::Result::kRead);
    EXPECT_EQ(seen, std::string(100, 'a'));
    EXPECT_EQ(whole.Bytes(), std::string(5000, 'a')) << "the head is read again with the rest";
    std::ofstream(dir / "big.txt", std::ios::binary) << std::string(5000, 'b');
    EXPECT_EQ(whole.Read(dir / "big.txt", 5000, 100, head), plat::WholeFile::Result::kRefused);
    EXPECT_TRUE(whole.Bytes().empty());
}

} // namespace
