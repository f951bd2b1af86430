// Files replaced whole or not at all.
#include "platform/fs/AtomicFile.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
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

// While one thread makes new files in place, the files another thread makes at
// the same time keep the umask: a replace never lifts it, not even for a moment.
TEST(AtomicFile, ANewFileLeavesTheUmaskOfOtherThreadsAlone)
{
    const fs::path dir = testfolder::FreshTestDir();
    const mode_t mask = ::umask(022);
    std::atomic<bool> done{false};
    // Three threads replace files, each a new one every time, while this one
    // makes files of its own.
    std::vector<std::thread> replacers;
    for (int r = 0; r < 3; ++r)
        replacers.emplace_back(
            [&, r]
            {
                const fs::path target = dir / ("replaced" + std::to_string(r));
                while (!done)
                {
                    fs::remove(target);
                    plat::ReplaceFileContent(target, "x");
                }
            });
    // Made so, the fault showed within some 12,000 files.
    int writable = 0;
    const std::string made = (dir / "made").string();
    for (int i = 0; i < 50000 && writable == 0; ++i)
    {
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            ADD_FAILURE() << "cannot make " << made;
            break;
        }
        struct stat st{};
        ::fstat(fd, &st);
        ::close(fd);
        ::unlink(made.c_str());
        writable += (st.st_mode & 022) != 0;
    }
    done = true;
    for (std::thread& replacer : replacers)
        replacer.join();
    ::umask(mask);
    EXPECT_EQ(writable, 0) << "a file came out writable by group and others";
    fs::remove_all(dir);
}

} // namespace
