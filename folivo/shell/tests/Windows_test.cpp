// The shell's windows built in this process on the test display: the tip
// prompt, the language texts in real windows, the main frame's bars, view
// switching and the navigation bar.
#include "folivo/shell/DicDetailsFormView.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/Localize.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/NavOutlookBar.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/SplashDlg.h"
#include "folivo/shell/StaticImage.h"
#include "folivo/shell/TransferListCtrl.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/ProgressStatusBar.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/simplebook.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

using namespace folivo;

namespace
{
using wxtest::Pump;

// Fixture that gives each test a new main frame on an empty directory. SetUp prepares the settings
// path, the language and the prompt answerer before it constructs the frame, since construction
// may already use them; TearDown closes the frame while app is still alive.
struct Frame : ::testing::Test
{
    std::filesystem::path dir = FreshTestDir("windows");
    CFolivoAppState app;
    // Stays null until SetUp has got as far as creating the frame, which is how TearDown knows
    // whether there is anything to close. wxWidgets deletes the window itself, so the fixture
    // holds no ownership.
    CMainFrame* frame = nullptr;
    std::vector<plat::ui::PromptRecord> prompts;
    void SetUp() override
    {
        ASSERT_DISPLAY();
        // Points the settings at the test's own directory, so that values written on close can be
        // read back there.
        app.m_infoIni = dir / "information.ini";
        // The loaded texts are shared by the whole process. Loading "-" from a directory without
        // language files leaves the built-in Chinese texts, which many expectations below compare
        // against.
        LoadLanguage(L"-", dir);
        // Prompts are recorded and answered with OK instead of waiting for a user, so a refused
        // action cannot block the run. The lambda captures this fixture and has to be removed
        // before the fixture goes.
        plat::ui::SetPromptAnswerer(
            [this](const plat::ui::PromptRecord& r)
            {
                prompts.push_back(r);
                return plat::ui::IDOK;
            });
        frame = new CMainFrame(app);
        frame->Show();
        Pump();
    }
    void TearDown() override
    {
        // gtest runs TearDown even after a fatal failure in SetUp, so the frame may not exist.
        if (!frame)
            return;
        // The forced close cannot be vetoed. wxWidgets deletes top-level windows from the event
        // loop, so the pump that follows lets the frame go before app, which it was given, is
        // destroyed.
        frame->Close(true);
        Pump();
        // Cleared after the close, so a prompt raised while closing is still answered.
        plat::ui::SetPromptAnswerer(nullptr);
    }
    bool Enabled(int command)
    {
        // As a menu asks for its items.
        wxUpdateUIEvent event(plat::ui::WxCommandId(command));
        event.SetEventObject(frame->GetMenuBar()->GetMenu(0));
        frame->ProcessWindowEvent(event);
        // GetSetEnabled is false when no handler expressed an opinion, and wxWidgets then leaves
        // the item enabled. A command without an update handler therefore counts as enabled here
        // too.
        return !event.GetSetEnabled() || event.GetEnabled();
    }
};
} // namespace

TEST(DlgInfoWindow, YesNoModeWithTheBoxTickedAnswersNoAndReportsTheBox)
{
    ASSERT_DISPLAY();
    std::wstring shownText, okLabel, cancelLabel;
    // The answerer stands in for the user: DoModal hands it the dialog, and its return value
    // becomes the modal result. Labels are copied out here, while the dialog is up, and checked
    // after DoModal returns.
    plat::ui::SetModalAnswerer(
        [&](wxDialog& dlg)
        {
            // If the dialog had several static texts, the last one among the children would win.
            for (wxWindow* child : dlg.GetChildren())
                if (auto* text = wxDynamicCast(child, wxStaticText))
                    shownText = text->GetLabel().ToStdWstring();
            okLabel = dlg.FindWindow(wxID_OK)->GetLabel().ToStdWstring();
            cancelLabel = dlg.FindWindow(wxID_CANCEL)->GetLabel().ToStdWstring();
            wxDynamicCast(dlg.FindWindow(IDC_INFO_NO_REMIND), wxCheckBox)->SetValue(true);
            return static_cast<int>(wxID_CANCEL);
        });
    CDlgInfo dlg(nullptr);
    // With mode 4 the two buttons read 是 and 否 but keep the ids wxID_OK and wxID_CANCEL, so
    // answering No comes back as IDCANCEL.
    dlg.SetMessage(L"要先保存吗？", 4);
    EXPECT_EQ(dlg.DoModal(), plat::ui::IDCANCEL);
    EXPECT_EQ(dlg.m_bNoRemind, 1);
    // The message is shown indented by two full-width spaces, which SetMessage's caller does not
    // supply.
    EXPECT_EQ(shownText, L"\u3000\u3000要先保存吗？");
    EXPECT_EQ(okLabel, L"是");
    EXPECT_EQ(cancelLabel, L"否");
    EXPECT_EQ(dlg.GetTitle(), L"信息提示");
    // The lambda refers to this test's local strings, so it must not stay installed after they are
    // gone.
    plat::ui::SetModalAnswerer(nullptr);
}

