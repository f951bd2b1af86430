// The program's style sheet and margins on the editor's pages, as a user
// walks through a book: entries chosen with the mouse and, fast, with the
// arrow keys, a page typed into and saved by moving on. Each shown page is
// read back through the page itself (its links, its body's margins, the
// colour its style sheet gives); the page files are read afterwards.
#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "folivo/editor/frame/FormatBar.h"
#include "folivo/editor/frame/SplitFrame.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/CommandIds.h"
#include "folivo/shell/DicDetailsFormView.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/NavOutlookBar.h"
#include "folivo/shell/Resource.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/webview.h>

// Last: the X headers define names that others use.
#include "testsupport/ScreenGrab.h"

using namespace folivo;
using wxtest::Pump;

namespace
{

// The pages of the book: what each one's head holds, and the colour the
// shown page must get from the style sheet its link leads to.
struct PageCase
{
    const wchar_t* head;
    const wchar_t* link;   // the href the shown page's link must have (after the folder)
    const wchar_t* colour; // the body's computed colour
};
const PageCase kPages[] = {
    {L"<title>one</title>", L"/html/style.css", L"rgb(1, 2, 3)"},
    {L"<link href=\"book.css\" rel=\"stylesheet\" type=\"text/css\">", L"/current_data/book.css",
     L"rgb(4, 5, 6)"},
    {L"<link href=\"/styles/s3.css\" rel=\"stylesheet\">", L"/current_data/styles/s3.css",
     L"rgb(7, 8, 9)"},
    {L"<meta name=\"x\" content=\"y\">", L"/html/style.css", L"rgb(1, 2, 3)"},
    {L"", L"/html/style.css", L"rgb(1, 2, 3)"},
};
constexpr int kPageCount = 5;

struct EditorStyleSheet : ::testing::Test
{
    // In the program folder: the editor takes style sheets only from there.
    std::filesystem::path dir = testfolder::FreshProgramDir("edstyle");
    CFolivoAppState app;
    CMainFrame* frame = nullptr;

