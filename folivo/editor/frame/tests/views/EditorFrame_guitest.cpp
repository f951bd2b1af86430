// The editor frame as a user meets it: a page of a small book in the editor,
// formats applied through the format bar, its menus and dialogs with real X
// input, each result read back from the live page; a search over the book
// and a double-click on a hit line selecting that hit in the editor; the
// ruler dragged with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include <unistd.h>

#include <wx/artprov.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include "folivo/editor/HtmlEditorView.h"
#include "folivo/engine/page/PageCleanup.h"
#include "folivo/editor/ResultsBar.h"
#include "folivo/editor/SourceView.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/editor/WebSourceView.h"
#include "folivo/editor/frame/ColourPopup.h"
#include "folivo/editor/frame/EditorRuler.h"
#include "folivo/editor/frame/FormatBar.h"
#include "folivo/editor/frame/FrameCommands.h"
#include "folivo/editor/frame/PageScripts.h"
#include "folivo/editor/frame/SplitFrame.h"
#include "folivo/editor/tables/TableProperties.h"
#include "folivo/editor/tables/TablePropertiesDlg.h"
#include "folivo/editor/tests/views/EditorPageInput.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/tests/CatalogueTestUtil.h"
#include "folivo/engine/tests/EngineTestUtil.h"
#include "folivo/engine/tests/FakeServices.h"
#include "testsupport/XInput.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"
#include "testsupport/Shot.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;
using namespace enginetest;
using namespace editor;
using wxtest::Pump;
using xinput::Num;

namespace
{

std::string Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), ::towlower);
    return plat::WideToUtf8(text);
}

