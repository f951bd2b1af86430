// The upload and download lists in the main window's list frame, as a user
// meets them: rows read from the list files at start-up, the workers' row
// updates through the main frame's messages, the context menus and the list
// toolbars driven with real X input, and the files written at close. The
// browser and the file manager are a recording xdg-open on PATH.
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "folivo/shell/AppServices.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/DownloadListView.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/TransferListCtrl.h"
#include "folivo/shell/UploadListView.h"
#include "folivo/shell/tests/BrowserStandIn.h"
#include "folivo/shell/tests/TransferListClicks.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/print.h>
#include <wx/toolbar.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <gdk/gdkx.h>
#include "folivo/shell/tests/PrintDialogInput.h"

#include <fstream>
#include <mutex>
#include <sys/wait.h>

// Last: the X headers define names that clash with the others.
#include "testsupport/ScreenGrab.h"
#include "testsupport/Shot.h"

using namespace folivo;
namespace fs = std::filesystem;

namespace
{

using folivo_test::BrowserStandIn;
using listclick::CellPoint;
using listclick::ChooseFromRowMenu;
const BrowserStandIn g_browser;

std::string Fixture(const char* name)
{
    const char* dir = std::getenv("FOLIVO_TESTDATA");
    return (fs::path(dir ? dir : ".") / "transferlists" / name).string();
}

std::string U8(const std::wstring& text)
{
    return plat::WideToUtf8(text);
}

struct TransferListsWindow : ::testing::Test
{
    fs::path dir = FreshTestDir("transferlists");
    CFolivoAppState app;
    CMainFrame* frame = nullptr;
    std::vector<std::wstring> prompts;

    void SetUp() override
    {
        ASSERT_DISPLAY();
        // A toolkit complaint goes to the test's output, not into a box
        // that nobody closes.
        delete wxLog::SetActiveTarget(new wxLogStderr());
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        app.m_infoIni = dir / "information.ini";
        app.m_strAppDir = plat::FromFsPath(dir);
        app.LoadSettings(app.m_strAppDir);
        LoadLanguage(L"-", dir);
        fs::copy_file(Fixture("uploadata.xml"), dir / "uploadata.xml");
        fs::copy_file(Fixture("downloadata.xml"), dir / "downloadata.xml");
        plat::ui::SetPromptAnswerer(
            [this](const plat::ui::PromptRecord& r)
            {
                prompts.push_back(r.text);
                return static_cast<int>(plat::ui::IDOK);
            });
        g_browser.Clear();
        frame = new CMainFrame(app);
        frame->SetSize(20, 20, 1100, 700);
        frame->Show();
        ASSERT_TRUE(xinput::WaitShown(frame));
        // The start-up task's report: the lists are read.
        frame->Messages().Dispatch(WM_AFTER_LOAD, 0, 1);
        wxtest::Pump();
    }
    void TearDown() override
    {
        if (frame)
            frame->Close(true);
        wxtest::Pump();
        plat::ui::SetPromptAnswerer(nullptr);
        SetTipPrompter(nullptr);
    }
    CUploadListView& Uploads() { return *frame->ListFrame()->UploadView(); }
    CDownloadListView& Downloads() { return *frame->ListFrame()->DownloadView(); }

    bool WaitOpened(size_t count)
    {
        return xinput::WaitUntil([&] { return g_browser.Opened().size() >= count; });
    }
};

// The tool items under a toolbar's widget, in order.
void CollectToolItems(GtkWidget* widget, std::vector<GtkWidget*>& items)
{
    if (GTK_IS_TOOL_ITEM(widget))
    {
        items.push_back(widget);
        return;
    }
    if (GTK_IS_CONTAINER(widget))
    {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c; c = c->next)
            CollectToolItems(GTK_WIDGET(c->data), items);
        g_list_free(children);
    }
}

const std::string kJump =
    U8(SiteAddress()) + "/ebook/jumpAction.do;jsessionid=?continue=" + U8(SiteAddress());

} // namespace