TEST(LocalizeWindows, CaptionAndChildrenFromTheFileVersionLineAlways)
{
    ASSERT_DISPLAY();
    const auto dir = FreshTestDir("localize");
    // C000000 gives the caption and C000001 the check box text; C000002 is present but empty, to
    // show that an empty entry does not blank a button. 6100001 is a decoy: the version line must
    // not take its text.
    WriteFile(dir / "Lang" / "en.txt",
              ";!@Lang@!UTF-8!\nC000000=\"Tip\"\nC000001=\"Don't remind me\"\nC000002=\"\"\n"
              "6100000=\"About\"\n6100001=\"never used\"\n");
    LoadLanguage(L"en", dir);
    CDlgInfo dlg(nullptr);
    LocalizeDialog(&dlg, IDD_INFO);
    EXPECT_EQ(dlg.GetTitle(), L"Tip");
    EXPECT_EQ(dlg.FindWindow(IDC_INFO_NO_REMIND)->GetLabel(), L"Don't remind me");
    EXPECT_EQ(dlg.FindWindow(wxID_OK)->GetLabel(), L"确定") << "an empty text keeps the built-in";

    // A bare dialog is enough here, because LocalizeDialog is told which dialog it handles and the
    // version line is found by its control id.
    wxDialog about(nullptr, plat::ui::WxCommandId(IDD_ABOUTBOX), L"关于");
    auto* version = new wxStaticText(&about, IDC_ABOUT_VERSION, L"Folivo V2.1.7");
    LocalizeDialog(&about, IDD_ABOUTBOX);
    EXPECT_EQ(about.GetTitle(), L"About");
    // The label was built with "V2.1.7" and must be replaced by the full version text, even though
    // the language file offers another text for it.
    EXPECT_EQ(version->GetLabel(), L"Folivo v2.1.7 Build 090620");
    // Puts the built-in texts back, because a later test in the same process would otherwise see
    // the English ones.
    LoadLanguage(L"-", dir);
}

TEST_F(Frame, BarsAndTheHiddenFramesAfterStart)
{
    EXPECT_EQ(frame->GetMenuBar()->GetMenuCount(), 6u);
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(0), L"工程(&F)");
    // IsShownOnScreen is true only if every parent is shown as well, so these checks rely on SetUp
    // having shown the frame. It also reports a view as hidden when just its containing frame is.
    EXPECT_TRUE(frame->MainToolBar()->IsShownOnScreen());
    EXPECT_EQ(frame->ProgressStatusBar()->GetFieldsCount(), 4);
    EXPECT_TRUE(frame->NavigationBar()->IsShownOnScreen());
    EXPECT_EQ(frame->NavigationBar()->GetActiveTab(), 2);
    EXPECT_TRUE(frame->WebViewPlace()->IsShownOnScreen());
    EXPECT_FALSE(frame->EditorFrame()->IsShownOnScreen());
    EXPECT_FALSE(frame->ListFrame()->IsShownOnScreen());
    EXPECT_EQ(app.m_nActiveFrame, FRAME_MAIN);
    EXPECT_EQ(frame->GetTitle(), L"Folivo");
    // Commands whose work is not there yet show disabled; the built ones do not.
    EXPECT_TRUE(Enabled(ID_MAKE_JAR)) << "the make wizard opens";
    EXPECT_TRUE(Enabled(ID_PROJECT_OPEN));
    EXPECT_TRUE(Enabled(ID_APP_ABOUT));
    EXPECT_TRUE(Enabled(ID_VIEW_UPLOADS));
    EXPECT_TRUE(Enabled(ID_VIEW_EDITOR)) << "the editor's tabbed view is there";
    EXPECT_TRUE(Enabled(ID_DELETE_BUTTON));
}

