#include "platform/fs/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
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
//
// It is made by open() with the ordinary 0666, so that the system takes the
// umask off as for any new file: finding the umask out means setting it, for
// every thread of the process at once, and a file another thread made in
// that moment would come out writable by everyone.
int MakeTempBeside(const fs::path& target, std::string* temp)
{
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string stem = (folder / ("." + target.filename().native() + ".")).native();
    thread_local std::mt19937_64 draw{std::random_device{}()};
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        *temp = stem;
        for (int i = 0; i < 6; ++i)
            *temp += kLetters[draw() % (sizeof kLetters - 1)];
        const int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        // A file that is replaced keeps its mode.
        struct stat old{};
        if (fd >= 0 && ::stat(target.c_str(), &old) == 0)
            ::fchmod(fd, old.st_mode & 07777);
        return fd;
    }
    errno = EEXIST;
    return -1;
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
