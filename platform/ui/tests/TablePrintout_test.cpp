// Printing a table: how rows go onto pages, and a long Chinese list printed
// on the toolkit's printer DC into a PDF (GTK's export) whose text pdftotext
// reads back page by page.
#include "platform/ui/TablePrintout.h"

#include "platform/codepage/CodePage.h"
#include "platform/process/ConsoleRunner.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <wx/gtk/print.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <gdk/gdkx.h>

#include <wx/dcprint.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using plat::ui::CTablePrintout;
using plat::ui::PaginateRows;
using plat::ui::PrintSlice;
namespace fs = std::filesystem;

namespace
{

std::string Describe(const std::vector<std::vector<PrintSlice>>& pages)
{
    std::string out;
    for (const auto& page : pages)
    {
        out += "[";
        for (const PrintSlice& s : page)
            out += " " + std::to_string(s.row) + ":" + std::to_string(s.firstLine) + "-" +
                   std::to_string(s.endLine);
        out += " ]";
    }
    return out;
}

std::string RunText(const std::string& program, const std::vector<std::string>& args)
{
    plat::ProcessSpec spec;
    spec.program = program;
    spec.args = args;
    spec.errorOutput = plat::ErrorOutput::Discard;
    return plat::RunAndCollect(spec).Text();
}

// pdftotext puts blanks and line ends between CJK runs as it likes.
std::string Squeezed(std::string text)
{
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r'; });
    return text;
}

int PdfPages(const fs::path& pdf)
{
    const std::string info = RunText("pdfinfo", {pdf.string()});
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Prints `printout` into a PDF through GTK's own export (what the print
// dialog's "Print to File" does, without the dialog) on the toolkit's
// printer DC, driven as the toolkit's printer drives it. The page count, or
// -1 when the export failed.
struct ExportRun
{
    wxPrintout* printout;
    wxPrintData data;
    std::unique_ptr<wxPrinterDC> dc;
    int pages = 0;
};

void BeginExport(GtkPrintOperation* op, GtkPrintContext* context, gpointer p)
{
    auto* r = static_cast<ExportRun*>(p);
    static_cast<wxGtkPrintNativeData*>(r->data.GetNativeData())->SetPrintContext(context);
    r->dc = std::make_unique<wxPrinterDC>(r->data);
    wxPrintout& out = *r->printout;
    out.SetPPIScreen(96, 96);
    out.SetPPIPrinter(r->dc->GetResolution(), r->dc->GetResolution());
    out.SetDC(r->dc.get());
    int w = 0, h = 0;
    r->dc->GetSize(&w, &h);
    out.SetPageSizePixels(w, h);
    out.SetPaperRectPixels(wxRect(0, 0, w, h));
    r->dc->GetSizeMM(&w, &h);
    out.SetPageSizeMM(w, h);
    out.OnPreparePrinting();
    int minPage, maxPage, from, to;
    out.GetPageInfo(&minPage, &maxPage, &from, &to);
    out.OnBeginPrinting();
    out.OnBeginDocument(minPage, maxPage);
    r->pages = maxPage;
    gtk_print_operation_set_n_pages(op, maxPage);
}

void DrawExportPage(GtkPrintOperation*, GtkPrintContext*, gint page, gpointer p)
{
    auto* r = static_cast<ExportRun*>(p);
    r->dc->StartPage();
    r->printout->OnPrintPage(page + 1);
    r->dc->EndPage();
}

int ExportPdf(wxPrintout& printout, const fs::path& pdf)
{
    ExportRun run{&printout, wxPrintData(), nullptr};
    run.data.SetPaperId(wxPAPER_A4);
    GtkPrintOperation* op = gtk_print_operation_new();
    gtk_print_operation_set_export_filename(op, pdf.c_str());
    GtkPageSetup* a4 = gtk_page_setup_new();
    GtkPaperSize* paper = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size_and_default_margins(a4, paper);
    gtk_paper_size_free(paper);
    gtk_print_operation_set_default_page_setup(op, a4);
    g_object_unref(a4);
    g_signal_connect(op, "begin-print", G_CALLBACK(BeginExport), &run);
    g_signal_connect(op, "draw-page", G_CALLBACK(DrawExportPage), &run);
    GError* error = nullptr;
    const GtkPrintOperationResult result =
        gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, &error);
    if (error)
    {
        ADD_FAILURE() << error->message;
        g_error_free(error);
    }
    printout.OnEndDocument();
    printout.OnEndPrinting();
    g_object_unref(op);
    return result == GTK_PRINT_OPERATION_RESULT_APPLY ? run.pages : -1;
}

} // namespace