TEST_F(Frame, StartUpReportMakesTheFrameReady)
{
    // The last argument carries the outcome: 0 leaves the frame not ready with its plain title,
    // while 1 makes it ready and adds the version to the title.
    frame->Messages().Dispatch(WM_AFTER_LOAD, 0, 0);
    EXPECT_FALSE(frame->IsReady());
    EXPECT_EQ(frame->GetTitle(), L"Folivo");
    frame->Messages().Dispatch(WM_AFTER_LOAD, 0, 1);
    EXPECT_TRUE(frame->IsReady());
    EXPECT_EQ(frame->GetTitle(), L"Folivo v2.1.7");
}

TEST_F(Frame, SwitchingViews)
{
    frame->RegisterViews();
    // Some registry keys end in an index, as in CBCGIEView0, whereas ActivateView takes the class
    // name and the index separately.
    EXPECT_GT(app.ViewRegistry.count(L"CBCGIEView0"), 0u);
    EXPECT_GT(app.ViewRegistry.count(L"CListSplitFrame"), 0u);
    EXPECT_GT(app.ViewRegistry.count(L"CTabbedViewView"), 0u);
    EXPECT_GT(app.ViewRegistry.count(L"CSplitFrame"), 0u);

    // The upload list lives inside the list frame, so this one call has to swap the outer frame
    // and also pick the pane within it.
    EXPECT_TRUE(frame->ActivateView(L"CUploadListView", 0));
    Pump();
    EXPECT_EQ(app.m_nActiveFrame, FRAME_LIST);
    EXPECT_TRUE(frame->ListFrame()->UploadPlace()->IsShownOnScreen());
    EXPECT_FALSE(frame->WebViewPlace()->IsShownOnScreen());

    // Inside the list frame: no frame step, the frame stays.
    EXPECT_TRUE(frame->ActivateView(L"CDownloadListView", 0));
    Pump();
    EXPECT_EQ(app.m_nActiveFrame, FRAME_LIST);
    EXPECT_TRUE(frame->ListFrame()->DownloadPlace()->IsShownOnScreen());
    EXPECT_FALSE(frame->ListFrame()->UploadPlace()->IsShownOnScreen());
    // Asking for the view that is already active counts as success, so callers need not check
    // first.
    EXPECT_TRUE(frame->ActivateView(L"CDownloadListView", 0)) << "already active";

    EXPECT_TRUE(frame->ActivateView(L"CBCGIEView", 0));
    Pump();
    EXPECT_EQ(app.m_nActiveFrame, FRAME_MAIN);
    EXPECT_TRUE(frame->WebViewPlace()->IsShownOnScreen());
    EXPECT_FALSE(frame->ListFrame()->IsShownOnScreen());

    EXPECT_TRUE(frame->ActivateView(L"CTabbedViewView", 0));
    Pump();
    EXPECT_EQ(app.m_nActiveFrame, FRAME_EDITOR);
    EXPECT_TRUE(frame->EditorFrame()->IsShownOnScreen());
    EXPECT_FALSE(frame->ActivateView(L"CTabbedViewView", 1)) << "no second tabbed view";
    // Web view 1 is the editor's source tab.
    EXPECT_TRUE(frame->ActivateView(L"CBCGIEView", 1));
    EXPECT_EQ(app.m_nActiveFrame, FRAME_EDITOR);
    // Indexes 0 and 1 are accepted for the web view; 2 is past them and is refused.
    EXPECT_FALSE(frame->ActivateView(L"CBCGIEView", 2));
    // Returns to the main frame first, so that the FRAME_MAIN check at the end shows the refused
    // switch changed nothing.
    EXPECT_TRUE(frame->ActivateView(L"CBCGIEView", 0));
    Pump();

    // With the catalogue pane active nothing switches.
    frame->SetActiveView(frame->CataloguePane());
    EXPECT_FALSE(frame->ActivateView(L"CUploadListView", 0));
    // Exactly one prompt also proves that the two refusals above, for tabbed view 1 and web view
    // 2, were silent. The assertion must stop the test here, as the next line indexes the vector.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, L"active view is CDicDetailsFormView");
    EXPECT_EQ(app.m_nActiveFrame, FRAME_MAIN);
}

