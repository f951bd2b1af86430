// The 40-colour popup of the format bar's two colour buttons: the named
// colours 8 to a row (each name as its tool tip), "Automatic", the colours
// the page already uses under "Document's Colors" and "More Colors...". The
// choice goes to `onChosen`.
//
// Thread rules: the UI thread only.
#pragma once

#include <functional>
#include <vector>

#include <wx/colour.h>
#include <wx/popupwin.h>

class CColourPopup : public wxPopupTransientWindow
{
public:
    static constexpr int kCell = 20;
    CColourPopup(wxWindow* parent, std::function<void(const wxColour&)> onChosen);
    // The cell of colour `index` in the popup's client area (tests click it).
    wxRect CellRect(int index) const;
    wxWindow* Grid() const { return m_grid; }
    // The page's colours, one row of at most 8 (none: the row is empty).
    void SetDocumentColours(const std::vector<wxColour>& colours);
    const std::vector<wxColour>& DocumentColours() const { return m_documentColours; }
    wxWindow* DocumentGrid() const { return m_documentGrid; }

private:
    void Choose(const wxColour& colour);

    wxWindow* m_grid;
    wxWindow* m_documentGrid = nullptr;
    std::vector<wxColour> m_documentColours;
    std::function<void(const wxColour&)> m_onChosen;
};
