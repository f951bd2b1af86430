// CBookEngine: the book work of Folivo. The application object holds the one
// instance; the shell, the editor and the site client call its methods. It owns
// the catalogue model and reaches windows, prompts and views only through the
// service interfaces (ShellServices.h, EditorServices.h).
//
// Every relative path that the engine takes is relative to the program folder
// (GetAppDir); the process's current directory is never used or changed.
//
// Thread rules: the UI thread, except the text and page file methods
// (ReadPageText .. CopyFileTo), NextUniqueNumber, GetAppDir and
// InfoIniValue, which the command and transfer threads call too; they touch no
// catalogue and no view, and their messages go through
// IShellServices::ShowMessage.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "folivo/engine/AppState.h"
#include "folivo/engine/Catalogue.h"
#include "folivo/engine/CatalogueFile.h"
#include "folivo/engine/CommandIds.h"
#include "folivo/engine/EditorServices.h"
#include "folivo/engine/PageJobs.h"
#include "folivo/engine/Redirect.h"
#include "folivo/engine/ShellServices.h"
#include "folivo/engine/SiteServices.h"
#include "folivo/engine/TextFiles.h"
#include "folivo/engine/archive/FolderRemover.h"
#include "folivo/engine/makers/KindMakers.h"
#include "folivo/engine/page/Download.h"
#include "folivo/engine/page/HtmlPage.h"
#include "folivo/engine/page/PageJobMode.h"

// Tips that the engine asks itself.
enum EngineTip
{
    kTipSaveBeforeClose = 1,
    kTipDeleteBranch = 10,
    kTipSaveProject = 11,
};

// Language ids the engine uses.
constexpr unsigned kNoLanguageId = 0xFFFFFFFF;
constexpr unsigned kLangSaveQuestion = 0x0C000008;

// The main window's timer that runs while the pages are searched.
constexpr unsigned kSearchTimerId = 1;

// One row of the catalogue tidy-up page: an entry's position label, title and
// source.
struct EntryRow
{
    std::wstring position;
    std::wstring title;
    std::wstring source;
};

// What CBookEngine::ExchangeEntryRows does: fill the rows from the catalogue,
// or put the rows the user edited back into it.
enum class EntryRowsMode : int
{
    Fill = 0,
    ApplyEdited = 1,
};

class CBookEngine
{
public:
    // `programDir` replaces plat::ProgramDir() when not empty (tests).
    CBookEngine(CAppState& app, IShellServices& shell, IEditorServices& editor,
                const std::wstring& programDir = L"");
    CBookEngine(const CBookEngine&) = delete;
    CBookEngine& operator=(const CBookEngine&) = delete;

    CCatalogue& Catalogue() { return m_catalogue; }
    const CCatalogue& Catalogue() const { return m_catalogue; }
    CAppState& App() { return m_app; }

    // ---- Program folder and settings ----
    // The program folder, without a trailing separator.
    std::wstring GetAppDir() const { return m_programDir; }
    // Reads (write false) or writes one key of section "setting" of
    // information.ini in the program folder. A missing key reads as empty.
    // true, or false when a write failed.
    bool InfoIniValue(const std::wstring& key, std::wstring& value, bool write);

    // ---- Views ----
    IEditCommands* GetActiveFrameView();
    // The edit command of a Ctrl key on the active view: A select all, V paste,
    // C copy, X cut, Z undo, Y redo. true when there is an active view.
    bool SendCtrlKey(wchar_t key);

    // ---- Prompts and the wait window ----
    bool ShowTip(int tip, const std::wstring& text, int mode, unsigned uiId);
    // A tip that only tells what is about to happen: switched off, it no
    // longer stands in the way, whichever answer switched it off.
    bool ShowNotice(int tip, const std::wstring& text, int mode, unsigned uiId);
    bool AskSaveProject(int tip);
    bool ShowWaitWindow(ShellWindow owner);
    bool HideWaitWindow(ShellWindow owner);

    // ---- Small services ----
    // Seconds since 1970 plus a counter, so two calls never give the same number.
    long long NextUniqueNumber();
    // A picture the user chose from a local file, copied into the book's
    // picture folder (current_data/images) under a name of its own, so that
    // the project and every book made from it carry the picture. Its file:
    // address there; empty when it could not be copied.
    std::wstring TakePictureIntoBook(const std::wstring& file);
    bool OpenInBrowser(const std::wstring& first, const std::wstring& second);
    bool ShowInExplorer(const std::wstring& path);
    // Copies the file or folder `source` (with its content) into the folder
    // `destination`, or to `destination` when that is not a folder; overwrites.
    bool ShellCopy(const std::wstring& destination, const std::wstring& source);
    bool AskPdfPath(std::wstring& path);
    std::wstring BrowseFolder();
    bool OnMenuSetupDone() { return true; }
    static int CountCharsInSet(const std::wstring& text, const std::wstring& set);

