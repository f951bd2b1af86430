// The catalogue pane in a real main frame on the test display: entries added
// through the command thread's message, selection by clicks and keys, in-place
// renaming, the Delete key and the delete commands, moving by drag and drop
// (through the drop's own entry point), and the catalogue kept in
// current_data/dic_info.xml between runs; the project save and open commands
// with their questions and the recent-files list.
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/TaskFile.h"
#include "folivo/shell/DicDetailsFormView.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/NavOutlookBar.h"
#include "folivo/shell/ProjectFiles.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/SplashDlg.h"
#include "platform/fs/Path.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <wx/app.h>
#include <wx/dataview.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/menu.h>

using namespace folivo;

namespace
{
using wxtest::Pump;

// A file that cannot be opened reads as an empty string, so a comparison with the expected content
// fails instead of throwing.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Prompted
{
    std::wstring text;
    int mode;
};

// Runs each test against a real main frame with a data folder of its own. Questions are answered
// by code, so no dialog waits for a user: tip questions are recorded in prompts and get the
// current answer, while the other prompts get OK and are not recorded. The tests then compare two
// sides that must agree, the catalogue's own data (Cat) and what the tree's model and selection
// hold (ViewShape, Cell, ViewSelection).
struct Catalogue : ::testing::Test
{
    std::filesystem::path dir = FreshTestDir("catalogue");
    CFolivoAppState app;
    CMainFrame* frame = nullptr;
    std::vector<Prompted> prompts;
    // Read at the moment a question is asked, so a test sets it before the command that asks; it
    // then holds for each later question until changed.
    int answer = plat::ui::IDOK;

    void SetUp() override
    {
        ASSERT_DISPLAY();
        // Folders, texts and both answerers are set before OpenFrame, so that whatever the frame
        // does while it is being built already uses this test's folder and cannot stop at a real
        // question.
        app.m_infoIni = dir / "information.ini";
        app.m_strAppDir = plat::FromFsPath(dir);
        std::filesystem::create_directories(dir / "current_data");
        LoadLanguage(L"-", dir);
        SetTipPrompter(
            [this](wxWindow*, const std::wstring& text, int mode, int& noRemind)
            {
                prompts.push_back({text, mode});
                noRemind = 0;
                return answer;
            });
        plat::ui::SetPromptAnswerer([](const plat::ui::PromptRecord&) { return plat::ui::IDOK; });
        OpenFrame();
    }
    void TearDown() override
    {
        // The frame closes while the answerers are still in place, so a question asked on the way
        // out is answered. They must then be removed, because the tip prompter's lambda holds this
        // fixture's address.
        CloseFrame();
        SetTipPrompter(nullptr);
        plat::ui::SetPromptAnswerer(nullptr);
    }
    void OpenFrame()
    {
        frame = new CMainFrame(app);
        frame->Show();
        // Tab 0 holds the catalogue pane; it is made active so that the tree is really on screen.
        frame->NavigationBar()->SetActiveTab(0);
        Pump();
    }
    void CloseFrame()
    {
        // gtest calls TearDown even after a fatal failure in SetUp, when there may be no frame
        // yet, and a test that stops between CloseFrame and OpenFrame leaves none either.
        if (!frame)
            return;
        // The true forces the close, so a handler cannot veto it. wx deletes a closed top-level
        // window later, from the event loop, which is why Pump runs before the pointer is dropped.
        frame->Close(true);
        Pump();
        frame = nullptr;
    }

    // These accessors go through frame on each call, so after a reopen they reach the new frame's
    // engine and tree. They must not be used between CloseFrame and OpenFrame, when frame is null.
    CBookEngine& Engine() { return frame->EngineHost().Engine(); }
    CCatalogue& Cat() { return Engine().Catalogue(); }
    CDropTreeCtrl& Tree() { return frame->CataloguePane()->Tree(); }
    wxDataViewModel* Model() { return Tree().Tree()->GetModel(); }

