// The login dialog as a user meets it, against a loopback site: typed and
// confirmed with real X input, what reaches the site, the session and the
// settings afterwards, the login button's state, and the refusals that keep
// the dialog open and store nothing.
#include "folivo/shell/tests/MainFrameFixture.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "folivo/shell/LoginDialog.h"
#include "folivo/shell/SplashDlg.h"
#include "folivo/site/SiteClient.h"
#include "testsupport/LoopbackServer.h"
#include "platform/ui/CommandIds.h"

#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <mutex>

// Last: the X headers define names that clash with the others.
#include "testsupport/ScreenGrab.h"
#include "testsupport/Shot.h"

using namespace folivo;
using loopback::CLoopbackServer;
using loopback::Reply;
namespace fs = std::filesystem;

namespace
{

std::string LoginReply(const std::string& headers)
{
    return Reply("200 OK",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><folivo_root><folivo_result>"
                 "<success>1</success></folivo_result></folivo_root>",
                 headers);
}

// A step of input into the dialog: xdotool's arguments, each quoted ("type"
// takes every argument after it as text), sent once the input before has
// been handled and `ready` (if given) holds.
using Steps = std::vector<xinput::ModalStep>;
xinput::ModalStep X(const std::vector<std::string>& args, std::function<bool()> ready = {})
{
    std::string line;
    for (const std::string& arg : args)
    {
        std::string quoted = "'";
        for (char c : arg)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += (line.empty() ? "" : " ") + quoted + "'";
    }
    return {ready ? std::move(ready) : [] { return true; }, [line] { return line; }};
}

struct LoginDialogWindow : mainframe::MainFrameTest
{
    LoginDialogWindow() : MainFrameTest("logindialog", wxRect(20, 20, 1000, 700)) {}
    CLoopbackServer server;
    int closedSessions = 0;

    void SetUp() override
    {
        ASSERT_DISPLAY();
        delete wxLog::SetActiveTarget(new wxLogStderr());
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        MainFrameTest::SetUp();
        app.m_passwordKeyFile = dir / "key";
        app.LoadSettings(app.m_strAppDir);
        app.WithShared([&](CFolivoAppState::Shared& s)
                       { s.m_session.request_url = Site() + L"/ebook/common_down.jsp"; });
        CSiteClient::CloseSession();
        RecordPrompts();
        ASSERT_TRUE(OpenFrame());
    }
    void TearDown() override
    {
        MainFrameTest::TearDown();
        CSiteClient::CloseSession();
    }
    std::wstring Site() const
    {
        return plat::Utf8ToWide("http://127.0.0.1:" + std::to_string(server.Port()));
    }
    // Runs the dialog as the program does (modal, over the main window). Once
    // it shows, `look` sees it and `input` gives the xdotool steps that a
    // user does in it; they run while the dialog's own loop runs.
    int Run(const std::function<Steps(CLoginDlg&)>& input,
            const std::function<void(CLoginDlg&)>& look = {})
    {
        std::unique_ptr<xinput::ModalSteps> user;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER,
                   [&](wxTimerEvent&)
                   {
                       for (wxWindow* w : wxTopLevelWindows)
                           if (auto* dlg = dynamic_cast<CLoginDlg*>(w); dlg && dlg->IsShownOnScreen())
                           {
                               if (look)
                                   look(*dlg);
                               user = std::make_unique<xinput::ModalSteps>(input(*dlg));
                               return;
                           }
                       timer.StartOnce(50);
                   });
        timer.StartOnce(50);
        const CFolivoAppState::WorkerParts parts = app.ForWorkers();
        CSiteClient client(app, parts.shared.m_session, parts.lock, Site());
        LoginSite site;
        site.requestLogin =
            [&client](const std::wstring& e, const std::wstring& p, const std::atomic<bool>& cancel,
                      std::wstring& refusal)
        {
            CSiteClient own = client;
            own.SetCancelFlag(&cancel);
            return own.RequestLogin(e, p, &refusal);
        };
        site.closeSession = [this]
        {
            ++closedSessions;
            CSiteClient::CloseSession();
        };
        const int result = RunLoginDialog(frame, app, site);
        EXPECT_TRUE(user) << "the dialog never showed";
        EXPECT_TRUE(user && user->Sent() && !user->Failed()) << "the dialog closed before its input ended";
        return result;
    }
    // The pointer to the middle of `window`, then a click once it is there.
    static std::vector<xinput::ModalStep> ClickAt(wxWindow* window)
    {
        const wxPoint p = xinput::Centre(window);
        return xinput::ClickSteps(p);
    }
    // Waits until the dialog is back after the n-th prompt.
    std::function<bool()> AfterPrompt(size_t n)
    {
        return [this, n] { return prompts.size() >= n && xinput::ShownModalDialog(); };
    }
};

} // namespace

