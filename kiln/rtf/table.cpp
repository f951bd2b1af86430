#include "kiln/rtf/table.h"

#include <algorithm>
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

    // Left edges and row spans.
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
            if (!def.first_merged)
                continue;
            int span = 1;
            for (size_t below = r + 1; below < size(); below++)
            {
                const table_row& next = *(*this)[below];
                bool continues = false;
                if (next.cell_defs)
                {
                    for (const table_cell_def* d : *next.cell_defs)
                    {
                        if (d->right == def.right && d->merged)
                        {
                            continues = true;
                            break;
                        }
                    }
                }
                if (!continues)
                    break;
                span++;
            }
            row.cells[c]->rowspan = span;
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
                for (size_t rr = r; rr < last && rr < size(); rr++)
                {
                    const table_row& other = *(*this)[rr];
                    for (const table_cell_def* d : *other.cell_defs)
                    {
                        if (d->right == def.left)
                            left = left && d->right_border;
                        if (d->left == def.right)
                            right = right && d->left_border;
                    }
                }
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