    // ---- Console runs ----
    // Clears the download progress word, starts `commandLine` on the runner's
    // own thread with its lines going to `lines` (under `lock`), and arms the
    // main window's timer `timerId` with `tick`. false when it did not start.
    bool RunRedirected(CRedirect* runner, std::list<std::wstring>* lines, std::mutex* lock,
                       const std::wstring& commandLine, unsigned timerId, unsigned elapseMs,
                       std::function<void()> tick);
    // The same with the command as an argument vector (texts from the site
    // stay single arguments).
    bool RunRedirected(CRedirect* runner, std::list<std::wstring>* lines, std::mutex* lock,
                       const plat::ProcessSpec& command, unsigned timerId, unsigned elapseMs,
                       std::function<void()> tick);

    // ---- Text and page files ----
    // Reads the file from `offset`: at most `maxBytes` bytes when not 0, else
    // to its end; with checkSize a text of kPageSizeLimit bytes or more is
    // read whole too, with a message that it is long. Returns the bytes taken;
    // `text` holds them decoded by `encoding`.
    int ReadPageText(std::wstring* text, const std::wstring& path, int encoding, int offset,
                     int maxBytes, bool checkSize);
    bool IsUnicodeFile(const std::wstring& path);
    // Reads a whole file of at most 200,000 bytes into `buffer`.
    bool CheckArticleSize(const std::wstring& path, int* length, std::string* buffer);
    // The writers return false when the file was not written.
    bool WriteTextFile(const std::wstring& text, const std::wstring& path, int encoding);
    bool AppendTextFile(const std::wstring& text, const std::wstring& path, int encoding, int mode);
    bool WriteBookInfoHeader(const std::wstring& path, const std::wstring& bookName,
                             const std::wstring& author, const std::wstring& contributor,
                             const std::wstring& remark);
    static bool WideToUtf8(std::string* out, const std::wstring& text);
    // Writes `text` as UTF-16LE without a mark when *length >= 1; *length
    // becomes the text's length in UTF-16 units. Returns *length, or 0.
    int WriteWideFile(const std::wstring& text, const std::wstring& path, int* length);

    // ---- File utilities ----
    std::uint32_t GetFileLength(const std::wstring& path);
    int GetPathKind(const std::wstring& path); // 0 nothing, 1 file, 2 folder
    bool DeleteAppFile(const std::wstring& path);
    // Bytes copied; 0 with a message, and no destination left, when either file
    // cannot be opened or the copy is cut short (a read or write error, a full disk).
    long long CopyFileTo(const std::wstring& destination, const std::wstring& source);

    // ---- Current entry and page display ----
    // The page file of an entry: its local page, or <program folder>/current_data/<id>.htm.
    std::wstring EntryPagePath(int id) const;
    bool ShowCurrentPage();
    int GetEntryCount() const { return m_catalogue.Count(); }
    bool ResetCurrentData();
    bool ResetBookInfo(bool clear);
    void InitViewCaptions();
    // The delete command: asks (tip 10), deletes the selected branches and
    // shows the anchor's page.
    bool DeleteSelectedBranch();
    // With 0: saves the page shown in the active editor into the current entry's
    // page file and shows the selected entry, which becomes current. Returns the
    // selected entry's number (0 for none). A page that cannot be written (a
    // full disk) stays in the editor with its entry current and selected, and
    // the user is told; the current entry's number is returned then.
    int SwitchToSelectedEntry(int onlyQuery);
    // Writes `page` into entry `entryId`'s page file, only when the text was
    // loaded from that very file (false otherwise, or when the write failed).
    bool WriteEntryPage(int entryId, const PageText& page);
    // Saves the page shown in the active editor into the current entry's page
    // file, the current entry staying; false when the shown page is the
    // current entry's and could not be written.
    bool SaveShownPage();

