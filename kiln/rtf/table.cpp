#include "kiln/rtf/table.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

template class killing_ptr_vector<table_row>;
template class killing_ptr_vector<table_cell>;
template class killing_ptr_vector<table_cell_def>;

namespace
{

const int kTwipsPerPixel = 15;

// Edges come straight from the document, so differences are taken in 64 bits.
std::string Px(long long twips)
{
    return std::to_string(twips / kTwipsPerPixel);
}

size_t DefCount(const table_row& row)
{
    return row.cell_defs ? row.cell_defs->size() : 0;
}

// Rows by edge: for each edge value, the sorted row numbers where something
// holds of a cell definition at that edge. Lets a merged cell ask about the
// rows below it without walking them cell by cell.
typedef std::map<int, std::vector<size_t>> rows_by_edge;

void AddRow(rows_by_edge& rows, int edge, size_t row)
{
    std::vector<size_t>& list = rows[edge];
    if (list.empty() || list.back() != row)
        list.push_back(row);
}

// Whether any row of [first, last) is listed for edge.
bool AnyRowIn(const rows_by_edge& rows, int edge, size_t first, size_t last)
{
    auto found = rows.find(edge);
    if (found == rows.end())
        return false;
    auto it = std::lower_bound(found->second.begin(), found->second.end(), first);
    return it != found->second.end() && *it < last;
}

// The index of value among the sorted points, or -1.
long long PointIndex(const std::vector<int>& points, int value)
{
    auto it = std::lower_bound(points.begin(), points.end(), value);
    if (it == points.end() || *it != value)
        return -1;
    return it - points.begin();
}

} // namespace

table_cell_def::table_cell_def(const table_cell_def& other)
{
    *this = other;
}

table_cell_def& table_cell_def::operator=(const table_cell_def& other)
{
    top_border = other.top_border;
    bottom_border = other.bottom_border;
    left_border = other.left_border;
    right_border = other.right_border;
    right = other.right;
    left = other.left;
    merged = other.merged;
    first_merged = other.first_merged;
    valign = other.valign;
    active_border = nullptr;
    if (other.active_border == &other.top_border)
        active_border = &top_border;
    else if (other.active_border == &other.bottom_border)
        active_border = &bottom_border;
    else if (other.active_border == &other.left_border)
        active_border = &left_border;
    else if (other.active_border == &other.right_border)
        active_border = &right_border;
    return *this;
}

table::table() = default;
table::table(const table& other) = default;
table& table::operator=(const table& other) = default;
table::~table() = default;

