// CBookEngine: the catalogue walks of the makers, the project save (its pages
// in ProjectPages.cpp) and the tidy-up page, and the entry page job they share.
//
// Every walk fills a fresh task file from the catalogue and goes over that copy
// in catalogue order; each task's number finds the live entry, whose fields are
// read at that moment. A number that no longer finds an entry is skipped.
//
// Page jobs hand back the pictures (and style sheets) to fetch as download
// items; the walk fetches them in-process before it goes on, so no text of a
// page ever becomes part of a command.
#include <algorithm>
#include "platform/fs/PathGuard.h"
#include <filesystem>
#include <system_error>
#include <vector>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/ProjectPages.h"
#include "folivo/engine/archive/ZipPack.h"
#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/page/PageJobsBatch.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

namespace fs = std::filesystem;

void CBookEngine::CEnginePageJobs::BeginFetchWalk()
{
    if (m_engine.m_fetchWalks++ == 0)
        m_engine.m_fetchDeadline = std::chrono::steady_clock::now() +
                                   std::chrono::seconds(m_engine.m_fetchOptions.walkSeconds);
}

void CBookEngine::CEnginePageJobs::EndFetchWalk()
{
    if (--m_engine.m_fetchWalks > 0)
        return;
    m_engine.m_fetchDeadline.reset();
    if (m_engine.m_fetchWaitWindow)
    {
        m_engine.m_fetchWaitWindow = false;
        m_engine.m_shell.DestroyWaitWindow();
    }
}

void CBookEngine::CEnginePageJobs::FetchPageDownloads(const std::vector<DownloadItem>& downloads,
                                                      const std::wstring& page)
{
    FetchDownloads(downloads, m_engine.PageFetchOptions(page));
}

FetchOptions CBookEngine::PageFetchOptions(const std::wstring& page)
{
    FetchOptions options = m_fetchOptions;
    options.deadline = m_fetchDeadline;
    options.cancelled = [this] { return m_shell.IsWaitCancelled(); };
    // A web page may have its pictures on its own host, even a local one.
    options.pageHost = HostOfAddress(page);
    return options;
}

