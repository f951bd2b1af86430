/*
 * Checks the HTML made for a new table, how it takes the place of a marker in the page's text, and
 * how property values travel between an element and the strings of CellProps and TableProps. The
 * property tests read an element, write the same values back and then write changed ones, because
 * the two directions must agree: a pixel length loses its px when read and gets it again when
 * written.
 */
#include <gtest/gtest.h>

#include "folivo/engine/page/PageCleanup.h"
#include "folivo/editor/tables/TableInsert.h"
#include "folivo/editor/tables/TableProperties.h"

using namespace editor;
using namespace editor::tables;

TEST(TableInsert, TableHtmlAndTheMarker)
{
    EXPECT_EQ(BuildTableHtml(2, 2),
              L"<TABLE border=1 cellpadding=3><TR><TD><DIV>&nbsp;</DIV></TD><TD><DIV>&nbsp;</DIV></TD></TR>"
              L"<TR><TD><DIV>&nbsp;</DIV></TD><TD><DIV>&nbsp;</DIV></TD></TR></TABLE>");
    // A count of zero or less gives an empty string, not a table without rows or cells.
    EXPECT_EQ(BuildTableHtml(0, 3), L"");
    EXPECT_EQ(BuildTableHtml(2, 0), L"");
    EXPECT_EQ(BuildTableHtml(-1, 2), L"");

    const std::wstring marker = kInsertionMarker;
    EXPECT_EQ(marker.size(), 27u);
    // Digits, capitals and underscores are never escaped in HTML, so the marker can be found again
    // as plain text after passing through a page.
    for (wchar_t c : marker)
        EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || c == L'_');

    EXPECT_EQ(ReplaceInsertionMarker(L"<div>a" + marker + L"b</div>", L"<b>x</b>"),
              L"<div>a<b>x</b>b</div>");
    // Without the marker there is no result at all, which a caller can tell from a changed page.
    EXPECT_FALSE(ReplaceInsertionMarker(L"<div>ab</div>", L"<b>x</b>").has_value());
    // The inserted HTML keeps its own attributes, whatever the page.
    std::optional<std::wstring> page = ReplaceInsertionMarker(L"<body>" + marker + L"</body>", kFixedTableHtml);
    ASSERT_TRUE(page.has_value());
    auto doc = ParsePageText(*page, L"about:blank");
    std::vector<plat::html::Element> tables = doc->ByTagName(L"TABLE");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].GetAttribute(L"bordercolor"), L"#0033FF");
    EXPECT_EQ(doc->ByTagName(L"TD").size(), 6u);
}

TEST(TableProperties, CellValuesShownAndWrittenBack)
{
    auto doc = ParsePageText(
        L"<table><tr><td style=\"color: red; width: 120px\" bgcolor=\"#ff0000\">a</td></tr></table>",
        L"about:blank");
    plat::html::Element cell = doc->ByTagName(L"TD")[0];
    CellProps p = ReadCellProps(cell);
    EXPECT_EQ(p.width, L"120");
    EXPECT_EQ(p.height, L"");
    EXPECT_EQ(p.background, L"#ff0000");

    WriteCellProps(cell, p); // OK without a change
    EXPECT_EQ(GetStyleProperty(cell.StyleCssText(), L"width"), L"120px");
    EXPECT_EQ(GetStyleProperty(cell.StyleCssText(), L"color"), L"red");

    p.width = L"50%";
    p.height = L"30";
    p.background = L"";
    // A bare number gets px (30 becomes 30px), a percentage stays as typed, and an empty
    // background removes the bgcolor attribute instead of leaving it empty.
    WriteCellProps(cell, p);
    EXPECT_EQ(GetStyleProperty(cell.StyleCssText(), L"width"), L"50%");
    EXPECT_EQ(GetStyleProperty(cell.StyleCssText(), L"height"), L"30px");
    EXPECT_FALSE(cell.HasAttribute(L"bgcolor"));

    p.width = L"";
    p.height = L"";
    WriteCellProps(cell, p); // emptied fields clear the properties
    EXPECT_EQ(cell.StyleCssText(), L"color: red;");
}

TEST(TableProperties, TableDefaultsRulesAndBorderColour)
{
    // A missing rules attribute and a value outside the four, such as groups, both read as
    // kRulesAll, and the value's case does not matter. The first row shows the defaults of a bare
    // table: border 0, spacing 2, padding 1.
    const struct
    {
        const wchar_t* table;
        int rules;
        const wchar_t* border;
        const wchar_t* spacing;
        const wchar_t* padding;
        const wchar_t* borderColor;
    } cases[] = {
        {L"<table>", kRulesAll, L"0", L"2", L"1", L""},
        {L"<table rules=groups border=3 cellspacing=0 cellpadding=5 bordercolor=#00ff0a>", kRulesAll,
         L"3", L"0", L"5", L"#00FF0A"},
        {L"<table rules=ROWS>", kRulesRows, L"0", L"2", L"1", L""},
        {L"<table rules=cols>", kRulesCols, L"0", L"2", L"1", L""},
        {L"<table rules=none>", kRulesNone, L"0", L"2", L"1", L""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.table, c.table + wcslen(c.table)));
        auto doc = ParsePageText(std::wstring(c.table) + L"<tr><td>a</td></tr></table>", L"about:blank");
        plat::html::Element table = doc->ByTagName(L"TABLE")[0];
        TableProps p = ReadTableProps(table);
        EXPECT_EQ(p.rules, c.rules);
        EXPECT_EQ(p.border, c.border);
        EXPECT_EQ(p.cellSpacing, c.spacing);
        EXPECT_EQ(p.cellPadding, c.padding);
        EXPECT_EQ(p.borderColor, c.borderColor);
        WriteTableProps(table, p);
        // The kRules constants index this array, so they have to run from 0 to 3 in this order.
        // Writing makes defaults explicit: a bare table ends up with rules "all" and cellspacing
        // "2".
        static const wchar_t* const kValues[] = {L"all", L"rows", L"cols", L"none"};
        EXPECT_EQ(table.GetAttribute(L"rules"), kValues[c.rules]);
        EXPECT_EQ(table.GetAttribute(L"bordercolor"), c.borderColor);
        EXPECT_EQ(table.GetAttribute(L"cellspacing"), c.spacing);
    }

    auto doc = ParsePageText(L"<table style=\"width:80%;height:40px\"><tr><td>a</td></tr></table>",
                             L"about:blank");
    plat::html::Element table = doc->ByTagName(L"TABLE")[0];
    TableProps p = ReadTableProps(table);
    EXPECT_EQ(p.width, L"80%");
    EXPECT_EQ(p.height, L"40");
    p.rules = 7; // never written: only the four rules values are
    p.width = L"300";
    WriteTableProps(table, p);
    // The bad rules number is dropped alone; the new width is still written by the same call.
    EXPECT_FALSE(table.HasAttribute(L"rules"));
    EXPECT_EQ(GetStyleProperty(table.StyleCssText(), L"width"), L"300px");
    EXPECT_EQ(GetStyleProperty(table.StyleCssText(), L"height"), L"40px");
}
