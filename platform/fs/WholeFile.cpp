#include "platform/fs/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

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

WholeFile::Result WholeFile::Read(const std::filesystem::path& file)
{
    Release();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Result::kCannotOpen;
    struct stat info{};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && S_ISREG(info.st_mode) && info.st_size > 0)
    {
        ok = Allocate(static_cast<size_t>(info.st_size));
        const long long got = ok ? ReadFully(fd, m_data, static_cast<size_t>(info.st_size)) : -1;
        ok = got >= 0;
        m_size = ok ? static_cast<size_t>(got) : 0;
    }
    else
    {
        // No size to go by (a pipe, a file of the kernel's): read to the end.
        char buffer[65536];
        for (long long got; ok && (got = ReadFully(fd, buffer, sizeof buffer)) != 0;)
        {
            ok = got > 0;
            if (ok)
                m_small.append(buffer, static_cast<size_t>(got));
        }
        m_data = m_small.data();
        m_size = m_small.size();
    }
    ::close(fd);
    if (!ok)
    {
        Release();
        return Result::kCannotRead;
    }
    return Result::kRead;
}

} // namespace plat
