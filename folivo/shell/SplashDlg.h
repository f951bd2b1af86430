// CSplashDlg: the wait window that long work shows over its owner, with an
// activity animation, a counter of tenths of seconds and a 取消 button for
// work that can stop early; and the ShowWaitWindow/HideWaitWindow pair around it.
//
// Thread rules: UI thread only. Workers reach it through the main frame's
// messages.
#pragma once

#include "platform/ui/MsgTarget.h"

#include <atomic>
#include <functional>

#include <wx/dialog.h>
#include <wx/timer.h>

class wxActivityIndicator;

namespace folivo
{

class CSplashDlg : public wxDialog
{
public:
    explicit CSplashDlg(wxWindow* parent);

    plat::ui::CMsgTarget& Messages() { return m_msgs; }
    int Ticks() const { return m_nTicks; }
    bool Animating() const { return m_timer.IsRunning(); }
    bool Painted() const { return m_bPainted; }
    // Returns once the window has been drawn on the screen (or after 2 s).
    void WaitUntilPainted();

private:
    void OnTimer(wxTimerEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxActivityIndicator* m_anim = nullptr;
    wxTimer m_timer;
    int m_nTicks = 0;
    bool m_bPainted = false;
    plat::ui::CMsgTarget m_msgs;
};

// The one wait window is shared by the jobs that run at a time: each job
// holds it from ShowWaitWindow to HideWaitWindow.
// ShowWaitWindow: a new hold; the first one creates the window centred over
// the owner and returns once it is drawn; the owner is disabled.
void ShowWaitWindow(wxWindow* owner);
// Ends a hold. The last one destroys the window and gives the disabled
// windows (and the owner) their input back, but never while a modal dialog
// is up: then once it has closed. Every failure path of long work calls it;
// without a hold it only gives the owner its input back.
void HideWaitWindow(wxWindow* owner);
// At close: the window goes whatever holds remain.
void CloseWaitWindow();
int WaitWindowHolds();
// Any thread: the user pressed the wait window's 取消 since it was opened.
bool WaitWindowCancelled();
CSplashDlg* CurrentWaitWindow();

// The close button of `frame` while the wait window holds it: the toolkit
// drops a disabled window's close, so the user is asked instead whether the
// work is to stop; yes presses 取消 and closes `frame` once the work has
// given the window back. Install once per frame.
void AskBeforeCloseDuringWait(wxWindow* frame);
// What the close button does then, as the toolkit's close reaches it (tests).
void CloseClickedDuringWait(wxWindow* frame);

// Runs `work` on a thread of its own behind the wait window, keeping the
// window's events going (it paints, its 取消 answers) until the work is done.
// 取消 sets the flag `work` is handed, which it passes on to what it waits for
// (a site request stops at once). True when 取消 was not pressed. UI thread only.
bool RunBehindWaitWindow(wxWindow* owner,
                         const std::function<void(const std::atomic<bool>& cancel)>& work);
// The same without showing the window: for work whose caller holds it already.
bool RunWhileWaitWindowAnswers(const std::function<void(const std::atomic<bool>& cancel)>& work);

} // namespace folivo
