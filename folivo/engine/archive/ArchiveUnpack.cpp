#include "folivo/engine/archive/ArchiveUnpack.h"

#include "folivo/engine/archive/ArchiverProgram.h"

#include "platform/codepage/CodePage.h"
#include "platform/text/Printable.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine::archive
{

namespace fs = std::filesystem;

namespace
{

// Walks the folder open as `dirFd` (closing it), whose entries are named
// `prefix` + name below the target folder: each must be a plain file or folder
// that the listing named, the files together no larger than `room` bytes.
// One look at each entry, relative to its folder.
bool UnpackedFolderAsListed(int dirFd, const std::string& prefix,
                            const std::set<std::string>& expected, unsigned long long* room)
{
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr)
    {
        ::close(dirFd);
        return false;
    }
    bool ok = true;
    errno = 0;
    while (const dirent* item = ::readdir(dir))
    {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = prefix + std::string(name);
        struct stat info = {};
        if (::fstatat(::dirfd(dir), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !expected.count(path))
        {
            ok = false;
            break;
        }
        if (S_ISREG(info.st_mode))
        {
            const auto size = static_cast<unsigned long long>(info.st_size);
            if (size > *room)
            {
                ok = false;
                break;
            }
            *room -= size;
        }
        else if (S_ISDIR(info.st_mode))
        {
            const int sub = ::openat(::dirfd(dir), item->d_name,
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0 || !UnpackedFolderAsListed(sub, path + "/", expected, room))
            {
                ok = false;
                break;
            }
        }
        else
        {
            ok = false;
            break;
        }
        errno = 0;
    }
    if (ok && errno != 0)
        ok = false;
    ::closedir(dir);
    return ok;
}

// 7-Zip shows a line feed in an entry's name as "_", in its listing and its
// messages alike, yet unpacks the name as it is. An entry listed with "_" is
// looked up again under that very name (no wildcards, a few hundred names a
// run); one that 7-Zip does not find there holds a line feed. (A folder's
// line feed shows in its files' names; an empty one is caught after the
// unpack.) False when a lookup cannot run.
bool MarkLineFeedNames(const std::string& program, const fs::path& archive, const fs::path& workDir,
                       std::vector<ListedEntry>* entries)
{
    constexpr size_t kNamesPerRun = 200;
    std::map<std::string, size_t> listed; // path -> how often the listing shows it
    // Files only: a folder looked up brings its contents along, among them
    // the very names in question.
    for (const ListedEntry& entry : *entries)
        if (!IsFolderEntry(entry) && entry.path.find('_') != std::string::npos)
            listed[entry.path]++;
    std::map<std::string, size_t> found;
    for (auto it = listed.begin(); it != listed.end();)
    {
        plat::ProcessSpec lookup;
        lookup.program = program;
        lookup.env = ArchiverEnvironment();
        lookup.args = {"l", "-slt", "-sccUTF-8", "-spd", "--", archive.native()};
        for (size_t n = 0; n < kNamesPerRun && it != listed.end(); ++n, ++it)
            lookup.args.push_back(it->first);
        lookup.workDir = workDir;
        const plat::ConsoleResult run = plat::RunAndCollect(lookup);
        std::vector<ListedEntry> some;
        if (!run.status.Succeeded() || !ParseListing(run.Text(), &some))
            return false;
        for (const ListedEntry& entry : some)
            found[entry.path]++;
    }
    for (ListedEntry& entry : *entries)
    {
        auto seen = listed.find(entry.path);
        if (seen == listed.end())
            continue;
        auto again = found.find(entry.path);
        // Each listed entry of the name must come back once; those that do
        // not are the line-feed ones, which the listing cannot tell apart.
        if (again == found.end() || again->second < seen->second)
            entry.lineFeedInName = true;
    }
    return true;
}

// What a failed unpack left in `target`, which was missing or empty before
// it: nothing of it stays (links are removed, never followed).
void EmptyFolder(const fs::path& target)
{
    std::error_code ec;
    if (fs::is_symlink(target, ec))
        return;
    for (fs::directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code gone;
        fs::remove_all(it->path(), gone);
    }
}

} // namespace

bool ListArchive(const std::string& program, const fs::path& archive, const fs::path& workDir,
                 std::vector<ListedEntry>* entries, plat::ConsoleResult* run)
{
    plat::ProcessSpec list;
    list.program = program;
    list.env = ArchiverEnvironment();
    list.args = {"l", "-slt", "-sccUTF-8", "--", archive.native()};
    list.workDir = workDir;
    plat::ConsoleResult listed = plat::RunAndCollect(list);
    const bool ok = listed.status.Succeeded() && ParseListing(listed.Text(), entries) &&
                    MarkLineFeedNames(program, archive, workDir, entries);
    if (run)
        *run = std::move(listed);
    return ok;
}

std::wstring Megabytes(unsigned long long bytes)
{
    const unsigned long long mb = 1024 * 1024;
    return std::to_wstring(bytes / mb + (bytes % mb ? 1 : 0)) + L" MB";
}

std::optional<std::wstring> UnpackRefusal(const std::vector<ListedEntry>& entries,
                                          unsigned long long archiveBytes, const fs::path& folder,
                                          const UnpackLimits& limits)
{
    for (const ListedEntry& entry : entries)
    {
        if (std::optional<std::wstring> refusal = EntryRefusal(entry))
            return L"不安全：" + *refusal;
        if (entry.size > limits.maxEntryBytes)
            return L"有文件解压后超过上限 " + Megabytes(limits.maxEntryBytes);
    }
    if (entries.size() > limits.maxEntries)
        return L"含有 " + std::to_wstring(entries.size()) + L" 个文件，超过上限 " +
               std::to_wstring(limits.maxEntries) + L" 个";
    const unsigned long long total = TotalUnpackedSize(entries);
    if (total > limits.maxBytes)
        return L"解压后有 " + Megabytes(total) + L"，超过上限 " + Megabytes(limits.maxBytes);
    const unsigned long long packed = std::max<unsigned long long>(archiveBytes, 1);
    if (total > limits.ratioFloor && total / packed > limits.maxRatio)
        return L"只有 " + Megabytes(packed) + L"，解压后却有 " + Megabytes(total) +
               L"，压缩比过大";
    std::error_code ec;
    const fs::space_info space = fs::space(folder, ec);
    if (!ec && (space.available < limits.spaceMargin ||
                total > space.available - limits.spaceMargin))
        return L"解压后需要 " + Megabytes(total) + L"，磁盘空间不足（只剩 " +
               Megabytes(space.available) + L"）";
    return std::nullopt;
}

UnpackFault UnpackListed(const std::string& program, const fs::path& archive,
                         const fs::path& target, const fs::path& workDir,
                         const std::vector<ListedEntry>& entries,
                         const std::vector<std::string>& extraArgs, plat::ConsoleHandlers handlers,
                         plat::ConsoleResult* run)
{
    plat::ProcessSpec spec;
    spec.program = program;
    spec.env = ArchiverEnvironment();
    spec.args = {"x", "-y", "-sccUTF-8", "-o" + target.native()};
    spec.args.insert(spec.args.end(), extraArgs.begin(), extraArgs.end());
    spec.args.insert(spec.args.end(), {"--", archive.native()});
    spec.workDir = workDir;
    plat::ConsoleResult done;
    auto onLine = std::move(handlers.onLine);
    handlers.onLine = [&](plat::OutputStream stream, std::string&& line)
    {
        if (onLine)
            onLine(stream, std::string(line));
        done.lines.push_back(std::move(line));
    };
    plat::ConsoleRunner runner;
    done.status = runner.Run(spec, std::move(handlers));
    const bool ran = done.status.Succeeded();
    if (run)
        *run = std::move(done);
    if (!ran)
    {
        EmptyFolder(target);
        return UnpackFault::RunFailed;
    }
    // An archive without entries may leave no folder behind; one with entries
    // that left nothing was not unpacked, whatever 7-Zip says.
    std::error_code ec;
    if (!entries.empty() && !fs::is_directory(fs::symlink_status(target, ec)))
        return UnpackFault::NothingUnpacked;
    fs::create_directories(target, ec);
    if (ec)
    {
        EmptyFolder(target);
        return UnpackFault::NotAsListed;
    }
    const int top = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (top < 0)
    {
        EmptyFolder(target);
        return UnpackFault::NotAsListed;
    }
    unsigned long long room = TotalUnpackedSize(entries);
    if (UnpackedFolderAsListed(top, "", ExpectedUnpackedPaths(entries), &room))
        return UnpackFault::None;
    EmptyFolder(target);
    return UnpackFault::NotAsListed;
}

std::wstring ArchiverFailure(const plat::ConsoleResult& run)
{
    const plat::ExitStatus& status = run.status;
    if (status.kind == plat::ExitStatus::StartFailed)
    {
        if (status.error == ENOENT)
            return L"找不到压缩程序 7za（请安装 p7zip-full）";
        return L"压缩程序 7za 无法启动：" +
               plat::ConsoleTextToWide(
                   std::error_code(status.error, std::generic_category()).message());
    }
    std::wstring text = status.kind == plat::ExitStatus::Signalled
                            ? L"压缩程序 7za 被信号 " + std::to_wstring(status.code) + L" 中止"
                            : L"压缩程序 7za 出错（返回值 " + std::to_wstring(status.code) + L"）";
    // 7za tells the reason on a line of its own: "ERROR: x.fvb : Cannot open ...";
    // a failed write of its own ends in "System ERROR:" with the reason on the
    // next line ("errno=28 : No space left on device").
    for (size_t i = 0; i < run.lines.size(); ++i)
    {
        std::string_view bare = plat::StripLineEnd(run.lines[i]);
        if (bare.find("ERROR") == std::string_view::npos)
            continue;
        std::string reason(bare);
        if (bare.size() >= 6 && bare.substr(bare.size() - 6) == "ERROR:")
        {
            for (size_t next = i + 1; next < run.lines.size(); ++next)
            {
                const std::string_view more = plat::StripLineEnd(run.lines[next]);
                if (more.find_first_not_of(" \t") == std::string_view::npos)
                    continue;
                reason += " ";
                reason += more;
                if (more.rfind("errno=28 ", 0) == 0 || more.rfind("errno=122 ", 0) == 0)
                    text += L"，磁盘空间不足";
                break;
            }
        }
        text += L"：" + plat::ShownConsoleLine(plat::ConsoleTextToWide(reason));
        break;
    }
    return text;
}

} // namespace engine::archive
