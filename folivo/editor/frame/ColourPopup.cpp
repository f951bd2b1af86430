// The 40-colour popup, its floating bar and the tear-off strip.
#include "folivo/editor/frame/ColourPopup.h"

#include <wx/button.h>

#include <algorithm>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "folivo/editor/frame/FormatTables.h"

using editor::kColourColumns;
using editor::kColourCount;
using editor::kColourTable;

// Stacks the parts from top to bottom in one sizer. The two grids are bare windows that paint
// their own cells and turn a click position back into an index, and each way of choosing ends in
// m_onChosen, which must therefore be callable.
CColourPanel::CColourPanel(wxWindow* parent, std::function<void(const wxColour&)> onChosen,
                           std::function<void()> beforeDialog)
    : wxPanel(parent, wxID_ANY), m_onChosen(std::move(onChosen))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* automatic = new wxButton(this, wxID_ANY, "Automatic");
    // There is no separate value for an automatic colour: the caller receives plain black.
    automatic->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_onChosen(*wxBLACK); });
    sizer->Add(automatic, 0, wxEXPAND | wxALL, 2);

    // With 40 colours, 8 to a row, this gives 5 rows and a grid of 160 by 100 pixels. The count
    // has to be a multiple of the columns, since the division would drop a part-filled last row.
    const int rows = kColourCount / kColourColumns;
    m_grid = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(kColourColumns * kCell, rows * kCell));
    m_grid->SetMinSize(wxSize(kColourColumns * kCell, rows * kCell));
    m_grid->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(m_grid);
        for (int i = 0; i < kColourCount; ++i)
        {
            wxRect r = CellRect(i);
            dc.SetPen(*wxGREY_PEN);
            dc.SetBrush(wxBrush(wxColour(kColourTable[i].red, kColourTable[i].green, kColourTable[i].blue)));
            // Takes 2 pixels off each side, so a 20 pixel cell shows a 16 pixel square with a gap
            // to its neighbours.
            dc.DrawRectangle(r.Deflate(2));
        }
    });
    m_grid->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        const int col = e.GetX() / kCell, row = e.GetY() / kCell;
        // A point at (45, 25) is column 2, row 1, so index 10. The column needs its own test
        // below: x 165 in the top row is column 8, whose index 8 would otherwise name the first
        // colour of the next row.
        const int i = row * kColourColumns + col;
        if (col >= 0 && col < kColourColumns && i >= 0 && i < kColourCount)
            m_grid->SetToolTip(kColourTable[i].name);
    });
    m_grid->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        const int col = e.GetX() / kCell, row = e.GetY() / kCell;
        const int i = row * kColourColumns + col;
        if (col >= 0 && col < kColourColumns && i >= 0 && i < kColourCount)
            m_onChosen(wxColour(kColourTable[i].red, kColourTable[i].green, kColourTable[i].blue));
    });
    sizer->Add(m_grid, 0, wxALL, 2);

    sizer->Add(new wxStaticText(this, wxID_ANY, "Document's Colors"), 0, wxLEFT | wxTOP, 4);
    m_documentGrid = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(kColourColumns * kCell, kCell));
    m_documentGrid->SetMinSize(wxSize(kColourColumns * kCell, kCell));
    m_documentGrid->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(m_documentGrid);
        // Only colours the page has are drawn. SetDocumentColours keeps no more than one row, so
        // every index falls in row 0.
        for (size_t i = 0; i < m_documentColours.size(); ++i)
        {
            dc.SetPen(*wxGREY_PEN);
            dc.SetBrush(wxBrush(m_documentColours[i]));
            dc.DrawRectangle(CellRect(static_cast<int>(i)).Deflate(2));
        }
    });
    m_documentGrid->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        const int i = e.GetX() / kCell;
        // The index is compared with the number of colours held, so a click on an empty place in
        // the row does nothing.
        if (e.GetY() >= 0 && e.GetY() < kCell && i >= 0 && i < static_cast<int>(m_documentColours.size()))
            m_onChosen(m_documentColours[static_cast<size_t>(i)]);
    });
    sizer->Add(m_documentGrid, 0, wxALL, 2);

    auto* more = new wxButton(this, wxID_ANY, "More Colors...");
    // The callback is captured by value, because the constructor's parameter is gone by the time
    // the button is clicked.
    more->Bind(wxEVT_BUTTON, [this, beforeDialog](wxCommandEvent&) {
        // Found before beforeDialog runs, which may close the window around this panel. The search
        // starts at the grandparent, so that the dialog belongs to the window behind the popup or
        // floating bar and not to that one.
        wxWindow* owner = wxGetTopLevelParent(GetParent()->GetParent() ? GetParent()->GetParent() : GetParent());
        if (beforeDialog)
            beforeDialog();
        wxColourData data;
        wxColourDialog dlg(owner, &data);
        // Cancelling the dialog reports nothing, so the current colour stays.
        if (dlg.ShowModal() == wxID_OK)
            m_onChosen(dlg.GetColourData().GetColour());
    });
    sizer->Add(more, 0, wxEXPAND | wxALL, 2);
    SetSizerAndFit(sizer);
}

