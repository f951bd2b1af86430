// Table structure over a parsed page: cells, rows and tables as small value
// wrappers around elements of the page's HTML document, and the editing
// operations the editor's table menu runs (insert, delete, merge, split).
// Columns are logical: a cell spanning n columns covers n of them, so tables
// with merged cells stay rectangular. Cells spanning several rows are refused
// by the operations that re-check the table's shape.
//
// Misuse is reported through a Reporter with a fixed English text; the editor
// shows it in an error box, the tests collect it.
//
// Thread rules: works on one document of the caller's thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/html/HtmlDocument.h"

namespace editor::tables
{

using plat::html::Element;
using Reporter = std::function<void(const std::wstring& message)>;

// The misuse messages.
extern const wchar_t kMsgSpanningSelection[];
extern const wchar_t kMsgNoCell[];
extern const wchar_t kMsgNoRightNeighbour[];
extern const wchar_t kMsgRowSpan[];
extern const wchar_t kMsgRowWidths[];

// Element navigation shared by the editing operations.
// The element itself or its nearest ancestor whose upper-case tag is `tag`.
Element FindAncestor(Element e, const std::wstring& tag);
// The nearest preceding/following sibling that is an element (text and
// comments are passed over).
Element GetPrevSiblingElement(Element e);
Element GetNextSiblingElement(Element e);
// True for TD and TH.
bool IsCell(Element e);

class CHtmlRowWrap;
class CHtmlTableWrap;

class CHtmlCellWrap
{
public:
    CHtmlCellWrap() = default;
    // Valid only over a TD or TH.
    explicit CHtmlCellWrap(Element e) : m_e(IsCell(e) ? e : Element()) {}
    bool IsValid() const { return static_cast<bool>(m_e); }
    Element GetElement() const { return m_e; }

    // Spans: 1 when missing or unreadable; at most 1000 columns (as browsers
    // read it), so a hostile span cannot make the shape check huge.
    int GetColSpan() const;
    bool SetColSpan(int span);
    int GetRowSpan() const;

    CHtmlRowWrap GetRow() const;
    CHtmlTableWrap GetTable() const;
    // The cell's logical column: the spans of the cells before it in its row.
    int GetColumnIndex() const;
    int GetRowIndex() const;
    // The content becomes "<DIV>" + html + "</DIV>".
    bool SetContent(const std::wstring& html);

    // A new cell right after this one; a single-column cell widens the cells
    // at its column in the other rows, a wider one shares its span.
    void SplitIntoTwoColumns();
    // Joins the right neighbour's content and span into this cell, then tidies
    // the table's columns; false (nothing changed) without a right neighbour.
    bool MergeWithRight(const Reporter& report);

private:
    Element m_e;
};

class CHtmlRowWrap
{
public:
    CHtmlRowWrap() = default;
    explicit CHtmlRowWrap(Element e) : m_e(e && e.TagName() == L"TR" ? e : Element()) {}
    bool IsValid() const { return static_cast<bool>(m_e); }
    Element GetElement() const { return m_e; }

    CHtmlTableWrap GetTable() const;
    // Position among all rows of the table (every section).
    int GetRowIndex() const;
    std::vector<Element> GetCells() const;
    int GetCellCount() const { return static_cast<int>(GetCells().size()); }
    CHtmlCellWrap GetCell(int index) const;
    // The cell starting at `column`; with `covering`, else the cell whose span
    // covers it (or the row's last cell when the row is narrower).
    CHtmlCellWrap GetCellAtColumn(int column, bool covering) const;
    // A new cell holding "<DIV>&nbsp;</DIV>" at physical `index` (the row's
    // cell count appends it).
    CHtmlCellWrap InsertCell(int index);
    // A new cell where `column` starts, or the spanning cell widened by one.
    CHtmlCellWrap InsertCellAtColumn(int column);

    enum class Removal
    {
        NotCovered, // no cell of the row covers the column
        Narrowed,   // a spanning cell lost one column
        CellRemoved,
        RowRemoved,   // the row lost its last cell and went with it
        TableRemoved, // ... and it was the table's last row: the table went too
    };
    // Takes the column out of the row. The row (and its table) is freed when
    // it is left empty: no handle into them may be used afterwards.
    Removal RemoveColumn(int column);

private:
    Element m_e;
};

// The column spans of a regular table, row by row: the span of the cell that
// starts at (row, column), 0 where none starts.
struct SpanGrid
{
    int rows = 0;
    int columns = 0;
    std::vector<int> spans;
    int At(int r, int c) const { return spans[static_cast<size_t>(r) * columns + c]; }
};

class CHtmlTableWrap
{
public:
    CHtmlTableWrap() = default;
    explicit CHtmlTableWrap(Element e) : m_e(e && e.TagName() == L"TABLE" ? e : Element()) {}
    bool IsValid() const { return static_cast<bool>(m_e); }
    Element GetElement() const { return m_e; }

    // The table's own rows (header section first, then the body sections and
    // bare rows, then the footer), never those of a table inside a cell.
    std::vector<Element> GetRows() const;
    int GetRowCount() const { return static_cast<int>(GetRows().size()); }
    CHtmlRowWrap GetRow(int index) const;
    // The width of the first row; 0 without rows.
    int GetColumnCount() const;
    CHtmlCellWrap GetCellAt(int row, int column, bool covering) const;

    // True for a regular table (no row span above 1, every row as wide as
    // the first); a table without rows or columns gives false silently.
    bool BuildSpanGrid(SpanGrid& grid, const Reporter& report) const;
    // A row of `count` new single cells at `index` (negative count: the
    // column count); not valid when the index is out of range.
    CHtmlRowWrap InsertRow(int index, int count);
    void InsertColumn(int column);
    // True when every row lost the column. The table is freed when its last
    // column goes; a row left empty goes on its own (its neighbours' cells stay).
    bool DeleteColumn(int column);
    // Deletes the row, then the table when no row is left, else tidies the
    // columns. False when there is no such row.
    bool DeleteRow(int index, const Reporter& report);
    // Deletes every column in which no cell starts (spanning cells cover it in
    // every row), for a regular table.
    void RemoveSpannedColumns(const Reporter& report);
    // Removes the table with its content.
    void Remove();

private:
    Element m_e;
};

// The TD holding the selection's element `selected` (a TH is passed over);
// reports and gives an invalid cell when the selection spans cells or lies
// outside every TD.
CHtmlCellWrap GetCurrentCell(Element selected, const Reporter& report);

// The caret commands: a column left/right of the current cell, a row
// above/below it. Nothing happens (after the report) without a current cell.
void InsertColumnAtCaret(Element selected, bool right, const Reporter& report);
void InsertRowAtCaret(Element selected, bool below, const Reporter& report);

} // namespace editor::tables