// Runs a shell line of xdotool steps while handling events (a menu or a
// modal dialog opened by the input runs inside this).
bool RunSteps(const std::string& line)
{
    pid_t pid = -1;
    std::string copy = line;
    char sh[] = "/bin/sh", dashC[] = "-c";
    char* argv[] = {sh, dashC, copy.data(), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    const bool ended = xinput::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    xinput::Deliver();
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct FrameBook
{
    fs::path dir;
    CAppState app;
    FakeShell shell;
    wxFrame* frame = nullptr;
    CSplitFrame* split = nullptr;
    std::unique_ptr<CBookEngine> engine;
    std::wstring searchText;
    std::vector<plat::ui::PromptRecord> prompts;

    FrameBook()
    {
        // A folder of this process's own: runs of other build trees on the
        // same machine must not empty it under this one.
        dir = testfolder::FreshTestDir();
        fs::create_directories(dir / "current_data");
        frame = new wxFrame(nullptr, wxID_ANY, "Folivo editor frame", wxPoint(0, 0), wxSize(1000, 760));
        split = new CSplitFrame(frame, &app.m_nEditorMode, {});
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(split, 1, wxEXPAND);
        frame->SetSizer(sizer);
        engine = std::make_unique<CBookEngine>(app, shell, *split->Tabs(), Wide(dir));
        split->SetEngine(engine.get());
        split->Tabs()->SetSwitchToSelected([this] { return engine->SwitchToSelectedEntry(0); });
        split->m_searchText = [this] { return searchText; };
        cattest::Build(engine->Catalogue(), "1,2,3");
        WritePage(1, L"<html><body><div>alpha beta gamma delta</div><div>second line</div>"
                     L"<div>third place</div></body></html>");
        WritePage(2, L"<html><body><div>No hit on this page.</div></body></html>");
        WritePage(3, L"<html><body><div>Word one, swordfish, WORD two,</div><div>and word three.</div>"
                     L"</body></html>");
        plat::ui::SetPromptAnswerer([this](const plat::ui::PromptRecord& r) {
            prompts.push_back(r);
            return plat::ui::IDOK;
        });
        frame->Show();
        frame->Raise();
        Pump();
    }
    ~FrameBook()
    {
        plat::ui::SetPromptAnswerer(nullptr);
        frame->Destroy();
        Pump();
        fs::remove_all(dir);
    }
    void WritePage(int id, const std::wstring& html)
    {
        WriteBytes(dir / "current_data" / (std::to_string(id) + ".htm"),
                   "\xFF\xFE" + plat::WideToUtf16Bytes(html, false));
    }
    CHtmlEditor& editor() { return *split->Tabs()->Editor(); }
    wxWebView* web() { return editor().WebView(); }
    void Select(int id)
    {
        engine->Catalogue().SelectEntryItem(id);
        engine->SwitchToSelectedEntry(0);
    }
    bool Settled()
    {
        return xinput::WaitUntil([&] { return editor().Settled(); });
    }
    std::string Html() { return Lower(editor().GetPageHtml()); }
    // A click on the page's first line, then the wait until the page takes
    // keys there ("" when it does, else what was missing).
    std::string ClickFirstLine()
    {
        const wxRect page = web()->GetScreenRect();
        return editortest::ClickReadyForKeys(editor(), wxPoint(page.x + 300, page.y + 14),
                                             "(getSelection().rangeCount ? '1' : '0')");
    }
    // Waits until the page's HTML holds `part` (lower case).
    bool HtmlHas(const std::string& part)
    {
        return xinput::WaitUntil([&] { return Html().find(part) != std::string::npos; });
    }
    // Selects a word of the page (the n-th occurrence), as a double-click would.
    void SelectText(const std::wstring& text, int n = 1)
    {
        web()->SetFocus();
        Pump();
        ASSERT_TRUE(SelectNthOccurrence(editor(), text, n))
            << plat::WideToUtf8(text) << " in " << plat::WideToUtf8(PageFlatText(editor()));
        Pump();
    }
    wxPoint ToolPoint(wxAuiToolBar* bar, int id, bool arrow = false)
    {
        const wxRect r = bar->GetToolRect(plat::ui::WxCommandId(id));
        const wxPoint p = bar->ClientToScreen(r.GetPosition());
        return {p.x + (arrow ? r.width - 4 : r.width / 3), p.y + r.height / 2};
    }
    bool ClickTool(int id, bool arrow = false)
    {
        return xinput::Click(ToolPoint(split->FormatBar(), id, arrow));
    }
    // A click that opens a menu or a modal dialog, then the steps of input
    // into it, each once what it waits for holds (the nested loop runs them).
    bool ClickThen(wxPoint p, std::vector<xinput::ModalStep> then)
    {
        then.insert(then.begin(), {xinput::Now("mousemove " + Num(p.x) + " " + Num(p.y)), xinput::Now("click 1")});
        return xinput::RunModalSteps(std::move(then));
    }
    // Opens a page file of the book's folder in the editor.
    bool Open(int id, const std::wstring& html)
    {
        WritePage(id, html);
        editor().OpenPage(Wide(dir / "current_data" / (std::to_string(id) + ".htm")));
        return Settled();
    }
    // The page's n-th element of `tag`, read back from the live page.
    std::map<std::string, std::wstring> ElementInfo(const std::wstring& tag, size_t n = 0)
    {
        std::map<std::string, std::wstring> out;
        std::unique_ptr<plat::html::Document> doc = ParsePageText(editor().GetPageHtml(), L"about:blank");
        if (!doc)
            return out;
        const std::vector<plat::html::Element> all = doc->ByTagName(tag);
        if (n >= all.size())
            return out;
        const std::wstring css = all[n].StyleCssText();
        out["width"] = tables::GetStyleProperty(css, L"width");
        out["height"] = tables::GetStyleProperty(css, L"height");
        out["bgcolor"] = all[n].GetAttribute(L"bgcolor");
        out["text"] = all[n].InnerHtml();
        return out;
    }
    // A listing search for `text` over the book, its results pane shown.
    bool ListHits(const std::wstring& text)
    {
        searchText = text;
        return engine->SearchPages(text, L"", 1, 0, 2) == 1 &&
               xinput::WaitUntil([&] { return split->ResultsBar()->IsShownOnScreen(); });
    }
    // The last line of the results pane that holds `part`, or -1.
    long HitLine(const wxString& part)
    {
        wxTextCtrl* edit = split->ResultsBar()->Edit();
        long line = -1;
        for (long i = 0; i < edit->GetNumberOfLines(); ++i)
            if (edit->GetLineText(i).Find(part) != wxNOT_FOUND)
                line = i;
        return line;
    }
    // A double-click on the results pane's line `line`, a little inside it.
    void DoubleClickLine(long line)
    {
        wxTextCtrl* edit = split->ResultsBar()->Edit();
        edit->ShowPosition(edit->XYToPosition(0, line));
        xinput::Deliver();
        const wxPoint at = edit->PositionToCoords(edit->XYToPosition(4, line));
        ASSERT_NE(at, wxDefaultPosition);
        const wxPoint screen = edit->ClientToScreen(at + wxPoint(2, 4));
        ASSERT_TRUE(xinput::MoveTo(screen));
        ASSERT_TRUE(xinput::Run({"click", "--repeat", "2", "--delay", "80", "1"}));
    }
    int Count(const std::string& part)
    {
        const std::string html = Html();
        int n = 0;
        for (size_t at = html.find(part); at != std::string::npos; at = html.find(part, at + 1))
            ++n;
        return n;
    }
};

} // namespace

TEST(EditorFrame, FormatBarMenusAndDialogsChangeThePage)
{
    ASSERT_DISPLAY();
    FrameBook b;
    b.Select(1);
    ASSERT_TRUE(b.Settled());
    // The first page of a run can take long on a busy machine.
    ASSERT_TRUE(b.HtmlHas("alpha beta")) << b.Html();
    // The block-format menu is built once the page answers for a caret.
    EXPECT_FALSE(b.split->FormatBar()->HasBlockFormats());
    b.SelectText(L"alpha");
    ASSERT_TRUE(xinput::WaitUntil([&] { return b.split->FormatBar()->HasBlockFormats(); }));
    testshot::Shot(b.frame, "editorframe", "loaded");

    // Bold from the bar.
    ASSERT_TRUE(b.ClickTool(ID_BOLD));
    EXPECT_TRUE(b.HtmlHas("<b>alpha</b>")) << b.Html();

    // Red from the 40-colour popup.
    b.SelectText(L"beta");
    ASSERT_TRUE(b.ClickTool(ID_TEXT_COLOUR, true));
    CColourPopup* popup = nullptr;
    ASSERT_TRUE(xinput::WaitUntil([&] {
        for (wxWindow* child : b.split->FormatBar()->GetChildren())
            if (auto* p = dynamic_cast<CColourPopup*>(child); p && p->IsShown())
                popup = p;
        return popup != nullptr;
    }));
    const wxRect red = popup->CellRect(16);
    const wxPoint redAt = popup->Grid()->ClientToScreen(wxPoint(red.x + red.width / 2, red.y + red.height / 2));
    ASSERT_TRUE(xinput::Click(redAt));
    EXPECT_TRUE(b.HtmlHas("#ff0000")) << b.Html();
    EXPECT_EQ(b.split->FormatBar()->ButtonColour(ID_TEXT_COLOUR), wxColour(255, 0, 0));
    testshot::Shot(b.frame, "editorframe", "bold_red");

    // The page's red comes back under "Document's Colors", and a click there
    // takes it.
    b.SelectText(L"alpha");
    ASSERT_TRUE(b.ClickTool(ID_BACK_COLOUR, true));
    ASSERT_TRUE(xinput::WaitUntil([&] { return popup->IsShown(); }));
    ASSERT_FALSE(popup->DocumentColours().empty());
    EXPECT_EQ(popup->DocumentColours().front(), wxColour(255, 0, 0));
    const wxRect used = popup->CellRect(0);
    ASSERT_TRUE(xinput::Click(
        popup->DocumentGrid()->ClientToScreen(wxPoint(used.x + used.width / 2, used.y + used.height / 2))));
    EXPECT_TRUE(xinput::WaitUntil([&] { return b.split->FormatBar()->ButtonColour(ID_BACK_COLOUR) == wxColour(255, 0, 0); }));

    // A font name, typed into the name box, with a pixel size.
    wxComboBox* name = b.split->FormatBar()->FontNameCombo();
    wxComboBox* size = b.split->FormatBar()->FontSizeCombo();
    b.SelectText(L"gamma");
    ASSERT_TRUE(xinput::Click(xinput::Centre(size)));
    ASSERT_TRUE(RunSteps("xdotool key ctrl+a; xdotool type --delay 40 20; xdotool key Return"));
    b.SelectText(L"gamma");
    ASSERT_TRUE(xinput::Click(xinput::Centre(name)));
    ASSERT_TRUE(RunSteps("xdotool key ctrl+a; xdotool type --delay 40 Serif; xdotool key Return"));
    EXPECT_TRUE(b.HtmlHas("face=\"serif\"")) << b.Html() << " prompts " << b.prompts.size()
                                               << " size " << size->GetValue() << " name " << name->GetValue();

    // A block format from its menu: the third entry is heading 1.
    b.SelectText(L"second");
    ASSERT_TRUE(b.ClickThen(b.ToolPoint(b.split->FormatBar(), ID_BLOCK_FORMAT, true),
                            {xinput::WhenMenuOpen("key --delay 80 Down Down Down Return")}));
    EXPECT_TRUE(b.HtmlHas("<h1>second line</h1>")) << b.Html();

    // The table menu's first entry: the fixed table of two rows of three.
    b.SelectText(L"third");
    ASSERT_TRUE(b.ClickThen(b.ToolPoint(b.split->FormatBar(), ID_TABLE_INSERT, true),
                            {xinput::WhenMenuOpen("key --delay 80 Down Return")}));
    EXPECT_TRUE(b.HtmlHas("bordercolor=\"#0033ff\"")) << b.Html();
    EXPECT_EQ(b.split->LastTableCommand(), ID_TABLE_INSERT);
    ASSERT_TRUE(b.Settled());
    EXPECT_EQ(b.Count("<td"), 6);

    // Ctrl+T: a table of two rows of two at the caret, put by a click at the
    // end of the page.
    const wxRect page = b.web()->GetScreenRect();
    ASSERT_TRUE(xinput::Click(wxPoint(page.x + page.width / 2, page.y + page.height - 40)));
    // The page's own process takes the click: the caret has left the first
    // table before the keys go.
    ASSERT_TRUE(xinput::WaitUntil(
        [&]
        {
            wxString where;
            return b.web()->RunScript("(function(){var n=getSelection().anchorNode;"
                                      "while(n&&n.nodeName!='TD')n=n.parentNode;return n?'cell':'text';})()",
                                      &where) &&
                   where == "text";
        }));
    ASSERT_TRUE(xinput::Key("ctrl+t"));
    EXPECT_TRUE(b.HtmlHas("cellpadding=\"3\"")) << b.Html() << [&] {
        std::string all;
        for (auto& p : b.prompts)
            all += " prompt: " + plat::WideToUtf8(p.text);
        return all;
    }();
    ASSERT_TRUE(b.Settled());
    EXPECT_EQ(b.Count("<td"), 10);

    // In the new table (the caret is in its first cell): a row below from
    // the menu, a column with Ctrl+O, then merge two cells and split one.
    auto tableMenu = [&](int downs) {
        std::string keys = "key --delay 80";
        for (int i = 0; i < downs; ++i)
            keys += " Down";
        return b.ClickThen(b.ToolPoint(b.split->FormatBar(), ID_TABLE_INSERT, true),
                           {xinput::WhenMenuOpen(keys + " Return")});
    };
    ASSERT_TRUE(tableMenu(6)); // 插入下面行
    ASSERT_TRUE(b.Settled());
    EXPECT_TRUE(xinput::WaitUntil([&] { return b.Count("<td") == 12; })) << b.Html();
    EXPECT_EQ(b.split->LastTableCommand(), ID_TABLE_ROW_BELOW);
    ASSERT_TRUE(xinput::Key("ctrl+o"));
    ASSERT_TRUE(b.Settled());
    EXPECT_TRUE(xinput::WaitUntil([&] { return b.Count("<td") == 15; })) << b.Html();
    ASSERT_TRUE(tableMenu(2)); // 合并表格
    ASSERT_TRUE(b.Settled());
    EXPECT_TRUE(xinput::WaitUntil([&] { return b.Count("<td") == 14; })) << b.Html();
    EXPECT_NE(b.Html().find("colspan=\"2\""), std::string::npos) << b.Html();
    EXPECT_EQ(b.split->LastTableCommand(), ID_TABLE_MERGE);
    ASSERT_TRUE(tableMenu(9)); // 分割为两列
    ASSERT_TRUE(b.Settled());
    EXPECT_TRUE(xinput::WaitUntil([&] { return b.Count("<td") == 15; })) << b.Html();
    // Table properties: the border typed into the dialog.
    const auto okButton = [] {
        wxWindow* ok = xinput::ShownModalDialog()->FindWindow(wxID_OK);
        const wxPoint p = ok ? xinput::Centre(ok) : wxPoint();
        return "mousemove " + Num(p.x) + " " + Num(p.y);
    };
    ASSERT_TRUE(b.ClickThen(b.ToolPoint(b.split->FormatBar(), ID_TABLE_INSERT, true),
                            {xinput::WhenMenuOpen("key --delay 80 Down Down Down Down Down Down Down Down Down Down Down Return"),
                             xinput::WhenDialogShown("key ctrl+a"), xinput::Now("type --delay 40 7"),
                             {[] { return xinput::ShownModalDialog()->FindWindow(wxID_OK) != nullptr; }, okButton},
                             xinput::Now("click 1")}));
    ASSERT_TRUE(b.Settled());
    EXPECT_TRUE(b.HtmlHas("border=\"7\"")) << b.Html();
    testshot::Shot(b.frame, "editorframe", "tables");

    // A picture from a file through our dialog.
    const fs::path png = b.dir / "pic.png";
    wxInitAllImageHandlers();
    wxImage image(4, 4);
    ASSERT_TRUE(image.SaveFile(png.string(), wxBITMAP_TYPE_PNG));
    b.SelectText(L"beta");
    ASSERT_TRUE(b.ClickThen(b.ToolPoint(b.split->FormatBar(), ID_INSERT_PICTURE),
                            {xinput::WhenDialogShown("type --delay 20 " + Quote(png.string())),
                             xinput::Now("key Return")}));
    EXPECT_TRUE(b.HtmlHas("<img")) << b.Html();
    // The page shows the book's own copy, which the project and every book
    // then carry; the user's file is not what the page points at.
    EXPECT_TRUE(b.HtmlHas("current_data/images/")) << b.Html();
    EXPECT_EQ(b.Html().find("pic.png"), std::string::npos) << b.Html();
    std::vector<fs::path> copies;
    for (const auto& e : fs::directory_iterator(b.dir / "current_data" / "images"))
        if (e.path().extension() == ".png")
            copies.push_back(e.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(fs::file_size(copies[0]), fs::file_size(png));
    EXPECT_TRUE(b.HtmlHas(copies[0].filename().string())) << b.Html();

    // A link over the selection; a script address is refused first.
    b.SelectText(L"gamma");
    const size_t promptsBefore = b.prompts.size();
    ASSERT_TRUE(b.ClickThen(b.ToolPoint(b.split->FormatBar(), ID_HYPERLINK),
                            {xinput::WhenDialogShown("key ctrl+a"), xinput::Now("type --delay 20 'javascript:alert(1)'"),
                             xinput::Now("key Return"),
                             // refused: the dialog asks again
                             {[&] { return b.prompts.size() > promptsBefore && xinput::ShownModalDialog(); },
                              [] { return std::string("key ctrl+a"); }},
                             xinput::Now("type --delay 20 'http://example.com/x'"), xinput::Now("key Return")}));
    EXPECT_TRUE(b.HtmlHas("href=\"http://example.com/x\"")) << b.Html();
    EXPECT_EQ(b.Html().find("javascript:"), std::string::npos);
    ASSERT_FALSE(b.prompts.empty());
    EXPECT_EQ(b.prompts.back().text, L"这种地址不能插入页面。");
    testshot::Shot(b.frame, "editorframe", "picture_link");
}

TEST(EditorFrame, DoubleClickOnTheSecondHitSelectsItInTheEditor)
{
    ASSERT_DISPLAY();
    FrameBook b;
    b.Select(1);
    ASSERT_TRUE(b.Settled());
    ASSERT_TRUE(b.ListHits(L"word"));
    CResultsBar* results = b.split->ResultsBar();
    const std::wstring text = results->Text();
    ASSERT_NE(text.find(L"pos:2,3.htm"), std::wstring::npos) << plat::WideToUtf8(text);
    // The line of the second hit, double-clicked.
    wxTextCtrl* edit = results->Edit();
    const long line = b.HitLine("pos:2,3.htm");
    ASSERT_GE(line, 0);
    b.DoubleClickLine(line);
    ASSERT_TRUE(xinput::WaitUntil([&] { return !b.split->HitPending(); }));
    EXPECT_EQ(b.engine->m_nCurrentEntryId, 3);
    EXPECT_EQ(b.engine->Catalogue().FirstSelected(), 3);
    // The second whole-word hit, in the page's own letters.
    EXPECT_EQ(b.editor().GetSelectedText(), L"WORD") << plat::WideToUtf8(results->CaretLine()) << " line " << line
                                                     << " of " << plat::WideToUtf8(text);
    testshot::Shot(b.frame, "editorframe", "search_hit");

    // The count line does nothing; typing does not change the list.
    EXPECT_FALSE(b.split->GotoHit(L"found items count: 3 in file - 3.htm"));
    edit->SetFocus();
    ASSERT_TRUE(RunSteps("xdotool type --delay 20 xyz; xdotool key Delete"));
    EXPECT_EQ(results->Text(), text);
}

TEST(EditorFrame, AHitIsScrolledIntoSightWhereverItStandsInALongPage)
{
    ASSERT_DISPLAY();
    FrameBook b;
    // Long pages whose text stands in the body itself: the hit near the
    // start of page 2, near the end of page 3.
    std::wstring lines;
    for (int i = 0; i < 300; ++i)
        lines += L"filler line " + std::to_wstring(i) + L"<br>";
    b.WritePage(2, L"<html><body>first needle here<br>" + lines + L"</body></html>");
    b.WritePage(3, L"<html><body>" + lines + L"last needle here<br>filler</body></html>");
    b.Select(1);
    ASSERT_TRUE(b.Settled());
    ASSERT_TRUE(b.ListHits(L"needle"));
    for (const char* page : {"2.htm", "3.htm"})
    {
        SCOPED_TRACE(page);
        const long line = b.HitLine(wxString("pos:1,") + page);
        ASSERT_GE(line, 0) << plat::WideToUtf8(b.split->ResultsBar()->Text());
        // The page's text (its scroll bars left out) as shown before.
        wxRect text = b.web()->GetScreenRect();
        text.SetSize(text.GetSize() - wxSize(24, 24));
        const wxImage before = xgrab::Grab(text);
        b.DoubleClickLine(line);
        ASSERT_TRUE(xinput::WaitUntil([&] { return !b.split->HitPending(); }));
        ASSERT_EQ(b.editor().GetSelectedText(), L"needle");
        // The selection's box lies inside the window.
        wxString box;
        ASSERT_TRUE(b.web()->RunScript(
            "(function(){var r=getSelection().getRangeAt(0).getBoundingClientRect();"
            "var v=document.compatMode==='BackCompat'?document.body:document.documentElement;"
            "return [Math.round(r.top),Math.round(r.bottom),v.clientHeight,Math.round(scrollY)].join(' ');})()",
            &box));
        long top = 0, bottom = 0, height = 0, scrolled = 0;
        ASSERT_EQ(sscanf(box.utf8_str(), "%ld %ld %ld %ld", &top, &bottom, &height, &scrolled), 4) << box;
        EXPECT_GE(top, 0) << box;
        EXPECT_LE(bottom, height) << box;
        if (std::string(page) == "2.htm")
            EXPECT_EQ(scrolled, 0) << "the start of the page stays in sight: " << box;
        else
            EXPECT_GT(scrolled, 0) << box;
        // The picture once the new place is painted: the text differs from
        // before and has stayed the same for a second (the page paints on
        // its own ticks).
        wxImage last;
        auto changed = std::chrono::steady_clock::now();
        const auto same = [](const wxImage& a, const wxImage& c)
        {
            return a.IsOk() && c.IsOk() && a.GetSize() == c.GetSize() &&
                   memcmp(a.GetData(), c.GetData(), static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
        };
        xinput::WaitUntil(
            [&]
            {
                const wxImage now = xgrab::Grab(text);
                if (!same(now, last))
                    changed = std::chrono::steady_clock::now();
                last = now;
                return !same(now, before) && std::chrono::steady_clock::now() - changed > std::chrono::seconds(1);
            },
            15000);
        testshot::Shot(b.frame, "editorframe", std::string("hit_") + page);
    }
}

TEST(EditorFrame, TheBarsFollowTheTab)
{
    ASSERT_DISPLAY();
    FrameBook b;
    b.Select(1);
    ASSERT_TRUE(b.Settled());
    const auto shown = [&](wxWindow* bar) { return bar->IsShownOnScreen(); };
    // At the start, the editor's tab: the ruler and the format bar.
    EXPECT_TRUE(shown(b.split->FormatBar()));
    EXPECT_TRUE(shown(b.split->Ruler()));
    EXPECT_FALSE(shown(b.split->AddressBar()));
    const struct
    {
        int tab;
        bool formatBars, addressBar;
    } steps[] = {
        {2, false, true}, {1, false, false}, {0, true, false}, {1, false, false}, {2, false, true}, {0, true, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "to tab " << step.tab);
        ASSERT_TRUE(xinput::ClickTab(b.split->Tabs(), step.tab));
        EXPECT_TRUE(xinput::WaitUntil(
            [&]
            {
                return shown(b.split->FormatBar()) == step.formatBars && shown(b.split->Ruler()) == step.formatBars &&
                       shown(b.split->AddressBar()) == step.addressBar;
            },
            10000))
            << "format bar " << shown(b.split->FormatBar()) << " ruler " << shown(b.split->Ruler())
            << " address bar " << shown(b.split->AddressBar());
        EXPECT_EQ(b.app.m_nEditorMode, step.tab);
        testshot::Shot(b.frame, "editorframe", "bars_tab" + std::to_string(step.tab));
    }
}

TEST(EditorFrame, RulerMarkersAndTabStopsFollowTheMouseOnly)
{
    ASSERT_DISPLAY();
    FrameBook b;
    b.Select(1);
    ASSERT_TRUE(b.Settled());
    CEditorRuler* ruler = b.split->Ruler();
    ASSERT_TRUE(xinput::WaitUntil([&] { return ruler->Model().Initialised(); }));
    const std::string before = b.Html();
    const RulerModel& model = ruler->Model();
    auto screen = [&](int twips, int y) {
        return ruler->ClientToScreen(wxPoint(ruler->DrawingOffset() + model.TwipsToPixels(twips),
                                             CEditorRuler::kTopBorder + y));
    };
    // A click on the strip sets a tab stop, snapped to a quarter centimetre.
    ASSERT_TRUE(xinput::Click(screen(1000, 3)));
    EXPECT_EQ(model.TabStops(), std::vector<int>{994});
    // The left indent's box drags the first-line indent along.
    ASSERT_TRUE(xinput::Drag(screen(0, 19), screen(1420, 19)));
    EXPECT_EQ(model.LeftIndent().position, 1420);
    EXPECT_EQ(model.FirstLineIndent().position, 1420);
    // The tab stop dragged off the ruler goes.
    ASSERT_TRUE(xinput::Drag(screen(994, 10), screen(994, 80)));
    EXPECT_TRUE(model.TabStops().empty());
    testshot::Shot(b.frame, "editorframe", "ruler");
    EXPECT_EQ(b.Html(), before) << "the ruler never changes the page";
}

TEST(EditorFrame, AddressesAreListedOnceAndTheCopyButtonHandsOverTheAddress)
{
    ASSERT_DISPLAY();
    FrameBook b;
    b.Select(1);
    ASSERT_TRUE(b.Settled());
    std::vector<std::wstring> copied;
    b.split->m_onCopyPage = [&](const std::wstring& address) { copied.push_back(address); };
    const std::string page = "http://book.example/2.htm";
    // The address bar shows with the web tab.
    ASSERT_TRUE(xinput::ClickTab(b.split->Tabs(), 2));
    wxComboBox* address = b.split->AddressCombo();
    ASSERT_TRUE(xinput::WaitUntil([&] { return address->IsShownOnScreen(); }));
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(xinput::Click(xinput::Centre(address)));
        ASSERT_TRUE(RunSteps("xdotool key ctrl+a; xdotool type --delay 20 " + Quote(page) + "; xdotool key Return"));
    }
    EXPECT_EQ(address->GetCount(), 1u) << "an address typed twice is listed once";
    // The typed address goes to the web view.
    EXPECT_TRUE(xinput::WaitUntil([&] { return b.split->Tabs()->Web()->Address() == plat::Utf8ToWide(page); }));
    ASSERT_TRUE(xinput::Click(b.ToolPoint(b.split->AddressBar(), ID_COPY_PAGE_TO_BOOK)));
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(plat::WideToUtf8(copied[0]), page);
    EXPECT_EQ(b.split->Tabs()->GetSelection(), 0) << "the editor tab, where the page's text goes in";
}

TEST(EditorFrame, RulerMovesWithTheWidePageScrolledSideways)
{
    ASSERT_DISPLAY();
    FrameBook b;
    ASSERT_TRUE(b.Open(4, L"<html><body><div style=\"width:4000px\">wide page left edge</div>"
                          L"<div>second</div></body></html>"));
    ASSERT_TRUE(b.HtmlHas("wide page")) << b.Html();
    CEditorRuler* ruler = b.split->Ruler();
    ASSERT_TRUE(xinput::WaitUntil([&] { return ruler->Model().Initialised(); }));
    const RulerModel& model = ruler->Model();
    const int unscrolled = ruler->DrawingOffset();
    EXPECT_EQ(ruler->ViewScroll(), 0);

    // The horizontal wheel over the page scrolls it to the right. A page
    // just drawn on a busy machine may not scroll yet, as it sometimes does
    // not for a user either, who turns the wheel again.
    const wxRect page = b.web()->GetScreenRect();
    const auto wheelUntil = [&](const char* button, const char* clicks, auto moved)
    {
        for (int turn = 0; turn < 10; ++turn)
        {
            if (!xinput::MoveTo({page.x + page.width / 2, page.y + page.height / 2}) ||
                !xinput::Run({"click", "--repeat", clicks, "--delay", "80", button}))
                return false;
            if (xinput::WaitUntil(moved, 10000))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(wheelUntil("7", "1", [&] { return b.editor().ScrollX() > 0; }))
        << "page " << b.editor().ScrollX() << " ruler " << ruler->ViewScroll();
    // The ruler follows the page wherever its scroll stands.
    const auto pageAt = [&] {
        wxString x;
        return b.web()->RunScript("String(Math.round(window.scrollX))", &x) ? wxAtoi(x) : -1;
    };
    EXPECT_TRUE(xinput::WaitUntil([&] { return ruler->ViewScroll() > 0 && ruler->ViewScroll() == b.editor().ScrollX(); }))
        << "page " << b.editor().ScrollX() << " ruler " << ruler->ViewScroll();
    // A wheel scroll may glide on for a while on a busy machine: the page is
    // put at a place of its own, which ends any glide, and the ruler follows.
    const int scrolled = 160;
    ASSERT_TRUE(b.web()->RunScript("window.scrollTo({left: 160, top: 0, behavior: 'instant'}); '1'"));
    ASSERT_TRUE(xinput::WaitUntil([&] {
        return pageAt() == scrolled && b.editor().ScrollX() == scrolled && ruler->ViewScroll() == scrolled;
    })) << "page " << pageAt() << " reported " << b.editor().ScrollX() << " ruler " << ruler->ViewScroll();
    wxString pageScroll;
    ASSERT_TRUE(b.web()->RunScript("String(Math.round(window.scrollX))", &pageScroll));
    EXPECT_EQ(pageScroll, wxString::Format("%d", scrolled)) << "the ruler has the page's own position";
    EXPECT_EQ(ruler->DrawingOffset(), unscrolled - scrolled);
    testshot::Shot(b.frame, "editorframe", "ruler_scrolled");

    // A click on the ruler sets the tab stop under the mouse in page terms:
    // the scrolled-away part counts.
    // (Taken where the press landed: on a busy machine the window's place on
    // the screen may be known a few pixels late.)
    const int at = 120;
    auto press = std::make_shared<int>(-1);
    const int& pressedAt = *press;
    ruler->Bind(wxEVT_LEFT_DOWN, [press](wxMouseEvent& e) {
        *press = e.GetX();
        e.Skip();
    });
    ASSERT_TRUE(xinput::Click(ruler->ClientToScreen(wxPoint(unscrolled + at, CEditorRuler::kTopBorder + 3))));
    ASSERT_TRUE(xinput::WaitUntil([&] { return pressedAt >= 0 && !model.TabStops().empty(); }));
    EXPECT_EQ(model.TabStops(), std::vector<int>{model.Snap(model.PixelsToTwips(pressedAt - unscrolled + scrolled))})
        << "pressed at " << pressedAt << " for " << unscrolled + at;

    // Back to the left edge: the ruler with it.
    EXPECT_TRUE(wheelUntil("6", "12", [&] { return b.editor().ScrollX() == 0 && ruler->ViewScroll() == 0; }))
        << "page " << b.editor().ScrollX() << " ruler " << ruler->ViewScroll();
    EXPECT_EQ(ruler->DrawingOffset(), unscrolled);
}

TEST(EditorFrame, CellPropertiesFromTheTableMenuChangeTheCaretsCell)
{
    ASSERT_DISPLAY();
    FrameBook b;
    ASSERT_TRUE(b.Open(4, L"<html><body><table border=\"1\"><tr>"
                          L"<td style=\"width: 120px; height: 30px\" bgcolor=\"#AABBCC\">first cell</td>"
                          L"<td>other cell</td></tr></table></body></html>"));
    ASSERT_TRUE(b.HtmlHas("first cell")) << b.Html();

    // What the dialog shows when it opens, taken while it runs.
    std::map<int, std::wstring> shown;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<CCellPropDlg*>(w); dlg && dlg->IsShown() && shown.empty())
                for (int id : {CCellPropDlg::ID_WIDTH, CCellPropDlg::ID_HEIGHT, CCellPropDlg::ID_BACKGROUND})
                    if (auto* edit = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id)))
                        shown[id] = edit->GetValue().ToStdWstring();
    });
    watch.Start(100);

    // 单元格属性 is the table menu's tenth entry. The width becomes 50%, the
    // height is emptied and the background typed anew; Enter is OK.
    b.SelectText(L"first");
    ASSERT_TRUE(b.ClickThen(b.ToolPoint(b.split->FormatBar(), ID_TABLE_INSERT, true),
                            {xinput::WhenMenuOpen("key --delay 80 Down Down Down Down Down Down Down Down Down Down Return"),
                             xinput::WhenDialogShown("key ctrl+a"), xinput::Now("type --delay 40 '50%'"),
                             xinput::Now("key Tab ctrl+a BackSpace Tab ctrl+a"),
                             xinput::Now("type --delay 40 '#ffcc00'"), xinput::Now("key Return")}));
    watch.Stop();
    EXPECT_EQ(b.split->LastTableCommand(), ID_TABLE_CELL_PROPERTIES);
    EXPECT_EQ(shown[CCellPropDlg::ID_WIDTH], L"120") << "shown without px";
    EXPECT_EQ(shown[CCellPropDlg::ID_HEIGHT], L"30");
    EXPECT_EQ(Lower(shown[CCellPropDlg::ID_BACKGROUND]), "#aabbcc");

    ASSERT_TRUE(b.Settled());
    std::map<std::string, std::wstring> cell;
    EXPECT_TRUE(xinput::WaitUntil([&] {
        cell = b.ElementInfo(L"TD");
        return cell["width"] == L"50%";
    })) << b.Html();
    EXPECT_EQ(cell["height"], L"") << "an emptied field clears the property";
    EXPECT_EQ(Lower(cell["bgcolor"]), "#ffcc00");
    EXPECT_NE(cell["text"].find(L"first cell"), std::wstring::npos);
    EXPECT_EQ(b.ElementInfo(L"TD", 1)["width"], L"") << "only the caret's cell changes";
    EXPECT_TRUE(b.prompts.empty());
    testshot::Shot(b.frame, "editorframe", "cell_properties");
}

