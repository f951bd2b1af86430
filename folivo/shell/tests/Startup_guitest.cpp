// Starts the built Folivo from the install folder with a fresh program
// folder, as a user would, and watches it through its test hooks: the main
// window with its bars comes up and is photographed; a second Folivo started
// with a project path hands it over and ends with status 0; the first receives
// code 1 with that path and closes; information.ini then holds the settings
// written at exit; the catalogue of the last run comes back, and is kept when
// the user leaves through the project menu with the keys.
#include "platform/fs/Ini.h"
#include "platform/ui/HandOver.h"
#include "RunFolivo.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The document travels in one argument with the prefix, giving "office_folivo_new/" + "/…/a.doc" +
// "/", the print form of the Word modes. The test needs the conversion to fail early: before a
// main window exists and before any settings are saved.
TEST(Startup, WordModeWithoutDocpilotEndsWithAClearMessage)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no display: run this test under xvfb-run";
    const auto root = FreshTestDir("wordmode");
    // A runtime folder for this test alone keeps its instance from meeting another running Folivo.
    // The XDG rules demand that only the owner may enter it, hence the explicit permissions.
    const auto runtime = root / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const auto trace = root / "trace";
    // An install folder without Docpilot.
    const auto install = root / "install";
    std::filesystem::create_directories(install);
    const pid_t pid = Spawn({std::string(FOLIVO_TEST_PROGRAM),
                             "office_folivo_new/" + (root / "a.doc").string() + "/"},
                            {"FOLIVO_HOME=" + (root / "home").string(),
                             "FOLIVO_INSTALL_DIR=" + install.string(),
                             "XDG_CONFIG_HOME=" + (root / "config").string(),
                             "XDG_RUNTIME_DIR=" + runtime.string(),
                             "FOLIVO_TEST_TRACE=" + trace.string(), "FOLIVO_TEST_ANSWER=ok"});
    ASSERT_GT(pid, 0);
    // The prompt is answered through FOLIVO_TEST_ANSWER, so nobody has to click it away, and the
    // process can end by itself with the failure status 1.
    EXPECT_EQ(WaitFor(pid), 1);
    // Read the trace only after the process has ended; a check that "ready" is absent would prove
    // nothing while lines could still be added.
    const std::string seen = ReadAll(trace);
    EXPECT_NE(seen.find("prompt Folivo无法将Word文档转换为PDF"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("ready"), std::string::npos) << "no window comes up";
    // A process that never came up writes no settings.
    EXPECT_FALSE(std::filesystem::exists(root / "home" / "information.ini"));
}

// With no other instance in this runtime folder, the link is not sent to another process but
// handled by the window this start opens. It still appears in the trace as a hand-over with code
// 2, just as a link from a second instance does.
TEST(Startup, ALinkOnTheOwnCommandLineGoesToTheOwnWindow)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no display: run this test under xvfb-run";
    const auto root = FreshTestDir("ownlink");
    const auto runtime = root / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const auto trace = root / "trace";
    // The quotation marks are part of the argument itself, as no shell removes them here. The
    // trace must show the link without them.
    const pid_t pid = Spawn({std::string(FOLIVO_TEST_PROGRAM), "\"folivo://1234/\""},
                            {"FOLIVO_HOME=" + (root / "home").string(),
                             "XDG_CONFIG_HOME=" + (root / "config").string(),
                             "XDG_RUNTIME_DIR=" + runtime.string(),
                             "FOLIVO_TEST_TRACE=" + trace.string(), "FOLIVO_TEST_CLOSE=handover",
                             "FOLIVO_TEST_DIALOGS=cancel"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitFor(pid), 0);
    const std::string seen = ReadAll(trace);
    // Both lines are searched as one string, so the download dialog has to come directly before
    // the hand-over line. The dialog is cancelled by its test hook, and the hand-over then
    // triggers the close.
    EXPECT_NE(seen.find("dialog 下载提示 upload \nhandover 2 folivo://1234/\n"), std::string::npos) << seen;
}

