/*
 * Creates the folder with its parents, then tries to switch on its no-atime flag, ignoring any
 * failure there.
 */
#include "folivo/engine/archive/WorkFolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace engine::archive
{

void MakeWorkFolder(const std::filesystem::path& folder, std::error_code& ec)
{
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && !(flags & FS_NOATIME_FL))
    {
        // Added to the flags just read, because FS_IOC_SETFLAGS replaces the whole set.
        flags |= FS_NOATIME_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
}

} // namespace engine::archive
