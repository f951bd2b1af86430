/*
 * Writes a byte view to an open descriptor or a named file, looping in WriteAll until the kernel
 * has taken it all.
 */
#include "platform/fs/WriteAll.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace plat
{

bool WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too: trying again could loop for ever without progress.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteFileBytes(const std::filesystem::path& file, std::string_view bytes, bool append)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC),
                          0666);
    if (fd < 0)
        return false;
    // Kept aside so that the descriptor is closed after a failed write as well.
    const bool written = WriteAll(fd, bytes);
    // A full disk may show only at the close (network file systems).
    return ::close(fd) == 0 && written;
}

} // namespace plat
