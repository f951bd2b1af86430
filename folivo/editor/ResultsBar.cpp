// CResultsBar.
#include "folivo/editor/ResultsBar.h"

#include <wx/aui/framemanager.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

CResultsBar::CResultsBar(wxWindow* parent, wxAuiManager* aui) : wxPanel(parent), m_aui(aui)
{
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_text, 1, wxEXPAND);
    SetSizer(sizer);
    // Enter and a double-click go to the hit of the caret's line; the text
    // itself stays as the search wrote it (the control is read-only, Delete
    // does nothing), while copying works.
    m_text->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
        {
            if (m_onGotoHit)
                m_onGotoHit(CaretLine());
            return;
        }
        if (key == WXK_DELETE || key == WXK_BACK)
            return;
        event.Skip();
    });
    m_text->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
        event.Skip(); // the caret moves to the clicked place first
        CallAfter([this] {
            if (m_onGotoHit)
                m_onGotoHit(CaretLine());
        });
    });
    // The pane's own menu, in Chinese as the program's others: it selects
    // and copies, the two things a read-only text does (the toolkit's menu
    // would offer its English editing items).
    m_text->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        wxMenu menu;
        menu.Append(wxID_SELECTALL, wxString::FromUTF8("全选"));
        menu.Append(wxID_COPY, wxString::FromUTF8("复制"));
        menu.Enable(wxID_COPY, m_text->CanCopy());
        menu.Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_text->SelectAll(); }, wxID_SELECTALL);
        menu.Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_text->Copy(); }, wxID_COPY);
        const wxPoint at = event.GetPosition();
        m_text->PopupMenu(&menu, at == wxDefaultPosition ? wxDefaultPosition : m_text->ScreenToClient(at));
    });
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
    // The control's lines end in "\n"; a "\r" left in would count as a
    // line of its own in the control but not in its line numbers.
    std::wstring text;
    for (size_t i = 0; i < line.size(); ++i)
        if (!(line[i] == L'\r' && i + 1 < line.size() && line[i + 1] == L'\n'))
            text += line[i];
    m_text->AppendText(wxString(text));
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

std::wstring CResultsBar::CaretLine() const
{
    long column = 0, line = 0;
    if (!m_text->PositionToXY(m_text->GetInsertionPoint(), &column, &line))
        return {};
    return m_text->GetLineText(line).ToStdWstring();
}
