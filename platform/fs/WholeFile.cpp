/*
 * Loads a file whole into memory, with the checks ordered so that the cheap ones come first: open,
 * kind, size, then the caller's look at the head. Read drops what the object held before, so a
 * view from an earlier Bytes() ends there. A file with a size goes into storage chosen by
 * Allocate, one without grows m_small; either way m_data and m_size describe the result. A failure
 * after the open closes the descriptor before returning.
 */
#include "platform/fs/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <string>

namespace plat
{
namespace
{

// read() until `size` bytes or the end of the file; the count, or -1.
long long ReadFully(int fd, char* to, size_t size)
{
    size_t got = 0;
    while (got < size)
    {
        const ssize_t n = ::read(fd, to + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<long long>(got);
}

} // namespace

WholeFile::~WholeFile()
{
    Release();
}

void WholeFile::Release()
{
    m_block = CPageBlock();
    // clear() may keep the capacity; swapping with an empty string gives the memory back.
    std::string().swap(m_small);
    m_data = nullptr;
    m_size = 0;
}

bool WholeFile::Allocate(size_t size)
{
    if (size < kHugeBlockFrom)
    {
        m_small.resize(size);
        m_data = m_small.data();
        return true;
    }
    try
    {
        m_block = CPageBlock(size);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    m_data = m_block.Data();
    return true;
}

WholeFile::Result WholeFile::Read(const std::filesystem::path& file, size_t maxBytes,
                                  size_t headBytes, const HeadCheck& acceptHead)
{
    Release();
    // Not blocking on the open: a pipe named like a book must not hang us.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Result::kCannotOpen;
    struct stat info{};
    if (::fstat(fd, &info) != 0)
    {
        ::close(fd);
        return Result::kCannotRead;
    }
    if (!S_ISREG(info.st_mode))
    {
        ::close(fd);
        return Result::kNotAFile;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
    {
        ::close(fd);
        return Result::kTooLarge;
    }
    if (acceptHead)
    {
        std::string head(headBytes, '\0');
        const long long got = ReadFully(fd, head.data(), head.size());
        // The head read moved the offset, so without the rewind the full read would miss the first
        // bytes.
        if (got < 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        {
            ::close(fd);
            return Result::kCannotRead;
        }
        head.resize(static_cast<size_t>(got));
        if (!acceptHead(head))
        {
            ::close(fd);
            return Result::kRefused;
        }
    }
    bool ok = true;
    bool tooLarge = false;
    if (info.st_size > 0)
    {
        ok = Allocate(static_cast<size_t>(info.st_size));
        const long long got = ok ? ReadFully(fd, m_data, static_cast<size_t>(info.st_size)) : -1;
        ok = got >= 0;
        // A file that shrank since fstat gives fewer bytes, so the count read is kept, not
        // st_size.
        m_size = ok ? static_cast<size_t>(got) : 0;
    }
    else
    {
        // No size to go by (a file of the kernel's): read to the end.
        char buffer[65536];
        // With 100000 bytes the passes give 65536, 34464 and 0, which ends the loop. The limit is
        // tested after each append, so at most one buffer is held beyond it.
        for (long long got; ok && (got = ReadFully(fd, buffer, sizeof buffer)) != 0;)
        {
            ok = got > 0;
            if (ok)
                m_small.append(buffer, static_cast<size_t>(got));
            if (m_small.size() > maxBytes)
            {
                ok = false;
                tooLarge = true;
            }
        }
        m_data = m_small.data();
        m_size = m_small.size();
    }
    ::close(fd);
    if (!ok)
    {
        Release();
        return tooLarge ? Result::kTooLarge : Result::kCannotRead;
    }
    return Result::kRead;
}

} // namespace plat