    // Title and source travel in one string, parted at the first -| mark. The entry goes in
    // through the frame's message dispatch and not by a direct call to the catalogue, and Pump
    // lets the tree catch up before the caller looks at it.
    void AddEntry(const std::wstring& text)
    {
        frame->Messages().Dispatch(AddEntryMsg{.text = text});
        Pump();
    }
    int NextEntryId()
    {
        // The handler writes the number into the message. Asking does not use it up: the first
        // entry added after an answer of 1 is entry 1. An unhandled message would leave 0, which
        // the tests never expect.
        GetNextEntryIdMsg msg{.next = 0};
        frame->Messages().Dispatch(msg);
        return msg.next;
    }
    // Entries "第N章" numbered 1..n at the top level.
    void AddChapters(int n)
    {
        // Titles count from 1 on each call, whatever the catalogue already holds. AddChapters(1)
        // after two chapters therefore adds a third entry that is again called 第1章.
        for (int i = 1; i <= n; ++i)
            AddEntry(L"第" + std::to_wstring(i) + L"章-|http://book.example/" + std::to_wstring(i) +
                     L".htm");
    }
    int AddChild(int parent, const std::wstring& title)
    {
        // InsertEntry takes no parent; it places the new entry relative to the selection, so the
        // parent has to be selected first. The caller's selection is lost, and there is no Pump
        // here: callers pump before they look at the view.
        Cat().SelectEntryItem(parent);
        return Cat().InsertEntry(title, kPosChildLast, true, false, L"");
    }
    // Hands a key-down event straight to the tree's handlers, without real keyboard input or
    // focus. No character or key-up event follows, so only code that listens for key-down is
    // reached.
    void PressKey(int code)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetEventObject(Tree().Tree());
        Tree().Tree()->GetEventHandler()->ProcessEvent(key);
        Pump();
    }
    // The tree as the wx view holds it: "id(child,child) id ...".
    std::wstring ViewShape(const wxDataViewItem& parent = wxDataViewItem())
    {
        // An invalid item stands for the invisible root, so the default argument starts at the top
        // level. The shape comes from the model and not from the rows on screen, so collapsed
        // branches are included: 1(4) 2 3 means that 4 is a child of 1.
        wxDataViewItemArray children;
        Model()->GetChildren(parent, children);
        std::wstring shape;
        for (const wxDataViewItem& child : children)
        {
            if (!shape.empty())
                shape += L" ";
            shape += std::to_wstring(CDropTreeCtrl::IdOf(child));
            const std::wstring below = ViewShape(child);
            if (!below.empty())
                shape += L"(" + below + L")";
        }
        return shape;
    }
    std::wstring Cell(int id, unsigned column)
    {
        wxVariant value;
        Model()->GetValue(value, CDropTreeCtrl::ItemOf(id), column);
        return value.GetString().ToStdWstring();
    }
    std::filesystem::path Page(int id)
    {
        // The file is named by the entry's number, so an entry that changed its number in a move
        // or a reload would lose its page.
        return dir / "current_data" / (std::to_string(id) + ".htm");
    }
};
} // namespace

TEST_F(Catalogue, PaneSitsInTheFirstNavigationPageWithItsGutterColumns)
{
    CDicDetailsFormView* pane = frame->CataloguePane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(frame->FindView(L"CDicDetailsFormView", 0), pane);
    EXPECT_TRUE(pane->IsShownOnScreen());
    wxDataViewCtrl* tree = Tree().Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->IsShownOnScreen());
    // The tree leaves a strip of 62 pixels below it.
    EXPECT_EQ(tree->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(tree->GetSize().x, pane->GetClientSize().x);
    // A pane lower than 62 pixels gives the tree a height of 0, not a negative one.
    EXPECT_EQ(tree->GetSize().y, std::max(0, pane->GetClientSize().y - 62));

    EXPECT_EQ(Tree().GutterColumnHeaderTitle(kColumnPosition), L"Pos");
    EXPECT_EQ(Tree().GutterColumnHeaderTitle(kColumnTitle), L"书名");
    EXPECT_EQ(Tree().GutterColumnHeaderTitle(kColumnTree), L"URL");
    EXPECT_FALSE(Tree().ColumnOf(kColumnTitle)->IsHidden());
    EXPECT_TRUE(Tree().ColumnOf(kColumnHidden)->IsHidden()) << "column 13 is never shown";
    EXPECT_EQ(Tree().ColumnOf(kColumnTitle)->GetWidth(),
              tree->GetTextExtent(kTitleColumnSample).x + 12);
    EXPECT_EQ(tree->GetExpanderColumn(), Tree().ColumnOf(kColumnTitle))
        << "children's titles stand indented";

    // The language file may rename the title and URL columns.
    WriteFile(dir / "Lang" / "en.txt", ";!@Lang@!UTF-8!\nA000000=\"Title\"\nA000001=\"Source\"\n");
    // The file names two keys only, so the Pos header has to keep its text while the other two
    // change.
    LoadLanguage(L"en", dir);
    frame->ApplyLanguage();
    EXPECT_EQ(Tree().GutterColumnHeaderTitle(kColumnTitle), L"Title");
    EXPECT_EQ(Tree().GutterColumnHeaderTitle(kColumnTree), L"Source");
    EXPECT_EQ(Tree().GutterColumnHeaderTitle(kColumnPosition), L"Pos");
    // The texts are not tied to this frame, so the ones the other tests expect, such as 书名, are
    // loaded again before leaving.
    LoadLanguage(L"-", dir);
}

