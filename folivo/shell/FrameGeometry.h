// Where the main window goes on the screen: on the first start a size that
// fits the screen's work area, centred in it; later the place, size and
// maximised state the user left it in, kept in the config's workspace group
// (which 恢复缺省值 removes) and moved back onto the screen when the screen
// has changed since.
//
// Thread rules: UI thread only.
#pragma once

#include <wx/gdicmn.h>

#include <vector>

class wxConfigBase;
class wxFrame;

namespace folivo
{

struct FrameGeometry
{
    bool saved = false; // false: nothing kept yet (first start)
    wxRect rect;        // the window as it is when not maximised
    bool maximized = false;
};

// The rectangle for the window: the saved one moved and shrunk into the work
// area it lies most on (the first area when none), or `preferred` shrunk to
// the first area and centred in it.
wxRect PlaceFrame(const FrameGeometry& geometry, const std::vector<wxRect>& areas, wxSize preferred);

FrameGeometry LoadFrameGeometry(wxConfigBase& config);
void SaveFrameGeometry(wxConfigBase& config, const FrameGeometry& geometry);

// Places `frame` (not yet shown) by the kept geometry and the displays' work
// areas; true when it is to be maximised once shown.
bool PlaceMainFrame(wxFrame& frame, wxSize preferred);

} // namespace folivo