TEST_F(Frame, NavigationTabsSendTheirViewCommandEvenWhenActive)
{
    std::vector<int> sent;
    // Recorders are put on the three view commands, so the test sees which command a tab sends and
    // in what order.
    for (int command : {ID_VIEW_EDITOR, ID_VIEW_DOWNLOADS, ID_VIEW_WEB})
        frame->SetCommandHandler(command, [&sent, command] { sent.push_back(command); });
    CNavOutlookBar* nav = frame->NavigationBar();
    // Tab 2 is already active after start, so both clicks hit an active tab and each must still
    // send ID_VIEW_WEB. Tabs 0 and 1 then send the editor and downloads commands.
    nav->ClickTab(2);
    nav->ClickTab(2);
    nav->ClickTab(0);
    nav->ClickTab(1);
    EXPECT_EQ(sent,
              (std::vector<int>{ID_VIEW_WEB, ID_VIEW_WEB, ID_VIEW_EDITOR, ID_VIEW_DOWNLOADS}));
    EXPECT_EQ(nav->GetActiveTab(), 1);
    nav->SetActiveTab(0);
    EXPECT_EQ(sent.size(), 4u) << "making a tab active from code sends nothing";
}

TEST_F(Frame, TransferListToolbarsFollowTheListInView)
{
    CListSplitFrame* list = frame->ListFrame();
    frame->RunCommand(ID_VIEW_UPLOADS);
    Pump();
    EXPECT_TRUE(list->UploadToolBar()->IsShown());
    EXPECT_FALSE(list->DownloadToolBar()->IsShown());
    // The message with both arguments 0 must leave the upload toolbar in place when the upload
    // list is already in view.
    list->Messages().Dispatch(WM_SHOW_TRANSFER_LIST, 0, 0);
    EXPECT_TRUE(list->UploadToolBar()->IsShown());
    EXPECT_FALSE(list->DownloadToolBar()->IsShown());
    // One command has to move three things together: the list in view, its toolbar, and the
    // navigation bar's active tab, which becomes 1.
    frame->RunCommand(ID_GOTO_DOWNLOADS);
    Pump();
    EXPECT_FALSE(list->UploadToolBar()->IsShown());
    EXPECT_TRUE(list->DownloadToolBar()->IsShown());
    EXPECT_EQ(frame->NavigationBar()->GetActiveTab(), 1);
}

TEST_F(Frame, JobStateDrivesTheStatusBarGaugeAndTheWaitWindow)
{
    plat::ui::CProgressStatusBar* status = frame->ProgressStatusBar();
    // A first argument of 0 starts a job and the second is its number of steps. The gauge counts
    // two units a step, so 7 steps give a range of 14 and step 3 below gives position 6.
    frame->Messages().Dispatch(WM_JOB_STATE, 0, 7);
    EXPECT_TRUE(status->IsProgressShown());
    EXPECT_EQ(status->GetProgressRange(), 14);
    ASSERT_NE(CurrentWaitWindow(), nullptr);
    // The frame is disabled while the wait window is up, which keeps the user from starting other
    // work during the job.
    EXPECT_FALSE(frame->IsEnabled());
    frame->Messages().Dispatch(WM_JOB_PROGRESS, 0, 3);
    EXPECT_EQ(status->GetProgress(), 6);
    // A first argument of 1 ends the job and must undo all three effects: the gauge, the wait
    // window and the disabled frame.
    frame->Messages().Dispatch(WM_JOB_STATE, 1, 0);
    EXPECT_FALSE(status->IsProgressShown());
    EXPECT_EQ(CurrentWaitWindow(), nullptr);
    EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(Frame, LanguageFileRenamesMenusAndNavigationBar)
{
    // The doubled backslash writes the two characters \t into the file, and the loader has to turn
    // them into a real tab. Entries are left out on purpose, so that the fallback to built-in
    // texts can be checked.
    WriteFile(dir / "Lang" / "en.txt",
              ";!@Lang@!UTF-8!\n1000000=\"Project(&F)\"\n1000001=\"Open...\\tCtrl+O(&O)\"\n"
              "9000002=\"Latest\"\n7000001=\"Channel\"\n");
    LoadLanguage(L"en", dir);
    // Loading alone does not relabel a frame that is already built; this step carries the new
    // texts to its menus and bars.
    frame->ApplyLanguage();
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(0), L"Project(&F)");
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(1), L"编辑(&E)");
    wxMenuItem* open = frame->GetMenuBar()->FindItem(plat::ui::WxCommandId(ID_PROJECT_OPEN));
    ASSERT_NE(open, nullptr);
    // GetItemLabelText drops what follows the tab as the accelerator. Had the \t stayed as two
    // plain characters, the shortcut would still be part of this text.
    EXPECT_EQ(open->GetItemLabelText(), L"Open...");
    EXPECT_EQ(frame->NavigationBar()->GetTabTitle(2), L"Latest");
    EXPECT_EQ(frame->NavigationBar()->GetTabTitle(0), L"图书制作");
    EXPECT_EQ(frame->NavigationBar()->PageButtons(2)[0]->GetLabel(), L"Channel");
    // The language is process-wide, so the built-in texts are restored for the tests that follow.
    LoadLanguage(L"-", dir);
}