    void SetUp() override
    {
        ASSERT_DISPLAY();
        app.m_infoIni = dir / "information.ini";
        app.m_strAppDir = plat::FromFsPath(dir);
        std::filesystem::create_directories(dir / "current_data");
        WriteFile(dir / "html" / "style.css", "body { color: rgb(1, 2, 3); }\n");
        WriteFile(dir / "current_data" / "book.css", "body { color: rgb(4, 5, 6); }\n");
        WriteFile(dir / "current_data" / "styles" / "s3.css", "body { color: rgb(7, 8, 9); }\n");
        LoadLanguage(L"-", dir);
        plat::ui::SetPromptAnswerer([](const plat::ui::PromptRecord&) { return plat::ui::IDOK; });
        frame = new CMainFrame(app);
        frame->SetSize(40, 40, 1000, 700);
        frame->Show();
        frame->Raise();
        for (int i = 1; i <= kPageCount; ++i)
        {
            const std::wstring text = L"第" + std::to_wstring(i) + L"章-|http://book.example/" +
                                      std::to_wstring(i) + L".htm";
            frame->Messages().Dispatch(AddEntryMsg{.text = text});
            WritePage(i, std::wstring(L"<html><head>") + kPages[i - 1].head +
                             L"</head><body><div>page " + std::to_wstring(i) +
                             L" text</div></body></html>");
        }
        ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_EDITOR));
        ASSERT_TRUE(xinput::WaitUntil([&] { return Editor().IsShownOnScreen() && Editor().Settled(); }));
        ShowCatalogue();
    }
    void TearDown() override
    {
        if (frame)
        {
            frame->Close(true);
            Pump();
        }
        plat::ui::SetPromptAnswerer(nullptr);
    }

    void WritePage(int id, const std::wstring& html)
    {
        WriteFile(dir / "current_data" / (std::to_string(id) + ".htm"),
                  "\xFF\xFE" + plat::WideToUtf16Bytes(html));
    }
    std::wstring ReadPage(int id)
    {
        const std::string bytes = ReadBytes(dir / "current_data" / (std::to_string(id) + ".htm"));
        if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0)
            return plat::Utf16BytesToWide(bytes.substr(2));
        return plat::Utf8ToWide(bytes);
    }
    std::wstring SheetUrl(const wchar_t* tail) { return plat::PathToFileUrl(plat::FromFsPath(dir) + tail); }
    // The address the shown page's link must have: the program's sheet
    // until the page has been saved, then the project's copy of it that the
    // saved page links relatively.
    bool LinksItsSheet(int id)
    {
        const std::wstring links = Shown("links");
        if (links == SheetUrl(kPages[id - 1].link))
            return true;
        return std::wstring(kPages[id - 1].link) == L"/html/style.css" &&
               links == SheetUrl(L"/current_data/styles/style.css");
    }

    CHtmlEditor& Editor() { return *frame->FindViewOf<CHtmlEditor>(); }
    CCatalogue& Cat() { return frame->EngineHost().Engine().Catalogue(); }
    wxDataViewCtrl* View() { return frame->CataloguePane()->Tree().Tree(); }

    // What the shown page holds, read from the page: its links' addresses,
    // the body's margin attributes, its computed top and left margins and
    // its colour, and its text.
    std::wstring Shown(const char* what)
    {
        const std::string scripts[] = {
            "Array.prototype.map.call(document.head.querySelectorAll('link'),"
            " function (l) { return l.href; }).join(' ')",
            "document.body.getAttribute('topmargin') + ' ' + document.body.getAttribute('leftmargin')"
            " + ' ' + getComputedStyle(document.body).marginTop + ' ' +"
            " getComputedStyle(document.body).marginLeft",
            "getComputedStyle(document.body).color",
            "document.body.innerText",
        };
        const std::string names[] = {"links", "margins", "colour", "text"};
        for (size_t i = 0; i < 4; ++i)
            if (names[i] == what)
            {
                wxString out;
                Editor().WebView()->RunScript(wxString::FromUTF8(scripts[i]), &out);
                return out.ToStdWstring();
            }
        return {};
    }
    // The editor shows entry `id`'s page, settled, with the program's style
    // sheet and margins applied.
    bool ShowsStyled(int id, int ms = 60000)
    {
        return xinput::WaitUntil(
            [&]
            {
                return Editor().Settled() &&
                       Shown("text").find(L"page " + std::to_wstring(id) + L" text") != std::wstring::npos &&
                       LinksItsSheet(id) &&
                       Shown("colour") == kPages[id - 1].colour;
            },
            ms);
    }
    void ExpectStyled(int id)
    {
        SCOPED_TRACE(testing::Message() << "page " << id);
        EXPECT_TRUE(ShowsStyled(id)) << "text: " << Shown("text") << "\nlinks: " << Shown("links")
                                     << "\ncolour: " << Shown("colour");
        // One link: the apply adds none to a page that has one, and adds its
        // own only once.
        EXPECT_TRUE(LinksItsSheet(id)) << Shown("links");
        EXPECT_EQ(Shown("margins"), L"2 3 2px 3px");
    }

    void ShowCatalogue()
    {
        ASSERT_TRUE(mainclick::ClickTab(*frame, 0));
        ASSERT_TRUE(xinput::WaitUntil([&] { return View()->IsShownOnScreen(); }));
        xinput::Deliver();
    }
    wxPoint RowPoint(int id)
    {
        View()->EnsureVisible(CDropTreeCtrl::ItemOf(id));
        Pump();
        const wxRect r = View()->GetItemRect(CDropTreeCtrl::ItemOf(id),
                                              frame->CataloguePane()->Tree().ColumnOf(kColumnTitle));
        return View()->GetMainWindow()->ClientToScreen(
            wxPoint(r.x + std::min(r.width - 4, 60), r.y + r.height / 2));
    }
    int Selected()
    {
        const std::vector<int> held = Cat().Selection();
        return held.size() == 1 ? held[0] : 0;
    }

    // Every page file still holds its own text and no other page's; the
    // program's style sheet link, where the page got one, is as it was
    // applied.
    void ExpectPagesIntact(const std::wstring& editedPage, int edited)
    {
        for (int id = 1; id <= kPageCount; ++id)
        {
            SCOPED_TRACE(testing::Message() << "file " << id);
            const std::wstring html = ReadPage(id);
            EXPECT_NE(html.find(L"page " + std::to_wstring(id) + L" text"), std::wstring::npos) << html;
            for (int other = 1; other <= kPageCount; ++other)
            {
                if (other != id)
                {
                    EXPECT_EQ(html.find(L"page " + std::to_wstring(other) + L" text"), std::wstring::npos)
                        << html;
                }
            }
            if (id == edited)
            {
                EXPECT_NE(html.find(editedPage), std::wstring::npos) << html;
            }
        }
    }
    // A quick walk through the entries with the arrow keys (40 ms apart, so
    // loads overtake each other); ends on the entry `endsOn`.
    void QuickWalk(int from, int endsOn)
    {
        ASSERT_TRUE(xinput::Click(RowPoint(from)));
        std::vector<std::string> keys = {"key", "--delay", "40"};
        for (int round = 0; round < 3; ++round)
        {
            for (int i = 1; i < kPageCount; ++i)
                keys.push_back("Down");
            for (int i = 1; i < kPageCount; ++i)
                keys.push_back("Up");
        }
        for (int i = 1; i < endsOn; ++i)
            keys.push_back("Down");
        ASSERT_TRUE(xinput::Run(keys));
        // On a loaded machine the keys can reach the catalogue out of order
        // (input held back while the editor waits for its page is queued
        // again behind input that came later), and the walk, stopped at the
        // first and the last row, then ends elsewhere. Wherever it ends, that
        // entry's page is the one shown, styled: no load was lost. The test
        // goes on from `endsOn`.
        const int ended = Selected();
        ASSERT_GT(ended, 0);
        ExpectStyled(ended);
        if (ended != endsOn)
        {
            ASSERT_TRUE(xinput::Click(RowPoint(endsOn)));
            EXPECT_TRUE(xinput::WaitUntil([&] { return Selected() == endsOn; }));
        }
    }
};

} // namespace