TEST_F(LoginDialogWindow, ATypedLoginIsStoredAndTheButtonShowsTheUserLoggedIn)
{
    server.Script(LoginReply("Set-Cookie: JSESSIONID=abc123; Path=/ebook\r\n"));
    bool emptyAtFirst = false;
    const int result = Run(
        [](CLoginDlg& dlg)
        {
            // The e-mail edit has the focus; blanks around the input are trimmed.
            Steps steps = {X({"type", "--delay", "40", "  me@example.com "}), X({"key", "Tab"}),
                           X({"type", "--delay", "40", "s3cret pw"})};
            for (wxWindow* box : {static_cast<wxWindow*>(dlg.AutoLoginBox()), static_cast<wxWindow*>(dlg.RememberBox())})
                for (xinput::ModalStep& step : ClickAt(box))
                    steps.push_back(std::move(step));
            steps.push_back(X({"key", "Return"}));
            return steps;
        },
        [&](CLoginDlg& dlg)
        {
            emptyAtFirst = dlg.EmailEdit()->IsEmpty() && !dlg.RememberBox()->GetValue();
            testshot::Shot(&dlg, "logindialog", "login");
        });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(emptyAtFirst);
    EXPECT_TRUE(prompts.empty());

    // What the site received.
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].body.find("<user_id>me@example.com</user_id>"), std::string::npos);
    EXPECT_NE(seen[0].body.find("<password>s3cret pw</password>"), std::string::npos);
    // The session and the settings.
    {
        EXPECT_EQ(app.Session().session_id, L"abc123");
        EXPECT_EQ(app.Session().user_id, L"me@example.com");
    }
    EXPECT_TRUE(app.AutoLogin());
    EXPECT_TRUE(app.RememberPassword());
    EXPECT_EQ(app.LoginEmail(), L"me@example.com");
    EXPECT_EQ(app.ReadPassword(), L"s3cret pw");
    EXPECT_EQ(ReadBytes(app.m_infoIni).find("s3cret"), std::string::npos)
        << "the password must not be stored in the clear";

    // The login command that follows a successful login shows the user as
    // logged in on the toolbar's button.
    ASSERT_TRUE(mainclick::ClickTool(*frame, ID_LOGIN_LOGOUT));
    EXPECT_TRUE(app.m_bLoggedInButton);
    EXPECT_EQ(frame->MainToolBar()->FindTool(plat::ui::WxCommandId(ID_LOGIN_LOGOUT))->GetLabel(),
              L"注销");

    // The next dialog opens with the remembered pair; Escape changes nothing.
    const std::string settings = ReadBytes(app.m_infoIni);
    std::wstring email, password;
    bool autoLogin = false;
    EXPECT_EQ(Run([](CLoginDlg&) { return Steps{X({"key", "Escape"})}; },
                  [&](CLoginDlg& dlg)
                  {
                      email = dlg.EmailEdit()->GetValue().ToStdWstring();
                      password = dlg.PasswordEdit()->GetValue().ToStdWstring();
                      autoLogin = dlg.AutoLoginBox()->GetValue();
                  }),
              wxID_CANCEL);
    EXPECT_EQ(email, L"me@example.com");
    EXPECT_EQ(password, L"s3cret pw");
    EXPECT_TRUE(autoLogin);
    EXPECT_EQ(ReadBytes(app.m_infoIni), settings);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(LoginDialogWindow, RefusedInputAndFailedLoginsKeepTheDialogOpenAndStoreNothing)
{
    // With "remember" off a successful login keeps the pair stored before.
    app.SetLoginEmail(L"old@example.com");
    app.WritePassword(L"oldpw");
    // A reply without a session cookie, then the site's refusal, then a login.
    server.Script(LoginReply(""));
    server.Script(Reply("200 OK",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><folivo_root><folivo_result>"
                        "<success>0</success></folivo_result></folivo_root>",
                        "Set-Cookie: JSESSIONID=x\r\n"));
    server.Script(LoginReply("Set-Cookie: JSESSIONID=s2; Path=/\r\n"));
    const int result = Run(
        [this](CLoginDlg& dlg)
        {
            // A password of blanks is refused before anything is sent; then
            // "pw" is typed and OK pressed three times with the input kept.
            Steps steps = {X({"type", "--delay", "40", "me@example.com"}), X({"key", "Tab"}),
                           X({"type", "--delay", "40", "   "}), X({"key", "Return"})};
            std::vector<xinput::ModalStep> toPassword = ClickAt(dlg.PasswordEdit());
            toPassword[0].ready = AfterPrompt(1);
            for (xinput::ModalStep& step : toPassword)
                steps.push_back(std::move(step));
            steps.push_back(X({"key", "ctrl+a"}));
            steps.push_back(X({"type", "--delay", "40", "pw"}));
            steps.push_back(X({"key", "Return"}));
            steps.push_back(X({"key", "Return"}, AfterPrompt(2)));
            std::vector<xinput::ModalStep> toOk = ClickAt(dlg.FindWindow(wxID_OK));
            toOk[0].ready = AfterPrompt(3);
            for (xinput::ModalStep& step : toOk)
                steps.push_back(std::move(step));
            return steps;
        });
    EXPECT_EQ(result, wxID_OK);
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0], L"请输入正确用户名，密码");
    EXPECT_EQ(prompts[1], L"登录失败！");
    EXPECT_EQ(prompts[2], L"登录失败！");
    EXPECT_EQ(closedSessions, 2);
    // Three requests, each with the input as typed.
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& request : seen)
    {
        EXPECT_NE(request.body.find("<user_id>me@example.com</user_id>"), std::string::npos);
        EXPECT_NE(request.body.find("<password>pw</password>"), std::string::npos);
    }
    // With neither box ticked: the switches are off, the stored pair stays.
    EXPECT_EQ(app.InfoIniValue(L"auto_login"), L"0");
    EXPECT_EQ(app.InfoIniValue(L"rem_passwd"), L"0");
    EXPECT_EQ(app.LoginEmail(), L"old@example.com");
    EXPECT_EQ(app.ReadPassword(), L"oldpw");
    EXPECT_EQ(app.Session().session_id, L"s2");
}