TEST_F(Catalogue, AddedEntriesTakeNumbersAndShowInTheTree)
{
    EXPECT_EQ(NextEntryId(), 1);
    AddEntry(L"第一章-|http://book.example/1.htm");
    // With nothing before the mark the entry is titled no name. The next text has no mark at all:
    // it is dropped and takes no number, so the fourth call makes entry 3.
    AddEntry(L"-|http://book.example/2.htm");
    AddEntry(L"a text without the mark");
    AddEntry(L"附录-|第二部分-|x");
    ASSERT_EQ(Cat().Count(), 3);
    EXPECT_EQ(NextEntryId(), 4);
    EXPECT_EQ(ViewShape(), L"1 2 3");
    EXPECT_EQ(Cell(1, kViewColTitle), L"第一章");
    EXPECT_EQ(Cell(1, kViewColSource), L"http://book.example/1.htm");
    EXPECT_EQ(Cell(2, kViewColTitle), L"no name");
    EXPECT_EQ(Cell(3, kViewColTitle), L"附录") << "split at the first mark";
    EXPECT_EQ(Cell(3, kViewColSource), L"第二部分-|x");
    EXPECT_EQ(Cell(3, kViewColPosition), L"3");
    // The newest entry is selected.
    EXPECT_EQ(Cat().Selection(), std::vector<int>{3});
    EXPECT_EQ(Tree().ViewSelection(), std::vector<int>{3});

    const int child = AddChild(1, L"第一节");
    Pump();
    EXPECT_EQ(child, 4);
    EXPECT_EQ(ViewShape(), L"1(4) 2 3");
    // The position is worked out from the place in the tree and not from the number: entry 4 is
    // the first child of the first entry, hence 1.1.
    EXPECT_EQ(Cell(4, kViewColPosition), L"1.1");
    EXPECT_TRUE(Tree().IsExpandedInView(1)) << "the new entry is made visible";
}

TEST_F(Catalogue, ClicksSelectAloneWithCtrlAndWithShift)
{
    AddChapters(5);
    struct Step
    {
        int id;
        bool ctrl, shift;
        std::vector<int> selected; // in row order
        int anchor;
    };
    // Each step starts from the selection and anchor the one before left. Ctrl moves the anchor
    // even when it takes a row out: the third step removes 2 but anchors there, so Shift on 5 then
    // selects 2 to 5. Shift replaces the selection and keeps the anchor, as when a click on 1 with
    // the anchor at 3 gives 1 to 3.
    const Step steps[] = {
        {2, false, false, {2}, 2},          {4, true, false, {2, 4}, 4},
        {2, true, false, {4}, 2},           {5, false, true, {2, 3, 4, 5}, 2},
        {3, false, false, {2, 3, 4, 5}, 3}, // already selected: only the anchor moves
        {1, false, true, {1, 2, 3}, 3},     {5, false, false, {5}, 5},
        {3, true, true, {3, 4, 5}, 5},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message()
                     << "click " << step.id << " ctrl=" << step.ctrl << " shift=" << step.shift);
        Tree().ClickItem(step.id, step.ctrl, step.shift);
        Pump();
        std::vector<int> held = Cat().Selection();
        // The expected lists are in row order. Sorting by number gives the same order here because
        // the five entries are unmoved and numbered from the top.
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, step.selected);
        EXPECT_EQ(Tree().ViewSelection(), step.selected) << "the tree shows the catalogue's";
        EXPECT_EQ(Cat().Anchor(), step.anchor);
    }
    // Keyboard: Shift with an arrow selects from the anchor; Ctrl only moves.
    Tree().KeySelect(4, false, false);
    // The anchor is 4, set by the plain key move before, so the range runs upwards from 4 to 2.
    Tree().KeySelect(2, false, true);
    EXPECT_EQ(Tree().ViewSelection(), (std::vector<int>{2, 3, 4}));
    Tree().KeySelect(5, true, false);
    EXPECT_EQ(Tree().ViewSelection(), (std::vector<int>{2, 3, 4}));
    // A right click on a selected row keeps the selection; on another it
    // selects that row alone.
    EXPECT_FALSE(Tree().RightClickItem(3));
    EXPECT_EQ(Tree().ViewSelection(), (std::vector<int>{2, 3, 4}));
    // The result tells whether the right click changed the selection: false for row 3 inside it,
    // true for row 5 outside.
    EXPECT_TRUE(Tree().RightClickItem(5));
    EXPECT_EQ(Tree().ViewSelection(), std::vector<int>{5});
}

TEST_F(Catalogue, TitlesAreNotEditedInTheTree)
{
    AddChapters(2);
    // ChangeValue is the way an in-place editor would write its text back. The model must refuse
    // it for each of these columns, so that the title stays as it was whatever the control tries.
    for (unsigned col : {kViewColTitle, kViewColSource, kViewColPosition})
    {
        SCOPED_TRACE(col);
        EXPECT_FALSE(Model()->ChangeValue(wxVariant(L"序言"), CDropTreeCtrl::ItemOf(1), col));
    }
    EXPECT_EQ(Cat().GetEntry(1)->title, L"第1章");
    Cat().SelectEntryItem(2);
    PressKey(WXK_F2);
    EXPECT_EQ(Tree().ColumnOf(kColumnTitle)->GetRenderer()->GetEditorCtrl(), nullptr)
        << "F2 opens no editor";
    EXPECT_EQ(Cat().GetEntry(2)->title, L"第2章");
}