std::string table::make()
{
    std::set<int> pointSet;
    for (auto it = begin(); it != end();)
    {
        table_row* row = *it;
        if (row->cells.empty())
        {
            delete row;
            it = erase(it);
            continue;
        }
        pointSet.insert(row->left);
        if (row->cell_defs)
        {
            for (const table_cell_def* def : *row->cell_defs)
                pointSet.insert(def->right);
        }
        ++it;
    }
    if (pointSet.empty())
        throw std::logic_error("No CellDefs!");
    const std::vector<int> points(pointSet.begin(), pointSet.end());

    std::string html =
        "<table border=0 width=" + Px(static_cast<long long>(points.back()) - points.front()) +
        " style=\"margin-left:" + Px(points.front()) + ";border-collapse: collapse;\">";
    html += "<tr height=0>";
    for (size_t i = 1; i < points.size(); i++)
    {
        html += "<td width=" + Px(static_cast<long long>(points[i]) - points[i - 1]) + "></td>";
    }
    html += "</tr>\n";

    // Left edges, and for every edge the rows that continue a merge there.
    rows_by_edge mergedRows;
    for (size_t r = 0; r < size(); r++)
    {
        table_row& row = *(*this)[r];
        if (row.cells.size() != DefCount(row))
            throw std::logic_error("Number of Cells and number of CellDefs are unequal!");
        table_cell_defs& defs = *row.cell_defs;
        for (size_t c = 0; c < defs.size(); c++)
        {
            table_cell_def& def = *defs[c];
            def.left = c == 0 ? row.left : defs[c - 1]->right;
            if (def.merged)
                AddRow(mergedRows, def.right, r);
        }
    }
    // For each listed row, the last row of the unbroken run it belongs to.
    std::map<int, std::vector<size_t>> runEnds;
    for (const auto& [edge, rows] : mergedRows)
    {
        std::vector<size_t>& ends = runEnds[edge];
        ends.resize(rows.size());
        for (size_t i = rows.size(); i-- > 0;)
            ends[i] = i + 1 < rows.size() && rows[i + 1] == rows[i] + 1 ? ends[i + 1] : rows[i];
    }
    // Row spans: from a first merged cell down to the last row that continues
    // the merge without a break.
    for (size_t r = 0; r < size(); r++)
    {
        table_row& row = *(*this)[r];
        table_cell_defs& defs = *row.cell_defs;
        for (size_t c = 0; c < defs.size(); c++)
        {
            const table_cell_def& def = *defs[c];
            if (!def.first_merged)
                continue;
            size_t span = 1;
            auto found = mergedRows.find(def.right);
            if (found != mergedRows.end())
            {
                const std::vector<size_t>& rows = found->second;
                auto it = std::lower_bound(rows.begin(), rows.end(), r + 1);
                if (it != rows.end() && *it == r + 1)
                    span = runEnds[def.right][static_cast<size_t>(it - rows.begin())] - r + 1;
            }
            row.cells[c]->rowspan = static_cast<int>(std::min<size_t>(span, INT_MAX));
        }
    }

    // The rows where a side border of a merged cell breaks off: a cell whose
    // right edge is e without a right border, or whose left edge is e without
    // a left border.
    rows_by_edge noRightBorder;
    rows_by_edge noLeftBorder;
    for (size_t r = 0; r < size(); r++)
    {
        for (const table_cell_def* d : *(*this)[r]->cell_defs)
        {
            if (!d->right_border)
                AddRow(noRightBorder, d->right, r);
            if (!d->left_border)
                AddRow(noLeftBorder, d->left, r);
        }
    }

    for (size_t r = 0; r < size(); r++)
    {
        table_row& row = *(*this)[r];
        table_cell_defs& defs = *row.cell_defs;
        html += "<tr>";
        long long leftIndex = PointIndex(points, row.left);
        if (leftIndex < 0)
            throw std::logic_error("No row.left point!");
        if (leftIndex > 0)
            html += "<td colspan=" + std::to_string(leftIndex) + "></td>";
        long long previous = leftIndex;
        for (size_t c = 0; c < row.cells.size(); c++)
        {
            const table_cell& cell = *row.cells[c];
            const table_cell_def& def = *defs[c];
            long long rightIndex = PointIndex(points, def.right);
            if (rightIndex < 0)
                throw std::logic_error("No celldef.right point!");
            long long colspan = rightIndex - previous;
            previous = rightIndex;
            if (def.merged)
                continue;

            bool top = def.top_border;
            bool bottom = def.bottom_border;
            bool left = def.left_border;
            bool right = def.right_border;
            if (def.first_merged)
            {
                // A merged cell keeps a side border only where the cells beside
                // it agree, or the border would break off half way down.
                size_t last = r + static_cast<size_t>(cell.rowspan > 0 ? cell.rowspan : 1) - 1;
                if (AnyRowIn(noRightBorder, def.left, r, last))
                    left = false;
                if (AnyRowIn(noLeftBorder, def.right, r, last))
                    right = false;
            }
            std::string borders;
            if (top && bottom && left && right)
                borders = "border:1px solid black;";
            else
            {
                if (bottom)
                    borders += "border-bottom:1px solid black;";
                if (top)
                    borders += "border-top:1px solid black;";
                if (left)
                    borders += "border-left:1px solid black;";
                if (right)
                    borders += "border-right:1px solid black;";
            }

            html += "<td";
            if (!borders.empty())
                html += " style=\"" + borders + "\"";
            if (colspan > 1)
                html += " colspan=" + std::to_string(colspan);
            if (def.first_merged)
                html += " rowspan=" + std::to_string(cell.rowspan);
            if (def.valign == table_cell_def::valign_top)
                html += " valign=top";
            else if (def.valign == table_cell_def::valign_bottom)
                html += " valign=bottom";
            html += ">";
            html += cell.text.empty() ? std::string("&nbsp;") : cell.text;
            html += "</td>";
        }
        html += "</tr>";
    }
    html += "</table>";
    return html;
}
