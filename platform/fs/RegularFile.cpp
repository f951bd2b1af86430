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
    if (::fstat(fd, &state) != 0 || !S_ISREG(state.st_mode) ||
        static_cast<std::uintmax_t>(state.st_size) > maxBytes)
        return false;
    // Straight into `bytes`, with room for a byte more than the file held:
    // a file of the size it had is read whole in one call, with no second
    // call to find its end; one that grew meanwhile is read on to its end,
    // and never more than the limit is kept.
    const std::size_t size = static_cast<std::size_t>(state.st_size);
    const std::size_t most = maxBytes == kNoSizeLimit ? maxBytes : maxBytes + 1;
    std::size_t have = 0;
    bytes.resize(size + 1);
    for (;;)
    {
        if (have == bytes.size())
        {
            if (have >= most)
            {
                bytes.clear();
                return false;
            }
            bytes.resize(have > most / 2 ? most : have * 2);
        }
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
        if (have == size)
            break; // all the file held when the read began
    }
    if (have > maxBytes)
    {
        bytes.clear();
        return false;
    }
    bytes.resize(have);
    return true;
}

} // namespace plat
