/*
 * Checks the HTML that make() writes for RTF tables, its error messages and the copying of tables
 * and cell definitions. TableBuilder turns short row descriptions into table rows whose cells are
 * matched by order with definitions kept in the builder, so a builder has to live as long as its
 * tables. Tests of the HTML compare the whole string, down to attribute order and line breaks.
 * Positions are in units of which 15 make a pixel.
 */
#include "kiln/rtf/table.h"

#include <gtest/gtest.h>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The cases fill this by position, so a new field belongs at the end; one placed earlier would
// shift the values of the existing cases.
struct CellSpec
{
    // An absolute edge, not a width: right edges of 1500 and 3000 make two columns of 1500 units,
    // 100 pixels each.
    int right;
    const char* text = "";
    int valign = table_cell_def::valign_top;
    // Starts a vertical merge; a cell below with merged set continues it and gets no td of its
    // own. In the "vertical merge" case one such cell makes rowspan=2.
    bool firstMerged = false;
    bool merged = false;
    const char* borders = ""; // any of "tblr"
};

struct RowSpec
{
    int left;
    std::vector<CellSpec> cells;
    int extraDefs = 0; // definitions without a cell
};

// Builds a table the way the converter does: the definition lists live
// outside the table and outlive it.
class TableBuilder
{
public:
    table Build(const std::vector<RowSpec>& rows)
    {
        table t;
        for (const RowSpec& r : rows)
        {
            // The row keeps a plain pointer to this element. emplace_back on a std::list leaves
            // earlier elements where they are, so rows already built stay valid; a vector could
            // move them.
            table_cell_defs& defs = m_defs.emplace_back();
            auto* row = new table_row;
            row->left = r.left;
            row->height = 0;
            row->cell_defs = &defs;
            for (const CellSpec& c : r.cells)
            {
                auto* def = new table_cell_def;
                def->right = c.right;
                def->valign = c.valign;
                def->first_merged = c.firstMerged;
                def->merged = c.merged;
                for (const char* b = c.borders; *b; b++)
                {
                    // A letter can only switch a flag on, so order and repeats do not matter:
                    // "rlt" sets right, left and top and leaves bottom as it was.
                    def->top_border |= *b == 't';
                    def->bottom_border |= *b == 'b';
                    def->left_border |= *b == 'l';
                    def->right_border |= *b == 'r';
                }
                defs.push_back(def);
                auto* cell = new table_cell;
                cell->text = c.text;
                row->cells.push_back(cell);
            }
            for (int i = 0; i < r.extraDefs; i++)
                defs.push_back(new table_cell_def);
            t.push_back(row);
        }
        // The returned rows still point into m_defs. Callers declare the builder before the table
        // so that the table is destroyed first.
        return t;
    }

private:
    std::list<table_cell_defs> m_defs;
};

const std::string kTop = " valign=top";

