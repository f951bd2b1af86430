// The 40-colour choice of the format bar's two colour buttons: the named
// colours 8 to a row (each name as its tool tip), "Automatic", the colours
// the page already uses under "Document's Colors" and "More Colors...". It
// shows as a popup under its button, whose tear-off strip on top makes it a
// floating tool window that stays open (the colour bar, id 1294). The choice
// goes to `onChosen`.
//
// Thread rules: the UI thread only.
#pragma once

#include <functional>
#include <vector>

#include <wx/colour.h>
#include <wx/minifram.h>
#include <wx/panel.h>
#include <wx/popupwin.h>

// The colours themselves, in the popup or in the floating bar.
class CColourPanel : public wxPanel
{
public:
    static constexpr int kCell = 20;
    // `beforeDialog` runs before "More Colors..." opens its dialog.
    CColourPanel(wxWindow* parent, std::function<void(const wxColour&)> onChosen,
                 std::function<void()> beforeDialog);
    wxRect CellRect(int index) const;
    wxWindow* Grid() const { return m_grid; }
    void SetDocumentColours(const std::vector<wxColour>& colours);
    const std::vector<wxColour>& DocumentColours() const { return m_documentColours; }
    wxWindow* DocumentGrid() const { return m_documentGrid; }

private:
    wxWindow* m_grid;
    wxWindow* m_documentGrid = nullptr;
    std::vector<wxColour> m_documentColours;
    std::function<void(const wxColour&)> m_onChosen;
};

class CColourPopup : public wxPopupTransientWindow
{
public:
    static constexpr int kCell = CColourPanel::kCell;
    // `onTearOff` runs when the user clicks the tear-off strip (the popup
    // has closed by then).
    CColourPopup(wxWindow* parent, std::function<void(const wxColour&)> onChosen,
                 std::function<void()> onTearOff = {});
    // The cell of colour `index` in the grid's client area (tests click it).
    wxRect CellRect(int index) const { return m_panel->CellRect(index); }
    wxWindow* Grid() const { return m_panel->Grid(); }
    // The page's colours, one row of at most 8 (none: the row is empty).
    void SetDocumentColours(const std::vector<wxColour>& colours) { m_panel->SetDocumentColours(colours); }
    const std::vector<wxColour>& DocumentColours() const { return m_panel->DocumentColours(); }
    wxWindow* DocumentGrid() const { return m_panel->DocumentGrid(); }
    wxWindow* TearOffStrip() const { return m_tearOff; }

private:
    CColourPanel* m_panel;
    wxWindow* m_tearOff;
};

// The dashed strip on top of a menu that tears it off; `onClick` runs on a click.
wxWindow* MakeTearOffStrip(wxWindow* parent, std::function<void()> onClick);

// A torn-off menu: a small floating tool window over `owner`'s frame that
// stays until the user closes it.
class CFloatingBar : public wxMiniFrame
{
public:
    CFloatingBar(wxWindow* owner, int id, const wxString& title);
    // Fits the window around `content` (a child of this window).
    void SetContent(wxWindow* content);
};
