#include "folivo/engine/archive/StagedPage.h"

#include "folivo/engine/archive/ProjectArchive.h"
#include "platform/fs/RegularFile.h"
#include "platform/fs/WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace engine::archive
{

namespace
{

// A second name `target` of the file open as `fd`: the file that was read,
// even should its name have been given to another meanwhile, and still as it
// was read (`read`).
bool LinkOpenFile(int fd, const struct stat& read, const std::string& target)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return false;
    struct stat now{};
    if (::fstat(fd, &now) == 0 && now.st_size == read.st_size &&
        now.st_mtim.tv_sec == read.st_mtim.tv_sec && now.st_mtim.tv_nsec == read.st_mtim.tv_nsec)
        return true;
    ::unlink(target.c_str());
    return false;
}

// A new file `target` with `bytes`; whatever had the name is replaced, never
// written through.
bool WriteNewFile(const std::string& target, const std::string& bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ec);
    ::unlink(target.c_str());
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          0666);
    if (fd < 0)
        return false;
    const bool whole = plat::WriteAll(fd, bytes);
    if (::close(fd) != 0 || !whole)
    {
        ::unlink(target.c_str());
        return false;
    }
    return true;
}

// What follows the last "/".
std::string_view FileName(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder that a stager's thread reads its pages from, open while the
// pages come from it (most lie in one folder): a page is then opened by its
// name alone, without a walk of its whole path.
class CSourceFolder
{
public:
    CSourceFolder() = default;
    ~CSourceFolder() { Close(); }
    CSourceFolder(const CSourceFolder&) = delete;
    CSourceFolder& operator=(const CSourceFolder&) = delete;

    // `source` open for reading (not blocking: a pipe named like a page
    // must not hang us), or -1.
    int Open(const std::string& source)
    {
        constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
        const size_t slash = source.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return ::open(source.c_str(), kFlags);
        const std::string_view folder(source.data(), slash);
        if (m_fd < 0 || folder != m_folder)
        {
            Close();
            m_folder.assign(folder);
            m_fd = ::open(m_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_fd < 0)
                return ::open(source.c_str(), kFlags);
        }
        return ::openat(m_fd, source.c_str() + slash + 1, kFlags);
    }

private:
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    std::string m_folder;
    int m_fd = -1;
};

// StagePageAsItIs with the source opened through `folder`, and the names at
// the top of the staging folder in `taken` (sorted) when given, else looked
// up on the disk.
PageStaging StagePage(const std::string& source, const std::string& target,
                      const std::string& stagingFolder, std::size_t maxBytes,
                      bool (*asItIs)(std::string_view bytes), bool inPlace,
                      const std::vector<std::string>* taken, CSourceFolder& folder)
{
    const int fd = folder.Open(source);
    if (fd < 0)
        return PageStaging::NotAsItIs;
    struct stat info{};
    std::string bytes;
    PageStaging result = PageStaging::NotAsItIs;
    if (plat::ReadRegularFile(fd, maxBytes, bytes, &info) && asItIs(bytes))
    {
        const size_t slash = target.rfind('/');
        const bool top = slash == stagingFolder.size() && target.compare(0, slash, stagingFolder) == 0;
        auto free = [&]
        {
            if (taken)
                return !std::binary_search(taken->begin(), taken->end(), FileName(target));
            struct stat staged{};
            return ::lstat(target.c_str(), &staged) != 0 && errno == ENOENT;
        };
        if (inPlace && top && FileName(source) == FileName(target) && CanPackInPlace(source) &&
            free())
            result = PageStaging::InPlace;
        else if ((top && LinkOpenFile(fd, info, target)) || WriteNewFile(target, bytes))
            result = PageStaging::Staged;
    }
    ::close(fd);
    return result;
}

// The names at the top of `folder`, sorted.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (const dirent* entry = ::readdir(dir))
        {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                names.emplace_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

PageStaging StagePageAsItIs(const std::string& source, const std::string& target,
                            const std::string& stagingFolder, std::size_t maxBytes,
                            bool (*asItIs)(std::string_view bytes), bool inPlace)
{
    CSourceFolder folder;
    return StagePage(source, target, stagingFolder, maxBytes, asItIs, inPlace, nullptr, folder);
}

CPageStager::CPageStager(std::string stagingFolder, std::size_t maxBytes,
                         bool (*asItIs)(std::string_view bytes), unsigned threads, bool inPlace)
    : m_folder(std::move(stagingFolder)), m_maxBytes(maxBytes), m_asItIs(asItIs),
      m_inPlace(inPlace)
{
    // Nothing but the pages, each under a name of its own, comes to the top
    // of the staging folder while they are staged: what is there now is
    // what a page left in place could clash with.
    if (m_inPlace)
        m_taken = NamesIn(m_folder);
    for (unsigned t = 1; t < threads; ++t)
    {
        try
        {
            m_helpers.emplace_back([this] { Work(); });
        }
        catch (const std::system_error&)
        {
            break; // the threads there are do the work
        }
    }
}

CPageStager::~CPageStager()
{
    Finish();
}

void CPageStager::Add(PageToStage page)
{
    // Waking a thread costs more than staging a page: one more wakes only
    // when none is at work, or when the pages waiting outgrow those at work.
    constexpr size_t kWaitingPerThread = 4;
    bool wake = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_pages.push_back(page);
        m_outcomes.push_back(PageStaging::NotAsItIs);
        const size_t working = m_helpers.size() - m_idle;
        wake = m_idle > 0 && (working == 0 || m_pages.size() - m_next > kWaitingPerThread * working);
    }
    if (wake)
        m_added.notify_one();
}

// Reading goes on side by side; the folder takes one new name at a time.
void CPageStager::Work()
{
    CSourceFolder folder;
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;)
    {
        while (m_next == m_pages.size() && !m_finishing)
        {
            ++m_idle;
            m_added.wait(hold);
            --m_idle;
        }
        if (m_next == m_pages.size())
            return; // finishing, and nothing is left
        const size_t i = m_next++;
        const PageToStage page = m_pages[i];
        hold.unlock();
        const PageStaging outcome = StagePage(*page.source, *page.target, m_folder, m_maxBytes,
                                              m_asItIs, m_inPlace, &m_taken, folder);
        hold.lock();
        m_outcomes[i] = outcome;
    }
}

std::vector<PageStaging> CPageStager::Finish()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_finishing = true;
    }
    m_added.notify_all();
    Work();
    for (std::thread& helper : m_helpers)
        helper.join();
    m_helpers.clear();
    std::lock_guard<std::mutex> hold(m_lock);
    return m_outcomes;
}

} // namespace engine::archive
