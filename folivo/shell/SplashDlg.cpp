#include "folivo/shell/SplashDlg.h"

#include <wx/evtloop.h>
#include <wx/utils.h>

#include <exception>
#include <thread>

#include "folivo/shell/Resource.h"
#include "platform/ui/Prompt.h"

#include <wx/activityindicator.h>
#include <wx/frame.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/weakref.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include <gtk/gtk.h>

namespace folivo
{

namespace
{
constexpr int kTickTimer = 2;
CSplashDlg* g_waitWindow = nullptr;
std::atomic<bool> g_waitCancelled{false};
} // namespace

CSplashDlg::CSplashDlg(wxWindow* parent)
    : wxDialog(parent, IDD_SPLASH, wxEmptyString, wxDefaultPosition, wxSize(180, 60),
               wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_anim = new wxActivityIndicator(this, IDC_SPLASH_ANIM, wxDefaultPosition, wxSize(32, 32));
    row->Add(m_anim, 0, wxALL | wxALIGN_CENTER_VERTICAL, 12);
    row->Add(new wxStaticText(this, wxID_ANY, L"Time "), 0, wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    // Work that can stop early asks IsWaitCancelled; the button tells it.
    auto* cancel = new wxButton(this, wxID_CANCEL, L"取消");
    cancel->Bind(wxEVT_BUTTON,
                 [cancel](wxCommandEvent&)
                 {
                     g_waitCancelled = true;
                     cancel->Disable();
                 });
    row->Add(cancel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 12);
    SetSizer(row);
    SetMinSize(wxSize(260, 60));
    SetSize(wxSize(260, 60));

    m_timer.SetOwner(this, kTickTimer);
    Bind(wxEVT_TIMER, &CSplashDlg::OnTimer, this, kTickTimer);
    Bind(wxEVT_PAINT, &CSplashDlg::OnPaint, this);

    m_nTicks = 0;
    m_anim->Start();
    m_timer.Start(100);

    m_msgs.On<StopAnimationMsg>(
        [this](const StopAnimationMsg&)
        {
            m_anim->Stop();
            m_timer.Stop();
        });
}

void CSplashDlg::OnTimer(wxTimerEvent&)
{
    ++m_nTicks;
    Refresh(false);
}

void CSplashDlg::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    m_bPainted = true;
    dc.DrawText(wxString::Format("%d", m_nTicks), 110, 21);
}

namespace
{
// How many jobs hold the wait window, and the windows they disabled.
int g_holds = 0;
std::vector<wxWindow*> g_disabled;
// Where the keyboard was when the first hold began: it goes back there, not
// to the owner as a whole (the page being typed in keeps the keys).
wxWeakRef<wxWindow> g_focusBefore;
// The same as GTK has it, for a focus that wx does not know as a window of
// its own (a web view's page); cleared by GTK when the widget goes.
GtkWidget* g_nativeFocus = nullptr;
wxWeakRef<wxWindow> g_nativeFocusTop;

void ForgetNativeFocus()
{
    if (g_nativeFocus)
        g_object_remove_weak_pointer(G_OBJECT(g_nativeFocus),
                                     reinterpret_cast<gpointer*>(&g_nativeFocus));
    g_nativeFocus = nullptr;
    g_nativeFocusTop = nullptr;
}

void RememberFocus(wxWindow* owner)
{
    ForgetNativeFocus();
    g_focusBefore = wxWindow::FindFocus();
    wxWindow* top = owner ? wxGetTopLevelParent(owner) : nullptr;
    if (g_focusBefore || !top)
        return;
    GtkWidget* window = top->GetHandle();
    GtkWidget* focus = window && GTK_IS_WINDOW(window) ? gtk_window_get_focus(GTK_WINDOW(window))
                                                       : nullptr;
    if (!focus)
        return;
    g_nativeFocus = focus;
    g_object_add_weak_pointer(G_OBJECT(g_nativeFocus), reinterpret_cast<gpointer*>(&g_nativeFocus));
    g_nativeFocusTop = top;
}

// Gives the keyboard back where it was, in its window raised again: with no
// desktop to hand the focus on, it went with the wait window.
void RestoreFocus()
{
    wxWindow* focus = g_focusBefore.get();
    g_focusBefore = nullptr;
    wxWindow* top = focus ? wxGetTopLevelParent(focus) : g_nativeFocusTop.get();
    GtkWidget* native = focus ? nullptr : g_nativeFocus;
    if (top && top->IsEnabled() && (native || (focus && focus->IsEnabled())))
    {
        top->Raise();
        if (focus)
            focus->SetFocus();
        else
            gtk_widget_grab_focus(native);
    }
    ForgetNativeFocus();
}

// A modal dialog other than `own` (the top-level window of the one whose
// input would come back): a modal dialog that itself waited behind the wait
// window takes its input back at once, or its user could never leave it.
bool ModalDialogIsUp(wxWindow* own = nullptr)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = wxDynamicCast(window, wxDialog);
            dialog && dialog != own && dialog->IsModal())
            return true;
    return false;
}

