/*
 * Lays out a table for paper and sends it to a printer or a preview window. Layout measures the
 * page in screen pixels, shares its width among the columns, wraps each cell and has PaginateRows
 * cut the rows into slices. OnPrintPage then draws the slices of one page in the same units, so
 * Layout must have run first; OnPreparePrinting and GetPageInfo see to that. The two functions at
 * the end build the printouts from a table and take the printer settings from the caller's
 * wxPrintData.
 */
#include "platform/ui/TablePrintout.h"

#include "platform/ui/TextWrap.h"

#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/printdlg.h>

#include <gtk/gtkunixprint.h>

#include <algorithm>

namespace plat::ui
{

std::vector<std::vector<PrintSlice>> PaginateRows(const std::vector<int>& rowLines,
                                                  int linesPerPage)
{
    const int perPage = std::max(1, linesPerPage);
    // There is a page from the start, so a table without rows still prints its title and header.
    std::vector<std::vector<PrintSlice>> pages(1);
    int left = perPage;
    for (size_t row = 0; row < rowLines.size(); ++row)
    {
        // A row counts for at least one line; with none it would get no slice and vanish from the
        // print.
        const int lines = std::max(1, rowLines[row]);
        // A row that fits on a fresh page is not cut.
        if (lines > left && left < perPage && lines <= perPage)
        {
            pages.emplace_back();
            left = perPage;
        }
        for (int first = 0; first < lines;)
        {
            // A new page is opened only when a line is waiting for it, so a last page that is
            // exactly full is not followed by a blank one.
            if (left == 0)
            {
                pages.emplace_back();
                left = perPage;
            }
            const int take = std::min(left, lines - first);
            pages.back().push_back({static_cast<int>(row), first, first + take});
            first += take;
            left -= take;
        }
    }
    return pages;
}

namespace
{
// Room between a cell's edge and its text.
constexpr int kPad = 3;

// The result has at least one line, even for an empty text, so an empty cell still takes up a
// line.
std::vector<std::wstring> Lines(const std::wstring& wrapped)
{
    std::vector<std::wstring> lines(1);
    for (wchar_t c : wrapped)
    {
        if (c == L'\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

std::wstring PageNumberText(int page, int pages)
{
    return L"第 " + std::to_wstring(page) + L" 页，共 " + std::to_wstring(pages) + L" 页";
}
} // namespace

CTablePrintout::CTablePrintout(PrintTable table)
    : wxPrintout(table.title.empty() ? wxString(L"Folivo") : wxString(table.title)),
      m_table(std::move(table)),
      m_font(wxFontInfo(9).Family(wxFONTFAMILY_SWISS)),
      m_bold(wxFontInfo(9).Family(wxFONTFAMILY_SWISS).Bold())
{
}

// Scales the page by screen over printer resolution and drops fractions: 2480 x 3508 pixels at 300
// dpi become 793 x 1122 on a screen of 96 dpi.
wxSize CTablePrintout::LogicalPageSize() const
{
    int w = 0, h = 0, ppiScreenX = 0, ppiScreenY = 0, ppiX = 0, ppiY = 0;
    GetPageSizePixels(&w, &h);
    GetPPIScreen(&ppiScreenX, &ppiScreenY);
    GetPPIPrinter(&ppiX, &ppiY);
    if (w <= 0 || h <= 0 || ppiX <= 0 || ppiY <= 0 || ppiScreenX <= 0 || ppiScreenY <= 0)
        return wxSize(794, 1123); // A4 at 96 dpi
    // What MapScreenSizeToPage makes of the page: screen pixels at real size.
    return wxSize(static_cast<int>(static_cast<double>(w) * ppiScreenX / ppiX),
                  static_cast<int>(static_cast<double>(h) * ppiScreenY / ppiY));
}

void CTablePrintout::OnPreparePrinting()
{
    Layout();
}

void CTablePrintout::Layout()
{
    m_page = LogicalPageSize();
    int ppiScreenX = 0, ppiScreenY = 0;
    GetPPIScreen(&ppiScreenX, &ppiScreenY);
    // At 96 dpi this is 96 * 8 / 25 = 30 pixels, about 8 mm.
    m_margin = std::max(8, (ppiScreenY > 0 ? ppiScreenY : 96) * 8 / 25);

    // Measured on a screen bitmap: the page's logical units are screen
    // pixels, so the preview and the printer break the rows alike.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(m_font);
    // The 4 extra pixels are split when drawing: text starts 2 below the top of its line.
    m_lineHeight = dc.GetCharHeight() + 4;

    const int tableWidth = std::max(1, m_page.x - 2 * m_margin);
    int total = 0;
    for (const PrintColumn& c : m_table.columns)
        total += std::max(1, c.width);
    // Layout can run more than once on a printout, so each list is emptied before it is filled.
    m_columnWidths.clear();
    int used = 0;
    for (size_t i = 0; i < m_table.columns.size(); ++i)
    {
        // The given widths are only weights. Three columns of equal width on 700 pixels get 233,
        // 233 and, as the last takes what rounding left over, 234. The product is formed in long
        // long so that it does not overflow.
        int w = static_cast<int>(static_cast<long long>(tableWidth) *
                                 std::max(1, m_table.columns[i].width) / std::max(1, total));
        if (i + 1 == m_table.columns.size())
            w = tableWidth - used;
        m_columnWidths.push_back(std::max(1, w));
        used += w;
    }

    // Measures with the font set in `dc` at the time of the call, so the bold or plain font must
    // be selected before the cells are wrapped.
    auto wrap = [&](const std::wstring& text, size_t column)
    {
        const int width = std::max(1, m_columnWidths[column] - 2 * kPad);
        return Lines(WrapText(text, width,
                              [&](const std::wstring& piece)
                              { return dc.GetTextExtent(piece).GetWidth(); }));
    };

    m_headerCells.clear();
    m_headerLines = 0;
    dc.SetFont(m_bold);
    // One header with text is enough for a header row; when all are empty the row is left out and
    // takes no space.
    for (size_t c = 0; c < m_table.columns.size(); ++c)
        if (!m_table.columns[c].header.empty())
            m_headerLines = 1;
    if (m_headerLines)
        for (size_t c = 0; c < m_table.columns.size(); ++c)
        {
            m_headerCells.push_back(wrap(m_table.columns[c].header, c));
            m_headerLines =
                std::max(m_headerLines, static_cast<int>(m_headerCells.back().size()));
        }
    dc.SetFont(m_font);

    m_cells.clear();
    std::vector<int> rowLines;
    for (const auto& row : m_table.rows)
    {
        std::vector<std::vector<std::wstring>> cells;
        int lines = 1;
        for (size_t c = 0; c < m_table.columns.size(); ++c)
        {
            // A row with too few cells is filled up with empty ones, and cells beyond the last
            // column are ignored.
            cells.push_back(wrap(c < row.size() ? row[c] : std::wstring(), c));
            lines = std::max(lines, static_cast<int>(cells.back().size()));
        }
        m_cells.push_back(std::move(cells));
        rowLines.push_back(lines);
    }
    // Title line, a gap, the header row, then the rows.
    const int body = m_page.y - 2 * m_margin - 2 * m_lineHeight - m_headerLines * m_lineHeight;
    // With a page 1123 high, a margin of 30, lines of 20 and one header line, the body is 1123 -
    // 60 - 40 - 20 = 1003, which holds 50 lines. A page too small for its body gives 0 or less,
    // which PaginateRows raises to 1.
    m_pages = PaginateRows(rowLines, body / std::max(1, m_lineHeight));
}

void CTablePrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    // The page range may be asked for before printing is prepared. An empty list means not laid
    // out yet, since pagination gives at least one page.
    if (m_pages.empty())
        Layout();
    *minPage = 1;
    *maxPage = PageCount();
    *pageFrom = 1;
    *pageTo = PageCount();
}

bool CTablePrintout::HasPage(int page)
{
    return page >= 1 && page <= PageCount();
}

std::vector<int> CTablePrintout::RowsStartingOn(int page) const
{
    std::vector<int> rows;
    // A row carried over from the page before has a firstLine above 0 and is left out, so each row
    // is listed for one page only.
    if (page >= 1 && page <= PageCount())
        for (const PrintSlice& s : m_pages[static_cast<size_t>(page - 1)])
            if (s.firstLine == 0)
                rows.push_back(s.row);
    return rows;
}

bool CTablePrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc || !HasPage(page))
        return false;
    // From here one drawing unit is one screen pixel, as in Layout; without this the measured
    // widths and heights would not fit the page.
    MapScreenSizeToPage();
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc->SetTextForeground(*wxBLACK);
    dc->SetPen(wxPen(*wxBLACK, 1));

