/*
 * Runs real child processes through CRedirect and checks the output, command text and exit status
 * it reports. A test hands over a result list, sets the command and runs it, either in the calling
 * thread or on the runner's own. The list belongs to the test and must outlive the run.
 */
#include "folivo/engine/Redirect.h"

#include <gtest/gtest.h>

TEST(Redirect, RunNoThreadCollectsAllOutputInOrderWithTheStatus)
{
    CRedirect runner;
    std::list<std::wstring> lines;
    runner.setResultList(&lines);
    ASSERT_TRUE(
        runner.setCmd(L"sh -c \"printf 'one\\n'; printf 'two\\n' >&2; printf 三; exit 3\""));
    const plat::ExitStatus status = runner.RunNoThread();
    EXPECT_EQ(status.kind, plat::ExitStatus::Exited);
    EXPECT_EQ(status.code, 3);
    std::wstring joined;
    // The pieces are joined first, so the test does not depend on how the output was split into
    // list entries.
    for (const std::wstring& line : lines)
        joined += line;
    EXPECT_EQ(joined, L"one\ntwo\n三");
    EXPECT_EQ(runner.LastStatus().code, 3);
}

TEST(Redirect, ArgumentsStayWholeAndNothingGoesThroughAShell)
{
    CRedirect runner;
    std::list<std::wstring> lines;
    runner.setResultList(&lines);
    plat::ProcessSpec spec;
    spec.program = "printf";
    // printf repeats its format for further arguments, so "|" shows where each one ended. A shell
    // would have turned $(echo x) into x.
    spec.args = {"%s|", "a b", "$(echo x);\"q\""};
    runner.SetCommand(spec);
    EXPECT_TRUE(runner.RunNoThread().Succeeded());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front(), L"a b|$(echo x);\"q\"|");
    EXPECT_EQ(runner.getCmd(), L"printf %s| a b $(echo x);\"q\"");
}

TEST(Redirect, RunOnItsOwnThreadCanBeStopped)
{
    CRedirect runner;
    std::list<std::wstring> lines;
    // The runner's thread may fill the list while the test runs, hence the mutex.
    std::mutex lock;
    runner.setResultList(&lines, &lock);
    ASSERT_TRUE(runner.setCmd(L"sleep 30"));
    EXPECT_EQ(runner.getCmd(), L"sleep 30");
    ASSERT_TRUE(runner.Run());
    EXPECT_TRUE(runner.IsRunning());
    EXPECT_TRUE(runner.Stop());
    runner.Wait();
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_EQ(runner.LastStatus().kind, plat::ExitStatus::Signalled);

    CRedirect none;
    EXPECT_FALSE(none.setCmd(L""));
    EXPECT_FALSE(none.Stop());
}