TEST_F(Catalogue, DeleteKeyRemovesTheSelectedBranchWithItsPages)
{
    AddChapters(3);
    const int child = AddChild(2, L"第一节");
    Pump();
    // All four entries get a page, so the test can tell that the deleted branch loses its files
    // while page 1 stays.
    for (int id : {1, 2, 3, child})
        WriteFile(Page(id), "page");
    ASSERT_EQ(ViewShape(), L"1 2(4) 3");

    Tree().ClickItem(2, false, false);
    answer = plat::ui::IDCANCEL;
    PressKey(WXK_DELETE);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, L"确定要删除当前目录及内容吗？");
    EXPECT_EQ(prompts[0].mode, 4);
    EXPECT_EQ(ViewShape(), L"1 2(4) 3") << "answered No";

    answer = plat::ui::IDOK;
    // Deleting 2 takes its child 4 along. Entry 3 moves up to position 2 but keeps its number, and
    // the next entry becomes 5: the highest number given was 4, and the freed 2 and 4 are not used
    // again.
    PressKey(WXK_DELETE);
    EXPECT_EQ(ViewShape(), L"1 3");
    EXPECT_EQ(Cat().Count(), 2);
    EXPECT_FALSE(std::filesystem::exists(Page(2)));
    EXPECT_FALSE(std::filesystem::exists(Page(child)));
    EXPECT_TRUE(std::filesystem::exists(Page(1)));
    EXPECT_EQ(Tree().ViewSelection(), std::vector<int>{3}) << "the row below is selected";
    EXPECT_EQ(Cell(3, kViewColPosition), L"2");
    EXPECT_EQ(NextEntryId(), 5) << "numbers are not given twice";
    AddEntry(L"新章-|");
    EXPECT_EQ(ViewShape(), L"1 3 5");
}

TEST_F(Catalogue, DeleteAllAsksFirstAndStartsNumbersAgain)
{
    AddChapters(3);
    answer = plat::ui::IDCANCEL;
    frame->RunCommand(ID_DELETE_ALL_ENTRIES);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, L"确定删除全部目录及内容吗？");
    EXPECT_EQ(Cat().Count(), 3);
    answer = plat::ui::IDOK;
    frame->RunCommand(ID_DELETE_ALL_ENTRIES);
    Pump();
    EXPECT_EQ(Cat().Count(), 0);
    EXPECT_EQ(ViewShape(), L"");
    // Emptying the whole catalogue starts the numbers again at 1, unlike the deletion of single
    // entries.
    EXPECT_EQ(NextEntryId(), 1);
    frame->RunCommand(ID_DELETE_ALL_ENTRIES);
    EXPECT_EQ(prompts.size(), 2u) << "an empty catalogue asks nothing";
}

