// The application icon: a leaf-green tile with a white "F", drawn at the
// sizes the desktop asks for (title bar, task switcher).
//
// Thread rules: UI thread only.
#pragma once

#include <wx/iconbndl.h>

namespace folivo
{

wxIconBundle AppIcons();

} // namespace folivo
