// What the book engine uses of the application shell: prompts, message boxes,
// the wait window, the main window and its commands, language texts, the views
// whose captions the engine sets, timers and the desktop. The shell implements
// IShellServices with wx; the tests implement it with fakes.
//
// Thread rules: each service below says which threads may call it.
// - Any thread: ShowMessage, SendMainMessage, PostMainMessage, SendMainCommand,
//   PostMainCommand, SetTimer, KillTimer, EnableWindow, SendJobState,
//   SendJobProgress. The shell carries the call to the UI thread (a send waits
//   for it there, a post returns at once; the posts and sends of one thread
//   keep their order). Once the main window is closing they do nothing (a send
//   returns 0 at once), so a worker never waits for a window that is gone.
// - The UI thread only (asserted in debug builds): every other service.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "folivo/engine/UserMessages.h"
#include "platform/thread/Message.h"

// A window of the shell (a wxWindow* there), passed through the engine
// untouched. nullptr stands for the main window where an owner is asked for.
using ShellWindow = void*;

// Timer ids: the engine's own timers (the page search's 1, the console
// runners' ...) lie below kDownloadTimerBase; the download of share key K
// arms kDownloadTimerBase + K, so the two never meet.
constexpr unsigned kDownloadTimerBase = 0x10000;

// How the prompt CDlgInfo ended: button 1 (OK / Yes) or 2 (Cancel / No), and
// whether its "do not remind me again" box was ticked.
struct PromptAnswer
{
    int button = 2;
    bool doNotRemind = false;
};

// The catalogue pane (CDicDetailsFormView): its tree's gutter column titles.
class ICataloguePane
{
public:
    virtual ~ICataloguePane() = default;
    // Column ids as the catalogue defines them: 1 the title column, 0xFFFF the
    // tree's own (URL) column, 0xFFFE the position column.
    virtual void SetGutterColumnHeaderTitle(unsigned columnId, const std::wstring& title) = 0;
};

// The tabbed view (CTabbedViewView): the labels of its three tabs.
class ITabbedView
{
public:
    virtual ~ITabbedView() = default;
    virtual void SetTabLabel(int tab, const std::wstring& label) = 0;
};

// A list view of the transfer lists: its column headers.
class IListHeaderView
{
public:
    virtual ~IListHeaderView() = default;
    // Sets the header text of `column`, keeping its width; false when the list
    // has no such column.
    virtual bool SetColumnHeader(int column, const std::wstring& text) = 0;
};

// ShowMessage (any thread) comes from IUserMessages.
class IShellServices : public IUserMessages
{
public:

    // UI thread: the prompt CDlgInfo (caption "信息提示"): `text` behind two ideographic
    // spaces; mode 4 captions its buttons "是" and "否", other modes keep "确定"
    // and "取消".
    virtual PromptAnswer ShowPrompt(const std::wstring& text, int mode) = 0;

    // UI thread: the wait window CSplashDlg: created modeless over `owner`, centred, shown
    // and painted at once; false when it could not be created.
    virtual bool CreateWaitWindow(ShellWindow owner) = 0;
    // Stops its animation, hides and destroys it; nothing when there is none.
    virtual void DestroyWaitWindow() = 0;
    virtual bool HasWaitWindow() const = 0;

    // UI thread: the main frame window; null until it exists (and once it is gone).
    virtual ShellWindow MainWindow() = 0;
    // Any thread: enables or disables a window (from a worker: posted).
    virtual void EnableWindow(ShellWindow window, bool enable) = 0;
    // UI thread.
    virtual void FocusWindow(ShellWindow window) = 0;

    // Any thread: a command of the main frame: sent (handled before the call
    // returns) or posted (handled later on the UI thread, in order with the
    // posted messages).
    virtual void SendMainCommand(int commandId) = 0;
    virtual void PostMainCommand(int commandId) = 0;
    // UI thread: makes a pane of the navigation bar the active one (0: the catalogue).
    virtual void ShowNavigationPane(int pane) = 0;

    // UI thread: LangIdTable: the language id of a UI id; false when the table lacks it.
    virtual bool FindLangId(unsigned uiId, unsigned* langId) = 0;
    // GetLangText: the loaded language file's text of the id, or empty.
    virtual std::wstring GetLangText(unsigned langId) = 0;

    // UI thread: the open views, or null.
    virtual ICataloguePane* FindCataloguePane() = 0;
    virtual ITabbedView* FindTabbedView() = 0;
    virtual IListHeaderView* FindUploadListView() = 0;
    virtual IListHeaderView* FindDownloadListView() = 0;

    // Any thread: a timer of the main window: `tick` runs on the UI thread
    // every `elapseMs` until KillTimer with the same id. A second SetTimer with
    // an id replaces it; one that would take over a running timer of the other
    // range (see kDownloadTimerBase) is refused.
    virtual void SetTimer(unsigned timerId, unsigned elapseMs, std::function<void()> tick) = 0;
    virtual void KillTimer(unsigned timerId) = 0;

    // UI thread: the desktop: an http or https address in the browser (other schemes are
    // refused: false); a file shown in the file manager.
    virtual bool OpenUrl(const std::wstring& url) = 0;
    virtual bool ShowInFileManager(const std::wstring& path) = 0;
    // UI thread: a save-file dialog; false when cancelled. `path` holds the suggested name
    // and receives the chosen full path.
    virtual bool ChooseSaveFile(std::wstring& path, const std::wstring& filter) = 0;
    // A folder dialog titled `title`; the empty text when cancelled.
    virtual std::wstring ChooseFolder(const std::wstring& title) = 0;

    // Any thread: the main frame's job messages, sent (handled before the call
    // returns).
    // WM_JOB_STATE: `ends` 0 when a job begins, with the number of steps it
    // will take in `count`; 1 when it has ended. WM_JOB_PROGRESS: `done` steps
    // are done. The shell must override both; the defaults do nothing.
    virtual void SendJobState(int /*ends*/, int /*count*/) {}
    virtual void SendJobProgress(int /*done*/) {}

    // Any thread: a private message of the main frame's message table
    // (MainMessages.h: AddEntryMsg, GetNextEntryIdMsg, ...). Sent: handled on
    // the UI thread before the call returns, with the handler's result (0 when
    // unhandled or when the frame is gone); the handler may write its answers
    // into the message meanwhile. Posted: moved into the UI thread's queue,
    // which frees it; false when it cannot be queued.
    virtual intptr_t SendMainMessage(plat::MessageRef /*msg*/) { return 0; }
    virtual bool PostMainMessage(plat::OwnedMessage /*msg*/) { return false; }

    // Any thread: whether the user asked the wait window to stop the work that
    // it waits for (its 取消 button). The engine asks it while it fetches the
    // pictures of a walk, which then ends early.
    virtual bool IsWaitCancelled() { return false; }
};