// Windows whose input comes back once no modal dialog is up.
std::vector<wxWeakRef<wxWindow>> g_pendingEnable;
wxTimer* g_pendingTimer = nullptr;

void GiveBackInput(wxWindow* owner);

void RetryPending()
{
    if (ModalDialogIsUp() || g_holds > 0)
        return;
    g_pendingTimer->Stop();
    std::vector<wxWeakRef<wxWindow>> pending;
    pending.swap(g_pendingEnable);
    for (wxWindow* window : pending)
        if (window)
            GiveBackInput(window);
}

void GiveBackInput(wxWindow* owner)
{
    if (!owner)
        return;
    // Behind a modal dialog the owner stays disabled: the dialog's own loop
    // gives back only what it took, so the owner is enabled once it has closed.
    if (ModalDialogIsUp(wxGetTopLevelParent(owner)))
    {
        g_pendingEnable.emplace_back(owner);
        if (!g_pendingTimer)
        {
            g_pendingTimer = new wxTimer();
            g_pendingTimer->Bind(wxEVT_TIMER, [](wxTimerEvent&) { RetryPending(); });
        }
        if (!g_pendingTimer->IsRunning())
            g_pendingTimer->Start(50);
        return;
    }
    owner->Enable();
    if (!g_focusBefore && !g_nativeFocus)
        owner->SetFocus();
}

void DestroyWindowNow()
{
    if (CSplashDlg* dlg = g_waitWindow)
    {
        g_waitWindow = nullptr;
        dlg->Messages().Dispatch(StopAnimationMsg{});
        dlg->Hide();
        dlg->Destroy();
    }
}
} // namespace

namespace
{
// Handles drawing and other window events, no user input.
void YieldForDrawing()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
    {
        loop->YieldFor(wxEVT_CATEGORY_UI);
        return;
    }
    // Before the main loop runs (the Word modes of the start-up).
    wxGUIEventLoop temporary;
    wxEventLoopActivator active(&temporary);
    temporary.YieldFor(wxEVT_CATEGORY_UI);
}
} // namespace

void CSplashDlg::WaitUntilPainted()
{
    // Long work may block the UI thread right after this: let the desktop
    // map and draw the window first. Only drawing is handled meanwhile, no
    // user input.
    Update();
    const wxLongLong end = wxGetLocalTimeMillis() + 2000;
    while (!m_bPainted && wxGetLocalTimeMillis() < end)
    {
        YieldForDrawing();
        if (!m_bPainted)
            wxMilliSleep(5);
    }
    Update();
    YieldForDrawing();
}

void ShowWaitWindow(wxWindow* owner)
{
    if (g_holds == 0)
        RememberFocus(owner);
    ++g_holds;
    if (owner && owner->IsEnabled())
    {
        owner->Disable();
        g_disabled.push_back(owner);
    }
    if (g_waitWindow)
        return;
    g_waitCancelled = false;
    g_waitWindow = new CSplashDlg(owner);
    g_waitWindow->CentreOnParent();
    g_waitWindow->Show();
    g_waitWindow->WaitUntilPainted();
}

