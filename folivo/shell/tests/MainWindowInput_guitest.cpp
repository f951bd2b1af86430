// The main window driven as a user drives it: real pointer and key input on
// the test display (xdotool), then the engine's catalogue and
// current_data/dic_info.xml are checked. The navigation bar's tabs and
// buttons, the catalogue pane (clicks with Ctrl and Shift, arrows, Delete,
// the context menu, dragging, the expander), the toolbar's prompts in the
// status bar, the lock-key panes and the prompts' wrapped text.
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "folivo/shell/DicDetailsFormView.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/StatusAdvertLinks.h"
#include "folivo/shell/NavOutlookBar.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/SplashDlg.h"
#include "platform/fs/Path.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/ProgressStatusBar.h"
#include "platform/ui/Prompt.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/ScreenGrab.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <wx/hyperlink.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <fstream>
#include <sstream>

#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/simplebook.h>
#include <wx/stattext.h>
#include <wx/settings.h>
#include <wx/timer.h>

using namespace folivo;
using wxtest::Pump;

namespace
{

// Reads the bytes unchanged, without newline translation. A file that cannot be opened gives an
// empty string, so a caller checking that something is absent should also check that something
// else is present.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The environment variable chooses where the pictures go; without it they go to a folder under
// /tmp. The folder is created on demand, so callers can write to it at once.
std::filesystem::path OutputDir()
{
    const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
    std::filesystem::path folder = out ? out : "/tmp/folivo-test-output";
    std::filesystem::create_directories(folder);
    return folder;
}

wxImage Grab(const wxRect& rect)
{
    return xgrab::Grab(rect);
}

// The pictures are for looking at afterwards; no test's result depends on one being written.
void SavePng(const wxImage& image, const std::string& name)
{
    // Registered once per process, as wxImage keeps the handler in a global list and owns it from
    // then on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    image.SaveFile(wxString::FromUTF8((OutputDir() / name).string()), wxBITMAP_TYPE_PNG);
}

// Builds the real frame over a fresh folder for each test. Prompts and tips are answered by
// recorders, but no modal answerer is installed, so dialogs really open and a test has to close
// them with input or set an answerer itself.
struct MainWindowInput : ::testing::Test
{
    std::filesystem::path dir = FreshTestDir("input");
    CFolivoAppState app;
    CMainFrame* frame = nullptr;
    std::vector<std::wstring> messages;
    std::vector<std::wstring> tips;

    void SetUp() override
    {
        // Stops before any window is made when there is no display; TearDown then finds frame
        // null.
        ASSERT_DISPLAY();
        app.m_infoIni = dir / "information.ini";
        app.m_strAppDir = plat::FromFsPath(dir);
        std::filesystem::create_directories(dir / "current_data");
        LoadLanguage(L"-", dir);
        plat::ui::SetPromptAnswerer(
            [this](const plat::ui::PromptRecord& r)
            {
                messages.push_back(r.text);
                return plat::ui::IDOK;
            });
        // The delete question (CDlgInfo) is answered Yes.
        SetTipPrompter(
            [this](wxWindow*, const std::wstring& text, int, int& noRemind)
            {
                tips.push_back(text);
                noRemind = 0;
                return plat::ui::IDOK;
            });
        frame = new CMainFrame(app);
        frame->SetSize(40, 40, 1000, 700);
        frame->Show();
        // Pointer input goes to whatever window is on top at that point, so the frame is brought
        // to the front before a test clicks.
        frame->Raise();
        ASSERT_TRUE(xinput::WaitShown(frame));
    }
    void TearDown() override
    {
        CloseFrame();
        plat::ui::SetPromptAnswerer(nullptr);
        SetTipPrompter(nullptr);
    }
    // Can be called twice: SavedCatalogue closes the frame in mid-test and TearDown calls this
    // again. Setting frame to null is what makes the second call harmless.
    void CloseFrame()
    {
        if (!frame)
            return;
        frame->Close(true);
        // Lets the deferred deletion of the frame run before the pointer is dropped and before app
        // is destroyed.
        Pump();
        frame = nullptr;
    }

    // This and the accessors below all go through frame, so none of them may be used once
    // CloseFrame has run.
    CBookEngine& Engine() { return frame->EngineHost().Engine(); }
    CCatalogue& Cat() { return Engine().Catalogue(); }
    CDropTreeCtrl& Tree() { return frame->CataloguePane()->Tree(); }
    wxDataViewCtrl* View() { return Tree().Tree(); }