TEST(Startup, ASecondInstancesLinkOpensTheDownloadDetailDialogInTheRunningOne)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no display: run this test under xvfb-run";
    const auto root = FreshTestDir("secondlink");
    const auto runtime = root / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const auto trace1 = root / "first.trace";
    const auto trace2 = root / "second.trace";
    // Both processes must share these folders: the second finds the first through the common
    // runtime folder. The traces stay separate so that each line can be assigned to one process.
    const std::vector<std::string> common = {"FOLIVO_HOME=" + (root / "home").string(),
                                             "XDG_CONFIG_HOME=" + (root / "config").string(),
                                             "XDG_RUNTIME_DIR=" + runtime.string()};
    std::vector<std::string> env1 = common;
    // Only the first instance gets the close and dialog hooks, because it is the one that shows
    // the dialog and has to end after the hand-over.
    env1.insert(env1.end(), {"FOLIVO_TEST_TRACE=" + trace1.string(), "FOLIVO_TEST_CLOSE=handover",
                             "FOLIVO_TEST_DIALOGS=cancel"});
    const pid_t first = Spawn({std::string(FOLIVO_TEST_PROGRAM)}, env1);
    // This check must come before the kill below. A pid of -1 passed to kill would signal every
    // process the user may signal, and 0 the test's own process group.
    ASSERT_GT(first, 0);
    // Start the second instance only when the first has a window to receive the link. On a timeout
    // the first is killed and reaped here, as FAIL leaves the test at once and nothing later would
    // end it.
    if (!WaitForLine(trace1, "ready"))
    {
        kill(first, SIGKILL);
        waitpid(first, nullptr, 0);
        FAIL() << "the main window never became ready:\n" << ReadAll(trace1);
    }
    std::vector<std::string> env2 = common;
    env2.push_back("FOLIVO_TEST_TRACE=" + trace2.string());
    const pid_t second = Spawn({std::string(FOLIVO_TEST_PROGRAM), "\"folivo://1234/\""}, env2);
    ASSERT_GT(second, 0);
    // Wait for the sender first: its status 0 and "handed-over" show that the link was taken. The
    // first instance then ends on its own because of its close hook, after which its trace is
    // complete.
    EXPECT_EQ(WaitFor(second), 0);
    EXPECT_NE(ReadAll(trace2).find("handed-over\n"), std::string::npos) << ReadAll(trace2);
    EXPECT_EQ(WaitFor(first), 0);
    const std::string all = ReadAll(trace1);
    EXPECT_NE(all.find("dialog 下载提示 upload \nhandover 2 folivo://1234/\n"), std::string::npos) << all;
}