    const int left = m_margin;
    const int width = m_page.x - 2 * m_margin;
    int y = m_margin;

    // The title and the page number.
    dc->SetFont(m_bold);
    const wxString number = PageNumberText(page, PageCount());
    const int numberWidth = dc->GetTextExtent(number).GetWidth();
    // A long title is cut off before it can run into the page number.
    dc->SetClippingRegion(left, y, std::max(1, width - numberWidth - 2 * kPad), m_lineHeight);
    dc->DrawText(m_table.title, left, y + 2);
    dc->DestroyClippingRegion();
    dc->DrawText(number, left + width - numberWidth, y + 2);
    // One line for the title and one for the gap, the same two that Layout takes off the body.
    y += 2 * m_lineHeight;

    // Draws lines `first` up to `end` of a row's cells at the current y and moves y below them.
    // Cells with fewer lines stay blank at the bottom, and a slice of a divided row gets a grid
    // line under it too.
    auto drawRow = [&](const std::vector<std::vector<std::wstring>>& cells, int first, int end)
    {
        const int height = (end - first) * m_lineHeight;
        int x = left;
        for (size_t c = 0; c < m_columnWidths.size(); ++c)
        {
            dc->SetClippingRegion(x, y, m_columnWidths[c], height);
            if (c < cells.size())
                for (int line = first; line < end && line < static_cast<int>(cells[c].size());
                     ++line)
                    dc->DrawText(cells[c][static_cast<size_t>(line)], x + kPad,
                                 y + (line - first) * m_lineHeight + 2);
            // Must be lifted before the next cell, because wx intersects a new clipping region
            // with the one in force.
            dc->DestroyClippingRegion();
            x += m_columnWidths[c];
        }
        y += height;
        if (m_table.grid)
            dc->DrawLine(left, y, left + width, y);
    };