    // Sends n entries through the frame's dispatcher and writes a page for each. The tests use the
    // loop number as the entry's id, which holds because each starts with an empty catalogue.
    void AddChapters(int n)
    {
        for (int i = 1; i <= n; ++i)
        {
            const std::wstring text = L"第" + std::to_wstring(i) + L"章-|http://book.example/" +
                                      std::to_wstring(i) + L".htm";
            frame->Messages().Dispatch(AddEntryMsg{.text = text});
            WriteFile(dir / "current_data" / (std::to_string(i) + ".htm"), "<p>page</p>");
        }
        Pump();
    }
    // Adds an entry with its page under parent and returns the new id. The position is relative to
    // the selected entry, so parent is selected first, and the earlier selection is lost.
    int AddChild(int parent, const std::wstring& title)
    {
        Cat().SelectEntryItem(parent);
        const int id = Cat().InsertEntry(title, kPosChildLast, true, false, L"");
        WriteFile(dir / "current_data" / (std::to_string(id) + ".htm"), "<p>page</p>");
        Pump();
        return id;
    }
    // Opens the catalogue's tab by clicking it.
    void ShowCatalogue()
    {
        // A fatal assertion in a helper leaves only the helper; the test goes on and fails again
        // at its first click on a row.
        ASSERT_TRUE(mainclick::ClickTab(*frame, 0));
    }
    wxButton* TabButton(int tab) { return mainclick::TabButton(*frame, tab); }
    // A point on the row of `id` in the title column: at `part` of its height
    // (0.5 the middle) and a little right of the title's start.
    wxPoint RowPoint(int id, double part = 0.5)
    {
        // The row is scrolled into view and the scroll handled before its rectangle is read,
        // otherwise the point could belong to the old position.
        View()->EnsureVisible(CDropTreeCtrl::ItemOf(id));
        Pump();
        const wxRect r = View()->GetItemRect(CDropTreeCtrl::ItemOf(id),
                                              Tree().ColumnOf(kColumnTitle));
        // The point stays inside narrow cells: a width of 200 gives 60 pixels from the left, a
        // width of 50 gives 46.
        const wxPoint p(r.x + std::min(r.width - 4, 60), r.y + static_cast<int>(r.height * part));
        // The pointer helpers work in screen coordinates.
        return View()->GetMainWindow()->ClientToScreen(p);
    }
    // Sorted copy, so that tests compare which entries are selected and not the order in which
    // they were picked.
    std::vector<int> Selected()
    {
        std::vector<int> held = Cat().Selection();
        std::sort(held.begin(), held.end());
        return held;
    }
    // Top-level order "1 2(4 5) 3".
    std::wstring Shape(int parent = kCatalogueRoot)
    {
        std::wstring shape;
        for (int id : Cat().Children(parent))
        {
            if (!shape.empty())
                shape += L" ";
            shape += std::to_wstring(id);
            const std::wstring below = Shape(id);
            if (!below.empty())
                shape += L"(" + below + L")";
        }
        return shape;
    }
    // Closes the frame before reading, so the file is seen as the program leaves it on exit. Use
    // it last in a test: Cat(), Tree() and the other accessors have no frame afterwards.
    std::string SavedCatalogue()
    {
        CloseFrame();
        return ReadFile(dir / "current_data" / "dic_info.xml");
    }
};

} // namespace

TEST_F(MainWindowInput, NavigationTabsAndButtonsAnswerTheMouse)
{
    CNavOutlookBar* nav = frame->NavigationBar();
    EXPECT_EQ(nav->GetActiveTab(), 2) << "the start tab is 最新推荐";
    ASSERT_TRUE(frame->CataloguePane());
    EXPECT_TRUE(frame->CataloguePane()->IsEnabled());
    EXPECT_TRUE(View()->IsEnabled()) << "the catalogue is live";

    ShowCatalogue();
    EXPECT_TRUE(View()->IsShownOnScreen());

    ASSERT_TRUE(xinput::Click(xinput::Centre(TabButton(1))));
    ASSERT_TRUE(xinput::WaitUntil([&] { return nav->GetActiveTab() == 1; }));
    EXPECT_EQ(app.m_nActiveFrame, FRAME_LIST) << "the tab shows the download list";
    std::vector<wxButton*> buttons = nav->PageButtons(1);
    // Fatal, because the buttons are indexed below.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0]->IsEnabled());
    ASSERT_TRUE(xinput::Click(xinput::Centre(buttons[0]))); // 书籍上传
    // Both lists live in the same frame, so what tells the two buttons apart is the active view
    // inside it.
    EXPECT_EQ(frame->ActiveViewOf(FRAME_LIST), frame->ListFrame()->UploadPlace());
    ASSERT_TRUE(xinput::Click(xinput::Centre(buttons[1]))); // 书籍下载
    EXPECT_EQ(frame->ActiveViewOf(FRAME_LIST), frame->ListFrame()->DownloadPlace());

    ASSERT_TRUE(xinput::Click(xinput::Centre(TabButton(2))));
    ASSERT_TRUE(xinput::WaitUntil([&] { return nav->GetActiveTab() == 2; }));
    // Checks the start tab's page after coming back to it, so its buttons must have survived the
    // switch away.
    for (wxButton* button : nav->PageButtons(2))
        EXPECT_TRUE(button->IsEnabled()) << button->GetLabel();
}

