// The table commands at the caret.
#include "folivo/editor/frame/TableWiring.h"

#include <string>

#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/frame/FrameCommands.h"

namespace table_wiring
{

namespace
{
const wchar_t kMenuTable[] =
    L"<table width=\"100%\" border=\"1\" bordercolor=\"#0033FF\"><tr><td><div></div></td><td><div></div></td>"
    L"<td><div></div></td></tr><tr><td><div></div></td><td><div></div></td><td><div></div></td></tr></table>";
} // namespace

void RunTableCommand(CHtmlEditor& editor, int id, wxWindow*)
{
    if (id == editor::ID_TABLE_INSERT)
        editor.InsertHtml(kMenuTable);
}

bool InsertTable(CHtmlEditor& editor, int rows, int columns)
{
    if (rows <= 0 || columns <= 0)
        return false;
    std::wstring html = L"<TABLE border=1 cellpadding=3>";
    for (int r = 0; r < rows; ++r)
    {
        html += L"<TR>";
        for (int c = 0; c < columns; ++c)
            html += L"<TD><DIV>&nbsp;</DIV></TD>";
        html += L"</TR>";
    }
    html += L"</TABLE>";
    editor.InsertHtml(html);
    return true;
}

bool InsertColumnAtCaret(CHtmlEditor&, bool)
{
    return false;
}

bool InsertRowAtCaret(CHtmlEditor&, bool)
{
    return false;
}

bool ApplyFontSizePx(CHtmlEditor&, int)
{
    return false;
}

} // namespace table_wiring
