#include "platform/fs/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plat
{

namespace
{

// The file opened for reading when it is a regular file of at most `maxBytes`
// (its size in *size), or -1. Not blocking on the open: a pipe named like a
// page must not hang us.
int OpenRegular(const std::filesystem::path& file, std::size_t maxBytes, std::size_t* size)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > maxBytes)
    {
        ::close(fd);
        return -1;
    }
    *size = static_cast<std::size_t>(info.st_size);
    return fd;
}

} // namespace

bool ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes, CPageBlock& block,
                     std::string_view& bytes)
{
    block = CPageBlock();
    bytes = {};
    std::size_t expected = 0;
    const int fd = OpenRegular(file, maxBytes, &expected);
    if (fd < 0)
        return false;
    // Room for the size found and the NUL; the pages come zero-filled.
    CPageBlock read(expected + 1);
    std::size_t size = 0;
    bool ok = true;
    while (ok)
    {
        if (size + 1 == read.Size())
        {
            // The file grew while it was read: a larger block.
            CPageBlock larger(size * 2 + 1);
            std::memcpy(larger.Data(), read.Data(), size);
            read = std::move(larger);
        }
        const ssize_t n = ::read(fd, read.Data() + size, read.Size() - 1 - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        else if (n == 0)
            break;
        else
            size += static_cast<std::size_t>(n);
        if (size > maxBytes)
            ok = false; // never more than the limit is kept
    }
    ::close(fd);
    if (!ok)
        return false;
    read.Data()[size] = '\0'; // fresh pages are zero; said here for the reader
    block = std::move(read);
    bytes = {block.Data(), size};
    return true;
}

bool ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    std::size_t expected = 0;
    const int fd = OpenRegular(file, maxBytes, &expected);
    if (fd < 0)
        return false;
    const bool ok = ReadRegularFile(fd, maxBytes, bytes);
    ::close(fd);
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