TEST_F(MainWindowInput, ClicksKeysAndDeleteInTheCatalogue)
{
    AddChapters(5);
    ShowCatalogue();
    struct Step
    {
        int id;
        const char* modifier;
        std::vector<int> selected;
    };
    // Each step builds on the one before. Ctrl on 4 adds it to 2, and Ctrl on 2 takes 2 out again
    // but leaves it as the anchor, so Shift on 5 selects 2 to 5 and not 4 to 5. A plain click on 1
    // then drops them all.
    const Step steps[] = {
        {2, "", {2}},
        {4, "ctrl", {2, 4}},
        {2, "ctrl", {4}},
        {5, "shift", {2, 3, 4, 5}},
        {1, "", {1}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "click " << step.id << " " << step.modifier);
        ASSERT_TRUE(xinput::Click(RowPoint(step.id), 1, step.modifier));
        // The catalogue's own selection is awaited first; the control's is then compared with the
        // same list, so the two cannot drift apart unnoticed.
        EXPECT_TRUE(xinput::WaitUntil([&] { return Selected() == step.selected; }));
        EXPECT_EQ(Tree().ViewSelection(), step.selected);
    }
    // The first arrow after a click starts from the clicked row.
    ASSERT_TRUE(xinput::Click(RowPoint(2)));
    // From row 2, Down selects 3, Shift+Down extends to 4, and Up moves from 4 back to 3 and
    // collapses the selection to that row.
    ASSERT_TRUE(xinput::Key("Down"));
    EXPECT_EQ(Selected(), std::vector<int>{3});
    ASSERT_TRUE(xinput::Key("shift+Down"));
    EXPECT_EQ(Selected(), (std::vector<int>{3, 4}));
    ASSERT_TRUE(xinput::Key("Up"));
    EXPECT_EQ(Selected(), std::vector<int>{3});

    // Delete takes the selected entry and its page.
    ASSERT_TRUE(xinput::Key("Delete"));
    EXPECT_TRUE(xinput::WaitUntil([&] { return Cat().Count() == 4; }));
    // The remaining entries keep their ids; nothing is renumbered to close the gap at 3.
    EXPECT_EQ(Shape(), L"1 2 4 5");
    EXPECT_FALSE(std::filesystem::exists(dir / "current_data" / "3.htm"));
    const std::string xml = SavedCatalogue();
    EXPECT_EQ(xml.find("第3章"), std::string::npos) << xml;
    // Chapter 4 must be found as well, because the search for chapter 3 would also fail in an
    // empty or missing file.
    EXPECT_NE(xml.find("第4章"), std::string::npos) << xml;
}

