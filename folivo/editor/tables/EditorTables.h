// The table, insertion and font-size commands of the page editor. Each one
// asks the page which element holds the selection (tagged for one bridge
// call), runs over the page's HTML in the program and loads the changed page
// back; misuse shows an error box ("Error", stop icon) and changes nothing.
//
// Thread rules: the UI thread only.
#pragma once

#include <string>

#include "folivo/editor/tables/TableEdit.h"

class CHtmlEditor;
class wxWindow;

namespace editor::tables
{

// Puts `html` in place of the selection (a selected picture goes) and loads
// the page again. False when the page has no selection.
bool InsertHtmlAtCaret(CHtmlEditor& editor, const std::wstring& html);
// A table of rows x columns cells at the caret (Ctrl+T: 2 x 2); false when
// either number is below 1.
bool InsertTable(CHtmlEditor& editor, int rows, int columns);

// Ctrl+O (right) and the table menu's column commands.
void InsertColumnAtCaret(CHtmlEditor& editor, bool right);
// Ctrl+R (below) and the table menu's row commands.
void InsertRowAtCaret(CHtmlEditor& editor, bool below);

// One command of the table menu, 32952 to 32962 (TableCommand); the property
// commands show their dialog over `parent`. False when the page did not change.
bool RunTableMenuCommand(CHtmlEditor& editor, int command, wxWindow* parent = nullptr);

// The font-size box: the selection takes `pixels` (false when nothing is
// selected or the page refuses). The format bar: the size at the caret.
bool ApplyFontSizePx(CHtmlEditor& editor, int pixels);
int QueryFontSizePx(CHtmlEditor& editor);

} // namespace editor::tables
