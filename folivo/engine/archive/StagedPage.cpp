#include "folivo/engine/archive/StagedPage.h"

#include "platform/fs/RegularFile.h"
#include "platform/fs/WriteAll.h"

#include <algorithm>
#include <atomic>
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
                            bool (*asItIs)(std::string_view bytes))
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
        if ((top && LinkOpenFile(fd, info, target)) || WriteNewFile(target, bytes))
            result = PageStaging::Staged;
    }
    ::close(fd);
    return result;
}

std::vector<PageStaging> StagePagesAsItIs(const std::vector<PageToStage>& pages,
                                          const std::filesystem::path& stagingFolder,
                                          std::size_t maxBytes,
                                          bool (*asItIs)(std::string_view bytes), unsigned threads)
{
    std::vector<PageStaging> outcomes(pages.size(), PageStaging::NotAsItIs);
    // Reading goes on side by side; the folder takes one new name at a time.
    std::atomic<size_t> next{0};
    auto work = [&]
    {
        for (size_t i = next++; i < pages.size(); i = next++)
            outcomes[i] = StagePageAsItIs(*pages[i].source, *pages[i].target, stagingFolder,
                                          maxBytes, asItIs);
    };
    std::vector<std::thread> helpers;
    const size_t wanted = std::min<size_t>(threads, pages.size() / 16 + 1);
    for (size_t t = 1; t < wanted; ++t)
    {
        try
        {
            helpers.emplace_back(work);
        }
        catch (const std::system_error&)
        {
            break; // the threads there are do the work
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return outcomes;
}

} // namespace engine::archive
