// A report list of text cells in which one column is drawn as a progress bar:
// the cell keeps its text (such as "37%"), and the bar is filled to the
// number the text starts with, 0 to 100. Rows and cells are addressed by
// number, as in a report list; every column holds text.
//
// Thread rules: UI thread only.
#pragma once

#include <wx/dataview.h>

#include <string>
#include <vector>

namespace plat::ui
{

// The percentage a progress cell's text stands for: the decimal number at its
// start (after blanks), held to 0..100; a text without one gives 0.
int ProgressOfText(const std::wstring& text);
// How many pixels of a bar `width` pixels wide are filled at `percent`.
int ProgressFillWidth(int width, int percent);

class CProgressCellRenderer;

class CProgressListCtrl : public wxDataViewListCtrl
{
public:
    // Grid lines and whole-row selection, one row selected at a time.
    CProgressListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);

    // Appends a left-aligned text column; returns its number.
    int InsertTextColumn(const std::wstring& header, int width);
    // Draws column `column` as progress bars (the other columns as text);
    // false for no such column.
    bool InitProgressColumn(int column);
    // true: the bars are drawn without the cell's text over them.
    void HideProgressPos(bool hidePos);
    int ProgressColumn() const { return m_nProgressColumn; }

    // A new row at `row` (0 is the top) with every cell empty; returns its number.
    int InsertRow(int row);
    bool SetItemText(int row, int column, const std::wstring& text);
    std::wstring GetItemText(int row, int column) const;
    // The percentage the row's progress cell shows; 0 without a progress column.
    int GetProgress(int row) const;
    // Sets a column's header text and keeps its width; false for no such column.
    bool SetColumnHeader(int column, const std::wstring& text);
    int GetRowCount() const { return GetItemCount(); }

private:
    std::vector<CProgressCellRenderer*> m_renderers;
    int m_nProgressColumn = -1;
};

// The renderer of every cell of the list: text, or in the progress column a
// bar with the text centred over it. Public so that the drawing can be tried
// on a bitmap.
class CProgressCellRenderer : public wxDataViewCustomRenderer
{
public:
    CProgressCellRenderer();

    void SetProgressMode(bool progress) { m_bProgress = progress; }
    void SetShowText(bool show) { m_bShowText = show; }
    bool IsProgressMode() const { return m_bProgress; }

    bool SetValue(const wxVariant& value) override;
    bool GetValue(wxVariant& value) const override;
    wxSize GetSize() const override;
    bool Render(wxRect cell, wxDC* dc, int state) override;

    // Draws `text` into `cell` as this renderer draws a cell.
    void Draw(wxDC& dc, const wxRect& cell, const std::wstring& text, bool selected) const;

private:
    wxString m_text;
    bool m_bProgress = false;
    bool m_bShowText = true;
};

} // namespace plat::ui
