/*
 * Shows a small tool window that closes by its link, its close box or a timer. All three routes
 * meet in OnCloseWindow, which reports the last position and destroys the window, so the notice
 * has to be created with new.
 */
#include "folivo/shell/PopupNotice.h"

#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace folivo
{

CPopupNotice::CPopupNotice(wxWindow* owner, const std::wstring& title, const std::wstring& linkText,
                           std::function<void()> onLink, std::function<void(wxPoint)> onClosed)
    : wxFrame(owner, wxID_ANY, L"Folivo", wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT),
      m_onLink(std::move(onLink)), m_onClosed(std::move(onClosed))
{
    auto* panel = new wxPanel(this);
    auto* col = new wxBoxSizer(wxVERTICAL);
    col->Add(new wxStaticText(panel, wxID_ANY, title), 0, wxALL, 10);
    auto* link = new wxHyperlinkCtrl(panel, wxID_ANY, linkText, L"about:blank");
    col->Add(link, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    panel->SetSizer(col);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(top);
    SetMinSize(wxSize(220, -1));

    link->Bind(wxEVT_HYPERLINK,
               [this](wxHyperlinkEvent&)
               {
                   // Close first: the command may bring the main window up over us.
                   std::function<void()> onLink = m_onLink;
                   Close();
                   if (onLink)
                       onLink();
               });
    m_closeTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Close(); });
    Bind(wxEVT_CLOSE_WINDOW, &CPopupNotice::OnCloseWindow, this);
}

void CPopupNotice::ShowAt(wxPoint where)
{
    // For a client area ending at (1919, 1079) and a window of 220 by 100, this gives (1691, 971),
    // which leaves a gap of 8 pixels.
    if (where == wxPoint(-1, -1))
    {
        const wxRect area = wxDisplay(0u).GetClientArea();
        const wxSize size = GetSize();
        where = wxPoint(area.GetRight() - size.x - 8, area.GetBottom() - size.y - 8);
    }
    Move(where);
    Show();
    m_closeTimer.StartOnce(3000);
}

void CPopupNotice::OnCloseWindow(wxCloseEvent&)
{
    m_closeTimer.Stop();
    if (m_onClosed)
        m_onClosed(GetPosition());
    // Cleared so that a second close event before the actual deletion does not report again.
    m_onClosed = nullptr;
    Destroy();
}

} // namespace folivo