TEST_F(Catalogue, ProjectCommandsAskFirstAndKeepTheFileInTheRecentList)
{
    struct Dialog
    {
        bool save;
        std::wstring name;
    };
    std::vector<Dialog> dialogs;
    std::wstring chosen;
    bool accept = false;
    // Takes the place of the file dialog. It notes what was asked and hands back chosen, and
    // accept says whether the user confirmed. Both are read at the time of the call, so the test
    // changes them between commands.
    SetProjectFileAnswerer(
        [&](bool save, const std::wstring& name, std::wstring& path)
        {
            dialogs.push_back({save, name});
            path = chosen;
            return accept;
        });
    // Compares only the start of the question, and answers false when fewer questions were asked,
    // so a missing prompt shows up as a failed check and not as a read past the end.
    auto askedTip = [&](size_t i, const wchar_t* start)
    { return i < prompts.size() && prompts[i].text.rfind(start, 0) == 0; };

    frame->RunCommand(ID_PROJECT_SAVE);
    EXPECT_TRUE(prompts.empty() && dialogs.empty()) << "an empty book is not saved";

    AddChapters(2);
    app.m_book.m_strBookName = L"书 名";
    answer = plat::ui::IDCANCEL;
    frame->RunCommand(ID_PROJECT_SAVE);
    EXPECT_TRUE(askedTip(0, L"您是要保存*.fvb工程文件吗？"));
    EXPECT_TRUE(dialogs.empty()) << "No ends the save";
    // Cancelling the dialog asks the question again next time.
    answer = plat::ui::IDOK;
    frame->RunCommand(ID_PROJECT_SAVE);
    frame->RunCommand(ID_PROJECT_SAVE_AS);
    // One question was refused and two were accepted, which makes three. The two accepted ones led
    // to a dialog each, so dialogs[1] belongs to Save As.
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_TRUE(askedTip(2, L"您是要保存*.fvb工程文件吗？"));
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs[1].save);
    EXPECT_EQ(dialogs[1].name, L"书 名.fvb");
    EXPECT_TRUE(frame->RecentFiles().empty());

    // A name typed without its extension gets it.
    accept = true;
    chosen = plat::FromFsPath(dir / "存档 一");
    frame->RunCommand(ID_PROJECT_SAVE);
    const std::wstring saved = chosen + L".fvb";
    ASSERT_TRUE(std::filesystem::is_regular_file(plat::ToFsPath(saved)));
    EXPECT_EQ(frame->RecentFiles(), std::vector<std::wstring>{saved});
    // The recent file stands between "另存为" and "退出".
    wxMenu* menu = frame->GetMenuBar()->GetMenu(0);
    size_t at = 0;
    wxMenuItem* item = menu->FindChildItem(plat::ui::WxCommandId(ID_FILE_MRU_FIRST), &at);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabel().ToStdWstring(), L"&1 " + saved);
    EXPECT_EQ(at, 4u);
    EXPECT_TRUE(menu->FindItemByPosition(5)->IsSeparator());
    EXPECT_EQ(plat::ui::CommandIdOf(menu->FindItemByPosition(6)->GetId()), ID_APP_EXIT);

    // Open asks the save question (tip 4), then whether a project is meant (tip 13).
    prompts.clear();
    dialogs.clear();
    answer = plat::ui::IDCANCEL;
    frame->RunCommand(ID_PROJECT_OPEN);
    // No to saving does not stop the command; it goes on to the second question. No to that one
    // ends it before a file dialog opens.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].mode, 4);
    EXPECT_TRUE(askedTip(1, L"您是想打开*.fvb工程文件吗？"));
    EXPECT_TRUE(dialogs.empty());

    // Yes to saving, but the save dialog is cancelled: the book stays and
    // nothing is opened over it.
    AddChapters(1);
    prompts.clear();
    answer = plat::ui::IDOK;
    accept = false;
    frame->RunCommand(ID_FILE_MRU_FIRST);
    EXPECT_EQ(prompts.size(), 1u) << "only the save question";
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    // The file holds two entries, so a count of 3 shows that the book with the added chapter was
    // not replaced.
    EXPECT_EQ(Cat().Count(), 3);
    accept = true;

    // The recent file opens the project again into an emptied catalogue.
    answer = plat::ui::IDOK;
    frame->RunCommand(ID_DELETE_ALL_ENTRIES);
    ASSERT_EQ(Cat().Count(), 0);
    frame->RunCommand(ID_FILE_MRU_FIRST);
    Pump();
    EXPECT_EQ(Cat().Count(), 2);
    EXPECT_EQ(app.m_book.m_strBookName, L"书 名");
    EXPECT_EQ(ViewShape(), L"1 2");
    // The answerer refers to local variables of this test, so it has to go before they do.
    SetProjectFileAnswerer(nullptr);
}

TEST_F(Catalogue, DropMovesSubtreesKeepingNumbersAndPages)
{
    AddChapters(9);
    const int a = AddChild(4, L"4.1");
    const int b = AddChild(4, L"4.2");
    Pump();
    ASSERT_EQ(ViewShape(), L"1 2 3 4(10 11) 5 6 7 8 9");
    WriteFile(Page(4), "four");

    // Entry 4 with its children after entry 9.
    Tree().ClickItem(4, false, false);
    // DropAt moves the selected entries. The first argument is the new parent, with kCatalogueRoot
    // for the top level, and the second is the sibling they go after. The children 10 and 11 come
    // along although only 4 is selected.
    EXPECT_TRUE(Tree().DropAt(kCatalogueRoot, 9));
    Pump();
    EXPECT_EQ(ViewShape(), L"1 2 3 5 6 7 8 9 4(10 11)");
    EXPECT_EQ(Cat().Children(4), (std::vector<int>{a, b}));
    EXPECT_EQ(Cat().GetEntry(4)->title, L"第4章");
    EXPECT_EQ(ReadAll(Page(4)), "four");
    // Moving hands out no new numbers: 11 was the last one given, so 12 is still next.
    EXPECT_EQ(NextEntryId(), 12);
    EXPECT_EQ(Cell(4, kViewColPosition), L"9");
    EXPECT_EQ(Cell(b, kViewColPosition), L"9.2");
    EXPECT_EQ(Tree().ViewSelection(), std::vector<int>{4}) << "the moved entry stays selected";

    // A parent and its child selected together: the subtree moves once, into
    // entry 1 as its last child.
    Tree().ClickItem(4, false, false);
    Tree().ClickItem(a, true, false);
    EXPECT_TRUE(Tree().DropAt(1, kInsertLast));
    Pump();
    EXPECT_EQ(ViewShape(), L"1(4(10 11)) 2 3 5 6 7 8 9");
    EXPECT_TRUE(Tree().IsExpandedInView(1));

    // After an entry that moves itself: the nearest unmoved sibling before it.
    Tree().ClickItem(2, false, false);
    Tree().ClickItem(5, true, false);
    // The top level is 1 3 5 and so on with 2 after 1, and both 2 and 5 are moving. Going back
    // from 5 the first entry that stays is 3, so the two land after it in their old order: 1 3 2
    // 5.
    EXPECT_TRUE(Tree().DropAt(kCatalogueRoot, 5));
    Pump();
    EXPECT_EQ(ViewShape(), L"1(4(10 11)) 3 2 5 6 7 8 9");

    // Into the moved subtree: refused, nothing changes.
    Tree().ClickItem(1, false, false);
    // Entry 4 lies inside the selected entry 1, and the second call would put 1 into itself.
    // Either move would cut the branch off from the root.
    EXPECT_FALSE(Tree().DropAt(4, kInsertLast));
    EXPECT_FALSE(Tree().DropAt(1, kInsertFirst));
    Pump();
    EXPECT_EQ(ViewShape(), L"1(4(10 11)) 3 2 5 6 7 8 9");
    EXPECT_EQ(Cat().Count(), 11);
}

