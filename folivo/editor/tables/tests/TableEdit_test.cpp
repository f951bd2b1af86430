/*
 * Runs table commands on pages given as HTML text and checks the page text that comes back. An
 * attribute marks the element under the caret, RunTableCommandOnPage takes the page with a command
 * id, and the tests parse its answer again to look at the tables. Shape boils a parsed page down
 * to a short string, so the first test can set a command beside its expected table. The second
 * test looks inside a new cell, and the third sweeps the commands over irregular tables to see
 * that text survives. An empty optional from a command means the page was left alone.
 */
#include <gtest/gtest.h>

#include "folivo/engine/page/PageCleanup.h"
#include "folivo/engine/page/TextFunctions.h"
#include "folivo/editor/tables/TableEdit.h"
#include "platform/codepage/CodePage.h"
#include "platform/text/TextParts.h"

using namespace editor;
using namespace editor::tables;

namespace
{

// The shape of every table of a page, in document order: tables split by
// " || ", rows by " | ", cells by ","; a cell is its text ("_" for a blank
// cell, "[T]" for one holding a table) with "*n" for a span of n.
std::wstring Shape(plat::html::Document& doc)
{
    std::wstring out;
    // The lookup by tag name also returns tables nested in cells, so an inner table gets an entry
    // of its own after the outer one, as in "[T],y || i | _".
    for (const plat::html::Element& t : doc.ByTagName(L"TABLE"))
    {
        if (!out.empty())
            out += L" || ";
        std::wstring rows;
        for (const plat::html::Element& r : CHtmlTableWrap(t).GetRows())
        {
            // The separator depends on what was written before, so a leading row without cells
            // leaves no trace: if the first row has lost its one cell and the second holds c and
            // d, the shape reads "c,d", just as if the first row were gone.
            if (!rows.empty())
                rows += L" | ";
            std::wstring cells;
            for (const plat::html::Element& c : CHtmlRowWrap(r).GetCells())
            {
                if (!cells.empty())
                    cells += L",";
                std::wstring text;
                // A cell holding a table loses its own text here, since InnerText would bring in
                // the inner cells' text as well. The tag is sought in capitals, the way InnerHtml
                // writes tag names.
                if (c.InnerHtml().find(L"<TABLE") != std::wstring::npos)
                    text = L"[T]";
                else
                    text = plat::Trim(c.InnerText());
                // A cell made by a command holds a no-break space in a DIV. The tests expect "_"
                // for it, so the trimming has to remove that space too.
                if (text.empty())
                    text = L"_";
                cells += text;
                const int span = CHtmlCellWrap(c).GetColSpan();
                if (span > 1)
                    cells += L"*" + std::to_wstring(span);
            }
            rows += cells;
        }
        out += rows;
    }
    return out;
}

std::wstring ShapeOfPage(const std::wstring& html)
{
    auto doc = ParsePageText(html, L"about:blank");
    return Shape(*doc);
}

std::wstring Page(const std::wstring& body)
{
    return L"<html><head></head><body>" + body + L"</body></html>";
}

} // namespace

