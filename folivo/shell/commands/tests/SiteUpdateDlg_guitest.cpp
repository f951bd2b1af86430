// The update check window against a loopback site, used as a user uses it:
// shown, it asks the site and says what it found; the user leaves it with
// its 取消 button, clicked with real X input.
#include "folivo/shell/commands/SiteUpdateDlg.h"

#include "folivo/engine/AppState.h"
#include "folivo/shell/SplashDlg.h"
#include "testsupport/XInput.h"
#include "testsupport/LoopbackServer.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"
#include "folivo/shell/tests/TestDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <sys/wait.h>

#include <chrono>

using namespace folivo;

namespace
{

std::string Description(const std::string& inner)
{
    return loopback::Reply("200 OK", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><folivo_root>"
                                     "<folivo_result>" + inner + "</folivo_result></folivo_root>");
}

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(SiteUpdateDlg, TellsWhatTheSiteHasAndCloses)
{
    ASSERT_DISPLAY();
    const struct
    {
        const char* name;
        std::string reply;
        std::wstring text;
        bool link;
        std::wstring shown;
    } cases[] = {
        {"newer version", Description("<version>2.1.9</version><file_remark>修正\\n新功能</file_remark>"),
         L"新版本软件已发布2.1.9", true, L"2.1.9"},
        {"same version", Description("<version>2.1.7</version>"), L"当前版本已是最新", false, L"2.1.7"},
        {"site fails", loopback::Reply("503 Busy", ""), L"连接到服务器产生错误", false, L"2.1.7"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        loopback::CLoopbackServer server;
        server.Script(c.reply);
        CAppState app;
        SiteSession session;
        std::mutex lock;
        const std::wstring site = plat::Utf8ToWide("http://127.0.0.1:" + std::to_string(server.Port()));
        CUpdateDlg dlg(nullptr, CSiteClient(app, session, lock, site), L"2.1.7",
                       [](unsigned) { return std::wstring(); });
        EXPECT_FALSE(dlg.Checked()) << "no request before the window shows";
        dlg.Show();
        ASSERT_TRUE(xinput::WaitUntil([&] { return dlg.Checked(); }));
        xinput::Deliver();

        auto* text = dynamic_cast<wxTextCtrl*>(
            dlg.FindWindow(plat::ui::WxCommandId(IDC_UPDATE_TEXT)));
        ASSERT_NE(text, nullptr);
        const std::wstring shownText = text->GetValue().ToStdWstring();
        EXPECT_NE(shownText.find(c.text), std::wstring::npos) << plat::WideToUtf8(shownText);
        auto* link = dlg.FindWindow(plat::ui::WxCommandId(IDC_UPDATE_LINK));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->IsShown(), c.link);
        EXPECT_EQ(dlg.ShownVersion(), c.shown);
        if (c.link)
        {
            EXPECT_NE(shownText.find(L"修正"), std::wstring::npos);
            EXPECT_NE(shownText.find(L"新功能"), std::wstring::npos);
            EXPECT_EQ(shownText.find(L"\\n"), std::wstring::npos);
        }
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].requestLine.rfind("POST /xml/update.xml ", 0), 0u);

        auto* cancel = dlg.FindWindow(wxID_CANCEL);
        ASSERT_NE(cancel, nullptr);
        ASSERT_TRUE(xinput::Click(xinput::Centre(cancel)));
        EXPECT_TRUE(xinput::WaitUntil([&] { return !dlg.IsShown(); }));
        // Nothing more was asked of the site: no download, no installer.
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}

