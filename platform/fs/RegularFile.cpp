#include "platform/fs/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat
{

bool ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    // Not blocking on the open: a pipe named like a page must not hang us.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info{};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<std::uintmax_t>(info.st_size) <= maxBytes;
    if (ok)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    // The file may grow while it is read: never more than the limit is kept.
    char buffer[65536];
    while (ok)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            ok = false;
        else if (n == 0)
            break;
        else
            bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

bool ReadRegularFile(int fd, std::size_t maxBytes, std::string& bytes, struct stat* info)
{
    bytes.clear();
    struct stat own{};
    struct stat& state = info ? *info : own;
    bool ok = ::fstat(fd, &state) == 0 && S_ISREG(state.st_mode) &&
              static_cast<std::uintmax_t>(state.st_size) <= maxBytes;
    if (ok)
        bytes.reserve(static_cast<std::size_t>(state.st_size));
    // The file may grow while it is read: never more than the limit is kept.
    char buffer[65536];
    while (ok)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            ok = false;
        else if (n == 0)
            break;
        else
            bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (!ok)
        bytes.clear();
    return ok;
}

} // namespace plat
