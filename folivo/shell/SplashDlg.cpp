#include "folivo/shell/SplashDlg.h"

#include "folivo/shell/Resource.h"

#include <wx/activityindicator.h>
#include <wx/frame.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace folivo
{

namespace
{
constexpr int kTickTimer = 2;
CSplashDlg* g_waitWindow = nullptr;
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
    SetSizer(row);
    SetMinSize(wxSize(180, 60));

    m_timer.SetOwner(this, kTickTimer);
    Bind(wxEVT_TIMER, &CSplashDlg::OnTimer, this, kTickTimer);
    Bind(wxEVT_PAINT, &CSplashDlg::OnPaint, this);

    m_nTicks = 0;
    m_anim->Start();
    m_timer.Start(100);

    m_msgs.OnMsg(WM_STOP_ANIMATION,
                 [this](uintptr_t, intptr_t) -> intptr_t
                 {
                     m_anim->Stop();
                     m_timer.Stop();
                     return 0;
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
    dc.DrawText(wxString::Format("%d", m_nTicks), 110, 21);
}

void ShowWaitWindow(wxWindow* owner)
{
    if (g_waitWindow)
        g_waitWindow->Destroy();
    g_waitWindow = new CSplashDlg(owner);
    g_waitWindow->CentreOnParent();
    g_waitWindow->Show();
    if (owner)
        owner->Disable();
}

void HideWaitWindow(wxWindow* owner)
{
    if (CSplashDlg* dlg = g_waitWindow)
    {
        g_waitWindow = nullptr;
        dlg->Messages().Dispatch(WM_STOP_ANIMATION);
        wxMilliSleep(100);
        dlg->Hide();
        dlg->Destroy();
    }
    if (owner)
    {
        owner->Enable();
        owner->SetFocus();
    }
}

CSplashDlg* CurrentWaitWindow()
{
    return g_waitWindow;
}

} // namespace folivo
