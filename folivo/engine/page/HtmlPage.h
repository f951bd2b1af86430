// CHtmlPage: the book engine's windowless page processor. It loads one page at
// a time (a page file of the book or an http/https address) into a windowless
// HTML document and runs one page job over it (PageJob.h: one Run for each
// job type).
//
// Loading is synchronous with a time-out, so no message pump runs and a job
// started while another runs on the same processor is refused. Jobs that write
// a page for an output target leave the pictures (and style sheets) to fetch as
// DownloadItems in their result, never as command lines.
//
// Calling order: Run any number of times; then Close. Thread rules: one thread
// at a time per processor.
#pragma once

#include "folivo/engine/page/Download.h"
#include "folivo/engine/page/PageHost.h"
#include "folivo/engine/page/PageJob.h"
#include "platform/html/HtmlDocument.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The longest page address the processor loads.
constexpr size_t kMaxPageAddress = 519;
// At most this many characters of a page file name are kept.
constexpr size_t kMaxPageFileName = 500;

class CHtmlPage
{
public:
    explicit CHtmlPage(CPageHost& host);
    ~CHtmlPage();
    CHtmlPage(const CHtmlPage&) = delete;
    CHtmlPage& operator=(const CHtmlPage&) = delete;

    // Each loads the job's page and runs the job. A page that cannot be
    // loaded runs no job: its status says so and its text is empty. A job
    // that stops half-way hands back no text and no downloads, and says why
    // in `failure`.
    PageJobResult Run(const pagejob::PlainText& job);
    PageJobResult Run(const pagejob::TextLength& job);
    PageJobResult Run(const pagejob::ListLinks& job);
    PageJobResult Run(const pagejob::Search& job);
    PageJobResult Run(const pagejob::ApplyFont& job);
    PageJobResult Run(const pagejob::Edit& job);
    PageJobResult Run(const pagejob::WritePage& job);
    PageJobResult Run(const AnyPageJob& job);
    void Close();
    // Loads `path` as a job would, to look at it (read only: a page that
    // does not load whole is kept).
    PageResult LoadToRead(const std::wstring& path);

    // Time-out and size limit of web pages (tests shorten them).
    void SetLoadOptions(const plat::html::LoadOptions& options) { m_loadOptions = options; }
    const plat::html::LoadOptions& GetLoadOptions() const { return m_loadOptions; }
    // Why the last load of a web page failed ("HTTP status 404", the
    // transfer's error), or "" after a load that worked.
    const std::wstring& LoadError() const { return m_strLoadError; }

    const std::wstring& PageAddress() const { return m_strPageAddress; }
    const std::wstring& PageFileName() const { return m_strPageFileName; }
    int TextLength() const { return m_nTextLength; }
    bool HasDocument() const { return m_doc != nullptr; }
    // False after a load that could not take in the whole page; the jobs that
    // write a page then refuse to run, and the page stays as it is.
    bool LoadedWhole() const { return m_bWhole; }

    // The page address for a path argument: web addresses and file: addresses
    // stay; a local path (relative ones taken against `appDir`) becomes its
    // file:/// address.
    static std::wstring MakePageAddress(const std::wstring& path, const std::wstring& appDir);
    // The part of a path after "current_data/" (or after "word_temp/"), or "".
    static std::wstring MakePageFileName(const std::wstring& path);
    static void EscapeHtml(std::wstring& text);

private:
    // Whether a job takes a page that did not load whole: a job that only
    // reads it (links, search, length) does; one that writes it, or hands on
    // its text as the whole, never does.
    enum class Partial
    {
        Taken,
        Refused,
    };
    // The shared part of every job: refused while another runs, the page
    // named and loaded (unless `before` has done the job already), `job`
    // run, its text and downloads handed back.
    PageJobResult RunJob(const std::wstring& path, Partial partial,
                         const std::function<PageResult()>& job,
                         const std::function<bool()>& before = {});
    void Open(const std::wstring& path);
    PageResult Load(Partial partial);

