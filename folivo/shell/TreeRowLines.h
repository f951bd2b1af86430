// The catalogue tree's row separators: after the toolkit has drawn the rows,
// a line one pixel high along the bottom edge of each row, in the system's
// button-face colour. On the row with the keyboard focus, where the text's
// cell reaches the row's bottom edge, the line is drawn only left and right
// of it, so that the focus frame stays visible.
//
// Thread rules: UI thread only.
#pragma once

class wxDataViewCtrl;
class wxDataViewColumn;

namespace folivo
{

// From now on `tree` draws the separators; `textColumn` holds the rows' text.
void DrawRowSeparators(wxDataViewCtrl* tree, wxDataViewColumn* textColumn);

} // namespace folivo
