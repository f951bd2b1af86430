#include "folivo/engine/archive/ProjectArchive.h"

#include "folivo/engine/archive/ArchiveListing.h"
#include "folivo/engine/archive/ArchiveUnpack.h"
#include "folivo/engine/archive/ArchiverProgram.h"
#include "folivo/engine/archive/SevenZipHeader.h"
#include "folivo/engine/archive/WorkFolder.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Path.h"
#include "platform/fs/WriteAll.h"
#include "platform/process/ConsoleRunner.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace engine::archive
{

namespace
{

constexpr char kStagingFolder[] = "fvb";
// Beside fvb: the pages packed from where they are, an absolute path a line.
constexpr char kInPlaceList[] = "fvb.list";
constexpr char kProjectFolder[] = "current_data";
// The name the open project has inside an open's temporary folder while the new
// one takes its place.
constexpr char kKeptProjectFolder[] = "old";

// ---- Small helpers ----

fs::path Resolve(const std::wstring& programDir, const std::wstring& path)
{
    fs::path p = plat::ToFsPath(path);
    if (p.is_relative())
        p = plat::ToFsPath(programDir) / p;
    return p;
}

std::wstring Wide(const fs::path& path)
{
    return plat::FromFsPath(path);
}

std::wstring Quoted(const fs::path& path)
{
    return L"“" + Wide(path) + L"”";
}

// A full disk is named as such: the user can do something about that.
std::wstring ErrorText(const std::error_code& ec)
{
    const std::wstring text = plat::ConsoleTextToWide(ec.message());
    if (ec == std::errc::no_space_on_device ||
        ec == std::error_condition(EDQUOT, std::generic_category()))
        return L"磁盘空间不足：" + text;
    return text;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Writes a file's data, or a folder's names, to the disk.
void SyncFile(const fs::path& path)
{
    plat::SyncPath(path);
}

void SyncFolder(const fs::path& path)
{
    plat::SyncPath(path);
}

// A folder of our own with a name no one else has; deleted with its content
// when the object goes. After Succeeded the folder to sync is synced first,
// and both are left to `finish` when given.
class CTempFolder
{
public:
    using Finish = std::function<void(fs::path folder, fs::path synced)>;

    CTempFolder(const fs::path& base, const std::string& prefix, Finish finish = {})
        : m_finish(std::move(finish))
    {
        std::string pattern = (base / (prefix + "XXXXXX")).native();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
        else
            m_error = std::error_code(errno, std::generic_category());
    }
    ~CTempFolder()
    {
        if (m_path.empty())
            return;
        if (m_succeeded && m_finish)
        {
            m_finish(m_path, m_synced);
            return;
        }
        if (!m_synced.empty())
            SyncFolder(m_synced);
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    bool Made() const { return !m_path.empty(); }
    const fs::path& Path() const { return m_path; }
    const std::error_code& Error() const { return m_error; }
    void Succeeded(fs::path synced)
    {
        m_succeeded = true;
        m_synced = std::move(synced);
    }

private:
    fs::path m_path;
    fs::path m_synced;
    bool m_succeeded = false;
    std::error_code m_error;
    Finish m_finish;
};

// ---- Saving ----

// Copies the plain files and folders below `from` into `to`, merging with and
// overwriting what is there. Links, devices and pipes are left out: a project
// takes nothing from outside its folder.
bool CopyTree(const fs::path& from, const fs::path& to, std::error_code& ec)
{
    fs::create_directories(to, ec);
    if (ec)
        return false;
    fs::directory_iterator it(from, ec);
    if (ec)
        return false;
    for (; it != fs::directory_iterator(); it.increment(ec))
    {
        if (ec)
            return false;
        const fs::file_status status = it->symlink_status(ec);
        if (ec)
            return false;
        const fs::path target = to / it->path().filename();
        if (fs::is_directory(status))
        {
            if (!CopyTree(it->path(), target, ec))
                return false;
        }
        else if (fs::is_regular_file(status))
        {
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
            if (ec)
                return false;
        }
    }
    return !ec;
}

// Adds the folders below `folder` (a path ending in "/") whose name begins
// with "chm_temp" or "styles" to `found`, each before those inside it, in
// the order the folder lists them. The types come with the listing: no call
// per file. A folder that may not be read is left out; false when another
// error stopped the walk.
bool FindFoldersToStage(const std::string& folder, std::vector<fs::path>& found)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return errno == EACCES;
    bool ok = true;
    std::string path = folder;
    while (ok)
    {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
        {
            ok = errno == 0;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        path.resize(folder.size());
        path += name;
        bool isFolder = entry->d_type == DT_DIR;
        struct stat info{};
        if (entry->d_type == DT_UNKNOWN && ::lstat(path.c_str(), &info) == 0)
            isFolder = S_ISDIR(info.st_mode);
        if (!isFolder)
            continue;
        if (StartsWith(name, "chm_temp") || StartsWith(name, "styles"))
            found.push_back(path);
        ok = FindFoldersToStage(path + '/', found);
    }
    ::closedir(dir);
    return ok;
}

// The folders below current_data, all levels, whose name begins with
// "chm_temp" or "styles".
std::vector<fs::path> FoldersToStage(const fs::path& projectFolder)
{
    std::vector<fs::path> folders;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(projectFolder, ec)))
        FindFoldersToStage(projectFolder.native() + '/', folders);
    return folders;
}

// The extension that the archive is built under, so that 7za chooses the same
// format as for the user's name; one that is not plain letters and digits tells
// 7za nothing, and neither does "fvb".
std::string BuildExtension(std::wstring_view fileName)
{
    const size_t dot = fileName.rfind(L'.');
    const std::wstring_view ext =
        dot == std::wstring_view::npos ? std::wstring_view() : fileName.substr(dot + 1);
    if (ext.empty() || ext.size() > 16)
        return "fvb";
    std::string out;
    for (wchar_t c : ext)
    {
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')))
            return "fvb";
        out += static_cast<char>(c);
    }
    return out;
}

// The file in a save's build folder that names the temporary file the save
// keeps outside the program folder, so that a start after a crash removes it.
constexpr const char* kElsewhereRecord = "elsewhere";

// Copies `from` to a new file of our own beside `to`, then renames it onto `to`.
// The new file's path is first recorded in `recordFolder` (see kElsewhereRecord).
bool CopyIntoPlace(const fs::path& from, const fs::path& to, const fs::path& recordFolder,
                   std::error_code& ec)
{
    std::string pattern = (to.parent_path() / ".folivo-save-XXXXXX").native();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
    {
        ec = std::error_code(errno, std::generic_category());
        return false;
    }
    ::close(fd);
    const fs::path temp = pattern;
    {
        std::ofstream record(recordFolder / kElsewhereRecord, std::ios::binary | std::ios::trunc);
        record << temp.native();
    }
    SyncFile(recordFolder / kElsewhereRecord);
    bool ok = fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
    if (ok)
    {
        fs::permissions(temp, fs::status(from, ec).permissions(), ec);
        ec.clear(); // the mode is a nicety; the content is what counts
        SyncFile(temp);
        fs::rename(temp, to, ec);
        ok = !ec;
    }
    if (!ok)
    {
        std::error_code ignored;
        fs::remove(temp, ignored);
    }
    return ok;
}

// ---- Opening ----

// Checks what 7za made in `work` besides the target: only the copied archive
// and `unpack`, below that only `target`.
bool UnpackedOnlyTarget(const fs::path& work, const fs::path& archiveCopy, const fs::path& unpack,
                        const fs::path& target)
{
    std::error_code ec;
    for (const auto& [folder, only] :
         {std::pair{work, std::set<fs::path>{archiveCopy.filename(), unpack.filename()}},
          std::pair{unpack, std::set<fs::path>{target.filename()}}})
    {
        for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
        {
            if (!only.count(it->path().filename()))
                return false;
        }
        if (ec)
            return false;
    }
    return true;
}

} // namespace

bool HasArchiveExtension(std::wstring_view fileName)
{
    const size_t dot = fileName.rfind(L'.');
    return dot != std::wstring_view::npos && dot != 0;
}

namespace
{

// StageProject; the last save's staging folder goes into `aside` (a temporary
// folder that the next start deletes should the program end first) when
// steps.discard is given, for the caller to hand over.
ArchiveResult StageAside(const std::wstring& programDir, const SaveSteps& steps, fs::path* aside)
{
    const fs::path home = plat::ToFsPath(programDir);
    const fs::path staging = home / kStagingFolder;
    std::error_code ec;

    if (steps.discard && fs::exists(fs::symlink_status(staging, ec)))
    {
        std::string folder = (home / ".folivo-save-XXXXXX").native();
        if (::mkdtemp(folder.data()) != nullptr)
        {
            *aside = folder;
            fs::rename(staging, *aside / kStagingFolder, ec);
        }
    }
    fs::remove(home / kInPlaceList, ec);
    if (!ec)
        fs::remove_all(staging, ec);
    // 7za reads every file of it right after it is written.
    if (!ec)
        MakeWorkFolder(staging, ec);
    if (!ec)
        fs::create_directories(staging / "images", ec);
    if (!ec)
        fs::create_directories(staging / "styles", ec);
    if (ec)
        return ArchiveResult::Failure(L"无法准备工程暂存文件夹 fvb：" + ErrorText(ec) +
                                      L"。书籍工程没有保存。");

    for (const fs::path& folder : FoldersToStage(home / kProjectFolder))
    {
        if (!CopyTree(folder, staging / folder.filename(), ec))
            return ArchiveResult::Failure(L"无法把文件夹" + Quoted(folder) + L"复制进 fvb：" +
                                          ErrorText(ec) + L"。书籍工程没有保存。");
    }

    if (steps.writeProjectPages)
    {
        const std::wstring failure = steps.writeProjectPages();
        if (!failure.empty())
            return ArchiveResult::Failure(failure);
    }
    fs::remove(staging / "dic_info.xml", ec);
    std::error_code catalogueError;
    if (steps.saveCatalogueXml)
        catalogueError = steps.saveCatalogueXml();
    if (!fs::is_regular_file(fs::symlink_status(staging / "dic_info.xml", ec)))
        return ArchiveResult::Failure(
            L"目录文件 dic_info.xml 没有写成" +
            (catalogueError ? L"（" + ErrorText(catalogueError) + L"）" : std::wstring()) +
            L"，书籍工程没有保存。");

    // The program's own style sheet; a program folder without one still saves.
    const fs::path styleSheet = home / "html" / "style.css";
    if (fs::is_regular_file(styleSheet, ec))
    {
        fs::copy_file(styleSheet, staging / "styles" / "style.css",
                      fs::copy_options::overwrite_existing, ec);
        if (ec)
            return ArchiveResult::Failure(L"无法复制样式表 html/style.css：" + ErrorText(ec) +
                                          L"。书籍工程没有保存。");
    }
    return ArchiveResult::Success();
}

} // namespace

ArchiveResult StageProject(const std::wstring& programDir, const SaveSteps& steps)
{
    fs::path aside;
    ArchiveResult result = StageAside(programDir, steps, &aside);
    if (!aside.empty())
        steps.discard(aside);
    return result;
}

ArchiveResult PackProject(const std::wstring& programDir, const std::wstring& destinationPath,
                          const std::wstring& fileName)
{
    const fs::path home = plat::ToFsPath(programDir);
    const fs::path staging = home / kStagingFolder;
    std::error_code ec;
    if (!fs::is_directory(staging, ec))
        return ArchiveResult::Failure(L"工程暂存文件夹 fvb 不存在，书籍工程没有保存。");

    const fs::path destination = Resolve(programDir, destinationPath);
    const fs::path destinationFolder = destination.parent_path();
    if (destination.filename().empty() || !fs::is_directory(destinationFolder, ec))
        return ArchiveResult::Failure(L"保存位置" + Quoted(destinationFolder) +
                                      L"不存在，书籍工程没有保存。");
    if (fs::is_directory(destination, ec))
        return ArchiveResult::Failure(Quoted(destination) + L"是一个文件夹，书籍工程没有保存。");

    // The archive is built in the program folder (never inside fvb, which 7za
    // is packing), where a start after a crash finds what a killed save left;
    // in the save folder it would stay beside the user's books for ever.
    auto build = std::make_unique<CTempFolder>(home, ".folivo-save-");
    if (!build->Made())
        return ArchiveResult::Failure(L"无法建立临时文件夹：" + ErrorText(build->Error()) +
                                      L"。书籍工程没有保存。");

    // 7za runs in fvb and packs "." so that the archive's root holds what fvb
    // holds, hidden files included, with no shell to expand a wildcard; a
    // folder named goes in with all it holds. The pages of the list go in by
    // their file names, each only itself: without "-r", which would look for
    // each name in every folder below it too.
    const fs::path built = build->Path() / ("project." + BuildExtension(fileName));
    std::vector<std::string> args = {"a", "-y", "-sccUTF-8"};
    const fs::path inPlace = home / kInPlaceList;
    if (fs::is_regular_file(inPlace, ec))
    {
        args.push_back("-scsUTF-8");
        args.push_back("-i@" + inPlace.native());
    }
    for (const char* last : {"--", built.c_str(), "."})
        args.push_back(last);
    // 7za ends with "Everything is Ok" once it has written and closed the
    // archive; it takes a while longer to end (it frees its memory), and in
    // that while the archive is synced. The sync after its end then finds
    // nothing left to write, and still makes the archive durable whatever
    // 7za did after that line.
    plat::ProcessSpec spec;
    spec.program = ArchiverProgram();
    spec.args = std::move(args);
    spec.workDir = staging;
    plat::ConsoleResult run;
    plat::ConsoleHandlers handlers;
    bool synced = false;
    handlers.onLine = [&](plat::OutputStream, std::string&& line)
    {
        if (!synced && plat::StripLineEnd(line) == "Everything is Ok")
            synced = plat::SyncPath(built);
        run.lines.push_back(std::move(line));
    };
    plat::ConsoleRunner runner;
    run.status = runner.Run(spec, std::move(handlers));
    if (!run.status.Succeeded())
        return ArchiveResult::Failure(L"书籍工程打包失败：" + ArchiverFailure(run) +
                                      L"。书籍工程没有保存。");
    if (!fs::is_regular_file(fs::symlink_status(built, ec)))
        return ArchiveResult::Failure(L"压缩程序 7za 没有生成书籍工程文件，书籍工程没有保存。");
    SyncFile(built);

    fs::rename(built, destination, ec);
    if (ec == std::errc::cross_device_link)
    {
        ec.clear();
        CopyIntoPlace(built, destination, build->Path(), ec);
    }
    if (ec)
        return ArchiveResult::Failure(L"无法把书籍工程写到" + Quoted(destination) + L"：" +
                                      ErrorText(ec) + L"。");
    SyncFolder(destinationFolder);
    return ArchiveResult::Success();
}

bool CanPackInPlace(const std::string& page)
{
    const std::string_view name = std::string_view(page).substr(page.rfind('/') + 1);
    return !page.empty() && page.front() == '/' && !name.empty() && name.front() != ' ' &&
           name.back() != ' ' && name.find_first_of("*?\\\n\r") == std::string_view::npos;
}

std::error_code SetPagesInPlace(const std::wstring& programDir,
                                const std::vector<std::string>& pages)
{
    const fs::path list = plat::ToFsPath(programDir) / kInPlaceList;
    std::error_code ec;
    fs::remove(list, ec);
    if (ec || pages.empty())
        return ec;
    // Written in pieces through one small buffer: a list of thousands of
    // pages held whole would be mapped and unmapped, which costs more than
    // writing it.
    constexpr size_t kPiece = 32 * 1024;
    const int fd = ::open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::error_code(errno, std::generic_category());
    std::string text;
    text.reserve(kPiece + 4096);
    errno = 0;
    bool written = true;
    for (size_t i = 0; written && i < pages.size(); ++i)
    {
        text += pages[i];
        text += '\n';
        if (text.size() >= kPiece || i + 1 == pages.size())
        {
            written = plat::WriteAll(fd, text);
            text.clear();
        }
    }
    // A full disk may show only at the close (network file systems).
    if (::close(fd) != 0)
        written = false;
    if (!written)
        return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    return {};
}

ArchiveResult SaveProject(const std::wstring& programDir, const std::wstring& destinationPath,
                          const std::wstring& fileName, const SaveSteps& steps)
{
    if (!HasArchiveExtension(fileName))
        return ArchiveResult::Failure({});
    if (steps.saveEditedPage)
        steps.saveEditedPage();
    if (!steps.stage)
        return PackProject(programDir, destinationPath, fileName);
    // The last staging folder is deleted once the save is over, not while
    // 7za reads the disk.
    fs::path aside;
    ArchiveResult result = StageAside(programDir, steps, &aside);
    if (result)
        result = PackProject(programDir, destinationPath, fileName);
    if (!aside.empty())
        steps.discard(aside);
    return result;
}

ArchiveResult OpenProject(const std::wstring& programDir, const std::wstring& path,
                          const OpenSteps& steps)
{
    const fs::path home = plat::ToFsPath(programDir);
    const fs::path archive = Resolve(programDir, path);
    const std::wstring unchanged = L"当前工程没有改动。";
    auto progress = [&](int done)
    {
        if (steps.progress)
            steps.progress(done);
    };
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec))
        return ArchiveResult::Failure(L"书籍工程文件" + Quoted(archive) + L"不存在。");
    if (steps.begin)
        steps.begin(kOpenProgressSteps);

    CTempFolder work(home, ".folivo-open-", steps.finish);
    if (!work.Made())
        return ArchiveResult::Failure(L"无法建立临时文件夹：" + ErrorText(work.Error()) + L"。" +
                                      unchanged);

    // Our own copy: the file that is checked is the file that is unpacked.
    const fs::path copy = work.Path() / "project.fvb";
    fs::copy_file(archive, copy, ec);
    if (ec)
        return ArchiveResult::Failure(L"无法读取书籍工程文件" + Quoted(archive) + L"：" +
                                      ErrorText(ec) + L"。" + unchanged);
    progress(2);

    // A 7z archive (what a save makes) is listed from its header here; any
    // other is listed by 7za. Both list the copy that 7za then unpacks, and
    // what it unpacks is checked against the listing afterwards.
    plat::ConsoleResult listing;
    std::vector<ListedEntry> entries;
    const bool listed = ReadSevenZipEntries(copy, &entries, steps.limits.maxEntries) ||
                        ListArchive(ArchiverProgram(), copy, work.Path(), &entries, &listing);
    if (listing.status.kind == plat::ExitStatus::StartFailed)
        return ArchiveResult::Failure(ArchiverFailure(listing) + L"。" + unchanged);
    if (!listed)
    {
        const std::wstring detail =
            listing.status.Succeeded() ? L"" : L"（" + ArchiverFailure(listing) + L"）";
        return ArchiveResult::Failure(L"无法读取书籍工程文件" + Quoted(archive) +
                                      L"，文件可能已损坏" + detail + L"。" + unchanged);
    }
    // What the archive says it holds decides before anything is unpacked: a
    // small file that unpacks to gigabytes, or to countless files, is refused.
    if (std::optional<std::wstring> refusal =
            UnpackRefusal(entries, fs::file_size(copy, ec), work.Path(), steps.limits))
        return ArchiveResult::Failure(L"书籍工程文件" + Quoted(archive) + *refusal +
                                      L"，已拒绝打开。" + unchanged);
    progress(5);

    const fs::path unpack = work.Path() / "unpack";
    const fs::path target = unpack / "project";
    plat::ConsoleResult unpacked;
    // 7za tells how far it is ("-bsp1": " 42% 7 - name" on standard output).
    plat::ConsoleHandlers handlers;
    int shown = 5;
    std::string digits;
    handlers.onChunk = [&](plat::OutputStream, std::string_view bytes)
    {
        for (char c : bytes)
        {
            if (c >= '0' && c <= '9')
            {
                if (digits.size() < 3)
                    digits += c;
                continue;
            }
            if (c == '%' && !digits.empty())
            {
                const int percent = std::min(100, std::stoi(digits));
                const int done = 5 + percent * 85 / 100;
                if (done > shown)
                    progress(shown = done);
            }
            digits.clear();
        }
    };
    switch (UnpackListed(ArchiverProgram(), copy, target, work.Path(), entries, {"-bsp1"},
                         std::move(handlers), &unpacked))
    {
    case UnpackFault::None:
        break;
    case UnpackFault::RunFailed:
        return ArchiveResult::Failure(L"解压书籍工程文件" + Quoted(archive) + L"失败：" +
                                      ArchiverFailure(unpacked) + L"。" + unchanged);
    case UnpackFault::NothingUnpacked:
        return ArchiveResult::Failure(L"书籍工程文件" + Quoted(archive) +
                                      L"没有解压出任何内容，文件可能已损坏。" + unchanged);
    case UnpackFault::NotAsListed:
        return ArchiveResult::Failure(L"书籍工程文件" + Quoted(archive) +
                                      L"解压出了清单以外的内容，已拒绝打开。" + unchanged);
    }
    // 7za wrote nothing beside the target: the work folder holds only the
    // copied archive and the unpack folder, and that only the target.
    if (!UnpackedOnlyTarget(work.Path(), copy, unpack, target))
        return ArchiveResult::Failure(L"书籍工程文件" + Quoted(archive) +
                                      L"解压出了清单以外的内容，已拒绝打开。" + unchanged);
    progress(90);
    if (steps.checkProject)
    {
        if (std::optional<std::wstring> refusal = steps.checkProject(target))
            return ArchiveResult::Failure(*refusal + unchanged);
    }
    fs::create_directories(target / "images", ec);
    if (ec)
        return ArchiveResult::Failure(L"无法建立文件夹 images：" + ErrorText(ec) + L"。" +
                                      unchanged);
    progress(95);

    // The swap: the old project goes into the temporary folder (and is deleted
    // with it), the new one takes its name.
    const fs::path current = home / kProjectFolder;
    const fs::path old = work.Path() / kKeptProjectFolder;
    const bool hadCurrent = fs::exists(fs::symlink_status(current, ec));
    if (hadCurrent)
    {
        fs::rename(current, old, ec);
        if (ec)
            return ArchiveResult::Failure(L"无法移开当前工程文件夹 current_data：" + ErrorText(ec) +
                                          L"。" + unchanged);
    }
    fs::rename(target, current, ec);
    if (ec)
    {
        const std::error_code failure = ec;
        if (hadCurrent)
            fs::rename(old, current, ec);
        return ArchiveResult::Failure(L"无法放入新的工程文件夹 current_data：" +
                                      ErrorText(failure) + L"。" + unchanged);
    }
    work.Succeeded(home);
    progress(kOpenProgressSteps);
    return ArchiveResult::Success();
}

