// The Word modes of Folivo's command line through the real Docpilot and
// LibreOffice, with the built program started as the word processor's button
// starts it: `office_folivo_new/<document>` prints the document and makes the
// PDF the save dialog names; `office_folivo/<document>` makes the PDF of the
// print file that waits, and a Yes to its upload question starts the program
// with the PDF's direct upload. After a No the PDF is opened with the
// desktop's opener (a stand-in here that notes its arguments). Bad input ends with a message and status 1.
// No office process, print file or copy of the document is left behind.
#include "docpilot/office/LibreOffice.h"
#include "platform/process/ConsoleRunner.h"
#include "RunFolivo.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace
{

// The PDF's text without blanks and line ends.
std::string PdfText(const fs::path& pdf)
{
    plat::ProcessSpec spec;
    spec.program = "pdftotext";
    spec.args = {pdf.string(), "-"};
    spec.errorOutput = plat::ErrorOutput::Discard;
    std::string text = plat::RunAndCollect(spec).Text();
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r'; });
    return text;
}

int ProcessesMentioning(const std::string& needle)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc"))
    {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            ReadAll(entry.path() / "cmdline").find(needle) != std::string::npos)
            ++count;
    }
    return count;
}

class WordModes : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_root = FreshTestDir("wordmodes");
        // A Word 97 document with a blank and Chinese in its name, made by
        // LibreOffice from a page.
        const fs::path page = s_root / "source.html";
        WriteFile(page, "<html><head><meta charset=\"utf-8\"></head><body><h1>千字文</h1>"
                        "<p>天地玄黄，宇宙洪荒。</p><p>日月盈昃，辰宿列张。</p></body></html>");
        office::LibreOfficeSuite suite({});
        auto document = suite.Open(page);
        document->SaveAs(s_root / "报告 一.doc", office::SaveFormat::Word97);
        document->Close();
        // The desktop's opener: notes what it was asked to open.
        WriteFile(s_root / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" +
                                                  (s_root / "opened").string() + "'\n");
        fs::permissions(s_root / "bin" / "xdg-open", fs::perms::owner_all);
        fs::create_directories(s_root / "out");
    }

    struct Run
    {
        int status = -1;
        std::string trace;
    };

    // Folivo with one argument; `answer` answers every message box, `file`
    // every save dialog.
    Run Folivo(const std::string& argument, const std::string& answer, const fs::path& file,
               const std::vector<std::string>& moreEnv = {})
    {
        const fs::path runtime = s_root / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        const fs::path trace = s_root / "trace";
        fs::remove(trace);
        const char* path = std::getenv("PATH");
        std::vector<std::string> env = {"FOLIVO_HOME=" + Home().string(),
                                        "XDG_CONFIG_HOME=" + (s_root / "config").string(),
                                        "XDG_RUNTIME_DIR=" + runtime.string(),
                                        "PATH=" + (s_root / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"),
                                        "FOLIVO_TEST_TRACE=" + trace.string(), "FOLIVO_TEST_ANSWER=" + answer,
                                        "FOLIVO_TEST_FILE=" + file.string()};
        env.insert(env.end(), moreEnv.begin(), moreEnv.end());
        const pid_t pid = Spawn({std::string(FOLIVO_TEST_PROGRAM), argument}, env);
        EXPECT_GT(pid, 0);
        Run run;
        run.status = WaitFor(pid, 600);
        run.trace = ReadAll(trace);
        return run;
    }

    void TearDown() override
    {
        EXPECT_EQ(ProcessesMentioning(Home().string() + "/office_run_"), 0) << "an office was left running";
        EXPECT_FALSE(fs::exists(Home() / "temp.doc")) << "the copy of the document was left";
        EXPECT_FALSE(fs::exists(Home() / "print_temp" / "ps.ps")) << "the print file was left";
    }

    static fs::path Home() { return s_root / "home"; }
    static std::string Opened() { return ReadAll(s_root / "opened"); }

    static fs::path s_root;
};

