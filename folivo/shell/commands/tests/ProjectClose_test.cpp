// The close question after a project save, whatever the editor is doing at
// the close: the save shows the page again, and a quit that comes while that
// page is still loading or has not settled yet (its clean-up and style sheet
// not on) asks nothing and leaves the page file as it is; a letter typed
// there asks, and a save after the letter keeps it and asks nothing again.
#include "folivo/editor/EditCommands.h"
#include "folivo/editor/HtmlEditorView.h"
#include "folivo/shell/ProjectFiles.h"
#include "folivo/shell/WebDrawing.h"
#include "folivo/shell/tests/MainFrameFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

#include <wx/webview.h>

using namespace folivo;
namespace fs = std::filesystem;

namespace
{

const std::wstring kAskSave = L"要先保存目前内容进书籍工程(*.fvb文件)吗？";

struct ProjectClose : mainframe::MainFrameTest
{
    ProjectClose() : MainFrameTest("projectclose") {}

    int asked = 0;
    fs::path page;

    void SetUp() override
    {
        ASSERT_DISPLAY();
        // As the program does at its start, before the first web view.
        DrawWebViewsWithoutCompositing();
        MainFrameTest::SetUp();
        // The save after the first replaces the project file.
        RecordPrompts([](const plat::ui::PromptRecord& r)
                      { return static_cast<int>(r.text.find(L"已经存在") != std::wstring::npos ? plat::ui::IDYES : plat::ui::IDOK); });
        // Tip 11 before the save is answered 确定; the close question 否.
        SetTipPrompter(
            [this](wxWindow*, const std::wstring& text, int, int& noRemind)
            {
                noRemind = 0;
                asked += text == kAskSave;
                return text == kAskSave ? static_cast<int>(plat::ui::IDNO) : static_cast<int>(plat::ui::IDOK);
            });
        const fs::path project = dir / "书.fvb";
        SetProjectFileAnswerer(
            [project](bool, const std::wstring&, std::wstring& path)
            {
                path = plat::FromFsPath(project);
                return true;
            });
        ASSERT_TRUE(OpenFrame());
        const std::wstring entry = L"第一章-|";
        frame->Messages().Dispatch(AddEntryMsg{.text = entry});
        // Written as no editor writes it: upper-case tags, a relative style
        // sheet link, no margins on the body.
        page = dir / "current_data" / "1.htm";
        WriteFile(page, "\xFF\xFE" + plat::WideToUtf16Bytes(
                                         L"<HTML><HEAD><LINK href=\"style.css\" rel=stylesheet type=text/css></HEAD>"
                                         L"<BODY><P>第一页 first</P></BODY></HTML>"));
        frame->RunCommand(ID_VIEW_EDITOR);
        Engine().Catalogue().SelectEntryItem(1);
        Engine().SwitchToSelectedEntry(0);
        ASSERT_TRUE(xinput::WaitUntil([&] { return Editor().Settled() && Shows(L"第一页"); }, 60000));
        ASSERT_TRUE(frame->SaveProject());
        ASSERT_TRUE(xinput::WaitUntil([&] { return Editor().Settled() && Shows(L"第一页"); }, 60000));
    }
    void TearDown() override
    {
        SetProjectFileAnswerer(nullptr);
        MainFrameTest::TearDown();
    }

    CHtmlEditor& Editor() { return *frame->FindViewOf<CHtmlEditor>(); }
    bool Shows(const std::wstring& text) { return Editor().GetBodyText().find(text) != std::wstring::npos; }
    std::string ReadPage()
    {
        std::ifstream in(page, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool PageHas(const std::wstring& text)
    {
        const std::string bytes = ReadPage();
        return bytes.size() > 2 && plat::Utf16BytesToWide(bytes.substr(2), false).find(text) != std::wstring::npos;
    }
    // A letter typed at the page's end, as the page's own editing takes a key
    // (the page reports the change itself).
    void TypeLetter(const std::string& letter)
    {
        Editor().Run("(function () { var s = getSelection(); s.selectAllChildren(document.body);"
                     " s.collapseToEnd(); return document.execCommand('insertText', false, '" +
                     letter + "') ? 1 : 0; })()");
    }
    // Closes the main window as 工程 > 退出 does; true once it is gone.
    bool Quit()
    {
        bool destroyed = false;
        frame->Bind(wxEVT_DESTROY,
                    [&](wxWindowDestroyEvent& e)
                    {
                        if (e.GetEventObject() == frame)
                            destroyed = true;
                        e.Skip();
                    });
        frame->Close(false);
        const bool gone = xinput::WaitUntil([&] { return destroyed; });
        frame = nullptr;
        return gone;
    }
};

} // namespace

// What happens between the page's load and its first settle tick.
struct CloseCase
{
    const char* what;
    bool loaded; // acts once the page is in (else while it still loads)
    bool letter; // types a letter into the page
    bool save;   // saves the project after that
    int asks;
    bool hasLetter;
};

void PrintTo(const CloseCase& c, std::ostream* out)
{
    *out << c.what;
}

struct ProjectCloseCases : ProjectClose, ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(ProjectCloseCases, QuitAsksOnlyAfterAChange)
{
    const CloseCase& c = GetParam();
    const std::string saved = ReadPage();
    bool settledAtAct = true;
    bool acted = false;
    auto act = [&]
    {
        settledAtAct = Editor().Settled();
        if (c.letter)
            TypeLetter("Q");
        if (c.save)
        {
            EXPECT_TRUE(frame->SaveProject());
        }
        acted = true;
    };
    // The page is shown again, as at the end of every save: the steps come
    // while its load is coming, or right after it is in, before the settle
    // timer's first tick. The timer's ticks are held from the load to the
    // end of the quit, so the page cannot settle in between on a slow run.
    Editor().Bind(
        wxEVT_TIMER, [](wxTimerEvent&) {}, editor::kSettleTimerId);
    Engine().SwitchToSelectedEntry(0);
    const long load = Editor().LoadNumber();
    if (c.loaded)
    {
        Editor().WebView()->Bind(wxEVT_WEBVIEW_LOADED,
                                 [&, load](wxWebViewEvent& e)
                                 {
                                     e.Skip();
                                     if (e.GetURL().EndsWith("=" + std::to_string(load)))
                                         frame->CallAfter(act);
                                 });
        ASSERT_TRUE(xinput::WaitUntil([&] { return acted; }, 60000));
    }
    else
    {
        act();
    }
    EXPECT_FALSE(settledAtAct) << "the page had settled: the case was not tried";
    ASSERT_TRUE(Quit());
    EXPECT_EQ(asked, c.asks);
    EXPECT_EQ(PageHas(L"Q"), c.hasLetter);
    if (!c.hasLetter)
    {
        EXPECT_EQ(ReadPage(), saved) << "the page file stays as the save left it";
    }
}

INSTANTIATE_TEST_SUITE_P(
    BeforeThePageHasSettled, ProjectCloseCases,
    ::testing::Values(CloseCase{"QuitWhileThePageLoads", false, false, false, 0, false},
                      CloseCase{"Quit", true, false, false, 0, false},
                      CloseCase{"SaveAndQuit", true, false, true, 0, false},
                      CloseCase{"LetterAndQuit", true, true, false, 1, true},
                      CloseCase{"LetterSaveAndQuit", true, true, true, 0, true}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.what); });
