// The address bar's copy-page button inside the program's main window: an
// address typed into the web tab's box, the button clicked, and the text of
// the page a loopback server gives arriving at the editor's caret.
#include <gtest/gtest.h>

#include <filesystem>

#include <wx/aui/auibar.h>
#include <wx/combobox.h>

#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/editor/frame/FrameCommands.h"
#include "folivo/editor/frame/SplitFrame.h"
#include "folivo/engine/CommandIds.h"
#include "folivo/engine/page/tests/TestServer.h"
#include "folivo/shell/tests/MainFrameFixture.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "platform/ui/CommandIds.h"

using namespace folivo;
namespace fs = std::filesystem;
using xinput::Num;

namespace
{

// Drives the copy-page button from a typed address to the editor's HTML. The test fills the editor
// with a known page and puts the caret at its end, then goes to the web tab, types the loopback
// server's address and clicks the button. It polls the editor's body until the served text is
// there. The caret has to be set before the tab is changed, because the text is expected beside
// what the editor already holds.
struct CopyPage : mainframe::MainFrameFixture
{
    CopyPage() : MainFrameFixture("copypage", wxRect(0, 0, 1100, 760)) {}
    void SetUp() override
    {
        ASSERT_DISPLAY();
        MainFrameFixture::SetUp();
    }
};

// Searches depth first and returns the first split frame found, window itself included, or null
// when the tree has none. The window passed in must not be null.
CSplitFrame* FindSplitFrame(wxWindow* window)
{
    if (auto* split = dynamic_cast<CSplitFrame*>(window))
        return split;
    for (wxWindow* child : window->GetChildren())
        if (CSplitFrame* split = FindSplitFrame(child))
            return split;
    return nullptr;
}

} // namespace

TEST_F(CopyPage, TheTypedPagesTextArrivesAtTheCaret)
{
    testserver::HttpServer server;
    // The entities tell text from markup: the second paragraph reads "second <b> line" as text, so
    // the editor's HTML must hold it escaped again as &lt;b&gt;.
    server.Set("/source.htm", {200, "text/html; charset=utf-8",
                               "<html><body><p>served words &amp; more</p><p>second &lt;b&gt; line</p></body></html>",
                               false});

    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_EDITOR));
    CSplitFrame* split = FindSplitFrame(frame->EditorFrame());
    ASSERT_NE(split, nullptr);
    CHtmlEditor* editor = split->Tabs()->Editor();
    ASSERT_NE(editor, nullptr);
    editor->SetPageHtml(plat::FromFsPath(dir / "current_data" / "1.htm"),
                        L"<html><body><p>start of the page</p></body></html>");
    // Input waits until the new page has settled, or the click could land before the text is
    // there.
    ASSERT_TRUE(xinput::WaitUntil([&] { return editor->Settled(); }));
    xinput::Deliver();

    // The caret at the end of the page's text, put there by a click.
    const wxRect page = editor->GetScreenRect();
    // The click only has to give the page the focus and a caret; ctrl+End then moves to the end
    // wherever it landed.
    ASSERT_TRUE(xinput::Click(wxPoint(page.x + page.width / 2, page.y + 14)));
    ASSERT_TRUE(xinput::Key("ctrl+End"));

    // The address typed into the box of the web tab, then the button.
    ASSERT_TRUE(xinput::ClickTab(split->Tabs(), 2));
    wxComboBox* address = split->AddressCombo();
    ASSERT_TRUE(xinput::WaitUntil([&] { return address->IsShownOnScreen(); }));
    ASSERT_TRUE(xinput::Click(xinput::Centre(address)));
    // Selects what the box already holds, so the typed address replaces it.
    ASSERT_TRUE(xinput::Key("ctrl+a"));
    ASSERT_TRUE(xinput::Type(server.Url("/source.htm")));
    // A lost key fails here, not later as a page that never arrives.
    ASSERT_EQ(address->GetValue().ToStdString(), server.Url("/source.htm"));
    wxAuiToolBar* bar = split->AddressBar();
    const wxRect tool = bar->GetToolRect(plat::ui::WxCommandId(ID_COPY_PAGE_TO_BOOK));
    ASSERT_TRUE(xinput::Click(bar->ClientToScreen(wxPoint(tool.x + tool.width / 2, tool.y + tool.height / 2))));

    // Declared outside the lambda so that the failure messages and the checks below see the last
    // body read.
    std::wstring body;
    EXPECT_TRUE(xinput::WaitUntil(
        [&] {
            body = editor->GetBodyHtml();
            return body.find(L"served words &amp; more") != std::wstring::npos;
        },
        15000))
        << plat::WideToUtf8(body);
    EXPECT_NE(body.find(L"start of the page"), std::wstring::npos) << plat::WideToUtf8(body);
    EXPECT_NE(body.find(L"second &lt;b&gt; line"), std::wstring::npos) << "the page's text, never its markup";
    EXPECT_EQ(split->Tabs()->GetSelection(), 0) << "the editor tab";
    EXPECT_EQ(address->GetValue().ToStdString(), server.Url("/source.htm")) << "the box keeps the address";
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(prompts.empty()) << plat::WideToUtf8(prompts.front());
}
