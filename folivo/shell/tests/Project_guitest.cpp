// Project files with the real program on the test display, watched through
// its test hooks: Ctrl+S packs the catalogue into a .fvb whose name
// has blanks and Chinese characters; the next run opens it from its command
// line, a third from the recent-files list, and the catalogue pane shows the
// entries; a broken .fvb handed over from a second process is refused and the
// open project stays.
#include "RunFolivo.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
const char kCatalogue[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dic_root>\n"
                          "    <book_info book_name=\"书\" version=\"1\" />\n"
                          "    <dic_data seq_id=\"3\" dic_name=\"第一卷\" url=\"\">\n"
                          "        <dic_data seq_id=\"7\" dic_name=\"第一章\" url=\"\" />\n"
                          "    </dic_data>\n"
                          "    <dic_data seq_id=\"5\" dic_name=\"第二卷\" url=\"\" />\n"
                          "</dic_root>\n";
const char kEntries[] = "\ncatalogue 3\nentries 第一卷|第一章|第二卷\n";
// "第7页" as the project's pages hold it (UTF-16LE).
const std::string kPage7("\x2c\x7b\x37\x00\x75\x98", 6);

// A program folder with the catalogue above and a page for each entry.
void MakeProgramFolder(const std::filesystem::path& home)
{
    WriteFile(home / "current_data" / "dic_info.xml", kCatalogue);
    for (const char* id : {"3", "5", "7"})
        WriteFile(home / "current_data" / (std::string(id) + ".htm"),
                  std::string("<html><body><p>第") + id + "页</p></body></html>");
}

class Project : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "no display: run this test under xvfb-run";
        // Short: the hand-over socket's path below it must fit a socket address.
        root = FreshTestDir(
            "p" + std::to_string(::testing::UnitTest::GetInstance()->current_test_info()->line()));
        std::filesystem::create_directories(root / "runtime");
        std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
    }

    // Runs Folivo with the program folder `home` and the shared config and
    // runtime folders; `env` adds test hooks. Returns its exit status.
    int Run(const std::filesystem::path& home, const std::vector<std::string>& args,
            std::vector<std::string> env, const std::filesystem::path& trace)
    {
        const pid_t pid = Start(home, args, std::move(env), trace);
        return pid > 0 ? WaitFor(pid) : -2;
    }
    pid_t Start(const std::filesystem::path& home, const std::vector<std::string>& args,
                std::vector<std::string> env, const std::filesystem::path& trace)
    {
        std::vector<std::string> argv = {std::string(FOLIVO_TEST_PROGRAM)};
        argv.insert(argv.end(), args.begin(), args.end());
        env.push_back("FOLIVO_HOME=" + home.string());
        env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
        env.push_back("XDG_RUNTIME_DIR=" + (root / "runtime").string());
        env.push_back("FOLIVO_TEST_TRACE=" + trace.string());
        return Spawn(argv, env);
    }

    std::filesystem::path root;
};
} // namespace