bool RecoverProjectFolder(const std::wstring& programDir)
{
    const fs::path home = plat::ToFsPath(programDir);
    const fs::path current = home / kProjectFolder;
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string name = it->path().filename().native();
        if (StartsWith(name, ".folivo-open-") || StartsWith(name, ".folivo-save-") ||
            StartsWith(name, ".folivo-gone-"))
            leftovers.push_back(it->path());
    }
    bool restored = false;
    if (!fs::exists(fs::symlink_status(current, ec)))
    {
        // The newest kept folder is the project that was open last.
        fs::path newest;
        fs::file_time_type newestTime{};
        for (const fs::path& leftover : leftovers)
        {
            if (!StartsWith(leftover.filename().native(), ".folivo-open-"))
                continue; // only an open keeps a project aside
            const fs::path kept = leftover / kKeptProjectFolder;
            std::error_code e;
            if (!fs::is_directory(fs::symlink_status(kept, e)))
                continue;
            const fs::file_time_type time = fs::last_write_time(kept, e);
            if (!e && (newest.empty() || time > newestTime))
            {
                newest = kept;
                newestTime = time;
            }
        }
        if (!newest.empty())
        {
            fs::rename(newest, current, ec);
            restored = !ec;
            if (restored)
                SyncFolder(home);
        }
    }
    for (const fs::path& leftover : leftovers)
    {
        std::error_code e;
        // A save killed while copying into another disk left its file there
        // too. Only a plain file of our own name is removed, whatever the
        // record says.
        std::ifstream record(leftover / kElsewhereRecord, std::ios::binary);
        std::string named;
        if (record && std::getline(record, named, '\0'))
        {
            const fs::path elsewhere = named;
            if (elsewhere.is_absolute() &&
                StartsWith(elsewhere.filename().native(), ".folivo-save-") &&
                fs::is_regular_file(fs::symlink_status(elsewhere, e)))
                fs::remove(elsewhere, e);
        }
        record.close();
        fs::remove_all(leftover, e);
    }
    return restored;
}

} // namespace engine::archive