TEST(RtfTable, MakesTheHtmlOfATable)
{
    struct Case
    {
        const char* name;
        std::vector<RowSpec> rows;
        std::string html;
    };
    // Widths are edge differences divided by 15 with the fraction dropped: 1520 gives 101, and a
    // span from -108 to 1500 gives 1608 / 15 = 107. The row of height 0 carries the column widths,
    // and cells below refer to that grid through colspan.
    const std::vector<Case> cases = {
        {"one row of two cells",
         {{0, {{1500, "A"}, {3000, "B"}}}},
         "<table border=0 width=200 style=\"margin-left:0;border-collapse: collapse;\">"
         "<tr height=0><td width=100></td><td width=100></td></tr>\n"
         "<tr><td valign=top>A</td><td valign=top>B</td></tr></table>"},
        {"empty text and other alignments",
         {{0,
           {{1500, "", table_cell_def::valign_bottom}, {3000, "", table_cell_def::valign_center}}}},
         "<table border=0 width=200 style=\"margin-left:0;border-collapse: collapse;\">"
         "<tr height=0><td width=100></td><td width=100></td></tr>\n"
         "<tr><td valign=bottom>&nbsp;</td><td>&nbsp;</td></tr></table>"},
        {"a row further left gives a margin and a filler cell",
         {{-108, {{1500, "A"}}}, {0, {{1500, "B"}}}},
         "<table border=0 width=107 style=\"margin-left:-7;border-collapse: collapse;\">"
         "<tr height=0><td width=7></td><td width=100></td></tr>\n"
         "<tr><td colspan=2 valign=top>A</td></tr>"
         "<tr><td colspan=1></td><td valign=top>B</td></tr></table>"},
        {"a wide cell spans the grid columns it covers",
         {{0, {{1500, "A"}, {3000, "B"}}}, {0, {{3000, "C"}}}},
         "<table border=0 width=200 style=\"margin-left:0;border-collapse: collapse;\">"
         "<tr height=0><td width=100></td><td width=100></td></tr>\n"
         "<tr><td valign=top>A</td><td valign=top>B</td></tr>"
         "<tr><td colspan=2 valign=top>C</td></tr></table>"},
        {"vertical merge",
         {{0, {{1500, "A", 0, true}, {3000, "B"}}},
          {0, {{1500, "", 0, false, true}, {3000, "C"}}},
          {0, {{1500, "D"}, {3000, "E"}}}},
         "<table border=0 width=200 style=\"margin-left:0;border-collapse: collapse;\">"
         "<tr height=0><td width=100></td><td width=100></td></tr>\n"
         "<tr><td rowspan=2 valign=top>A</td><td valign=top>B</td></tr>"
         "<tr><td valign=top>C</td></tr>"
         "<tr><td valign=top>D</td><td valign=top>E</td></tr></table>"},
        {"a merge that nothing continues still writes its row span",
         {{0, {{1500, "A", 0, true}}}},
         "<table border=0 width=100 style=\"margin-left:0;border-collapse: collapse;\">"
         "<tr height=0><td width=100></td></tr>\n"
         "<tr><td rowspan=1 valign=top>A</td></tr></table>"},
        {"widths are truncated to whole pixels",
         {{0, {{1520, "A"}}}},
         "<table border=0 width=101 style=\"margin-left:0;border-collapse: collapse;\">"
         "<tr height=0><td width=101></td></tr>\n"
         "<tr><td valign=top>A</td></tr></table>"},
        {"borders",
         {{0,
           {{1500, "A", 0, false, false, "tblr"},
            {3000, "B", 0, false, false, "rlt"},
            {4500, "C", 0, false, false, "b"}}}},
         "<table border=0 width=300 style=\"margin-left:0;border-collapse: collapse;\">"
         "<tr height=0><td width=100></td><td width=100></td><td width=100></td></tr>\n"
         "<tr><td style=\"border:1px solid black;\" valign=top>A</td>"
         "<td style=\"border-top:1px solid black;border-left:1px solid black;"
         "border-right:1px solid black;\" valign=top>B</td>"
         "<td style=\"border-bottom:1px solid black;\" valign=top>C</td></tr></table>"},
        // The merged cell B keeps its left border only if A, its neighbour in
        // the rows examined, has a right border; the right side likewise.
        {"a merged cell takes side borders from its neighbours",
         {{0,
           {{1500, "A", 0, false, false, ""},
            {3000, "B", 0, true, false, "tblr"},
            {4500, "C", 0, false, false, "l"}}},
          {0, {{1500, "D"}, {3000, "", 0, false, true}, {4500, "E"}}}},
         "<table border=0 width=300 style=\"margin-left:0;border-collapse: collapse;\">"
         "<tr height=0><td width=100></td><td width=100></td><td width=100></td></tr>\n"
         "<tr><td valign=top>A</td>"
         "<td style=\"border-bottom:1px solid black;border-top:1px solid black;"
         "border-right:1px solid black;\" rowspan=2 valign=top>B</td>"
         "<td style=\"border-left:1px solid black;\" valign=top>C</td></tr>"
         "<tr><td valign=top>D</td><td valign=top>E</td></tr></table>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TableBuilder builder;
        table t = builder.Build(c.rows);
        EXPECT_EQ(t.make(), c.html);
    }
}

// Empty rows go before the grid is worked out: the left edge of -1500 in the last one would
// otherwise bring a margin of -100. make() removes them from the table itself, which is why the
// size is 1 afterwards.
TEST(RtfTable, RowsWithoutCellsAreDropped)
{
    TableBuilder builder;
    table t = builder.Build({{0, {}}, {0, {{1500, "A"}}}, {-1500, {}}});
    EXPECT_EQ(t.make(), "<table border=0 width=100 style=\"margin-left:0;border-collapse: "
                        "collapse;\"><tr height=0><td width=100></td></tr>\n"
                        "<tr><td valign=top>A</td></tr></table>");
    EXPECT_EQ(t.size(), 1u);
}

TEST(RtfTable, InconsistentRowsThrow)
{
    struct Case
    {
        const char* name;
        std::vector<RowSpec> rows;
        const char* message;
    };
    // Rows without cells are dropped first, so a table made up of them ends in the same message as
    // an empty one. The last case puts a consistent row ahead of the bad one, so checking only the
    // first row would not be enough.
    const Case cases[] = {
        {"no rows", {}, "No CellDefs!"},
        {"only rows without cells", {{0, {}}, {0, {}}}, "No CellDefs!"},
        {"more definitions than cells",
         {{0, {{1500, "A"}, {3000, "B"}}, 1}},
         "Number of Cells and number of CellDefs are unequal!"},
        {"a later row is inconsistent",
         {{0, {{1500, "A"}}}, {0, {{1500, "A"}}, 2}},
         "Number of Cells and number of CellDefs are unequal!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TableBuilder builder;
        table t = builder.Build(c.rows);
        try
        {
            t.make();
            ADD_FAILURE() << "no exception";
        }
        catch (const std::logic_error& e)
        {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(RtfTable, ARowWithoutItsDefinitionsThrows)
{
    table t;
    auto* row = new table_row;
    row->left = 0;
    // The cell is needed: without it the row would be dropped and the exception would come from
    // the empty table instead.
    row->cells.push_back(new table_cell);
    t.push_back(row);
    EXPECT_THROW(t.make(), std::logic_error);
}

TEST(RtfTable, ExtremeEdgesDoNotOverflow)
{
    TableBuilder builder;
    // The width is 2147483647 + 2147483648 = 4294967295 units, which would wrap to -1 in a 32-bit
    // int. Divided by 15 it is exactly 286331153; the left edge gives -143165576, its fraction cut
    // toward zero.
    table t = builder.Build({{-2147483647 - 1, {{2147483647, "A"}}}});
    EXPECT_EQ(t.make(), "<table border=0 width=286331153 style=\"margin-left:-143165576;"
                        "border-collapse: collapse;\"><tr height=0><td width=286331153></td>"
                        "</tr>\n<tr><td valign=top>A</td></tr></table>");
}

TEST(RtfTable, CopiesAreDeep)
{
    TableBuilder builder;
    table original = builder.Build({{0, {{1500, "A"}, {3000, "B"}}}});
    {
        // The inner block destroys both copies before the last checks, so cells shared with the
        // original would show up there as changed or freed text.
        table copy(original);
        ASSERT_EQ(copy.size(), 1u);
        EXPECT_NE(copy[0], original[0]);
        EXPECT_NE(copy[0]->cells[0], original[0]->cells[0]);
        EXPECT_EQ(copy[0]->cell_defs, original[0]->cell_defs); // not owned by rows
        copy[0]->cells[0]->text = "changed";
        table assigned;
        assigned = copy;
        EXPECT_EQ(assigned[0]->cells[0]->text, "changed");
    }
    EXPECT_EQ(original[0]->cells[0]->text, "A");
    EXPECT_EQ(original.make().find("changed"), std::string::npos);
}

TEST(RtfTable, CopiedCellDefinitionKeepsItsOwnActiveBorder)
{
    killing_ptr_vector<table_cell_def> defs;
    auto* def = new table_cell_def;
    def->left_border = true;
    // active_border points into its own object. A plain member copy would leave the new definition
    // pointing at the border of the old one, and the write through the copy below would clear the
    // original's left border.
    def->active_border = &def->left_border;
    defs.push_back(def);
    killing_ptr_vector<table_cell_def> copy(defs);
    EXPECT_EQ(copy[0]->active_border, &copy[0]->left_border);
    *copy[0]->active_border = false;
    EXPECT_TRUE(def->left_border);
}

} // namespace
