// The 40-colour popup of the format bar's two colour buttons: the named
// colours 8 to a row (each name as its tool tip), "Automatic" and
// "More Colors...". The choice goes to `onChosen`.
//
// Thread rules: the UI thread only.
#pragma once

#include <functional>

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

private:
    void Choose(const wxColour& colour);

    wxWindow* m_grid;
    std::function<void(const wxColour&)> m_onChosen;
};
