// CBookEngine::MakeChmProject: the help project in the staging folder chm.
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

#include <tinyxml.h>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/makers/MadeFile.h"
#include "folivo/engine/makers/MakerText.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;

namespace
{

const wchar_t kStartPageEnd[] = L" \r\n</ul>\r\n</div>\r\n</div>\r\n</body>\r\n</html>";

// A title or page for the contents file, in GBK. TinyXML escapes every "&",
// so a character GBK cannot hold goes in as a marker (DEL, its hex code, DEL)
// that becomes its character reference once the tree is printed. GBK never
// uses the byte DEL, and a DEL of the text itself becomes a blank.
std::string ForContents(const std::wstring& text)
{
    std::wstring marked;
    for (wchar_t c : text)
    {
        bool lost = false;
        if (c == 0x7F)
            c = L' ';
        else if (c >= 0x80)
            plat::WideToMultiByte(std::wstring_view(&c, 1), plat::kCodePageAnsi, &lost);
        if (!lost)
        {
            marked += c;
            continue;
        }
        wchar_t buf[16];
        std::swprintf(buf, 16, L"\x7F%04X\x7F", static_cast<unsigned>(c));
        marked += buf;
    }
    return plat::WideToMultiByte(marked, plat::kCodePageAnsi);
}

// The printed contents file: the markers as character references, and the
// apostrophe as the reference that HTML readers know.
std::string ResolveMarkers(const std::string& printed)
{
    std::string out;
    out.reserve(printed.size());
    for (size_t i = 0; i < printed.size(); ++i)
    {
        const size_t end = printed[i] == '\x7F' ? printed.find('\x7F', i + 1) : std::string::npos;
        if (end != std::string::npos)
        {
            out += "&#x" + printed.substr(i + 1, end - i - 1) + ";";
            i = end;
        }
        else if (printed.compare(i, 6, "&apos;") == 0)
        {
            out += "&#39;";
            i += 5;
        }
        else
            out += printed[i];
    }
    return out;
}

TiXmlElement* NewItem(const std::string& title, const std::string& page)
{
    auto* li = new TiXmlElement("LI");
    auto* object = new TiXmlElement("OBJECT");
    object->SetAttribute("type", "text/sitemap");
    auto* name = new TiXmlElement("param");
    name->SetAttribute("name", "Name");
    name->SetAttribute("value", title);
    auto* local = new TiXmlElement("param");
    local->SetAttribute("name", "Local");
    local->SetAttribute("value", page);
    object->LinkEndChild(name);
    object->LinkEndChild(local);
    li->LinkEndChild(object);
    return li;
}

// The walk over the catalogue: numbers the entries, builds the contents items
// and the start page's links, and gathers the page jobs (run afterwards, all
// at once: WritePages).
struct ChmWalk
{
    ChmWalk(CBookEngine& e, fs::path folder) : engine(e), chm(std::move(folder)) {}
    CBookEngine& engine;
    const fs::path chm;
    int number = 0;
    int column = 0;
    std::wstring links;
    std::vector<CBookEngine::EntryPageJob> jobs;
    std::vector<std::wstring> titles; // of the jobs' entries

    // Writes the pages; the title of the first entry (in catalogue order)
    // whose page was not written, or nothing when every page is there.
    std::optional<std::wstring> WritePages()
    {
        engine.ProcessEntryPages(jobs);
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            std::error_code ec;
            if (!fs::is_regular_file(chm / (std::to_string(jobs[i].value) + ".htm"), ec))
                return titles[i];
        }
        return std::nullopt;
    }

