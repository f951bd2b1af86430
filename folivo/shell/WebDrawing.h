// How the program's web views draw.
//
// WebKit's composited drawing leaves patches of the window's ground where a
// dialog, a menu or another program's window lay over a web view, until
// something repaints it, on X displays without a compositing window manager
// (a plain X server, a remote desktop). The views draw without it: WebKit
// takes this from WEBKIT_DISABLE_COMPOSITING_MODE, which must be set before
// the first web view is made. A value the user set is kept ("0" keeps the
// composited drawing).
//
// Thread rules: the process's main thread, before the toolkit starts.
#pragma once

namespace folivo
{

void DrawWebViewsWithoutCompositing();

} // namespace folivo