TEST_F(EditorStyleSheet, EveryShownPageGetsTheSheetAndTheMargins)
{
    // Chosen with the mouse, one after another; relative links point into
    // the page's folder, root links into current_data, and a page without a
    // link gets the program's sheet.
    for (int id : {1, 2, 3, 4, 5, 2})
    {
        ASSERT_TRUE(xinput::Click(RowPoint(id)));
        ExpectStyled(id);
    }
    if (const char* out = std::getenv("FOLIVO_TEST_OUTPUT"))
    {
        std::filesystem::create_directories(out);
        wxImage shot = xgrab::Grab(frame->GetScreenRect());
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        shot.SaveFile(wxString::FromUTF8((std::filesystem::path(out) / "editor_style_sheet.png").string()),
                      wxBITMAP_TYPE_PNG);
    }
}

TEST_F(EditorStyleSheet, QuickSwitchingLosesNoLoadAndNoPage)
{
    ASSERT_TRUE(xinput::Click(RowPoint(1)));
    ExpectStyled(1);
    QuickWalk(1, 3);
    ExpectStyled(3);
    ExpectPagesIntact(L"", 0);

    // Typed into page 3, saved by moving on to page 4.
    const wxRect page = Editor().WebView()->GetScreenRect();
    ASSERT_TRUE(xinput::Click({page.x + 300, page.y + 12}));
    ASSERT_TRUE(xinput::Key("End"));
    ASSERT_TRUE(xinput::Type(" edited"));
    ASSERT_TRUE(xinput::WaitUntil([&] { return Shown("text").find(L"edited") != std::wstring::npos; }));
    ASSERT_TRUE(xinput::Click(RowPoint(4)));
    ExpectStyled(4);
    ExpectPagesIntact(L"edited", 3);
    // What the save wrote is the page as shown, with the margins; its link
    // is relative again, no address of this machine.
    const std::wstring saved = ReadPage(3);
    EXPECT_NE(saved.find(L"href=\"styles/s3.css\""), std::wstring::npos) << saved;
    EXPECT_EQ(saved.find(L"file:"), std::wstring::npos) << saved;
    EXPECT_NE(saved.find(L"topmargin=\"2\""), std::wstring::npos) << saved;

    // Again, from the edited page: nothing of it is lost either.
    QuickWalk(4, 3);
    ExpectStyled(3);
    EXPECT_NE(Shown("text").find(L"edited"), std::wstring::npos);
    QuickWalk(3, 5);
    ExpectStyled(5);
    ExpectPagesIntact(L"edited", 3);
}

