// The table, insertion and font-size commands on the live editor: one bridge
// call finds the selection, the program edits the page text, the editor loads
// it again.
#include "folivo/editor/tables/EditorTables.h"
#include "platform/ui/Prompt.h"

#include <wx/webview.h>

#include "folivo/editor/HtmlEditorView.h"
#include "folivo/engine/page/PageCleanup.h"
#include "folivo/engine/page/TextFunctions.h"
#include "folivo/editor/tables/FontSizes.h"
#include "folivo/editor/tables/TableInsert.h"
#include "folivo/editor/tables/TablePropertiesDlg.h"

namespace editor::tables
{

namespace
{

void ShowError(const std::wstring& message)
{
    plat::ui::MessageBox(nullptr, message, L"Error", plat::ui::MB_OK | plat::ui::MB_ICONSTOP);
}

std::wstring RunScript(CHtmlEditor& editor, const std::string& script)
{
    return editor.Run(script);
}

// The page text with the selection's element tagged with kSelectionMark.
std::wstring PageWithSelection(CHtmlEditor& editor)
{
    return RunScript(editor, "window.folivoMarks ? folivoMarks.pageWithSelection(" +
                                 JsonQuote(kSelectionMark) + ", true) : ''");
}

// Cell or table properties at the current cell; false when nothing changed.
bool EditProperties(CHtmlEditor& editor, bool table, wxWindow* parent)
{
    const std::wstring page = PageWithSelection(editor);
    if (page.empty())
        return false;
    std::unique_ptr<plat::html::Document> doc = ParsePageText(page, L"about:blank");
    if (!doc || !doc->Whole())
        return false;
    CHtmlCellWrap cell = GetCurrentCell(TakeMarkedElement(*doc, kSelectionMark), ShowError);
    CHtmlTableWrap owner = cell.GetTable();
    if (!cell.IsValid() || !owner.IsValid())
        return false;
    if (table)
    {
        CTableProperties dlg(parent, ReadTableProps(owner.GetElement()));
        if (plat::ui::ShowModal(dlg) != wxID_OK)
            return false;
        WriteTableProps(owner.GetElement(), dlg.Props());
    }
    else
    {
        CCellPropDlg dlg(parent, ReadCellProps(cell.GetElement()));
        if (plat::ui::ShowModal(dlg) != wxID_OK)
            return false;
        WriteCellProps(cell.GetElement(), dlg.Props());
    }
    cell.GetElement().SetAttribute(kCaretMark, L"caret");
    editor.SetHtml(DocumentHtml(*doc));
    return true;
}

// A new table takes the caret into its first cell once the page is back.
std::wstring WithCaretInFirstCell(const std::wstring& html)
{
    for (const wchar_t* cell : {L"<TD>", L"<td>"})
    {
        const size_t at = html.find(cell);
        if (at != std::wstring::npos)
            return html.substr(0, at + 3) + L" " + kCaretMark + L"=caret" + html.substr(at + 3);
    }
    return html;
}

} // namespace

bool InsertHtmlAtCaret(CHtmlEditor& editor, const std::wstring& html)
{
    // The selection becomes the marker in one step, so a failed insertion
    // deletes nothing; the marker's place in the page text takes the HTML.
    const std::wstring page = RunScript(editor, "window.folivoMarks ? folivoMarks.pageWithMarker(" +
                                                    JsonQuote(kInsertionMarker) + ") : ''");
    std::optional<std::wstring> replaced = ReplaceInsertionMarker(page, html);
    if (!replaced)
        return false;
    editor.SetHtml(*replaced);
    return true;
}

bool InsertTable(CHtmlEditor& editor, int rows, int columns)
{
    const std::wstring html = BuildTableHtml(rows, columns);
    return !html.empty() && InsertHtmlAtCaret(editor, WithCaretInFirstCell(html));
}

void InsertColumnAtCaret(CHtmlEditor& editor, bool right)
{
    RunTableMenuCommand(editor, right ? ID_TABLE_COLUMN_RIGHT : ID_TABLE_COLUMN_LEFT);
}

void InsertRowAtCaret(CHtmlEditor& editor, bool below)
{
    RunTableMenuCommand(editor, below ? ID_TABLE_ROW_BELOW : ID_TABLE_ROW_ABOVE);
}

bool RunTableMenuCommand(CHtmlEditor& editor, int command, wxWindow* parent)
{
    switch (command)
    {
    case ID_TABLE_INSERT:
        return InsertHtmlAtCaret(editor, WithCaretInFirstCell(kFixedTableHtml));
    case ID_TABLE_CELL_PROPERTIES:
        return EditProperties(editor, false, parent);
    case ID_TABLE_PROPERTIES:
        return EditProperties(editor, true, parent);
    default:
        break;
    }
    if (command < ID_TABLE_MERGE || command > ID_TABLE_SPLIT)
        return false;
    const std::wstring page = PageWithSelection(editor);
    if (page.empty())
        return false;
    std::optional<std::wstring> changed = RunTableCommandOnPage(page, command, ShowError);
    if (!changed)
        return false;
    editor.SetHtml(*changed);
    return true;
}

bool ApplyFontSizePx(CHtmlEditor& editor, int pixels)
{
    if (pixels < 1)
        return false;
    const std::wstring page = RunScript(
        editor, "window.folivoMarks ? folivoMarks.pageWithNewFonts(" + JsonQuote(kNewFontMark) + ") : ''");
    if (page.empty())
        return false;
    std::optional<std::wstring> changed = ApplyFontSizeOnPage(page, static_cast<unsigned>(pixels));
    if (!changed)
    {
        // The page took size 7 but the program cannot convert it: take it back.
        RunScript(editor, "document.execCommand('undo', false, null)");
        return false;
    }
    editor.SetHtml(*changed);
    return true;
}

int QueryFontSizePx(CHtmlEditor& editor)
{
    std::wstring body;
    const std::vector<FontProbe> chain =
        ParseFontProbe(RunScript(editor, "window.folivoMarks ? folivoMarks.fontProbe() : ''"), body);
    return FontSizeFromChain(chain, DefaultFontSizeFromCss(body));
}

} // namespace editor::tables
