// Where the frame's table and pixel font-size commands meet the table
// operations: the table menu's commands, Ctrl+O/R/T, and the font size in
// pixels.
//
// Thread rules: the UI thread only.
#pragma once

class CHtmlEditor;
class wxWindow;

namespace table_wiring
{

// A command of the table menu (32952 to 32962) at the editor's caret;
// `parent` owns any message box or dialog.
void RunTableCommand(CHtmlEditor& editor, int id, wxWindow* parent);
bool InsertTable(CHtmlEditor& editor, int rows, int columns);
bool InsertColumnAtCaret(CHtmlEditor& editor, bool after);
bool InsertRowAtCaret(CHtmlEditor& editor, bool after);

// Applies a font size in pixels to the selection.
bool ApplyFontSizePx(CHtmlEditor& editor, int px);

} // namespace table_wiring