TEST_F(MainWindowInput, ContextMenuCommandsAndTheWizardsWord)
{
    AddChapters(3);
    ShowCatalogue();
    // Right click on row 2, then "删除当前目录" (the second item) from the menu.
    const wxPoint row2 = RowPoint(2);
    // An open menu runs its own event loop, so the keys cannot simply follow the click in the
    // test's code. They are given beforehand as steps, the last one held until the menu is open.
    ASSERT_TRUE(xinput::RunModalSteps({xinput::Now("mousemove " + xinput::Num(row2.x) + " " + xinput::Num(row2.y)),
                                       xinput::Now("click 3"), xinput::WhenMenuOpen("key Down Down Return")}));
    EXPECT_TRUE(xinput::WaitUntil([&] { return Cat().Count() == 2; }));
    EXPECT_EQ(Shape(), L"1 3");

    // "重命名" opens the tidy-up page of the make wizard (modal: Escape
    // closes it again, changing nothing).
    const wxPoint row1 = RowPoint(1);
    // The row's position is worked out anew, since the deletion has changed the list. Four Downs
    // reach the fourth item, and Escape waits for the dialog that item opens.
    ASSERT_TRUE(xinput::RunModalSteps({xinput::Now("mousemove " + xinput::Num(row1.x) + " " + xinput::Num(row1.y)),
                                       xinput::Now("click 3"),
                                       xinput::WhenMenuOpen("key Down Down Down Down Return"),
                                       xinput::WhenDialogShown("key Escape")}));
    EXPECT_TRUE(messages.empty()) << "no 'comes later' notice any more";
    // Only the right button touched row 1, so this shows that it selects as well as opening the
    // menu.
    EXPECT_EQ(Selected(), std::vector<int>{1}) << "the right click selected the row";
    EXPECT_EQ(Cat().Count(), 2);
}

TEST_F(MainWindowInput, DraggingMovesEntriesBeforeAfterAndInto)
{
    AddChapters(4);
    ShowCatalogue();
    // One drag: the entry picked up, the row it is dropped on, the height within that row, and the
    // whole tree expected afterwards in the form Shape() gives.
    struct Step
    {
        int dragged;
        int target;
        double part; // where on the target's row it is dropped
        const wchar_t* shape;
    };
    // The steps accumulate from "1 2 3 4". The same target row gives three outcomes depending on
    // part, the fraction of its height: near the bottom, near the top or in the middle.
    const Step steps[] = {
        {1, 3, 0.85, L"2 3 1 4"}, // lower part: after the target
        {4, 2, 0.15, L"4 2 3 1"}, // upper part: before it
        {1, 2, 0.5, L"4 2(1) 3"}, // middle: into it, as its last child
    };
    int n = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "drag " << step.dragged << " to " << step.target);
        // Each press a little to the right of the last one, so that two
        // presses on the same place never make a double click.
        wxPoint from = RowPoint(step.dragged);
        // Adds 0, 16 and 32 pixels over the three steps.
        from.x += 16 * n++;
        ASSERT_TRUE(xinput::Drag(from, RowPoint(step.target, step.part)));
        EXPECT_TRUE(xinput::WaitUntil([&] { return Shape() == step.shape; })) << Shape();
    }
    // Numbers and pages stay with their entries.
    EXPECT_EQ(Cat().GetEntry(1)->title, L"第1章");
    EXPECT_TRUE(std::filesystem::exists(dir / "current_data" / "1.htm"));
    const std::string xml = SavedCatalogue();
    // Byte positions in the saved file stand for the order of the entries. The final tree "4 2(1)
    // 3" should be written as 4, 2, 1, 3.
    const size_t chapter2 = xml.find("第2章"), chapter1 = xml.find("第1章"),
                 chapter3 = xml.find("第3章");
    // Fatal, because npos is the largest possible value and would let the next comparison pass
    // with chapter 1 missing.
    ASSERT_NE(chapter1, std::string::npos) << xml;
    EXPECT_LT(chapter2, chapter1) << xml;
    EXPECT_LT(chapter1, chapter3) << "the child follows its parent\n" << xml;
}

TEST_F(MainWindowInput, TheExpanderOpensAndClosesAndChildrenStandIndented)
{
    AddChapters(2);
    const int child = AddChild(1, L"第一节");
    ShowCatalogue();
    // The parent is already open after the child was added, so the first click below must close it
    // and the second open it.
    EXPECT_TRUE(Tree().IsExpandedInView(1));
    const wxRect parentRow =
        View()->GetItemRect(CDropTreeCtrl::ItemOf(1), Tree().ColumnOf(kColumnTitle));
    const wxRect childRow =
        View()->GetItemRect(CDropTreeCtrl::ItemOf(child), Tree().ColumnOf(kColumnTitle));
    // Both rectangles are of the title column, so the difference in x comes from the nesting level
    // alone.
    EXPECT_GT(childRow.x, parentRow.x) << "the child's title is indented";

    // The expander sits before the parent's title.
    wxPoint expander = View()->GetMainWindow()->ClientToScreen(
        wxPoint(parentRow.x - 8, parentRow.y + parentRow.height / 2));
    ASSERT_TRUE(xinput::Click(expander));
    EXPECT_TRUE(xinput::WaitUntil([&] { return !Tree().IsExpandedInView(1); }));
    ASSERT_TRUE(xinput::Click(expander));
    EXPECT_TRUE(xinput::WaitUntil([&] { return Tree().IsExpandedInView(1); }));

    // The picture is taken from the screen, so the frame must be on top and its drawing finished.
    frame->Raise();
    xinput::Deliver();
    SavePng(Grab(frame->GetScreenRect()), "catalogue-indented.png");
}