TEST_F(TransferListsWindow, RowsFromTheFilesTakeTheWorkersUpdatesAndGoBackAtClose)
{
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_UPLOADS));
    xinput::Deliver();
    ASSERT_TRUE(Uploads().IsShownOnScreen());
    // Saved bottom row first: the file's last row is on top, keys renumbered.
    ASSERT_EQ(Uploads().GetRowCount(), 2);
    EXPECT_EQ(Uploads().GetItemText(0, UL_BOOK_NAME), L"新书 & <续>");
    EXPECT_EQ(Uploads().GetItemText(0, UL_SHARED), L"YES");
    EXPECT_EQ(Uploads().GetItemText(0, UL_ROW_KEY), L"2");
    EXPECT_EQ(Uploads().GetItemText(1, UL_KIND), L"Word");
    EXPECT_EQ(Uploads().List()->GetProgress(0), 100);
    xinput::Deliver();
    testshot::Shot(frame, "transferlists", "uploads");

    // A new upload registered by the program, then the transfer thread's reports.
    CTransferRecord upload;
    upload.file_name = L"第三本";
    upload.kind_name = L"PDF";
    upload.percent = 0;
    UpdateUploadRow(&Uploads(), upload, 0);
    EXPECT_EQ(upload.list_row_id, L"3");
    app.WithShared([&](CFolivoAppState::Shared& s) { s.UploadQueue.push_back(upload); });
    frame->Messages().Dispatch(WM_UPLOAD_PROGRESS, 0, 63);
    EXPECT_EQ(Uploads().GetItemText(0, UL_PERCENT), L"63%");
    upload.seq_id = L"9001";
    upload.percent = 100;
    frame->Messages().Dispatch(WM_UPLOAD_ROW_DONE, reinterpret_cast<uintptr_t>(&upload));
    EXPECT_EQ(Uploads().GetItemText(0, UL_SHARED), L"YES");
    EXPECT_EQ(Uploads().GetItemText(0, UL_SEQ_ID), L"9001");
    EXPECT_EQ(Uploads().GetItemText(0, UL_PERCENT), L"100%");
    // A report for a record whose row is not in the list changes no row.
    CTransferRecord stray = upload;
    stray.list_row_id = L"77";
    stray.percent = 5;
    frame->Messages().Dispatch(WM_UPLOAD_ROW_DONE, reinterpret_cast<uintptr_t>(&stray));
    for (int row = 0; row < Uploads().GetRowCount(); ++row)
        EXPECT_NE(Uploads().GetItemText(row, UL_PERCENT), L"5%");

    // A friend's book starts downloading, then ends with an error.
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_DOWNLOADS));
    xinput::Deliver();
    ASSERT_EQ(Downloads().GetRowCount(), 2);
    EXPECT_EQ(Downloads().GetItemText(1, DL_ERROR), L"网络异常，下载失败");
    CTransferRecord share;
    share.upload_user = L"小明";
    share.file_name = L"朋友的书";
    share.user_id = L"55";
    share.seq_id = L"321";
    frame->Messages().Dispatch(WM_FRIEND_SHARE, reinterpret_cast<uintptr_t>(&share));
    EXPECT_EQ(share.list_row_id, L"3");
    ASSERT_EQ(Downloads().GetRowCount(), 3);
    EXPECT_EQ(Downloads().GetItemText(0, DL_SENDER), L"小明");
    share.error = L"服务器拒绝";
    share.end_time = L"2026-02-02 02:02:02";
    share.percent = 42;
    frame->Messages().Dispatch(WM_DOWNLOAD_DONE, reinterpret_cast<uintptr_t>(&share));
    EXPECT_EQ(Downloads().GetItemText(0, DL_ERROR), L"服务器拒绝");
    EXPECT_EQ(Downloads().GetItemText(0, DL_END_TIME), L"2026-02-02 02:02:02");
    EXPECT_EQ(Downloads().GetItemText(0, DL_PERCENT), L"42%");
    EXPECT_EQ(Downloads().GetRowCount(), 3);
    xinput::Deliver();
    testshot::Shot(frame, "transferlists", "downloads");

    // Closing the window writes both files; read back they hold the same rows.
    frame->Close(true);
    frame = nullptr;
    wxtest::Pump();
    const std::string uploads = ReadBytes(dir / "uploadata.xml");
    EXPECT_NE(uploads.find("<book_name>第三本</book_name>"), std::string::npos);
    EXPECT_NE(uploads.find("<um_seq_id>9001</um_seq_id>"), std::string::npos);
    EXPECT_NE(uploads.find("新书 &amp; &lt;续&gt;"), std::string::npos);
    // Bottom row first.
    EXPECT_LT(uploads.find("旧书"), uploads.find("第三本"));
    const std::string downloads = ReadBytes(dir / "downloadata.xml");
    EXPECT_NE(downloads.find("<error>服务器拒绝</error>"), std::string::npos);
    EXPECT_NE(downloads.find("<sender>小明</sender>"), std::string::npos);
    EXPECT_NE(downloads.find("<error>网络异常，下载失败</error>"), std::string::npos);
}

