/*
 * Gives the engine its way to the shell: prompts, file dialogs, timers, the wait window and
 * commands or messages for the main frame. AttachFrame stores the frame and a handle to its
 * messages; code on the UI thread uses the frame pointer, while calls that may come from a worker
 * go through the handle, copied under a lock. Tasks handed over that way read the frame pointer
 * when they run, so a frame detached meanwhile is seen as null. The host builds the engine on
 * these services and then copies the engine's program folder into the application state.
 */
#include "folivo/shell/EngineHost.h"

#include "folivo/shell/BrowserOpen.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/DownloadListView.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/NavOutlookBar.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/SplashDlg.h"
#include "folivo/shell/UploadListView.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/UiThread.h"

#include <cassert>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace folivo
{

namespace
{
// The owners of the two timer ranges.
const char kEngineTimers = 0;
// The addresses of these two constants serve as the owner keys, so they must stay separate
// objects; their values are never read.
const char kDownloadTimers = 0;

#define ASSERT_UI_THREAD() assert(plat::ui::IsUiThread() && "a UI-thread-only shell service")

SaveFileAnswerer g_saveFileAnswerer; // UI thread only
} // namespace

void SetSaveFileAnswerer(SaveFileAnswerer answerer)
{
    g_saveFileAnswerer = std::move(answerer);
}

CShellServices::CShellServices(CFolivoAppState& app) : m_app(app) {}

void CShellServices::AttachFrame(CMainFrame* frame)
{
    ASSERT_UI_THREAD();
    m_frame = frame;
    // Workers copy the handle through FrameMessages, so it is replaced under the lock. The frame
    // pointer has no lock and belongs to the UI thread.
    std::lock_guard<std::mutex> lock(m_handleLock);
    m_frameMsgs = frame ? frame->Messages().Handle() : plat::ui::CMsgHandle();
}

plat::ui::CMsgHandle CShellServices::FrameMessages() const
{
    std::lock_guard<std::mutex> lock(m_handleLock);
    return m_frameMsgs;
}

void CShellServices::ShowMessage(const std::wstring& text)
{
    // The text is captured by value and the frame is read inside the task, on the thread that
    // shows the box.
    auto show = [this, text] { plat::ui::MessageBox(m_frame, text, L"Folivo"); };
    if (plat::ui::IsUiThread())
        show();
    else
        FrameMessages().SendTask(show);
}

PromptAnswer CShellServices::ShowPrompt(const std::wstring& text, int mode)
{
    ASSERT_UI_THREAD();
    int noRemind = 0;
    const int answer = AskTipPrompt(m_frame, text, mode, noRemind);
    PromptAnswer result;
    // Any answer other than OK, including a closed prompt, counts as button 2.
    result.button = answer == plat::ui::IDOK ? 1 : 2;
    result.doNotRemind = noRemind != 0;
    return result;
}

// The engine's long work is one holder of the shared wait window: what it
// creates and destroys is its own hold, never another job's.
bool CShellServices::CreateWaitWindow(ShellWindow owner)
{
    ASSERT_UI_THREAD();
    // This object has at most one hold, so an earlier one is given back before a new one is taken;
    // otherwise one release would leave the other behind.
    if (m_bHoldsWait)
        DestroyWaitWindow();
    m_waitOwner = owner ? static_cast<wxWindow*>(owner) : m_frame;
    ShowWaitWindow(m_waitOwner);
    m_bHoldsWait = CurrentWaitWindow() != nullptr;
    // No window came up, so the hold just asked for is given back at once, and a later
    // DestroyWaitWindow does nothing.
    if (!m_bHoldsWait)
        HideWaitWindow(nullptr);
    return m_bHoldsWait;
}

void CShellServices::DestroyWaitWindow()
{
    ASSERT_UI_THREAD();
    if (!m_bHoldsWait)
        return;
    // Cleared before the window is hidden, so a call that comes in during the hiding returns early
    // and cannot release a second hold.
    m_bHoldsWait = false;
    HideWaitWindow(m_waitOwner);
    m_waitOwner = nullptr;
}

bool CShellServices::HasWaitWindow() const
{
    return m_bHoldsWait;
}

ShellWindow CShellServices::MainWindow()
{
    ASSERT_UI_THREAD();
    return m_frame;
}

void CShellServices::EnableWindow(ShellWindow window, bool enable)
{
    if (!window)
        return;
    if (!plat::ui::IsUiThread())
    {
        // The window may go meanwhile: only the main frame is reached from a
        // worker, and only while it is open.
        FrameMessages().PostTask(
            [this, window, enable]
            {
                // The window is known to be non-null here, so after AttachFrame(nullptr) the
                // comparison fails and the old pointer is never dereferenced.
                if (window == m_frame)
                    EnableWindow(window, enable);
            });
        return;
    }
    // While another job holds the wait window its owner stays disabled; the
    // last holder gives the input back.
    if (enable && WaitWindowHolds() > 0)
        return;
    // Disabling always gets here, enabling only once the hold count is 0. An enable refused above
    // is not remembered, so callers release their hold first.
    static_cast<wxWindow*>(window)->Enable(enable);
}

void CShellServices::FocusWindow(ShellWindow window)
{
    ASSERT_UI_THREAD();
    if (window)
        static_cast<wxWindow*>(window)->SetFocus();
}

void CShellServices::SendMainCommand(int commandId)
{
    auto run = [this, commandId]
    {
        if (m_frame)
            m_frame->RunCommand(commandId);
    };
    if (plat::ui::IsUiThread())
        run();
    else
        FrameMessages().SendTask(run);
}

void CShellServices::PostMainCommand(int commandId)
{
    // Through the frame's own queue, in order with its posted messages.
    FrameMessages().PostTask(
        [this, commandId]
        {
            if (m_frame)
                m_frame->RunCommand(commandId);
        });
}

void CShellServices::ShowNavigationPane(int pane)
{
    ASSERT_UI_THREAD();
    if (CNavOutlookBar* nav = m_frame ? m_frame->NavigationBar() : nullptr)
        nav->SetActiveTab(pane);
}

bool CShellServices::FindLangId(unsigned uiId, unsigned* langId)
{
    ASSERT_UI_THREAD();
    const int index = FindLangIndex(uiId);
    // A negative index means the table has no such UI id. The two column titles are then mapped by
    // hand: 0xE208 gives 0x0A000001, and any other id returns false with langId untouched.
    if (index < 0)
    {
        // The catalogue's column titles: their UI ids are the string resources
        // 0xE207 and 0xE208, which the language table lists under the language
        // ids themselves.
        if (uiId != 0xE207 && uiId != 0xE208)
            return false;
        if (langId)
            *langId = uiId == 0xE207 ? 0x0A000000u : 0x0A000001u;
        return true;
    }
    // Callers may pass null to ask merely whether the id is known.
    if (langId)
        *langId = LangIdTable[index].langId;
    return true;
}

std::wstring CShellServices::GetLangText(unsigned langId)
{
    return folivo::GetLangText(langId);
}

ICataloguePane* CShellServices::FindCataloguePane()
{
    ASSERT_UI_THREAD();
    return m_findCataloguePane ? m_findCataloguePane() : nullptr;
}

void CShellServices::StartTimer(unsigned timerId, unsigned elapseMs, std::function<void()> tick)
{
    if (!m_frame)
        return;
    // The id alone picks the owner: kDownloadTimerBase itself and anything above belong to the
    // downloads, lower ids to the engine.
    const void* owner = timerId >= kDownloadTimerBase ? &kDownloadTimers : &kEngineTimers;
    m_frame->Timers().Start(
        static_cast<int>(timerId), static_cast<int>(elapseMs),
        [tick](int)
        {
            if (tick)
                tick();
        },
        owner);
}

void CShellServices::SetTimer(unsigned timerId, unsigned elapseMs, std::function<void()> tick)
{
    // From a worker the timer starts when the posted task runs, so its first period counts from
    // then, not from this call.
    if (plat::ui::IsUiThread())
        StartTimer(timerId, elapseMs, std::move(tick));
    else
        FrameMessages().PostTask([this, timerId, elapseMs, tick = std::move(tick)]
                                 { StartTimer(timerId, elapseMs, tick); });
}

void CShellServices::KillTimer(unsigned timerId)
{
    // From a worker the stop is posted as well, so a tick can still arrive after KillTimer has
    // returned.
    auto kill = [this, timerId]
    {
        if (m_frame)
            m_frame->Timers().Stop(static_cast<int>(timerId));
    };
    if (plat::ui::IsUiThread())
        kill();
    else
        FrameMessages().PostTask(kill);
}

IListHeaderView* CShellServices::FindUploadListView()
{
    ASSERT_UI_THREAD();
    return m_frame && m_frame->ListFrame() ? m_frame->ListFrame()->UploadView() : nullptr;
}

IListHeaderView* CShellServices::FindDownloadListView()
{
    ASSERT_UI_THREAD();
    return m_frame && m_frame->ListFrame() ? m_frame->ListFrame()->DownloadView() : nullptr;
}

bool CShellServices::OpenUrl(const std::wstring& url)
{
    ASSERT_UI_THREAD();
    const std::wstring lower = wxString(url).Lower().ToStdWstring();
    if (lower.rfind(L"http://", 0) != 0 && lower.rfind(L"https://", 0) != 0)
        return false;
    return OpenInDesktopBrowser(url, m_frame);
}

bool CShellServices::ShowInFileManager(const std::wstring& path)
{
    ASSERT_UI_THREAD();
    wxFileName name(path);
    // An existing folder is opened itself, anything else through its parent: /a/b.txt opens /a,
    // and a bare b.txt has no folder and returns false.
    const wxString folder = wxDirExists(path) ? wxString(path) : name.GetPath();
    if (folder.empty())
        return false;
    return wxLaunchDefaultApplication(folder);
}

bool CShellServices::ChooseSaveFile(std::wstring& path, const std::wstring& filter)
{
    // The filter comes in the "text|pattern|...||" form; wx wants no empty tail.
    std::wstring wildcard = filter;
    // For example, "Text|*.txt||" becomes "Text|*.txt".
    while (!wildcard.empty() && wildcard.back() == L'|')
        wildcard.pop_back();
    ASSERT_UI_THREAD();
    // An installed answerer replaces the dialog entirely; it gets the path to fill in, but not the
    // filter.
    if (g_saveFileAnswerer)
        return g_saveFileAnswerer(path);
    // The incoming path is the proposed file name; on cancel it is left unchanged.
    wxFileDialog dlg(m_frame, wxEmptyString, wxEmptyString, path, wildcard,
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (plat::ui::ShowModal(dlg) != wxID_OK)
        return false;
    path = dlg.GetPath().ToStdWstring();
    return true;
}

std::wstring CShellServices::ChooseFolder(const std::wstring& title)
{
    ASSERT_UI_THREAD();
    wxDirDialog dlg(m_frame, title);
    if (plat::ui::ShowModal(dlg) != wxID_OK)
        return L"";
    return dlg.GetPath().ToStdWstring();
}

void CShellServices::SendJobState(int ends, int count)
{
    FrameMessages().Send(JobStateMsg{.ends = ends != 0, .value = count});
}

void CShellServices::SendJobProgress(int done)
{
    FrameMessages().Send(JobProgressMsg{.done = done});
}

intptr_t CShellServices::SendMainMessage(plat::MessageRef msg)
{
    return FrameMessages().Send(msg);
}

bool CShellServices::PostMainMessage(plat::OwnedMessage msg)
{
    return FrameMessages().Post(std::move(msg));
}

bool CShellServices::IsWaitCancelled()
{
    return WaitWindowCancelled();
}

void CShellServices::RunOffUiThread(const OffUiWork& work)
{
    RunWhileWaitWindowAnswers(work);
}

// ---- CEngineHost ----

CEngineHost::CEngineHost(CFolivoAppState& app, const std::wstring& programDir)
    : m_shell(app)
{
    m_engine = std::make_unique<CBookEngine>(app, m_shell, m_editor, programDir);
    app.m_strAppDir = m_engine->GetAppDir();
}

} // namespace folivo
