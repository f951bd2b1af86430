// A new book whose chapters come from a web index page on a loopback site,
// driven through the real wizard with X input: the URL filter is made from a
// sample chapter address in the filter dialog, the collection walks the site
// behind the wait window, and a further index page that never answers ends
// the walk with the rows found so far. The rows become entries with pages
// through the command thread and Duvrant. Slow: it waits out the silent page.
#include "folivo/engine/page/tests/TestServer.h"
#include "folivo/shell/tests/BrowserStandIn.h"
#include "folivo/shell/wizard/tests/WizardGuiFixture.h"

#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textdlg.h>

using namespace wizardtest;

namespace
{

// The desktop's opener records what it is given.
const folivo_test::BrowserStandIn g_desktop;

testserver::Answer Page(const std::string& body)
{
    return testserver::Answer{200, "text/html",
                              "<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>"};
}

} // namespace

TEST_F(WizardGui, ChaptersFromAWebIndexBecomeEntriesWithPages)
{
    testserver::HttpServer server;
    // The index lists two chapters and a further index page, which never
    // answers: the chapter only it links to is never found.
    server.Set("/book/index.htm", Page("<a href='1.htm'>一</a><a href='2.htm'>二</a>"
                                       "<a href='more.htm'>更多</a><a href='/about.htm'>关于</a>"));
    server.Set("/book/1.htm", Page("<p>网上第一章 天地玄黄</p>"));
    server.Set("/book/2.htm", Page("<p>网上第二章 宇宙洪荒</p>"));
    server.Set("/book/more.htm", testserver::Answer{200, "text/html", "", true});
    server.Set("/book/3.htm", Page("<p>never reached</p>"));
    Engine().PageProcessor().SetLoadOptions(plat::html::LoadOptions{2, 1024 * 1024, "", {}});
    const std::wstring index = plat::Utf8ToWide(server.Url("/book/index.htm"));
    const std::wstring sample = plat::Utf8ToWide(server.Url("/book/12.htm"));
    const std::wstring made = plat::FromFsPath(dir / "made");
    auto url = [&](const char* path) { return plat::Utf8ToWide(server.Url(path)); };

    RunWithScript(ID_WIZARD, {
        [] { Click(ActivePage<CTypePage>()->FindWindow(1022)); }, // "制作HTML电子书"
        [] { Click(Wizard()->NextButton()); },
        [] { TypeInto(ActivePage<CDetailsPage>()->m_name, L"网上书"); },
        [] { TypeInto(ActivePage<CDetailsPage>()->m_author, L"佚名"); },
        [&] { TypeInto(ActivePage<CDetailsPage>()->m_savePath->Edit(), made); },
        [] { Click(Wizard()->NextButton()); },
        [] { Click(ActivePage<CAddEntryPage>()->m_sources[0]); }, // the web
        [] { Click(Wizard()->NextButton()); },
        [&] {
            auto* page = ActivePage<CWebSourcePage>();
            ASSERT_NE(page, nullptr);
            TypeInto(page->m_entryUrl, index);
        },
        // The filter from a sample chapter address, in the filter dialog.
        [] { Click(ActivePage<CWebSourcePage>()->m_filter->Button()); },
        Until([] { return dynamic_cast<wxTextEntryDialog*>(ModalDialog()) != nullptr; }),
        [&] {
            Xdo("type --delay 10 '" + plat::WideToUtf8(sample) + "'");
            Xdo("key Return");
        },
        Until([] { return ModalDialog() == Wizard(); }),
        [&] {
            EXPECT_EQ(ActivePage<CWebSourcePage>()->m_filter->Value(), url("/book/*"));
            Click(ActivePage<CWebSourcePage>()->FindWindow(1052)); // "获取书目"
        },
        // The walk ends after the silent page's time-out, with what it found.
        Until([] {
            auto* page = ActivePage<CWebSourcePage>();
            return page && page->Rows().size() >= 3 && ModalDialog() == Wizard();
        }),
        [] { Shot(Wizard(), "web_source"); },
        [&] {
            const auto& rows = ActivePage<CWebSourcePage>()->Rows();
            ASSERT_EQ(rows.size(), 3u);
            EXPECT_EQ(rows[0].source, url("/book/1.htm"));
            EXPECT_EQ(rows[0].name, L"第1章");
            EXPECT_EQ(rows[1].source, url("/book/2.htm"));
            EXPECT_EQ(rows[2].source, url("/book/more.htm"));
            // The silent page's row is taken off: a click on it, then Delete.
            wxListCtrl* list = ActivePage<CWebSourcePage>()->m_list;
            wxRect r;
            ASSERT_TRUE(list->GetItemRect(2, r));
            const wxPoint at = list->ClientToScreen(wxPoint(r.x + 20, r.y + r.height / 2));
            ClickAt(at.x, at.y);
        },
        [] { Xdo("key Delete"); },
        [] {
            EXPECT_EQ(ActivePage<CWebSourcePage>()->Rows().size(), 2u);
            Click(Wizard()->FinishButton());
        },
    });
    EXPECT_EQ(app.m_book.m_strBookName, L"网上书");
    RunImportBatch();
    CCatalogue& cat = Engine().Catalogue();
    ASSERT_EQ(cat.Count(), 2);
    EXPECT_EQ(cat.GetEntry(1)->title, L"第1章");
    EXPECT_EQ(cat.GetEntry(1)->source, url("/book/1.htm"));
    EXPECT_EQ(cat.GetEntry(2)->title, L"第2章");
    EXPECT_EQ(cat.GetEntry(2)->source, url("/book/2.htm"));
    EXPECT_NE(ReadPage(dir / "current_data" / "1.htm").find(L"网上第一章"), std::wstring::npos);
    EXPECT_NE(ReadPage(dir / "current_data" / "2.htm").find(L"网上第二章"), std::wstring::npos);
}

