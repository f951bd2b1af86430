// CBookEngine: the catalogue walks of the makers, the project save and the
// tidy-up page, and the entry page job they share.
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
#include <cwctype>
#include <fstream>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/archive/ZipPack.h"
#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/archive/ProjectArchive.h"
#include "folivo/engine/archive/StagedPage.h"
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
    std::wstring problem;
    CFetchWalkScope walk(m_pageJobs);
    if (!m_app.m_book.m_strCover.empty())
        CopyCoverToProject(&problem);
    // A page in its final form (the most) goes in as it is, staged here while
    // the walk finds the next: only the others need a job, which rewrites them
    // and fetches their pictures.
    using engine::archive::PageStaging;
    StagedPages staged;
    staged.folder = plat::JoinPath(m_programDir, L"fvb");
    staged.plainInside = plat::IsPathInsideFolder(staged.folder + L"/1.htm", staged.folder);
    staged.home = plat::ToFsPath(m_programDir).native();
    if (!staged.home.empty() && staged.home.back() != '/')
        staged.home += '/';
    const size_t entries = static_cast<size_t>(std::max(m_catalogue.Count(), 0));
    staged.byTarget.reserve(entries);
    // The pages come from the disk's cache, mostly. The walk finds a page
    // faster than a thread reads one (its system calls cost the most), so
    // the threads, not the walk, set the pace; past four they take the
    // processor from one another more than they add.
    constexpr unsigned kStagingThreads = 4;
    engine::archive::CPageStager stager(
        plat::WideToUtf8(staged.folder), m_page.GetLoadOptions().maxBytes, IsFinalProjectPage,
        std::min(kStagingThreads, PageJobThreads(entries / 16 + 1)), inPlace);
    staged.stager = &stager;
    // Staging changes nothing in the catalogue: its own order is walked.
    for (int id : m_catalogue.CatalogueOrder())
    {
        const CatalogueEntry* entry = m_catalogue.GetEntry(id);
        if (entry && !StageProjectPage(*entry, &staged, &problem))
            break;
    }
    const std::vector<PageStaging> placed = stager.Finish();
    auto asItIs = [&placed](size_t i)
    { return placed[i] == PageStaging::Staged || placed[i] == PageStaging::InPlace; };
    if (problem.empty())
    {
        std::vector<EntryPageJob> jobs;
        for (size_t i = 0; i < placed.size(); ++i)
        {
            // The walk and the staging changed nothing in the catalogue.
            if (const CatalogueEntry* entry = m_catalogue.GetEntry(staged.pages[i].entryId);
                entry && !asItIs(i))
                jobs.push_back({entry->id, entry->localPage.Wide(), PageTarget::Project()});
        }
        ProcessEntryPages(jobs);
        // A page that the job did not write (a page too big for the processor,
        // one it could not read whole, an address it could not resolve) goes
        // into the project as it is, so that the saved project never lacks a
        // page that the open one has.
        for (size_t i = 0; i < staged.pages.size(); ++i)
        {
            const StagedPages::Page& page = staged.pages[i];
            std::error_code ec;
            if (asItIs(i) || fs::is_regular_file(fs::symlink_status(page.target, ec)))
                continue;
            if (!fs::is_regular_file(page.source, ec))
                continue; // the entry never had a page: there is nothing to lose
            fs::create_directories(fs::path(page.target).parent_path(), ec);
            fs::copy_file(page.source, page.target, fs::copy_options::overwrite_existing, ec);
            if (ec)
            {
                // The jobs may have let the user change the catalogue.
                const CatalogueEntry* entry = m_catalogue.GetEntry(page.entryId);
                problem = L"条目“" + (entry ? entry->title.Wide() : std::wstring()) +
                          L"”的页面无法写入书籍工程（" + plat::Utf8ToWide(ec.message()) +
                          L"），书籍工程没有保存。";
                break;
            }
        }
    }
    if (problem.empty() && inPlace)
    {
        // The sources move into the list: nothing reads them after this.
        std::vector<std::string> listed;
        for (size_t i = 0; i < placed.size(); ++i)
            if (placed[i] == PageStaging::InPlace)
                listed.push_back(std::move(staged.pages[i].source));
        if (const std::error_code ec = engine::archive::SetPagesInPlace(m_programDir, listed))
            problem = L"无法写入书籍工程的页面清单（" + plat::Utf8ToWide(ec.message()) +
                      L"），书籍工程没有保存。";
    }
    if (!problem.empty() && failure)
        *failure = problem;
    return problem.empty();
}

