// CResultsBar.
#include "folivo/editor/ResultsBar.h"

#include <wx/aui/framemanager.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

CResultsBar::CResultsBar(wxWindow* parent, wxAuiManager* aui) : wxPanel(parent), m_aui(aui)
{
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_text, 1, wxEXPAND);
    SetSizer(sizer);
    if (m_aui)
    {
        m_aui->AddPane(this, wxAuiPaneInfo()
                                 .Name("results")
                                 .Caption("Output")
                                 .Bottom()
                                 .BestSize(250, 150)
                                 .Gripper()
                                 .Hide());
        m_aui->Update();
    }
}

void CResultsBar::Show()
{
    if (m_aui)
    {
        m_aui->GetPane(this).Show();
        m_aui->Update();
    }
    else
        wxPanel::Show();
}

void CResultsBar::AppendLine(const std::wstring& line)
{
    m_text->AppendText(wxString(line));
    m_text->ShowPosition(m_text->GetLastPosition());
}

void CResultsBar::Clear()
{
    m_text->Clear();
}

std::wstring CResultsBar::Text() const
{
    return m_text->GetValue().ToStdWstring();
}
