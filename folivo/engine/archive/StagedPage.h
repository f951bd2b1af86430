// The pages of a project save that go in as they are (in their final form),
// staged by the engine itself without a page job.
//
// A page file is read once; when `asItIs` takes its bytes, the staging folder
// gets the very file that was read: a second name of it (a hard link) where
// the disk allows, else a new file with those bytes. A link costs the disk
// no copy and the folder one new name. It is only made at the top of the
// staging folder, which nothing writes into after the pages (the pictures and
// style sheets of a save go below it, the catalogue replaces its name), and
// every save stages into a new folder; so nothing writes into a page file
// through its staged name. A file that changed while it was read is written
// as read instead.
//
// Thread rules: any thread; one call per target at a time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine::archive
{

enum class PageStaging
{
    Staged,    // `target` holds the page as it is
    InPlace,   // taken, and packed from `source` (see `inPlace` below): nothing was written
    NotAsItIs, // not taken, or not readable: `target` is untouched, the page needs its job
};

// Stages the plain file `source` (at most `maxBytes` long) as `target` when
// `asItIs` takes its bytes; `stagingFolder` is the staging folder, in the
// same form as `target`'s folder ("/" between names, none at the end). With
// `inPlace`, a page at the top of the staging folder that 7za can pack from
// where it is (same file name, one CanPackInPlace takes, no such name staged
// yet) is left there: InPlace.
//
// Paths are the file system's own (UTF-8) text: a save stages thousands of
// pages, and a std::filesystem::path costs a block of its parts each.
PageStaging StagePageAsItIs(const std::string& source, const std::string& target,
                            const std::string& stagingFolder, std::size_t maxBytes,
                            bool (*asItIs)(std::string_view bytes), bool inPlace = false);

struct PageToStage
{
    const std::string* source;
    const std::string* target; // no two alike
};

// StagePageAsItIs for pages handed over one at a time, each begun as soon as
// a thread is free for it, on up to `threads` threads (the one that calls
// Finish among them), so that finding the pages and staging them go on side
// by side. With `inPlace`, what a page left in place could clash with is what
// the top of the staging folder holds when the stager is made: nothing but
// the pages may come there until Finish.
//
// Thread rules: Add and Finish from one thread; a page's paths stay where they
// are until Finish has returned.
class CPageStager
{
public:
    CPageStager(std::string stagingFolder, std::size_t maxBytes,
                bool (*asItIs)(std::string_view bytes), unsigned threads, bool inPlace = false);
    CPageStager(const CPageStager&) = delete;
    CPageStager& operator=(const CPageStager&) = delete;
    ~CPageStager(); // finishes, should Finish not have been called

    void Add(PageToStage page);
    // Waits until every page added is done; the outcomes in the order added.
    std::vector<PageStaging> Finish();

private:
    void Work();

    const std::string m_folder;
    const std::size_t m_maxBytes;
    bool (*const m_asItIs)(std::string_view bytes);
    const bool m_inPlace;
    std::vector<std::string> m_taken; // the staging folder's names at the start, sorted
    std::mutex m_lock;
    std::condition_variable m_added;
    std::vector<PageToStage> m_pages;     // guarded by m_lock
    std::vector<PageStaging> m_outcomes;  // guarded by m_lock
    size_t m_next = 0;                    // guarded by m_lock
    bool m_finishing = false;             // guarded by m_lock
    size_t m_idle = 0;                    // helpers waiting for a page; guarded by m_lock
    std::vector<std::thread> m_helpers;
};

} // namespace engine::archive