TEST_F(LoginDialogWindow, CancelAfterAFailedTryWritesNothing)
{
    server.Script(LoginReply(""));
    const std::string before = ReadBytes(app.m_infoIni);
    EXPECT_EQ(Run([this](CLoginDlg&)
                  {
                      return Steps{X({"type", "--delay", "40", "a@b"}), X({"key", "Tab"}),
                                   X({"type", "--delay", "40", "pw"}), X({"key", "Return"}),
                                   X({"key", "Escape"}, AfterPrompt(1))};
                  }),
              wxID_CANCEL);
    EXPECT_EQ(prompts, std::vector<std::wstring>{L"登录失败！"});
    EXPECT_EQ(ReadBytes(app.m_infoIni), before);
    EXPECT_TRUE(app.Session().session_id.empty());
}

// A login the site refuses with a reason: the notice tells it after the
// failure, control characters escaped; the dialog stays and stores nothing.
TEST_F(LoginDialogWindow, ALoginTheSiteRefusesTellsTheSitesReason)
{
    server.Script(Reply("200 OK",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><folivo_root><folivo_result>"
                        "<success>0</success><adtextstr> 密码错误\x1b </adtextstr></folivo_result>"
                        "</folivo_root>",
                        ""));
    const std::string before = ReadBytes(app.m_infoIni);
    EXPECT_EQ(Run([this](CLoginDlg&)
                  {
                      return Steps{X({"type", "--delay", "40", "a@b"}), X({"key", "Tab"}),
                                   X({"type", "--delay", "40", "pw"}), X({"key", "Return"}),
                                   X({"key", "Escape"}, AfterPrompt(1))};
                  }),
              wxID_CANCEL);
    EXPECT_EQ(prompts, std::vector<std::wstring>{L"登录失败！（网站答复：密码错误\\x1B）"});
    EXPECT_EQ(closedSessions, 1);
    EXPECT_EQ(ReadBytes(app.m_infoIni), before);
    EXPECT_TRUE(app.Session().session_id.empty());
}

