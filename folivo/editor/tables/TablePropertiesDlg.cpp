// The cell and table property dialogs.
#include "folivo/editor/tables/TablePropertiesDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{

// Each call fills two grid cells, label then edit, so the order of the calls is the layout. The
// parent window owns both controls; the returned pointer is only for reading the text later.
wxTextCtrl* AddField(wxWindow* parent, wxFlexGridSizer* grid, int id, const wxString& label,
                     const std::wstring& value)
{
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* edit = new wxTextCtrl(parent, id, wxString(value), wxDefaultPosition, wxSize(120, -1));
    grid->Add(edit, 1, wxEXPAND);
    return edit;
}

std::wstring Text(const wxTextCtrl* edit)
{
    return edit->GetValue().ToStdWstring();
}

} // namespace

// m_props starts as a copy of the given values and changes only in OnOk, so a cancelled dialog
// still holds what it was opened with.
CCellPropDlg::CCellPropDlg(wxWindow* parent, const editor::tables::CellProps& props)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("单元格属性")), m_props(props)
{
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    // Column 1 holds the edits and takes the spare width; the labels keep theirs.
    grid->AddGrowableCol(1);
    m_width = AddField(this, grid, ID_WIDTH, wxString::FromUTF8("单元格长度(px or %)"), props.width);
    m_height = AddField(this, grid, ID_HEIGHT, wxString::FromUTF8("单元格宽度(px or %)"), props.height);
    m_background =
        AddField(this, grid, ID_BACKGROUND, wxString::FromUTF8("单元格底色"), props.background);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    ok->SetDefault(); // Enter in a field confirms, as in any dialog
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    // Comes after everything has been added, since it sizes the dialog to its content. The dialog
    // then owns the sizer and the ones nested in it.
    SetSizerAndFit(top);
    // Cancel needs no handler: wxDialog itself ends the modal loop with wxID_CANCEL for that
    // button.
    Bind(wxEVT_BUTTON, &CCellPropDlg::OnOk, this, wxID_OK);
}

// The event is not skipped, so wxDialog's own OK handling does not run and EndModal has to be
// called here. That also means the dialog must be shown with ShowModal. The texts are stored as
// typed; WriteCellProps adds the unit.
void CCellPropDlg::OnOk(wxCommandEvent&)
{
    m_props.width = Text(m_width);
    m_props.height = Text(m_height);
    m_props.background = Text(m_background);
    EndModal(wxID_OK);
}

CTableProperties::CTableProperties(wxWindow* parent, const editor::tables::TableProps& props)
    : wxDialog(parent, wxID_ANY, "Table Properties"), m_props(props)
{
    // Pairs side by side: four columns of label and edit.
    auto* pairs = new wxFlexGridSizer(4, 6, 8);
    // Columns 1 and 3 are the edits, which share the spare width; 0 and 2 are their labels.
    pairs->AddGrowableCol(1);
    pairs->AddGrowableCol(3);
    m_border = AddField(this, pairs, ID_BORDER, "Border width (pixel)", props.border);
    m_borderColor = AddField(this, pairs, ID_BORDER_COLOR, "Border Color", props.borderColor);

    // The order must follow TableRules, because the list position is stored as the rules value:
    // the second item is kRulesRows, written as "rows".
    const wxString rules[] = {"All lines and border", "Horizontal lines and border",
                              "Vertikal lines and border", "Only border"};
    m_rules = new wxChoice(this, ID_RULES, wxDefaultPosition, wxDefaultSize, 4, rules);
    // A value outside 0 to 3 selects the first item, so the list never opens without a selection.
    m_rules->SetSelection(props.rules >= 0 && props.rules < 4 ? props.rules : 0);

    auto* pairs2 = new wxFlexGridSizer(4, 6, 8);
    pairs2->AddGrowableCol(1);
    pairs2->AddGrowableCol(3);
    m_cellPadding = AddField(this, pairs2, ID_CELL_PADDING, "Cell Padding (pixel)", props.cellPadding);
    m_cellSpacing = AddField(this, pairs2, ID_CELL_SPACING, "Cell Spacing (pixel)", props.cellSpacing);
    m_width = AddField(this, pairs2, ID_WIDTH, "Width (pixel or %)", props.width);
    m_height = AddField(this, pairs2, ID_HEIGHT, "Height (pixel or %)", props.height);

    // Two columns instead of four, so the single edit takes the rest of the row.
    auto* last = new wxFlexGridSizer(2, 6, 8);
    last->AddGrowableCol(1);
    m_background = AddField(this, last, ID_BACKGROUND, "Background Color", props.background);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(pairs, 0, wxEXPAND | wxALL, 10);
    top->Add(m_rules, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    top->Add(pairs2, 0, wxEXPAND | wxALL, 10);
    top->Add(last, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    top->Add(ok, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CTableProperties::OnOk, this, wxID_OK);
    // No Cancel button: closing the window or Escape cancels.
    SetEscapeId(wxID_NONE);
    // With the escape id set to wxID_NONE, wxDialog maps neither closing nor Escape to a button,
    // so both handlers must end the modal loop themselves. Neither touches m_props.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(wxID_CANCEL); });
    // The hook sees a key before the focused control does. Skip passes the other keys on; without
    // it nothing could be typed into the fields.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE)
            EndModal(wxID_CANCEL);
        else
            e.Skip();
    });
}

// Copies every control into m_props before the modal loop ends, so Props() is complete once
// ShowModal returns wxID_OK.
void CTableProperties::OnOk(wxCommandEvent&)
{
    // The list always holds one of its four items.
    m_props.rules = m_rules->GetSelection() == wxNOT_FOUND ? 0 : m_rules->GetSelection();
    m_props.border = Text(m_border);
    m_props.borderColor = Text(m_borderColor);
    m_props.background = Text(m_background);
    m_props.cellPadding = Text(m_cellPadding);
    m_props.cellSpacing = Text(m_cellSpacing);
    m_props.width = Text(m_width);
    m_props.height = Text(m_height);
    EndModal(wxID_OK);
}