    // ---- Catalogue XML ----
    // Writes fvb/dic_info.xml (empty mode) or blog/dic_info.xml ("online_read").
    int SaveCatalogueXml(const std::wstring& mode);
    // Writes the catalogue XML to `file` (relative paths: the program folder),
    // with entry numbers.
    int SaveCatalogueXmlFile(const std::wstring& file);
    // Writes current_data/dic_info.xml, the catalogue beside the pages (an
    // empty catalogue removes it). Runs after every edit of the catalogue (see
    // CCatalogueFile).
    bool SaveCurrentCatalogue();
    // Rebuilds the catalogue and the book settings from the file and shows the
    // first entry; a missing or broken file changes nothing. Returns 9.
    int LoadCatalogueXml(const std::wstring& path);

    // ---- Project archive ----
    // Saves the project as `destinationPath` (`fileName` is its file-name part):
    // the edited page, the catalogue XML, the pages, pictures, styles and cover
    // are staged in fvb and packed with 7za. false, with a message to the user,
    // when the archive could not be made or a page or the cover could not be
    // staged; false without one when `fileName` has no extension.
    bool SaveProjectArchive(const std::wstring& destinationPath, const std::wstring& fileName);
    // Unpacks the archive as the new current_data; the caller then loads
    // current_data/dic_info.xml. A broken or unsafe archive is refused with a
    // message (false) and the open project stays as it was.
    // An archive whose catalogue (dic_info.xml) is missing or unreadable, or
    // that would unpack to more than the free space or the limits, is refused.
    // The job messages show its progress.
    bool OpenProjectArchive(const std::wstring& path);
    // At start-up: puts current_data back when the last run ended while a
    // project was being opened, and deletes the temporary folders of earlier
    // opens and saves. True when current_data was put back.
    bool RecoverProjectFolder();

    // ---- Page processor ----
    // Runs one page job on the engine's processor (the page: a path relative
    // to the program folder, an absolute path or an http/https address). A
    // job that stops half-way is told to the user, and its result says so.
    PageJobResult RunPageJob(const AnyPageJob& job);
    // The same by the job's number (PageJobMode.h, NumberedPageJob.h): the
    // two texts and the value mean what that job takes them for; the job's
    // result text goes to `result`, and the pictures and style sheets that
    // the job wants fetched to `downloads` when given. Always true.
    bool RunPageJob(const std::wstring& path, const std::wstring& text1, const std::wstring& text2,
                    PageJobMode mode, std::wstring* result, int value,
                    std::vector<DownloadItem>* downloads = nullptr);
    // Releases the processor's document. Always true.
    bool ClosePageProcessor();
    CHtmlPage& PageProcessor() { return m_page; }
    // The page jobs as the makers take them.
    IPageJobs& PageJobs() { return m_pageJobs; }
    // How the walks fetch the pictures that page jobs hand back (tests set
    // extra trusted certificates).
    void SetFetchOptions(const FetchOptions& options) { m_fetchOptions = options; }

    // ---- Catalogue walks (on a task-file copy, in catalogue order) ----
    // One entry's page written for `target` (`page` empty means
    // ./current_data/<number>.htm); then its downloads are fetched and the
    // processor is closed. false when the job stopped half-way.
    bool ProcessEntryPage(int number, const PageTarget& target, const std::wstring& page);
    // The jobs of many entries' pages, as ProcessEntryPage runs each, several at
    // a time (RunPageJobs, each with a processor of its own); then every job's
    // downloads are fetched in the jobs' order. A batch with a web page (or a
    // Word chapter) in it runs one job at a time. The jobs must not write the
    // same file.
    using EntryPageJob = ::EntryPageJob;
    void ProcessEntryPages(const std::vector<EntryPageJob>& jobs);
    // Appends "title|page|position" for every entry (page: the local page, or
    // `prefix` + "<number>.htm"), each local page first rewritten in the data
    // folder when `local` says so.
    void ProcessAllPages(std::list<std::wstring>& pages, const std::wstring& prefix,
                         LocalPages local);
    // Writes every entry's page into html_zip (PageTarget::HtmlArchive) and packs html_zip, over
    // the template html/html_template.zip, into <saveFolder>/<fileName>.
    // html_zip with the book's index is made before (`writeBookIndex`, when
    // given, is called for it after the empty-catalogue check; false from it
    // ends the make). false for an empty catalogue or when the archive could
    // not be made.
    bool ZipHtmlBook(const std::wstring& saveFolder, const std::wstring& fileName,
                     const std::wstring& bookName,
                     const std::function<bool()>& writeBookIndex = {});
    // The cover and every entry's page into the project folder fvb
    // (CProjectPages): a page in its final form as it is
    // (archive/StagedPage.h), any other written for PageTarget::Project;
    // a page the job does not write is copied as it is. false for an empty
    // catalogue, and false with `failure` set (for the user) when the cover or
    // a page could not be put into fvb. With `inPlace`, a page in its final
    // form that 7za can take from where it is stays there, named for the
    // next pack (archive::SetPagesInPlace), and is not put into fvb.
    bool WriteProjectPages(std::wstring* failure = nullptr, bool inPlace = false);
    // Fill: `rows` gets one row per entry, keyed 0, 1, 2, ... in catalogue
    // order. ApplyEdited: every entry whose position label is a key of
    // `edited` takes the title (and, after a line feed, the source) of its
    // value. false for an empty catalogue.
    bool ExchangeEntryRows(std::map<std::wstring, std::wstring>& edited,
                           std::map<int, EntryRow>& rows, EntryRowsMode mode);