// Each case: a page whose caret element carries the selection mark, one
// command, then the tables' shape afterwards (or unchanged) and the message.
TEST(TableEdit, CommandsAtTheCaret)
{
    // Cells that span a new or removed column have to follow it. With A spanning c and d, a column
    // put left of d falls inside A, which grows to A*3; deleting d's column brings A back to 1. In
    // a split, a becomes a and a blank cell, and c below widens to c*2. A spanning cell shares out
    // its span with the smaller part first, so 3 gives 1 and 2.
    const struct
    {
        const char* name;
        const wchar_t* body;
        // A merge joins the caret's cell with its right neighbour. A column in which no cell
        // starts any longer is then dropped: with ab*2 above d and e, merging d and e leaves one
        // column under ab, and both cells return to span 1.
        int command;
        // An empty string is not the same as nullptr: it stands for a page that did change and has
        // no table left, as after deleting the only row.
        const wchar_t* shape; // nullptr: the page is unchanged
        // Together with a shape, a message does not mean a refusal: the merge of a and b above a
        // shorter row is carried out, and kMsgRowWidths is given as well.
        const wchar_t* message;
    } cases[] = {
        {"column right of the top-left cell",
         L"<table><tr><td data-folivo-sel>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
         ID_TABLE_COLUMN_RIGHT, L"a,_,b | c,_,d", nullptr},
        {"column left next to a spanning cell widens it",
         L"<table><tr><td colspan=2>A</td></tr><tr><td>c</td><td data-folivo-sel>d</td></tr></table>",
         ID_TABLE_COLUMN_LEFT, L"A*3 | c,_,d", nullptr},
        {"column right at the end of a narrower row",
         L"<table><tr><td>a</td><td data-folivo-sel>b</td></tr><tr><td>c</td></tr></table>",
         ID_TABLE_COLUMN_RIGHT, L"a,b,_ | c,_", nullptr},
        {"row above the first row",
         L"<table><tr><td data-folivo-sel>a</td><td>b</td></tr></table>", ID_TABLE_ROW_ABOVE,
         L"_,_ | a,b", nullptr},
        {"row below the last row has the first row's width",
         L"<table><tr><td colspan=2>a</td><td>b</td></tr><tr><td>c</td><td>d</td><td data-folivo-sel>e</td></tr></table>",
         ID_TABLE_ROW_BELOW, L"a*2,b | c,d,e | _,_,_", nullptr},
        {"row below inside a body section",
         L"<table><tbody><tr><td data-folivo-sel>a</td></tr><tr><td>b</td></tr></tbody></table>",
         ID_TABLE_ROW_BELOW, L"a | _ | b", nullptr},
        {"deleting the only column removes the table",
         L"<div>x</div><table><tr><td data-folivo-sel>a</td></tr><tr><td>b</td></tr></table>",
         ID_TABLE_DELETE_COLUMN, L"", nullptr},
        {"deleting the only row removes the table",
         L"<table><tr><td data-folivo-sel>a</td><td>b</td></tr></table>", ID_TABLE_DELETE_ROW, L"", nullptr},
        {"deleting a column narrows a cell spanning it",
         L"<table><tr><td colspan=2>A</td></tr><tr><td>c</td><td data-folivo-sel>d</td></tr></table>",
         ID_TABLE_DELETE_COLUMN, L"A | c", nullptr},
        {"deleting a row tidies the columns it leaves spanned",
         L"<table><tr><td colspan=2>A</td><td>B</td></tr><tr><td data-folivo-sel>c</td><td>d</td><td>e</td></tr></table>",
         ID_TABLE_DELETE_ROW, L"A,B", nullptr},
        {"merge joins the texts with one blank and sums the spans",
         L"<table><tr><td data-folivo-sel><div>a&nbsp;</div></td><td><div>&nbsp;b</div></td><td>c</td></tr>"
         L"<tr><td>d</td><td>e</td><td>f</td></tr></table>",
         ID_TABLE_MERGE, L"a b*2,c | d,e,f", nullptr},
        {"a second merge frees a column that no cell starts in",
         L"<table><tr><td colspan=2>ab</td><td>c</td></tr><tr><td data-folivo-sel>d</td><td>e</td><td>f</td></tr></table>",
         ID_TABLE_MERGE, L"ab,c | d e,f", nullptr},
        {"merging the last cell of a row",
         L"<table><tr><td>a</td><td data-folivo-sel>b</td></tr></table>", ID_TABLE_MERGE, nullptr,
         kMsgNoRightNeighbour},
        {"splitting a single cell widens the other rows",
         L"<table><tr><td data-folivo-sel>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
         ID_TABLE_SPLIT, L"a,_,b | c*2,d", nullptr},
        {"splitting a cell of span 4 shares the span",
         L"<table><tr><td colspan=4 data-folivo-sel>a</td></tr><tr><td>1</td><td>2</td><td>3</td><td>4</td></tr></table>",
         ID_TABLE_SPLIT, L"a*2,_*2 | 1,2,3,4", nullptr},
        {"splitting a cell of span 3 gives 1 and 2",
         L"<table><tr><td colspan=3 data-folivo-sel>a</td></tr></table>", ID_TABLE_SPLIT, L"a,_*2",
         nullptr},
        {"a caret in a header cell",
         L"<table><tr><th data-folivo-sel>h</th></tr><tr><td>a</td></tr></table>", ID_TABLE_ROW_BELOW,
         nullptr, kMsgNoCell},
        {"a caret outside every table",
         L"<div data-folivo-sel>x</div><table><tr><td>a</td></tr></table>", ID_TABLE_DELETE_ROW, nullptr,
         kMsgNoCell},
        {"no element holds the selection",
         L"<table><tr><td>a</td></tr></table>", ID_TABLE_COLUMN_LEFT, nullptr, kMsgNoCell},
        {"a selection across cells",
         L"<table><tr data-folivo-sel><td>a</td><td>b</td></tr></table>", ID_TABLE_MERGE, nullptr,
         kMsgSpanningSelection},
        {"the innermost table of a nested one",
         L"<table><tr><td>x<table><tr><td data-folivo-sel>i</td></tr></table></td><td>y</td></tr></table>",
         ID_TABLE_ROW_BELOW, L"[T],y || i | _", nullptr},
        {"a merge in a table of uneven rows stays done",
         L"<table><tr><td data-folivo-sel>a</td><td>b</td><td>c</td></tr><tr><td>d</td></tr></table>",
         ID_TABLE_MERGE, L"a b*2,c | d", kMsgRowWidths},
        {"a row deletion beside a row span stays done",
         L"<table><tr><td rowspan=2>a</td><td>b</td></tr><tr><td data-folivo-sel>c</td></tr><tr><td>d</td><td>e</td></tr></table>",
         ID_TABLE_DELETE_ROW, L"a,b | d,e", kMsgRowSpan},
        {"a row span past the table's end",
         L"<table><tr><td rowspan=9 data-folivo-sel>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
         ID_TABLE_MERGE, L"a b*2 | c,d", kMsgRowSpan},
        {"deleting a column of uneven rows keeps the other rows' text",
         L"<table><tr><td data-folivo-sel>a</td></tr><tr><td>b</td><td>c</td><td>d</td></tr></table>",
         ID_TABLE_DELETE_COLUMN, L"c,d", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::wstring page = Page(c.body);
        std::vector<std::wstring> messages;
        std::optional<std::wstring> after = RunTableCommandOnPage(
            page, c.command, [&](const std::wstring& m) { messages.push_back(m); });
        if (c.shape)
        {
            // The next lines dereference the optional, so a missing result ends the whole test
            // here, remaining cases included.
            ASSERT_TRUE(after.has_value());
            EXPECT_EQ(ShapeOfPage(*after), c.shape);
            EXPECT_EQ(after->find(kSelectionMark), std::wstring::npos);
        }
        else
            EXPECT_FALSE(after.has_value());
        if (c.message)
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.message);
        }
        else
            EXPECT_TRUE(messages.empty()) << messages.front();
    }
}

