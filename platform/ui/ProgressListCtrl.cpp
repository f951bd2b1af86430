/*
 * Keeps the text of the cells in a wxDataViewListCtrl and gives each column a renderer that draws
 * this text as words or as a bar. InsertTextColumn keeps m_renderers parallel to the columns, and
 * the row and cell methods take its size as the number of columns. The control passes a cell's
 * text to SetValue before Render; Draw turns it into a percentage and then into pixels with the
 * two free functions. GetProgress applies the same reading to the stored text, so it agrees with
 * the bar.
 */
#include "platform/ui/ProgressListCtrl.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>
#include <cwctype>

namespace plat::ui
{

int ProgressOfText(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    long value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
    {
        digits = true;
        // The cap at 1000 keeps a long run of digits from overflowing: "12345" goes 1, 12, 123,
        // 1000, 1000 and ends as 100.
        value = std::min(value * 10 + (text[i] - L'0'), 1000L);
    }
    // A sign is no digit, so "-5" gives 0; "37.9%" gives 37, as reading stops at the point.
    return digits ? static_cast<int>(std::min(value, 100L)) : 0;
}

int ProgressFillWidth(int width, int percent)
{
    if (width <= 0)
        return 0;
    // Rounds down: 37 percent of 50 pixels is 1850 / 100 = 18, and 99 percent is 49, so the bar is
    // full only at 100.
    return width * std::clamp(percent, 0, 100) / 100;
}

CProgressCellRenderer::CProgressCellRenderer()
    : wxDataViewCustomRenderer("string", wxDATAVIEW_CELL_INERT, wxALIGN_LEFT)
{
}

bool CProgressCellRenderer::SetValue(const wxVariant& value)
{
    m_text = value.GetString();
    return true;
}

bool CProgressCellRenderer::GetValue(wxVariant& value) const
{
    value = m_text;
    return true;
}

wxSize CProgressCellRenderer::GetSize() const
{
    // An empty cell is measured as "0%", so that its row still gets the height of a line.
    const wxSize text = GetTextExtent(m_text.empty() ? wxString("0%") : m_text);
    // A bar takes the whole width of its cell: with no width of its own the
    // cell is not narrowed to the text.
    if (m_bProgress)
        return wxSize(-1, text.y + 4);
    return text;
}

bool CProgressCellRenderer::Render(wxRect cell, wxDC* dc, int state)
{
    if (!m_bProgress)
    {
        RenderText(m_text, 0, cell, dc, state);
        return true;
    }
    Draw(*dc, cell, m_text.ToStdWstring(), (state & wxDATAVIEW_CELL_SELECTED) != 0);
    return true;
}

void CProgressCellRenderer::Draw(wxDC& dc, const wxRect& cell, const std::wstring& text,
                                 bool selected) const
{
    wxDCClipper clip(dc, cell);
    const wxColour textColour = wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                     : wxSYS_COLOUR_LISTBOXTEXT);
    // Render passes plain text to RenderText instead, so this branch serves direct callers of
    // Draw.
    if (!m_bProgress)
    {
        dc.SetTextForeground(textColour);
        dc.DrawLabel(text, cell, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        return;
    }
    // The bar leaves a margin of two pixels inside the cell.
    wxRect bar = cell;
    bar.Deflate(2);
    if (bar.width <= 0 || bar.height <= 0)
        return;
    const wxColour fill = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    // The bar's inside has the list's own colour, so that it stands out on a
    // selected row too.
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)));
    dc.DrawRectangle(bar);
    wxRect inner = bar;
    // One pixel less on each side keeps the fill off the border: a cell 100 wide has a bar of 96
    // with an inside of 94, so "50%" fills 47.
    inner.Deflate(1);
    const int filled = ProgressFillWidth(inner.width, ProgressOfText(text));
    if (filled > 0)
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(inner.x, inner.y, filled, inner.height);
    }
    if (m_bShowText && !text.empty())
    {
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT));
        dc.DrawLabel(text, bar, wxALIGN_CENTER);
    }
}

CProgressListCtrl::CProgressListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size)
    : wxDataViewListCtrl(parent, id, pos, size, wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES)
{
}

int CProgressListCtrl::InsertTextColumn(const std::wstring& header, int width)
{
    // The column takes ownership of the renderer and the control that of the column; m_renderers
    // only borrows the pointer.
    auto* renderer = new CProgressCellRenderer();
    // Read before the append, so the old count is the new column's number.
    const unsigned column = GetColumnCount();
    auto* col = new wxDataViewColumn(header, renderer, column, width, wxALIGN_LEFT,
                                     wxDATAVIEW_COL_RESIZABLE);
    AppendColumn(col, "string");
    m_renderers.push_back(renderer);
    return static_cast<int>(column);
}

bool CProgressListCtrl::InitProgressColumn(int column)
{
    if (column < 0 || column >= static_cast<int>(m_renderers.size()))
        return false;
    // Sets every renderer, not just the new one, so that the former progress column goes back to
    // text.
    for (size_t i = 0; i < m_renderers.size(); ++i)
        m_renderers[i]->SetProgressMode(static_cast<int>(i) == column);
    m_nProgressColumn = column;
    Refresh();
    return true;
}

void CProgressListCtrl::HideProgressPos(bool hidePos)
{
    for (CProgressCellRenderer* renderer : m_renderers)
        renderer->SetShowText(!hidePos);
    Refresh();
}

int CProgressListCtrl::InsertRow(int row)
{
    const int count = GetItemCount();
    // A number outside the list goes to the nearest end: with 3 rows, -1 becomes 0 and 9 becomes
    // 3, which appends.
    row = std::clamp(row, 0, count);
    // The list store needs exactly one value for each column.
    wxVector<wxVariant> values(m_renderers.size(), wxVariant(wxString()));
    if (row == count)
        AppendItem(values);
    else
        InsertItem(static_cast<unsigned>(row), values);
    return row;
}

bool CProgressListCtrl::SetItemText(int row, int column, const std::wstring& text)
{
    if (row < 0 || row >= GetItemCount() || column < 0 ||
        column >= static_cast<int>(m_renderers.size()))
        return false;
    SetTextValue(text, static_cast<unsigned>(row), static_cast<unsigned>(column));
    return true;
}

std::wstring CProgressListCtrl::GetItemText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(GetItemCount()) || column < 0 ||
        column >= static_cast<int>(m_renderers.size()))
        return {};
    return GetTextValue(static_cast<unsigned>(row), static_cast<unsigned>(column)).ToStdWstring();
}

int CProgressListCtrl::GetProgress(int row) const
{
    if (m_nProgressColumn < 0)
        return 0;
    // A row that does not exist gives an empty text and so 0.
    return ProgressOfText(GetItemText(row, m_nProgressColumn));
}

bool CProgressListCtrl::SetColumnHeader(int column, const std::wstring& text)
{
    if (column < 0 || column >= static_cast<int>(GetColumnCount()))
        return false;
    wxDataViewColumn* col = GetColumn(static_cast<unsigned>(column));
    // Taken before the title is set and put back after it, so that a width the user dragged
    // survives.
    const int width = col->GetWidth();
    col->SetTitle(text);
    col->SetWidth(width);
    return true;
}

} // namespace plat::ui