    void Entries(const CTaskFile& tasks, HTASKITEM parent, TiXmlElement* list)
    {
        for (HTASKITEM task = tasks.GetFirstTask(parent); task; task = tasks.GetNextTask(task))
        {
            const CatalogueEntry* live = engine.Catalogue().GetEntry(tasks.GetTaskID(task));
            if (!live)
                continue;
            const CatalogueEntry entry = *live;
            const int n = ++number;
            const std::wstring page = entry.localPage.empty()
                                          ? std::to_wstring(n) + L".htm"
                                          : makers::EntryPageLink(entry.id, entry.localPage);
            TiXmlElement* li = NewItem(ForContents(entry.title), ForContents(page));
            const std::wstring source =
                entry.localPage.empty() ? std::wstring() : L"./current_data/" + page;
            // The page shows the title in its HTML: it goes in escaped.
            jobs.push_back({entry.id, 7, source, makers::HtmlEscape(entry.title), n});
            titles.push_back(entry.title);
            links += L"<li><a href=\"/" + std::to_wstring(n) + L".htm\">" +
                     makers::HtmlEscape(makers::ShortTitle(entry.title, 12));
            if (++column == 4)
            {
                column = 0;
                links += L"</a></li></ul><br>\r\n<ul id=\"nav\">";
            }
            else
                links += L"</a></li>";
            if (tasks.GetFirstTask(task))
            {
                auto* children = new TiXmlElement("UL");
                Entries(tasks, task, children);
                li->LinkEndChild(children);
            }
            list->LinkEndChild(li);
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

bool CBookEngine::MakeChmProject(const std::wstring& /*saveFolder*/, const std::wstring& fileName,
                                 const std::wstring& bookName)
{
    m_nRowCounter = 0;
    CTaskFile tasks;
    m_catalogue.GetTasks(tasks);
    if (!tasks.GetFirstTask())
        return false;

    const size_t dot = fileName.rfind(L'.');
    const std::wstring base = dot == std::wstring::npos ? fileName : fileName.substr(0, dot);
    const fs::path chm = Resolve(L"chm");
    std::error_code ec;
    fs::create_directories(chm / "images", ec);

    // The start page's template, its placeholders filled in.
    std::wstring start;
    ReadPageText(&start, L"html/dic_temp.txt", kEncodingUtf16Le, 0, 0, true);
    const std::wstring uploader = m_site->UserName();
    makers::ReplaceAll(start, L"_book_name_", makers::HtmlEscape(bookName));
    makers::ReplaceAll(start, L"_author_", makers::HtmlEscape(m_app.m_book.m_strAuthor));
    makers::ReplaceAll(start, L"_uploader_",
                       makers::HtmlEscape(uploader.empty() ? makers::kDefaultUploader : uploader));
    makers::ReplaceAll(start, L"_book_remark_", makers::HtmlEscape(m_app.m_book.m_strRemark));

    // The cover, copied in-process: "cover" and the picture's extension.
    const std::wstring& cover = m_app.m_book.m_strCover;
    std::wstring coverName = L"cover.gif";
    std::wstring coverSource = m_programDir + L"/html/0.gif";
    if (!cover.empty())
    {
        const size_t cdot = cover.rfind(L'.');
        coverName = L"cover" + (cdot == std::wstring::npos ? L".jpg" : cover.substr(cdot, 10));
        coverSource = plat::FromFsPath(Resolve(cover));
    }
    makers::ReplaceAll(start, L"_cover_", makers::HtmlEscape(coverName));
    const std::wstring coverFile = plat::NormalizePath(coverSource);
    const std::optional<DownloadItem> item =
        engine::IsAcceptableCoverName(coverName)
            ? MakeDownloadItem(plat::PathToFileUrl(coverFile), plat::FromFsPath(chm / "images"),
                               coverName, {plat::ParentFolder(coverFile)})
            : std::nullopt;
    // A cover that cannot be copied shows as a missing picture; the book goes on.
    if (item)
        FetchDownload(*item, m_fetchOptions);

    // The contents file: the start page's item, then the catalogue.
    TiXmlDocument doc;
    auto* html = new TiXmlElement("html");
    auto* body = new TiXmlElement("body");
    auto* top = new TiXmlElement("UL");
    top->LinkEndChild(NewItem(ForContents(L"目录"), "0.htm"));
    ChmWalk walk(*this, chm);
    walk.Entries(tasks, nullptr, top);
    body->LinkEndChild(top);
    html->LinkEndChild(body);
    doc.LinkEndChild(html);
    if (const std::optional<std::wstring> failedTitle = walk.WritePages())
    {
        m_shell.ShowMessage(L"章节“" + *failedTitle + L"”的页面没有写成，CHM没有制作。");
        return false;
    }

    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\r\n");
    doc.Accept(&printer);
    std::string contents = std::string("<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\r\n") +
                           ResolveMarkers(printer.Str());
    // Each item's OBJECT follows its LI on the same line.
    for (size_t pos = 0; (pos = contents.find("<LI>\r\n", pos)) != std::string::npos;)
        contents.erase(pos + 4, 2);

    const std::wstring options = L"[OPTIONS]\r\nCompiled file=" + fileName + L"\r\nContents file=" +
                                 base + L".hhc\r\nTitle=" + OneLine(bookName) +
                                 L"\r\nDefault topic=0.htm\r\nAuto Index=Yes\r\n"
                                 L"Full-text search=Yes\r\nCompatibility=1.1 or later\r\n";
    const bool written =
        makers::WriteWholeFile(chm / plat::ToFsPath(base + L".hhc"), contents) &&
        makers::WriteWholeFile(chm / "0.htm",
                               makers::ToAnsiBytes(start + walk.links + kStartPageEnd)) &&
        makers::WriteWholeFile(chm / plat::ToFsPath(base + L".hhp"), makers::ToAnsiBytes(options));
    if (!written)
        m_shell.ShowMessage(L"CHM工程文件没有写成，请检查程序目录是否可写。");
    return written;
}
