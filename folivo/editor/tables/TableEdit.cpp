// The table menu's structure commands over a page text.
#include "folivo/editor/tables/TableEdit.h"

#include "folivo/editor/PageCleanup.h"

namespace editor::tables
{

// Runs one table command over a page text and hands back new text only if the page really changed.
// RunTableCommandOnPage parses the text, takes the selection tag off, tags the current cell for
// the caret and lets RunTableCommand pass the work to the wrappers of the table model. It then
// compares the page before and after without the caret tag, so the order of tagging and writing
// out matters.
const wchar_t kSelectionMark[] = L"data-folivo-sel";
const wchar_t kCaretMark[] = L"data-folivo-caret";

// The tag is taken off every element that carries it, not just the first, so none is left in the
// page.
Element TakeMarkedElement(plat::html::Document& doc, const std::wstring& mark)
{
    Element found;
    for (Element& e : doc.All())
    {
        if (!e.HasAttribute(mark))
            continue;
        e.RemoveAttribute(mark);
        if (!found)
            found = e;
    }
    return found;
}

bool RunTableCommand(Element selected, int command, const Reporter& report)
{
    if (command == ID_TABLE_COLUMN_LEFT || command == ID_TABLE_COLUMN_RIGHT)
    {
        InsertColumnAtCaret(selected, command == ID_TABLE_COLUMN_RIGHT, report);
        // The insertion returns nothing, so success is judged by finding the cell again, without a
        // reporter so that an error is not shown twice.
        return GetCurrentCell(selected, nullptr).IsValid();
    }
    if (command == ID_TABLE_ROW_ABOVE || command == ID_TABLE_ROW_BELOW)
    {
        InsertRowAtCaret(selected, command == ID_TABLE_ROW_BELOW, report);
        return GetCurrentCell(selected, nullptr).IsValid();
    }
    CHtmlCellWrap cell = GetCurrentCell(selected, report);
    CHtmlTableWrap table = cell.GetTable();
    if (!cell.IsValid() || !table.IsValid())
        return false;
    switch (command)
    {
    case ID_TABLE_MERGE:
        if (!cell.MergeWithRight(report))
        {
            if (report)
                report(kMsgNoRightNeighbour);
            return false;
        }
        return true;
    case ID_TABLE_DELETE_COLUMN:
        // The result is not used: whether the page changed is settled by the text comparison in
        // RunTableCommandOnPage.
        table.DeleteColumn(cell.GetColumnIndex());
        return true;
    case ID_TABLE_DELETE_ROW:
        return table.DeleteRow(cell.GetRowIndex(), report);
    case ID_TABLE_SPLIT:
        cell.SplitIntoTwoColumns();
        return true;
    default:
        return false;
    }
}

std::optional<std::wstring> RunTableCommandOnPage(const std::wstring& pageHtml, int command,
                                                  const Reporter& report)
{
    std::unique_ptr<plat::html::Document> doc = ParsePageText(pageHtml, L"about:blank");
    // A page the parser could not take in whole is never written back.
    if (!doc || !doc->Whole())
        return std::nullopt;
    Element selected = TakeMarkedElement(*doc, kSelectionMark);
    // Taken after the selection tag is gone and before the caret tag is set, so neither counts as
    // a change.
    const std::wstring before = DocumentHtml(*doc);
    // The current cell keeps the caret when it survives the command.
    CHtmlCellWrap cell = GetCurrentCell(selected, nullptr);
    if (cell.IsValid())
        cell.GetElement().SetAttribute(kCaretMark, L"caret");
    if (!RunTableCommand(selected, command, report))
        return std::nullopt;
    // This text still has the caret tag and is the one returned; the tag is removed below only for
    // the comparison.
    std::wstring after = DocumentHtml(*doc);
    if (cell.IsValid())
    {
        // Compare without the caret tag: only a real change reloads the page.
        for (Element& e : doc->All())
            e.RemoveAttribute(kCaretMark);
        if (DocumentHtml(*doc) == before)
            return std::nullopt;
    }
    return after;
}

} // namespace editor::tables