TEST_F(Project, SavedUnderAChineseNameWithBlanksThenOpenedByTheNextRuns)
{
    const auto home1 = root / "home1";
    MakeProgramFolder(home1);
    const auto project = root / "工程 文件夹" / "我的 书 (一).fvb";
    std::filesystem::create_directories(project.parent_path());

    // Run 1 saves with Ctrl+S (tip 11 and the file dialog are answered), then
    // the user leaves through 工程 > 退出 with the keys; nothing changed since
    // the save, so leaving asks nothing.
    const auto trace1 = root / "save.trace";
    const pid_t saver = Start(home1, {}, {"FOLIVO_TEST_FILE=" + project.string(), "FOLIVO_TEST_ANSWER=ok"}, trace1);
    ASSERT_GT(saver, 0);
    const bool ready = WaitForLine(trace1, "ready");
    EXPECT_TRUE(ready && KeysToProgram(saver, "ctrl+s") && WaitForLine(trace1, "project save"))
        << ReadAll(trace1);
    EXPECT_TRUE(MenuItemByKeys(saver, trace1, "alt+f", "x")) << ReadAll(trace1);
    ASSERT_EQ(WaitFor(saver), 0) << ReadAll(trace1);
    const std::string saved = ReadAll(trace1);
    EXPECT_NE(saved.find("\ntip 您是要保存*.fvb工程文件吗？"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nsave-dialog 书.fvb\nproject save\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nrecent 1 " + project.string() + "\n"), std::string::npos) << saved;
    ASSERT_TRUE(std::filesystem::is_regular_file(project)) << saved;
    EXPECT_GT(std::filesystem::file_size(project), 0u);
    EXPECT_EQ(saved.find("\nprompt "), std::string::npos) << "no failure was reported\n" << saved;
    EXPECT_EQ(saved.find("\ntip 要先保存"), std::string::npos) << "no save question at the close\n" << saved;

    // Run 2 starts with the project on its command line in an empty program
    // folder.
    const auto home2 = root / "home2";
    std::filesystem::create_directories(home2);
    const auto trace2 = root / "open.trace";
    ASSERT_EQ(Run(home2, {project.string()},
                  {"FOLIVO_TEST_ANSWER=cancel", "FOLIVO_TEST_CLOSE=handover"}, trace2),
              0)
        << ReadAll(trace2);
    const std::string opened = ReadAll(trace2);
    EXPECT_NE(opened.find("handover 1 " + project.string() + kEntries), std::string::npos)
        << opened;
    EXPECT_EQ(opened.find("\nprompt "), std::string::npos) << opened;
    EXPECT_NE(ReadAll(home2 / "current_data" / "dic_info.xml").find("book_name=\"书\""),
              std::string::npos);
    EXPECT_NE(ReadAll(home2 / "current_data" / "7.htm").find(kPage7), std::string::npos)
        << "the pages came with the project";

    // Run 3 finds the project in the recent files and opens it from there.
    const auto home3 = root / "home3";
    std::filesystem::create_directories(home3);
    const auto trace3 = root / "recent.trace";
    ASSERT_EQ(
        Run(home3, {},
            {"FOLIVO_TEST_COMMAND=57616", "FOLIVO_TEST_ANSWER=cancel", "FOLIVO_TEST_CLOSE=ready"},
            trace3),
        0)
        << ReadAll(trace3);
    const std::string recent = ReadAll(trace3);
    EXPECT_NE(recent.find("\ncatalogue 0\n"), std::string::npos) << recent;
    EXPECT_NE(recent.find("\nproject recent" + std::string(kEntries)), std::string::npos) << recent;
    EXPECT_NE(recent.find("\nrecent 1 " + project.string() + "\n"), std::string::npos) << recent;
}

TEST_F(Project, ABrokenProjectIsRefusedAndTheOpenOneStays)
{
    const auto home = root / "home";
    MakeProgramFolder(home);
    const auto broken = root / "坏的 工程.fvb";
    WriteFile(broken, "7z\xBC\xAF\x27\x1C this is no archive");

    const auto trace = root / "first.trace";
    const pid_t first =
        Start(home, {}, {"FOLIVO_TEST_ANSWER=cancel", "FOLIVO_TEST_CLOSE=handover"}, trace);
    ASSERT_GT(first, 0);
    if (!WaitForLine(trace, "ready"))
    {
        kill(first, SIGKILL);
        waitpid(first, nullptr, 0);
        FAIL() << "the main window never became ready:\n" << ReadAll(trace);
    }
    const auto trace2 = root / "second.trace";
    const pid_t second = Start(home, {broken.string()}, {}, trace2);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second), 0);
    EXPECT_NE(ReadAll(trace2).find("handed-over\n"), std::string::npos) << ReadAll(trace2);
    EXPECT_EQ(WaitFor(first), 0);

    const std::string seen = ReadAll(trace);
    // The open book is offered for saving first (answered No), then the
    // archive is refused with a message, and the catalogue is still the same.
    const size_t ask = seen.find("\ntip 要先保存目前内容进书籍工程");
    const size_t refused = seen.find("\nprompt ");
    const size_t after = seen.find("handover 1 " + broken.string() + kEntries);
    EXPECT_NE(ask, std::string::npos) << seen;
    EXPECT_NE(refused, std::string::npos) << seen;
    ASSERT_NE(after, std::string::npos) << seen;
    EXPECT_LT(ask, refused);
    EXPECT_LT(refused, after);
    EXPECT_EQ(seen.find("\nrecent 1 "), std::string::npos) << "a refused file is not remembered";
    EXPECT_NE(ReadAll(home / "current_data" / "dic_info.xml").find("dic_name=\"第一章\""),
              std::string::npos);
    EXPECT_NE(ReadAll(home / "current_data" / "7.htm").find("第7页"), std::string::npos);
}
