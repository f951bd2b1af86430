// Where a dialog opens and what its stock buttons say: centred over its
// parent (the screen's work area when it has none) and moved and shrunk into
// the work area of the display it is on, so that a maximised parent never
// puts its dialogs' buttons off the screen; the stock buttons read in Chinese
// whatever the desktop's language (the toolkit would label them from its own
// translations).
//
// Thread rules: UI thread only.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace plat::ui
{

// The rectangle for a window of `size` centred over `parent` and kept inside
// `area` (shrunk to it when larger). An empty parent centres it in the area.
wxRect PlaceOverParent(wxSize size, const wxRect& parent, const wxRect& area);

// Sizes `window` to its contents at least, places it as PlaceOverParent says
// and gives its stock buttons their Chinese labels.
void PlaceDialog(wxTopLevelWindow& window);

} // namespace plat::ui
