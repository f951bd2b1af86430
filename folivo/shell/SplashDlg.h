// CSplashDlg: the wait window that long work shows over its owner, with an
// activity animation and a counter of tenths of seconds; and the engine's
// ShowWaitWindow/HideWaitWindow pair around it.
//
// Thread rules: UI thread only. Workers reach it through the main frame's
// messages.
#pragma once

#include "platform/ui/MsgTarget.h"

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

private:
    void OnTimer(wxTimerEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxActivityIndicator* m_anim = nullptr;
    wxTimer m_timer;
    int m_nTicks = 0;
    plat::ui::CMsgTarget m_msgs;
};

// Creates the wait window anew, centred over the owner, and disables the owner.
void ShowWaitWindow(wxWindow* owner);
// Stops and destroys the wait window and gives the owner back its input.
// Every failure path of long work calls it; without a wait window it only
// enables the owner.
void HideWaitWindow(wxWindow* owner);
CSplashDlg* CurrentWaitWindow();

} // namespace folivo
