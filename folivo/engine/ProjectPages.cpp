#include "folivo/engine/ProjectPages.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/archive/ProjectArchive.h"
#include "folivo/engine/archive/StagedPage.h"
#include "folivo/engine/page/Download.h"
#include "folivo/engine/page/HtmlPage.h"
#include "folivo/engine/page/PageJobsBatch.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/fs/PathGuard.h"
#include "platform/text/TextParts.h"

namespace fs = std::filesystem;

CProjectPages::CProjectPages(const CCatalogue& catalogue, IPageJobs& jobs, std::wstring programDir,
                             size_t maxPageBytes)
    : m_catalogue(catalogue), m_jobs(jobs), m_programDir(std::move(programDir)),
      m_maxPageBytes(maxPageBytes)
{
}

bool CProjectPages::Write(const std::wstring& cover, bool inPlace, std::wstring* failure)
{
    std::wstring problem;
    CFetchWalkScope walk(m_jobs);
    if (!cover.empty())
        CopyCover(cover, &problem);
    // A page in its final form (the most) goes in as it is, staged here while
    // the walk finds the next: only the others need a job, which rewrites them
    // and fetches their pictures.
    using engine::archive::PageStaging;
    m_pages.clear();
    m_byTarget.clear();
    m_folder = plat::JoinPath(m_programDir, L"fvb");
    m_plainInside = plat::IsPathInsideFolder(m_folder + L"/1.htm", m_folder);
    m_home = plat::ToFsPath(m_programDir).native();
    if (!m_home.empty() && m_home.back() != '/')
        m_home += '/';
    const size_t entries = static_cast<size_t>(std::max(m_catalogue.Count(), 0));
    m_byTarget.reserve(entries);
    // The pages come from the disk's cache, mostly. The walk finds a page
    // faster than a thread reads one (its system calls cost the most), so
    // the threads, not the walk, set the pace; past four they take the
    // processor from one another more than they add.
    constexpr unsigned kStagingThreads = 4;
    engine::archive::CPageStager stager(
        plat::WideToUtf8(m_folder), m_maxPageBytes, IsFinalProjectPage,
        std::min(kStagingThreads, PageJobThreads(entries / 16 + 1)), inPlace);
    m_stager = &stager;
    // Staging changes nothing in the catalogue: its own order is walked.
    for (int id : m_catalogue.CatalogueOrder())
    {
        const CatalogueEntry* entry = m_catalogue.GetEntry(id);
        if (entry && !StagePage(*entry, &problem))
            break;
    }
    const std::vector<PageStaging> placed = stager.Finish();
    m_stager = nullptr;
    auto asItIs = [&placed](size_t i)
    { return placed[i] == PageStaging::Staged || placed[i] == PageStaging::InPlace; };
    if (problem.empty())
    {
        std::vector<EntryPageJob> jobs;
        for (size_t i = 0; i < placed.size(); ++i)
        {
            // The walk and the staging changed nothing in the catalogue.
            if (const CatalogueEntry* entry = m_catalogue.GetEntry(m_pages[i].entryId);
                entry && !asItIs(i))
                jobs.push_back({entry->id, entry->localPage.Wide(), PageTarget::Project()});
        }
        m_jobs.ProcessEntryPages(jobs);
        // A page that the job did not write (a page too big for the processor,
        // one it could not read whole, an address it could not resolve) goes
        // into the project as it is, so that the saved project never lacks a
        // page that the open one has.
        for (size_t i = 0; i < m_pages.size(); ++i)
        {
            const Page& page = m_pages[i];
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
                listed.push_back(std::move(m_pages[i].source));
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
bool CProjectPages::StagePage(const CatalogueEntry& entry, std::wstring* problem)
{
    const std::wstring page =
        entry.localPage.empty() ? L"./current_data/" + std::to_wstring(entry.id) + L".htm"
                                : entry.localPage.Wide();
    const std::wstring slashed = plat::ToForwardSlashes(page);
    const std::wstring name = CHtmlPage::MakePageFileName(slashed);
    if (name.empty())
        return true; // a page outside the project's folders is not part of it
    const std::wstring& staging = m_folder;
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
    if (!(plain ? m_plainInside : plat::IsPathInsideFolder(target, staging)) || reserved)
    {
        *problem = L"条目“" + entry.title.Wide() + L"”的页面文件名“" + name +
                   L"”不能用在书籍工程里，书籍工程没有保存。";
        return false;
    }
    // JoinPath gave it in normal form, and it has no ".." (checked above).
    std::string written = plat::WideToUtf8(target);
    if (m_byTarget.count(written))
        return true;
    // A relative page lies below the program folder (as engine::InDir has it).
    std::string source = plat::WideToUtf8(slashed);
    if (source.empty() || source.front() != '/')
        source.insert(0, m_home);
    // A page in a folder may have a copy staged with its help-import folder.
    std::error_code ec;
    if (!plain)
        fs::remove(written, ec);
    m_pages.push_back({entry.id, std::move(source), std::move(written)});
    const Page& added = m_pages.back();
    m_byTarget.emplace(added.target, m_pages.size() - 1);
    m_stager->Add({&added.source, &added.target});
    return true;
}

// The cover goes into the project folder under the name that the catalogue XML
// gives it ("cover" plus the extension of the setting); the setting itself is
// left as the user chose it. Only a regular file that is a picture by its first
// bytes is copied; anything else fails the save rather than leave a catalogue
// naming a cover that the project lacks.
bool CProjectPages::CopyCover(const std::wstring& cover, std::wstring* problem)
{
    const size_t dot = cover.rfind(L'.');
    const size_t slash = cover.find_last_of(L"/\\");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return true; // the catalogue names no cover for it
    const std::wstring name = L"cover" + cover.substr(dot, 10);
    const fs::path source = engine::InDir(m_programDir, cover);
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
    const fs::path target = engine::InDir(m_programDir, L"fvb") / plat::ToFsPath(name);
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
