// Table structure over the page's HTML document (libxml2 nodes underneath).
#include "folivo/editor/tables/TableModel.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cwchar>

#include "folivo/engine/page/TextFunctions.h"
#include "platform/text/TextParts.h"

namespace editor::tables
{

// Edits tables by changing the document tree directly through thin wrappers for cell, row and
// table. Columns are counted from 0 by adding up the column spans in a row, so a column number and
// a cell's index differ once a cell is wide. The commands at the caret find the cell first, turn
// it into a row or column number and pass that to the table, which goes through its rows. Merging
// cells or deleting a row can leave columns in which no cell starts, and RemoveSpannedColumns then
// takes them out, using a grid that is built only for regular tables without row spans.
const wchar_t kMsgSpanningSelection[] = L"A selection spanning over multiple cells is not allowed.";
const wchar_t kMsgNoCell[] = L"Please set the cursor into a table cell!";
const wchar_t kMsgNoRightNeighbour[] = L"You can only combine cells which have a right neighbour.";
const wchar_t kMsgRowSpan[] = L"Cells which span over multiple rows are NOT supported !";
const wchar_t kMsgRowWidths[] = L"All rows must contain the same amount of columns!";

namespace
{

constexpr int kMaxColSpan = 1000;
constexpr int kMaxRowSpan = 65534;
const wchar_t kNewCellContent[] = L"&nbsp;";

// An empty reporter keeps a lookup silent, as when a caller only tests for a cell.
void Report(const Reporter& report, const wchar_t* message)
{
    if (report)
        report(message);
}

// Reads the leading digits only: "2x" gives 2, while missing, non-numeric or zero values give 1.
// The cut to `max` happens inside the loop, so a long row of digits cannot overflow.
int ReadSpan(const Element& e, const wchar_t* name, int max)
{
    const std::wstring text = plat::Trim(e.GetAttribute(name));
    if (text.empty() || text[0] < L'0' || text[0] > L'9')
        return 1;
    long value = 0;
    for (wchar_t c : text)
    {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + (c - L'0');
        if (value > max)
            return max;
    }
    return value < 1 ? 1 : static_cast<int>(value);
}

// A new element `tag` placed before `before`, after `after` or as the last
// child of `parent` (the first of them that is given).
Element NewElement(const Element& anchor, const char* tag, xmlNode* before, xmlNode* after,
                   xmlNode* parent)
{
    // The node is created for the anchor's document but belongs to no parent until one of the
    // calls below links it.
    xmlNode* node = xmlNewDocNode(anchor.Node()->doc, nullptr, reinterpret_cast<const xmlChar*>(tag),
                                  nullptr);
    if (before)
        xmlAddPrevSibling(before, node);
    else if (after)
        xmlAddNextSibling(after, node);
    else
        xmlAddChild(parent, node);
    return anchor.Owner()->Wrap(node);
}

// Looks at direct children only, so the rows of a table nested in a cell are not picked up.
std::vector<Element> ChildrenTagged(const Element& e, const wchar_t* tag)
{
    std::vector<Element> out;
    for (const Element& c : e.Children())
        if (c.TagName() == tag)
            out.push_back(c);
    return out;
}

} // namespace

// The search starts with the element itself and stops at the nearest match, so inside a nested
// table it finds the inner one. Empty when there is none.
Element FindAncestor(Element e, const std::wstring& tag)
{
    while (e && e.TagName() != tag)
        e = e.Parent();
    return e;
}

// Text between tags, even plain white space, is a node of its own in libxml2, so anything that is
// not an element is stepped over.
Element GetPrevSiblingElement(Element e)
{
    if (!e)
        return {};
    for (xmlNode* n = e.Node()->prev; n; n = n->prev)
        if (n->type == XML_ELEMENT_NODE)
            return e.Owner()->Wrap(n);
    return {};
}

Element GetNextSiblingElement(Element e)
{
    if (!e)
        return {};
    for (xmlNode* n = e.Node()->next; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return e.Owner()->Wrap(n);
    return {};
}

bool IsCell(Element e)
{
    if (!e)
        return false;
    const std::wstring tag = e.TagName();
    return tag == L"TD" || tag == L"TH";
}

// ---- cells -----------------------------------------------------------------

int CHtmlCellWrap::GetColSpan() const
{
    return m_e ? ReadSpan(m_e, L"colspan", kMaxColSpan) : 1;
}

// A span of 1 is stored as no attribute at all, which GetColSpan reads back as 1. Spans below 1
// are refused and leave the cell as it was.
bool CHtmlCellWrap::SetColSpan(int span)
{
    if (!m_e || span < 1)
        return false;
    if (span == 1)
        m_e.RemoveAttribute(L"colspan");
    else
        m_e.SetAttribute(L"colspan", std::to_wstring(span));
    return true;
}

int CHtmlCellWrap::GetRowSpan() const
{
    return m_e ? ReadSpan(m_e, L"rowspan", kMaxRowSpan) : 1;
}

CHtmlRowWrap CHtmlCellWrap::GetRow() const
{
    return CHtmlRowWrap(FindAncestor(m_e, L"TR"));
}

CHtmlTableWrap CHtmlCellWrap::GetTable() const
{
    return CHtmlTableWrap(FindAncestor(m_e, L"TABLE"));
}

// Adds the spans of the cells to the left: after cells of span 2 and 1 the column is 3. Row spans
// reaching down from rows above are not counted.
int CHtmlCellWrap::GetColumnIndex() const
{
    int column = 0;
    for (CHtmlCellWrap c(GetPrevSiblingElement(m_e)); c.IsValid();
         c = CHtmlCellWrap(GetPrevSiblingElement(c.m_e)))
        column += c.GetColSpan();
    return column;
}

int CHtmlCellWrap::GetRowIndex() const
{
    return GetRow().GetRowIndex();
}

// Replaces the whole content and wraps it in one DIV, which MergeWithRight takes off again before
// joining two cells.
bool CHtmlCellWrap::SetContent(const std::wstring& html)
{
    return m_e && m_e.SetInnerHtml(L"<DIV>" + html + L"</DIV>");
}

void CHtmlCellWrap::SplitIntoTwoColumns()
{
    if (!m_e)
        return;
    // Position and span are read before the insertion, since the steps below need the values of
    // the undivided cell.
    const int row = GetRowIndex();
    const int column = GetColumnIndex();
    const int span = GetColSpan();
    // Column + span is the cell's right edge, so this adds a new cell there and does not widen a
    // neighbour.
    CHtmlCellWrap added = GetRow().InsertCellAtColumn(column + span);
    // A cell of span 1 has no width to share, so the table gains a column and the cell covering
    // this column in every other row grows by one to keep the rows equally wide.
    if (span == 1)
    {
        CHtmlTableWrap table = GetTable();
        const int rows = table.GetRowCount();
        for (int r = 0; r < rows; ++r)
        {
            if (r == row)
                continue;
            CHtmlCellWrap other = table.GetCellAt(r, column, true);
            if (other.IsValid())
                other.SetColSpan(other.GetColSpan() + 1);
        }
    }
    else
    {
        // A wide cell shares its own columns and the other rows stay as they are: span 5 becomes 2
        // and 3.
        SetColSpan(span / 2);
        added.SetColSpan(span - span / 2);
    }
}

bool CHtmlCellWrap::MergeWithRight(const Reporter& report)
{
    CHtmlCellWrap right(GetNextSiblingElement(m_e));
    if (!m_e || !right.IsValid())
        return false;
    // Both contents are read before the right cell is removed. Each loses its outer DIV because
    // SetContent puts a single one around the joined text.
    std::wstring a = StripAffix(StripOuterTag(m_e.InnerHtml(), L"DIV"), L"&nbsp;", true);
    std::wstring b = StripAffix(StripOuterTag(right.m_e.InnerHtml(), L"DIV"), L"&nbsp;", false);
    SetContent(a + L"&nbsp;" + b);
    SetColSpan(GetColSpan() + right.GetColSpan());
    right.m_e.Remove(true);
    // The merge may leave a column in which no cell starts. In a table of 2 x 2, merging the first
    // row changes nothing more, but once the second row is merged too, column 1 is covered
    // everywhere and both cells go back to span 1.
    GetTable().RemoveSpannedColumns(report);
    return true;
}

// ---- rows ------------------------------------------------------------------

CHtmlTableWrap CHtmlRowWrap::GetTable() const
{
    return CHtmlTableWrap(FindAncestor(m_e, L"TABLE"));
}

// The index follows the order of GetRows, not the source. It is -1 when the row has no table or is
// not among its rows.
int CHtmlRowWrap::GetRowIndex() const
{
    const std::vector<Element> rows = GetTable().GetRows();
    auto at = std::find(rows.begin(), rows.end(), m_e);
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

std::vector<Element> CHtmlRowWrap::GetCells() const
{
    std::vector<Element> out;
    if (m_e)
        for (const Element& c : m_e.Children())
            if (IsCell(c))
                out.push_back(c);
    return out;
}

CHtmlCellWrap CHtmlRowWrap::GetCell(int index) const
{
    const std::vector<Element> cells = GetCells();
    if (index < 0 || index >= static_cast<int>(cells.size()))
        return {};
    return CHtmlCellWrap(cells[index]);
}

// Without `covering` only a cell that starts exactly at the column is returned. With it, the last
// cell starting before the column will do: for spans 2 and 1, column 1 gives the first cell. A row
// that ends before the column then gives its last cell.
CHtmlCellWrap CHtmlRowWrap::GetCellAtColumn(int column, bool covering) const
{
    int position = 0;
    CHtmlCellWrap previous;
    for (const Element& e : GetCells())
    {
        CHtmlCellWrap cell(e);
        if (position > column)
            break;
        if (position == column)
            return cell;
        previous = cell;
        position += cell.GetColSpan();
    }
    return covering ? previous : CHtmlCellWrap();
}

// An index equal to the number of cells appends; anything outside that range returns an empty
// wrapper.
CHtmlCellWrap CHtmlRowWrap::InsertCell(int index)
{
    if (!m_e)
        return {};
    const std::vector<Element> cells = GetCells();
    if (index < 0 || index > static_cast<int>(cells.size()))
        return {};
    xmlNode* before = index < static_cast<int>(cells.size()) ? cells[index].Node() : nullptr;
    // Appending goes right after the last cell; only a row without cells takes the new one as a
    // plain child.
    xmlNode* after = !before && !cells.empty() ? cells.back().Node() : nullptr;
    CHtmlCellWrap cell(NewElement(m_e, "td", before, after, m_e.Node()));
    cell.SetContent(kNewCellContent);
    return cell;
}

// A column inside a wide cell widens that cell instead of adding one, so the result may be an
// existing cell. For spans 2 and 1, column 2 adds a cell between them, column 1 widens the first
// to 3, and column 3 or beyond appends.
CHtmlCellWrap CHtmlRowWrap::InsertCellAtColumn(int column)
{
    int position = 0;
    int index = 0;
    for (const Element& e : GetCells())
    {
        CHtmlCellWrap cell(e);
        const int span = cell.GetColSpan();
        if (position == column)
            return InsertCell(index);
        if (position < column && column < position + span)
        {
            cell.SetColSpan(span + 1);
            return cell;
        }
        position += span;
        ++index;
    }
    return InsertCell(index);
}

// The result tells DeleteColumn what became of the row, since removing its last cell can take the
// row and even the table with it.
CHtmlRowWrap::Removal CHtmlRowWrap::RemoveColumn(int column)
{
    int position = 0;
    for (const Element& e : GetCells())
    {
        CHtmlCellWrap cell(e);
        const int span = cell.GetColSpan();
        if (span == 1 && position == column)
        {
            Element gone = e;
            gone.Remove(true);
            if (GetCellCount() > 0)
                return Removal::CellRemoved;
            // A row without cells goes; its table goes with its last row.
            // Only empty things are removed, so no other row's text is lost.
            CHtmlTableWrap table = GetTable();
            // The table had to be looked up before this, because a row taken out of the tree no
            // longer leads to it.
            m_e.Remove(true);
            if (table.IsValid() && table.GetRowCount() == 0)
            {
                table.Remove();
                return Removal::TableRemoved;
            }
            return Removal::RowRemoved;
        }
        // A wide cell keeps its content and only loses one column, whichever of its columns is
        // being removed.
        if (span > 1 && position <= column && column < position + span)
        {
            cell.SetColSpan(span - 1);
            return Removal::Narrowed;
        }
        position += span;
    }
    return Removal::NotCovered;
}

// ---- tables ----------------------------------------------------------------

std::vector<Element> CHtmlTableWrap::GetRows() const
{
    // Rows come back in display order: THEAD, then body, then TFOOT, even if the foot stands
    // earlier in the source. Rows placed directly in the table count as body. Every row index in
    // these classes refers to this order.
    std::vector<Element> head, body, foot;
    if (!m_e)
        return {};
    for (const Element& c : m_e.Children())
    {
        const std::wstring tag = c.TagName();
        if (tag == L"TR")
            body.push_back(c);
        else if (tag == L"THEAD" || tag == L"TBODY" || tag == L"TFOOT")
        {
            std::vector<Element>& into = tag == L"THEAD" ? head : tag == L"TFOOT" ? foot : body;
            for (const Element& r : ChildrenTagged(c, L"TR"))
                into.push_back(r);
        }
    }
    head.insert(head.end(), body.begin(), body.end());
    head.insert(head.end(), foot.begin(), foot.end());
    return head;
}

CHtmlRowWrap CHtmlTableWrap::GetRow(int index) const
{
    const std::vector<Element> rows = GetRows();
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return {};
    return CHtmlRowWrap(rows[index]);
}

// The first row alone sets the width; BuildSpanGrid is where the others are checked against it.
int CHtmlTableWrap::GetColumnCount() const
{
    CHtmlRowWrap row = GetRow(0);
    int width = 0;
    for (const Element& e : row.GetCells())
        width += CHtmlCellWrap(e).GetColSpan();
    return width;
}

CHtmlCellWrap CHtmlTableWrap::GetCellAt(int row, int column, bool covering) const
{
    CHtmlRowWrap r = GetRow(row);
    return r.IsValid() ? r.GetCellAtColumn(column, covering) : CHtmlCellWrap();
}

// A cell's span is stored at the column where it starts, and the columns it covers stay 0: spans 2
// and 1 give 2, 0, 1. `grid` is written only on success. A table without rows or columns fails
// without a message.
bool CHtmlTableWrap::BuildSpanGrid(SpanGrid& grid, const Reporter& report) const
{
    const std::vector<Element> rows = GetRows();
    const int columns = GetColumnCount();
    if (rows.empty() || columns == 0)
        return false;
    SpanGrid out;
    out.rows = static_cast<int>(rows.size());
    out.columns = columns;
    out.spans.assign(static_cast<size_t>(out.rows) * columns, 0);
    for (int r = 0; r < out.rows; ++r)
    {
        int position = 0;
        for (const Element& e : CHtmlRowWrap(rows[r]).GetCells())
        {
            CHtmlCellWrap cell(e);
            // Columns are found by adding up spans within one row, which cannot account for a cell
            // reaching in from above.
            if (cell.GetRowSpan() > 1)
            {
                Report(report, kMsgRowSpan);
                return false;
            }
            // This test keeps the write below inside the row's own part of the grid. A last cell
            // that runs over the edge is caught after the loop: with 3 columns, spans 2 and 2 end
            // at 4.
            if (position >= columns)
            {
                Report(report, kMsgRowWidths);
                return false;
            }
            out.spans[static_cast<size_t>(r) * columns + position] = cell.GetColSpan();
            position += cell.GetColSpan();
        }
        if (position != columns)
        {
            Report(report, kMsgRowWidths);
            return false;
        }
    }
    grid = std::move(out);
    return true;
}

CHtmlRowWrap CHtmlTableWrap::InsertRow(int index, int count)
{
    if (!m_e)
        return {};
    // The width is read before the new row exists, because a row inserted at index 0 would itself
    // become the first row and count as 0 columns.
    if (count < 0)
        count = GetColumnCount();
    const std::vector<Element> rows = GetRows();
    if (index < 0 || index > static_cast<int>(rows.size()))
        return {};
    Element tr;
    // The new row is placed beside an existing one and so lands in the same section, such as THEAD
    // or TBODY.
    if (index < static_cast<int>(rows.size()))
        tr = NewElement(m_e, "tr", rows[index].Node(), nullptr, nullptr);
    else if (!rows.empty())
        tr = NewElement(m_e, "tr", nullptr, rows.back().Node(), nullptr);
    else
    {
        std::vector<Element> bodies = ChildrenTagged(m_e, L"TBODY");
        tr = NewElement(m_e, "tr", nullptr, nullptr,
                        bodies.empty() ? m_e.Node() : bodies.back().Node());
    }
    CHtmlRowWrap row(tr);
    for (int i = 0; i < count; ++i)
        row.InsertCell(0);
    return row;
}

// Each row decides for itself, so one may gain a cell while another widens the cell that covers
// the column.
void CHtmlTableWrap::InsertColumn(int column)
{
    for (const Element& r : GetRows())
        CHtmlRowWrap(r).InsertCellAtColumn(column);
}

bool CHtmlTableWrap::DeleteColumn(int column)
{
    bool all = true;
    // The loop runs over a list taken beforehand, so rows that disappear on the way do not disturb
    // it.
    for (const Element& r : GetRows())
    {
        const CHtmlRowWrap::Removal removal = CHtmlRowWrap(r).RemoveColumn(column);
        if (removal == CHtmlRowWrap::Removal::TableRemoved)
        {
            // The row removed the table through a wrapper of its own, so this one must drop its
            // element as well.
            m_e = Element();
            return all;
        }
        if (removal == CHtmlRowWrap::Removal::NotCovered)
            all = false;
    }
    return all;
}

// The row's removal stands even if the clean-up afterwards reports an irregular table. A table
// left without rows is removed entirely.
bool CHtmlTableWrap::DeleteRow(int index, const Reporter& report)
{
    CHtmlRowWrap row = GetRow(index);
    if (!row.IsValid())
        return false;
    Element e = row.GetElement();
    e.Remove(true);
    if (GetRowCount() == 0)
        Remove();
    else
        RemoveSpannedColumns(report);
    return true;
}

void CHtmlTableWrap::RemoveSpannedColumns(const Reporter& report)
{
    SpanGrid grid;
    if (!BuildSpanGrid(grid, report))
        return;
    // Going from right to left keeps the columns still to be checked at the numbers they have in
    // the grid, which is not rebuilt. A column that is 0 in every row lies inside a wider cell
    // each time, so DeleteColumn only narrows cells here.
    for (int c = grid.columns - 1; c >= 0; --c)
    {
        bool covered = true;
        for (int r = 0; r < grid.rows && covered; ++r)
            covered = grid.At(r, c) == 0;
        if (covered)
            DeleteColumn(c);
    }
}

// Clearing the element makes a second call harmless and leaves the wrapper without rows.
void CHtmlTableWrap::Remove()
{
    if (m_e)
        m_e.Remove(true);
    m_e = Element();
}

// ---- at the caret ------------------------------------------------------------

CHtmlCellWrap GetCurrentCell(Element selected, const Reporter& report)
{
    const std::wstring tag = selected.TagName();
    // A selection held by one of these elements belongs to no single cell, so it is refused before
    // the search upwards, which could otherwise find the cell around a nested table.
    if (tag == L"TR" || tag == L"TBODY" || tag == L"TABLE")
    {
        Report(report, kMsgSpanningSelection);
        return {};
    }
    Element td = FindAncestor(selected, L"TD");
    if (!td)
    {
        Report(report, kMsgNoCell);
        return {};
    }
    return CHtmlCellWrap(td);
}

void InsertColumnAtCaret(Element selected, bool right, const Reporter& report)
{
    CHtmlCellWrap cell = GetCurrentCell(selected, report);
    if (!cell.IsValid())
        return;
    // For a cell at column 1 with span 2, left inserts at 1 and right at 3, past the whole cell.
    int column = cell.GetColumnIndex();
    if (right)
        column += cell.GetColSpan();
    cell.GetTable().InsertColumn(column);
}

void InsertRowAtCaret(Element selected, bool below, const Reporter& report)
{
    CHtmlCellWrap cell = GetCurrentCell(selected, report);
    if (!cell.IsValid())
        return;
    // The -1 lets InsertRow take the number of cells from the table's first row.
    cell.GetTable().InsertRow(cell.GetRowIndex() + (below ? 1 : 0), -1);
}

} // namespace editor::tables
