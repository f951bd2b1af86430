// Whether a menu (a menu bar's or a context menu) is open on the screen.
#pragma once

namespace xinput
{

bool MenuShown();

} // namespace xinput
