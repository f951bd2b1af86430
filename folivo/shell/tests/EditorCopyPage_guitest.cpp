// The address bar's copy-page button inside the program's main window: an
// address typed into the box, the button clicked, and the text of the page a
// loopback server gives arriving at the editor's caret.
#include <gtest/gtest.h>

#include <filesystem>

#include <wx/aui/auibar.h>
#include <wx/combobox.h>

#include "folivo/editor/HtmlEditorView.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/editor/frame/FrameCommands.h"
#include "folivo/editor/frame/SplitFrame.h"
#include "folivo/engine/CommandIds.h"
#include "folivo/engine/page/tests/TestServer.h"
#include "folivo/shell/AppServices.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/tests/TestDir.h"
#include "testsupport/XInput.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"

using namespace folivo;
namespace fs = std::filesystem;
using xinput::Num;

namespace
{

struct QuietServices : IAppServices
{
    void StartCommandThread() override {}
    void StartTransferThread() override {}
    void PostStartupLogin() override {}
    bool WordModesAvailable() override { return false; }
    std::wstring PrintWordDocument(const std::wstring&) override { return {}; }
    bool AskPdfPath(wxWindow*, const std::wstring&, std::wstring&) override { return false; }
    bool ConvertPrintFileToPdf(const std::wstring&) override { return false; }
    int GetEntryCount() override { return 0; }
};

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

TEST(CopyPage, TheTypedPagesTextArrivesAtTheCaret)
{
    ASSERT_DISPLAY();
    const fs::path dir = FreshTestDir("copypage");
    CFolivoAppState app;
    app.m_infoIni = dir / "information.ini";
    app.m_strAppDir = plat::FromFsPath(dir);
    fs::create_directories(dir / "current_data");
    LoadLanguage(L"-", dir);
    std::vector<std::wstring> prompts;
    plat::ui::SetPromptAnswerer([&](const plat::ui::PromptRecord& r) {
        prompts.push_back(r.text);
        return static_cast<int>(plat::ui::IDOK);
    });
    plat::ui::SetModalAnswerer([](wxDialog&) { return wxID_CANCEL; });
    SetTipPrompter([](wxWindow*, const std::wstring&, int, int& noRemind) {
        noRemind = 0;
        return plat::ui::IDCANCEL;
    });
    QuietServices services;
    SetAppServices(&services);

    testserver::HttpServer server;
    server.Set("/source.htm", {200, "text/html; charset=utf-8",
                               "<html><body><p>served words &amp; more</p><p>second &lt;b&gt; line</p></body></html>",
                               false});

    auto* frame = new CMainFrame(app);
    frame->SetSize(0, 0, 1100, 760);
    frame->Show();
    ASSERT_TRUE(xinput::WaitShown(frame));
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_EDITOR));
    CSplitFrame* split = FindSplitFrame(frame->EditorFrame());
    ASSERT_NE(split, nullptr);
    CHtmlEditor* editor = split->Tabs()->Editor();
    ASSERT_NE(editor, nullptr);
    editor->SetPageHtml(plat::FromFsPath(dir / "current_data" / "1.htm"),
                        L"<html><body><p>start of the page</p></body></html>");
    ASSERT_TRUE(xinput::WaitUntil([&] { return editor->Settled(); }));
    xinput::Deliver();

    // The caret at the end of the page's text, put there by a click.
    const wxRect page = editor->GetScreenRect();
    ASSERT_TRUE(xinput::Click(wxPoint(page.x + page.width / 2, page.y + 14)));
    ASSERT_TRUE(xinput::Key("ctrl+End"));

    // The address typed into the box, then the button.
    wxComboBox* address = split->AddressCombo();
    ASSERT_TRUE(xinput::Click(xinput::Centre(address)));
    ASSERT_TRUE(xinput::Key("ctrl+a"));
    ASSERT_TRUE(xinput::Type(server.Url("/source.htm")));
    ASSERT_EQ(address->GetValue().ToStdString(), server.Url("/source.htm"));
    wxAuiToolBar* bar = split->AddressBar();
    const wxRect tool = bar->GetToolRect(plat::ui::WxCommandId(ID_COPY_PAGE_TO_BOOK));
    ASSERT_TRUE(xinput::Click(bar->ClientToScreen(wxPoint(tool.x + tool.width / 2, tool.y + tool.height / 2))));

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
    EXPECT_TRUE(prompts.empty()) << plat::WideToUtf8(prompts.front());

    frame->Close(true);
    wxtest::Pump();
    SetAppServices(nullptr);
    plat::ui::SetPromptAnswerer(nullptr);
    plat::ui::SetModalAnswerer(nullptr);
    SetTipPrompter(nullptr);
}