TEST_F(TransferListsWindow, ContextMenusAndToolbarsAsAUserChoosesThem)
{
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_UPLOADS));
    xinput::Deliver();

    // Row 0 is on the site: its book page (item 4) in the browser.
    ChooseFromRowMenu(Uploads(), 0, 4);
    ASSERT_TRUE(WaitOpened(1));
    EXPECT_EQ(g_browser.Opened().back(), kJump + "/ebook/bookinfo_4711.jsp");

    // Row 1 is not: the book page is refused, "share" takes the row's book
    // into the current record and opens the share wizard (cancelled here).
    ChooseFromRowMenu(Uploads(), 1, 4);
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.back(), L"图书还没共享，不存在图书主页");
    std::vector<std::wstring> wizards;
    plat::ui::SetModalAnswerer(
        [&](wxDialog& dlg)
        {
            wizards.push_back(dlg.GetTitle().ToStdWstring());
            // While the wizard runs it works on the row.
            EXPECT_EQ(app.m_currentRecord.list_row_id, L"1");
            EXPECT_EQ(app.m_currentRecord.in_list, 1);
            EXPECT_TRUE(app.m_bShareUploadRow);
            return wxID_CANCEL;
        });
    ChooseFromRowMenu(Uploads(), 1, 1);
    plat::ui::SetModalAnswerer(nullptr);
    EXPECT_EQ(wizards, std::vector<std::wstring>{L"制作书籍向导"});
    EXPECT_EQ(app.m_currentRecord.file_name, L"旧书");
    EXPECT_EQ(app.m_currentRecord.book_format, BOOK_WORD);
    EXPECT_EQ(app.m_currentRecord.author, L"张三");
    // Afterwards no later book takes the row for its own.
    EXPECT_EQ(app.m_currentRecord.list_row_id, L"");
    EXPECT_EQ(app.m_currentRecord.in_list, 0);
    EXPECT_FALSE(app.m_bShareUploadRow);

    // Open the local file (a path relative to the program folder): its
    // folder in the file manager.
    fs::create_directories(dir / "books");
    ChooseFromRowMenu(Uploads(), 1, 3);
    ASSERT_TRUE(WaitOpened(2));
    EXPECT_EQ(g_browser.Opened().back(), (dir / "books").string());

    // Follow the sharing while logged out: the login command runs first and
    // nothing is opened when the user stays logged out.
    const size_t opened = g_browser.Opened().size();
    std::vector<std::wstring> dialogs;
    plat::ui::SetModalAnswerer(
        [&](wxDialog& dlg)
        {
            dialogs.push_back(dlg.GetTitle().ToStdWstring());
            return wxID_CANCEL;
        });
    ChooseFromRowMenu(Uploads(), 0, 2);
    xinput::Deliver();
    plat::ui::SetModalAnswerer(nullptr);
    EXPECT_EQ(dialogs, std::vector<std::wstring>{L"登录"});
    EXPECT_EQ(g_browser.Opened().size(), opened);
    // Logged in, the send page of a shared row opens as the user.
    {
        app.WithShared([&](CFolivoAppState::Shared& s) { s.m_session.session_id = L"S1"; });
    }
    ChooseFromRowMenu(Uploads(), 0, 1);
    ASSERT_TRUE(WaitOpened(opened + 1));
    EXPECT_NE(g_browser.Opened().back().find("jsessionid=S1?continue="), std::string::npos);
    EXPECT_NE(g_browser.Opened().back().find("/ebook/authorhome_send_4711.jsp"),
              std::string::npos);
    testshot::Shot(frame, "transferlists", "uploads_menu");

    // The download list: its toolbar's "add book download" needs no row.
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_DOWNLOADS));
    xinput::Deliver();
    wxToolBar* bar = frame->ListFrame()->DownloadToolBar();
    ASSERT_TRUE(bar->IsShownOnScreen());
    // The toolbar's buttons are GTK's own tool items: the place of the
    // fourth comes from its allocation.
    wxPoint addButton(-1, -1);
    {
        std::vector<GtkWidget*> items;
        CollectToolItems(bar->GetHandle(), items);
        if (items.size() == 4)
        {
            GtkAllocation a;
            gtk_widget_get_allocation(items[3], &a);
            int x = 0, y = 0;
            gdk_window_get_origin(gtk_widget_get_window(items[3]), &x, &y);
            addButton = wxPoint(x + a.x + a.width / 2, y + a.y + a.height / 2);
        }
    }
    ASSERT_NE(addButton.x, -1);
    const size_t before = g_browser.Opened().size();
    ASSERT_TRUE(xinput::Click(addButton));
    ASSERT_TRUE(WaitOpened(before + 1));
    EXPECT_EQ(g_browser.Opened().back(),
              U8(SiteAddress()) + "/ebook/jumpAction.do;jsessionid=S1?continue=" +
                  U8(SiteAddress()) + "/ebook/index.html");

    // Open file on the blog row opens the book's page; the sender page of a
    // row with an odd id keeps the id inside the page's name.
    ChooseFromRowMenu(Downloads(), 0, 1);
    ASSERT_TRUE(WaitOpened(before + 2));
    EXPECT_NE(g_browser.Opened().back().find("/ebook/bookinfo_88.jsp"), std::string::npos);
    ChooseFromRowMenu(Downloads(), 0, 3);
    ASSERT_TRUE(WaitOpened(before + 3));
    EXPECT_NE(g_browser.Opened().back().find("/ebook/authorhome_index_u%2F..%2F9.jsp"),
              std::string::npos);
    // A row without a book id opens the page of id 1 (double-click).
    ASSERT_TRUE(xinput::Click(CellPoint(Downloads(), 1, 1)));
    ASSERT_TRUE(xinput::Run({"click", "--repeat", "2", "--delay", "80", "1"}));
    ASSERT_TRUE(WaitOpened(before + 4));
    EXPECT_NE(g_browser.Opened().back().find("/ebook/bookinfo_1.jsp"), std::string::npos);
    testshot::Shot(frame, "transferlists", "downloads_menu");
}