    // ---- Search and font commands ----
    // Runs the search (request type 1: pagejob::Search, hit lines into the
    // results bar) or the editing job `jobIndex` over every page of current_data, or
    // with a non-zero scope over the current entry's page only. 0 when there
    // is no program folder, -1 when a listing search finds no results bar,
    // else 1.
    int SearchPages(const std::wstring& find, const std::wstring& replacement, int requestType,
                    int scope, int jobIndex);
    // Wraps the chapter's page body in a marked font tag with `cssProperties`
    // (pagejob::ApplyFont); a font applied before goes.
    bool ApplyFontToChapter(const std::wstring& pagePath, const std::wstring& cssProperties);

    // ---- Book makers (makers/) ----
    // The site client's services for the publish step; null puts back the
    // stand-in that says publishing needs the site client.
    void SetSiteServices(ISiteServices* site) { m_site = site ? site : &m_noSite; }
    // The makers of the kinds built in modules of their own (tests put fakes).
    CKindMakers& KindMakers() { return m_kindMakers; }
    // Turns the print file that Docpilot left into the PDF at the record's
    // file_path (makers/PdfBook.h); the print file is deleted on every path.
    bool ConvertPsToPdf(const CTransferRecord& record);
    // Makes the book of the kind in the book settings and offers to publish
    // it. false when the kind is unknown, the Word prompt was declined or a
    // step failed (its message was shown); the previous made file then stays.
    bool MakeBook();
    // Shares `record` (the current record) through the share wizard and goes
    // on by the chosen share mode: packs and registers its file (SHARE_PUBLIC,
    // SHARE_SHELF_ONLY), or fetches the friends and runs the share dialog
    // (SHARE_WITH_FRIENDS). 0 only when the friends could not be fetched; a
    // cancelled wizard gives 1.
    int ShareBook(CTransferRecord& record);
    // The online-read package in online_temp (makers/BlogBook.h), with the
    // catalogue for reading online; `name` gets its file name. true when the
    // package was written.
    bool MakeOnlineReadPackage(std::wstring& name);
    // The same, telling `messages` what it has to say.
    bool MakeOnlineReadPackage(std::wstring& name, IUserMessages& messages);
    // ---- Importers (importers/) ----
    // The importers are classes of their own (importers/); the editor's
    // paste of Word content stays here.
    // UI thread, from the editor's Ctrl+V: converts the clipboard's rich text
    // through Rtfmill (html_doc.rtf in, the page and imgs/ out), or a picture
    // that is alone on the clipboard into imgs/<n>.png, and inserts the result
    // at the editor's caret (importers/RtfPaste.cpp). 6 when the clipboard
    // holds neither, or the conversion could not run: the editor then pastes
    // as usual.
    int ImportRtfPage();
    IShellServices& Shell() { return m_shell; }

    int m_nCurrentEntryId = 0;

private:
    // The processor's view of the engine: the program folder, unique numbers
    // and the writers, with absolute paths.
    class CEnginePageHost : public CPageHost
    {
    public:
        explicit CEnginePageHost(CBookEngine& engine) : m_engine(engine) {}
        std::wstring GetAppDir() override { return m_engine.GetAppDir(); }
        long long NextUniqueNumber() override { return m_engine.NextUniqueNumber(); }
        bool WriteTextFile(const std::wstring& text, const std::wstring& path,
                           int encoding) override;
        bool AppendTextFile(const std::wstring& text, const std::wstring& path, int encoding,
                            int mode) override;

    private:
        CBookEngine& m_engine;
    };

