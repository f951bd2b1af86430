// A file read whole: small and large files byte for byte, files without a
// size, and what cannot be opened or read.
#include "platform/fs/WholeFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/fs/tests/TempFolder.h"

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
    EXPECT_EQ(whole.Read(dir.Path()), plat::WholeFile::Result::kCannotRead);
    EXPECT_TRUE(whole.Bytes().empty());
    // The kernel's files give no size but have content.
    ASSERT_EQ(whole.Read("/proc/self/status"), plat::WholeFile::Result::kRead);
    EXPECT_NE(whole.Bytes().find("Name:"), std::string_view::npos);
}

} // namespace
