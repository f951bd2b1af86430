// Printing a table of text cells (a report list, or a text as one column
// without headers) on pages: a page header with the title and the page
// number, the column headers on every page, then the rows, each cell's text
// wrapped to its column. A row taller than a page goes on over the next ones.
// The same printout serves the print dialog, printing without a dialog and
// the print preview.
//
// Thread rules: UI thread only.
#pragma once

#include <wx/print.h>

#include <string>
#include <vector>

namespace plat::ui
{

struct PrintColumn
{
    std::wstring header;
    // The width on screen; the columns share the page's width in these proportions.
    int width = 100;
};

struct PrintTable
{
    std::wstring title;
    // No column headers when every header is empty.
    std::vector<PrintColumn> columns;
    std::vector<std::vector<std::wstring>> rows;
    // Lines between the rows and the columns (a text prints without them).
    bool grid = true;
};

// A piece of a row on a page: lines [firstLine, endLine) of row `row`.
struct PrintSlice
{
    int row;
    int firstLine;
    int endLine;
};

// Puts rows of `rowLines[i]` lines (at least 1 each) on pages of
// `linesPerPage` lines: whole rows while they fit, a row that does not fit
// on what is left of a page starts the next page, and a row taller than a
// page is cut at line ends. At least one page, empty when there are no rows.
std::vector<std::vector<PrintSlice>> PaginateRows(const std::vector<int>& rowLines,
                                                  int linesPerPage);

class CTablePrintout : public wxPrintout
{
public:
    explicit CTablePrintout(PrintTable table);

    void OnPreparePrinting() override;
    bool OnPrintPage(int page) override;
    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

    const PrintTable& Table() const { return m_table; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // The rows that begin on `page` (1-based).
    std::vector<int> RowsStartingOn(int page) const;

private:
    void Layout();
    // The page's width and height in screen pixels at real size.
    wxSize LogicalPageSize() const;

    PrintTable m_table;
    wxFont m_font;
    wxFont m_bold;
    int m_lineHeight = 0;
    int m_margin = 0;
    wxSize m_page;
    std::vector<int> m_columnWidths;
    // Each row's cells, wrapped to their columns.
    std::vector<std::vector<std::vector<std::wstring>>> m_cells;
    std::vector<std::vector<std::wstring>> m_headerCells;
    int m_headerLines = 0;
    std::vector<std::vector<PrintSlice>> m_pages;
};

// The print settings the program's windows share while it runs: the
// printer, paper and choices the user made last.
wxPrintData& ProgramPrintData();

// What the user is told when a print or a preview cannot be made.
inline constexpr const wchar_t* kPrintFailedText = L"打印失败：无法使用打印机";
inline constexpr const wchar_t* kPrintPreviewCaption = L"打印预览";

// How a print went.
enum class PrintResult
{
    Printed,
    Cancelled,
    Failed,
};

// Prints `table` through the print dialog (`prompt`) or at once on the
// printer that `data` names, or else on the default printer; with no printer
// to print on, the dialog asks. The data keeps the user's choices for the
// next print.
PrintResult PrintTableOnPrinter(wxWindow* parent, const PrintTable& table, bool prompt,
                                wxPrintData& data);
// The print preview of `table` in a frame of its own over `parent` (which it
// keeps disabled while it is open); null when the preview cannot be made.
wxFrame* PreviewTable(wxWindow* parent, const PrintTable& table, const wxString& caption,
                      wxPrintData& data);

} // namespace plat::ui