TEST(EditorFrame, SizeBoxShowsTheCaretsSizeElseThePagesOwnDefault)
{
    ASSERT_DISPLAY();
    FrameBook b;
    wxComboBox* size = b.split->FormatBar()->FontSizeCombo();
    // No caret yet: the BODY rule of the page's own style sheet.
    ASSERT_TRUE(b.Open(4, L"<html><head><style>p { color: red } body { font-size: 13px }</style></head>"
                          L"<body><div>plain words</div><div><font size=\"5\">large words</font></div></body></html>"));
    ASSERT_TRUE(b.HtmlHas("large words")) << b.Html();
    EXPECT_TRUE(xinput::WaitUntil([&] { return size->GetValue() == "13"; })) << size->GetValue();
    // A word in a FONT of size 5, then a plain one.
    b.SelectText(L"large");
    EXPECT_TRUE(xinput::WaitUntil([&] { return size->GetValue() == "24"; })) << size->GetValue();
    b.SelectText(L"plain");
    EXPECT_TRUE(xinput::WaitUntil([&] { return size->GetValue() == "13"; })) << size->GetValue();
    // The next page's default is its own: none given, 16.
    ASSERT_TRUE(b.Open(5, L"<html><body><div>other page</div></body></html>"));
    ASSERT_TRUE(b.HtmlHas("other page")) << b.Html();
    EXPECT_TRUE(xinput::WaitUntil([&] { return size->GetValue() == "16"; })) << size->GetValue();
}

