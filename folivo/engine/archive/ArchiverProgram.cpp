/*
 * Finds 7za and reads the file as text; if it is a wrapper script of the exact expected shape, the
 * path cut out of it is returned, otherwise the bare name. The environment entry is built
 * independently of that lookup.
 */
#include "folivo/engine/archive/ArchiverProgram.h"

#include "platform/fs/RegularFile.h"
#include "platform/process/ProgramLookup.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace engine::archive
{

namespace
{

constexpr char kArchiver[] = "7za";

// The absolute path the script `text` starts with its arguments and nothing
// else, or empty.
std::string WrappedProgram(std::string_view text)
{
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    const size_t firstEnd = text.find('\n');
    if (text.substr(0, 2) != "#!" || firstEnd == std::string_view::npos)
        return {};
    std::string_view line = text.substr(firstEnd + 1);
    constexpr std::string_view kExec = "exec ", kArguments = " \"$@\"";
    // The fixed parts take 5 characters each, so the line must exceed 10 for the path to have a
    // first character; `exec /usr/lib/p7zip/7za "$@"` has 28 and leaves 18.
    if (line.size() <= kExec.size() + kArguments.size() || line.substr(0, kExec.size()) != kExec ||
        line.substr(line.size() - kArguments.size()) != kArguments)
        return {};
    line = line.substr(kExec.size(), line.size() - kExec.size() - kArguments.size());
    // One plain absolute path: nothing the shell would read as more.
    if (line.front() != '/' ||
        line.find_first_of(" \t\n\"'\\$`;&|<>(){}*?[]~") != std::string_view::npos)
        return {};
    return std::string(line);
}

} // namespace

std::string ArchiverProgram()
{
    const std::filesystem::path found = plat::FindProgram(kArchiver);
    std::string text;
    if (found.empty() || !plat::ReadRegularFile(found, 512, text))
        return kArchiver;
    const std::string program = WrappedProgram(text);
    // A script naming a file that cannot be executed yields the bare name, so the usual lookup
    // decides.
    if (program.empty() || ::access(program.c_str(), X_OK) != 0)
        return kArchiver;
    return program;
}

std::vector<std::string> ArchiverEnvironment()
{
    const char* set = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = set ? set : "";
    // A hugetlb setting of the caller wins, whatever its value: the empty list adds nothing.
    if (tunables.find("glibc.malloc.hugetlb=") != std::string::npos)
        return {};
    return {"GLIBC_TUNABLES=" + tunables + (tunables.empty() ? "" : ":") +
            "glibc.malloc.hugetlb=1"};
}

} // namespace engine::archive
