// CChmBook::MakeProject: the help project in the staging folder chm.
// One page per entry (page job 7, numbered in catalogue order), the cover, the
// start page 0.htm, the contents file <B>.hhc and the project file <B>.hhp.
//
// The help compiler reads these files in the ANSI code page (GBK). Every
// character GBK cannot hold is written as a character reference, so no title
// or text turns into "?".
#include <cwchar>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "folivo/engine/makers/ChmBook.h"

#include "folivo/engine/Catalogue.h"
#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/PageJobs.h"
#include "folivo/engine/TaskFile.h"
#include "folivo/engine/TextFiles.h"
#include "folivo/engine/ShellServices.h"
#include "folivo/engine/makers/MadeFile.h"
#include "folivo/engine/makers/MakerText.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/text/HtmlEscape.h"
#include "platform/fs/WriteAll.h"

namespace fs = std::filesystem;

namespace
{

const wchar_t kStartPageEnd[] = L" \r\n</ul>\r\n</div>\r\n</div>\r\n</body>\r\n</html>";

// A title or page as an attribute value of the contents file: the markup
// characters and control characters as references (the apostrophe as the one
// HTML readers know), a DEL as a blank. The characters GBK cannot hold become
// references when the whole file goes into GBK.
std::wstring ForContents(const std::wstring& text)
{
    const std::wstring escaped = plat::HtmlEscape(text);
    std::wstring out;
    out.reserve(escaped.size());
    for (wchar_t c : escaped)
    {
        if (c == L'\'')
            out += L"&#39;";
        else if (c == 0x7F)
            out += L' ';
        else if (c >= 0 && c < 0x20)
        {
            wchar_t buf[8];
            std::swprintf(buf, 8, L"&#x%02X;", static_cast<unsigned>(c));
            out += buf;
        }
        else
            out += c;
    }
    return out;
}

void Indent(std::wstring& out, int depth)
{
    out.append(static_cast<size_t>(depth) * 4, L' ');
}

// An item of the contents file at `depth` (four blanks a level), its LI left
// open for a list of children.
void OpenItem(std::wstring& out, int depth, const std::wstring& title, const std::wstring& page)
{
    Indent(out, depth);
    out += L"<LI>";
    Indent(out, depth + 1);
    out += L"<OBJECT type=\"text/sitemap\">\r\n";
    Indent(out, depth + 2);
    out += L"<param name=\"Name\" value=\"" + ForContents(title) + L"\" />\r\n";
    Indent(out, depth + 2);
    out += L"<param name=\"Local\" value=\"" + ForContents(page) + L"\" />\r\n";
    Indent(out, depth + 1);
    out += L"</OBJECT>\r\n";
}

void CloseItem(std::wstring& out, int depth)
{
    Indent(out, depth);
    out += L"</LI>\r\n";
}

// The walk over the catalogue: numbers the entries, builds the contents items
// and the start page's links, and gathers the page jobs (run afterwards, all
// at once: WritePages).
struct ChmWalk
{
    ChmWalk(const CCatalogue& c, IPageJobs& p, fs::path folder)
        : catalogue(c), pages(p), chm(std::move(folder))
    {
    }
    const CCatalogue& catalogue;
    IPageJobs& pages;
    const fs::path chm;
    int number = 0;
    int column = 0;
    std::wstring links;
    std::vector<EntryPageJob> jobs;
    std::vector<std::wstring> titles; // of the jobs' entries
    std::wstring contents;            // the items of the contents file

    // Writes the pages; the title of the first entry (in catalogue order)
    // whose page was not written, or nothing when every page is there.
    std::optional<std::wstring> WritePages()
    {
        pages.ProcessEntryPages(jobs);
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            std::error_code ec;
            if (!fs::is_regular_file(chm / (std::to_string(jobs[i].target.number) + ".htm"), ec))
                return titles[i];
        }
        return std::nullopt;
    }

    // The entries below `parent`, their items at `depth`.
    void Entries(const CTaskFile& tasks, HTASKITEM parent, int depth)
    {
        for (HTASKITEM task = tasks.GetFirstTask(parent); task; task = tasks.GetNextTask(task))
        {
            const CatalogueEntry* live = catalogue.GetEntry(tasks.GetTaskID(task));
            if (!live)
                continue;
            const int id = live->id;
            const std::wstring title = live->title.Wide();
            const std::wstring local = live->localPage.Wide();
            const int n = ++number;
            const std::wstring page =
                local.empty() ? std::to_wstring(n) + L".htm" : makers::EntryPageLink(id, local);
            OpenItem(contents, depth, title, page);
            const std::wstring source = local.empty() ? std::wstring() : L"./current_data/" + page;
            // The page shows the title in its HTML: it goes in escaped.
            jobs.push_back({id, source, PageTarget::Chm(n, makers::HtmlEscape(title))});
            titles.push_back(title);
            links += L"<li><a href=\"/" + std::to_wstring(n) + L".htm\">" +
                     makers::HtmlEscape(makers::ShortTitle(title, 12));
            if (++column == 4)
            {
                column = 0;
                links += L"</a></li></ul><br>\r\n<ul id=\"nav\">";
            }
            else
                links += L"</a></li>";
            if (tasks.GetFirstTask(task))
            {
                Indent(contents, depth + 1);
                contents += L"<UL>\r\n";
                Entries(tasks, task, depth + 2);
                Indent(contents, depth + 1);
                contents += L"</UL>\r\n";
            }
            CloseItem(contents, depth);
        }
    }
};