TEST(PaginateRows, WholeRowsWhileTheyFitAndTallRowsCut)
{
    const struct
    {
        const char* what;
        std::vector<int> lines;
        int perPage;
        const char* pages;
    } cases[] = {
        {"no rows: one empty page", {}, 5, "[ ]"},
        {"rows that fill a page exactly", {1, 1, 1}, 3, "[ 0:0-1 1:0-1 2:0-1 ]"},
        {"the next row opens a page", {2, 2, 2}, 5, "[ 0:0-2 1:0-2 ][ 2:0-2 ]"},
        {"a row that does not fit what is left moves whole", {4, 3}, 5, "[ 0:0-4 ][ 1:0-3 ]"},
        {"a row taller than a page is cut", {1, 7}, 3, "[ 0:0-1 1:0-2 ][ 1:2-5 ][ 1:5-7 ]"},
        {"zero lines count as one", {0, 0}, 1, "[ 0:0-1 ][ 1:0-1 ]"},
        {"a page of no lines still takes a line", {1, 1}, 0, "[ 0:0-1 ][ 1:0-1 ]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Describe(PaginateRows(c.lines, c.perPage)), c.pages);
    }
}

TEST(TablePrintout, ALongChineseListPrintsEveryRowOnItsPageOfThePdf)
{
    ASSERT_DISPLAY();
    const fs::path dir = fs::path(std::getenv("FOLIVO_HOME") ? std::getenv("FOLIVO_HOME")
                                                              : "/tmp") /
                         "tableprintout";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path pdf = dir / "list.pdf";

    plat::ui::PrintTable table;
    table.title = L"书籍上传列表";
    table.columns = {{L"书名", 100}, {L"描述", 150}, {L"上传比例", 60}, {L"本地路径", 120}};
    const int rowCount = 150;
    for (int i = 0; i < rowCount; ++i)
    {
        const std::wstring n = std::to_wstring(i);
        table.rows.push_back({L"书" + n + L"号", L"描述" + n + L"条", std::to_wstring(i % 101) + L"%",
                              L"/home/用户/书籍/第" + n + L"册.pdf"});
    }
    // One row with a description far longer than its column: wrapped, not cut.
    table.rows[7][1] = L"描述7条，这一段描述很长很长，需要在它的列里折成好几行才能全部印出来，一个字也不能少";

    CTablePrintout printed(table);
    const int pages = ExportPdf(printed, pdf);
    ASSERT_TRUE(fs::exists(pdf));
    ASSERT_GT(pages, 2);
    EXPECT_EQ(PdfPages(pdf), pages);

    // The preview breaks the rows onto the same pages.
    wxPrintData a4;
    a4.SetPaperId(wxPAPER_A4);
    wxPrintPreview preview(new CTablePrintout(table), nullptr, &a4);
    ASSERT_TRUE(preview.IsOk());
    auto* previewed = static_cast<CTablePrintout*>(preview.GetPrintout());
    previewed->OnPreparePrinting();
    EXPECT_EQ(previewed->PageCount(), pages);
    const CTablePrintout* printout = &printed;

    const std::string all = Squeezed(RunText("pdftotext", {pdf.string(), "-"}));
    // The long description's first and last words: wrapped, not cut.
    for (const wchar_t* piece : {L"这一段描述很长", L"一个字也不能少"})
        EXPECT_NE(all.find(plat::WideToUtf8(piece)), std::string::npos) << plat::WideToUtf8(piece);
    int seen = 0;
    for (int page = 1; page <= printout->PageCount(); ++page)
    {
        SCOPED_TRACE(testing::Message() << "page " << page);
        const std::string n = std::to_string(page);
        const std::string text =
            Squeezed(RunText("pdftotext", {"-f", n, "-l", n, pdf.string(), "-"}));
        EXPECT_NE(text.find(plat::WideToUtf8(L"书籍上传列表")), std::string::npos);
        EXPECT_NE(text.find(plat::WideToUtf8(L"本地路径")), std::string::npos)
            << "the column headers are on every page";
        EXPECT_NE(text.find(plat::WideToUtf8(L"第" + std::to_wstring(page) + L"页，共" +
                                             std::to_wstring(printout->PageCount()) + L"页")),
                  std::string::npos);
        for (int row : printout->RowsStartingOn(page))
        {
            const std::wstring r = std::to_wstring(row);
            for (const std::wstring& cell : {L"书" + r + L"号", L"描述" + r + L"条"})
                EXPECT_NE(text.find(plat::WideToUtf8(cell)), std::string::npos) << "row " << row;
            EXPECT_NE(text.find(plat::WideToUtf8(L"/home/用户/书籍/第" + r + L"册.pdf")),
                      std::string::npos)
                << "row " << row;
            ++seen;
        }
    }
    EXPECT_EQ(seen, rowCount);
}

// The print dialog on the screen, or null.
GtkWindow* ShownPrintDialog()
{
    GtkWindow* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            found = GTK_WINDOW(w->data);
    g_list_free(windows);
    return found;
}

// Printing without a dialog on a machine with no printer (GTK's file printer
// alone, which is no printer to print on without a dialog): the print dialog
// asks, and the user's Escape cancels. GTK would otherwise wait for ever for
// the printer.
TEST(TablePrintout, DirectPrintWithNoPrinterAsksInTheDialog)
{
    ASSERT_DISPLAY();
    // Only the file printer, whatever printers this machine has.
    setenv("GTK_PRINT_BACKENDS", "file", 1);
    plat::ui::PrintTable table;
    table.title = L"书籍下载列表";
    table.columns = {{L"书名", 100}};
    table.rows = {{L"一本书"}};
    for (const char* remembered : {"", "Print to File"})
    {
        SCOPED_TRACE(testing::Message() << "remembered printer: '" << remembered << "'");
        wxPrintData data;
        data.SetPrinterName(remembered);
        // The dialog's own loop looks for it; once it is there, the user
        // gives it the keyboard and presses Escape.
        struct Watch
        {
            pid_t user = -1;
            int ticks = 0;
        } watch;
        const guint timer = g_timeout_add(
            50,
            +[](gpointer p) -> gboolean
            {
                auto* w = static_cast<Watch*>(p);
                GtkWindow* dialog = ShownPrintDialog();
                if (w->user > 0 || ++w->ticks > 600 || !dialog)
                    return w->user <= 0 && w->ticks <= 600;
                const unsigned long xid =
                    gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(dialog)));
                w->user = xinput::Start(
                    {"windowfocus", "--sync", std::to_string(xid), "key", "Escape"});
                return FALSE;
            },
            &watch);
        EXPECT_EQ(plat::ui::PrintTableOnPrinter(nullptr, table, false, data),
                  plat::ui::PrintResult::Cancelled);
        if (watch.user <= 0)
            g_source_remove(timer);
        ASSERT_GT(watch.user, 0) << "the print dialog did not come";
        int status = 0;
        waitpid(watch.user, &status, 0);
    }
}