void CColourPanel::SetDocumentColours(const std::vector<wxColour>& colours)
{
    // Copies at most one row: of 11 colours given, the first 8 are kept and the others dropped. An
    // empty list clears the row.
    m_documentColours.assign(colours.begin(),
                             colours.begin() + static_cast<long>(std::min<size_t>(colours.size(), kColourColumns)));
    m_documentGrid->Refresh();
}

wxRect CColourPanel::CellRect(int index) const
{
    // Index 10 in rows of 8 gives column 2, row 1, so a cell at (40, 20). The index is not checked
    // against the colour count.
    return wxRect((index % kColourColumns) * kCell, (index / kColourColumns) * kCell, kCell, kCell);
}

wxWindow* MakeTearOffStrip(wxWindow* parent, std::function<void()> onClick)
{
    auto* strip = new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 9));
    strip->SetMinSize(wxSize(40, 9));
    strip->SetCursor(wxCursor(wxCURSOR_HAND));
    strip->SetToolTip(L"拖出为浮动工具栏");
    // The handler belongs to the strip itself, so the captured pointer is valid whenever it runs.
    strip->Bind(wxEVT_PAINT, [strip](wxPaintEvent&) {
        wxPaintDC dc(strip);
        dc.SetPen(wxPen(wxColour(110, 110, 110), 1, wxPENSTYLE_SHORT_DASH));
        const wxSize size = strip->GetClientSize();
        dc.DrawLine(2, size.y / 2, size.x - 2, size.y / 2);
    });
    // The callback is called without a test, so it must not be empty. CColourPopup wraps its
    // optional one in a lambda for this reason.
    strip->Bind(wxEVT_LEFT_UP, [onClick](wxMouseEvent&) { onClick(); });
    return strip;
}

CColourPopup::CColourPopup(wxWindow* parent, std::function<void(const wxColour&)> onChosen,
                           std::function<void()> onTearOff)
    : wxPopupTransientWindow(parent, wxBORDER_SIMPLE)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Each action closes the popup first: what it opens (a dialog, the
    // floating bar) comes over the editor, not under a popup.
    m_tearOff = MakeTearOffStrip(this, [this, onTearOff] {
        Dismiss();
        // Queued, so the tear-off starts only after the click on the strip has been fully handled.
        if (onTearOff)
            CallAfter(onTearOff);
    });
    // Without a tear-off action the strip is hidden but still exists, so TearOffStrip never
    // returns null.
    m_tearOff->Show(static_cast<bool>(onTearOff));
    sizer->Add(m_tearOff, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 2);
    m_panel = new CColourPanel(
        this,
        [this, onChosen](const wxColour& colour) {
            Dismiss();
            if (onChosen)
                onChosen(colour);
        },
        [this] { Dismiss(); });
    sizer->Add(m_panel);
    SetSizerAndFit(sizer);
}

// The parent is the owner's top-level window, because wxFRAME_FLOAT_ON_PARENT keeps the bar above
// its parent and needs one to do so.
CFloatingBar::CFloatingBar(wxWindow* owner, int id, const wxString& title)
    : wxMiniFrame(wxGetTopLevelParent(owner), id, title, wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT)
{
}

void CFloatingBar::SetContent(wxWindow* content)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The proportion of 1 lets the content grow when the user drags the bar's resize border.
    sizer->Add(content, 1, wxEXPAND);
    SetSizerAndFit(sizer);
}
