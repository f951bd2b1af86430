#include "platform/fs/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace plat
{

namespace fs = std::filesystem;

namespace
{

bool Fail(std::error_code* error, int code)
{
    if (error)
        *error = std::error_code(code ? code : EIO, std::generic_category());
    return false;
}

} // namespace

bool SyncPath(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

namespace
{

// A new temporary file of our own beside `target` (same folder, so that the
// rename stays on one file system), with the mode the target has or a new
// file gets; -1 when none could be made.
int MakeTempBeside(const fs::path& target, std::string* temp)
{
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    *temp = (folder / ("." + target.filename().native() + ".XXXXXX")).native();
    const int fd = ::mkostemp(temp->data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    // mkostemp makes the file for its owner only: a file that is replaced keeps
    // its mode, a new one is an ordinary file.
    struct stat old{};
    mode_t mode = 0;
    if (::stat(target.c_str(), &old) == 0)
        mode = old.st_mode & 07777;
    else
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    return fd;
}

// Renames the written and synced `temp` onto `target` and syncs the folder;
// on failure `temp` goes.
bool PutInPlace(const std::string& temp, const fs::path& target, bool ok, int code,
                std::error_code* error)
{
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0)
        ok = false, code = errno;
    if (!ok)
    {
        ::unlink(temp.c_str());
        return Fail(error, code);
    }
    SyncPath(target.parent_path().empty() ? fs::path(".") : target.parent_path());
    if (error)
        error->clear();
    return true;
}

} // namespace

bool ReplaceFileWith(const fs::path& target, const std::function<bool(std::FILE*)>& write,
                     std::error_code* error)
{
    std::string temp;
    const int fd = MakeTempBeside(target, &temp);
    if (fd < 0)
        return Fail(error, errno);
    std::FILE* out = ::fdopen(fd, "wb");
    if (!out)
    {
        const int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(error, code);
    }
    errno = 0;
    bool ok = write(out);
    int code = errno;
    // The last bytes leave the buffer only here: a full disk shows now.
    if (ok && std::fflush(out) != 0)
        ok = false, code = errno;
    if (ok && ::fsync(fd) != 0)
        ok = false, code = errno;
    if (std::fclose(out) != 0 && ok)
        ok = false, code = errno;
    return PutInPlace(temp, target, ok, code, error);
}

bool ReplaceFileMadeAt(const fs::path& target, const std::function<bool(const fs::path&)>& make,
                       std::error_code* error)
{
    std::string temp;
    const int fd = MakeTempBeside(target, &temp);
    if (fd < 0)
        return Fail(error, errno);
    ::close(fd);
    errno = 0;
    bool ok = make(fs::path(temp));
    int code = errno;
    if (ok && !SyncPath(temp))
        ok = false, code = errno;
    return PutInPlace(temp, target, ok, code, error);
}

bool ReplaceFileContent(const fs::path& target, std::string_view bytes, std::error_code* error)
{
    return ReplaceFileWith(
        target, [bytes](std::FILE* out)
        { return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size(); },
        error);
}

bool ReplaceFileWithCopy(const fs::path& source, const fs::path& target, std::error_code* error)
{
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (!in)
        return Fail(error, errno);
    bool readFailed = false;
    const bool ok = ReplaceFileWith(
        target,
        [&](std::FILE* out)
        {
            char piece[65536];
            size_t n = 0;
            while ((n = std::fread(piece, 1, sizeof piece, in)) > 0)
                if (std::fwrite(piece, 1, n, out) != n)
                    return false;
            readFailed = std::ferror(in) != 0;
            return !readFailed;
        },
        error);
    std::fclose(in);
    return ok;
}

} // namespace plat
