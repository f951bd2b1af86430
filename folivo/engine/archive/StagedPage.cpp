#include "folivo/engine/archive/StagedPage.h"

#include "folivo/engine/archive/ProjectArchive.h"
#include "platform/fs/RegularFile.h"
#include "platform/fs/WriteAll.h"

#include <cerrno>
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
bool LinkOpenFile(int fd, const struct stat& read, const std::filesystem::path& target)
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
bool WriteNewFile(const std::filesystem::path& target, const std::string& bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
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

} // namespace

PageStaging StagePageAsItIs(const std::filesystem::path& source,
                            const std::filesystem::path& target,
                            const std::filesystem::path& stagingFolder, std::size_t maxBytes,
                            bool (*asItIs)(std::string_view bytes), bool inPlace)
{
    // Not blocking on the open: a pipe named like a page must not hang us.
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return PageStaging::NotAsItIs;
    struct stat info{};
    std::string bytes;
    PageStaging result = PageStaging::NotAsItIs;
    if (plat::ReadRegularFile(fd, maxBytes, bytes, &info) && asItIs(bytes))
    {
        const bool top = target.parent_path() == stagingFolder;
        struct stat staged{};
        if (inPlace && top && source.filename() == target.filename() &&
            CanPackInPlace(source) && ::lstat(target.c_str(), &staged) != 0 && errno == ENOENT)
            result = PageStaging::InPlace;
        else if ((top && LinkOpenFile(fd, info, target)) || WriteNewFile(target, bytes))
            result = PageStaging::Staged;
    }
    ::close(fd);
    return result;
}

CPageStager::CPageStager(std::filesystem::path stagingFolder, std::size_t maxBytes,
                         bool (*asItIs)(std::string_view bytes), unsigned threads, bool inPlace)
    : m_folder(std::move(stagingFolder)), m_maxBytes(maxBytes), m_asItIs(asItIs),
      m_inPlace(inPlace)
{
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
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_pages.push_back(page);
        m_outcomes.push_back(PageStaging::NotAsItIs);
    }
    m_added.notify_one();
}

// Reading goes on side by side; the folder takes one new name at a time.
void CPageStager::Work()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;)
    {
        m_added.wait(hold, [this] { return m_next < m_pages.size() || m_finishing; });
        if (m_next == m_pages.size())
            return; // finishing, and nothing is left
        const size_t i = m_next++;
        const PageToStage page = m_pages[i];
        hold.unlock();
        const PageStaging outcome =
            StagePageAsItIs(*page.source, *page.target, m_folder, m_maxBytes, m_asItIs, m_inPlace);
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
