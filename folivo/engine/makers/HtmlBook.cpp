// The index page and the tree script of an HTML book (see HtmlBook.h).
#include "folivo/engine/makers/HtmlBook.h"

#include <filesystem>
#include <system_error>

#include "folivo/engine/Catalogue.h"
#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/makers/MadeFile.h"
#include "folivo/engine/makers/MakerText.h"
#include "platform/codepage/CodePage.h"

namespace fs = std::filesystem;

namespace
{

// Turns the catalogue tree into two views of one book: a flat list of links in logo.htm and a
// nested JavaScript array in tree_items.js. WriteIndex checks the catalogue, rebuilds the book
// folder and walks the top-level entries, while WriteTreeItemsScript recurses below them. Both
// texts are passed by reference through the walk, so they list the entries in the same depth-first
// order. AppendItem opens an entry's array and leaves it to the walk to close it.
const wchar_t kIndexHead[] =
    L"<HTML><HEAD>\r\n"
    L"<META http-equiv=Content-Type content=\"text/html; charset=utf-8\">\r\n"
    L"<link href=\"Res/styles/style.css\" rel=\"stylesheet\" type=\"text/css\">\r\n"
    L"</HEAD>\r\n"
    L"<BODY leftMargin=3 topMargin=2>\r\n"
    L"<DIV align=center><STRONG><FONT style=\"FONT-SIZE: 26pt\">";
const wchar_t kIndexRemark[] =
    L"</FONT></STRONG></DIV>\r\n"
    L"<DIV><STRONG><FONT style=\"FONT-SIZE: 18px\">Remark</FONT></STRONG></DIV>\r\n"
    L"<DIV>&nbsp;&nbsp;&nbsp;&nbsp;";
const wchar_t kIndexMap[] =
    L"</DIV>\r\n<DIV><STRONG><FONT style=\"FONT-SIZE: 18px\">Map</FONT></STRONG></DIV>\r\n";
// Opens two arrays, the whole list and the Home entry, which WriteIndex closes at the end with
// "]];". The catalogue's top-level entries thus become children of Home.
const wchar_t kScriptHead[] = L" var TREE_ITEMS = [\n ['Home','logo.htm',{'sb':' '},\n";

// One entry's array opening: text, link and the hints, in the script; its
// line in the index.
void AppendItem(std::wstring& script, const std::wstring& text, const std::wstring& link,
                bool nested)
{
    // The entry's array stays open so that its children can follow inside it. Text "1 Intro" and
    // link "1.htm" give ['1 Intro','1.htm',{'tt':'1 Intro','sb':'1.htm'}, without a closing
    // bracket.
    const std::wstring t = makers::JsEscape(text);
    const std::wstring l = makers::JsEscape(link);
    script += L"      ['" + t + L"','" + l + L"',{'tt':'" + t + L"','sb':'" + l +
              (nested ? L"'},\n      " : L"'},\n");
}

} // namespace

namespace makers
{

CHtmlBook::CHtmlBook(std::wstring programDir, const CCatalogue& catalogue)
    : m_programDir(std::move(programDir)), m_catalogue(catalogue)
{
}

// Writes the entries below `parent`, then the bracket that closes `parent` itself. Without
// children it writes nothing and returns false, and the caller must close that entry; closing it
// in both places would unbalance the script.
bool CHtmlBook::WriteTreeItemsScript(const CTaskFile& tasks, HTASKITEM parent, std::wstring& script,
                                     std::wstring& index)
{
    HTASKITEM child = tasks.GetFirstTask(parent);
    if (!child)
        return false;
    for (; child; child = tasks.GetNextTask(child))
    {
        if (const CatalogueEntry* live = m_catalogue.GetEntry(tasks.GetTaskID(child)))
        {
            const std::wstring text =
                m_catalogue.PositionLabel(live->id) + L" " + live->title.Wide();
            const std::wstring link = EntryPageLink(live->id, live->localPage.Wide());
            AppendItem(script, text, link, true);
            index += L"　　<a href=\"" + HtmlEscape(link) + L"\">" + HtmlEscape(text) +
                     L"</a>\r\n<br>　　";
        }
        if (!WriteTreeItemsScript(tasks, child, script, index))
            script += L"],\n";
    }
    index += L"\r\n";
    script += L"],\n";
    return true;
}

bool CHtmlBook::WriteIndex(const std::wstring& bookName, const std::wstring& remark)
{
    CTaskFile tasks;
    m_catalogue.GetTasks(tasks);
    // Has to come before RemoveFolder, or an empty catalogue would delete the folder of the last
    // book.
    if (!tasks.GetFirstTask())
        return false;

    const fs::path book = engine::InDir(m_programDir, L"html_zip");
    if (!RemoveFolder(book))
        return false;
    std::error_code ec;
    for (const char* sub : {"doc", "doc/images", "doc/res", "doc/res/tree"})
        fs::create_directories(book / sub, ec);
    // Stands in for checking the loop's errors one by one: this folder can exist only if doc and
    // doc/res do.
    if (!fs::is_directory(book / "doc/res/tree", ec))
        return false;

    // The pages of imported help files stay in their chm_temp folders below
    // the page folder; the book gets those folders whole.
    const fs::path data = engine::InDir(m_programDir, L"current_data");
    // Only names that begin with "chm_temp" match, since rfind may look at position 0 alone:
    // "chm_temp3" is copied, "my_chm_temp" is not. Without a current_data folder nothing is added.
    if (fs::is_directory(data, ec))
        for (const fs::directory_entry& e : fs::directory_iterator(data, ec))
            if (e.is_directory(ec) && !e.is_symlink(ec) &&
                e.path().filename().string().rfind("chm_temp", 0) == 0)
                fs::copy(e.path(), book / "doc" / e.path().filename(),
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);

    std::wstring index =
        kIndexHead + HtmlEscape(bookName) + kIndexRemark + HtmlEscape(remark) + kIndexMap;
    std::wstring script = kScriptHead;
    for (HTASKITEM task = tasks.GetFirstTask(); task; task = tasks.GetNextTask(task))
    {
        if (const CatalogueEntry* live = m_catalogue.GetEntry(tasks.GetTaskID(task)))
        {
            const std::wstring text =
                m_catalogue.PositionLabel(live->id) + L" " + live->title.Wide();
            const std::wstring link = EntryPageLink(live->id, live->localPage.Wide());
            AppendItem(script, text, link, false);
            index += L"<DIV>&nbsp;<a href=\"" + HtmlEscape(link) + L"\">" + HtmlEscape(text) +
                     L"</a></DIV>\r\n";
        }
        if (!WriteTreeItemsScript(tasks, task, script, index))
            script += L"],";
    }
    script += L"]];";
    index += L"</BODY></HTML>";

    // UTF-8 has to match the charset named in the page's head. The index page is written only when
    // the script was.
    return WriteWholeFile(book / "doc/res/tree/tree_items.js", plat::WideToUtf8(script)) &&
           WriteWholeFile(book / "doc/logo.htm", plat::WideToUtf8(index));
}

} // namespace makers