TEST_F(Catalogue, ExpandAllCommandOpensEveryEntry)
{
    AddChapters(2);
    const int child = AddChild(1, L"1.1");
    const int grandchild = AddChild(child, L"1.1.1");
    Pump(); // the tree scrolls the new entry into view when idle
    // The inner branch is collapsed before its parent, so the command finds two closed levels and
    // has to open both.
    Tree().Tree()->Collapse(CDropTreeCtrl::ItemOf(child));
    Tree().Tree()->Collapse(CDropTreeCtrl::ItemOf(1));
    Pump();
    EXPECT_FALSE(Tree().IsExpandedInView(1));
    // A collapse made in the tree control itself must reach the catalogue's own expanded state, or
    // the two would disagree.
    EXPECT_FALSE(Cat().IsExpanded(1));
    frame->RunCommand(ID_EXPAND_CATALOGUE);
    Pump();
    EXPECT_TRUE(Tree().IsExpandedInView(1));
    EXPECT_TRUE(Tree().IsExpandedInView(child));
    EXPECT_TRUE(Cat().IsExpanded(child));
    EXPECT_EQ(ViewShape(), L"1(3(4)) 2");
    (void)grandchild;
}

TEST_F(Catalogue, SavedAtCloseAndLoadedAtStartWithNumbersPagesAndNextNumber)
{
    AddChapters(5);
    const int child = AddChild(2, L"第二章 第一节");
    Pump();
    // An entry whose page lives elsewhere in the data folder.
    CTaskFile tasks;
    // The task carries the number 20 with it. LoadTaskFile adds it to the chapters already there,
    // and the next number becomes 21, counted from the highest number and not from how many
    // entries there are.
    HTASKITEM task = tasks.NewTask(L"帮助页", nullptr, 20);
    tasks.SetTaskFileReferencePath(task, L"help.chm");
    tasks.SetTaskLocalURL(task, plat::FromFsPath(dir) + L"/current_data/chm_temp/a.htm");
    Cat().LoadTaskFile(tasks);
    Pump();
    Tree().ClickItem(3, false, false);
    answer = plat::ui::IDOK;
    PressKey(WXK_DELETE); // 3 leaves; numbers stay 1 2 4 5 6 20
    ASSERT_EQ(ViewShape(), L"1 2(6) 4 5 20");
    const int next = NextEntryId();
    EXPECT_EQ(next, 21);
    WriteFile(Page(child), "child page");
    app.m_book.m_strBookName = L"测试书";
    app.m_book.m_strAuthor = L"作者";

    ASSERT_TRUE(frame->SaveCurrentCatalogue());
    const std::filesystem::path xml = dir / "current_data" / "dic_info.xml";
    ASSERT_TRUE(std::filesystem::exists(xml));
    const std::string saved = ReadAll(xml);
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u);
    EXPECT_NE(saved.find("book_name=\"测试书\""), std::string::npos);
    // The file is removed so that the one found after CloseFrame must have been written by the
    // closing itself.
    std::filesystem::remove(xml);

    CloseFrame(); // saves again on the way out
    ASSERT_TRUE(std::filesystem::exists(xml));
    // Title and author live in app, which outlasts the frame. They are cleared so that the values
    // checked after the load can only come from the file.
    app.m_book.m_strBookName.clear();
    app.m_book.m_strAuthor.clear();

    OpenFrame();
    EXPECT_EQ(Cat().Count(), 0) << "nothing before the start-up load";
    ASSERT_TRUE(frame->LoadCurrentCatalogue());
    Pump();
    EXPECT_EQ(ViewShape(), L"1 2(6) 4 5 20");
    EXPECT_EQ(Cat().GetEntry(child)->title, L"第二章 第一节");
    EXPECT_EQ(Cat().GetEntry(4)->source, L"http://book.example/4.htm");
    // Entry 20 has a page path of its own, which must come back as stored; the child has none and
    // is found by its number.
    EXPECT_EQ(Cat().GetEntry(20)->localPage,
              plat::FromFsPath(dir) + L"/current_data/chm_temp/a.htm");
    EXPECT_EQ(Engine().EntryPagePath(child), plat::FromFsPath(Page(child)));
    EXPECT_EQ(ReadAll(Page(child)), "child page");
    EXPECT_EQ(NextEntryId(), next);
    EXPECT_EQ(Cell(6, kViewColPosition), L"2.1");
    EXPECT_EQ(app.m_book.m_strBookName, L"测试书");
    EXPECT_EQ(app.m_book.m_strAuthor, L"作者");
    EXPECT_EQ(Engine().GetEntryCount(), 6);
    EXPECT_EQ(frame->NavigationBar()->GetActiveTab(), 0) << "the catalogue is shown";
    EXPECT_EQ(Tree().ViewSelection(), std::vector<int>{1}) << "the first entry is selected";

    // An emptied catalogue leaves no file to come back from.
    frame->RunCommand(ID_DELETE_ALL_ENTRIES);
    CloseFrame();
    EXPECT_FALSE(std::filesystem::exists(xml));
    OpenFrame();
    // Without a file the load answers false, and the new frame keeps its empty catalogue.
    EXPECT_FALSE(frame->LoadCurrentCatalogue());
    EXPECT_EQ(Cat().Count(), 0);
}