    bool Ready() const { return m_doc && m_nReadyState == 4; }
    // The jobs on the loaded page.
    PageResult PlainText(bool lengthOnly);
    PageResult WriteTargetPage(const PageTarget& target);
    PageResult FixStyleSheetLink(const PageTarget& target);
    // The job stops: the style sheet link `href` leads out of the book.
    PageResult RefuseLink(const std::wstring& href);
    PageResult SavePage(const std::wstring& targetPath, const PageTarget& target);
    PageResult ListLinks();
    PageResult SearchPageText(const std::wstring& text, int flags, int continuation);
    PageResult ApplyFont(const std::wstring& fontTag);
    // The editing jobs of the search-and-replace page. A page whose text
    // lacks `marker` (the search text) is left as it is; a changed data page
    // is saved.
    PageResult RunEditJob(PageEdit edit, const std::wstring& marker,
                          const std::wstring& replacement);
    // The single editing jobs on the loaded page's body, whose text holds the
    // marker. The cuts say whether they changed the page.
    // Every `find` in the page's HTML becomes `by` (both taken as text).
    void ReplaceBodyText(const std::wstring& find, const std::wstring& by);
    // Two ideographic spaces after each DIV and BR.
    void IndentParagraphs();
    // Empty paragraphs and doubled breaks collapse.
    void DropBlankLines();
    // The text up to and with the marker goes (an advertisement before the
    // content); then what follows the marker stays.
    bool CutUpToMarker(const std::wstring& marker);
    // The text from the marker on goes.
    bool CutFromMarker(const std::wstring& marker);

    // The project job on a page in its final form (IsFinalProjectPage): its
    // bytes go to the project folder as they are. false when the page is not
    // such a page (the bytes read are kept for Load).
    bool WriteFinalProjectPage();
    std::wstring LocalPagePath() const;
    std::vector<std::wstring> LocalRoots(bool withChmTemp) const;
    void AddDownload(const std::wstring& source, const std::wstring& folder,
                     const std::wstring& name, const std::vector<std::wstring>& roots);
    // How far a cut inside the marker's element has come.
    struct MarkerCut
    {
        bool done = false;
        std::wstring elementText; // the text of the element that holds the marker
        size_t position = 0;      // where the marker starts in it
    };
    // The cut (`upTo`: up to the marker, else from it) inside `element` and
    // its children; true when it ended there.
    bool CutAdvertInElement(plat::html::Element element, const std::wstring& marker, bool upTo,
                            MarkerCut& cut);
    // When the marker is not found element by element: the HTML cut as text at
    // the marker's last (or first) three characters. false when the marker
    // is no longer in the page.
    bool CutHtmlAsText(const std::wstring& marker, bool upTo);

    CPageHost& m_host;
    int m_nTextLength = 0;
    std::unique_ptr<plat::html::Document> m_doc;
    int m_nReadyState = 0;
    bool m_bWhole = true;
    std::wstring m_strPageFileName;
    std::wstring m_strPageAddress;
    std::wstring m_strResult;
    int m_nHitCount = 0;
    bool m_bRunning = false;
    std::vector<DownloadItem> m_downloads;
    plat::html::LoadOptions m_loadOptions;
    std::wstring m_strLoadError;
    // Why the running job stopped without an exception, or "".
    std::wstring m_strFailure;
    // The page file's bytes when they were read before Load.
    std::optional<std::string> m_readAhead;
    // The search goes on after the last hit while the search text stays.
    std::wstring m_strLastSearch;
    std::optional<std::wstring> m_lastBookmark;
};

// `text` with the characters that an ANSI (GBK) page cannot hold written as
// "&#xHHHH;" references (at least four upper-case hexadecimal digits, one
// reference per code point); with `allNonAscii` every character from U+007F up
// becomes a reference. Stops at a NUL character.
std::wstring EncodeAsCharReferences(std::wstring_view text, bool allNonAscii);

// True when the project page job would change nothing in a page file of
// these bytes but how its markup is written out: UTF-16LE with its mark (as
// the engine writes pages) and no "<img" or "<link" in it, letter case aside,
// so no picture and no style sheet to take along. Such a page can go into the
// project folder as it is.
bool IsFinalProjectPage(std::string_view bytes);