// Finds the separator lines by reading pixels from a screen picture, then compares them with the
// row rectangles the control reports. Both are in the picture's coordinates, with 0 at the top of
// the control.
TEST_F(MainWindowInput, CatalogueRowsEndInALineOfTheButtonFaceColour)
{
    AddChapters(4);
    ShowCatalogue();
    // The second row clicked and the caret moved down with a key: the third
    // row has the focus, and its focus frame shows.
    ASSERT_TRUE(xinput::Click(RowPoint(2)));
    ASSERT_TRUE(xinput::Key("Down"));
    // Fatal, as the focus frame on row 3 is what could break the line being looked for.
    ASSERT_EQ(Selected(), std::vector<int>{3});
    View()->Refresh();
    xinput::Deliver();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxRect area = View()->GetScreenRect();
    const wxImage shot = Grab(area);
    SavePng(shot, "catalogue-row-lines.png");
    // An exact match on all three channels; a blended or slightly different shade does not count.
    const auto isFace = [&](int x, int y)
    {
        return shot.GetRed(x, y) == face.Red() && shot.GetGreen(x, y) == face.Green() &&
               shot.GetBlue(x, y) == face.Blue();
    };
    // Each row's bottom pixel line, right across the rows, and nothing else
    // in the rows of that colour from edge to edge.
    std::vector<int> lines;
    // A pixel line counts only if it has the colour all the way across. Four pixels at each side
    // are left out, so for a width of 500 x runs from 4 to 495, and the inner loop ends at the
    // first mismatch.
    for (int y = 0; y < shot.GetHeight(); ++y)
    {
        bool whole = true;
        for (int x = 4; x < shot.GetWidth() - 4 && whole; ++x)
            whole = isFace(x, y);
        if (whole)
            lines.push_back(y);
    }
    std::vector<int> bottoms;
    for (int id = 1; id <= 4; ++id)
    {
        // With no column given, the rectangle covers the whole row.
        const wxRect row = View()->GetItemRect(CDropTreeCtrl::ItemOf(id), nullptr);
        const wxPoint top = View()->GetMainWindow()->ClientToScreen(row.GetPosition());
        // Turns the row's last pixel line into picture coordinates. With the control at screen y
        // 100 and a row starting at 124 with height 22, it is 124 - 100 + 22 - 1 = 45.
        bottoms.push_back(top.y - area.y + row.height - 1);
    }
    // Both lists are written out as text so that a failure shows where lines were found and where
    // they were expected.
    std::string found;
    for (int y : lines)
        found += " " + std::to_string(y);
    std::string rows;
    for (int y : bottoms)
        rows += " " + std::to_string(y);
    // Fatal, as lines[1] to lines[3] are read next. Four rows allow exactly four lines, so a
    // thicker line or a filled area fails here too.
    ASSERT_EQ(lines.size(), 4u) << "lines at" << found << "; rows end at" << rows << "; colour "
                                << face.GetAsString(wxC2S_HTML_SYNTAX);
    // One row apart, each the row's own.
    const int height = lines[1] - lines[0];
    // More than ten pixels apart rules out neighbouring pixel lines of a single band passing as
    // separate rows.
    EXPECT_GT(height, 10);
    EXPECT_EQ(lines[2] - lines[1], height);
    EXPECT_EQ(lines[3] - lines[2], height);
    // The spacing has to be exact, but the position may differ by two pixels from the reported row
    // end.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NEAR(lines[i], bottoms[i], 2) << "lines at" << found << "; rows end at" << rows;
}

