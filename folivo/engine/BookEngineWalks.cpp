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
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/EnginePaths.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;

namespace
{

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::wstring::npos)
    {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// A name that stays in the folder it is joined to.
bool IsPlainFileName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name)
        if (c == L'/' || c == L'\\' || c < 0x20)
            return false;
    return true;
}

} // namespace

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

bool CBookEngine::ProcessEntryPage(int number, int mode, const std::wstring& page,
                                   const std::wstring& text, int value)
{
    try
    {
        const std::wstring path =
            page.empty() ? L"./current_data/" + std::to_wstring(number) + L".htm" : page;
        if (mode == kJobWordChapterPage)
        {
            // A chapter that the Word import wrote: its conditional-comment
            // markers go (what they enclose stays), a text without an html tag
            // keeps its line breaks as <BR>, and the page becomes a page file.
            std::wstring html;
            if (ReadPageText(&html, path, kEncodingAnsi, 0, 0, true) > 0)
            {
                ReplaceAll(html, L"<![if !vml]>", L"");
                ReplaceAll(html, L"<![endif]>", L"");
                if (html.find(L"<html") == std::wstring::npos &&
                    html.find(L"<HTML") == std::wstring::npos)
                    ReplaceAll(html, L"\r\n", L"\r\n<BR>");
                WriteTextFile(html, path, kEncodingUtf16Le);
            }
        }
        std::wstring result;
        std::vector<DownloadItem> downloads;
        RunPageJob(path, std::to_wstring(number), text, static_cast<unsigned>(mode), &result, value,
                   &downloads);
        // A download that fails leaves its file missing; the page goes on.
        FetchDownloads(downloads, m_fetchOptions);
        ClosePageProcessor();
        return true;
    }
    catch (...)
    {
        ClosePageProcessor();
        return false;
    }
}

void CBookEngine::AppendPageLines(const CTaskFile& tasks, HTASKITEM parent,
                                  std::list<std::wstring>& pages, const std::wstring& prefix,
                                  int mode)
{
    // A failure ends the walk of this level; the lines appended so far stay and
    // the level above goes on with its next entry.
    try
    {
        for (HTASKITEM task = tasks.GetFirstTask(parent); task; task = tasks.GetNextTask(task))
        {
            if (const CatalogueEntry* live = m_catalogue.GetEntry(tasks.GetTaskID(task)))
            {
                const CatalogueEntry entry = *live;
                if (mode == kJobDataFolderPage && !entry.localPage.empty())
                    ProcessEntryPage(entry.id, kJobDataFolderPage, entry.localPage, L"", 0);
                const std::wstring page = entry.localPage.empty()
                                              ? prefix + std::to_wstring(entry.id) + L".htm"
                                              : entry.localPage;
                pages.push_back(entry.title + L"|" + page + L"|" +
                                m_catalogue.PositionLabel(entry.id));
            }
            AppendPageLines(tasks, task, pages, prefix, mode);
        }
    }
    catch (...)
    {
    }
}

void CBookEngine::ProcessAllPages(std::list<std::wstring>& pages, const std::wstring& prefix,
                                  int mode)
{
    m_nRowCounter = 0;
    CTaskFile tasks;
    m_catalogue.GetTasks(tasks);
    if (!tasks.GetFirstTask())
        return;
    AppendPageLines(tasks, nullptr, pages, prefix, mode);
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
    WalkEntries(tasks, nullptr,
                [this](const CatalogueEntry& entry)
                { ProcessEntryPage(entry.id, kJobHtmlArchivePage, entry.localPage, L"", 0); });
    return PackHtmlBook(saveFolder, fileName);
}

// The archive starts as the template that ships in html/, 7za adds what
// html_zip holds, and the result is copied to the made file. false, with no
// made file written, when any step fails.
bool CBookEngine::PackHtmlBook(const std::wstring& saveFolder, const std::wstring& fileName)
{
    // The file name comes with the book settings, which a project of someone
    // else may bring: it must not lead out of the save folder.
    if (!IsPlainFileName(fileName))
        return false;
    const std::wstring temp = L"temp.zip";
    DeleteAppFile(temp);
    if (CopyFileTo(temp, L"html/html_template.zip") <= 0)
    {
        DeleteAppFile(temp);
        return false;
    }

    plat::ProcessSpec spec;
    spec.program = "7za";
    // "*" with -r from inside html_zip stores doc/... as "./html_zip/*" would;
    // 7za matches the wildcard itself. Every path goes as one UTF-8 argument.
    spec.args = {"a", "-tzip", "-y", "-r", "--", Resolve(temp).string(), "*"};
    spec.workDir = Resolve(L"html_zip");
    std::list<std::wstring> lines; // the output is not needed
    CRedirect runner;
    runner.SetCommand(spec);
    runner.setResultList(&lines);
    std::error_code ec;
    const bool packed = fs::is_directory(spec.workDir, ec) && runner.RunNoThread().Succeeded() &&
                        fs::is_regular_file(Resolve(temp), ec);
    bool made = false;
    if (packed)
        made = CopyFileTo(plat::JoinPath(saveFolder, fileName), temp) > 0;
    DeleteAppFile(temp);
    return made;
}

bool CBookEngine::WriteProjectPages()
{
    m_nRowCounter = 0;
    CTaskFile tasks;
    m_catalogue.GetTasks(tasks);
    if (!tasks.GetFirstTask())
        return false;
    if (!m_app.m_book.m_strCover.empty())
        CopyCoverToProject();
    WalkEntries(tasks, nullptr,
                [this](const CatalogueEntry& entry)
                { ProcessEntryPage(entry.id, kJobProjectPage, entry.localPage, L"", 0); });
    return true;
}

// The cover goes into the project folder as "cover" plus its extension. It is
// a checked local copy: only a picture inside current_data (where an opened
// project keeps its cover) is copied, and only under a plain name.
bool CBookEngine::CopyCoverToProject()
{
    std::wstring& cover = m_app.m_book.m_strCover;
    const size_t dot = cover.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? L".jpg" : cover.substr(dot, 10);
    // The setting keeps the form with backslashes; the file functions read
    // both separators.
    ReplaceAll(cover, L"/", L"\\");
    const std::wstring name = L"cover" + extension;
    if (!engine::IsAcceptableCoverName(name))
        return false;
    const std::wstring source = plat::NormalizePath(plat::FromFsPath(Resolve(cover)));
    const std::optional<DownloadItem> item =
        MakeDownloadItem(plat::PathToFileUrl(source), plat::JoinPath(m_programDir, L"fvb"), name,
                         {plat::JoinPath(m_programDir, L"current_data")});
    return item && FetchDownload(*item, m_fetchOptions);
}

bool CBookEngine::ExchangeEntryRows(std::map<std::wstring, std::wstring>& edited,
                                    std::map<int, EntryRow>& rows, int mode)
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
                    if (mode == 0)
                    {
                        rows[m_nRowCounter++] = EntryRow{position, entry.title, entry.source};
                    }
                    else if (mode == 1)
                    {
                        const auto row = edited.find(position);
                        if (row == edited.end())
                            return;
                        const std::wstring& text = row->second;
                        const size_t lf = text.find(L'\n');
                        if (lf == std::wstring::npos)
                            m_catalogue.SetEntryText(entry.id, text, entry.source);
                        else
                            m_catalogue.SetEntryText(entry.id, text.substr(0, lf),
                                                     text.substr(lf + 1));
                    }
                });
    return true;
}