TEST_F(Frame, ClosingWritesTheCloseSettings)
{
    app.m_nWordImportMode = 2;
    app.WithShared([&](CFolivoAppState::Shared& s) { s.m_session.vu_seq_id = L"88"; });
    // An ordinary close, unlike the forced one in TearDown, so it takes the path a user's close
    // takes.
    frame->Close();
    Pump();
    // The closed frame is gone after the pump, and TearDown would otherwise use a dead pointer.
    // Reading the values after this also shows that building a new frame keeps them.
    frame = new CMainFrame(app); // for the fixture's own close
    EXPECT_EQ(app.InfoIniValue(L"how_word"), L"2");
    EXPECT_EQ(app.InfoIniValue(L"myhome_id"), L"88");
    // This test sets no blog name, so the value reads back empty.
    EXPECT_EQ(app.InfoIniValue(L"myblog_name"), L"");
}

TEST_F(Frame, PopupNoticeOpensWhereTheLastOneClosed)
{
    // The notice is filled from the current record, so the record has to be complete before the
    // command runs.
    app.m_currentRecord.message = L"信息提示";
    app.m_currentRecord.local_file = L"《书》下载完毕";
    app.m_currentRecord.popup_command = ID_GOTO_DOWNLOADS;
    // (-1, -1) is wxWidgets' default position and here means that no notice has been closed yet.
    EXPECT_EQ(frame->m_popupPosition, wxPoint(-1, -1));
    frame->RunCommand(ID_SHOW_POPUP);
    Pump();
    wxWindow* popup = nullptr;
    // The notice is found by its title. The main frame is also titled "Folivo" until start-up is
    // reported, so it has to be excluded explicitly.
    for (wxWindow* w : wxTopLevelWindows)
        if (w->GetLabel() == "Folivo" && w != frame)
            popup = w;
    ASSERT_NE(popup, nullptr);
    popup->Move(40, 50);
    Pump();
    // Reads the position back instead of assuming (40, 50), since a window manager may shift the
    // window. It is taken before Close, after which the popup must not be touched.
    const wxPoint where = popup->GetPosition();
    popup->Close();
    Pump();
    EXPECT_EQ(frame->m_popupPosition, where);
}

TEST_F(Frame, WaitWindowCountsTenthsUntilTold)
{
    ShowWaitWindow(frame);
    CSplashDlg* wait = CurrentWaitWindow();
    ASSERT_NE(wait, nullptr);
    // The deadline makes a timer that does not run fail the test instead of hanging it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ticks arrive as timer events, so the loop has to yield to the event loop; merely sleeping
    // would leave the count unchanged.
    while (wait->Ticks() < 3 && std::chrono::steady_clock::now() < end)
        wxTheApp->Yield(true);
    EXPECT_GE(wait->Ticks(), 3);
    wait->Messages().Dispatch(WM_STOP_ANIMATION);
    EXPECT_FALSE(wait->Animating());
    const int stopped = wait->Ticks();
    // At ten ticks a second, 300 ms would add about three, enough to expose an animation that is
    // still running.
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < later)
        wxTheApp->Yield(true);
    EXPECT_EQ(wait->Ticks(), stopped);
    HideWaitWindow(frame);
    EXPECT_EQ(CurrentWaitWindow(), nullptr);
    EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(Frame, TimersByIdRunOnTheUiThreadAndRestartWithANewProcedure)
{
    int first = 0, second = 0;
    // No events are processed between the two Start calls, so the second takes over id 77 before
    // the first procedure can run. That is why the first count must be 0.
    frame->Timers().Start(77, 10,
                          [&](int id)
                          {
                              EXPECT_EQ(id, 77);
                              ++first;
                          });
    frame->Timers().Start(77, 10,
                          [&](int)
                          {
                              // The procedure stops its own timer from inside the call, which the
                              // timer table has to tolerate. It stops on the second run, so the
                              // count ends at exactly 2.
                              if (++second == 2)
                                  frame->Timers().Stop(77);
                          });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (second < 2 && std::chrono::steady_clock::now() < end)
        wxTheApp->Yield(true);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    EXPECT_FALSE(frame->Timers().IsRunning(77));
}