std::wstring OneLine(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'\r' || c == L'\n')
            c = L' ';
    return text;
}

} // namespace

namespace makers
{

bool CChmBook::MakeProject(const std::wstring& fileName, const ChmBookInfo& info,
                           const FetchOptions& fetch)
{
    CTaskFile tasks;
    m_catalogue.GetTasks(tasks);
    if (!tasks.GetFirstTask())
        return false;

    const size_t dot = fileName.rfind(L'.');
    const std::wstring base = dot == std::wstring::npos ? fileName : fileName.substr(0, dot);
    const fs::path chm = engine::InDir(m_programDir, L"chm");
    std::error_code ec;
    fs::create_directories(chm / "images", ec);

    // The start page's template, its placeholders filled in.
    const std::wstring startTemplate = L"html/dic_temp.txt";
    std::string startBytes;
    if (!engine::ReadAllBytes(engine::InDir(m_programDir, startTemplate), &startBytes))
        startBytes.clear();
    std::wstring start =
        engine::DecodeText(std::move(startBytes), kEncodingUtf16Le, true, startTemplate);
    const std::wstring& uploader = info.uploader;
    const std::wstring& bookName = info.bookName;
    ReplaceAll(start, L"_book_name_", HtmlEscape(bookName));
    ReplaceAll(start, L"_author_", HtmlEscape(info.author));
    ReplaceAll(start, L"_uploader_", HtmlEscape(uploader.empty() ? kDefaultUploader : uploader));
    ReplaceAll(start, L"_book_remark_", HtmlEscape(info.remark));

    // The cover, copied in-process: "cover" and the picture's extension.
    const std::wstring& cover = info.cover;
    std::wstring coverName = L"cover.gif";
    std::wstring coverSource = m_programDir + L"/html/0.gif";
    if (!cover.empty())
    {
        const size_t cdot = cover.rfind(L'.');
        coverName = L"cover" + (cdot == std::wstring::npos ? L".jpg" : cover.substr(cdot, 10));
        coverSource = plat::FromFsPath(engine::InDir(m_programDir, cover));
    }
    ReplaceAll(start, L"_cover_", HtmlEscape(coverName));
    const std::wstring coverFile = plat::NormalizePath(coverSource);
    const std::optional<DownloadItem> item =
        engine::IsAcceptableCoverName(coverName)
            ? MakeDownloadItem(plat::PathToFileUrl(coverFile), plat::FromFsPath(chm / "images"),
                               coverName, {plat::ParentFolder(coverFile)})
            : std::nullopt;
    // A cover that cannot be copied shows as a missing picture; the book goes on.
    if (item)
        FetchDownload(*item, fetch);

    ChmWalk walk(m_catalogue, m_pages, chm);
    walk.Entries(tasks, nullptr, 3);
    if (const std::optional<std::wstring> failedTitle = walk.WritePages())
    {
        m_shell.ShowMessage(L"章节“" + *failedTitle + L"”的页面没有写成，CHM没有制作。");
        return false;
    }

    // The contents file: the start page's item, then the catalogue; written
    // whole, in one pass.
    std::wstring contents = L"<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\r\n<html>\r\n"
                            L"    <body>\r\n        <UL>\r\n";
    OpenItem(contents, 3, L"目录", L"0.htm");
    CloseItem(contents, 3);
    contents += walk.contents;
    contents += L"        </UL>\r\n    </body>\r\n</html>\r\n";

    const std::wstring options = L"[OPTIONS]\r\nCompiled file=" + fileName + L"\r\nContents file=" +
                                 base + L".hhc\r\nTitle=" + OneLine(bookName) +
                                 L"\r\nDefault topic=0.htm\r\nAuto Index=Yes\r\n"
                                 L"Full-text search=Yes\r\nCompatibility=1.1 or later\r\n";
    const bool written =
        plat::WriteFileBytes(chm / plat::ToFsPath(base + L".hhc"), ToAnsiBytes(contents)) &&
        plat::WriteFileBytes(chm / "0.htm", ToAnsiBytes(start + walk.links + kStartPageEnd)) &&
        plat::WriteFileBytes(chm / plat::ToFsPath(base + L".hhp"), ToAnsiBytes(options));
    if (!written)
        m_shell.ShowMessage(L"CHM工程文件没有写成，请检查程序目录是否可写。");
    return written;
}

} // namespace makers
