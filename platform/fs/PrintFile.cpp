/*
 * Makes or checks the owner-only print folder before handing out a path in it, and returns an
 * empty path on failure.
 */
#include "platform/fs/PrintFile.h"

#include "platform/fs/AppDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat
{

bool PreparePrivateFolder(const std::filesystem::path& dir)
{
    // An existing name is no failure yet; the checks below decide whether it can be used.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat: a link at the name is refused, not followed.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // Applies to a folder that already existed with group or other access, such as 0755, which is
    // narrowed to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        return false;
    return true;
}

std::filesystem::path PrintFileFolder()
{
    std::filesystem::path dir = ProgramDir() / "print_temp";
    return PreparePrivateFolder(dir) ? dir : std::filesystem::path();
}

std::filesystem::path PrintFilePath()
{
    return PrintFilePath(ProgramDir());
}

std::filesystem::path PrintFilePath(const std::filesystem::path& programDir)
{
    std::filesystem::path dir = programDir / "print_temp";
    return PreparePrivateFolder(dir) ? dir / "ps.ps" : std::filesystem::path();
}

} // namespace plat
