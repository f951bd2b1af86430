// The table commands at the caret, run by the table operations.
#include "folivo/editor/frame/TableWiring.h"

#include "folivo/editor/tables/EditorTables.h"

namespace table_wiring
{

// The command number goes on unchecked; the 32952 to 32962 range is the caller's to keep.
void RunTableCommand(CHtmlEditor& editor, int id, wxWindow* parent)
{
    editor::tables::RunTableMenuCommand(editor, id, parent);
}

// Passes on the operation's own result, unlike the column and row insertions below.
bool InsertTable(CHtmlEditor& editor, int rows, int columns)
{
    return editor::tables::InsertTable(editor, rows, columns);
}

bool InsertColumnAtCaret(CHtmlEditor& editor, bool after)
{
    editor::tables::InsertColumnAtCaret(editor, after);
    // True on every return: it tells the caller nothing about whether a column went in.
    return true;
}

bool InsertRowAtCaret(CHtmlEditor& editor, bool after)
{
    editor::tables::InsertRowAtCaret(editor, after);
    return true;
}

bool ApplyFontSizePx(CHtmlEditor& editor, int px)
{
    return editor::tables::ApplyFontSizePx(editor, px);
}

} // namespace table_wiring
