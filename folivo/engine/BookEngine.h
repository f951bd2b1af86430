// CBookEngine: the book work of Folivo. The application object holds the one
// instance; the shell, the editor and the site client call its methods. It owns
// the catalogue model and reaches windows, prompts and views only through the
// service interfaces (ShellServices.h, EditorServices.h).
//
// Every relative path that the engine takes is relative to the program folder
// (GetAppDir); the process's current directory is never used or changed.
//
// Thread rules: the UI thread, except the text and page file methods
// (ReadPageText .. ListImportableFiles), NextUniqueNumber, GetAppDir and
// InfoIniValue, which the command and transfer threads call too; they touch no
// catalogue and no view, and their messages go through
// IShellServices::ShowMessage.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>

#include "folivo/engine/AppState.h"
#include "folivo/engine/Catalogue.h"
#include "folivo/engine/EditorServices.h"
#include "folivo/engine/Redirect.h"
#include "folivo/engine/ShellServices.h"

// Tips that the engine asks itself.
enum EngineTip
{
    kTipSaveBeforeClose = 1,
    kTipDeleteBranch = 10,
    kTipSaveProject = 11,
};

// Commands and language ids the engine uses.
constexpr int ID_PROJECT_SAVE = 32865;
constexpr int ID_VIEW_EDITOR = 59122;
constexpr unsigned kNoLanguageId = 0xFFFFFFFF;
constexpr unsigned kLangSaveQuestion = 0x0C000008;

// Text encoding codes of the readers and writers.
enum TextEncoding
{
    kEncodingAnsi = 0,
    kEncodingUtf16Le = 1,
    kEncodingUtf16Be = 2,
    kEncodingUtf8 = 3,
};

// A chapter read with the size check stays below this many bytes.
constexpr int kPageSizeLimit = 400000;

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
    bool AskSaveProject(int tip);
    bool ShowWaitWindow(ShellWindow owner);
    bool HideWaitWindow(ShellWindow owner);

    // ---- Small services ----
    // Seconds since 1970 plus a counter, so two calls never give the same number.
    long long NextUniqueNumber();
    bool OpenInBrowser(const std::wstring& first, const std::wstring& second);
    bool ShowInExplorer(const std::wstring& path);
    // Copies the file or folder `source` (with its content) into the folder
    // `destination`, or to `destination` when that is not a folder; overwrites.
    bool ShellCopy(const std::wstring& destination, const std::wstring& source);
    bool AskPdfPath(std::wstring& path);
    std::wstring BrowseFolder();
    bool OnMenuSetupDone() { return true; }
    static int CountCharsInSet(const std::wstring& text, const std::wstring& set);
    static bool LessByLengthNoCase(const std::wstring& a, const std::wstring& b);
    static bool NotLessByLengthNoCase(const std::wstring& a, const std::wstring& b)
    {
        return !LessByLengthNoCase(a, b);
    }

    // ---- Console runs ----
    // Clears the download progress word, starts `commandLine` on the runner's
    // own thread with its lines going to `lines` (under `lock`), and arms the
    // main window's timer `timerId` with `tick`. false when it did not start.
    bool RunRedirected(CRedirect* runner, std::list<std::wstring>* lines, std::mutex* lock,
                       const std::wstring& commandLine, unsigned timerId, unsigned elapseMs,
                       std::function<void()> tick);

    // ---- Text and page files ----
    // Reads the file from `offset`: at most `maxBytes` bytes when not 0; with
    // checkSize a text of kPageSizeLimit bytes or more is cut below it, on a
    // whole character, with a message. Returns the bytes taken; `text` holds
    // them decoded by `encoding`.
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
    // Bytes copied; 0 with a message when either file cannot be opened.
    long long CopyFileTo(const std::wstring& destination, const std::wstring& source);
    // Appends the .htm(l), .txt, .umd, .jar, .doc and .chm files of `folder`
    // (and its subfolders), sorted by path.
    bool ListImportableFiles(std::list<std::wstring>* files, const std::wstring& folder,
                             bool withSubfolders);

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
    // selected entry's number (0 for none).
    int SwitchToSelectedEntry(int onlyQuery);

    // ---- Catalogue XML ----
    // Writes fvb/dic_info.xml (empty mode) or blog/dic_info.xml ("online_read").
    int SaveCatalogueXml(const std::wstring& mode);
    // Writes the catalogue XML to `file` (relative paths: the program folder),
    // with entry numbers.
    int SaveCatalogueXmlFile(const std::wstring& file);
    // Rebuilds the catalogue and the book settings from the file and shows the
    // first entry; a missing or broken file changes nothing. Returns 9.
    int LoadCatalogueXml(const std::wstring& path);

    int m_nCurrentEntryId = 0;

private:
    std::filesystem::path Resolve(const std::wstring& path) const;
    std::wstring LangTextOr(unsigned uiId, const std::wstring& builtIn);
    bool TipIsOff(int tip) const;
    void SwitchTipOff(int tip);
    void SaveShownPage();

    CAppState& m_app;
    IShellServices& m_shell;
    IEditorServices& m_editor;
    std::wstring m_programDir;
    CCatalogue m_catalogue;
    std::atomic<int> m_counter{0};
};