TEST_F(Catalogue, BrokenFileLeavesTheCatalogueAlone)
{
    AddChapters(2);
    // The text breaks off inside a tag, so it is not well-formed XML. Entry 9 must not appear, and
    // the two chapters already there must stay.
    WriteFile(dir / "current_data" / "dic_info.xml", "<dic_root><dic_data seq_id=\"9\"");
    frame->LoadCurrentCatalogue();
    Pump();
    EXPECT_EQ(ViewShape(), L"1 2");
    EXPECT_TRUE(frame->IsEnabled()) << "the main window is enabled again";
}

TEST_F(Catalogue, Screenshot)
{
    AddChapters(4);
    AddChild(2, L"第一节 开端");
    AddChild(2, L"第二节 发展");
    Tree().ClickItem(3, false, false);
    Tree().ClickItem(5, false, true);
    frame->SetSize(900, 600);
    frame->Raise();
    Pump();
    // The picture is copied from the screen, so pending paint events must be handled first, and
    // the frame was raised so that another window does not cover it.
    wxTheApp->Yield(true);
    frame->Update();

    const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
    const std::filesystem::path folder = out ? out : (dir / "output").string();
    std::filesystem::create_directories(folder);
    const std::filesystem::path png = folder / "catalogue.png";
    std::filesystem::remove(png);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxRect rect = frame->GetScreenRect();
    wxScreenDC screen;
    wxBitmap picture(rect.width, rect.height);
    {
        // The inner block ends the memory DC before the bitmap is saved; while a bitmap is
        // selected into a DC its content may not be complete for other uses.
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(png.string()), wxBITMAP_TYPE_PNG));
    // The size only rules out an empty file; how the window looks is not judged here.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

TEST_F(Catalogue, TheTreesOwnSelectionChangesFollowTheCatalogueRules)
{
    AddChapters(5);
    wxDataViewCtrl* tree = Tree().Tree();
    // What the tree does on its own: it changes its selection and caret and
    // then reports the change.
    auto treeSelects = [&](std::vector<int> ids, int caret)
    {
        wxDataViewItemArray items;
        for (int id : ids)
            items.Add(CDropTreeCtrl::ItemOf(id));
        tree->SetSelections(items);
        tree->SetCurrentItem(CDropTreeCtrl::ItemOf(caret));
        wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, tree,
                                CDropTreeCtrl::ItemOf(caret));
        tree->GetEventHandler()->ProcessEvent(changed);
        Pump();
    };
    struct Step
    {
        const char* what;
        std::vector<int> before; // rows first selected through the catalogue
        int key;                 // a key pressed just before, or 0 for a click
        std::vector<int> treeShows;
        int caret;
        std::vector<int> selected;
        int anchor;
    };
    // Without Shift the catalogue takes just the caret's row: the tree shows 1 to 3 with the caret
    // on 1, and both sides must end with 1 alone. The fourth step differs from ClickItem, where a
    // click inside the selection keeps it: once the tree itself reports 2, the selection shrinks
    // to 2.
    const Step steps[] = {
        {"click on a row", {}, 0, {2}, 2, {2}, 2},
        {"arrow down", {}, WXK_DOWN, {3}, 3, {3}, 3},
        {"the tree's own range without Shift", {}, 0, {1, 2, 3}, 1, {1}, 1},
        {"a plain click inside a selection that did not drag", {1, 2, 3}, 0, {2}, 2, {2}, 2},
        {"a typed letter finds a row", {}, 'x', {5}, 5, {5}, 5},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (!step.before.empty())
        {
            // A click on the first row and a Shift click on the last rebuild the range, so before
            // has to be a run of neighbouring rows.
            Tree().ClickItem(step.before.front(), false, false);
            Tree().ClickItem(step.before.back(), false, true);
        }
        if (step.key)
        {
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = step.key;
            // Codes from 256 up are wx's own special keys, such as WXK_DOWN, which carry no
            // character; 'x' carries itself.
            key.m_uniChar = step.key < 256 ? step.key : WXK_NONE;
            tree->GetEventHandler()->ProcessEvent(key);
        }
        treeSelects(step.treeShows, step.caret);
        std::vector<int> held = Cat().Selection();
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, step.selected);
        EXPECT_EQ(Tree().ViewSelection(), step.selected);
        EXPECT_EQ(Cat().Anchor(), step.anchor);
    }
}

