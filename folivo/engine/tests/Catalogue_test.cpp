/*
 * Checks how a catalogue of numbered entries in a tree behaves when entries are added, loaded from
 * task files, selected, moved, renamed, deleted and exported. Many tests build a tree from an
 * outline, run a command and compare the outline printed afterwards; "1[2,3],4" means that 2 and 3
 * are children of 1, and 4 follows 1 at the top. Deleting and dropping work on the current
 * selection, so a test selects first and then gives the command. Observers, a page deleter and a
 * change listener record what the catalogue reports on the way. The last tests fill it with
 * hundreds or thousands of entries to check lookup and text storage, and one test covers the
 * column table.
 */
#include "folivo/engine/Catalogue.h"
#include "folivo/engine/CatalogueColumns.h"

#include <gtest/gtest.h>

#include "folivo/engine/tests/CatalogueTestUtil.h"
#include "platform/codepage/CodePage.h"

using cattest::Build;
using cattest::Structure;

namespace
{

// Flattens the tree to its ids in catalogue order, parents before their children, with single
// spaces between them and none at the ends. An empty catalogue gives an empty string.
std::string Order(const CCatalogue& cat)
{
    std::string out;
    for (int id : cat.CatalogueOrder())
        out += (out.empty() ? "" : " ") + std::to_string(id);
    return out;
}

// Keeps the order of the list, so a comparison also checks the order. Callers for which the order
// does not matter sort first. The parameter type also lets a braced list or an iterator pair be
// passed directly.
std::string Ids(const std::vector<int>& ids)
{
    std::string out;
    for (int id : ids)
        out += (out.empty() ? "" : " ") + std::to_string(id);
    return out;
}

} // namespace

// Numbers of deleted entries are not given out again: with 1 to 5 made and 3 and 4 deleted, the
// next entry is 6, not 3. Only clearing the whole catalogue starts again at 1.
TEST(Catalogue, NumbersAreGivenOnceAndContinueAboveLoadedOnes)
{
    CCatalogue cat;
    EXPECT_EQ(cat.GetNextEntryId(), 1);
    EXPECT_EQ(cat.InsertEntry(L"", kPosTopLast, true, false, L""), 0);
    EXPECT_EQ(cat.GetNextEntryId(), 1) << "an empty title uses no number";
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(cat.InsertEntry(L"e", kPosTopLast, true, false, L""), i);
    // SelectEntryItem replaces the selection and AddToSelection extends it, so the delete below
    // takes both 3 and 4.
    cat.SelectEntryItem(3);
    cat.AddToSelection(4);
    EXPECT_TRUE(cat.DeleteSelectedEntries(false, true));
    EXPECT_EQ(cat.InsertEntry(L"new", kPosTopLast, true, false, L""), 6);
    EXPECT_EQ(Order(cat), "1 2 5 6");

    cat.DeleteAllEntries();
    EXPECT_EQ(cat.Count(), 0);
    EXPECT_EQ(cat.GetNextEntryId(), 1);
    EXPECT_EQ(cat.Selection().size(), 0u);
}