// One entry's page into fvb through job 8, which rewrites its pictures and has
// them fetched (a page in its final form goes as it is). An entry whose page
// file is staged already (two entries of one page) adds nothing.
bool CBookEngine::StageProjectPage(const CatalogueEntry& entry, StagedPages* staged,
                                   std::wstring* problem)
{
    const std::wstring page =
        entry.localPage.empty() ? L"./current_data/" + std::to_wstring(entry.id) + L".htm"
                                : entry.localPage.Wide();
    const std::wstring slashed = plat::ToForwardSlashes(page);
    const std::wstring name = CHtmlPage::MakePageFileName(slashed);
    if (name.empty())
        return true; // a page outside the project's folders is not part of it
    const std::wstring& staging = staged->folder;
    // A plain file name (most pages) joins the staging folder as it is, and
    // lies inside it when any plain name does: the path work is done once.
    const bool plain = name.find_first_of(L"/\\") == std::wstring::npos && name != L"." &&
                       name != L"..";
    const std::wstring target =
        plain ? staging + L'/' + name : plat::JoinPath(staging, name);
    // The catalogue and the cover are the project's own files: no page may
    // take their place.
    std::wstring_view rel = name; // "/" only (MakePageFileName)
    while (rel.rfind(L"./", 0) == 0 || rel.rfind(L"/", 0) == 0)
        rel.remove_prefix(rel[0] == L'/' ? 1 : 2);
    const bool reserved =
        plat::EqualsNoCase(rel, L"dic_info.xml") ||
        (plat::StartsWithNoCase(rel, L"cover.") && rel.find(L'/') == std::wstring_view::npos);
    if (!(plain ? staged->plainInside : plat::IsPathInsideFolder(target, staging)) || reserved)
    {
        *problem = L"条目“" + entry.title.Wide() + L"”的页面文件名“" + name +
                   L"”不能用在书籍工程里，书籍工程没有保存。";
        return false;
    }
    // JoinPath gave it in normal form, and it has no ".." (checked above).
    std::string written = plat::WideToUtf8(target);
    if (staged->byTarget.count(written))
        return true;
    // A relative page lies below the program folder (as Resolve has it).
    std::string source = plat::WideToUtf8(slashed);
    if (source.empty() || source.front() != '/')
        source.insert(0, staged->home);
    // A page in a folder may have a copy staged with its help-import folder.
    std::error_code ec;
    if (!plain)
        fs::remove(written, ec);
    staged->pages.push_back({entry.id, std::move(source), std::move(written)});
    const StagedPages::Page& added = staged->pages.back();
    staged->byTarget.emplace(added.target, staged->pages.size() - 1);
    staged->stager->Add({&added.source, &added.target});
    return true;
}

// The cover goes into the project folder under the name that the catalogue XML
// gives it ("cover" plus the extension of the setting); the setting itself is
// left as the user chose it. Only a regular file that is a picture by its first
// bytes is copied; anything else fails the save rather than leave a catalogue
// naming a cover that the project lacks.
bool CBookEngine::CopyCoverToProject(std::wstring* problem)
{
    const std::wstring& cover = m_app.m_book.m_strCover;
    const size_t dot = cover.rfind(L'.');
    const size_t slash = cover.find_last_of(L"/\\");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return true; // the catalogue names no cover for it
    const std::wstring name = L"cover" + cover.substr(dot, 10);
    const fs::path source = Resolve(cover);
    std::error_code ec;
    std::string head(16, '\0');
    bool picture = false;
    if (engine::IsAcceptableCoverName(name) && fs::is_regular_file(source, ec))
    {
        std::ifstream in(source, std::ios::binary);
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<size_t>(in.gcount()));
        picture = LooksLikePicture(head);
    }
    if (!picture)
    {
        *problem = L"封面“" + cover + L"”不是可用的图片文件，书籍工程没有保存。请重新选择封面。";
        return false;
    }
    const fs::path target = Resolve(L"fvb") / plat::ToFsPath(name);
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec)
    {
        *problem = L"无法复制封面“" + cover + L"”：" + plat::Utf8ToWide(ec.message()) +
                   L"。书籍工程没有保存。";
        return false;
    }
    return true;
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