namespace
{
// The window whose close the user confirmed during the wait.
wxWeakRef<wxWindow> g_closeWhenDone;
const wchar_t kStopToClose[] = L"正在进行的工作还没有完成。要停止它并关闭Folivo吗？";

gboolean OnDeleteEmission(GSignalInvocationHint*, guint count, const GValue* values, gpointer)
{
    if (count == 0 || !g_waitWindow)
        return TRUE;
    auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetHandle() == widget && !window->IsEnabled() && window != g_waitWindow)
        {
            wxWeakRef<wxWindow> frame(window);
            // Not inside the toolkit's signal: the question runs a loop.
            wxTheApp->CallAfter(
                [frame]
                {
                    if (frame)
                        CloseClickedDuringWait(frame.get());
                });
        }
    return TRUE; // stays installed
}
} // namespace

void AskBeforeCloseDuringWait(wxWindow*)
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_signal_add_emission_hook(g_signal_lookup("delete-event", GTK_TYPE_WIDGET), 0,
                               OnDeleteEmission, nullptr, nullptr);
}

void CloseClickedDuringWait(wxWindow* frame)
{
    if (!frame)
        return;
    if (!g_waitWindow)
    {
        frame->Close();
        return;
    }
    if (plat::ui::MessageBox(g_waitWindow, kStopToClose, L"Folivo",
                             plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION) != plat::ui::IDYES)
        return;
    if (!g_waitWindow)
    {
        frame->Close();
        return;
    }
    g_waitCancelled = true;
    if (wxWindow* cancel = g_waitWindow->FindWindow(wxID_CANCEL))
        cancel->Disable();
    g_closeWhenDone = frame;
}

void HideWaitWindow(wxWindow* owner)
{
    if (g_holds > 0 && --g_holds > 0)
        return; // another job still shows it
    DestroyWindowNow();
    if (wxWindow* closing = g_closeWhenDone.get())
    {
        g_closeWhenDone = nullptr;
        wxWeakRef<wxWindow> frame(closing);
        wxTheApp->CallAfter(
            [frame]
            {
                if (frame)
                    frame->Close();
            });
    }
    std::vector<wxWindow*> disabled;
    disabled.swap(g_disabled);
    if (owner && std::find(disabled.begin(), disabled.end(), owner) == disabled.end())
        disabled.push_back(owner);
    for (wxWindow* window : disabled)
        GiveBackInput(window);
    RestoreFocus();
}

void CloseWaitWindow()
{
    g_holds = 0;
    g_disabled.clear();
    g_focusBefore = nullptr;
    ForgetNativeFocus();
    g_pendingEnable.clear();
    if (g_pendingTimer)
        g_pendingTimer->Stop();
    DestroyWindowNow();
}

int WaitWindowHolds()
{
    return g_holds;
}

bool WaitWindowCancelled()
{
    return g_waitCancelled;
}

CSplashDlg* CurrentWaitWindow()
{
    return g_waitWindow;
}

bool RunBehindWaitWindow(wxWindow* owner,
                         const std::function<void(const std::atomic<bool>& cancel)>& work)
{
    ShowWaitWindow(owner);
    const bool finished = RunWhileWaitWindowAnswers(work);
    HideWaitWindow(owner);
    return finished;
}

bool RunWhileWaitWindowAnswers(const std::function<void(const std::atomic<bool>& cancel)>& work)
{
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker(
        [&]
        {
            try
            {
                work(cancel);
            }
            catch (...)
            {
                failure = std::current_exception();
            }
            done = true;
            wxWakeUpIdle();
        });
    // However the wait ends (an event handler run meanwhile may throw), the
    // work is told to stop and is waited for before its frame goes.
    struct JoinAtExit
    {
        std::thread& worker;
        std::atomic<bool>& cancel;
        ~JoinAtExit()
        {
            if (worker.joinable())
            {
                cancel = true;
                worker.join();
            }
        }
    } joinAtExit{worker, cancel};
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (!done)
    {
        if (WaitWindowCancelled())
            cancel = true;
        // Waits for the next event at most a tenth of a second, so that the
        // end of the work is seen soon without spinning.
        if (loop)
            loop->DispatchTimeout(100);
        else
        {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return !(cancel || WaitWindowCancelled());
}

} // namespace folivo