TEST_F(TransferListsWindow, CommandsWithoutASelectedRowSaySo)
{
    // The user right-clicks the empty part of a list, below its rows, and
    // chooses each command of the menu in turn.
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_UPLOADS));
    xinput::Deliver();
    Uploads().List()->UnselectAll();
    const int uploadItems = 4; // 共享/上传, 监控共享情况, 打开本地文件, 到此书籍主页
    for (int item = 1; item <= uploadItems; ++item)
    {
        SCOPED_TRACE(item);
        prompts.clear();
        listclick::ChooseFromMenuAt(listclick::BelowTheRows(Uploads()), item);
        ASSERT_TRUE(xinput::WaitUntil([&] { return !prompts.empty(); }));
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0], L"未选定项");
        EXPECT_EQ(Uploads().SelectedRow(), -1);
    }
    Downloads().List()->UnselectAll();
    const int downloadItems = 3; // 打开文件, 书籍主页, 发送人主页
    for (int item = 1; item <= downloadItems; ++item)
    {
        SCOPED_TRACE(item);
        prompts.clear();
        listclick::ChooseFromMenuAt(listclick::BelowTheRows(Downloads()), item);
        ASSERT_TRUE(xinput::WaitUntil([&] { return !prompts.empty(); }));
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0], L"未选定项");
    }
    xinput::Deliver();
    EXPECT_TRUE(g_browser.Opened().empty());
}