void CBookEngine::WalkEntries(const CTaskFile& tasks, HTASKITEM parent,
                              const std::function<void(const CatalogueEntry&)>& visit) const
{
    // Pre-order with an explicit stack: an entry, its children, its next sibling.
    std::vector<HTASKITEM> pending;
    for (HTASKITEM t = tasks.GetFirstTask(parent); t; t = tasks.GetNextTask(t))
        pending.push_back(t);
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty())
    {
        HTASKITEM task = pending.back();
        pending.pop_back();
        if (const CatalogueEntry* live = m_catalogue.GetEntry(tasks.GetTaskID(task)))
        {
            // A copy: the visit may change the catalogue.
            const CatalogueEntry entry = *live;
            visit(entry);
        }
        std::vector<HTASKITEM> children;
        for (HTASKITEM t = tasks.GetFirstTask(task); t; t = tasks.GetNextTask(t))
            children.push_back(t);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

namespace
{

std::wstring JobPagePath(int number, const std::wstring& page)
{
    return page.empty() ? L"./current_data/" + std::to_wstring(number) + L".htm" : page;
}

} // namespace

bool CBookEngine::ProcessEntryPage(int number, const PageTarget& target, const std::wstring& page)
{
    const std::wstring path = JobPagePath(number, page);
    const PageJobResult result = RunPageJob(pagejob::WritePage{path, target});
    // A download that fails leaves its file missing; the page goes on.
    CFetchWalkScope walk(m_pageJobs);
    const std::vector<DownloadItem>& downloads = result.downloads;
    const bool fromTheWeb =
        std::any_of(downloads.begin(), downloads.end(),
                    [](const DownloadItem& item) { return !plat::IsFileUrl(item.address); });
    if (fromTheWeb && !m_shell.HasWaitWindow())
        m_fetchWaitWindow = m_shell.CreateWaitWindow(m_shell.MainWindow());
    FetchDownloads(downloads, PageFetchOptions(path));
    ClosePageProcessor();
    return result.failure.empty();
}

void CBookEngine::ProcessEntryPages(const std::vector<EntryPageJob>& jobs)
{
    // A web page loads over the network with the wait window's cancel, and a
    // Word chapter is cleaned before its job: those go one at a time.
    const bool oneByOne =
        jobs.size() < 2 ||
        std::any_of(jobs.begin(), jobs.end(),
                    [&](const EntryPageJob& job)
                    {
                        const std::wstring path = JobPagePath(job.number, job.page);
                        return job.target.kind == PageTarget::Kind::WordChapter ||
                               (path.find(L"://") != std::wstring::npos && !plat::IsFileUrl(path));
                    });
    if (oneByOne)
    {
        for (const EntryPageJob& job : jobs)
            ProcessEntryPage(job.number, job.target, job.page);
        return;
    }
    std::vector<AnyPageJob> batch;
    batch.reserve(jobs.size());
    for (const EntryPageJob& job : jobs)
        batch.push_back(pagejob::WritePage{JobPagePath(job.number, job.page), job.target});
    const std::vector<PageJobResult> results =
        RunPageJobs(m_pageHost, m_page.GetLoadOptions(), batch);
    // A download that fails leaves its file missing; the pages go on. Each
    // page's fetch is a walk of its own unless a walk runs, as for one job.
    for (size_t i = 0; i < results.size(); ++i)
    {
        TellPageJobFailure(PageOf(batch[i]), results[i]);
        const std::vector<DownloadItem>& downloads = results[i].downloads;
        if (downloads.empty())
            continue;
        CFetchWalkScope walk(m_pageJobs);
        const bool fromTheWeb =
            std::any_of(downloads.begin(), downloads.end(),
                        [](const DownloadItem& item) { return !plat::IsFileUrl(item.address); });
        if (fromTheWeb && !m_shell.HasWaitWindow())
            m_fetchWaitWindow = m_shell.CreateWaitWindow(m_shell.MainWindow());
        FetchDownloads(downloads, PageFetchOptions(PageOf(batch[i])));
    }
}

void CBookEngine::AppendPageLines(const CTaskFile& tasks, HTASKITEM parent,
                                  std::list<std::wstring>& pages, const std::wstring& prefix,
                                  LocalPages localPages)
{
    // A failure ends the walk of this level; the lines appended so far stay and
    // the level above goes on with its next entry.
    try
    {
        for (HTASKITEM task = tasks.GetFirstTask(parent); task; task = tasks.GetNextTask(task))
        {
            if (const CatalogueEntry* live = m_catalogue.GetEntry(tasks.GetTaskID(task)))
            {
                // Copied: the page's processing may change the catalogue.
                const int id = live->id;
                const std::wstring title = live->title.Wide();
                const std::wstring local = live->localPage.Wide();
                if (localPages == LocalPages::RewrittenInDataFolder && !local.empty())
                    ProcessEntryPage(id, PageTarget::DataFolder(), local);
                const std::wstring page =
                    local.empty() ? prefix + std::to_wstring(id) + L".htm" : local;
                pages.push_back(title + L"|" + page + L"|" + m_catalogue.PositionLabel(id));
            }
            AppendPageLines(tasks, task, pages, prefix, localPages);
        }
    }
    catch (...)
    {
    }
}

void CBookEngine::ProcessAllPages(std::list<std::wstring>& pages, const std::wstring& prefix,
                                  LocalPages local)
{
    m_nRowCounter = 0;
    CTaskFile tasks;
    m_catalogue.GetTasks(tasks);
    if (!tasks.GetFirstTask())
        return;
    CFetchWalkScope walk(m_pageJobs);
    AppendPageLines(tasks, nullptr, pages, prefix, local);
}

bool CBookEngine::ZipHtmlBook(const std::wstring& saveFolder, const std::wstring& fileName,
                              const std::wstring& /*bookName*/,
                              const std::function<bool()>& writeBookIndex)
{
    m_nRowCounter = 0;
    CTaskFile tasks;
    m_catalogue.GetTasks(tasks);
    if (!tasks.GetFirstTask())
        return false;
    if (writeBookIndex && !writeBookIndex())
        return false;
    CFetchWalkScope walk(m_pageJobs);
    WalkEntries(tasks, nullptr,
                [this](const CatalogueEntry& entry)
                { ProcessEntryPage(entry.id, PageTarget::HtmlArchive(), entry.localPage.Wide()); });
    return PackHtmlBook(saveFolder, fileName);
}

// The archive starts as the template that ships in html/, 7za adds what
// html_zip holds, and the result is copied to the made file. false, with no
// made file written, when any step fails.
bool CBookEngine::PackHtmlBook(const std::wstring& saveFolder, const std::wstring& fileName)
{
    // The file name comes with the book settings, which a project of someone
    // else may bring: it must not lead out of the save folder.
    if (!plat::IsPlainFileName(fileName))
        return false;
    const std::wstring temp = L"temp.zip";
    DeleteAppFile(temp);
    if (CopyFileTo(temp, L"html/html_template.zip") <= 0)
    {
        DeleteAppFile(temp);
        return false;
    }

    std::error_code ec;
    const bool packed = engine::archive::PackZip(Resolve(temp), Resolve(L"html_zip"));
    bool made = false;
    if (packed)
    {
        // Only a whole copy is a made book: anything shorter is a damaged archive.
        const auto size = fs::file_size(Resolve(temp), ec);
        const std::wstring target = plat::JoinPath(saveFolder, fileName);
        made = !ec && CopyFileTo(target, temp) == static_cast<long long>(size);
    }
    DeleteAppFile(temp);
    return made;
}

bool CBookEngine::WriteProjectPages(std::wstring* failure, bool inPlace)
{
    m_nRowCounter = 0;
    if (m_catalogue.Children(kCatalogueRoot).empty())
        return false;
    CProjectPages pages(m_catalogue, m_pageJobs, m_programDir, m_page.GetLoadOptions().maxBytes);
    return pages.Write(m_app.m_book.m_strCover, inPlace, failure);
}

bool CBookEngine::ExchangeEntryRows(std::map<std::wstring, std::wstring>& edited,
                                    std::map<int, EntryRow>& rows, EntryRowsMode mode)
{
    m_nRowCounter = 0;
    CTaskFile tasks;
    m_catalogue.GetTasks(tasks);
    if (!tasks.GetFirstTask())
        return false;
    CCatalogue::CChangeBatch batch(m_catalogue); // the tidy-up is one edit
    WalkEntries(tasks, nullptr,
                [&](const CatalogueEntry& entry)
                {
                    const std::wstring position = m_catalogue.PositionLabel(entry.id);
                    if (mode == EntryRowsMode::Fill)
                    {
                        rows[m_nRowCounter++] =
                            EntryRow{position, entry.title.Wide(), entry.source.Wide()};
                    }
                    else if (mode == EntryRowsMode::ApplyEdited)
                    {
                        const auto row = edited.find(position);
                        if (row == edited.end())
                            return;
                        const std::wstring& text = row->second;
                        const size_t lf = text.find(L'\n');
                        if (lf == std::wstring::npos)
                            m_catalogue.SetEntryText(entry.id, text, entry.source.Wide());
                        else
                            m_catalogue.SetEntryText(entry.id, text.substr(0, lf),
                                                     text.substr(lf + 1));
                    }
                });
    return true;
}
