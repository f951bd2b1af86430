// Files replaced whole or not at all.
#include "platform/fs/AtomicFile.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Nothing but the target stays in its folder.
std::vector<std::string> Names(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, ReplacesWholeOrLeavesTheOldFile)
{
    const fs::path dir = testfolder::FreshTestDir();
    const fs::path target = dir / "书.xml";
    struct Case
    {
        const char* what;
        bool existing;
        bool writerSucceeds;
        bool ok;
        const char* after;
    };
    const Case cases[] = {
        {"a new file", false, true, true, "new"},
        {"an existing file", true, true, true, "new"},
        {"a writer that fails keeps the old file", true, false, false, "old"},
        {"a writer that fails makes no new file", false, false, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(target);
        if (c.existing)
        {
            std::ofstream(target) << "old";
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write |
                                        fs::perms::group_read);
        }
        std::error_code ec;
        const bool ok = plat::ReplaceFileWith(
            target,
            [&](std::FILE* out)
            {
                std::fputs("new", out);
                return c.writerSucceeds;
            },
            &ec);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(!ec, c.ok);
        if (c.after)
        {
            EXPECT_EQ(Read(target), c.after);
        }
        else
        {
            EXPECT_FALSE(fs::exists(target));
        }
        if (c.existing)
        {
            EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        }
        EXPECT_LE(Names(dir).size(), 1u) << "no temporary file stays";
    }

    // A new file is an ordinary one, not the owner-only temporary's mode.
    fs::remove(target);
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(plat::ReplaceFileContent(target, std::string("a\0b", 3)));
    ::umask(mask);
    EXPECT_EQ(Read(target), std::string("a\0b", 3));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms(0644));

    // A copy in place of the target; a missing source or folder changes nothing.
    std::ofstream(dir / "source.bin", std::ios::binary) << std::string(200000, 'x');
    ASSERT_TRUE(plat::ReplaceFileWithCopy(dir / "source.bin", target));
    EXPECT_EQ(Read(target), std::string(200000, 'x'));
    std::error_code ec;
    EXPECT_FALSE(plat::ReplaceFileWithCopy(dir / "missing.bin", target, &ec));
    EXPECT_TRUE(ec);
    EXPECT_EQ(Read(target), std::string(200000, 'x'));
    EXPECT_FALSE(plat::ReplaceFileContent(dir / "no folder" / "x", "x", &ec));
    EXPECT_TRUE(ec);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"source.bin", "书.xml"}));
    fs::remove_all(dir);
}

} // namespace