TEST_F(MainWindowInput, CtrlFInTheCatalogueOpensFindAndReplace)
{
    AddChapters(3);
    ShowCatalogue();
    // The wizard that opens is recorded by its page: the search page holds
    // the search text's box (1028).
    std::vector<std::wstring> dialogs;
    // Cancel comes back as the wizard's answer, so it changes nothing. Any other dialog is
    // recorded by its title, which then shows in the failure message.
    plat::ui::SetModalAnswerer(
        [&](wxDialog& dlg)
        {
            dialogs.push_back(dlg.FindWindow(1028) ? L"search page" : dlg.GetTitle().ToStdWstring());
            return wxID_CANCEL;
        });
    // The click gives the tree the keyboard focus and selects row 2, which must still be selected
    // at the end.
    ASSERT_TRUE(xinput::Click(RowPoint(2)));
    ASSERT_TRUE(xinput::Key("ctrl+f"));
    // Not fatal, so the answerer is taken away below even when no dialog came.
    EXPECT_TRUE(xinput::WaitUntil([&] { return !dialogs.empty(); }, 15000))
        << "the tree's own search box took the key";
    // The answerer refers to the local vector and must not outlive it.
    plat::ui::SetModalAnswerer(nullptr);
    EXPECT_EQ(dialogs, std::vector<std::wstring>{L"search page"});
    EXPECT_EQ(Selected(), std::vector<int>{2});
}

TEST_F(MainWindowInput, ToolbarPromptsAndLockKeysInTheStatusBar)
{
    plat::ui::CProgressStatusBar* status = frame->ProgressStatusBar();
    wxAuiToolBar* tools = frame->MainToolBar();
    const int open = plat::ui::WxCommandId(ID_PROJECT_OPEN);
    const wxRect r = tools->GetToolRect(open);
    // An empty rectangle would mean the tool is not laid out and there is nowhere to point.
    ASSERT_FALSE(r.IsEmpty());
    const wxString prompt = tools->FindTool(open)->GetLongHelp();
    // An empty prompt would match an empty pane and prove nothing.
    ASSERT_FALSE(prompt.empty());
    // The advert links share the first pane: a prompt takes their place
    // while it is shown, and they come back after it.
    frame->Messages().Dispatch(RefreshAdMsg{.show = true});
    CStatusAdvertLinks* links = frame->AdvertLinks();
    ASSERT_TRUE(links && links->First());
    EXPECT_TRUE(links->First()->IsShown());
    // The pointer only rests on the button; a click would start the open command.
    ASSERT_TRUE(xinput::MoveTo(tools->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2))));
    EXPECT_TRUE(xinput::WaitUntil([&] { return status->GetStatusText(0) == prompt; }))
        << status->GetStatusText(0);
    // Neither link may be left showing beside the prompt.
    EXPECT_FALSE(links->First()->IsShown() || links->Second()->IsShown());
    // Moving onto the view area takes the pointer off the toolbar, which ends the prompt.
    ASSERT_TRUE(xinput::MoveTo(xinput::Centre(frame->ViewBook())));
    EXPECT_TRUE(xinput::WaitUntil([&] { return status->GetStatusText(0) != prompt; }));
    EXPECT_TRUE(xinput::WaitUntil([&] { return links->First()->IsShown() && links->Second()->IsShown(); }))
        << "pane 0 now: " << status->GetStatusText(0);

    // The lock may already be on at the display, so the test compares with the state it finds: an
    // empty pane must turn to CAP, and CAP to empty.
    const wxString capsBefore = status->GetStatusText(1);
    ASSERT_TRUE(xinput::Key("Caps_Lock"));
    EXPECT_TRUE(xinput::WaitUntil([&] { return status->GetStatusText(1) != capsBefore; }));
    EXPECT_EQ(status->GetStatusText(1), capsBefore.empty() ? L"CAP" : L"");
    // The second press also puts the display's lock back as it was, which matters to later tests
    // that type keys.
    ASSERT_TRUE(xinput::Key("Caps_Lock"));
    EXPECT_TRUE(xinput::WaitUntil([&] { return status->GetStatusText(1) == capsBefore; }));
    EXPECT_TRUE(frame->GetIcons().GetIconCount() > 0) << "the window has the program's icon";
}