    const int tableTop = y;
    if (m_table.grid)
        dc->DrawLine(left, y, left + width, y);
    if (m_headerLines)
    {
        // The grey ground is painted before the header text, and without a pen so that it has no
        // outline; the black pen is then restored for the grid lines.
        dc->SetBrush(wxBrush(wxColour(230, 230, 230)));
        dc->SetPen(*wxTRANSPARENT_PEN);
        dc->DrawRectangle(left, y, width, m_headerLines * m_lineHeight);
        dc->SetPen(wxPen(*wxBLACK, 1));
        dc->SetFont(m_bold);
        drawRow(m_headerCells, 0, m_headerLines);
    }
    dc->SetFont(m_font);
    for (const PrintSlice& s : m_pages[static_cast<size_t>(page - 1)])
        drawRow(m_cells[static_cast<size_t>(s.row)], s.firstLine, s.endLine);

    if (!m_table.grid)
        return true;
    // The column lines from the top of the table to its last row on this page.
    int x = left;
    dc->DrawLine(x, tableTop, x, y);
    for (int w : m_columnWidths)
    {
        x += w;
        dc->DrawLine(x, tableTop, x, y);
    }
    return true;
}

namespace
{
// Carries the search in and out through GTK's user data pointer, as a plain C callback can capture
// nothing.
struct PrinterSearch
{
    std::string wanted;
    std::string found;
};

// The printer to print on without a dialog: `wanted` when it is there, else
// the default printer; "" when there is neither. Only real printers count:
// GTK waits for ever on a virtual one (print to file) or on a name it does
// not find.
std::string PrinterForDirectPrint(const std::string& wanted)
{
    PrinterSearch search{wanted, {}};
    // The final TRUE makes GTK wait until the listing is over, so the result is complete on return
    // and `search`, a local, outlives the callbacks.
    gtk_enumerate_printers(
        [](GtkPrinter* printer, gpointer data) -> gboolean
        {
            auto* s = static_cast<PrinterSearch*>(data);
            if (gtk_printer_is_virtual(printer))
                return FALSE;
            const std::string name = gtk_printer_get_name(printer);
            if (!s->wanted.empty() && name == s->wanted)
            {
                // Replaces a default printer found earlier, and TRUE ends the listing. After the
                // default printer alone it goes on, because the wanted one may still come.
                s->found = name;
                return TRUE;
            }
            if (gtk_printer_is_default(printer) && s->found.empty())
                s->found = name;
            return FALSE;
        },
        &search, nullptr, TRUE);
    return search.found;
}
} // namespace

// One set of printer settings, made at the first call and shared by everyone who asks for it while
// the program runs.
wxPrintData& ProgramPrintData()
{
    static wxPrintData data;
    return data;
}

PrintResult PrintTableOnPrinter(wxWindow* parent, const PrintTable& table, bool prompt,
                                wxPrintData& data)
{
    if (!prompt)
    {
        // Without a printer to go to, the user picks one in the dialog.
        const std::string printer = PrinterForDirectPrint(data.GetPrinterName().utf8_string());
        if (printer.empty())
            prompt = true;
        else
            data.SetPrinterName(wxString::FromUTF8(printer));
    }
    wxPrintDialogData dialogData(data);
    wxPrinter printer(&dialogData);
    CTablePrintout printout(table);
    bool printed = false;
    {
        // A failure is told by the caller, not by the toolkit's log window.
        wxLogNull quiet;
        printed = printer.Print(parent, &printout, prompt);
    }
    if (printed)
    {
        // The printer worked on its own copy, so what the user chose in the dialog reaches the
        // caller only here, after a print that succeeded.
        data = printer.GetPrintDialogData().GetPrintData();
        return PrintResult::Printed;
    }
    return wxPrinter::GetLastError() == wxPRINTER_CANCELLED ? PrintResult::Cancelled
                                                             : PrintResult::Failed;
}

wxFrame* PreviewTable(wxWindow* parent, const PrintTable& table, const wxString& caption,
                      wxPrintData& data)
{
    // The second printout is the one the preview's print button prints.
    auto* preview = new wxPrintPreview(new CTablePrintout(table), new CTablePrintout(table), &data);
    if (!preview->IsOk())
    {
        // The preview owns both printouts and frees them with itself.
        delete preview;
        return nullptr;
    }
    wxSize size(800, 700);
    if (parent)
        size = parent->GetSize();
    // The frame takes over the preview and deletes it when it closes, so nothing is freed here.
    auto* frame = new wxPreviewFrame(preview, parent, caption, wxDefaultPosition, size);
    frame->Centre();
    // Builds the canvas and the control bar, and so must come before Show.
    frame->Initialize();
    frame->Show();
    return frame;
}

} // namespace plat::ui
