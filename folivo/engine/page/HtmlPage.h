// CHtmlPage: the book engine's windowless page processor. It loads one page at
// a time (a page file of the book or an http/https address) into a windowless
// HTML document and runs one page job over it, chosen by a job mode
// (PageJobMode.h; any other value saves the page again).
//
// Loading is synchronous with a time-out, so no message pump runs and a job
// started while another runs on the same processor is refused. Jobs that write
// a page for an output target leave the pictures (and style sheets) to fetch as
// DownloadItems (GetDownloads), never as command lines.
//
// Calling order: OpenForJob, Run, GetResultText (and GetDownloads); any number
// of times; then Close. Thread rules: one thread at a time per processor.
#pragma once

#include "folivo/engine/page/Download.h"
#include "folivo/engine/page/PageJobMode.h"
#include "folivo/engine/page/PageHost.h"
#include "platform/html/HtmlDocument.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Job results, with the values the callers know them by.
using PageResult = long;
constexpr PageResult kPageOk = 0;
constexpr PageResult kPageUnexpected = static_cast<PageResult>(0x8000FFFFL);
constexpr PageResult kPageFail = static_cast<PageResult>(0x80004005L);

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

    PageResult OpenForJob(int mode, const std::wstring& path, const std::wstring& text1,
                          const std::wstring& text2, int value);
    // Loads the page and runs the job. Always true; a page that cannot be
    // loaded runs no job and leaves the result text empty.
    bool Run();
    std::wstring GetResultText() const { return m_strResult; }
    const std::vector<DownloadItem>& GetDownloads() const { return m_downloads; }
    void Close();
    PageResult Load();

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

    // ---- Jobs (run by Run; public for the engine's callers and tests) ----
    PageResult WriteTargetPage();
    PageResult FixStyleSheetLink();
    PageResult SavePage(const std::wstring& targetPath, int mode);
    PageResult ListLinks();
    PageResult SearchPageText(const std::wstring& text, int flags, int continuation);
    PageResult ApplyFont(const std::wstring& fontTag, const std::wstring& unused, int mode);
    // The editing jobs of the search-and-replace page (modes 0 to 4; any
    // other mode saves the page again). A page whose text lacks `marker` (the
    // search text) is left as it is; a changed data page is saved.
    PageResult RunEditJob(const std::wstring& replacement, const std::wstring& marker, int mode);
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
    static void EscapeHtml(std::wstring& text);

private:
    bool Ready() const { return m_doc && m_nReadyState == 4; }
    // Job 8 on a page in its final form (IsFinalProjectPage): its bytes go to
    // the project folder as they are. false when the page is not such a page
    // (the bytes read are kept for Load).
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
    // The cut of `mode` inside `element` and its children; true when it ended
    // there.
    bool CutAdvertInElement(plat::html::Element element, const std::wstring& marker,
                            PageJobMode mode, MarkerCut& cut);
    // When the marker is not found element by element: the HTML cut as text at
    // the marker's last (or first) three characters. false when the marker
    // is no longer in the page.
    bool CutHtmlAsText(const std::wstring& marker, PageJobMode mode);

    CPageHost& m_host;
    int m_nTextLength = 0;
    int m_nMode = 0;
    std::unique_ptr<plat::html::Document> m_doc;
    int m_nReadyState = 0;
    bool m_bWhole = true;
    std::wstring m_strPageFileName;
    std::wstring m_strPageAddress;
    std::wstring m_strResult;
    std::wstring m_strText1;
    std::wstring m_strText2;
    int m_nHitCount = 0;
    bool m_bDocCreated = false;
    int m_nValue = 0;
    bool m_bRunning = false;
    std::vector<DownloadItem> m_downloads;
    plat::html::LoadOptions m_loadOptions;
    std::wstring m_strLoadError;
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

// True when the project page job (8) would change nothing in a page file of
// these bytes but how its markup is written out: UTF-16LE with its mark (as
// the engine writes pages) and no "<img" or "<link" in it, letter case aside,
// so no picture and no style sheet to take along. Such a page can go into the
// project folder as it is.
bool IsFinalProjectPage(std::string_view bytes);
