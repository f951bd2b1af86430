// The update check window against a loopback site, used as a user uses it:
// shown, it asks the site and says what it found; the user leaves it with
// its 取消 button, clicked with real X input.
#include "folivo/shell/commands/SiteUpdateDlg.h"

#include "folivo/engine/AppState.h"
#include "folivo/shell/SplashDlg.h"
#include "folivo/shell/tests/XInput.h"
#include "kiln/tests/LoopbackServer.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/CommandIds.h"

#include <gtest/gtest.h>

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
