// What the toolkit shows and holds, as the window tests ask it: whether a
// menu is open, and whether input waits to be handled.
#pragma once

#include <string>
#include <vector>

namespace xinput
{

// Whether a menu (a menu bar's or a context menu) is open on the screen.
bool MenuShown();

// The items of the open menu in order, as the user reads them: each item's
// label (UTF-8, with "(off)" after it when it cannot be chosen), "-" for a
// separator; empty when no menu is open.
std::vector<std::string> OpenMenuItems();

// Whether input events wait in the X connection or in GDK's queue (after a
// round trip to the server); drawing, animations and timers do not count.
bool InputQueued();

} // namespace xinput