namespace
{
// The shown top-level window of `id` (the floating bars), or null.
wxWindow* ShownTopLevel(int id)
{
    for (wxWindow* w : wxTopLevelWindows)
        if (w->GetId() == id && w->IsShown())
            return w;
    return nullptr;
}

template <class T>
T* FindChild(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren())
    {
        if (auto* t = dynamic_cast<T*>(child))
            return t;
        if (T* deeper = FindChild<T>(child))
            return deeper;
    }
    return nullptr;
}

bool SamePixels(const wxBitmap& a, const wxBitmap& b)
{
    const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
    return x.GetSize() == y.GetSize() &&
           std::equal(x.GetData(), x.GetData() + 3 * x.GetWidth() * x.GetHeight(), y.GetData());
}
} // namespace

// The format bar's picture, link, alignment, list and text-style buttons show
// the desktop theme's icons; the colour menu and the table menu tear off as
// floating bars (1294 and 1293) that stay open while their colours and
// commands change the page.
TEST(EditorFrame, ThemeIconsAndTornOffColourAndTableBars)
{
    ASSERT_DISPLAY();
    FrameBook b;
    b.Select(1);
    ASSERT_TRUE(b.Settled());
    ASSERT_TRUE(b.HtmlHas("alpha"));
    CFormatBar* bar = b.split->FormatBar();
    const std::pair<int, const char*> icons[] = {
        {ID_BOLD, "format-text-bold"},          {ID_ITALIC, "format-text-italic"},
        {ID_UNDERLINE, "format-text-underline"}, {ID_ORDERED_LIST, "view-list-ordered-symbolic"},
        {ID_UNORDERED_LIST, "view-list-bullet-symbolic"}, {ID_ALIGN_LEFT, "format-justify-left"},
        {ID_ALIGN_CENTRE, "format-justify-center"}, {ID_ALIGN_RIGHT, "format-justify-right"},
        {ID_INSERT_PICTURE, "insert-image"},    {ID_HYPERLINK, "insert-link"},
        {ID_TABLE_INSERT, "view-grid-symbolic"},
    };
    for (const auto& [id, name] : icons)
    {
        SCOPED_TRACE(name);
        const wxBitmap theme = wxArtProvider::GetBitmap(name, wxART_TOOLBAR, wxSize(16, 16));
        ASSERT_TRUE(theme.IsOk()) << "the icon theme lacks it";
        wxAuiToolBarItem* tool = bar->FindTool(plat::ui::WxCommandId(id));
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(SamePixels(tool->GetBitmapBundle().GetBitmap(wxDefaultSize), theme));
    }
    testshot::Shot(bar, "editorframe", "format_bar_icons");

    // The colour menu's tear-off strip: the colours in a floating bar.
    b.SelectText(L"beta");
    ASSERT_TRUE(b.ClickTool(ID_TEXT_COLOUR, true));
    CColourPopup* popup = nullptr;
    ASSERT_TRUE(xinput::WaitUntil([&] {
        for (wxWindow* child : bar->GetChildren())
            if (auto* p = dynamic_cast<CColourPopup*>(child); p && p->IsShown())
                popup = p;
        return popup != nullptr;
    }));
    ASSERT_TRUE(popup->TearOffStrip()->IsShown());
    ASSERT_TRUE(xinput::Click(xinput::Centre(popup->TearOffStrip())));
    ASSERT_TRUE(xinput::WaitUntil([] { return ShownTopLevel(CFormatBar::kColourBarId) != nullptr; }))
        << "no floating colour bar";
    wxWindow* colours = ShownTopLevel(CFormatBar::kColourBarId);
    ASSERT_TRUE(xinput::WaitShown(colours));
    EXPECT_FALSE(popup->IsShown());
    CColourPanel* panel = FindChild<CColourPanel>(colours);
    ASSERT_NE(panel, nullptr);
    // Selecting in the page gives the editor the focus, which raises its
    // frame; with no window manager here to keep the tool window above its
    // frame, the user brings it up again.
    auto bringUp = [](wxWindow* w) {
        w->Raise();
        xinput::Deliver();
    };
    auto clickColour = [&](int index) {
        bringUp(colours);
        const wxRect r = panel->CellRect(index);
        return xinput::Click(panel->Grid()->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2)));
    };
    b.SelectText(L"beta");
    ASSERT_TRUE(clickColour(16)); // Red
    EXPECT_TRUE(b.HtmlHas("#ff0000")) << b.Html();
    b.SelectText(L"gamma");
    ASSERT_TRUE(clickColour(11)); // Green
    EXPECT_TRUE(b.HtmlHas("#009300")) << b.Html();
    EXPECT_TRUE(colours->IsShown()) << "the floating bar stays open";
    testshot::Shot(colours, "editorframe", "colour_bar_1294");

    // The table menu's tear-off item (its last): the table commands in a
    // floating bar.
    b.SelectText(L"third");
    ASSERT_TRUE(b.ClickThen(b.ToolPoint(bar, ID_TABLE_INSERT, true),
                            {xinput::WhenMenuOpen("key --delay 80 Up Return")}));
    ASSERT_TRUE(xinput::WaitUntil([] { return ShownTopLevel(CFormatBar::kTableBarId) != nullptr; }))
        << "no floating table bar";
    wxWindow* tables = ShownTopLevel(CFormatBar::kTableBarId);
    ASSERT_TRUE(xinput::WaitShown(tables));
    wxWindow* insert = tables->FindWindow(plat::ui::WxCommandId(ID_TABLE_INSERT));
    ASSERT_NE(insert, nullptr);
    // Below its button, but whole on the screen: the bar is wider than the
    // room right of the button.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_TRUE(screen.Contains(tables->GetScreenRect()))
        << tables->GetScreenRect().x << "," << tables->GetScreenRect().y << " "
        << tables->GetScreenRect().width << "x" << tables->GetScreenRect().height;
    EXPECT_TRUE(screen.Contains(colours->GetScreenRect()));
    testshot::Shot(tables, "editorframe", "table_bar_1293");
    b.SelectText(L"third");
    bringUp(tables);
    ASSERT_TRUE(xinput::Click(xinput::Centre(insert)));
    EXPECT_TRUE(b.HtmlHas("bordercolor=\"#0033ff\"")) << b.Html();
    EXPECT_TRUE(tables->IsShown());

    // The bar's buttons show the last table command pressed, and only that
    // one, as the menu checks its item.
    auto pressed = [&](int id) {
        auto* button = dynamic_cast<wxToggleButton*>(tables->FindWindow(plat::ui::WxCommandId(id)));
        return button && button->GetValue();
    };
    auto onlyPressed = [&](int id) {
        for (const TableMenuItem& item : kTableMenu)
            if (pressed(item.id) != (item.id == id))
                return false;
        return true;
    };
    EXPECT_TRUE(xinput::WaitUntil([&] { return onlyPressed(ID_TABLE_INSERT); }));
    ASSERT_TRUE(b.Settled());
    const int cells = b.Count("<td");
    wxWindow* rowBelow = tables->FindWindow(plat::ui::WxCommandId(ID_TABLE_ROW_BELOW));
    ASSERT_NE(rowBelow, nullptr);
    bringUp(tables);
    ASSERT_TRUE(xinput::Click(xinput::Centre(rowBelow))); // the caret is in the new table's first cell
    ASSERT_TRUE(b.Settled());
    EXPECT_TRUE(xinput::WaitUntil([&] { return b.Count("<td") == cells + 3; })) << b.Html();
    EXPECT_TRUE(xinput::WaitUntil([&] { return onlyPressed(ID_TABLE_ROW_BELOW); }));
    testshot::Shot(tables, "editorframe", "table_bar_1293_row_below_pressed");
}

