// The 40-colour popup.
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

CColourPopup::CColourPopup(wxWindow* parent, std::function<void(const wxColour&)> onChosen)
    : wxPopupTransientWindow(parent, wxBORDER_SIMPLE), m_onChosen(std::move(onChosen))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* automatic = new wxButton(this, wxID_ANY, "Automatic");
    automatic->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Choose(*wxBLACK); });
    sizer->Add(automatic, 0, wxEXPAND | wxALL, 2);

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
            dc.DrawRectangle(r.Deflate(2));
        }
    });
    m_grid->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        const int col = e.GetX() / kCell, row = e.GetY() / kCell;
        const int i = row * kColourColumns + col;
        if (col >= 0 && col < kColourColumns && i >= 0 && i < kColourCount)
            m_grid->SetToolTip(kColourTable[i].name);
    });
    m_grid->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        const int col = e.GetX() / kCell, row = e.GetY() / kCell;
        const int i = row * kColourColumns + col;
        if (col >= 0 && col < kColourColumns && i >= 0 && i < kColourCount)
            Choose(wxColour(kColourTable[i].red, kColourTable[i].green, kColourTable[i].blue));
    });
    sizer->Add(m_grid, 0, wxALL, 2);

    sizer->Add(new wxStaticText(this, wxID_ANY, "Document's Colors"), 0, wxLEFT | wxTOP, 4);
    m_documentGrid = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(kColourColumns * kCell, kCell));
    m_documentGrid->SetMinSize(wxSize(kColourColumns * kCell, kCell));
    m_documentGrid->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(m_documentGrid);
        for (size_t i = 0; i < m_documentColours.size(); ++i)
        {
            dc.SetPen(*wxGREY_PEN);
            dc.SetBrush(wxBrush(m_documentColours[i]));
            dc.DrawRectangle(CellRect(static_cast<int>(i)).Deflate(2));
        }
    });
    m_documentGrid->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        const int i = e.GetX() / kCell;
        if (e.GetY() >= 0 && e.GetY() < kCell && i >= 0 && i < static_cast<int>(m_documentColours.size()))
            Choose(m_documentColours[static_cast<size_t>(i)]);
    });
    sizer->Add(m_documentGrid, 0, wxALL, 2);

    auto* more = new wxButton(this, wxID_ANY, "More Colors...");
    more->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        wxWindow* owner = GetParent();
        Dismiss();
        wxColourData data;
        wxColourDialog dlg(owner, &data);
        if (dlg.ShowModal() == wxID_OK && m_onChosen)
            m_onChosen(dlg.GetColourData().GetColour());
    });
    sizer->Add(more, 0, wxEXPAND | wxALL, 2);
    SetSizerAndFit(sizer);
}

void CColourPopup::SetDocumentColours(const std::vector<wxColour>& colours)
{
    m_documentColours.assign(colours.begin(),
                             colours.begin() + static_cast<long>(std::min<size_t>(colours.size(), kColourColumns)));
    m_documentGrid->Refresh();
}

wxRect CColourPopup::CellRect(int index) const
{
    return wxRect((index % kColourColumns) * kCell, (index / kColourColumns) * kCell, kCell, kCell);
}

void CColourPopup::Choose(const wxColour& colour)
{
    auto chosen = m_onChosen;
    Dismiss();
    if (chosen)
        chosen(colour);
}