    // The page jobs as the makers take them: the engine's own walks and
    // processor. A walk (CFetchWalkScope) makes the pictures of all its pages
    // share one deadline, and the wait window (shown when a web picture is to
    // be fetched and none is up) stays until the outermost walk ends.
    class CEnginePageJobs : public IPageJobs
    {
    public:
        explicit CEnginePageJobs(CBookEngine& engine) : m_engine(engine) {}
        PageJobResult RunPageJob(const AnyPageJob& job) override
        {
            return m_engine.RunPageJob(job);
        }
        bool ClosePageProcessor() override { return m_engine.ClosePageProcessor(); }
        void FetchPageDownloads(const std::vector<DownloadItem>& downloads,
                                const std::wstring& page) override;
        void ProcessAllPages(std::list<std::wstring>& pages, const std::wstring& prefix,
                             LocalPages local) override
        {
            m_engine.ProcessAllPages(pages, prefix, local);
        }
        void ProcessEntryPages(const std::vector<EntryPageJob>& jobs) override
        {
            m_engine.ProcessEntryPages(jobs);
        }

    protected:
        void BeginFetchWalk() override;
        void EndFetchWalk() override;

    private:
        CBookEngine& m_engine;
    };
    // How the pictures of `page` are fetched in the walk that runs now.
    FetchOptions PageFetchOptions(const std::wstring& page);

    void WalkEntries(const CTaskFile& tasks, HTASKITEM parent,
                     const std::function<void(const CatalogueEntry&)>& visit) const;
    void AppendPageLines(const CTaskFile& tasks, HTASKITEM parent, std::list<std::wstring>& pages,
                         const std::wstring& prefix, LocalPages local);
    // Tells the user of a job that stopped half-way on `page`.
    void TellPageJobFailure(const std::wstring& page, const PageJobResult& result);
    bool PackHtmlBook(const std::wstring& saveFolder, const std::wstring& fileName);

    std::filesystem::path Resolve(const std::wstring& path) const;
    std::wstring LangTextOr(unsigned uiId, const std::wstring& builtIn);
    bool TipIsOff(int tip) const;
    // Tip `tip` is not shown again; it stands for the answer given.
    void SwitchTipOff(int tip, bool answeredYes);
    // After a failed write: the current entry is selected again; its number.
    int KeepUnsavedPage(int selected);
    // Whether `page` was loaded from entry `entryId`'s own page file.
    bool IsEntrysOwnPage(int entryId, const PageText& page) const;
    // A page text written whole or not at all (a temporary file renamed over it).
    bool WritePageFile(const std::wstring& html, const std::wstring& path);
    // A page file's text as the editors show it: whole, never cut, in the
    // encoding the page declares.
    std::wstring ReadShownPage(const std::wstring& path);

    // The makers' own steps (makers/).
    // The online-read package when a maker made it on the way: its name (""
    // when it was not made) and what it had to say, held until the book is made.
    struct EarlyPackage
    {
        std::wstring name;
        std::vector<std::wstring> messages;
    };
    bool MakeKindBook(int kind, const std::wstring& madeFile,
                      std::optional<EarlyPackage>& onlinePackage);
    bool PublishBook(int kind, const std::wstring& madeFile,
                     const std::optional<EarlyPackage>& onlinePackage);
    void AddUploadRow(int kind, const std::wstring& madeFile);
    // Puts the finished `source` at `target` under a temporary name in the
    // target's folder, then renames it; false (the previous target kept, the
    // reason shown) when it could not.
    bool DeliverMadeFile(const std::wstring& source, const std::wstring& target);

    CAppState& m_app;
    IShellServices& m_shell;
    IEditorServices& m_editor;
    std::wstring m_programDir;
    CCatalogue m_catalogue;
    CCatalogueFile m_catalogueFile{m_catalogue, m_app.m_book, m_shell, m_programDir};
    std::atomic<int> m_counter{0};
    CEnginePageHost m_pageHost{*this};
    CEnginePageJobs m_pageJobs{*this};
    // Counts the switches to the selected entry, so that one interrupted by a
    // newer one (see SwitchToSelectedEntry) leaves the newer one standing.
    unsigned m_switchNumber = 0;
    FetchOptions m_fetchOptions;
    int m_fetchWalks = 0;
    std::optional<std::chrono::steady_clock::time_point> m_fetchDeadline;
    bool m_fetchWaitWindow = false; // the walk made the wait window
    int m_nRowCounter = 0;
    CNoSiteServices m_noSite{m_shell};
    ISiteServices* m_site = &m_noSite;
    CKindMakers m_kindMakers;
    // Deletes what project saves and opens leave behind, after they return.
    engine::archive::CFolderRemover m_leftovers;
    // Last, so that it is destroyed first.
    CHtmlPage m_page{m_pageHost};
};
