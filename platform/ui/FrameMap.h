// The moment a top-level window is really on the screen. A window manager
// places a new window itself when it maps it, whatever place the program
// asked for before (GTK's first map goes out with a throwaway size and the
// place 0,0), so a place chosen before the window shows is put again once it
// is mapped.
//
// Thread rules: UI thread only.
#pragma once

#include <functional>

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace plat::ui
{

// Calls `mapped` once, when `window` has been mapped (by the window manager
// where there is one). `window` must not be shown yet.
void WhenFirstMapped(wxTopLevelWindow& window, std::function<void()> mapped);

// Moves `window` to `at` (its outer top-left corner), also when the toolkit
// believes it is there already.
void ForceMove(wxTopLevelWindow& window, wxPoint at);

// Lays `window` out at its own size when it is first shown. Under a window
// manager that reports frame extents, the toolkit shows a new window only
// once they are known, and lays its content out at the size its X window
// was made with: a 2x1 stand-in for a window never laid out, too narrow for
// a menu bar, which the toolkit then reports as a critical fault. Called
// before the first show; nothing for a window laid out already.
void LayOutAtOwnSizeOnFirstShow(wxTopLevelWindow& window);

} // namespace plat::ui
