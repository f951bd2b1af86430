/*
 * Works out the main window's rectangle and keeps it in the config from run to run. PlaceMainFrame
 * loads the kept geometry, gathers the displays' client areas and hands both to PlaceFrame, which
 * only reckons with rectangles and touches no window. The maximised state is not applied here but
 * handed back to the caller.
 */
#include "folivo/shell/FrameGeometry.h"

#include <wx/config.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <algorithm>

namespace folivo
{

namespace
{
const char kGroup[] = "/Workspace/MainFrameGeometry";

// The common area in pixels; one factor is widened to long first so that the product is reckoned
// in long.
long Overlap(const wxRect& a, const wxRect& b)
{
    const wxRect i = a.Intersect(b);
    return i.IsEmpty() ? 0 : static_cast<long>(i.width) * i.height;
}

// `r` shrunk to `area` and moved inside it.
wxRect Fit(wxRect r, const wxRect& area)
{
    r.width = std::min(r.width, area.width);
    r.height = std::min(r.height, area.height);
    // The size is cut first, so the upper bound cannot fall below the lower one. GetRight() is the
    // last column inside, hence the + 1: for an area from 0 of width 1000 and a window 400 wide, x
    // may run from 0 to 600.
    r.x = std::clamp(r.x, area.x, area.GetRight() + 1 - r.width);
    r.y = std::clamp(r.y, area.y, area.GetBottom() + 1 - r.height);
    return r;
}
} // namespace

wxRect PlaceFrame(const FrameGeometry& geometry, const std::vector<wxRect>& areas, wxSize preferred)
{
    if (areas.empty())
        return geometry.saved ? geometry.rect : wxRect(wxPoint(0, 0), preferred);
    if (geometry.saved && geometry.rect.width > 0 && geometry.rect.height > 0)
    {
        const wxRect* best = &areas.front();
        // The comparison is strict, so the earlier area wins a tie.
        for (const wxRect& area : areas)
            if (Overlap(geometry.rect, area) > Overlap(geometry.rect, *best))
                best = &area;
        return Fit(geometry.rect, *best);
    }
    const wxRect& area = areas.front();
    wxRect r(wxPoint(0, 0), preferred);
    r.width = std::min(r.width, area.width);
    r.height = std::min(r.height, area.height);
    r.x = area.x + (area.width - r.width) / 2;
    r.y = area.y + (area.height - r.height) / 2;
    return r;
}

FrameGeometry LoadFrameGeometry(wxConfigBase& config)
{
    FrameGeometry g;
    const wxString old = config.GetPath();
    config.SetPath(kGroup);
    long x = 0, y = 0, w = 0, h = 0, max = 0;
    // One missing number makes the whole geometry count as not saved.
    g.saved = config.Read("x", &x) && config.Read("y", &y) && config.Read("width", &w) &&
              config.Read("height", &h) && w > 0 && h > 0;
    config.Read("maximized", &max);
    config.SetPath(old);
    if (g.saved)
        g.rect = wxRect(int(x), int(y), int(w), int(h));
    g.maximized = g.saved && max != 0;
    return g;
}

void SaveFrameGeometry(wxConfigBase& config, const FrameGeometry& geometry)
{
    // The current path is put back at the end, so the caller's relative keys keep their meaning.
    const wxString old = config.GetPath();
    config.SetPath(kGroup);
    config.Write("x", long(geometry.rect.x));
    config.Write("y", long(geometry.rect.y));
    config.Write("width", long(geometry.rect.width));
    config.Write("height", long(geometry.rect.height));
    config.Write("maximized", geometry.maximized ? 1L : 0L);
    config.SetPath(old);
}

bool PlaceMainFrame(wxFrame& frame, wxSize preferred)
{
    FrameGeometry kept;
    if (wxConfigBase* config = wxConfigBase::Get(false))
        kept = LoadFrameGeometry(*config);
    std::vector<wxRect> areas;
    // The display that holds the pointer first: a new window opens there.
    const int here = wxDisplay::GetFromPoint(wxGetMousePosition());
    if (here != wxNOT_FOUND)
        areas.push_back(wxDisplay(static_cast<unsigned>(here)).GetClientArea());
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        if (static_cast<int>(i) != here)
            areas.push_back(wxDisplay(i).GetClientArea());
    frame.SetSize(PlaceFrame(kept, areas, preferred));
    return kept.maximized;
}

} // namespace folivo
