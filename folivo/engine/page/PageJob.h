// The page jobs, one type each, with the inputs each one takes and the result
// they all hand back. A job names the page it runs on: a page file of the book
// (relative to the program folder, or absolute), a file: address or an
// http/https address. CHtmlPage runs them (one Run per job type); a batch or a
// walk holds any of them as an AnyPageJob.
#pragma once

#include "folivo/engine/page/Download.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

// Job results, with the values the callers know them by.
using PageResult = long;
constexpr PageResult kPageOk = 0;
constexpr PageResult kPageUnexpected = static_cast<PageResult>(0x8000FFFFL);
constexpr PageResult kPageFail = static_cast<PageResult>(0x80004005L);

// What every job hands back.
struct PageJobResult
{
    // kPageOk, or why the job did nothing whole (a page that did not load,
    // a refused write, a job already running on the processor).
    PageResult status = kPageOk;
    // Why the job stopped half-way, for the user; empty when it did not.
    std::wstring failure;
    // The job's text: the page's plain text, its length, its links one a
    // line, the search hits.
    std::wstring text;
    // The pictures and style sheets the written page wants fetched.
    std::vector<DownloadItem> downloads;

    bool Ok() const { return status == kPageOk; }
};

// The editing jobs of the search-and-replace page.
enum class PageEdit
{
    CutUpToMarker,    // drop the text up to and with the marker
    CutFromMarker,    // drop the text from the marker on
    ReplaceText,      // replace every occurrence of the marker
    IndentParagraphs, // two ideographic spaces after each DIV and BR
    DropBlankLines,   // collapse empty paragraphs and doubled breaks
    Resave,           // the body as the parser writes it out
};

// Where a written page goes, and what it needs there.
struct PageTarget
{
    enum class Kind
    {
        HtmlArchive, // html_zip/doc, UTF-8
        Chm,         // chm/<number>.htm, ANSI, with the book's links
        Project,     // fvb, the project folder
        DataFolder,  // current_data: a local page rewritten there
        WordChapter, // current_data: a chapter page of a Word import
        Blog,        // appended to blog/<number>.htm
        ChmImport,   // current_data/<fileName>.htm from an imported help file
    };
    Kind kind = Kind::DataFolder;
    int number = 0;         // Chm, Blog: the page's number
    std::wstring title;     // Chm, Blog: the entry's title
    bool withTitle = false; // Blog: an anchor and a heading go before the chapter
    std::wstring fileName;  // ChmImport: a plain file name, without ".htm"

    static PageTarget Of(Kind kind)
    {
        PageTarget target;
        target.kind = kind;
        return target;
    }
    static PageTarget HtmlArchive() { return Of(Kind::HtmlArchive); }
    static PageTarget Chm(int number, std::wstring title)
    {
        PageTarget target = Of(Kind::Chm);
        target.number = number;
        target.title = std::move(title);
        return target;
    }
    static PageTarget Project() { return Of(Kind::Project); }
    static PageTarget DataFolder() { return Of(Kind::DataFolder); }
    static PageTarget WordChapter() { return Of(Kind::WordChapter); }
    static PageTarget Blog(int number, std::wstring title, bool withTitle)
    {
        PageTarget target = Of(Kind::Blog);
        target.number = number;
        target.title = std::move(title);
        target.withTitle = withTitle;
        return target;
    }
    static PageTarget ChmImport(std::wstring fileName)
    {
        PageTarget target = Of(Kind::ChmImport);
        target.fileName = std::move(fileName);
        return target;
    }
};

namespace pagejob
{

// The page's plain text.
struct PlainText
{
    std::wstring page;
};
// The length of the page's plain text, in characters, as text.
struct TextLength
{
    std::wstring page;
};
// The page's link addresses, one a line.
struct ListLinks
{
    std::wstring page;
};
// The hits of `text` in the page, as lines for the results bar.
struct Search
{
    std::wstring page;
    std::wstring text;
};
// The page's body wrapped in `fontTag` (the font applied before goes); the
// page file is written again.
struct ApplyFont
{
    std::wstring page;
    std::wstring fontTag;
};
// An editing job on a page whose text holds `marker`; a changed data page is
// written again.
struct Edit
{
    std::wstring page;
    PageEdit edit = PageEdit::Resave;
    std::wstring marker;
    std::wstring replacement;
};
// The page written for an output target, with its pictures and style sheets
// as downloads.
struct WritePage
{
    std::wstring page;
    PageTarget target;
};

} // namespace pagejob

using AnyPageJob =
    std::variant<pagejob::PlainText, pagejob::TextLength, pagejob::ListLinks, pagejob::Search,
                 pagejob::ApplyFont, pagejob::Edit, pagejob::WritePage>;

// The page a job runs on.
inline const std::wstring& PageOf(const AnyPageJob& job)
{
    return std::visit([](const auto& j) -> const std::wstring& { return j.page; }, job);
}
