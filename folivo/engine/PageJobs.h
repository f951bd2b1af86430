// The page jobs as the makers and walks run them: one job on the engine's page
// processor, the pages of the catalogue as lines, many entries' jobs at once,
// and the pictures a job hands back. The engine implements it over its own
// processor and catalogue; makers take this instead of the engine.
//
// Thread rules: the UI thread, like the engine's walks.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "folivo/engine/page/Download.h"
#include "folivo/engine/page/PageJob.h"

// One entry's page written for a target in a batch (see
// IPageJobs::ProcessEntryPages): `page` empty means the entry's page in the
// data folder, ./current_data/<number>.htm.
struct EntryPageJob
{
    int number = 0;
    std::wstring page;
    PageTarget target;
};

// What ProcessAllPages does with an entry's local page (one outside the data
// folder) before it lists it.
enum class LocalPages
{
    AsTheyAre,
    RewrittenInDataFolder, // the page is written into the data folder first
};

class IPageJobs
{
public:
    virtual ~IPageJobs() = default;
    // One page job on the engine's processor (CBookEngine::RunPageJob); a job
    // that stops half-way is told to the user.
    virtual PageJobResult RunPageJob(const AnyPageJob& job) = 0;
    // Releases the processor's document.
    virtual bool ClosePageProcessor() = 0;
    // Fetches what a job on `page` handed back; inside a fetch walk the
    // fetches share its deadline and its wait window.
    virtual void FetchPageDownloads(const std::vector<DownloadItem>& downloads,
                                    const std::wstring& page) = 0;
    // "title|page|position" for every entry (CBookEngine::ProcessAllPages).
    virtual void ProcessAllPages(std::list<std::wstring>& pages, const std::wstring& prefix,
                                 LocalPages local) = 0;
    // Many entries' jobs (CBookEngine::ProcessEntryPages).
    virtual void ProcessEntryPages(const std::vector<EntryPageJob>& jobs) = 0;

protected:
    friend class CFetchWalkScope;
    virtual void BeginFetchWalk() = 0;
    virtual void EndFetchWalk() = 0;
};

// While it lives, the pictures of all the pages its holder runs jobs on share
// one deadline, and a wait window shown for them stays until the outermost
// walk ends.
class CFetchWalkScope
{
public:
    explicit CFetchWalkScope(IPageJobs& jobs) : m_jobs(jobs) { m_jobs.BeginFetchWalk(); }
    ~CFetchWalkScope() { m_jobs.EndFetchWalk(); }
    CFetchWalkScope(const CFetchWalkScope&) = delete;
    CFetchWalkScope& operator=(const CFetchWalkScope&) = delete;

private:
    IPageJobs& m_jobs;
};