TEST_F(MainWindowInput, TipsWrapTheirTextAboveTheYesNoButtons)
{
    // The number serves only to label the failure trace and the picture; the dialog is given the
    // text.
    const std::pair<int, const wchar_t*> tips[] = {
        {11, L"您是要保存*.fvb工程文件吗？\r\n如果您是想制作书籍(制作jar,txt,chm等)，请按\"否\"后，"
             L"再按工具栏的倒数第4个\"制作\"按钮(右向白色三角形);"},
        {13, L"您是想打开*.fvb工程文件吗？\r\n如果您是想导入书籍内容(导入jar,txt,chm等文件)？请按\"否\"后，"
             L"再用鼠标拖动文件进Folivo即可"},
    };
    for (const auto& [tip, text] : tips)
    {
        SCOPED_TRACE(tip);
        // Built directly, so the tip prompter from SetUp plays no part and a real dialog comes up.
        CDlgInfo dlg(frame);
        dlg.SetMessage(text, 4);
        // Set by the timer's handler, so a dialog that closed before the checks ran cannot pass
        // unnoticed.
        bool checked = false;
        pid_t answer = -1;
        // DoModal does not return until the dialog is answered, so the checks and the click have
        // to run from a timer inside its event loop.
        wxTimer timer;
        timer.Bind(wxEVT_TIMER,
                   [&](wxTimerEvent&)
                   {
                       // The buttons keep the standard OK and Cancel ids under their Yes and No
                       // labels, which is why 否 comes back as IDCANCEL below.
                       auto* yes = wxDynamicCast(dlg.FindWindow(wxID_OK), wxButton);
                       auto* no = wxDynamicCast(dlg.FindWindow(wxID_CANCEL), wxButton);
                       EXPECT_EQ(yes->GetLabel(), L"是");
                       EXPECT_EQ(no->GetLabel(), L"否");
                       // Every line of the prompt lies inside the dialog.
                       const wxRect box = dlg.GetClientRect();
                       for (wxWindow* child : dlg.GetChildren())
                           if (auto* label = wxDynamicCast(child, wxStaticText);
                               label && label->GetLabel().Contains(L"fvb"))
                           {
                               EXPECT_TRUE(box.Contains(label->GetRect())) << "cut off";
                               // The text brings one line break of its own, so a second one shows
                               // that wrapping added at least one.
                               EXPECT_GE(label->GetLabel().Freq(L'\n'), 2);
                           }
                       SavePng(Grab(dlg.GetScreenRect()), "tip-" + std::to_string(tip) + ".png");
                       // The click is only started here and not waited for: the dialog can take it
                       // only after this handler has returned to the event loop.
                       checked = true;
                       // The user answers 否.
                       answer = xinput::Start({"mousemove", xinput::Num(xinput::Centre(no).x),
                                      xinput::Num(xinput::Centre(no).y), "click", "1"});
                   });
        // Fires once, 700 ms on, which gives the dialog time to appear and be drawn before it is
        // measured and photographed.
        timer.StartOnce(700);
        EXPECT_EQ(dlg.DoModal(), plat::ui::IDCANCEL);
        EXPECT_TRUE(checked);
        // Collects the finished input process so that it does not stay behind as a zombie; -1
        // means none was started.
        if (answer > 0)
            waitpid(answer, nullptr, 0);
    }
}

TEST_F(MainWindowInput, TheWaitWindowsCancelButtonTellsTheWork)
{
    // The wait window is used through the engine's interface to the shell, the way the working
    // code sees it.
    IShellServices& shell = frame->EngineHost().Shell();
    ASSERT_TRUE(shell.CreateWaitWindow(nullptr));
    EXPECT_FALSE(shell.IsWaitCancelled());
    CSplashDlg* wait = CurrentWaitWindow();
    ASSERT_TRUE(wait);
    auto* cancel = wxDynamicCast(wait->FindWindow(wxID_CANCEL), wxButton);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->GetLabel(), L"取消");
    // Lets the new window be placed and drawn before the button's position is used.
    xinput::Deliver();
    ASSERT_TRUE(xinput::Click(xinput::Centre(cancel)));
    EXPECT_TRUE(xinput::WaitUntil([&] { return shell.IsWaitCancelled(); }));
    // Written by the worker and read here after the join.
    std::atomic<bool> seenByWorker{false};
    std::thread worker([&] { seenByWorker = shell.IsWaitCancelled(); });
    worker.join();
    EXPECT_TRUE(seenByWorker) << "any thread may ask";
    // The first window is removed with its cancel still set, so the second shows that the flag
    // belongs to one wait and is cleared for the next.
    shell.DestroyWaitWindow();
    ASSERT_TRUE(shell.CreateWaitWindow(nullptr));
    EXPECT_FALSE(shell.IsWaitCancelled()) << "a new wait window starts uncancelled";
    shell.DestroyWaitWindow();
    // After both windows are gone the frame must take input again.
    EXPECT_TRUE(frame->IsEnabled());
}
