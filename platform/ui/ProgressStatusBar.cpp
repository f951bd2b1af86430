/*
 * Lays a child gauge over field 0 and shows or hides it. The gauge itself holds the range and
 * position, so the getters read them there. EnableProgress sets the range to which SetProgress
 * then holds each position.
 */
#include "platform/ui/ProgressStatusBar.h"

#include <wx/gauge.h>

namespace plat::ui
{

CProgressStatusBar::CProgressStatusBar(wxWindow* parent, wxWindowID id)
    : wxStatusBar(parent, id, wxSTB_DEFAULT_STYLE)
{
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize,
                          wxGA_HORIZONTAL | wxGA_SMOOTH);
    m_gauge->Hide();
    Bind(wxEVT_SIZE, &CProgressStatusBar::OnSize, this);
}

void CProgressStatusBar::DoUpdateStatusText(int field)
{
    // The base class goes first, so that the listener is called once the field has been updated.
    wxStatusBar::DoUpdateStatusText(field);
    if (m_fieldText)
        m_fieldText(field, GetStatusText(field));
}

void CProgressStatusBar::EnableProgress(int range)
{
    // A range of 0 or less becomes 1.
    m_gauge->SetRange(range > 0 ? range : 1);
    m_gauge->SetValue(0);
    PlaceGauge();
    m_gauge->Show();
}

void CProgressStatusBar::SetProgress(int pos)
{
    if (pos < 0)
        pos = 0;
    if (pos > m_gauge->GetRange())
        pos = m_gauge->GetRange();
    m_gauge->SetValue(pos);
}

void CProgressStatusBar::DisableProgress()
{
    m_gauge->Hide();
}

bool CProgressStatusBar::IsProgressShown() const
{
    return m_gauge->IsShown();
}

int CProgressStatusBar::GetProgressRange() const
{
    return m_gauge->GetRange();
}

int CProgressStatusBar::GetProgress() const
{
    return m_gauge->GetValue();
}

void CProgressStatusBar::OnSize(wxSizeEvent& event)
{
    PlaceGauge();
    // Skip passes the event on, so that the status bar's own size handling still runs.
    event.Skip();
}

void CProgressStatusBar::PlaceGauge()
{
    wxRect rect;
    if (GetFieldsCount() > 0 && GetFieldRect(0, rect))
        m_gauge->SetSize(rect.Deflate(1));
}

} // namespace plat::ui