fs::path WordModes::s_root;

} // namespace

TEST_F(WordModes, TheWordProcessorsDocumentBecomesAPdf)
{
    const fs::path pdf = s_root / "out" / "千字文 一.pdf";
    const Run run = Folivo("office_folivo_new/" + (s_root / "报告 一.doc").string(), "ok", pdf);
    EXPECT_EQ(run.status, 0) << run.trace;
    EXPECT_NE(run.trace.find("\nsave-file \n"), std::string::npos) << run.trace;
    EXPECT_NE(run.trace.find("prompt 是否上传此pdf文件至网上分享？"), std::string::npos) << run.trace;
    EXPECT_EQ(run.trace.find("ready"), std::string::npos) << "no window comes up after a No";
    ASSERT_TRUE(fs::exists(pdf)) << run.trace;
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("千字文"), std::string::npos) << text;
    EXPECT_NE(text.find("天地玄黄"), std::string::npos) << text;
    EXPECT_NE(text.find("辰宿列张"), std::string::npos) << text;
    EXPECT_NE(Opened().find(pdf.string() + "\n"), std::string::npos) << Opened();
}

TEST_F(WordModes, TheWaitingPrintFileBecomesAPdfWhichYesHandsToTheDirectUpload)
{
    // The print file that Docpilot's print job leaves in the program folder.
    {
        const std::string ownHome = std::getenv("FOLIVO_HOME");
        setenv("FOLIVO_HOME", Home().c_str(), 1);
        plat::ProcessSpec spec;
        spec.program = FOLIVO_INSTALL_DIR "/Docpilot";
        spec.args = {"printdoc=" + (s_root / "报告 一.doc").string()};
        spec.workDir = Home();
        const plat::ConsoleResult printed = plat::RunAndCollect(spec);
        setenv("FOLIVO_HOME", ownHome.c_str(), 1);
        ASSERT_NE(printed.Text().find("ok"), std::string::npos) << printed.Text();
        ASSERT_TRUE(fs::exists(Home() / "print_temp" / "ps.ps"));
    }

    const fs::path pdf = s_root / "out" / "第二.pdf";
    // Yes: the program starts and runs the direct upload of the PDF (its
    // wizard is cancelled here); the PDF is not opened.
    const std::string openedBefore = Opened();
    const Run run = Folivo("office_folivo/报告 一.doc", "yes", pdf,
                           {"FOLIVO_TEST_DIALOGS=cancel", "FOLIVO_TEST_CLOSE=ready"});
    EXPECT_EQ(run.status, 0) << run.trace;
    EXPECT_NE(run.trace.find("\nsave-file 报告 一.pdf\n"), std::string::npos) << run.trace;
    EXPECT_NE(run.trace.find("prompt 是否上传此pdf文件至网上分享？"), std::string::npos) << run.trace;
    EXPECT_NE(run.trace.find("\ndialog 制作书籍向导 upload " + pdf.string() + "\n"), std::string::npos)
        << run.trace;
    ASSERT_TRUE(fs::exists(pdf)) << run.trace;
    EXPECT_NE(PdfText(pdf).find("天地玄黄"), std::string::npos);
    EXPECT_EQ(Opened(), openedBefore);
}

TEST_F(WordModes, BadInputEndsWithAMessage)
{
    struct Case
    {
        const char* what;
        std::string argument;
        const char* message;
    };
    const Case cases[] = {
        {"a missing document", "office_folivo_new/" + (s_root / "missing.doc").string(),
         "prompt Word转PDF错误，请联系Folivo"},
        {"no print file waits", "office_folivo/报告 一.doc", "prompt 没有等待转换的打印文件"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path pdf = s_root / "out" / "never.pdf";
        const Run run = Folivo(c.argument, "ok", pdf);
        EXPECT_EQ(run.status, 1) << run.trace;
        EXPECT_NE(run.trace.find(c.message), std::string::npos) << run.trace;
        EXPECT_FALSE(fs::exists(pdf));
    }
}