TEST(Startup, MainWindowComesUpAndASecondInstanceHandsOver)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no display: run this test under xvfb-run";

    const auto root = FreshTestDir("startup");
    const auto home = root / "home";
    const auto runtime = root / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const auto trace1 = root / "first.trace";
    const auto trace2 = root / "second.trace";
    // The screenshot goes to FOLIVO_TEST_OUTPUT if that is set, so it can be kept apart from the
    // test's working folder; otherwise it lands in that folder.
    const char* outputEnv = std::getenv("FOLIVO_TEST_OUTPUT");
    const std::filesystem::path output = outputEnv ? outputEnv : root.string();
    std::filesystem::create_directories(output);
    const auto screenshot = output / "folivo-main-window.png";
    // The output folder may outlive a run. An old picture left there would satisfy the exists
    // check at the end even if this run took none.
    std::filesystem::remove(screenshot);

    const std::string exe = std::string(FOLIVO_TEST_PROGRAM);
    const std::vector<std::string> common = {"FOLIVO_HOME=" + home.string(),
                                             "XDG_CONFIG_HOME=" + (root / "config").string(),
                                             "XDG_RUNTIME_DIR=" + runtime.string()};
    std::vector<std::string> env1 = common;
    env1.push_back("FOLIVO_TEST_TRACE=" + trace1.string());
    env1.push_back("FOLIVO_TEST_SCREENSHOT=" + screenshot.string());
    // The first instance stays open until a hand-over arrives, so the second has a running
    // partner. Without this hook the wait for the first at the end would not be met.
    env1.push_back("FOLIVO_TEST_CLOSE=handover");
    // The handed-over project does not exist: its refusal is answered.
    env1.push_back("FOLIVO_TEST_ANSWER=ok");

    const pid_t first = Spawn({exe}, env1);
    ASSERT_GT(first, 0);
    if (!WaitForLine(trace1, "ready"))
    {
        kill(first, SIGKILL);
        waitpid(first, nullptr, 0);
        FAIL() << "the main window never became ready:\n" << ReadAll(trace1);
    }
    // This is a snapshot while the program still runs. Everything checked from it has to be in the
    // trace by the time "ready" is seen, so these lines must be written before or together with
    // it.
    const std::string seen = ReadAll(trace1);
    EXPECT_NE(seen.find("title Folivo v2.1.7\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("menus 工程,编辑,制作,操作,视图,帮助\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("toolbar 22\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("statusbar 4\n"), std::string::npos) << seen;
    // The active page is counted from 0: of the three names, 2 is the last, 最新推荐. The catalogue
    // test expects 0 instead, the first page, when a book comes back.
    EXPECT_NE(seen.find("navbar 图书制作,图书管理,最新推荐 active=2\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("editorframe hidden\n"), std::string::npos) << seen;
    // The shipped Chinese language file was found through the program folder.
    EXPECT_NE(seen.find("language cn-gb 13"), std::string::npos) << seen;

    // A project in a folder named office_folivo is a project, not a Word mode.
    const std::string project = (root / "office_folivo" / "我的书.fvb").string();
    // The second instance gets neither a close hook nor an answer: it is expected to end by itself
    // after the hand-over, without showing a prompt.
    std::vector<std::string> env2 = common;
    env2.push_back("FOLIVO_TEST_TRACE=" + trace2.string());
    const pid_t second = Spawn({exe, project}, env2);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second), 0);
    EXPECT_NE(ReadAll(trace2).find("handed-over\n"), std::string::npos) << ReadAll(trace2);

    EXPECT_EQ(WaitFor(first), 0);
    const std::string all = ReadAll(trace1);
    // The whole path must arrive unchanged, Chinese file name included. Code 1 marks a project,
    // where a link has 2; a path taken for a Word mode because of its folder name would fail here.
    EXPECT_NE(all.find("handover 1 " + project + "\n"), std::string::npos) << all;
    // The leading line break makes the match start a line. The project file was never created, so
    // the running instance has to refuse it, and the answer hook closes that prompt before the
    // window can close.
    EXPECT_NE(all.find("\nprompt "), std::string::npos) << "a missing project is refused\n" << all;
    EXPECT_NE(all.find("screenshot " + screenshot.string() + "\n"), std::string::npos) << all;
    EXPECT_TRUE(std::filesystem::exists(screenshot));
    EXPECT_NE(all.find("closed\n"), std::string::npos) << all;

    const auto ini = home / "information.ini";
    // The default is a text no setting holds, so a key that was not written shows up as
    // "<missing>" and cannot be confused with an empty value. The file is read after the first
    // process has ended, since the settings are written at exit.
    auto value = [&](const wchar_t* key)
    { return plat::GetProfileString(L"setting", key, L"<missing>", 4096, ini); };
    // No save path was chosen in this fresh program folder, so the value written at exit is the
    // program folder itself.
    EXPECT_EQ(value(L"savepath"), home.wstring());
    EXPECT_EQ(value(L"Lang"), L"cn-gb");
    EXPECT_EQ(value(L"remember_me"), L"0");
    EXPECT_EQ(value(L"how_word"), L"0");
    // The window layout went into the per-user config.
    EXPECT_NE(ReadAll(root / "config" / "Folivo" / "Folivo.conf").find("MainFrame="),
              std::string::npos);
}

TEST(Startup, TheCatalogueOfTheLastRunComesBackAndIsKeptAtExit)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no display: run this test under xvfb-run";
    const auto root = FreshTestDir("catalogue");
    const auto runtime = root / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const auto xml = root / "home" / "current_data" / "dic_info.xml";
    // The catalogue must be in place before the program starts, as it is read during startup.
    // Entry 7 lies inside entry 3, so the file has two top entries but three in all, which tells a
    // full count from one of the top level.
    WriteFile(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dic_root>\n"
                   "    <book_info book_name=\"书\" version=\"1\" />\n"
                   "    <dic_data seq_id=\"3\" dic_name=\"第一卷\" url=\"http://a/3\">\n"
                   "        <dic_data seq_id=\"7\" dic_name=\"第一章\" url=\"\" />\n"
                   "    </dic_data>\n"
                   "    <dic_data seq_id=\"5\" dic_name=\"第二卷\" url=\"\" />\n</dic_root>\n");
    const auto trace = root / "trace";
    // No close hook is set, so the program ends only when the keys reach its menu. The answer
    // "cancel" declines the question about saving a project.
    const pid_t pid = Spawn(
        {std::string(FOLIVO_TEST_PROGRAM)},
        {"FOLIVO_HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
         "XDG_RUNTIME_DIR=" + runtime.string(), "FOLIVO_TEST_TRACE=" + trace.string(),
         "FOLIVO_TEST_ANSWER=cancel"});
    ASSERT_GT(pid, 0);
    // The user leaves through 工程 > 退出 with the keys (Alt+F, X).
    const bool ready = WaitForLine(trace, "ready");
    // The keys are sent only if the window is ready, because && stops at a failed wait. Keys sent
    // earlier would have no menu to open.
    EXPECT_TRUE(ready && MenuItemByKeys(pid, trace, "alt+f", "x")) << ReadAll(trace);
    EXPECT_EQ(WaitFor(pid), 0);
    const std::string seen = ReadAll(trace);
    // Three means that the nested entry was counted too; two would mean that only the top level
    // was restored.
    EXPECT_NE(seen.find("\ncatalogue 3\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("active=0"), std::string::npos) << "the catalogue's page is shown\n"
                                                        << seen;
    // Leaving a book with entries asks whether to keep it as a project first.
    EXPECT_NE(seen.find("\ntip "), std::string::npos) << seen;
    // Although saving as a project was declined, the catalogue file must still hold the book name
    // and all three entries, the nested one included, or the next start would come up without
    // them.
    const std::string kept = ReadAll(xml);
    for (const char* id : {"seq_id=\"3\"", "seq_id=\"7\"", "seq_id=\"5\"", "book_name=\"书\""})
        EXPECT_NE(kept.find(id), std::string::npos) << id << "\n" << kept;
}

// Unlike the other tests, this one runs Folivo from the install folder and not
// FOLIVO_TEST_PROGRAM. It sets the same hook variables and demands that they have no effect. As
// there is no trace to wait for, the window has to be found from outside by its process id.
TEST(Startup, TheShippedProgramReadsNoTestHooks)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no display: run this test under xvfb-run";
    const auto root = FreshTestDir("shipped");
    const auto runtime = root / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const auto trace = root / "trace";
    const pid_t pid = Spawn({std::string(FOLIVO_INSTALL_DIR) + "/Folivo"},
                            {"FOLIVO_HOME=" + (root / "home").string(),
                             "XDG_CONFIG_HOME=" + (root / "config").string(),
                             "XDG_RUNTIME_DIR=" + runtime.string(),
                             "FOLIVO_TEST_TRACE=" + trace.string(), "FOLIVO_TEST_CLOSE=ready"});
    ASSERT_GT(pid, 0);
    // The window comes up (the program folder gets its settings) ...
    const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(pid) + " >/dev/null 2>&1";
    bool up = false;
    int status = 0;
    bool ended = false;
    // The steady clock is not moved by changes of the system time, so the limit stays 120 seconds.
    // The loop leaves earlier once a window is visible or the process has ended.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!up && !ended && std::chrono::steady_clock::now() < end)
    {
        // With WNOHANG waitpid returns 0 while the process runs and its pid once it has ended.
        // That second result also reaps it, so the process must not be waited for again; "ended"
        // guards the later wait.
        ended = waitpid(pid, &status, WNOHANG) == pid;
        // The cheap checks come first, so xdotool is started only when the process lives and its
        // program folder exists. Its exit status 0 means that a visible window of this pid was
        // found.
        up = !ended && std::filesystem::exists(root / "home") && std::system(search.c_str()) == 0;
        if (!up && !ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(up) << "the program did start";
    // ... and stays: where the test build closes once its window is ready,
    // the shipped program goes on.
    if (!ended)
    {
        // Here -1 is the wanted result: the wait ran out with the program still running. An exit
        // status would mean that it closed by itself.
        EXPECT_EQ(WaitFor(pid, 5), -1) << "the shipped program obeyed FOLIVO_TEST_CLOSE";
    }
    // Checked after the wait above, so that a program which did read the hook has had time to
    // write its trace.
    EXPECT_FALSE(std::filesystem::exists(trace)) << "the shipped program wrote a test trace";
}

// The lock is held by a process that does not answer (here: this test, which
// never listens): the second start says so and ends with a failure instead
// of leaving the project silently unopened.
TEST(Startup, ASecondInstanceWhoseHandOverIsNotAnsweredSaysSo)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no display: run this test under xvfb-run";
    const auto root = FreshTestDir("unanswered");
    const auto runtime = root / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // The old value is copied before setenv, because the pointer from getenv may no longer be
    // valid after it. Later the pointer serves only to tell whether the variable was set at all.
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string kept = oldRuntime ? oldRuntime : "";
    // The lock below is taken inside this test process, so its own environment must name the
    // runtime folder that the spawned program gets. With different folders the two would not meet.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    {
        // The holder lives until the end of this block, so the lock stays taken while the second
        // instance starts, waits and gives up. It is released before the old runtime folder is
        // restored.
        plat::ui::CInstanceLock holder;
        // False shows that nobody held the lock before, so it is this test that the second
        // instance runs into.
        ASSERT_FALSE(holder.AnotherInstanceRuns());
        const auto trace = root / "second.trace";
        const pid_t second = Spawn(
            {std::string(FOLIVO_TEST_PROGRAM), (root / "book.fvb").string()},
            {"FOLIVO_HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
             "XDG_RUNTIME_DIR=" + runtime.string(), "FOLIVO_TEST_TRACE=" + trace.string(),
             "FOLIVO_TEST_ANSWER=ok"});
        ASSERT_GT(second, 0);
        // A delivered hand-over ends with 0, as the tests above expect; an unanswered one must be
        // told apart by status 1.
        EXPECT_EQ(WaitFor(second), 1);
        const std::string seen = ReadAll(trace);
        EXPECT_NE(seen.find("prompt 另一个Folivo正在运行，但它没有回应"), std::string::npos) << seen;
        // The prompt has to name the file as well, so the user learns which project was not
        // opened.
        EXPECT_NE(seen.find("book.fvb”没有打开"), std::string::npos) << seen;
    }
    // A variable that was not set before is removed again and not set to an empty text, as
    // programs can tell the two apart. Later tests in this process inherit whatever is left here.
    if (oldRuntime)
        setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

// A book of many chapters, opened from its project file, comes back at the
// next start with its first entry selected and in sight: the catalogue is
// not scrolled, neither after the opening nor after the restart.
TEST(Startup, AfterARestartTheFirstEntryIsSelectedAndInSight)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no display: run this test under xvfb-run";
    const auto root = FreshTestDir("restart");
    const auto runtime = root / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const auto content = root / "content";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dic_root>\n"
                      "    <book_info book_name=\"书\" version=\"1\" book_format=\"8\" />\n";
    // Each entry number also names a page file, so entry 1 belongs to 1.htm and entry 60 to
    // 60.htm. The closing root tag is added only after the loop, when the file is written.
    for (int i = 1; i <= 60; ++i)
    {
        xml += "    <dic_data seq_id=\"" + std::to_string(i) + "\" dic_name=\"第" + std::to_string(i) +
               "章\" url=\"\" />\n";
        WriteFile(content / (std::to_string(i) + ".htm"), "<html><body><p>" + std::to_string(i) + "</p></body></html>");
    }
    WriteFile(content / "dic_info.xml", xml + "</dic_root>\n");
    const auto project = root / "book.fvb";
    // Packing "." from inside the folder puts dic_info.xml and the pages at the top of the
    // archive, not below a folder "content". The type is given explicitly because the name ends in
    // .fvb. The quotes keep a path with spaces in one piece.
    const std::string pack = "cd '" + content.string() + "' && 7za a -t7z -bd -bso0 '" + project.string() + "' .";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
    const char* outputEnv = std::getenv("FOLIVO_TEST_OUTPUT");
    const std::filesystem::path output = outputEnv ? std::filesystem::path(outputEnv) : root;
    std::filesystem::create_directories(output);

    struct Run
    {
        const char* name;
        bool withProject;
        std::string shown; // the trace line once the book is on the screen
    };
    // The order matters: the first run opens the project and leaves its state in the shared
    // program folder, and the second starts without any argument and must find the book there.
    // Swapped, the restart would have nothing to bring back.
    for (const Run& run : {Run{"open", true, "handover 1 " + project.string()}, Run{"restart", false, "ready"}})
    {
        SCOPED_TRACE(run.name);
        // Each run has its own trace. In a shared one, the "ready" of the first run would end the
        // wait of the second at once.
        const auto trace = root / (std::string(run.name) + ".trace");
        std::vector<std::string> args = {std::string(FOLIVO_TEST_PROGRAM)};
        if (run.withProject)
            args.push_back(project.string());
        const pid_t pid = Spawn(args, {"FOLIVO_HOME=" + (root / "home").string(),
                                       "XDG_CONFIG_HOME=" + (root / "config").string(),
                                       "XDG_RUNTIME_DIR=" + runtime.string(), "FOLIVO_TEST_TRACE=" + trace.string(),
                                       "FOLIVO_TEST_ANSWER=cancel",
                                       "FOLIVO_TEST_SCREENSHOT=" +
                                           (output / ("catalogue-" + std::string(run.name) + ".png")).string()});
        ASSERT_GT(pid, 0);
        // When a project is opened, "ready" comes before the book is shown, so the hand-over line
        // is awaited as well. For the restart both waits look for the same line, and the second is
        // met immediately.
        const bool shown = WaitForLine(trace, "ready") && WaitForLine(trace, run.shown);
        EXPECT_TRUE(shown) << ReadAll(trace);
        // What the pane showed when the book came up, the last report of it.
        const std::string seen = ReadAll(trace);
        // The last report counts, as the pane may report several times while the book loads. The
        // result must be checked before use: npos + 1 wraps to 0, and the code below would then
        // cut out the first line of the trace.
        const size_t at = seen.rfind("\ncatalogue-view ");
        ASSERT_NE(at, std::string::npos) << seen;
        // Cuts out the line without its line breaks. With the break before it at 100 and the next
        // at 135, it starts at 101 and is 135 - 100 - 1 = 34 characters long, exactly the expected
        // text.
        EXPECT_EQ(seen.substr(at + 1, seen.find('\n', at + 1) - at - 1), "catalogue-view scroll=0 selected=1")
            << seen;
        EXPECT_TRUE(shown && MenuItemByKeys(pid, trace, "alt+f", "x")) << ReadAll(trace);
        // The run must be over before the next one starts. Otherwise the restart would find a
        // running instance and hand over to it instead of loading the book itself.
        EXPECT_EQ(WaitFor(pid), 0);
    }
}
