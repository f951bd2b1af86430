// The Word modes of Folivo's command line through the real Docpilot and
// LibreOffice, with the built program started as the word processor's button
// starts it: `office_folivo_new/<document>` prints the document and makes the
// PDF the save dialog names; `office_folivo/<document>` makes the PDF of the
// print file that waits, and a Yes to its upload question starts the program
// with the PDF's direct upload, whose wizards the test clicks through with
// real X input until the upload is queued and reaches a loopback site. After
// a No the PDF is opened with the desktop's opener (a stand-in here that
// notes its arguments). Bad input ends with a message and status 1.
// No office process, print file or copy of the document is left behind.
#include "docpilot/office/LibreOffice.h"
#include "docpilot/office/SofficeProcess.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/Resource.h"
#include "platform/codepage/CodePage.h"
#include "platform/process/ConsoleRunner.h"
#include "platform/ui/HandOver.h"
#include "testsupport/LoopbackServer.h"
#include "testsupport/ProcessFiles.h"
#include "testsupport/XInput.h"
#include "RunFolivo.h"
#include "TracedDialogs.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using namespace folivo;
using namespace traced;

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

std::string SiteResult(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><folivo_root><folivo_result>"
           "<success>1</success>" + inner + "</folivo_result></folivo_root>";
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
        // The offices here (the test's own and the one Docpilot starts) are
        // given ten minutes to answer: a bound against hanging, since a
        // loaded machine can take longer than the usual 90 s to start one.
        setenv("FOLIVO_OFFICE_TIMEOUT", "600", 1);
        office::LibreOfficeOptions options;
        options.startTimeoutSeconds = office::OfficeTimeoutSeconds(600);
        office::LibreOfficeSuite suite(options);
        auto document = suite.Open(page);
        document->SaveAs(s_root / "报告 一.doc", office::SaveFormat::Word97);
        document->Close();
        // The desktop's opener: notes what it was asked to open.
        WriteFile(s_root / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" +
                                                  (s_root / "opened").string() + "'\n");
        fs::permissions(s_root / "bin" / "xdg-open", fs::perms::owner_all);
        fs::create_directories(s_root / "out");
        fs::create_directories(Home());
    }

    struct Run
    {
        int status = -1;
        std::string trace;
    };

    // Starts Folivo with one argument; `answer` answers every message box,
    // `file` every save dialog.
    pid_t StartFolivo(const std::string& argument, const std::string& answer, const fs::path& file,
                      const std::vector<std::string>& moreEnv = {})
    {
        fs::create_directories(Runtime());
        fs::permissions(Runtime(), fs::perms::owner_all);
        fs::remove(Trace());
        const char* path = std::getenv("PATH");
        std::vector<std::string> env = {"FOLIVO_HOME=" + Home().string(),
                                        "XDG_CONFIG_HOME=" + (s_root / "config").string(),
                                        "XDG_RUNTIME_DIR=" + Runtime().string(),
                                        "PATH=" + (s_root / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"),
                                        "FOLIVO_TEST_TRACE=" + Trace().string(), "FOLIVO_TEST_ANSWER=" + answer,
                                        "FOLIVO_TEST_FILE=" + file.string()};
        env.insert(env.end(), moreEnv.begin(), moreEnv.end());
        const pid_t pid = Spawn({std::string(FOLIVO_TEST_PROGRAM), argument}, env);
        EXPECT_GT(pid, 0);
        return pid;
    }

    Run Finish(pid_t pid)
    {
        Run run;
        run.status = WaitFor(pid, 600);
        run.trace = ReadAll(Trace());
        return run;
    }

    Run Folivo(const std::string& argument, const std::string& answer, const fs::path& file,
               const std::vector<std::string>& moreEnv = {})
    {
        return Finish(StartFolivo(argument, answer, file, moreEnv));
    }

    void TearDown() override
    {
        EXPECT_EQ(procfiles::Mentioning(Home().string() + "/office_run_"), 0) << "an office was left running";
        EXPECT_FALSE(fs::exists(Home() / "temp.doc")) << "the copy of the document was left";
        EXPECT_FALSE(fs::exists(Home() / "print_temp" / "ps.ps")) << "the print file was left";
    }

    static fs::path Home() { return s_root / "home"; }
    static fs::path Runtime() { return s_root / "runtime"; }
    static fs::path Trace() { return s_root / "trace"; }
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

TEST_F(WordModes, TheWaitingPrintFileBecomesAPdfWhoseUploadYesQueues)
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

    // The maker's site: the remembered user is logged in at start-up, and the
    // login brings the upload address.
    loopback::CLoopbackServer site;
    const std::string base = "http://127.0.0.1:" + std::to_string(site.Port());
    site.Route("/ebook/common_down.jsp",
               loopback::Reply("200 OK",
                               SiteResult("<upload_url>" + base + "/ebook/upload.jsp</upload_url>"
                                          "<ftpstr>" + base + "/files/</ftpstr><vu_name>reader</vu_name>"),
                               "Set-Cookie: JSESSIONID=sid29; Path=/\r\n"));
    {
        CFolivoAppState settings;
        settings.m_infoIni = Home() / "information.ini";
        settings.m_passwordKeyFile = s_root / "config" / "Folivo" / "password.key";
        settings.SetInfoIniValue(SettingKeys::site_address, plat::Utf8ToWide(base));
        settings.SetInfoIniValue(SettingKeys::auto_login, L"1");
        settings.SetLoginEmail(L"reader@example.com");
        settings.WritePassword(L"secret");
    }
    auto loginSeen = [&]
    {
        for (const loopback::CSeenRequest& r : site.Requests())
            if (r.requestLine.rfind("POST /ebook/common_down.jsp", 0) == 0 &&
                r.body.find("reader@example.com") != std::string::npos)
                return true;
        return false;
    };
    auto uploadRequest = [&]
    {
        for (const loopback::CSeenRequest& r : site.Requests())
            if (r.requestLine.rfind("POST /ebook/upload.jsp", 0) == 0)
                return r.body;
        return std::string();
    };

    const fs::path pdf = s_root / "out" / "第二.pdf";
    // Yes: the program starts with the PDF's direct upload, whose wizard and
    // the share wizard after it are clicked through; the PDF is not opened.
    const std::string openedBefore = Opened();
    const pid_t folivo = StartFolivo("office_folivo/报告 一.doc", "yes", pdf,
                                     {"FOLIVO_TEST_DIALOGS=show", "FOLIVO_TEST_CLOSE=handover"});
    // A test that fails on the way leaves no program behind.
    struct Reaper
    {
        pid_t pid;
        ~Reaper()
        {
            if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0)
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } reaper{folivo};
    // The remembered user is logged in by the time the share wizard asks.
    const auto loginEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loginSeen() && std::chrono::steady_clock::now() < loginEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(loginSeen()) << ReadAll(Trace());
    // The book's details: the PDF to upload is filled in; the name is typed.
    View view = WaitForView(Trace(), {"完成", "取消"});
    const Control* name = nullptr;
    for (const Control& c : view)
        if (c.id == 1024)
            name = &c;
    ClickOn(Trace(), name);
    EXPECT_TRUE(xinput::Send("type --delay 60 Qianziwen"));
    ClickOn(Trace(), Find(view, "完成"));
    // The share wizard: past the notice, "share on the site, send to friends
    // later", then the summary. The choice asks for a logged-in user.
    view = WaitForView(Trace(), {"我知道了", "下一步"});
    ClickOn(Trace(), Find(view, "下一步"));
    view = WaitForView(Trace(), {"以后再发送给我的好友", "完成"});
    ClickOn(Trace(), Find(view, "以后再发送给我的好友"));
    view = WaitForView(Trace(), {"以后再发送给我的好友", "下一步"});
    ClickOn(Trace(), Find(view, "下一步"));
    view = WaitForView(Trace(), {"完成", "上一步"}, {"以后再发送给我的好友", "我知道了"});
    ClickOn(Trace(), Find(view, "完成"));

    // The queued upload reaches the site: its record names the book and the
    // PDF kind and sends the package made of the PDF.
    const auto uploadEnd = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (uploadRequest().empty() && std::chrono::steady_clock::now() < uploadEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string request = uploadRequest();
    EXPECT_NE(request.find("<file_name>Qianziwen</file_name>"), std::string::npos) << request;
    EXPECT_NE(request.find("<book_format>5</book_format>"), std::string::npos) << request;
    const std::string packageTag = "<file_path>";
    const size_t at = request.find(packageTag);
    const std::string package =
        at == std::string::npos
            ? std::string()
            : request.substr(at + packageTag.size(),
                             request.find('<', at + packageTag.size()) - at - packageTag.size());
    EXPECT_EQ(fs::path(package).parent_path(), Home() / "upload_temp") << request;
    {
        plat::ProcessSpec unzip;
        unzip.program = "unzip";
        unzip.args = {"-p", package};
        unzip.errorOutput = plat::ErrorOutput::Discard;
        const std::string packed = plat::RunAndCollect(unzip).Text();
        const std::string pdfBytes = ReadAll(pdf);
        EXPECT_FALSE(pdfBytes.empty());
        EXPECT_NE(packed.find(pdfBytes), std::string::npos) << "the package does not hold the PDF";
    }

    // Closed (by a hand-over), the program keeps the upload list's row,
    // which shows the PDF.
    {
        const std::string ownRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);
        EXPECT_TRUE(plat::ui::SendHandOver({HANDOVER_OPEN_PROJECT, L""}));
        if (ownRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", ownRuntime.c_str(), 1);
    }
    const Run run = Finish(folivo);
    reaper.pid = -1;
    {
        CFolivoAppState settings;
        settings.m_infoIni = Home() / "information.ini";
        settings.SetInfoIniValue(SettingKeys::auto_login, L"0");
        settings.SetInfoIniValue(SettingKeys::site_address, L"");
    }
    EXPECT_EQ(run.status, 0) << run.trace;
    EXPECT_NE(run.trace.find("\nsave-file 报告 一.pdf\n"), std::string::npos) << run.trace;
    EXPECT_NE(run.trace.find("prompt 是否上传此pdf文件至网上分享？"), std::string::npos) << run.trace;
    EXPECT_NE(run.trace.find("\ndialog 制作书籍向导 upload " + pdf.string() + "\n"), std::string::npos)
        << run.trace;
    EXPECT_NE(ReadAll(Home() / "uploadata.xml").find(pdf.string()), std::string::npos)
        << ReadAll(Home() / "uploadata.xml");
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
