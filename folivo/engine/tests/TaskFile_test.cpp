/*
 * Checks that CTaskFile gives back the texts stored with its tasks and keeps the task tree intact
 * when one file is appended to or moved into another. Tasks are addressed by handles, and a null
 * parent stands for the top level. Outline turns a whole tree into one string, so order, nesting
 * and ids are compared in a single step.
 */
#include "folivo/engine/TaskFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// "id:title(children)" for every task, in order.
std::string Outline(const CTaskFile& tasks, HTASKITEM parent = nullptr)
{
    std::string out;
    for (HTASKITEM t = tasks.GetFirstTask(parent); t; t = tasks.GetNextTask(t))
    {
        const std::wstring title = tasks.GetTaskTitle(t);
        // Each wide character is narrowed to one char, so this suits ASCII titles like those used
        // below.
        out += std::to_string(tasks.GetTaskID(t)) + ":" + std::string(title.begin(), title.end());
        if (tasks.GetFirstTask(t))
            out += "(" + Outline(tasks, t) + ")";
        out += " ";
    }
    return out;
}

} // namespace

TEST(TaskFile, TextsComeBackAsTheyWereGiven)
{
    // Empty, ASCII, CJK, outside the BMP, longer than a block's share, and
    // enough of them to fill several blocks.
    const std::wstring texts[] = {
        L"", L"a", L"第一章", L"\U00020000\U0010FFFF", std::wstring(40000, L'長'), L"x\ty\n"};
    CTaskFile tasks;
    std::vector<HTASKITEM> made;
    for (int i = 0; i < 6000; ++i)
    {
        const std::wstring& text = texts[i % std::size(texts)];
        // Odd numbers become children of the task made just before them, so the file ends up with
        // 3000 top-level tasks of one child each.
        HTASKITEM t = tasks.NewTask(text, i % 2 ? made.back() : nullptr, i);
        tasks.SetTaskFileReferencePath(t, L"http://e.org/" + std::to_wstring(i));
        tasks.SetTaskLocalURL(t, text);
        made.push_back(t);
    }
    for (int i = 0; i < 6000; ++i)
    {
        const std::wstring& text = texts[i % std::size(texts)];
        ASSERT_EQ(tasks.GetTaskTitle(made[i]), text) << i;
        ASSERT_EQ(tasks.GetTaskLocalURL(made[i]), text) << i;
        ASSERT_EQ(tasks.GetTaskFileReferencePath(made[i]), L"http://e.org/" + std::to_wstring(i));
        ASSERT_EQ(tasks.GetTaskID(made[i]), i);
    }
    // Replacing a text must work after thousands of others have been stored behind it.
    tasks.SetTaskTitle(made[0], L"renamed");
    EXPECT_EQ(tasks.GetTaskTitle(made[0]), L"renamed");
    EXPECT_EQ(tasks.GetTaskCount(), 6000);
}

TEST(TaskFile, AppendingMovesIntoAnEmptyFileAndCopiesBehindTasks)
{
    CTaskFile from;
    HTASKITEM a = from.NewTask(L"a", nullptr, 1);
    from.NewTask(L"b", a, 2);
    from.NewTask(L"c", nullptr, 3);
    from.SetProjectName(L"p");

    CTaskFile empty;
    empty.AppendTasks(std::move(from));
    EXPECT_EQ(Outline(empty), "1:a(2:b ) 3:c ");
    // The handle taken from the source stays usable in the target, which a copy of the tasks could
    // not offer.
    EXPECT_EQ(empty.GetFirstTask(), a) << "the tasks moved with their handles";
    EXPECT_EQ(from.GetTaskCount(), 0);
    EXPECT_EQ(from.GetFirstTask(), nullptr);
    // Appending takes the tasks but leaves the project name with the source.
    EXPECT_EQ(from.GetProjectName(), L"p");

    CTaskFile full;
    full.NewTask(L"z", nullptr, 9);
    full.AppendTasks(std::move(empty));
    // The target's own task stays in front, the appended ones follow with their nesting, and the
    // source ends up empty here as well.
    EXPECT_EQ(Outline(full), "9:z 1:a(2:b ) 3:c ");
    EXPECT_EQ(full.GetTaskCount(), 4);
    EXPECT_EQ(empty.GetTaskCount(), 0);

    CTaskFile moved;
    moved = std::move(full);
    EXPECT_EQ(Outline(moved), "9:z 1:a(2:b ) 3:c ");
    EXPECT_EQ(full.GetFirstTask(), nullptr);
}