// A site that never answers: the check waits behind the wait window, whose
// 取消 (clicked) ends the request at once and closes the window.
TEST(SiteUpdateDlg, TheWaitWindowsCancelEndsACheckOfASiteThatNeverAnswers)
{
    ASSERT_DISPLAY();
    loopback::CLoopbackServer server;
    server.Script(loopback::kHang);
    CAppState app;
    SiteSession session;
    std::mutex lock;
    const std::wstring site = plat::Utf8ToWide("http://127.0.0.1:" + std::to_string(server.Port()));
    CUpdateDlg dlg(nullptr, CSiteClient(app, session, lock, site), L"2.1.7",
                   [](unsigned) { return std::wstring(); });
    // The wait window's 取消 is clicked once it shows; the timer runs while
    // the check waits.
    // The pointer goes to 取消 first; the click follows once the motion is handled.
    bool sawWaitWindow = false;
    bool clicked = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   if (clicked || xinput::InputPending())
                       return;
                   if (sawWaitWindow)
                   {
                       clicked = true;
                       EXPECT_TRUE(xinput::Send("click 1"));
                       return;
                   }
                   CSplashDlg* wait = CurrentWaitWindow();
                   if (!wait || !wait->IsShown() || !wait->Painted() || server.Requests().empty())
                       return;
                   sawWaitWindow = true;
                   const wxPoint p = xinput::Centre(wait->FindWindow(wxID_CANCEL));
                   EXPECT_TRUE(xinput::Send("mousemove " + xinput::Num(p.x) + " " + xinput::Num(p.y)));
               });
    watch.Start(100);
    const auto start = std::chrono::steady_clock::now();
    dlg.Show();
    ASSERT_TRUE(xinput::WaitUntil([&] { return dlg.Checked() && !CurrentWaitWindow(); }));
    const auto took = std::chrono::steady_clock::now() - start;
    watch.Stop();
    EXPECT_TRUE(clicked);
    // Well before the site would have given up on its own (10 s of silence).
    EXPECT_LT(took, std::chrono::seconds(9));
    EXPECT_FALSE(dlg.IsShown());
}

// As the program runs it, modal: once the check behind the wait window is
// done, the window answers the user again and its 取消 (clicked) closes it.
TEST(SiteUpdateDlg, ShownModallyItAnswersTheUserAfterTheCheck)
{
    ASSERT_DISPLAY();
    loopback::CLoopbackServer server;
    server.Script(Description("<version>2.1.7</version>"));
    CAppState app;
    SiteSession session;
    std::mutex lock;
    const std::wstring site = plat::Utf8ToWide("http://127.0.0.1:" + std::to_string(server.Port()));
    CUpdateDlg dlg(nullptr, CSiteClient(app, session, lock, site), L"2.1.7",
                   [](unsigned) { return std::wstring(); });
    std::unique_ptr<xinput::ModalSteps> user;
    wxTimer watch;
    const auto start = std::chrono::steady_clock::now();
    watch.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   if (user || !dlg.IsModal())
                       return;
                   const bool ready = dlg.Checked() && !CurrentWaitWindow() && dlg.IsEnabled();
                   if (!ready && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
                       return;
                   if (!ready)
                   {
                       dlg.EndModal(wxID_ABORT); // never answered: the test fails
                       return;
                   }
                   const wxPoint p = xinput::Centre(dlg.FindWindow(wxID_CANCEL));
                   user = std::make_unique<xinput::ModalSteps>(xinput::ClickSteps(p));
               });
    watch.Start(100);
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    watch.Stop();
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->Sent() && !user->Failed());
    EXPECT_EQ(server.Requests().size(), 1u);
}