namespace
{
// The colour of one pixel of what `draw` paints on a white bitmap of `size`.
template <class DrawFn> wxImage Painted(wxSize size, DrawFn draw)
{
    wxBitmap bitmap(size, 24);
    {
        // The inner scope ends the memory DC before the bitmap is read: a bitmap still selected
        // into a DC must not be converted.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        draw(dc);
    }
    return bitmap.ConvertToImage();
}
wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}
} // namespace

TEST(TransferList, RowsCellsAndTheProgressColumn)
{
    ASSERT_DISPLAY();
    // The host is on the stack and owns the list as its child, so the list is deleted with it and
    // needs no delete of its own.
    wxFrame host(nullptr, wxID_ANY, L"list");
    auto* list = new CTransferListCtrl(&host, wxID_ANY);
    for (const wchar_t* header : {L"发送人", L"书名", L"下载比例", L"编号"})
        list->InsertTextColumn(header, 100);
    // With four columns the valid indexes are 0 to 3. Index 4 is refused, and the progress column
    // stays unset at -1.
    EXPECT_FALSE(list->InitProgressColumn(4));
    EXPECT_EQ(list->ProgressColumn(), -1);
    EXPECT_EQ(list->GetProgress(0), 0) << "no progress column, no row";
    ASSERT_TRUE(list->InitProgressColumn(2));
    list->HideProgressPos(false);
    host.Show();

    // New rows go on top, as the transfer lists put them.
    EXPECT_EQ(list->InsertRow(0), 0);
    EXPECT_TRUE(list->SetItemText(0, 3, L"1"));
    EXPECT_EQ(list->InsertRow(0), 0);
    EXPECT_TRUE(list->SetItemText(0, 3, L"2"));
    // Two rows exist, so position 9 is brought down to 2 and the row that was actually used is
    // returned.
    EXPECT_EQ(list->InsertRow(9), 2) << "past the end appends";
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(list->GetItemText(0, 3), L"2");
    EXPECT_EQ(list->GetItemText(1, 3), L"1");
    EXPECT_EQ(list->GetItemText(2, 1), L"");

    // In the progress column the text is also read as a number: "37%" gives progress 37, while an
    // empty cell such as row 0's gives 0.
    EXPECT_TRUE(list->SetItemText(1, 2, L"37%"));
    EXPECT_TRUE(list->SetItemText(1, 1, L"《书》"));
    EXPECT_EQ(list->GetItemText(1, 2), L"37%");
    EXPECT_EQ(list->GetProgress(1), 37);
    EXPECT_EQ(list->GetProgress(0), 0);
    EXPECT_EQ(list->GetItemText(1, 1), L"《书》");
    // Row 3 and column 4 are each one past the end; writes there are refused, and a read outside
    // the rows gives an empty text.
    EXPECT_FALSE(list->SetItemText(3, 0, L"x"));
    EXPECT_FALSE(list->SetItemText(0, 4, L"x"));
    EXPECT_EQ(list->GetItemText(5, 0), L"");
    Pump();

    // Remembered because changing a header must not reset the width the column has.
    const int width = list->GetColumn(1)->GetWidth();
    EXPECT_TRUE(list->SetColumnHeader(1, L"Name"));
    EXPECT_EQ(list->GetColumn(1)->GetTitle(), L"Name");
    EXPECT_EQ(list->GetColumn(1)->GetWidth(), width);
    EXPECT_FALSE(list->SetColumnHeader(4, L"x"));
}