// A site that never answers: the login waits behind the wait window, whose
// 取消 (clicked) ends the request at once and leaves the dialog open with
// nothing stored and the keyboard in the password edit: the user types on
// there and logs in with Enter.
TEST_F(LoginDialogWindow, TheWaitWindowsCancelEndsALoginToASiteThatNeverAnswers)
{
    server.Script(loopback::kHang);
    server.Script(LoginReply("Set-Cookie: JSESSIONID=after; Path=/\r\n"));
    const std::string before = ReadBytes(app.m_infoIni);
    int state = 0;
    bool sawWaitWindow = false;
    bool storedNothing = false;
    std::unique_ptr<xinput::ModalSteps> user;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point requested{};
    std::chrono::steady_clock::duration cancelledAfter{};
    wxTimer watch;
    watch.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   CSplashDlg* wait = CurrentWaitWindow();
                   CLoginDlg* dlg = nullptr;
                   for (wxWindow* w : wxTopLevelWindows)
                       if (auto* d = dynamic_cast<CLoginDlg*>(w); d && d->IsShown())
                           dlg = d;
                   if (state == 0 && wait && wait->IsShown() && wait->Painted() &&
                       !server.Requests().empty())
                   {
                       sawWaitWindow = true;
                       requested = std::chrono::steady_clock::now();
                       testshot::Shot(wait, "logindialog", "login_wait");
                       user = std::make_unique<xinput::ModalSteps>(ClickAt(wait->FindWindow(wxID_CANCEL)));
                       state = 1;
                   }
                   else if (state == 1 && !wait && dlg && dlg->IsEnabled())
                   {
                       cancelledAfter = std::chrono::steady_clock::now() - requested;
                       {
                           storedNothing = app.Session().session_id.empty() &&
                                           ReadBytes(app.m_infoIni) == before;
                       }
                       // No click first: the keys go where the focus was given back
                       // (GTK selects an edit's text when it takes the focus).
                       user = std::make_unique<xinput::ModalSteps>(
                           Steps{X({"key", "End"}), X({"type", "--delay", "40", "2"}), X({"key", "Return"})});
                       state = 2;
                   }
                   else if (state < 2 && dlg && dlg->IsEnabled() &&
                            std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
                   {
                       user = std::make_unique<xinput::ModalSteps>(Steps{X({"key", "Escape"})}); // give up: the test fails
                       state = 2;
                   }
               });
    watch.Start(100);
    const int result = Run(
        [](CLoginDlg&)
        {
            return Steps{X({"type", "--delay", "40", "a@b"}), X({"key", "Tab"}),
                         X({"type", "--delay", "40", "pw"}), X({"key", "Return"})};
        });
    watch.Stop();
    EXPECT_TRUE(sawWaitWindow);
    EXPECT_EQ(state, 2);
    // The request ended before the site client would have given up on it.
    EXPECT_LT(cancelledAfter, std::chrono::milliseconds(kSiteRequestTimeoutMs));
    EXPECT_TRUE(storedNothing);
    EXPECT_TRUE(prompts.empty()) << "a cancelled login is no failed login";
    EXPECT_EQ(closedSessions, 1);
    // The input typed after 取消 reached the password edit, and Enter logged in.
    EXPECT_EQ(result, wxID_OK);
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[1].body.find("<password>pw2</password>"), std::string::npos) << seen[1].body;
    EXPECT_EQ(app.Session().session_id, L"after");
}

TEST(LoginInput, TrimmingAndResults)
{
    const struct
    {
        const wchar_t* email;
        const wchar_t* password;
        bool ok;
    } cases[] = {{L" a@b ", L" p ", true}, {L"a@b", L"   ", false}, {L"\t\n", L"p", false},
                 {L"", L"", false}};
    for (const auto& c : cases)
    {
        std::wstring email = c.email, password = c.password;
        EXPECT_EQ(TrimLoginInput(email, password), c.ok) << plat::WideToUtf8(c.email);
        EXPECT_EQ(email.find_first_of(L" \t\n"), std::wstring::npos);
    }
    EXPECT_FALSE(LoginSucceeded(L""));
    EXPECT_FALSE(LoginSucceeded(L"ok"));
    EXPECT_TRUE(LoginSucceeded(L"abc"));
}