// Another version with another updater: 下一步 (clicked) downloads the
// updater and then the update into the program folder, with the progress
// bar, and offers 安装, which runs nothing: it says where the files are and
// that the program is updated through its package. A site without the file
// is told, and 下一步 comes back.
TEST(SiteUpdateDlg, NextDownloadsTheUpdaterThenTheUpdateAndInstallRunsNothing)
{
    ASSERT_DISPLAY();
    const fs::path folder = FreshTestDir("updatedownload");
    std::vector<std::wstring> prompts;
    plat::ui::SetPromptAnswerer(
        [&](const plat::ui::PromptRecord& r)
        {
            prompts.push_back(r.text);
            return static_cast<int>(plat::ui::IDOK);
        });
    loopback::CLoopbackServer server;
    server.SetDefault(loopback::Reply("404 Not Found", "missing"));
    const std::string updater(300000, 'f');
    const std::string update(200000, 'u');
    server.Route("/download/Freshwick.exe", loopback::Reply("200 OK", updater));
    server.Route("/download/update.exe", loopback::Reply("200 OK", update));
    auto run = [&](const std::string& description, const std::function<void(CUpdateDlg&)>& then)
    {
        server.Script(Description(description));
        CAppState app;
        SiteSession session;
        std::mutex lock;
        const std::wstring site = plat::Utf8ToWide("http://127.0.0.1:" + std::to_string(server.Port()));
        CUpdateDlg dlg(nullptr, CSiteClient(app, session, lock, site), L"2.1.7",
                       [](unsigned) { return std::wstring(); });
        dlg.SetDownloadFolder(plat::FromFsPath(folder), L"2.0.1");
        dlg.Show();
        ASSERT_TRUE(xinput::WaitUntil([&] { return dlg.Checked() && !CurrentWaitWindow(); }));
        xinput::Deliver();
        auto* next = dynamic_cast<wxButton*>(dlg.FindWindow(plat::ui::WxCommandId(IDC_UPDATE_NEXT)));
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(next->IsShown());
        EXPECT_EQ(next->GetLabel(), L"下一步");
        ASSERT_TRUE(xinput::Click(xinput::Centre(next)));
        then(dlg);
    };
    auto text = [](CUpdateDlg& dlg)
    {
        return static_cast<wxTextCtrl*>(dlg.FindWindow(plat::ui::WxCommandId(IDC_UPDATE_TEXT)))
            ->GetValue()
            .ToStdWstring();
    };

    run("<version>2.1.9</version><appud_version>2.0.2</appud_version>",
        [&](CUpdateDlg& dlg)
        {
            auto* next = dynamic_cast<wxButton*>(dlg.FindWindow(plat::ui::WxCommandId(IDC_UPDATE_NEXT)));
            ASSERT_TRUE(xinput::WaitUntil([&] { return next->IsShown() && next->GetLabel() == L"安装"; },
                                          60000))
                << plat::WideToUtf8(text(dlg));
            EXPECT_NE(text(dlg).find(L"下载完毕"), std::wstring::npos);
            // What 安装 does, and that the program stays.
            EXPECT_NE(text(dlg).find(L"程序也不会关闭"), std::wstring::npos) << plat::WideToUtf8(text(dlg));
            EXPECT_EQ(text(dlg).find(L"此过程将会关闭程序"), std::wstring::npos);
            EXPECT_FALSE(dlg.FindWindow(plat::ui::WxCommandId(IDC_UPDATE_PROGRESS))->IsShown());
            EXPECT_EQ(ReadAll(folder / "Freshwick.exe"), updater);
            EXPECT_EQ(ReadAll(folder / "update.exe"), update);
            const auto gets = server.Requests("GET");
            ASSERT_EQ(gets.size(), 2u);
            EXPECT_EQ(gets[0].Target(), "/download/Freshwick.exe");
            EXPECT_EQ(gets[1].Target(), "/download/update.exe");

            ASSERT_TRUE(xinput::Click(xinput::Centre(next)));
            ASSERT_TRUE(xinput::WaitUntil([&] { return !dlg.IsShown(); }));
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_NE(prompts[0].find(L"不能在本系统上运行"), std::wstring::npos);
            EXPECT_NE(prompts[0].find(plat::FromFsPath(folder / "update.exe")), std::wstring::npos);
        });

    // A full setup the site does not have.
    run("<version>2.2.0</version>",
        [&](CUpdateDlg& dlg)
        {
            auto* next = dlg.FindWindow(plat::ui::WxCommandId(IDC_UPDATE_NEXT));
            ASSERT_TRUE(xinput::WaitUntil([&] { return next->IsShown(); }, 60000));
            EXPECT_NE(text(dlg).find(L"连接到服务器产生错误"), std::wstring::npos);
            EXPECT_EQ(server.Requests("GET").back().Target(), "/download/Folivo_Setup.exe");
            dlg.Hide();
        });
    plat::ui::SetPromptAnswerer(nullptr);
}
