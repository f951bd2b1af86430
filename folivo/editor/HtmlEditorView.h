// CHtmlEditor: the WYSIWYG page editor, a WebKit page in design mode. Page
// scripts never run in it (JavaScript in the markup is switched off in
// WebKit's settings); the only script is the editor's own bridge. Every page
// text is cleaned before it is loaded and again once it has settled, pasted
// HTML is cleaned before it reaches the page, and the page cannot navigate
// anywhere the program did not send it.
//
// Thread rules: the UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/panel.h>
#include <wx/timer.h>

#include "folivo/editor/PageSettle.h"
#include "folivo/engine/EditorServices.h"

class wxWebView;
class wxWebViewEvent;

// Switches off the scripts of the pages a web view shows (the markup's
// scripts and event handlers); scripts the program injects still run.
void DisablePageScripts(wxWebView* web);

class CHtmlEditor : public wxPanel, public IHtmlEditor, public IEditCommands, public editor::IEditorOwner
{
public:
    explicit CHtmlEditor(wxWindow* parent);
    ~CHtmlEditor() override;

    // Where the editor's notifications go: (code, to the main window).
    void SetNotifier(std::function<void(int code, bool toMain)> notify) { m_notify = std::move(notify); }

    // IHtmlEditor
    void OpenPage(const std::wstring& url) override;
    std::wstring GetPageHtml() override;
    std::optional<PageText> GetShownPage() override;
    void InsertHtml(const std::wstring& fragment) override;
    void NotifyFrame(int code, int flag) override;
    void SetPageHtml(const std::wstring& pagePath, const std::wstring& html) override;
    void ShowPageFile(const std::wstring& pagePath, const std::wstring& html) override;

    // Loads a page text (cleaned first) with `baseUrl` for its relative links.
    void SetHtml(const std::wstring& html);
    // The body's inner HTML, or the whole page.
    std::wstring GetBodyHtml();
    // The page's rendered text, read back from the live page.
    std::wstring GetBodyText();
    // The outer HTML of the element at the caret.
    std::wstring GetSelectedElement();
    std::wstring GetSelectedText();
    // A short piece of the page's HTML around the selection (at most 40
    // characters, no line breaks) by which the source view finds the same
    // place; `text` gets the same stretch as plain text and `selected` the
    // selected text. False when there is no selection.
    bool GetSelectionContext(std::wstring& context, std::wstring* text = nullptr,
                             std::wstring* selected = nullptr);

    // The page's HTML with the selection's start and end marked by the
    // characters U+E000 and U+E001 (no marks without a selection).
    std::wstring GetPageHtmlMarkingSelection();
    // The same with the page file the text belongs to (see GetShownPage).
    std::optional<PageText> GetShownPageMarkingSelection();

    // The paste of converted clipboard content (the engine's ImportRtfPage):
    // 6 means it took nothing over and the page pastes as usual.
    void SetImportRtfPage(std::function<int()> import) { m_importRtfPage = std::move(import); }
    // The table keys Ctrl+O, Ctrl+R and Ctrl+T, handled by the editor frame.
    void SetTableKeyHandler(std::function<void(wchar_t key)> handler)
    {
        m_tableKeys = std::move(handler);
    }
    // One key of the editor's key table (Ctrl with the lower-case letter `key`).
    // True when the key belongs to the table (and was handled or swallowed).
    bool HandleCtrlKey(wchar_t key);
    const std::wstring& LastPagePath() const { return m_lastPagePath; }
    // The address the page's relative links and pictures resolve against.
    const std::wstring& BaseUrl() const { return m_baseUrl; }

    // Runs an editing command by number (an unknown number does nothing).
    bool ExecCommand(int id, const std::wstring& value = L"");
    std::wstring GetCommandValueText(int id);
    int QueryCommandStatus(int id);

    // True while the page shown is a page file's text that the user has not
    // changed.
    bool ShowsFileTextUntouched() const { return m_fileTextUntouched; }
    // True once the last load has settled (cleaned and reported).
    bool Settled() const { return m_settled; }
    // The number of the newest load the editor started (every page text and
    // every reload is one load).
    long LoadNumber() const { return m_loadNumber; }
    // Runs `body`, the body of a page-script function whose result comes
    // back as text, only while load `load` is the page shown: nothing runs
    // (and no result) while another load is coming or shown.
    std::optional<std::wstring> RunOnLoad(long load, const std::string& body);
    // The latest caret state pushed by the page (its font name).
    const std::wstring& CaretFontName() const { return m_caretFont; }
    // The page's horizontal scroll position in pixels, as the page last
    // reported it (0 for a page just loaded).
    int ScrollX() const { return m_scrollX; }
    wxWebView* WebView() const { return m_web; }
    // Gives the page the keyboard, as after a format-bar button or a choice
    // in one of the bar's boxes: now, and again once the control that was
    // clicked or typed into has finished with its event.
    void FocusPage();

    // IEditCommands
    void SelectAll() override;
    void Paste() override;
    void Copy() override;
    void Cut() override;
    void Undo() override;
    void Redo() override;

    // IEditorOwner
    void NotifyOwner(int code) override;
    void NotifyMain(int code) override;

    // Runs a script in the page and returns its answer as text (empty on
    // failure). Every script call of the editor and its frame goes through
    // here: each call keeps its own answer and user input waits meanwhile.
    std::wstring Run(const std::string& script);

private:
    // Starts a load of `cleanedHtml`, the text of the page file `pagePath`.
    void Load(const std::wstring& cleanedHtml, bool markClean, const std::wstring& pagePath);
    // The answer of `script` (the page's HTML) with the page file of the
    // load it came from; nothing when another load started meanwhile.
    std::optional<PageText> ReadShownPage(const std::string& expression);
    // A script that answers `expression` (as text) only while the view
    // holds the newest load, and the stale mark otherwise.
    std::string OnNewestLoad(const std::string& expression) const;
    void OnNavigating(wxWebViewEvent& event);
    void OnLoaded(wxWebViewEvent& event);
    void OnScriptMessage(wxWebViewEvent& event);
    void OnSettleTimer(wxTimerEvent& event);
    void CleanShownPage();
    // The user (or a command of theirs) changed the page or is about to.
    void Touched() { m_fileTextUntouched = false; }
    // The editor's context menu at the mouse.
    void ShowContextMenu();

    wxWebView* m_web = nullptr;
    wxTimer m_settleTimer;
    editor::PageSettle m_settle;
    std::function<void(int, bool)> m_notify;
    std::function<int()> m_importRtfPage;
    std::function<void(wchar_t)> m_tableKeys;
    std::wstring m_lastPagePath;
    std::wstring m_baseUrl = L"about:blank";
    std::wstring m_caretFont;
    int m_scrollX = 0;
    bool m_loading = false;
    long m_loadNumber = 0; // the newest load the editor started
    std::wstring m_loadingHtml; // the text of that load until WebKit has it
    std::wstring m_loadPagePath; // the page file that load's text came from
    // False once the view is destroyed. Script calls run a nested event loop
    // in which a closing window can destroy the view; handlers that call
    // out keep a copy and stop when it turns false.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_settled = false;
    // The page shown is a page file's text, and the user has not changed it
    // since it was shown: what the page gives then differs from the file
    // only in how the view writes HTML (its clean-up, the style sheet's
    // link), which is no change of the user's.
    bool m_fileTextUntouched = false;
};
