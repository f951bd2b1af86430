/*
 * Builds a font form from plain wx controls and turns their state into a ChapterFontChoice on
 * request. The constructor sets the starting values, and no handler copies later edits anywhere.
 * Choice() therefore reads the live controls and has to be called before the dialog is destroyed.
 */
#include "folivo/shell/wizard/FontDialog.h"

#include "folivo/shell/wizard/PagesCommon.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>

namespace folivo
{

CFontChoiceDialog::CFontChoiceDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, W(L"字体"))
{
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, W(L"字体")), 0, wxALIGN_CENTER_VERTICAL);
    wxArrayString faces = wxFontEnumerator::GetFacenames();
    faces.Sort();
    m_face = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(220, -1), faces);
    // The dialog opens on the window font's face when the system lists it.
    const int current = m_face->FindString(GetFont().GetFaceName());
    // If the window font's face is not listed, the first face in sorted order is selected; an
    // empty list leaves no selection, which Choice() has to allow for.
    m_face->SetSelection(current != wxNOT_FOUND ? current : (faces.empty() ? wxNOT_FOUND : 0));
    grid->Add(m_face, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, W(L"大小(px)")), 0, wxALIGN_CENTER_VERTICAL);
    // With a range of 6 to 96 the size is never 0, so IsNoFont is false for what this dialog
    // returns, even for plain black text.
    m_size = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 6, 96, 16);
    grid->Add(m_size);
    grid->Add(new wxStaticText(this, wxID_ANY, W(L"颜色")), 0, wxALIGN_CENTER_VERTICAL);
    m_colour = new wxColourPickerCtrl(this, wxID_ANY, *wxBLACK);
    grid->Add(m_colour);
    auto* effects = new wxBoxSizer(wxHORIZONTAL);
    m_bold = new wxCheckBox(this, wxID_ANY, W(L"粗体"));
    m_italic = new wxCheckBox(this, wxID_ANY, W(L"斜体"));
    m_underline = new wxCheckBox(this, wxID_ANY, W(L"下划线"));
    m_strikeOut = new wxCheckBox(this, wxID_ANY, W(L"删除线"));
    for (wxCheckBox* box : {m_bold, m_italic, m_underline, m_strikeOut})
        effects->Add(box, 0, wxRIGHT, 10);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, 10);
    top->Add(effects, 0, wxLEFT | wxRIGHT, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    // Fitting comes before centring, because the centred position depends on the final size.
    SetSizerAndFit(top);
    CentreOnParent();
}

ChapterFontChoice CFontChoiceDialog::Choice() const
{
    ChapterFontChoice c;
    c.size = m_size->GetValue();
    // Each ticked box adds its own bit, so effects combine freely; FontResultTexts tests the same
    // bits.
    if (m_bold->GetValue())
        c.effects |= ChapterFontChoice::Bold;
    if (m_italic->GetValue())
        c.effects |= ChapterFontChoice::Italic;
    if (m_underline->GetValue())
        c.effects |= ChapterFontChoice::Underline;
    if (m_strikeOut->GetValue())
        c.effects |= ChapterFontChoice::StrikeOut;
    const wxColour colour = m_colour->GetColour();
    c.red = colour.Red();
    c.green = colour.Green();
    c.blue = colour.Blue();
    // Without a selection the face stays as the record was created, while size, colour and effects
    // are still returned.
    if (m_face->GetSelection() != wxNOT_FOUND)
        c.face = S(m_face->GetStringSelection());
    return c;
}

} // namespace folivo
