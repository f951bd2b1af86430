/*
 * Turns a program name from a command line into the path of a file that can be run. FindProgram
 * drops an ".exe" ending, then tests either the one path the name spells out or a series of
 * folders, where the first match wins. Candidates are judged by IsExecutableFile, and an empty
 * path reports failure.
 */
#include "platform/process/ProgramLookup.h"

#include "platform/fs/AppDir.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace plat
{
namespace
{

bool IsExecutableFile(const std::filesystem::path& file)
{
    struct stat st;
    // A folder often has its execute bit set and would pass access() below, so the file type is
    // tested first. stat() follows symbolic links.
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return ::access(file.c_str(), X_OK) == 0;
}

bool EndsWithExe(std::string_view name)
{
    // A bare ".exe" is refused, and size() - 4 cannot wrap below zero.
    if (name.size() <= 4)
        return false;
    std::string_view tail = name.substr(name.size() - 4);
    static constexpr char kExe[] = ".exe";
    for (size_t i = 0; i < 4; ++i)
    {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kExe[i])
            return false;
    }
    return true;
}

} // namespace

std::string ProgramNameWithoutExe(std::string_view name)
{
    // In "tools/.exe" the suffix is the whole file name, so it stays. EndsWithExe guarantees five
    // characters, which keeps size() - 5 in range.
    if (EndsWithExe(name) && name[name.size() - 5] != '/' && name[name.size() - 5] != '\\')
        name.remove_suffix(4);
    return std::string(name);
}

std::filesystem::path FindProgram(std::string_view name, const std::filesystem::path& workDir)
{
    std::string bare = ProgramNameWithoutExe(name);
    if (bare.empty())
        return {};

    if (bare.find_first_of("/\\") != std::string::npos)
    {
        for (char& c : bare)
            if (c == '\\')
                c = '/';
        std::filesystem::path file(bare);
        if (file.is_relative())
        {
            // Relative to the child's working folder, as the caller means it; without
            // one we refuse rather than fall back on our own current directory.
            if (workDir.empty())
                return {};
            file = workDir / file;
        }
        return IsExecutableFile(file) ? file.lexically_normal() : std::filesystem::path();
    }

    std::filesystem::path inInstall = InstallDir() / bare;
    if (IsExecutableFile(inInstall))
        return inInstall;

    const char* pathVar = std::getenv("PATH");
    // Only an unset PATH gets the default folders; an empty one skips the loop.
    std::string_view dirs = pathVar ? pathVar : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty())
    {
        size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // An empty or relative entry would mean the current directory, which this
        // system never relies on.
        if (dir.empty() || dir.front() != '/')
            continue;
        std::filesystem::path candidate = std::filesystem::path(dir) / bare;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

} // namespace plat
