// The office layer: what Docpilot's jobs need of a word processor, at the level
// of whole jobs (open, build, store), not member by member.
//
// A backend drives a real office suite (LibreOffice.h); tests use a fake.
// Every failure is thrown as OfficeError with a message fit for the user; the
// jobs catch it, say so and answer with their failure result.
//
// Thread rules: an Office and its documents belong to the thread that made
// them; one job at a time.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace office
{

class OfficeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error; // message in UTF-8
};

enum class SaveFormat
{
    Word97, // "Word 97-2003" binary document (.doc)
    Html,   // HTML page, pictures as files beside it
    Text,   // plain text in the ANSI code page (GBK), lines ending in CR LF
};

// Page margins in points.
struct Margins
{
    double left = 0, right = 0, top = 0, bottom = 0;
};

// One heading paragraph of a document.
struct Heading
{
    int level = 1;     // 1..10
    std::wstring text; // without its paragraph end
};

class Document
{
public:
    virtual ~Document() = default;

    // -- storing (the document itself never changes its location) --
    // The whole document as one HTML page in UTF-8; headings of level n are <hn>.
    virtual void ExportHtml(const std::filesystem::path& file) = 0;
    virtual void SaveAs(const std::filesystem::path& file, SaveFormat format) = 0;
    // A PDF with an outline made from the headings.
    virtual void ExportPdf(const std::filesystem::path& file) = 0;

    // -- reading --
    virtual std::vector<Heading> Headings() = 0;

    // -- building a book: each call works at the end of the body text unless it
    //    says otherwise --
    virtual void SetPageMargins(const Margins& margins) = 0;
    // A paragraph in the built-in heading style of `level` (1..9).
    virtual void AppendHeading(int level, const std::wstring& text) = 0;
    // The content of an HTML page (UTF-8, or UTF-16 with a byte-order mark) in
    // body-text style. A missing or unreadable file is an OfficeError.
    virtual void InsertFile(const std::filesystem::path& file) = 0;
    // Marks the whole body text as written in `language` ("zh-CN") for the
    // East Asian scripts, over whatever the inserted pages said: the office
    // then takes that language's faces of a font for them.
    virtual void SetAsianLanguage(const std::string& language) = 0;
    // A header on every page holding only a rule of `points` under it.
    virtual void SetHeaderRule(double points) = 0;
    // A centred footer on every page showing the page number as "- n -".
    virtual void SetPageNumberFooter() = 0;
    // At the start of the document: the title centred in bold `points` type,
    // then three empty paragraphs.
    virtual void InsertTitle(const std::wstring& title, double points) = 0;
    // After the title: a table of contents of heading levels `from`..`to` whose
    // entries link to their headings, then a page break.
    virtual void InsertTableOfContents(int from, int to) = 0;
    // Brings the tables of contents up to date.
    virtual void UpdateIndexes() = 0;

    // Runs a command URL in the document's window, as a toolbar button of
    // that window does (".uno:..." or an extension's protocol).
    virtual void Dispatch(const std::string& commandUrl) = 0;

    // Closes the document without storing it. Further calls are errors.
    virtual void Close() = 0;
};

class Office
{
public:
    virtual ~Office() = default;
    // Opens a document read-only, with its macros off and its links not
    // updated. A missing, unreadable, password-protected or unknown file is an
    // OfficeError.
    virtual std::unique_ptr<Document> Open(const std::filesystem::path& file) = 0;
    // The same for a document that is only read and saved in another form
    // (ExportHtml, SaveAs): an office may then skip what showing or laying it
    // out costs.
    virtual std::unique_ptr<Document> OpenToConvert(const std::filesystem::path& file)
    {
        return Open(file);
    }
    // A new empty text document. The office lays it out only once it is
    // stored, printed or its indexes are brought up to date: building a book
    // of long paragraphs costs no layout at every step.
    virtual std::unique_ptr<Document> NewDocument() = 0;
};

} // namespace office