// 取消 on the wait window ends a walk whose page never answers at once (the
// pages' time-out here is a minute), adds nothing and says so; a malformed
// address and an entry page that is not there are each said in Chinese.
TEST_F(WizardGui, CancelEndsACollectionAtOnceAndDeadEndsAreSaid)
{
    testserver::HttpServer server;
    server.Set("/book/silent.htm", testserver::Answer{200, "text/html", "", true});
    Engine().PageProcessor().SetLoadOptions(plat::html::LoadOptions{60, 1024 * 1024, "", {}});
    auto url = [&](const char* path) { return plat::Utf8ToWide(server.Url(path)); };
    const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
    const std::string shot = ((out ? fs::path(out) : dir) / "wizard_collect_cancel.png").string();
    std::chrono::steady_clock::time_point pressed;
    auto collect = [] { Click(ActivePage<CWebSourcePage>()->FindWindow(1052)); }; // "获取书目"
    auto said = [&](const wchar_t* text)
    { return !prompts.empty() && prompts.back().find(text) != std::wstring::npos; };

    RunWithScript(ID_WIZARD, {
        [] { Click(ActivePage<CTypePage>()->FindWindow(1022)); },
        [] { Click(Wizard()->NextButton()); },
        [] { TypeInto(ActivePage<CDetailsPage>()->m_name, L"网上书"); },
        [&] { TypeInto(ActivePage<CDetailsPage>()->m_savePath->Edit(), plat::FromFsPath(dir / "made")); },
        [] { Click(Wizard()->NextButton()); },
        [] { Click(ActivePage<CAddEntryPage>()->m_sources[0]); },
        [] { Click(Wizard()->NextButton()); },
        // A malformed address.
        [] { TypeInto(ActivePage<CWebSourcePage>()->m_entryUrl, L"htp:/www.example.com"); },
        [&] { TypeInto(ActivePage<CWebSourcePage>()->m_filter->Edit(), url("/book/*")); },
        collect,
        Until([&] { return ModalDialog() == Wizard() && said(L"不是有效的网址"); }),
        // An entry page that is not there (404).
        [&] { TypeInto(ActivePage<CWebSourcePage>()->m_entryUrl, url("/book/gone.htm")); },
        collect,
        Until([&] { return ModalDialog() == Wizard() && said(L"不存在：网站回答404"); }),
        // A page that never answers: the wait window's 取消 is clicked as
        // soon as it shows (found from outside as a user sees it).
        [&] { TypeInto(ActivePage<CWebSourcePage>()->m_entryUrl, url("/book/silent.htm")); },
        [&] {
            // The windows shown before the click, taken before it: the wait
            // window is the one that comes after. The script waits for it on
            // its own, as the click's handler runs the wait window's loop.
            const std::string before = (dir / "before.txt").string();
            ASSERT_EQ(std::system(("xdotool search --onlyvisible --name '^Folivo$' | sort > '" + before + "'")
                                      .c_str()),
                      0);
            const std::string script =
                "new=; for i in $(seq 1200); do "
                "  new=$(xdotool search --onlyvisible --name '^Folivo$' | sort | comm -13 '" + before +
                "' - | head -n1); "
                "  [ -n \"$new\" ] && break; sleep 0.05; done; "
                "[ -n \"$new\" ] || exit 1; xdotool windowfocus --sync $new; import -window root '" + shot + "'; "
                "eval $(xdotool getwindowgeometry --shell $new); echo window $new $X $Y $WIDTH $HEIGHT; "
                "xdotool key Escape";
            std::ofstream(dir / "cancel.sh") << script;
            ASSERT_EQ(std::system(("bash '" + (dir / "cancel.sh").string() + "' > '" +
                                   (dir / "cancel.log").string() + "' 2>&1 &")
                                      .c_str()),
                      0);
            pressed = std::chrono::steady_clock::now();
            Click(ActivePage<CWebSourcePage>()->FindWindow(1052));
        },
        Until([&] {
            if (ModalDialog() == Wizard() && !said(L"已取消获取书目") &&
                std::chrono::steady_clock::now() - pressed > std::chrono::seconds(50))
                ADD_FAILURE() << ReadBytes(dir / "cancel.log");
            return ModalDialog() == Wizard() && said(L"已取消获取书目");
        }),
        [&] {
            const auto took = std::chrono::steady_clock::now() - pressed;
            EXPECT_LT(took, std::chrono::seconds(20)) << "the walk waited for the page's time-out";
            EXPECT_TRUE(said(L"没有添加任何书目")) << plat::WideToUtf8(prompts.back());
            EXPECT_TRUE(ActivePage<CWebSourcePage>()->Rows().empty());
            Click(Wizard()->CancelButton());
        },
    });
    EXPECT_EQ(Engine().GetEntryCount(), 0);
}