TEST(TableEdit, NewCellsHoldABlankDivAndTheCaretStaysInItsCell)
{
    std::optional<std::wstring> after = RunTableCommandOnPage(
        Page(L"<table><tr><td data-folivo-sel>a</td></tr></table>"), ID_TABLE_COLUMN_RIGHT, nullptr);
    ASSERT_TRUE(after.has_value());
    auto doc = ParsePageText(*after, L"about:blank");
    std::vector<plat::html::Element> cells = doc->ByTagName(L"TD");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(plat::Trim(cells[1].InnerHtml()), L"<DIV>&nbsp;</DIV>");
    // The result tells where the caret belongs by kCaretMark with the value "caret". It must sit
    // on the cell that carried the selection mark, not on the new one to its right.
    EXPECT_EQ(cells[0].GetAttribute(kCaretMark), L"caret");
}

// Every command at every cell of tables of odd shapes: nothing crashes, and
// no text is lost except what a deletion takes away (its row, or for a
// column the cells the column held alone).
TEST(TableEdit, EveryCommandAtEveryCellOfOddTables)
{
    // Among the shapes are rows of different lengths, an empty row, spans running past the table
    // (rowspan 5 in two rows, colspan 99999), a colspan of 0, header cells and a nested table. The
    // last entry has no cells, so no command runs on it.
    const wchar_t* const tables[] = {
        L"<table><tr><td>a</td><td>b</td><td>c</td></tr><tr><td>d</td></tr><tr></tr><tr><td colspan=3>e</td></tr></table>",
        L"<table><tr><td rowspan=5>a</td><td>b</td></tr><tr><td colspan=2>c</td></tr></table>",
        L"<table><thead><tr><th>h</th><td>i</td></tr></thead><tbody><tr><td colspan=99999>j</td></tr></tbody>"
        L"<tfoot><tr><td>k</td><td>l</td></tr></tfoot></table>",
        L"<table><tr><td>a<table><tr><td>n</td><td colspan=0>m</td></tr></table></td><td>b</td></tr></table>",
        L"<table><tr><td>a</td><!-- note --> text <td>b</td><span>s</span><td>c</td></tr></table>",
        L"<table></table><table><tr></tr></table>",
    };
    const int commands[] = {ID_TABLE_MERGE,    ID_TABLE_COLUMN_LEFT, ID_TABLE_COLUMN_RIGHT,
                            ID_TABLE_ROW_ABOVE, ID_TABLE_ROW_BELOW,  ID_TABLE_DELETE_COLUMN,
                            ID_TABLE_DELETE_ROW,      ID_TABLE_SPLIT};
    for (size_t t = 0; t < std::size(tables); ++t)
    {
        const wchar_t* table = tables[t];
        auto probe = ParsePageText(Page(table), L"about:blank");
        const size_t cells = probe->ByTagName(L"TD").size() + probe->ByTagName(L"TH").size();
        for (size_t n = 0; n < cells; ++n)
            for (int command : commands)
            {
                // Each run needs a fresh document: the mark set below stays in it, and a reused
                // one would gather marks from cell to cell.
                auto doc = ParsePageText(Page(table), L"about:blank");
                std::vector<plat::html::Element> all = doc->All();
                std::vector<plat::html::Element> tagged;
                for (const plat::html::Element& e : all)
                    if (IsCell(e))
                        tagged.push_back(e);
                SCOPED_TRACE(testing::Message() << "table " << t << " cell " << n
                                                << " command " << command);
                // n is bounded by the TD and TH elements counted in the probe, so this index holds
                // as long as IsCell accepts both kinds.
                plat::html::Element cell = tagged[n];
                cell.SetAttribute(kSelectionMark, L"1");
                // The texts that must survive the command.
                std::vector<std::wstring> kept;
                const plat::html::Element row = CHtmlCellWrap(cell).GetRow().GetElement();
                for (const plat::html::Element& e : tagged)
                {
                    const std::wstring text = plat::Trim(e.InnerText());
                    if (e.InnerHtml().find(L"<TABLE") != std::wstring::npos)
                        continue; // its own cells are checked
                    bool inRow = false;
                    // The climb starts at the cell itself and goes up through its parents, so
                    // cells of a table nested in the marked row count as part of that row;
                    // deleting the row takes them away too.
                    for (plat::html::Element up = e; up && !inRow; up = up.Parent())
                        inRow = up == row;
                    if (command == ID_TABLE_DELETE_ROW && inRow)
                        continue;
                    if (command == ID_TABLE_DELETE_COLUMN)
                        continue; // checked for a crash only
                    if (!text.empty() && text.find(L' ') == std::wstring::npos)
                        kept.push_back(text);
                }
                const std::wstring page = DocumentHtml(*doc);
                // No callback is given, although a caret in the header cell h is a case that has a
                // message, so the command has to manage without one. If it refuses, the unchanged
                // input is checked instead.
                std::optional<std::wstring> after = RunTableCommandOnPage(page, command, nullptr);
                const std::wstring result = after ? *after : page;
                auto check = ParsePageText(result, L"about:blank");
                // The search covers the whole body, so a text may turn up in another cell, as it
                // does after a merge. This works because the cells of one table hold different
                // letters; a repeated letter would hide a loss.
                const std::wstring text = check->Body().InnerText();
                for (const std::wstring& k : kept)
                    EXPECT_NE(text.find(k), std::wstring::npos) << plat::WideToUtf8(k);
            }
    }
}