TEST(TransferList, ProgressCellsDrawABarFilledToTheirPercentage)
{
    ASSERT_DISPLAY();
    wxFrame host(nullptr, wxID_ANY, L"list");
    auto* list = new CTransferListCtrl(&host, wxID_ANY);
    list->InsertTextColumn(L"书名", 100);
    list->InsertTextColumn(L"上传比例", 100);
    ASSERT_TRUE(list->InitProgressColumn(1));
    // Text and progress columns share one renderer class and differ only in its mode, so both
    // casts must succeed and the mode tells them apart.
    auto* bar = dynamic_cast<plat::ui::CProgressCellRenderer*>(list->GetColumn(1)->GetRenderer());
    auto* text = dynamic_cast<plat::ui::CProgressCellRenderer*>(list->GetColumn(0)->GetRenderer());
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(bar->IsProgressMode());
    EXPECT_FALSE(text->IsProgressMode());

    const wxColour fill = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxRect cell(0, 0, 200, 20);
    // The bar is the cell less 2 pixels, its inside 1 more: x 3 .. 196.
    const struct
    {
        const wchar_t* text;
        bool leftFilled, rightFilled;
    } cases[] = {
        {L"37%", true, false}, {L"0%", false, false}, {L"100%", true, true}, {L"", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "cell: " << c.text);
        const wxImage image =
            Painted(wxSize(200, 20), [&](wxDC& dc) { bar->Draw(dc, cell, c.text, false); });
        // x 4 lies just inside the bar's left end and x 194 just before its right end at 196. So
        // 37% fills the first alone, 100% fills both, and 0% or an empty text fills neither.
        EXPECT_EQ(Pixel(image, 4, 4) == fill, c.leftFilled);
        EXPECT_EQ(Pixel(image, 194, 4) == fill, c.rightFilled);
    }
    // 37% of the 194-pixel inside: filled up to x 3 + 71.
    const wxImage image =
        Painted(wxSize(200, 20), [&](wxDC& dc) { bar->Draw(dc, cell, L"37%", false); });
    // 194 * 37 / 100 is 71.78, cut to 71, so x 3 to 73 are filled. 73 is checked as filled and 75
    // as not; 74 is left open, so rounding up to 72 pixels would pass too.
    EXPECT_EQ(Pixel(image, 3 + 70, 4), fill);
    EXPECT_NE(Pixel(image, 3 + 72, 4), fill);
    const wxImage plain =
        Painted(wxSize(200, 20), [&](wxDC& dc) { text->Draw(dc, cell, L"37%", false); });
    EXPECT_NE(Pixel(plain, 4, 4), fill) << "text columns draw no bar";
}

namespace
{
// A strip of three 8x6 images: red, green (with a magenta first column) and blue.
wxBitmap Strip()
{
    wxImage image(24, 6);
    for (int x = 0; x < 24; ++x)
        for (int y = 0; y < 6; ++y)
        {
            // Columns 0 to 7 give part 0, 8 to 15 part 1 and 16 to 23 part 2, and each part sets
            // one colour channel.
            const int part = x / 8;
            if (x == 8)
                image.SetRGB(x, y, 255, 0, 255);
            else
                image.SetRGB(x, y, part == 0 ? 255 : 0, part == 1 ? 255 : 0, part == 2 ? 255 : 0);
        }
    return wxBitmap(image);
}
} // namespace

TEST(StaticImage, CutsTheStripAndKeepsItWhenANewOneFails)
{
    ASSERT_DISPLAY();
    wxFrame host(nullptr, wxID_ANY, L"picture");
    auto* picture = new CStaticImage(&host, wxID_ANY);
    EXPECT_EQ(picture->ImageCount(), 0);
    // The strip is 24 pixels wide, so a width of 8 cuts three images. The mask colour 0xFF00FF
    // reads the same in RGB and BGR order, so this call does not depend on the byte order.
    ASSERT_TRUE(picture->SetBitmap(Strip(), 8, 0xFF00FF));
    EXPECT_EQ(picture->ImageCount(), 3);
    EXPECT_EQ(picture->ImageSize(), wxSize(8, 6));
    EXPECT_EQ(picture->GetBestSize(), wxSize(8, 6));

    // Each failing call must be rejected before the held images are touched. The checks after
    // these calls would show a control that cleared itself first.
    EXPECT_FALSE(picture->SetBitmap(Strip(), 0, -1)) << "width below 1";
    EXPECT_FALSE(picture->SetBitmap(Strip(), -3, -1));
    EXPECT_FALSE(picture->SetBitmap(64999, 8, -1)) << "no such bitmap";
    EXPECT_FALSE(picture->SetBitmap(wxBitmap(), 8, -1));
    EXPECT_EQ(picture->ImageCount(), 3) << "the images held so far stay";
    EXPECT_EQ(picture->ImageSize(), wxSize(8, 6));

    // 24 / 5 gives four whole images, and the 4 pixels left over are dropped. A successful call
    // replaces the old images and the best size with them.
    ASSERT_TRUE(picture->SetBitmap(Strip(), 5, -1));
    EXPECT_EQ(picture->ImageCount(), 4) << "as many whole images as fit";
    EXPECT_EQ(picture->GetBestSize(), wxSize(5, 6));
}

