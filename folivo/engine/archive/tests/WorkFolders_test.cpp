// The work folders of the save and the help book, and their deletion after
// the command that made them has returned.
#include "folivo/engine/archive/FolderRemover.h"
#include "testsupport/TempFolder.h"
#include "folivo/engine/archive/WorkFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace engine::archive;
namespace fs = std::filesystem;

namespace
{

// The inode flags of `path`, or -1 when the file system keeps none.
int Flags(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = -1;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        flags = -1;
    if (fd >= 0)
        ::close(fd);
    return flags;
}

TEST(WorkFolders, FilesMadeInAWorkFolderKeepNoAccessTimes)
{
    const fs::path dir = testfolder::FreshTestDir("archive-work");
    std::error_code ec;
    MakeWorkFolder(dir / "fvb", ec);
    ASSERT_FALSE(ec) << ec.message();
    fs::create_directories(dir / "fvb" / "images");
    std::ofstream(dir / "fvb" / "images" / "1.htm") << "page";
    ASSERT_TRUE(fs::is_regular_file(dir / "fvb" / "images" / "1.htm"));

    // A file where the folder should be: the folder cannot be made.
    std::ofstream(dir / "plain") << "x";
    MakeWorkFolder(dir / "plain" / "sub", ec);
    EXPECT_TRUE(ec);

    // What is made inside inherits the attribute. The test needs a file
    // system that keeps inode flags (ext4, xfs, btrfs) to see it: on another
    // one it fails and says why, rather than passing without looking.
    const int flags = Flags(dir / "fvb" / "images" / "1.htm");
    fs::remove_all(dir);
    ASSERT_NE(flags, -1) << "the test folder's file system keeps no inode flags";
    EXPECT_NE(flags & FS_NOATIME_FL, 0);
}

TEST(WorkFolders, FoldersLeftToDeleteGoBeforeTheRemoverEnds)
{
    const fs::path dir = testfolder::FreshTestDir("archive-remover");
    for (const char* name : {"chm", "a", "b"})
    {
        fs::create_directories(dir / name / "sub");
        std::ofstream(dir / name / "sub" / "x.htm") << "x";
    }
    {
        CFolderRemover remover;
        EXPECT_TRUE(remover.RemoveLater(dir / "chm"));
        EXPECT_FALSE(fs::exists(dir / "chm")) << "moved aside at once";
        EXPECT_TRUE(remover.RemoveLater(dir / "missing"));
        remover.Finish(dir / "a", dir);
        remover.Wait();
        EXPECT_FALSE(fs::exists(dir / "a"));
        remover.Finish(dir / "b");
    }
    EXPECT_FALSE(fs::exists(dir / "b"));
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    fs::remove_all(dir);
}

} // namespace
