// Opening a web address in the desktop's browser, and telling the user the
// address when no browser opens it.
//
// The desktop's opener (xdg-open) is started for the address and watched: it
// ends with an error when it finds no browser, and the user is then told so
// with the address, in a message box over `parent` (or over the top window
// once `parent` is gone). Without the opener the toolkit's own way is tried.
// The browser itself is never ended by us: it may outlive the program.
//
// Thread rules: the UI thread only.
#pragma once

#include <string>

class wxWindow;

namespace folivo
{

// Starts opening `url`; false (after telling the user) when nothing could be
// started. A later failure of the opener is told when it ends.
bool OpenInDesktopBrowser(const std::wstring& url, wxWindow* parent);

} // namespace folivo