TEST(StaticImage, DrawsTheChosenImageCentredOverItsBackground)
{
    ASSERT_DISPLAY();
    wxFrame host(nullptr, wxID_ANY, L"picture");
    auto* picture = new CStaticImage(&host, wxID_ANY, wxDefaultPosition, wxSize(20, 20));
    // The size is set again after construction because the pixel positions below depend on exactly
    // 20x20; the assertion that follows guards this.
    picture->SetSize(20, 20);
    ASSERT_EQ(picture->GetClientSize(), wxSize(20, 20));
    ASSERT_TRUE(picture->SetBitmap(Strip(), 8, 0xFF00FF));
    picture->SetImageIndex(1);
    // Windows colour values keep blue in the high byte, so 0xFF0000 is blue, not red.
    picture->SetBkColour(0xFF0000); // blue, as a Windows colour value
    // Draw paints into the given DC, so the host window need not be shown.
    const wxImage image = Painted(wxSize(20, 20), [&](wxDC& dc) { picture->Draw(dc); });
    // The image sits at (6, 7); its magenta column is transparent.
    EXPECT_EQ(Pixel(image, 0, 0), wxColour(0, 0, 255));
    // Centring gives (20 - 8) / 2 = 6 and (20 - 6) / 2 = 7, so the image covers x 6 to 13 and y 7
    // to 12. Pixel (10, 10) is inside it, while x 5 and x 14 lie just outside.
    EXPECT_EQ(Pixel(image, 10, 10), wxColour(0, 255, 0));
    EXPECT_EQ(Pixel(image, 6, 10), wxColour(0, 0, 255)) << "the mask colour shows the background";
    EXPECT_EQ(Pixel(image, 5, 10), wxColour(0, 0, 255));
    EXPECT_EQ(Pixel(image, 14, 10), wxColour(0, 0, 255));

    // Without a colour of its own it takes its parent's background.
    host.SetBackgroundColour(wxColour(10, 20, 30));
    // -1 removes the control's own colour, so the parent's colour is looked up when drawing.
    picture->SetBkColour(-1);
    picture->SetImageIndex(0);
    const wxImage clear = Painted(wxSize(20, 20), [&](wxDC& dc) { picture->Draw(dc); });
    EXPECT_EQ(Pixel(clear, 0, 0), wxColour(10, 20, 30));
    EXPECT_EQ(Pixel(clear, 10, 10), wxColour(255, 0, 0));
    // An index outside the strip draws only the background.
    picture->SetImageIndex(3);
    // The strip holds indexes 0 to 2, so 3 is the first one outside it.
    const wxImage none = Painted(wxSize(20, 20), [&](wxDC& dc) { picture->Draw(dc); });
    EXPECT_EQ(Pixel(none, 10, 10), wxColour(10, 20, 30));
}

TEST(StaticImage, BitmapResourcesAreFilesByNumber)
{
    ASSERT_DISPLAY();
    const auto dir = FreshTestDir("bitmaps");
    wxImage small(4, 3);
    // Each file has a different size, so the size of the loaded bitmap tells which file it came
    // from.
    ASSERT_TRUE(small.SaveFile((dir / "7.png").wstring(), wxBITMAP_TYPE_PNG));
    wxImage other(6, 2);
    ASSERT_TRUE(other.SaveFile((dir / "5.bmp").wstring(), wxBITMAP_TYPE_BMP));
    // Number 5 has both a PNG that cannot be decoded and a good BMP. Getting 6x2 shows that the
    // PNG is tried and, when it fails, the BMP is used.
    WriteFile(dir / "5.png", "not a picture");
    EXPECT_EQ(LoadBitmapResource(7, dir).GetSize(), wxSize(4, 3));
    EXPECT_EQ(LoadBitmapResource(5, dir).GetSize(), wxSize(6, 2)) << "a broken PNG falls back";
    // No file has the number 6, and the result is an invalid bitmap that callers have to test with
    // IsOk.
    EXPECT_FALSE(LoadBitmapResource(6, dir).IsOk());
}
