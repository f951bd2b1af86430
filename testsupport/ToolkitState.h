// What the toolkit shows and holds, as the window tests ask it: whether a
// menu is open, and whether input waits to be handled.
#pragma once

namespace xinput
{

// Whether a menu (a menu bar's or a context menu) is open on the screen.
bool MenuShown();

// Whether input events wait in the X connection or in GDK's queue (after a
// round trip to the server). Drawing, animations and timers do not count: a
// busy window (a spinner, a page) always has some, and a step that waited
// for them all to end could wait forever on a loaded machine.
bool InputQueued();

} // namespace xinput
