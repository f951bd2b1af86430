/*
 * Fits a dialog to its contents and puts it over its parent within one display's work area.
 * PlaceDialog relabels the buttons first, since new texts can change the best size, then gathers
 * the rectangles that PlaceOverParent turns into a position by arithmetic alone.
 */
#include "platform/ui/DialogPlace.h"

#include <wx/button.h>
#include <wx/stockitem.h>
#include <wx/display.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace plat::ui
{

namespace
{
const wchar_t* ChineseStockLabel(int id)
{
    switch (id)
    {
    case wxID_OK: return L"确定";
    case wxID_CANCEL: return L"取消";
    case wxID_YES: return L"是";
    case wxID_NO: return L"否";
    case wxID_HELP: return L"帮助";
    case wxID_CLOSE: return L"关闭";
    case wxID_APPLY: return L"应用";
    default: return nullptr;
    }
}

// Only labels that the toolkit chose: a button that was given its own text
// keeps it.
void RelabelStockButtons(wxWindow& parent)
{
    // Goes through the whole tree, because buttons often sit in nested panels.
    for (wxWindow* child : parent.GetChildren())
    {
        if (auto* button = wxDynamicCast(child, wxButton))
        {
            const wchar_t* label = ChineseStockLabel(button->GetId());
            if (label && (button->GetLabel().empty() ||
                          button->GetLabel() == wxGetStockLabel(button->GetId(), wxSTOCK_WITH_MNEMONIC)))
                button->SetLabel(label);
        }
        RelabelStockButtons(*child);
    }
}
} // namespace

wxRect PlaceOverParent(wxSize size, const wxRect& parent, const wxRect& area)
{
    // With a parent at (100,100) of 1000x800 and a size of 400x300, the result starts at
    // (400,350).
    wxRect r(wxPoint(0, 0), size);
    if (area.IsEmpty())
    {
        if (!parent.IsEmpty())
            r.SetPosition(parent.GetPosition() + wxPoint((parent.width - size.x) / 2, (parent.height - size.y) / 2));
        return r;
    }
    // Shrinking comes before the clamps below: a window wider than the area would give std::clamp
    // an upper bound under its lower one, which is undefined.
    r.width = std::min(r.width, area.width);
    r.height = std::min(r.height, area.height);
    // The part of the parent on this screen is what the user sees of it.
    const wxRect over = parent.IsEmpty() ? area : parent.Intersect(area);
    const wxRect centre = over.IsEmpty() ? area : over;
    r.x = centre.x + (centre.width - r.width) / 2;
    r.y = centre.y + (centre.height - r.height) / 2;
    // GetRight is the last pixel inside, hence the + 1: an area 1920 wide from 0 lets a 400 wide
    // window start at 1520 at most.
    r.x = std::clamp(r.x, area.x, area.GetRight() + 1 - r.width);
    r.y = std::clamp(r.y, area.y, area.GetBottom() + 1 - r.height);
    return r;
}

void PlaceDialog(wxTopLevelWindow& window)
{
    RelabelStockButtons(window);
    window.Layout();
    wxSize size = window.GetSize();
    const wxSize best = window.GetBestSize();
    size.x = std::max(size.x, best.x);
    size.y = std::max(size.y, best.y);
    wxWindow* parent = window.GetParent() ? wxGetTopLevelParent(window.GetParent()) : nullptr;
    // A hidden parent counts as none for centring, yet it still picks the display below.
    const wxRect parentRect = parent && parent->IsShown() ? parent->GetScreenRect() : wxRect();
    int display = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    if (display == wxNOT_FOUND)
        display = wxDisplay::GetFromPoint(parentRect.IsEmpty() ? wxGetMousePosition()
                                                               : parentRect.GetPosition());
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    window.SetSize(PlaceOverParent(size, parentRect, area));
}

} // namespace plat::ui