TEST_F(EditorStyleSheet, ANoticeForAnotherLoadLeavesThePageAlone)
{
    ASSERT_TRUE(xinput::Click(RowPoint(1)));
    ExpectStyled(1);
    const long shown = Editor().LoadNumber();
    // A notice for an earlier load: nothing happens, and no reload.
    EXPECT_EQ(frame->Messages().Dispatch(EditorNotifyMsg{.code = 5003, .load = shown - 1}), 0);
    EXPECT_EQ(frame->Messages().Dispatch(EditorNotifyMsg{.code = 5003, .load = shown}), 1);
    EXPECT_EQ(Editor().LoadNumber(), shown) << "applying never reloads the page";
    // Any other code does nothing.
    EXPECT_EQ(frame->Messages().Dispatch(EditorNotifyMsg{.code = 5001, .load = shown}), 0);

    // Page 5 is on its way (page 1 is still in the view): a notice for page
    // 1's load or for the coming one touches neither.
    CBookEngine& engine = frame->EngineHost().Engine();
    Cat().SelectEntryItem(5);
    engine.SwitchToSelectedEntry(0);
    const long coming = Editor().LoadNumber();
    ASSERT_GT(coming, shown);
    EXPECT_EQ(frame->Messages().Dispatch(EditorNotifyMsg{.code = 5003, .load = shown}), 0);
    EXPECT_EQ(frame->Messages().Dispatch(EditorNotifyMsg{.code = 5003, .load = coming}), 0);
    ExpectStyled(5);
    // Page 1 was saved before page 5 came, without anything of page 5.
    const std::wstring one = ReadPage(1);
    EXPECT_NE(one.find(L"page 1 text"), std::wstring::npos) << one;
    EXPECT_EQ(one.find(L"page 5 text"), std::wstring::npos) << one;
}

// A page that got the program's sheet is written the same at every save
// (as when the project is saved and the program then closed): the link the
// editor added reads back as it was written.
TEST_F(EditorStyleSheet, APageWithTheAddedSheetIsSavedTheSameTwice)
{
    CBookEngine& engine = frame->EngineHost().Engine();
    for (int id : {1, 4, 5})
    {
        SCOPED_TRACE(testing::Message() << "page " << id);
        ASSERT_TRUE(xinput::Click(RowPoint(id)));
        ExpectStyled(id);
        engine.SwitchToSelectedEntry(0);
        const std::wstring first = ReadPage(id);
        ASSERT_TRUE(ShowsStyled(id));
        engine.SwitchToSelectedEntry(0);
        EXPECT_EQ(ReadPage(id), first);
        ASSERT_TRUE(ShowsStyled(id));
    }
}

TEST_F(EditorStyleSheet, FormatBarToolTipsComeFromTheLanguageFile)
{
    // A language file that renames the italic button and says nothing of
    // bold: italic shows the file's text, bold its built-in one.
    WriteFile(dir / "Lang" / "t.txt", ";!@Lang@!UTF-8!\nB000009=\"Italic from file\"\n");
    LoadLanguage(L"t", dir);
    frame->ApplyLanguage();
    auto* split = dynamic_cast<CSplitFrame*>(frame->FindViewOf<CTabbedViewView>()->GetParent());
    ASSERT_TRUE(split);
    CFormatBar* bar = split->FormatBar();
    const int italic = plat::ui::WxCommandId(32846), bold = plat::ui::WxCommandId(32845);
    EXPECT_EQ(bar->GetToolShortHelp(italic), L"Italic from file");
    EXPECT_EQ(bar->GetToolShortHelp(bold), L"粗体");

    // The pointer on the button brings the renamed tip up.
    // (A pointer that jumps onto the button may bring no motion there: it
    // moves on within the button until the tip is set.)
    const wxPoint tool = bar->ClientToScreen(bar->GetToolRect(italic).GetPosition());
    bool tipShown = false;
    for (int step = 0; step < 6 && !tipShown; ++step)
    {
        ASSERT_TRUE(xinput::MoveTo(tool + wxPoint(4 + step, 4 + step)));
        tipShown = xinput::WaitUntil([&] { return bar->GetToolTipText() == L"Italic from file"; }, 5000);
    }
    EXPECT_TRUE(tipShown)
        << bar->GetToolTipText();

    // Back to the built-in texts with no language file.
    LoadLanguage(L"-", dir);
    frame->ApplyLanguage();
    EXPECT_EQ(bar->GetToolShortHelp(italic), L"斜体");
}
