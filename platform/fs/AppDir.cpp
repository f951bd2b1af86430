#include "platform/fs/AppDir.h"

#include "platform/fs/Path.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace plat
{
namespace
{

std::string EnvValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFromPasswd()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return std::string();
}

fs::path MakeAbsolute(const fs::path& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    fs::path normal = (ec ? path : absolute).lexically_normal();
    // "/a/b/" and "/a/b" name the same folder; keep one spelling.
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

// Creates each missing folder of `dir` with mode 0700 (the umask may narrow it).
void CreateFolders(const fs::path& dir)
{
    fs::path partial;
    for (const fs::path& part : dir)
    {
        partial /= part;
        if (part == partial.root_path() || part.empty())
            continue;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return;
    }
}

fs::path ComputeInstallDir()
{
    std::string overrideDir = EnvValue("FOLIVO_INSTALL_DIR");
    if (!overrideDir.empty())
        return MakeAbsolute(overrideDir);

    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ComputeInstallDir), &info) != 0 && info.dli_fname &&
        *info.dli_fname)
    {
        std::error_code ec;
        fs::path library = fs::weakly_canonical(MakeAbsolute(info.dli_fname), ec);
        if (ec)
            library = MakeAbsolute(info.dli_fname);
        return library.parent_path();
    }
    // dladdr cannot fail for an address of this library; keep a usable answer anyway.
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

fs::path ComputeProgramDir()
{
    try
    {
        ProgramDirEnv env;
        env.folivoHome = EnvValue("FOLIVO_HOME");
        env.xdgDataHome = EnvValue("XDG_DATA_HOME");
        env.home = EnvValue("HOME");
        if (env.home.empty())
            env.home = HomeFromPasswd();
        fs::path dir = ResolveProgramDir(env);
        PrepareProgramDir(dir, InstallDir() / "data");
        return dir;
    }
    catch (...)
    {
        return fs::path();
    }
}

} // namespace

fs::path InstallDir()
{
    static const fs::path dir = []
    {
        try
        {
            return ComputeInstallDir();
        }
        catch (...)
        {
            return fs::path();
        }
    }();
    return dir;
}

fs::path ProgramDir()
{
    static const fs::path dir = ComputeProgramDir();
    return dir;
}

fs::path InProgramDir(const std::wstring& relative)
{
    std::wstring normal = NormalizePath(relative);
    if (IsAbsolutePath(normal))
        return ToFsPath(normal);
    if (normal.empty() || normal == L".")
        return ProgramDir();
    return ProgramDir() / ToFsPath(normal);
}

fs::path ResolveProgramDir(const ProgramDirEnv& env)
{
    if (!env.folivoHome.empty())
        return MakeAbsolute(env.folivoHome);
    // The XDG base directory rules say to ignore a relative $XDG_DATA_HOME.
    if (!env.xdgDataHome.empty() && fs::path(env.xdgDataHome).is_absolute())
        return MakeAbsolute(fs::path(env.xdgDataHome) / "Folivo");
    if (!env.home.empty())
        return MakeAbsolute(fs::path(env.home) / ".local" / "share" / "Folivo");
    // No home at all (a stripped service environment): fall back to the current
    // folder rather than to a shared one.
    return MakeAbsolute("Folivo");
}

bool PrepareProgramDir(const fs::path& dir, const fs::path& shippedData)
{
    try
    {
        std::error_code ec;
        CreateFolders(dir);
        if (!fs::is_directory(dir, ec))
            return false;

        if (shippedData.empty() || !fs::is_directory(shippedData, ec) ||
            fs::equivalent(dir, shippedData, ec))
            return true;

        fs::path source = MakeAbsolute(shippedData);
        for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        {
            fs::path link = dir / it->path().filename();
            std::error_code statusError;
            fs::file_status status = fs::symlink_status(link, statusError);
            if (fs::exists(status))
            {
                // A link into a data folder that has moved or gone is replaced;
                // anything else of that name is the user's and stays.
                if (!fs::is_symlink(status) || fs::exists(link, statusError))
                    continue;
                fs::remove(link, statusError);
            }
            std::error_code linkError;
            // Another process starting at the same moment may win the race;
            // its link is as good as ours.
            fs::create_symlink(it->path(), link, linkError);
        }
        return true;
    }
    catch (...)
    {
        std::error_code ec;
        return fs::is_directory(dir, ec);
    }
}

} // namespace plat