TEST_F(TransferListsWindow, AMadeBookThatIsNotPublishedBecomesARowOfTheUploadList)
{
    // The user answers "no" to publishing the made book.
    std::vector<std::wstring> tips;
    SetTipPrompter(
        [&](wxWindow*, const std::wstring& text, int, int& noRemind)
        {
            tips.push_back(text);
            noRemind = 0;
            return plat::ui::IDCANCEL;
        });
    const std::wstring chapter = L"第一章-|";
    frame->Messages().Dispatch(WM_ADD_ENTRY, reinterpret_cast<uintptr_t>(&chapter));
    fs::create_directories(dir / "current_data");
    std::ofstream(dir / "current_data" / "1.htm") << "<html><body><p>text</p></body></html>";
    app.m_book.m_nBookKind = BOOK_TXT;
    app.m_book.m_strBookName = L"做好的书";
    app.m_book.m_strAuthor = L"作者";
    app.m_book.m_strSavePath = plat::FromFsPath(dir);
    app.m_book.m_strFileName = L"做好的书.txt";
    {
        app.WithShared([](CFolivoAppState::Shared& s)
                       { s.m_session.upload_url = L"https://example.invalid/upload.jsp"; });
    }
    const int before = Uploads().GetRowCount();
    EXPECT_TRUE(frame->EngineHost().Engine().MakeBook());
    xinput::Deliver();
    ASSERT_FALSE(tips.empty()) << "no publish question; messages: "
                               << (prompts.empty() ? std::string() : U8(prompts.back()));
    ASSERT_EQ(Uploads().GetRowCount(), before + 1);
    EXPECT_EQ(Uploads().GetItemText(0, UL_BOOK_NAME), L"做好的书");
    EXPECT_EQ(Uploads().GetItemText(0, UL_KIND), L"TXT");
    EXPECT_EQ(Uploads().GetItemText(0, UL_SHARED), L"NO");
    EXPECT_EQ(Uploads().GetItemText(0, UL_ROW_KEY), std::to_wstring(before + 1));
    const std::wstring made = Uploads().GetItemText(0, UL_FILE_PATH);
    EXPECT_TRUE(fs::is_regular_file(plat::ToFsPath(made))) << U8(made);
    // The upload list is what the window shows now.
    EXPECT_TRUE(Uploads().IsShownOnScreen());
}

namespace
{
wxPreviewFrame* OpenPreview()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* preview = wxDynamicCast(w, wxPreviewFrame); preview && preview->IsShown())
            return preview;
    return nullptr;
}

} // namespace

// Ctrl+P on a list opens the print dialog (Escape: nothing printed, nothing
// said); Ctrl+Shift+P shows the list's print preview over the main window,
// whose pages hold every row, and its close button brings the main window
// back.
TEST_F(TransferListsWindow, PrintDialogAndPrintPreviewFromTheKeys)
{
    // No printer of this machine takes part.
    setenv("GTK_PRINT_BACKENDS", "file", 1);
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_UPLOADS));
    xinput::Deliver();
    ASSERT_TRUE(Uploads().IsShownOnScreen());
    ASSERT_TRUE(xinput::Click(CellPoint(Uploads(), 0, 1)));
    ASSERT_TRUE(xinput::WaitUntil([&] { return Uploads().SelectedRow() == 0; }));

    {
        printinput::KeysToThePrintDialog user("Escape");
        prompts.clear();
        ASSERT_TRUE(xinput::Key("ctrl+p"));
        ASSERT_TRUE(xinput::WaitUntil([&] { return user.user > 0; }))
            << "the print dialog did not come";
    }
    xinput::Deliver();
    EXPECT_TRUE(prompts.empty());

    ASSERT_TRUE(xinput::Key("ctrl+shift+p"));
    ASSERT_TRUE(xinput::WaitUntil([] { return OpenPreview() != nullptr; }));
    wxPreviewFrame* preview = OpenPreview();
    ASSERT_TRUE(xinput::WaitShown(preview));
    EXPECT_EQ(preview->GetTitle(), L"打印预览");
    EXPECT_FALSE(frame->IsEnabled()) << "the preview keeps the main window for itself";
    wxPreviewControlBar* bar = nullptr;
    for (wxWindow* child : preview->GetChildren())
        if (auto* b = wxDynamicCast(child, wxPreviewControlBar))
            bar = b;
    ASSERT_NE(bar, nullptr);
    auto* printout =
        dynamic_cast<plat::ui::CTablePrintout*>(bar->GetPrintPreview()->GetPrintout());
    ASSERT_NE(printout, nullptr);
    EXPECT_EQ(printout->PageCount(), 1);
    EXPECT_EQ(printout->RowsStartingOn(1), (std::vector<int>{0, 1}));
    const plat::ui::PrintTable table = Uploads().TableForPrint();
    EXPECT_EQ(table.title, L"书籍上传");
    ASSERT_EQ(table.columns.size(), 8u) << "the hidden columns are not printed";
    EXPECT_EQ(table.columns[1].header, L"书名");
    EXPECT_EQ(table.rows[0][1], L"新书 & <续>");
    testshot::Shot(preview, "transferlists", "print_preview");

    wxWindow* close = preview->FindWindow(wxID_PREVIEW_CLOSE);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(xinput::Click(xinput::Centre(close)));
    ASSERT_TRUE(xinput::WaitUntil([] { return OpenPreview() == nullptr; }));
    ASSERT_TRUE(xinput::WaitUntil([&] { return frame->IsEnabled(); }));
    EXPECT_TRUE(prompts.empty());
}