namespace
{

// The page file of entry `id` as text.
std::wstring ReadPageFile(FrameBook& b, int id)
{
    const std::string bytes = ReadBytes(b.dir / "current_data" / (std::to_string(id) + ".htm"));
    return bytes.size() < 2 ? std::wstring() : plat::Utf16BytesToWide(bytes.substr(2), false);
}

size_t Occurrences(const std::wstring& text, const std::wstring& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// An edit in either editable tab, then every sequence of three tab changes
// by mouse: the edit is in the view that ends up showing the page, and in
// the page file once the page is saved (a change of entry saves it).
TEST(EditorFrame, EveryThreeTabChangesAfterAnEditKeepIt)
{
    ASSERT_DISPLAY();
    FrameBook b;
    CTabbedViewView* tabs = b.split->Tabs();
    const char* names[] = {"editor", "source", "web"};
    int run = 0;
    for (int start : {0, 1})
        for (int choice = 0; choice < 8; ++choice)
        {
            // Each step goes to one of the two other tabs.
            std::vector<int> steps;
            std::string trace = names[start];
            for (int step = 0, at = start; step < 3; ++step)
            {
                const int first = at == 0 ? 1 : 0;
                const int second = at == 2 ? 1 : 2;
                at = (choice >> step) & 1 ? second : first;
                steps.push_back(at);
                trace += std::string(" > ") + names[at];
            }
            SCOPED_TRACE(trace);
            // A fresh page 1 in the editor, from the editor tab.
            if (tabs->GetSelection() != 0)
            {
                ASSERT_TRUE(xinput::ClickTab(tabs, 0));
            }
            b.Select(2);
            ASSERT_TRUE(b.HtmlHas("no hit"));
            b.WritePage(1, L"<html><body><div>start line</div></body></html>");
            b.Select(1);
            ASSERT_TRUE(b.Settled());
            ASSERT_TRUE(b.HtmlHas("start line")) << b.Html();
            const std::string word = "typed" + std::to_string(++run);
            const std::wstring wide = plat::Utf8ToWide(word);

            if (start == 0)
            {
                // At the end of the page's line, typed as a user types.
                ASSERT_EQ(b.ClickFirstLine(), "");
                ASSERT_TRUE(xinput::Key("End"));
                ASSERT_TRUE(xinput::Type(" " + word));
                ASSERT_TRUE(b.HtmlHas(word)) << b.Html();
            }
            else
            {
                ASSERT_TRUE(xinput::ClickTab(tabs, 1));
                CSourceView* source = tabs->Source();
                const long at = source->GetValue().Find("start line");
                ASSERT_NE(at, wxNOT_FOUND) << source->GetValue();
                ASSERT_TRUE(xinput::Click(xinput::Centre(source)));
                source->SetInsertionPoint(at + 10);
                xinput::Deliver();
                ASSERT_TRUE(xinput::Type(" " + word));
                ASSERT_TRUE(xinput::WaitUntil([&] { return source->GetValue().Find(word) != wxNOT_FOUND; }))
                    << source->GetValue();
            }
            for (int tab : steps)
            {
                ASSERT_TRUE(xinput::ClickTab(tabs, tab));
                if (tab == 0)
                {
                    ASSERT_TRUE(b.Settled());
                }
            }
            // The view that shows the page holds the edit.
            if (steps.back() == 0)
            {
                EXPECT_TRUE(b.HtmlHas(word)) << b.Html();
            }
            else if (steps.back() == 1)
            {
                EXPECT_EQ(Occurrences(tabs->Source()->GetText(), wide), 1u)
                    << plat::WideToUtf8(tabs->Source()->GetText());
            }
            else
            {
                // The web tab shows: a make or a save now reads the page file.
                const std::wstring file = ReadPageFile(b, 1);
                EXPECT_EQ(Occurrences(file, wide), 1u) << plat::WideToUtf8(file);
            }
            // Saved with the page: back in the editor, another entry.
            if (tabs->GetSelection() != 0)
            {
                ASSERT_TRUE(xinput::ClickTab(tabs, 0));
            }
            ASSERT_TRUE(b.Settled());
            EXPECT_TRUE(b.HtmlHas(word)) << b.Html();
            b.Select(2);
            ASSERT_TRUE(b.HtmlHas("no hit"));
            const std::wstring file = ReadPageFile(b, 1);
            EXPECT_EQ(Occurrences(file, wide), 1u) << plat::WideToUtf8(file);
            EXPECT_EQ(Occurrences(file, L"start line"), 1u) << plat::WideToUtf8(file);
        }
    testshot::Shot(b.frame, "editorframe", "tab_sequences");
}

// As in an office suite: after a click on a format-bar button, or a choice
// in its font and size boxes, the keys go on into the page.
TEST(EditorFrame, KeysGoToThePageAfterAFormatBarButtonOrABoxChoice)
{
    ASSERT_DISPLAY();
    FrameBook b;
    b.Select(2);
    ASSERT_TRUE(b.Settled());
    ASSERT_TRUE(b.HtmlHas("no hit")) << b.Html();
    ASSERT_EQ(b.ClickFirstLine(), "");
    ASSERT_TRUE(xinput::Key("End"));
    ASSERT_TRUE(xinput::Key("Return"));
    ASSERT_TRUE(xinput::Type("first"));
    ASSERT_TRUE(b.HtmlHas("first")) << b.Html();

    // A button: bold over the line typed, then End and more text.
    ASSERT_TRUE(xinput::Key("shift+Home"));
    ASSERT_TRUE(b.ClickTool(ID_BOLD));
    ASSERT_TRUE(b.HtmlHas("<b>first</b>")) << b.Html();
    ASSERT_TRUE(xinput::Key("End"));
    ASSERT_TRUE(xinput::Type("second"));
    EXPECT_TRUE(b.HtmlHas("second")) << b.Html();
    // Nothing is left selected for a paste to replace.
    EXPECT_TRUE(b.HtmlHas("first")) << b.Html();
    testshot::Shot(b.frame, "editorframe", "keys_after_bold");

    // A size chosen from the size box's list, then text typed.
    wxComboBox* size = b.split->FormatBar()->FontSizeCombo();
    ASSERT_TRUE(xinput::Key("shift+Home"));
    const wxRect box = size->GetScreenRect();
    ASSERT_TRUE(b.ClickThen(wxPoint(box.GetRight() - 6, box.y + box.height / 2),
                            {xinput::WhenMenuOpen("key --delay 80 Down Down Return")}));
    ASSERT_TRUE(xinput::WaitUntil([&] { return b.Html().find("font-size") != std::string::npos; })) << b.Html();
    ASSERT_TRUE(xinput::Key("End"));
    ASSERT_TRUE(xinput::Type("third"));
    EXPECT_TRUE(b.HtmlHas("third")) << b.Html();

    // A font name typed into the name box and taken with Return.
    wxComboBox* name = b.split->FormatBar()->FontNameCombo();
    ASSERT_TRUE(xinput::Key("shift+Home"));
    ASSERT_TRUE(xinput::Click(xinput::Centre(name)));
    ASSERT_TRUE(RunSteps("xdotool key ctrl+a; xdotool type --delay 40 Serif; xdotool key Return"));
    ASSERT_TRUE(b.HtmlHas("face=\"serif\"")) << b.Html();
    ASSERT_TRUE(xinput::Key("End"));
    ASSERT_TRUE(xinput::Type("fourth"));
    EXPECT_TRUE(b.HtmlHas("fourth")) << b.Html();
    EXPECT_EQ(name->GetValue().Find("fourth"), wxNOT_FOUND);
    testshot::Shot(b.frame, "editorframe", "keys_after_boxes");
}

// The block-format button is offered only while the page can take a block
// format at its caret: a page just switched to has no caret in it, and a
// click into its text gives it one.
TEST(EditorFrame, BlockFormatButtonFollowsWhetherThePageTakesABlockFormat)
{
    ASSERT_DISPLAY();
    FrameBook b;
    const int button = plat::ui::WxCommandId(ID_BLOCK_FORMAT);
    b.Select(1);
    ASSERT_TRUE(b.Settled());
    ASSERT_TRUE(b.HtmlHas("alpha beta")) << b.Html();
    EXPECT_FALSE(b.split->FormatBar()->GetToolEnabled(button));
    b.SelectText(L"alpha");
    ASSERT_TRUE(xinput::WaitUntil([&] { return b.split->FormatBar()->HasBlockFormats(); }));
    EXPECT_TRUE(xinput::WaitUntil([&] { return b.split->FormatBar()->GetToolEnabled(button); }));

    // Another page: nothing of it is selected yet.
    b.Select(2);
    ASSERT_TRUE(b.Settled());
    ASSERT_TRUE(b.HtmlHas("no hit on this page")) << b.Html();
    EXPECT_TRUE(xinput::WaitUntil([&] { return !b.split->FormatBar()->GetToolEnabled(button); }));

    // A click into its text puts the caret there.
    const wxRect page = b.web()->GetScreenRect();
    ASSERT_TRUE(xinput::Click(wxPoint(page.x + 30, page.y + 12)));
    EXPECT_TRUE(xinput::WaitUntil([&] { return b.split->FormatBar()->GetToolEnabled(button); }));
}
