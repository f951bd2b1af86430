// The main frame's messages that act where the user has put the caret, and
// the login button, driven by real clicks.
#include "folivo/shell/tests/MainFrameFixture.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/TabbedPageView.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/CommandIds.h"

#include <wx/aui/auibar.h>

using namespace folivo;
namespace fs = std::filesystem;

namespace
{

struct MainFrameMessages : mainframe::MainFrameFixture
{
    void SetUp() override
    {
        ASSERT_DISPLAY();
        MainFrameFixture::SetUp();
    }
};

} // namespace

// A page's text goes into the editor as text: its markup characters are
// escaped before the line breaks are added.
TEST_F(MainFrameMessages, InsertedPageTextIsEscapedText)
{
    auto* tabs = frame->FindViewOf<CTabbedViewView>();
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_EDITOR));
    CHtmlEditor* editor = tabs->Editor();
    editor->SetPageHtml(plat::FromFsPath(dir / "current_data" / "1.htm"),
                        L"<html><body><p>start</p></body></html>");
    ASSERT_TRUE(xinput::WaitUntil([&] { return editor->Settled(); }));
    WriteFile(dir / "source.htm",
              "<html><body><p>a&lt;img src=x onerror=alert(1)&gt; &amp; b</p></body></html>");
    const std::wstring address = plat::FromFsPath(dir / "source.htm");
    // The caret, where the text goes, is put into the page by a click.
    const wxRect page = editor->GetScreenRect();
    ASSERT_TRUE(xinput::Click(wxPoint(page.x + 40, page.y + 20)));
    frame->Messages().Dispatch(WM_INSERT_TEXT, reinterpret_cast<uintptr_t>(&address));
    std::wstring body;
    EXPECT_TRUE(xinput::WaitUntil(
        [&]
        {
            body = editor->GetBodyHtml();
            return body.find(L"a&lt;img") != std::wstring::npos;
        },
        10000))
        << plat::WideToUtf8(body);
    EXPECT_EQ(body.find(L"<img"), std::wstring::npos) << plat::WideToUtf8(body);
}

// Logged in by the automatic login with the button still showing "log in":
// the command only turns the button; the next one logs out.
TEST_F(MainFrameMessages, LoginButtonFollowsTheSession)
{
    app.WithShared([&](CFolivoAppState::Shared& s) { s.m_session.session_id = L"sid"; });
    app.m_bLoggedInButton = false;
    const int id = plat::ui::WxCommandId(ID_LOGIN_LOGOUT);
    ASSERT_TRUE(mainclick::ClickTool(*frame, ID_LOGIN_LOGOUT));
    EXPECT_TRUE(app.m_bLoggedInButton);
    EXPECT_EQ(app.Session().session_id, L"sid");
    EXPECT_EQ(frame->MainToolBar()->FindTool(id)->GetLabel(), L"注销");
    ASSERT_TRUE(mainclick::ClickTool(*frame, ID_LOGIN_LOGOUT));
    EXPECT_FALSE(app.m_bLoggedInButton);
    EXPECT_EQ(app.Session().session_id, L"");
    EXPECT_EQ(frame->MainToolBar()->FindTool(id)->GetLabel(), L"登录");
    EXPECT_TRUE(prompts.empty());
    // Logged out, the command offers the login dialog; cancelled, nothing
    // changes.
    dialogs.clear();
    ASSERT_TRUE(mainclick::ClickTool(*frame, ID_LOGIN_LOGOUT));
    EXPECT_EQ(dialogs, std::vector<std::wstring>{L"登录"});
    EXPECT_FALSE(app.m_bLoggedInButton);
    EXPECT_EQ(frame->MainToolBar()->FindTool(id)->GetLabel(), L"登录");
    EXPECT_TRUE(prompts.empty());
}