// A double click on a row of the local content page shows where its file
// lies, in the file manager.
TEST_F(WizardGui, ADoubleClickOnALocalRowShowsItsFile)
{
    fs::create_directories(dir / "chapters");
    std::ofstream(dir / "chapters" / "a.txt") << "x";
    const std::wstring folder = plat::FromFsPath(dir / "chapters");
    g_desktop.Clear();
    app.m_book.m_nBookKind = BOOK_HTML; // a book under way: the wizard opens on the folder page
    RunWithScript(ID_GET_LOCAL_CONTENT, {
        [&] {
            auto* page = ActivePage<CLocalSourcePage>();
            ASSERT_NE(page, nullptr);
            TypeInto(page->m_folder->Edit(), folder);
            Xdo("key Return");
        },
        Until([] { return ActivePage<CLocalSourcePage>()->Rows().size() == 1; }),
        [] {
            wxListCtrl* list = ActivePage<CLocalSourcePage>()->m_list;
            wxRect r;
            ASSERT_TRUE(list->GetItemRect(0, r));
            const wxPoint at = list->ClientToScreen(wxPoint(r.x + 20, r.y + r.height / 2));
            Xdo(xinput::PointerTo({at.x, at.y}) + " click --repeat 2 --delay 80 1");
        },
        Until([] { return !g_desktop.Opened().empty(); }),
        [&] {
            Shot(Wizard(), "local_row_opened");
            EXPECT_EQ(g_desktop.Opened().back(), (dir / "chapters").string());
            Click(Wizard()->CancelButton());
        },
    });
    EXPECT_EQ(Engine().GetEntryCount(), 0);
}

// Enter anywhere on a content source page fetches rows there (the local page
// scans its folder, the web page collects or says what is missing) and leaves
// the wizard open; here it is pressed in the chapter-name pattern.
TEST_F(WizardGui, EnterOnAContentPageFetchesRowsAndKeepsTheWizardOpen)
{
    fs::create_directories(dir / "chapters");
    std::ofstream(dir / "chapters" / "a.txt") << "x";
    const std::wstring folder = plat::FromFsPath(dir / "chapters");
    const struct
    {
        int command;
        int bookKind;
        std::function<void()> fill;
        std::function<bool()> fetched;
    } cases[] = {
        {ID_GET_LOCAL_CONTENT, BOOK_HTML,
         [&] { TypeInto(ActivePage<CLocalSourcePage>()->m_folder->Edit(), folder); },
         [] { return ActivePage<CLocalSourcePage>()->Rows().size() == 1; }},
        {ID_GET_WEB_BOOK, BOOK_TXT, [] {},
         [this] { return !prompts.empty() && prompts.back().find(L"不能为空") != std::wstring::npos; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        prompts.clear();
        app.m_book.m_nBookKind = c.bookKind; // a book under way: the wizard opens on the source page
        RunWithScript(c.command, {
            [&] { c.fill(); },
            [] { Click(ActivePage<CSourcePageBase>()->m_pattern); },
            [] { Xdo("key Return"); },
            Until([&] { return ModalDialog() == Wizard() && c.fetched(); }),
            [] { Click(Wizard()->CancelButton()); },
        });
        EXPECT_EQ(Engine().GetEntryCount(), 0);
    }
}