TEST(Catalogue, TaskFileIdModes)
{
    // taskIds are the tasks' own numbers in file order, and expectIds the numbers their entries
    // get in the same order. For {6, 6, 7, 0, 8} the first 6, the 7 and the 8 are kept; the second
    // 6 and the 0 then get 9 and 10, which leaves 11 as the next id.
    struct Case
    {
        const char* name;
        int idMode;
        std::vector<int> taskIds;
        std::vector<int> expectIds;
        int expectNext;
    };
    // The catalogue starts with entries 1, 2 and 4 (next id 5).
    const Case cases[] = {
        {"mode 1 keeps ids and rises above them", 1, {7, 3}, {7, 3}, 8},
        {"mode 1 keeps free ids", 1, {7, 9}, {7, 9}, 10},
        // New numbers come only after every kept number is known, so a later
        // task's own number is never taken by an earlier one.
        {"id 0 takes a number above the kept ones", 1, {0, 6}, {7, 6}, 8},
        {"mode 1 gives a taken id a new one", 1, {2, 6}, {7, 6}, 8},
        {"mode 2 gives a taken id a new one", 2, {2, 6}, {7, 6}, 8},
        {"a duplicate never takes a later number", 1, {6, 6, 7, 0, 8}, {6, 9, 7, 10, 8}, 11},
        {"mode 0 numbers anew", 0, {9, 3}, {5, 6}, 7},
        {"negative and overflowing ids take the next id", 1, {-4, 2147483647}, {5, 6}, 7},
        {"the largest number kept", 1, {1000000000, 0}, {1000000000, 1000000001}, 1000000002},
        {"numbers above it take the next id", 1, {1000000001}, {5}, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCatalogue cat;
        Build(cat, "1,2,4");
        CTaskFile tasks;
        for (int id : c.taskIds)
            tasks.NewTask(L"t", nullptr, id);
        // The load returns the number of the first entry it made, which differs from the first
        // task's number when that one could not be kept.
        const int first =
            cat.LoadFromTaskFile(tasks, nullptr, kCatalogueRoot, kInsertLast, c.idMode);
        EXPECT_EQ(first, c.expectIds.front());
        // The loaded entries follow 1, 2 and 4 at the top level, so skipping three children leaves
        // just the new ones.
        std::vector<int> top = cat.Children(kCatalogueRoot);
        EXPECT_EQ(Ids({top.begin() + 3, top.end()}), Ids(c.expectIds));
        EXPECT_EQ(cat.GetNextEntryId(), c.expectNext);
    }
}

// A load adds to the entries already there instead of replacing them, and a task whose number is
// taken still keeps its place under its parent.
TEST(Catalogue, SetTasksAppendsWithIdsKeptAndLoadTaskFileSelectsFirst)
{
    CCatalogue cat;
    for (int i = 0; i < 4; ++i)
        cat.InsertEntry(L"e", kPosTopLast, false, false, L"");
    CTaskFile tasks;
    HTASKITEM t7 = tasks.NewTask(L"seven", nullptr, 7);
    tasks.NewTask(L"three-a", t7, 3);
    tasks.NewTask(L"eleven", nullptr, 11);
    EXPECT_TRUE(cat.LoadTaskFile(tasks));
    // 3 is taken: that task gets a number above every kept one (7 and 11).
    EXPECT_EQ(Structure(cat), "1,2,3,4,7[12],11");
    EXPECT_EQ(cat.GetEntry(12)->title, L"three-a");
    EXPECT_EQ(cat.GetNextEntryId(), 13);
    // The first loaded entry becomes both the selection and the anchor, not the first entry of the
    // catalogue.
    EXPECT_EQ(Ids(cat.Selection()), "7");
    EXPECT_EQ(cat.Anchor(), 7);
}

TEST(Catalogue, InsertPositionTable)
{
    // Catalogue 1[2,3[4]],5 with 3 selected, and without a selection.
    struct Case
    {
        // The new entry is 6 in both outlines, one above the highest number built. With nothing
        // selected, each code falls back to the top level: the "first" codes and "before the
        // selection" put it in front, the "last" codes and "after the selection" at the end.
        int code;
        const char* withSelection;
        const char* withoutSelection;
    };
    const Case cases[] = {
        {kPosTopFirst, "6,1[2,3[4]],5", "6,1[2,3[4]],5"},
        {kPosTopLast, "1[2,3[4]],5,6", "1[2,3[4]],5,6"},
        {kPosSiblingFirst, "1[6,2,3[4]],5", "6,1[2,3[4]],5"},
        {kPosSiblingLast, "1[2,3[4],6],5", "1[2,3[4]],5,6"},
        {kPosAfterSelection, "1[2,3[4],6],5", "1[2,3[4]],5,6"},
        {kPosBeforeSelection, "1[2,6,3[4]],5", "6,1[2,3[4]],5"},
        {kPosChildFirst, "1[2,3[6,4]],5", "6,1[2,3[4]],5"},
        {kPosChildLast, "1[2,3[4,6]],5", "1[2,3[4]],5,6"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("code " + std::to_string(c.code));
        CCatalogue withSel;
        Build(withSel, "1[2,3[4]],5");
        withSel.SelectEntryItem(3);
        // The third argument is false, so the new entry is not selected.
        EXPECT_EQ(withSel.InsertEntry(L"new", c.code, false, false, L"src"), 6);
        EXPECT_EQ(Structure(withSel), c.withSelection);
        EXPECT_EQ(withSel.GetEntry(6)->source, L"src");

        CCatalogue noSel;
        Build(noSel, "1[2,3[4]],5");
        EXPECT_EQ(noSel.InsertEntry(L"new", c.code, false, false, L""), 6);
        EXPECT_EQ(Structure(noSel), c.withoutSelection);
    }
    // "Before the selection" when the selection is a first child.
    CCatalogue cat;
    // Entry 2 has no sibling in front of it that the new entry could follow, so the new entry 4
    // has to become the first child of 1 instead.
    Build(cat, "1[2,3]");
    cat.SelectEntryItem(2);
    cat.InsertEntry(L"new", kPosBeforeSelection, false, false, L"");
    EXPECT_EQ(Structure(cat), "1[4,2,3]");
    EXPECT_EQ(cat.InsertEntry(L"x", 8, false, false, L""), 0) << "unknown code";
}

TEST(Catalogue, CreateEntrySelectsAndAsksForLabelEdit)
{
    // Records the ids passed to the callbacks. It is declared before the catalogue and so
    // destroyed after it, which keeps the pointer given to SetObserver valid for the catalogue's
    // whole life.
    struct Observer : ICatalogueObserver
    {
        std::vector<int> edited, added;
        void OnEditLabel(int id) override { edited.push_back(id); }
        void OnEntryAdded(int, int id) override { added.push_back(id); }
    } observer;
    CCatalogue cat;
    cat.SetObserver(&observer);
    const int id = cat.InsertEntry(L"first", kPosTopLast, true, true, L"");
    EXPECT_EQ(Ids(cat.Selection()), "1");
    EXPECT_EQ(cat.Anchor(), id);
    EXPECT_EQ(cat.Caret(), id);
    EXPECT_EQ(cat.LabelEditItem(), id);
    EXPECT_EQ(Ids(observer.edited), "1");
    EXPECT_EQ(Ids(observer.added), "1");
    EXPECT_TRUE(cat.IsModified());
    // Insertion after an entry that is not a child of the parent makes nothing.
    EXPECT_EQ(cat.CreateEntry(L"x", kCatalogueRoot, 99, false, false, nullptr), 0);
    // There is no entry 42 to serve as parent. Like the refusal above, this uses up no number, so
    // the next id is still 2 after the single entry made.
    EXPECT_EQ(cat.CreateEntry(L"x", 42, kInsertLast, false, false, nullptr), 0);
    EXPECT_EQ(cat.GetNextEntryId(), 2);

    EXPECT_TRUE(cat.RenameEntry(id, L"renamed"));
    EXPECT_EQ(cat.GetEntry(id)->title, L"renamed");
    // An empty title is refused for a rename as it is for a new entry, and the old title stays.
    EXPECT_FALSE(cat.RenameEntry(id, L""));
    EXPECT_EQ(cat.GetEntry(id)->title, L"renamed");
}

// A label is the path of 1-based places from the top. Entry 2 is the first child of 9, 9 is the
// second child of 5, and 5 comes first at the top, which gives 1.2.1. The entry numbers play no
// part.
TEST(Catalogue, OrderAndPositionLabelsFollowTheStructure)
{
    CCatalogue cat;
    Build(cat, "5[7,9[2]],8,3[1]");
    EXPECT_EQ(Order(cat), "5 7 9 2 8 3 1");
    const std::pair<int, const wchar_t*> labels[] = {
        {5, L"1"}, {7, L"1.1"}, {9, L"1.2"}, {2, L"1.2.1"}, {8, L"2"}, {3, L"3"}, {1, L"3.1"}};
    for (auto [id, label] : labels)
        EXPECT_EQ(cat.PositionLabel(id), label) << id;
    EXPECT_EQ(cat.PositionLabel(99), L"");
    // Labels follow moves and inserts.
    cat.SelectEntryItem(8);
    // The tree becomes 5[8,7,9[2]],3[1]: 9 moves from second to third child, and 3 moves up to
    // second place at the top because 8 has left.
    EXPECT_TRUE(cat.DropSelection(5, kInsertFirst));
    EXPECT_EQ(cat.PositionLabel(8), L"1.1");
    EXPECT_EQ(cat.PositionLabel(9), L"1.3");
    EXPECT_EQ(cat.PositionLabel(3), L"2");
}

// The page path of an entry is local to this catalogue and is left out of an export, while
// numbers, nesting and the source reference go along.
TEST(Catalogue, ExportGoesInCatalogueOrderWithoutLocalPages)
{
    CCatalogue cat;
    CTaskFile empty;
    EXPECT_EQ(cat.GetTasks(empty), 0);
    Build(cat, "1[2,3],4");
    CTaskFile in;
    HTASKITEM t = in.NewTask(L"local", nullptr, 10);
    in.SetTaskLocalURL(t, L"/p/current_data/chm_temp/a.htm");
    cat.SetTasks(in);
    EXPECT_EQ(cat.GetEntry(10)->localPage, L"/p/current_data/chm_temp/a.htm");

    CTaskFile out;
    // The count covers nested entries too: 1, 2, 3, 4 and the loaded 10.
    EXPECT_EQ(cat.GetTasks(out), 5);
    std::string seen;
    std::vector<HTASKITEM> stack{out.GetFirstTask()};
    // Two nested loops reach everything here because the tree is only two levels deep. Entry 10,
    // the one with a local page, lies at the top, so the URL check in the outer loop covers it.
    for (HTASKITEM task = out.GetFirstTask(); task; task = out.GetNextTask(task))
    {
        seen += std::to_string(out.GetTaskID(task)) + " ";
        for (HTASKITEM c = out.GetFirstTask(task); c; c = out.GetNextTask(c))
            seen += std::to_string(out.GetTaskID(c)) + " ";
        EXPECT_EQ(out.GetTaskLocalURL(task), L"");
    }
    EXPECT_EQ(seen, "1 2 3 4 10 ");
    EXPECT_EQ(out.GetTaskFileReferencePath(out.GetFirstTask()), L"S1");
}

TEST(Catalogue, DeleteSelectsTheNextRowAndDeletesThePagesOfTheBranch)
{
    // nextSelected is 0 where nothing is selected afterwards. pagesDeleted lists the deleted ids
    // in ascending order, descendants of the selected entries included.
    struct Case
    {
        const char* name;
        const char* outline;
        std::vector<int> selected;
        const char* after;
        int nextSelected;
        const char* pagesDeleted;
    };
    const Case cases[] = {
        {"the row below, past the children", "1[2,3],4", {1}, "4", 4, "1 2 3"},
        {"the row above when nothing is below", "1,2[3]", {2}, "1", 1, "2 3"},
        {"the parent when the last child goes", "1[2,3]", {3}, "1[2]", 2, "3"},
        {"the last entry leaves an empty selection", "1", {1}, "", 0, "1"},
        {"a parent and its child go once", "1[2,3],4", {2, 1}, "4", 0, "1 2 3"},
        {"several entries select nothing", "1,2,3", {1, 3}, "2", 0, "1 3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCatalogue cat;
        Build(cat, c.outline);
        std::vector<int> deleted;
        // Called with the id of each deleted entry. Selecting 1 in "1[2,3],4" reports 1, 2 and 3,
        // although only 1 was selected. With both 2 and 1 selected, 2 is still reported once.
        cat.SetPageDeleter([&](int id) { deleted.push_back(id); });
        for (int id : c.selected)
            cat.AddToSelection(id);
        // Puts the anchor on an entry that is about to go, so that the check at the end of the
        // loop shows whether it is reset.
        cat.SetAnchor(c.selected.front());
        EXPECT_TRUE(cat.DeleteSelectedEntries(false, true));
        EXPECT_EQ(Structure(cat), c.after);
        EXPECT_EQ(cat.FirstSelected(), c.nextSelected);
        // The calls may come in any order, so only the set of ids is compared, along with how
        // often each occurs.
        std::sort(deleted.begin(), deleted.end());
        EXPECT_EQ(Ids(deleted), c.pagesDeleted);
        if (!c.nextSelected)
        {
            EXPECT_EQ(cat.Anchor(), 0) << "no anchor on a deleted entry";
        }
    }
    CCatalogue empty;
    // With nothing selected, the command reports that it did nothing.
    EXPECT_FALSE(empty.DeleteSelectedEntries(false, true));
}

TEST(Catalogue, DeleteSkipsCollapsedChildrenWhenLookingUpward)
{
    CCatalogue cat;
    Build(cat, "1[2,3],4");
    // With 1 collapsed, its children 2 and 3 are not rows. Nothing lies below 4, so the selection
    // goes up to 1.
    cat.SetExpanded(1, false);
    cat.SelectEntryItem(4);
    cat.DeleteSelectedEntries(false, true);
    EXPECT_EQ(cat.FirstSelected(), 1);
    cat.SetExpanded(1, true);
    Build(cat, "5[6,7]"); // appends 5[6,7] (ids kept)
    cat.SelectEntryItem(5);
    // 5 is last; with 1 expanded the row above is its last child 3... but the
    // upward step starts without children: the previous sibling 1.
    cat.DeleteSelectedEntries(false, true);
    EXPECT_EQ(cat.FirstSelected(), 1);
}

// One running scenario: each step starts from the selection, anchor and caret left by the step
// before, so steps cannot be reordered or removed on their own.
TEST(Catalogue, ClickSelection)
{
    CCatalogue cat;
    Build(cat, "1[2,3],4,5");
    cat.SelectOnClick(2, true, false, false);
    EXPECT_EQ(Ids(cat.Selection()), "2");
    EXPECT_EQ(cat.Anchor(), 2);
    cat.SelectOnClick(4, true, true, false); // Ctrl adds
    EXPECT_EQ(Ids(cat.Selection()), "2 4");
    EXPECT_EQ(cat.Anchor(), 4);
    cat.SelectOnClick(2, true, false, true); // Shift: the rows from the anchor (4) up to 2
    // Shift takes the rows between anchor and clicked row in display order, whichever end was
    // clicked, and leaves the anchor at 4 so that a further range starts from the same row.
    EXPECT_EQ(Ids(cat.Selection()), "2 3 4");
    EXPECT_EQ(cat.Anchor(), 4);
    cat.SelectOnClick(3, true, true, false); // Ctrl on a selected row removes it
    EXPECT_EQ(Ids(cat.Selection()), "2 4");
    // The anchor moves to the clicked row even though this click took 3 out of the selection.
    EXPECT_EQ(cat.Anchor(), 3);
    cat.SelectOnClick(4, true, false, false); // a plain click on a selected row keeps them
    EXPECT_EQ(Ids(cat.Selection()), "2 4");
    EXPECT_EQ(cat.Anchor(), 4);
    cat.SelectOnClick(5, false, false, false);
    EXPECT_EQ(Ids(cat.Selection()), "5");

    // A right click on a selected row leaves the selection alone and returns false; on another row
    // it selects just that row and returns true.
    EXPECT_FALSE(cat.SelectOnRightClick(5));
    EXPECT_TRUE(cat.SelectOnRightClick(1));
    EXPECT_EQ(Ids(cat.Selection()), "1");

    // The range starts at 1 because the right click above also moved the anchor there.
    cat.SelectByKeyboard(3, false, true); // Shift+arrow from the anchor 1
    EXPECT_EQ(Ids(cat.Selection()), "1 2 3");
    cat.SelectByKeyboard(4, true, false); // Ctrl+arrow moves only the caret
    EXPECT_EQ(Ids(cat.Selection()), "1 2 3");
    EXPECT_EQ(cat.Caret(), 4);
    cat.SelectByKeyboard(4, false, false);
    EXPECT_EQ(Ids(cat.Selection()), "4");
    EXPECT_EQ(cat.Anchor(), 4);
}

// Both ancestors are collapsed, so opening only the parent 2 would still leave 3 hidden inside 1.
TEST(Catalogue, SelectingAnEntryExpandsItsAncestors)
{
    struct Observer : ICatalogueObserver
    {
        int visible = 0;
        void OnEnsureVisible(int id) override { visible = id; }
    } observer;
    CCatalogue cat;
    Build(cat, "1[2[3]]");
    cat.SetExpanded(1, false);
    cat.SetExpanded(2, false);
    cat.SetObserver(&observer);
    cat.SelectEntryItem(3);
    EXPECT_TRUE(cat.IsExpanded(1));
    EXPECT_TRUE(cat.IsExpanded(2));
    EXPECT_EQ(observer.visible, 3);
}

TEST(Catalogue, DropTable)
{
    // parent and after name the target: after is the id of the sibling to follow, or kInsertFirst
    // or kInsertLast. selected is in the order of selecting, which is also the order in which
    // entries arrive: {3, 1} dropped after 4 gives 2,4,3,1. A child whose parent moves too leaves
    // the selection, as in {2, 1}, where only 1 stays selected. When the sibling to follow moves
    // itself, the nearest unmoved one before it counts: {2, 3} after 3 lands after 1.
    struct Case
    {
        const char* name;
        const char* outline;
        std::vector<int> selected;
        int parent;
        int after;
        bool accepted;
        const char* result;
        const char* selectionAfter;
    };
    const Case cases[] = {
        {"a subtree after a top-level entry",
         "1,4[5,6],7,9",
         {4},
         kCatalogueRoot,
         9,
         true,
         "1,7,9,4[5,6]",
         "4"},
        {"first child of another entry", "1,2,3", {3}, 1, kInsertFirst, true, "1[3],2", "3"},
        {"last child of another entry", "1[2],3", {3}, 1, kInsertLast, true, "1[2,3]", "3"},
        {"a parent and its child move once",
         "1[2],3",
         {2, 1},
         kCatalogueRoot,
         3,
         true,
         "3,1[2]",
         "1"},
        {"selection order is the drop order",
         "1,2,3,4",
         {3, 1},
         kCatalogueRoot,
         4,
         true,
         "2,4,3,1",
         "3 1"},
        {"after an entry that moves too: its unmoved sibling",
         "1,2,3,4",
         {2, 3},
         kCatalogueRoot,
         3,
         true,
         "1,2,3,4",
         "2 3"},
        {"after a moved first entry: the first place",
         "1,2,3",
         {1, 3},
         kCatalogueRoot,
         1,
         true,
         "1,3,2",
         "1 3"},
        {"into the moved entry itself is refused",
         "1[2],3",
         {1},
         1,
         kInsertLast,
         false,
         "1[2],3",
         "1"},
        {"into the moved subtree is refused",
         "1[2[3]],4",
         {1},
         3,
         kInsertLast,
         false,
         "1[2[3]],4",
         "1"},
        {"an insert-after entry of another parent is refused",
         "1[2],3",
         {3},
         1,
         3,
         false,
         "1[2],3",
         "3"},
        {"nothing selected", "1,2", {}, kCatalogueRoot, 2, false, "1,2", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCatalogue cat;
        Build(cat, c.outline);
        // A move keeps the entries' numbers and so must not use up new ones.
        const int nextBefore = cat.GetNextEntryId();
        std::vector<int> deleted;
        cat.SetPageDeleter([&](int id) { deleted.push_back(id); });
        for (int id : c.selected)
            cat.AddToSelection(id);
        // A refused drop must change nothing, so the structure and selection checks below run for
        // the refused cases as well. Moving an entry into its own subtree would cut that branch
        // off from the root.
        EXPECT_EQ(cat.DropSelection(c.parent, c.after), c.accepted);
        EXPECT_EQ(Structure(cat), c.result);
        EXPECT_EQ(Ids(cat.Selection()), c.selectionAfter);
        EXPECT_EQ(cat.GetNextEntryId(), nextBefore);
        EXPECT_TRUE(deleted.empty()) << "a move deletes no page";
        // Titles built from an outline are "T" and the number, so this shows that each title
        // stayed with its entry.
        for (int id : cat.CatalogueOrder())
            EXPECT_EQ(cat.GetEntry(id)->title, L"T" + std::to_wstring(id));
    }
}

TEST(Catalogue, DropKeepsLocalPagesAndSourcesAndExpandsTheTarget)
{
    CCatalogue cat;
    CTaskFile tasks;
    HTASKITEM a = tasks.NewTask(L"a", nullptr, 4);
    tasks.SetTaskLocalURL(a, L"/p/current_data/chm_temp/x.htm");
    tasks.SetTaskFileReferencePath(a, L"http://example.org/a");
    tasks.NewTask(L"b", nullptr, 9);
    cat.SetTasks(tasks);
    cat.SelectEntryItem(4);
    EXPECT_TRUE(cat.DropSelection(9, kInsertLast));
    EXPECT_EQ(Structure(cat), "9[4]");
    EXPECT_EQ(cat.GetEntry(4)->localPage, L"/p/current_data/chm_temp/x.htm");
    EXPECT_EQ(cat.GetEntry(4)->source, L"http://example.org/a");
    // The target is expanded so that the moved entry can be seen, and the caret goes to the moved
    // entry.
    EXPECT_TRUE(cat.IsExpanded(9));
    EXPECT_EQ(cat.Caret(), 4);
}

// An entry without a local page is found by the default path, home folder plus
// current_data/<id>.htm; one with a local page is found by that page alone. The stored local page
// matches in spite of other case and backslashes, but the path searched for is taken as it is, so
// callers must pass it through PagePathKey first. That is why /HOME/U fails directly and succeeds
// as a key.
TEST(Catalogue, FindEntryItemByPage)
{
    CCatalogue cat;
    EXPECT_EQ(cat.FindEntryItemByPage(L"/home/u/current_data/1.htm", L"/home/u"), 0);
    Build(cat, "1[2],3");
    CTaskFile tasks;
    HTASKITEM t = tasks.NewTask(L"l", nullptr, 8);
    tasks.SetTaskLocalURL(t, L"/Home/U/current_data\\Chm_temp\\A.htm");
    cat.SetTasks(tasks);
    EXPECT_EQ(cat.FindEntryItemByPage(L"/home/u/current_data/2.htm", L"/home/u"), 2);
    EXPECT_EQ(cat.FindEntryItemByPage(L"/home/u/current_data/chm_temp/a.htm", L"/home/u"), 8);
    EXPECT_EQ(cat.FindEntryItemByPage(L"/HOME/U/current_data/2.htm", L"/home/u"), 0);
    EXPECT_EQ(cat.FindEntryItemByPage(CCatalogue::PagePathKey(L"\\HOME\\U\\current_data/2.htm"),
                                      L"/home/u"),
              2)
        << "the key of a page named in other case and with backslashes";
    EXPECT_EQ(cat.FindEntryItemByPage(L"/home/u/current_data/8.htm", L"/home/u"), 0)
        << "an entry with a local page has no default page";
}

TEST(Catalogue, ObserverFollowsAddsRemovesAndClears)
{
    // Writes each event as sign, id and parent, with 0 for the root, so that one string shows the
    // order of events as well as their content.
    struct Observer : ICatalogueObserver
    {
        std::string log;
        void OnEntryAdded(int parent, int id) override
        {
            log += "+" + std::to_string(id) + "/" + std::to_string(parent) + " ";
        }
        void OnEntryRemoved(int parent, int id) override
        {
            log += "-" + std::to_string(id) + "/" + std::to_string(parent) + " ";
        }
        void OnCatalogueCleared() override { log += "clear "; }
    } observer;
    CCatalogue cat;
    Build(cat, "1[2],3");
    cat.SetObserver(&observer);
    cat.SelectEntryItem(1);
    cat.DropSelection(kCatalogueRoot, 3);
    // The moved branch is taken out with one event for its top entry but comes back with one per
    // entry, the parent before its child. A view must therefore drop the whole subtree on a
    // removal.
    EXPECT_EQ(observer.log, "-1/0 +1/0 +2/1 ");
    observer.log.clear();
    cat.SelectEntryItem(2);
    cat.DeleteSelectedEntries(false, false);
    cat.DeleteAllEntries();
    // Clearing sends a single event, with no removals for the entries 3 and 1 that were still
    // there.
    EXPECT_EQ(observer.log, "-2/1 clear ");
}

TEST(CatalogueColumns, TableVisibilityAndWidths)
{
    EXPECT_EQ(std::wstring(kTitleColumnSample).size(), 15u);
    ASSERT_EQ(CCatalogueColumns::Table().size(), 3u);
    // The expected text is wrapped in std::wstring so that the characters are compared and not the
    // two pointers.
    EXPECT_EQ(CCatalogueColumns::FindGutterColumn(kColumnTitle)->title, std::wstring(L"书名"));
    EXPECT_EQ(CCatalogueColumns::FindGutterColumn(kColumnTree)->title, std::wstring(L"URL"));
    // The position column has an id but no entry in the table, so the lookup gives null just as
    // for the unknown id 99.
    EXPECT_EQ(CCatalogueColumns::FindGutterColumn(kColumnPosition), nullptr);
    EXPECT_EQ(CCatalogueColumns::FindGutterColumn(99), nullptr);

    CCatalogueColumns columns;
    // The result tells whether the visible set changed. Setting the same columns again gives
    // false, and turning on the position column alone is enough for true.
    EXPECT_TRUE(columns.SetVisibleColumns({kColumnTitle}));
    EXPECT_FALSE(columns.SetVisibleColumns({kColumnTitle}));
    EXPECT_TRUE(columns.SetVisibleColumns({kColumnTitle}, true)) << "the position column counts";
    EXPECT_TRUE(columns.IsShown(kColumnTitle));
    EXPECT_FALSE(columns.IsShown(kColumnHidden));
    EXPECT_FALSE(columns.IsShown(kColumnTree));

    struct Case
    {
        unsigned id;
        int width;
    };
    // A shown column gets the width passed in, here 120, and a column that is not shown gets 0.
    // The position column, which the table does not hold, gives -1.
    for (const Case& c : {Case{kColumnTitle, 120}, Case{kColumnHidden, 0}, Case{kColumnTree, 0},
                          Case{kColumnPosition, -1}})
        EXPECT_EQ(columns.ColumnWidth(c.id, 120, 77), c.width) << c.id;

    // The second flag matters only together with the first: the first alone gives 2, both give 1,
    // and the second alone gives 0. The third flag alone gives 3.
    EXPECT_EQ(GetItemDrawState(false, true, false), 0);
    EXPECT_EQ(GetItemDrawState(true, true, false), 1);
    EXPECT_EQ(GetItemDrawState(true, false, false), 2);
    EXPECT_EQ(GetItemDrawState(false, false, true), 3);
}

// The inserted entry has a number above the largest one that a load keeps. If a move treated its
// entries like loaded tasks, this one would be renumbered; it keeps its number instead, and the
// next id does not advance.
TEST(Catalogue, EntriesAboveTheLargestKeptNumberKeepTheirNumberWhenMoved)
{
    CCatalogue cat;
    CTaskFile tasks;
    tasks.NewTask(L"big", nullptr, kMaxEntryId);
    cat.SetTasks(tasks);
    const int id = cat.InsertEntry(L"next", kPosTopLast, true, false, L"");
    EXPECT_EQ(id, kMaxEntryId + 1);
    EXPECT_TRUE(cat.DropSelection(kCatalogueRoot, kInsertFirst));
    EXPECT_EQ(Ids(cat.Children(kCatalogueRoot)), Ids({kMaxEntryId + 1, kMaxEntryId}));
    EXPECT_EQ(cat.GetNextEntryId(), kMaxEntryId + 2);
}

TEST(Catalogue, NestingStopsAtTheDeepestLevel)
{
    CCatalogue cat;
    int parent = kCatalogueRoot;
    for (int depth = 1; depth <= kMaxCatalogueDepth; ++depth)
    {
        parent = cat.CreateEntry(L"e", parent, kInsertLast, false, false, nullptr);
        // Stops at the first failure, because the root is parent 0 as well: a failed creation
        // would otherwise make the next round start again at the top, and the chain would never
        // reach the limit.
        ASSERT_NE(parent, 0) << depth;
    }
    EXPECT_EQ(cat.Depth(parent), kMaxCatalogueDepth);
    EXPECT_EQ(cat.CreateEntry(L"too deep", parent, kInsertLast, false, false, nullptr), 0);

    // A subtree two levels high cannot be moved under the deepest entry but one.
    const int top = cat.CreateEntry(L"top", kCatalogueRoot, kInsertLast, false, false, nullptr);
    cat.CreateEntry(L"child", top, kInsertLast, false, false, nullptr);
    cat.SelectEntryItem(top);
    const int count = cat.Count();
    // The whole height of the moved branch counts, not just its top. Under the deepest entry, top
    // itself would be one level too deep; under that entry's parent, top would just fit but its
    // child would not.
    EXPECT_FALSE(cat.DropSelection(parent, kInsertLast));
    EXPECT_FALSE(cat.DropSelection(cat.ParentOf(parent), kInsertLast));
    EXPECT_EQ(cat.Count(), count);
    EXPECT_EQ(cat.Depth(top), 1);
    // The target lies two levels above the deepest entry, so top lands at the limit minus one and
    // its child exactly at the limit.
    EXPECT_TRUE(cat.DropSelection(cat.ParentOf(cat.ParentOf(parent)), kInsertLast));
    EXPECT_EQ(cat.Depth(top), kMaxCatalogueDepth - 1);
    EXPECT_EQ(cat.Count(), count);
}

TEST(Catalogue, EachCommandCallsTheChangeListenerOnce)
{
    CCatalogue cat;
    Build(cat, "1[2],3");
    int calls = 0;
    bool removed = false;
    // Set after the outline is built, so that building does not count. The flag is overwritten by
    // each call and thus shows what the last command reported.
    cat.SetChangeListener(
        [&](bool pagesGone)
        {
            ++calls;
            removed = pagesGone;
        });
    // Resets the counter before each command and demands exactly one call, so a command that
    // reports once per entry fails as much as one that stays silent.
    auto expectOne = [&](const char* what, const std::function<void()>& command)
    {
        SCOPED_TRACE(what);
        calls = 0;
        command();
        EXPECT_EQ(calls, 1);
    };
    expectOne("add", [&] { cat.InsertEntry(L"new", kPosTopLast, true, false, L""); });
    expectOne("rename", [&] { cat.RenameEntry(1, L"renamed"); });
    expectOne("move",
              [&]
              {
                  // Selecting must not call the listener, or the move would count twice.
                  cat.SelectEntryItem(1);
                  cat.DropSelection(3, kInsertLast);
              });
    expectOne("import",
              [&]
              {
                  CTaskFile tasks;
                  tasks.NewTask(L"a", nullptr, 0);
                  // Two tasks come in with one command and must give one call together. Their
                  // number 0 asks for new numbers.
                  tasks.NewTask(L"b", nullptr, 0);
                  cat.InsertTasksAt(tasks, kCatalogueRoot, kInsertLast, 1);
              });
    expectOne("delete",
              [&]
              {
                  // Entry 3 holds 1 and 2 since the move above, so this deletes a branch of three
                  // entries and still may call only once.
                  cat.SelectEntryItem(3);
                  cat.DeleteSelectedEntries(false, true);
              });
    EXPECT_TRUE(removed) << "a delete says that pages went";
    calls = 0;
    CTaskFile tasks;
    tasks.NewTask(L"loaded", nullptr, 40);
    cat.LoadTaskFile(tasks);
    cat.DeleteAllEntries();
    EXPECT_EQ(calls, 0) << "loading and clearing are no edits";
}

TEST(Catalogue, EntriesOfNearAndFarNumbersAreFoundRemovedAndMadeAgain)
{
    // Numbers near the count sit in the table by number, those far above it
    // in the map; an entry's address stays while it lives.
    CCatalogue cat;
    // Seven entries with gaps between their numbers. The 3000 made below continue above the
    // highest, as 1000000001 to 1000003000, which brings the count to 3007.
    cattest::Build(cat, "1,3[2000,999999[5]],1000000000,7");
    const CatalogueEntry* five = cat.GetEntry(5);
    ASSERT_NE(five, nullptr);
    for (int i = 0; i < 3000; ++i)
        ASSERT_NE(cat.CreateEntry(L"n", 1, kInsertLast, false, false, nullptr), 0);
    // Callers may hold a pointer to an entry while others are added: storage that moved entries
    // when it grew would break this.
    EXPECT_EQ(cat.GetEntry(5), five);
    EXPECT_EQ(cat.Count(), 3007);
    for (int id : {1, 3, 5, 7, 2000, 999999, 1000000000, 1000000001, 1000003000})
    {
        ASSERT_NE(cat.GetEntry(id), nullptr) << id;
        EXPECT_EQ(cat.GetEntry(id)->id, id);
    }
    // Zero, a negative number, gaps between used numbers and the first number not yet given out
    // must all be reported as absent.
    for (int id : {0, -1, 2, 4, 6, 1999, 1000003001})
        EXPECT_FALSE(cat.Exists(id)) << id;

    // The child 5 goes with 999999. Together with 7 that makes three entries fewer, 3004 in all,
    // and leaves 2000 as the only child of 3.
    cat.SelectEntryItem(999999);
    ASSERT_TRUE(cat.DeleteSelectedEntries(false, false));
    cat.SelectEntryItem(7);
    ASSERT_TRUE(cat.DeleteSelectedEntries(false, false));
    for (int id : {5, 7, 999999})
        EXPECT_FALSE(cat.Exists(id)) << id;
    EXPECT_EQ(cattest::Structure(cat, 3), "2000");
    EXPECT_EQ(cat.Count(), 3004);
    // Freed places are used again, under new numbers.
    const int made = cat.CreateEntry(L"again", kCatalogueRoot, kInsertLast, false, false, nullptr);
    EXPECT_EQ(made, 1000003001);
    EXPECT_EQ(cat.GetEntry(made)->title, L"again");
    // A place used again must not bring back the children of the entry that had it before.
    EXPECT_TRUE(cat.GetEntry(made)->children.empty());

    cat.DeleteAllEntries();
    EXPECT_EQ(cat.Count(), 0);
    EXPECT_FALSE(cat.Exists(1));
    EXPECT_FALSE(cat.Exists(1000000000));
    // After clearing, the low numbers are free again, and a child may have a smaller number than
    // its parent.
    cattest::Build(cat, "2[1]");
    EXPECT_EQ(cattest::Structure(cat), "2[1]");
}

TEST(Catalogue, EntryTextsCompareAsTheirWideForm)
{
    CCatalogue cat;
    std::wstring longText;
    // Where wchar_t has 32 bits this gives 70 characters, and the changed variant below differs
    // only in the last one. A compare that stopped after the first 64 would call the two equal.
    for (int i = 0; i < 70; ++i)
        longText += i % 2 ? L"章" : L"\U00020000"; // across the compare's pieces of 64
    struct Case
    {
        // kept is stored as both title and source, other is what they are compared with, and same
        // is the expected answer.
        std::wstring kept;
        std::wstring other;
        bool same;
    };
    const Case cases[] = {
        {L"ascii", L"ascii", true},
        {L"ascii", L"ascii ", false},
        {L"第一章", L"第一章", true},
        {L"第一章", L"第一节", false},
        {L"\U00020000山", L"\U00020000山", true},
        {std::wstring(1, wchar_t(0xD800)), L"\uFFFD", true}, // kept as U+FFFD
        {std::wstring(1, wchar_t(0xD800)), std::wstring(1, wchar_t(0xD800)), true},
        {longText, longText, true},
        {longText, longText.substr(0, 69) + L"节", false},
        {longText, longText.substr(0, 69), false},
    };
    for (const Case& c : cases)
    {
        // Half of a surrogate pair has no UTF-8 form and is stored as U+FFFD. It still has to
        // equal the wide text it came from, so the compare must treat such a character in the
        // other text the same way.
        const int id = cat.CreateEntry(c.kept, kCatalogueRoot, kInsertLast, false, false, &c.kept);
        ASSERT_NE(id, 0);
        const CatalogueEntry* entry = cat.GetEntry(id);
        EXPECT_EQ(entry->title == c.other, c.same) << entry->title;
        EXPECT_EQ(entry->source == c.other, c.same);
        EXPECT_EQ(entry->title == std::wstring(), false);
        // The wide form must be the decoded UTF-8 form, so that code reading either one sees the
        // same text.
        EXPECT_EQ(entry->title.Wide(), plat::Utf8ToWide(entry->title.Utf8()));
    }
    EXPECT_TRUE(CatalogueEntry().title == L"");
}

TEST(Catalogue, RenamedAndRemovedEntriesLeaveTheOthersTextsAsTheyWere)
{
    CCatalogue cat;
    std::vector<int> ids;
    // Each entry has its own title and source, so a text written over its neighbour's would show
    // up.
    for (int i = 0; i < 600; ++i)
    {
        const std::wstring source = L"http://example.org/" + std::to_wstring(i);
        ids.push_back(cat.CreateEntry(L"第" + std::to_wstring(i) + L"章", kCatalogueRoot,
                                      kInsertLast, false, false, &source));
    }
    // Shorter, as long, longer, and empty sources; a copy made before reads
    // the texts as they were.
    const CatalogueEntry before = *cat.GetEntry(ids[10]);
    // The old title has four characters. The renames to one character, to an equal length and to a
    // much longer text cover the ways a new title can fit the old one's room.
    ASSERT_TRUE(cat.RenameEntry(ids[10], L"短"));
    ASSERT_TRUE(cat.RenameEntry(ids[11], L"第99章"));
    ASSERT_TRUE(cat.RenameEntry(ids[12], L"a much longer title than it had before, 第十二章"));
    // Unlike a title, the source may be set to empty.
    ASSERT_TRUE(cat.SetEntryText(ids[13], L"t", L""));
    ASSERT_TRUE(cat.RemoveEntriesById({ids[20], ids[21]}));
    EXPECT_EQ(cat.GetEntry(ids[10])->title, L"短");
    // The copy taken before the rename still reads the old title, so a rename must not write over
    // the old text while a copy can refer to it.
    EXPECT_EQ(before.title, L"第10章");
    EXPECT_EQ(cat.GetEntry(ids[11])->title, L"第99章");
    EXPECT_EQ(cat.GetEntry(ids[12])->title, L"a much longer title than it had before, 第十二章");
    EXPECT_TRUE(cat.GetEntry(ids[13])->source.empty());
    // The first and last entries, and the direct neighbours of the changed (10 to 13) and removed
    // (20, 21) ones, where a stray write would be most likely to show.
    for (int i : {0, 9, 14, 19, 22, 599})
    {
        EXPECT_EQ(cat.GetEntry(ids[i])->title, L"第" + std::to_wstring(i) + L"章") << i;
        EXPECT_EQ(cat.GetEntry(ids[i])->source, L"http://example.org/" + std::to_wstring(i));
    }
    // A move takes the texts along; with every entry deleted, new ones come as before.
    cat.SelectEntryItem(ids[599]);
    ASSERT_TRUE(cat.DropSelection(kCatalogueRoot, kInsertFirst));
    EXPECT_EQ(cat.Children(kCatalogueRoot).front(), ids[599]);
    EXPECT_EQ(cat.GetEntry(ids[599])->title, L"第599章");
    // The moved entry is still selected after the drop, so the selection is emptied before all
    // entries are added in order.
    cat.ClearSelection();
    for (int id : cat.CatalogueOrder())
        cat.AddToSelection(id);
    ASSERT_TRUE(cat.DeleteSelectedEntries(false, false));
    EXPECT_EQ(cat.Count(), 0);
    const int made = cat.CreateEntry(L"新", kCatalogueRoot, kInsertLast, false, false, nullptr);
    EXPECT_EQ(cat.GetEntry(made)->title, L"新");
    EXPECT_TRUE(cat.GetEntry(made)->source.empty());
}

TEST(Catalogue, TasksTakenOverKeepTheirTextsAfterTheTaskFileIsGone)
{
    // A catalogue that takes a task file over keeps the tasks' texts where
    // they are when they lie apart (a large reserve); they must outlive the
    // task file, its later texts, a second load and a reload after every
    // entry was deleted. Texts among the tasks are copied.
    auto text = [](const wchar_t* what, int n) { return what + std::to_wstring(n) + L"\U00020000章"; };
    // Fills a task file with consecutive numbers. Each multiple of ten becomes a top-level chapter
    // for the numbers after it; those before the first multiple have no chapter yet and stay at
    // the top too. Only the large counts reserve enough to keep the texts apart, which the check
    // on TextsApart confirms.
    auto fill = [&](CTaskFile& tasks, int count, int from)
    {
        if (count > 1000)
            tasks.Reserve(0, CTaskFile::kTextsApartFrom);
        EXPECT_EQ(tasks.TextsApart(), count > 1000);
        HTASKITEM chapter = nullptr;
        for (int i = from; i < from + count; ++i)
        {
            HTASKITEM task = tasks.NewTask(text(L"t", i), i % 10 ? chapter : nullptr, i);
            tasks.SetTaskFileReferencePath(task, text(L"http://e.org/", i));
            tasks.SetTaskLocalURL(task, text(L"p/", i));
            if (i % 10 == 0)
                chapter = task;
        }
    };
    // Compares title, source and local page of each entry with the text worked out again from its
    // number, so a text that had moved to another entry fails.
    auto check = [&](const CCatalogue& cat, int count, int from)
    {
        for (int i = from; i < from + count; ++i)
        {
            const CatalogueEntry* entry = cat.GetEntry(i);
            ASSERT_NE(entry, nullptr) << i;
            EXPECT_EQ(entry->title, text(L"t", i));
            EXPECT_EQ(entry->source, text(L"http://e.org/", i));
            EXPECT_EQ(entry->localPage, text(L"p/", i));
        }
    };
    // 30 takes the path where the texts are copied, 3000 the one where the catalogue keeps them in
    // place.
    for (int count : {30, 3000})
    {
        CCatalogue cat;
        {
            CTaskFile tasks;
            fill(tasks, count, 1);
            cat.LoadTaskFile(std::move(tasks));
            // The file that was moved from gets a new text before it is destroyed. The entries
            // already loaded must not change through either.
            tasks.SetTaskTitle(tasks.NewTask(L"later", nullptr, 1), L"later still");
        }
        check(cat, count, 1);
        {
            // Its numbers start just above the first load, so none is taken and each task keeps
            // its own. The check afterwards covers both loads, since the second must not disturb
            // the texts of the first.
            CTaskFile more;
            fill(more, count, count + 1);
            ASSERT_TRUE(cat.AddImportedTasks(more));
        }
        check(cat, 2 * count, 1);
        cat.DeleteAllEntries();
        {
            CTaskFile again;
            fill(again, count, 5);
            cat.LoadTaskFile(std::move(again));
        }
        check(cat, count, 5);
        // The reload starts at 5, so its numbers overlap the deleted ones. An exact count shows
        // that nothing of the first two loads is left.
        EXPECT_EQ(cat.Count(), count);
    }
}