TEST_F(Catalogue, TheEngineReachesTheShellThroughItsServices)
{
    CShellServices& shell = frame->EngineHost().Shell();
    EXPECT_EQ(shell.MainWindow(), static_cast<ShellWindow>(frame));
    EXPECT_EQ(shell.FindCataloguePane(), static_cast<ICataloguePane*>(frame->CataloguePane()));

    answer = plat::ui::IDCANCEL;
    const PromptAnswer no = shell.ShowPrompt(L"继续吗？", 4);
    // The answer IDCANCEL reaches the engine as the plain button number 2.
    EXPECT_EQ(no.button, 2);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, L"继续吗？");
    EXPECT_EQ(prompts[0].mode, 4);

    EXPECT_TRUE(shell.CreateWaitWindow(nullptr));
    EXPECT_TRUE(shell.HasWaitWindow());
    // The main window is disabled for as long as the wait window is up, and destroying it must
    // enable the window again.
    EXPECT_FALSE(frame->IsEnabled());
    shell.DestroyWaitWindow();
    EXPECT_FALSE(shell.HasWaitWindow());
    EXPECT_TRUE(frame->IsEnabled());

    // A job's wait window is the job's own hold, not the engine's.
    shell.SendJobState(0, 7);
    EXPECT_TRUE(CurrentWaitWindow());
    // HasWaitWindow reports only the window the engine itself created, while CurrentWaitWindow
    // also finds the one a job shows. The engine would otherwise take a job's window for its own.
    EXPECT_FALSE(shell.HasWaitWindow());
    shell.SendJobState(1, 0);
    EXPECT_FALSE(CurrentWaitWindow());

    unsigned langId = 0;
    EXPECT_TRUE(shell.FindLangId(0xE207, &langId));
    EXPECT_EQ(langId, 0x0A000000u);
    EXPECT_TRUE(shell.FindLangId(0xE208, &langId));
    EXPECT_EQ(langId, 0x0A000001u);
    // An id that is not in the table gives false; the content of langId is not checked then.
    EXPECT_FALSE(shell.FindLangId(0xE209, &langId));

    for (const wchar_t* refused : {L"file:///etc/passwd", L"javascript:alert(1)", L"ftp://x/"})
        EXPECT_FALSE(shell.OpenUrl(refused)) << refused;
}

TEST_F(Catalogue, WhereADropLandsOnARow)
{
    AddChapters(4);
    const int child = AddChild(2, L"2.1");
    Tree().ClickItem(4, false, false); // the dragged entry
    struct Case
    {
        const char* what;
        // The target is the row's entry number, or 0 below the last row. An index of -1 means on
        // the row itself, otherwise it is a place among the row's children. The zone is -1 for the
        // upper part of the row, 0 for the middle and 1 for the lower.
        int target, index, zone;
        bool accepted;
        int parent, after;
    };
    // A place before a row is turned into one after its previous sibling, so the upper part of row
    // 2 gives 1, and row 1, which has none before it, gives kInsertFirst. Index 1 among the
    // children of 2 means after its first child.
    const Case cases[] = {
        {"into a row", 2, -1, 0, true, 2, kInsertLast},
        {"upper part: before the row", 2, -1, -1, true, kCatalogueRoot, 1},
        {"upper part of the first row", 1, -1, -1, true, kCatalogueRoot, kInsertFirst},
        {"lower part: after the row", 2, -1, 1, true, kCatalogueRoot, 2},
        {"below the last row", 0, -1, 0, true, kCatalogueRoot, kInsertLast},
        {"first among the children", 2, 0, 0, true, 2, kInsertFirst},
        {"after a child", 2, 1, 0, true, 2, child},
        {"into the dragged entry", 4, -1, 0, false, 0, 0},
        {"after the dragged entry itself", 4, -1, 1, true, kCatalogueRoot, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // No case expects -9, so an accepted drop that leaves either value unwritten fails the
        // checks below.
        int parent = -9, after = -9;
        ASSERT_EQ(Tree().DropPlace(c.target, c.index, c.zone, &parent, &after), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(parent, c.parent);
        EXPECT_EQ(after, c.after);
    }
    int parent = 0, after = 0;
    // The place found is the top level after 1, so the selected entry 4 moves in front of 2.
    ASSERT_TRUE(Tree().DropPlace(2, -1, -1, &parent, &after));
    EXPECT_TRUE(Tree().DropAt(parent, after));
    Pump();
    EXPECT_EQ(ViewShape(), L"1 4 2(5) 3");
    ASSERT_TRUE(Tree().DropPlace(4, -1, 1, &parent, &after));
    EXPECT_TRUE(Tree().DropAt(parent, after)) << "after itself: it stays where it is";
    Pump();
    EXPECT_EQ(ViewShape(), L"1 4 2(5) 3");
}
