// The about box (dialog 40000): the product and version line, a second line
// and a link to the maker's site.
//
// Thread rules: UI thread only.
#pragma once

class wxWindow;

namespace folivo
{

void ShowAboutBox(wxWindow* parent);

} // namespace folivo
