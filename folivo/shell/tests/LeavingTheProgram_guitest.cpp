// Leaving Folivo as a user does, with real input to the built program: 工程 >
// 退出 asks to save only after a real change (not right after a save, nor
// after a start that brought the saved book back), and 否 to the question
// ends the program. A start says nothing on standard error about widget
// sizes, and the status bar's help link speaks Chinese.
#include "RunFolivo.h"
#include "TestDir.h"
#include "TracedDialogs.h"
#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using namespace traced;

namespace
{

// A program folder whose working folder holds a book of three chapters with
// their pages, as a run before this one left it.
void WriteLastBook(const fs::path& home)
{
    WriteFile(home / "current_data" / "dic_info.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dic_root>\n"
              "    <book_info book_name=\"千字文\" version=\"1\" book_format=\"8\" />\n"
              "    <dic_data seq_id=\"1\" dic_name=\"第一章\" url=\"\" />\n"
              "    <dic_data seq_id=\"2\" dic_name=\"第二章\" url=\"\" />\n"
              "    <dic_data seq_id=\"3\" dic_name=\"第三章\" url=\"\" />\n</dic_root>\n");
    for (int i = 1; i <= 3; ++i)
        WriteFile(home / "current_data" / (std::to_string(i) + ".htm"),
                  "\xFF\xFE" + plat::WideToUtf16Bytes(L"<html><body><p>天地玄黄，宇宙洪荒。第" +
                                                      std::to_wstring(i) + L"章</p></body></html>"));
}

// The button of a question whose label is `label` exactly (the reminder box's
// text holds "是" too).
const Control* Button(const View& view, const std::string& label)
{
    for (const Control& c : view)
        if (c.label == label)
            return &c;
    return nullptr;
}

struct Program
{
    fs::path root, home, trace, errors;
    pid_t pid = -1;

    Program(const fs::path& folder, const std::string& run) : root(folder), home(folder / "home")
    {
        trace = root / (run + ".trace");
        errors = root / (run + ".stderr");
        const fs::path runtime = root / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        // Standard error goes to a file, as a terminal would show it.
        pid = Spawn({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", FOLIVO_TEST_PROGRAM, errors.string()},
                    {"FOLIVO_HOME=" + home.string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
                     "XDG_RUNTIME_DIR=" + runtime.string(), "FOLIVO_TEST_TRACE=" + trace.string(),
                     "FOLIVO_TEST_DIALOGS=show", "FOLIVO_TEST_FILE=" + (root / "book.fvb").string()});
    }
    ~Program()
    {
        // A run the test gave up on goes with it.
        if (pid > 0)
            WaitFor(pid, 0);
    }
    std::string Trace() const { return ReadAll(trace); }
    // The toolkit's complaints about widget sizes on standard error.
    void ExpectNoWidgetComplaints() const
    {
        const std::string text = ReadAll(errors);
        EXPECT_EQ(text.find("CRITICAL"), std::string::npos) << text;
        EXPECT_EQ(text.find("Negative content"), std::string::npos) << text;
    }
    int Questions() const { return CountLines(trace, "dialog 信息提示 upload "); }
    // 工程 > 退出 with the keys (Alt+F, X).
    bool Quit() { return MenuItemByKeys(pid, trace, "alt+f", "x"); }
    // Ends with status 0 within the program's time; false when it stays.
    bool Ends()
    {
        const int status = WaitFor(pid);
        pid = -1;
        return status == 0;
    }
};

} // namespace

TEST(LeavingTheProgram, OnlyAChangeAsksAndNoQuits)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no display: run this test under xvfb-run";
    const fs::path root = FreshTestDir("leaving");
    WriteLastBook(root / "home");

    // The book of the last run, never saved: leaving asks, and 否 ends the program.
    {
        Program run(root, "first");
        ASSERT_TRUE(WaitForLine(run.trace, "ready")) << run.Trace();
        EXPECT_NE(run.Trace().find("\ncatalogue 3\n"), std::string::npos) << run.Trace();
        EXPECT_NE(run.Trace().find("\nstatuslink 到 folivo.cn 获取帮助和电子书\n"), std::string::npos)
            << run.Trace();
        ASSERT_TRUE(run.Quit());
        const View question = WaitForView(run.trace, {"否"});
        ClickOn(run.trace, Button(question, "否"));
        EXPECT_TRUE(run.Ends()) << "否 left the program running\n" << run.Trace();
        EXPECT_EQ(run.Questions(), 1);
        run.ExpectNoWidgetComplaints();
    }

    // Saved with Ctrl+S (是 to the save tip; the file dialog is answered):
    // leaving right after asks nothing.
    {
        Program run(root, "second");
        ASSERT_TRUE(WaitForLine(run.trace, "ready")) << run.Trace();
        ASSERT_TRUE(KeysToProgram(run.pid, "ctrl+s"));
        const View tip = WaitForView(run.trace, {"是"});
        ClickOn(run.trace, Button(tip, "是"));
        ASSERT_TRUE(WaitForLine(run.trace, "project save")) << run.Trace();
        ASSERT_TRUE(fs::exists(root / "book.fvb"));
        const int asked = run.Questions();
        ASSERT_TRUE(run.Quit());
        EXPECT_TRUE(run.Ends()) << run.Trace();
        EXPECT_EQ(run.Questions(), asked) << "asked to save a book just saved\n" << run.Trace();
        run.ExpectNoWidgetComplaints();
    }

    // The next start brings the saved book back: leaving asks nothing.
    {
        Program run(root, "third");
        ASSERT_TRUE(WaitForLine(run.trace, "ready")) << run.Trace();
        EXPECT_NE(run.Trace().find("\ncatalogue 3\n"), std::string::npos) << run.Trace();
        ASSERT_TRUE(run.Quit());
        EXPECT_TRUE(run.Ends()) << run.Trace();
        EXPECT_EQ(run.Questions(), 0) << "asked to save the saved book\n" << run.Trace();
        // A start over the layout the last run saved.
        run.ExpectNoWidgetComplaints();
    }
}
