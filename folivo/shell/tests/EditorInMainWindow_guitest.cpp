// The editor inside the program's main window, with its menus, accelerators
// and wait window, as a user meets it with real X input: Word content pasted
// with Ctrl+V (the converter runs behind the wait window; a user who clicks
// its 取消 on a huge paste gets nothing inserted and goes on typing in the
// page), Tab and Shift+Tab in a table, and the page drawn whole again
// where a dialog was.
#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/tests/views/EditorPageInput.h"
#include "folivo/shell/tests/MainFrameFixture.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "folivo/editor/frame/EditorRuler.h"
#include "folivo/editor/frame/FormatBar.h"
#include "folivo/editor/frame/FrameCommands.h"
#include "folivo/editor/frame/SplitFrame.h"
#include "folivo/engine/CommandIds.h"
#include "folivo/engine/TextFiles.h"
#include "folivo/shell/SplashDlg.h"
#include "folivo/shell/WebDrawing.h"
#include "folivo/shell/WebView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include <sys/wait.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/timer.h>
#include <wx/webview.h>

// Last: the X headers define names that others use.
#include "folivo/shell/tests/PrintDialogInput.h"
#include "testsupport/ScreenGrab.h"

using namespace folivo;
using wxtest::Pump;

namespace
{

struct EditorInMainWindow : mainframe::MainFrameTest
{
    EditorInMainWindow() : MainFrameTest("editorinmain") {}

    void SetUp() override
    {
        ASSERT_DISPLAY();
        // As the program does at its start, before the first web view.
        DrawWebViewsWithoutCompositing();
        MainFrameTest::SetUp();
        RecordPrompts();
        ASSERT_TRUE(OpenFrame());
        const std::wstring entry = L"第一章-|http://book.example/1.htm";
        frame->Messages().Dispatch(AddEntryMsg{.text = entry});
        WriteFile(dir / "current_data" / "1.htm",
                  "\xFF\xFE" + plat::WideToUtf16Bytes(L"<html><body><div>第一页 first</div></body></html>"));
        ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_EDITOR));
        CBookEngine& engine = frame->EngineHost().Engine();
        engine.Catalogue().SelectEntryItem(1);
        engine.SwitchToSelectedEntry(0);
        ASSERT_TRUE(xinput::WaitUntil(
            [&] { return Editor().IsShownOnScreen() && Editor().Settled() && Shows(L"第一页"); },
            60000));
    }

    CHtmlEditor& Editor() { return *frame->FindViewOf<CHtmlEditor>(); }
    bool Shows(const std::wstring& text)
    {
        return Editor().GetBodyText().find(text) != std::wstring::npos;
    }
    void PutRtfOnClipboard(const std::string& rtf)
    {
        auto* data = new wxCustomDataObject(wxDataFormat("text/rtf"));
        data->SetData(rtf.size(), rtf.data());
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->Clear();
        wxTheClipboard->SetData(data);
        wxTheClipboard->Close();
        Pump();
    }
    // A page with coloured text, a coloured table and grounds, and no caret.
    static std::string ColouredPage()
    {
        return "<h2 style=\"color:#a00000\">第二章 颜色与表格</h2>"
               "<p style=\"background:#ffe080\">一段有底色的文字 some text on a yellow ground.</p>"
               "<table border=1 style=\"background:#d0e8ff\"><tr><td>甲</td><td style=\"color:blue\">乙</td></tr>"
               "<tr><td style=\"background:#80c080\">丙</td><td>丁</td></tr></table>"
               "<p style=\"color:green;font-size:28px\">绿色的大字 large green words</p>"
               "<style>body { caret-color: transparent; }</style>";
    }
    void ExpectWholeWhereDialogsWere(wxWindow* view);
    std::string PageScript(const char* script)
    {
        wxString out;
        Editor().WebView()->RunScript(script, &out);
        return out.ToStdString(wxConvUTF8);
    }
    // Clicks into the page's first line, waits until the page is ready for
    // keys there, and puts the caret at the line's end with End.
    void ClickIntoPage()
    {
        PageScript("getSelection().removeAllRanges(); 1");
        const wxPoint at = Editor().WebView()->GetScreenPosition();
        ASSERT_EQ(editortest::ClickReadyForKeys(Editor(), wxPoint(at.x + 300, at.y + 12),
                                                "getSelection().rangeCount ? '1' : '0'"),
                  "");
        ASSERT_TRUE(xinput::Key("End"));
        ASSERT_TRUE(xinput::WaitUntil(
            [&]
            {
                return PageScript("(function(){var s=getSelection();if(!s.rangeCount||!s.isCollapsed)return 'no';"
                                  "var n=s.focusNode;return s.focusOffset==(n.nodeType==3?n.length:"
                                  "n.childNodes.length)?'yes':'no';})()") == "yes";
            }))
            << "the caret never reached the line's end";
    }
};

} // namespace

TEST_F(EditorInMainWindow, CtrlVPutsWordContentIntoThePage)
{
    PutRtfOnClipboard("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}"
                      "\\pard\\plain \\'d5\\'b3\\'cc\\'f9 word {\\b bold}\\par}");
    ClickIntoPage();
    ASSERT_TRUE(xinput::Key("ctrl+v"));
    ASSERT_TRUE(xinput::WaitUntil([&] { return Shows(L"粘贴 word bold"); }))
        << plat::WideToUtf8(Editor().GetBodyText());
    EXPECT_TRUE(Shows(L"第一页")) << "inserted at the caret, not over the page";
    EXPECT_EQ(CurrentWaitWindow(), nullptr);
    EXPECT_TRUE(frame->IsEnabled());
}

// Ctrl+P in the editor opens the print dialog for its page (Escape: nothing
// printed, nothing said).
TEST_F(EditorInMainWindow, CtrlPOpensThePrintDialogForThePage)
{
    // No printer of this machine takes part.
    setenv("GTK_PRINT_BACKENDS", "file", 1);
    ClickIntoPage();
    {
        printinput::KeysToThePrintDialog user("Escape");
        ASSERT_TRUE(xinput::Key("ctrl+p"));
        ASSERT_TRUE(xinput::WaitUntil([&] { return user.user > 0; })) << "the print dialog did not come";
    }
    xinput::Deliver();
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(frame->IsEnabled());
}

// A project opened and closed again without a change asks nothing, though
// the editor writes the shown page its own way (lower-case tags, the style
// sheet's link made absolute, margins on the body); a letter typed into the
// page asks, and the letter is kept.
struct OpenedProject : EditorInMainWindow
{
    int asked = 0;
    std::filesystem::path page;

    void SetUp() override
    {
        EditorInMainWindow::SetUp();
        const std::wstring kAskSave = L"要先保存目前内容进书籍工程(*.fvb文件)吗？";
        SetTipPrompter(
            [this, kAskSave](wxWindow*, const std::wstring& text, int, int& noRemind)
            {
                noRemind = 0;
                asked += text == kAskSave;
                return text == kAskSave ? static_cast<int>(plat::ui::IDNO) : static_cast<int>(plat::ui::IDOK);
            });
        page = dir / "current_data" / "1.htm";
        WriteFile(page, "\xFF\xFE" + plat::WideToUtf16Bytes(
                                         L"<HTML><HEAD><LINK href=\"style.css\" rel=stylesheet type=text/css></HEAD>"
                                         L"<BODY><P>第二页 second</P></BODY></HTML>"));
        CBookEngine& engine = frame->EngineHost().Engine();
        const auto project = dir / "书.fvb";
        ASSERT_TRUE(engine.SaveProjectArchive(plat::FromFsPath(project), L"书.fvb"));
        ASSERT_TRUE(frame->OpenProject(plat::FromFsPath(project)));
        engine.Catalogue().SelectEntryItem(1);
        engine.SwitchToSelectedEntry(0);
        ASSERT_TRUE(xinput::WaitUntil(
            [&] { return Editor().Settled() && Shows(L"第二页") && !CurrentWaitWindow() && frame->IsEnabled(); },
            60000));
    }
    void TearDown() override
    {
        SetTipPrompter(nullptr);
        EditorInMainWindow::TearDown();
    }
    std::string ReadPage()
    {
        std::ifstream in(page, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Quit()
    {
        bool destroyed = false;
        frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == frame)
                destroyed = true;
            e.Skip();
        });
        frame->Close(false);
        ASSERT_TRUE(xinput::WaitUntil([&] { return destroyed; }));
        frame = nullptr;
    }
};

TEST_F(OpenedProject, QuittingWithoutAChangeAsksNothing)
{
    const std::string before = ReadPage();
    Quit();
    EXPECT_EQ(asked, 0) << "nothing was changed";
    EXPECT_EQ(ReadPage(), before) << "the page file stays as the project has it";
}

TEST_F(OpenedProject, QuittingAfterALetterTypedAsksAndKeepsTheLetter)
{
    ClickIntoPage();
    ASSERT_TRUE(xinput::Type("Q"));
    ASSERT_TRUE(xinput::WaitUntil([&] { return Shows(L"Q"); })) << plat::WideToUtf8(Editor().GetBodyText());
    Quit();
    EXPECT_EQ(asked, 1) << "a letter was typed";
    EXPECT_NE(plat::Utf16BytesToWide(ReadPage().substr(2), false).find(L"Q"), std::wstring::npos)
        << "the letter is in the page file";
}

// A page written elsewhere in UTF-8 that says so in its META is shown as
// UTF-8 after a move to it from another entry, not as GBK; a letter typed
// there and a move back save the page with its Chinese text and the letter.
TEST_F(EditorInMainWindow, AUtf8PageIsShownAndSavedAsUtf8AfterASwitch)
{
    frame->Messages().Dispatch(AddEntryMsg{.text = L"第二章-|http://book.example/2.htm"});
    const std::filesystem::path second = dir / "current_data" / "2.htm";
    WriteFile(second, "<html><head><meta charset=\"utf-8\"></head><body><div>第二页 中文内容"
                      "</div></body></html>");
    CBookEngine& engine = frame->EngineHost().Engine();
    engine.Catalogue().SelectEntryItem(2);
    engine.SwitchToSelectedEntry(0);
    ASSERT_TRUE(xinput::WaitUntil([&] { return Editor().Settled() && Shows(L"第二页 中文内容"); },
                                  60000))
        << plat::WideToUtf8(Editor().GetBodyText());
    ClickIntoPage();
    ASSERT_TRUE(xinput::Type("Q"));
    ASSERT_TRUE(xinput::WaitUntil([&] { return Shows(L"中文内容Q"); }))
        << plat::WideToUtf8(Editor().GetBodyText());
    engine.Catalogue().SelectEntryItem(1);
    engine.SwitchToSelectedEntry(0);
    ASSERT_TRUE(xinput::WaitUntil([&] { return Editor().Settled() && Shows(L"第一页"); }, 60000));
    std::wstring saved;
    ASSERT_TRUE(engine::ReadPageFile(second, &saved));
    EXPECT_NE(saved.find(L"第二页 中文内容Q"), std::wstring::npos) << plat::WideToUtf8(saved);
}

// At the window's default width the format bar ends inside the editor, and
// the buttons that do not fit are behind its overflow button: a click there
// opens their menu, and the rule chosen from it (enabled, though the main
// frame does not know the command) goes into the page.
TEST_F(EditorInMainWindow, TheFormatBarsOverflowReachesTheButtonsCutOff)
{
    CSplitFrame* split = nullptr;
    for (wxWindow* w = &Editor(); w && !split; w = w->GetParent())
        split = dynamic_cast<CSplitFrame*>(w);
    ASSERT_NE(split, nullptr);
    CFormatBar* bar = split->FormatBar();
    ASSERT_TRUE(xinput::WaitUntil(
        [&] { return bar->GetScreenRect().GetRight() <= split->GetScreenRect().GetRight(); }))
        << bar->GetScreenRect().GetRight() << " > " << split->GetScreenRect().GetRight();
    ASSERT_FALSE(bar->GetToolFitsByIndex(bar->GetToolIndex(plat::ui::WxCommandId(ID_INSERT_RULE))))
        << "the rule button, the bar's last, is cut off at this width";
    ASSERT_TRUE(bar->GetOverflowVisible());

    ClickIntoPage();
    ASSERT_EQ(PageScript("document.getElementsByTagName('hr').length"), "0");
    // The overflow button is the bar's right end; its menu lists the buttons
    // cut off in the bar's order, and Up, with nothing chosen yet, comes to
    // its last item: the rule. The frame's own menus disable commands the
    // frame does not know; this menu's commands are the editor's.
    std::vector<int> chosen;
    split->Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
        chosen.push_back(plat::ui::CommandIdOf(e.GetId()));
        e.Skip();
    });
    const int overflow = bar->GetArtProvider()->GetElementSize(wxAUI_TBART_OVERFLOW_SIZE);
    const wxPoint at = bar->ClientToScreen(
        wxPoint(bar->GetClientSize().x - overflow / 2, bar->GetClientSize().y / 2));
    ASSERT_TRUE(xinput::RunModalSteps({xinput::Now("mousemove " + xinput::Num(at.x) + " " + xinput::Num(at.y)),
                                       xinput::Now("click 1"), xinput::WhenMenuOpen("key --delay 120 Up Return")}))
        << "the overflow menu opened and took the keys";
    EXPECT_EQ(chosen, std::vector<int>{ID_INSERT_RULE}) << "the menu's last item, the rule, can be chosen";
    EXPECT_TRUE(xinput::WaitUntil([&] { return PageScript("document.getElementsByTagName('hr').length") == "1"; }))
        << plat::WideToUtf8(Editor().GetBodyHtml());
    EXPECT_TRUE(Shows(L"第一页")) << "the rule goes in at the caret";
}

// Half a million paragraphs take Rtfmill many seconds: 取消 is clicked as
// soon as the wait window shows, nothing is inserted, and the keys typed
// next reach the page.
TEST_F(EditorInMainWindow, CancelOnAHugePasteInsertsNothing)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
    for (int i = 0; i < 500000; ++i)
        rtf += "\\pard paragraph " + std::to_string(i) + "\\par\n";
    PutRtfOnClipboard(rtf + "}");
    ClickIntoPage();

    bool sawWaitWindow = false;
    std::unique_ptr<xinput::ModalSteps> user;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   CSplashDlg* wait = CurrentWaitWindow();
                   if (sawWaitWindow || !wait || !wait->IsShown() || !wait->Painted())
                       return;
                   sawWaitWindow = true;
                   const wxPoint p = xinput::Centre(wait->FindWindow(wxID_CANCEL));
                   user = std::make_unique<xinput::ModalSteps>(xinput::ClickSteps(p));
               });
    watch.Start(100);
    // The paste runs inside this key's handling; the timer fires meanwhile.
    ASSERT_TRUE(xinput::Key("ctrl+v"));
    ASSERT_TRUE(xinput::WaitUntil([&] { return sawWaitWindow && !CurrentWaitWindow(); }, 120000));
    watch.Stop();
    ASSERT_TRUE(user);
    EXPECT_TRUE(xinput::WaitUntil([&] { return user->Sent() || user->Failed(); }) && !user->Failed());
    xinput::Deliver();
    EXPECT_EQ(std::filesystem::file_size(dir / "html_doc.rtf"), rtf.size() + 1)
        << "the converter was given the clipboard's document";

    // The page takes the next keys; the paste added nothing before them.
    ASSERT_TRUE(xinput::Type("Q"));
    ASSERT_TRUE(xinput::WaitUntil([&] { return Shows(L"Q"); }))
        << plat::WideToUtf8(Editor().GetBodyText());
    EXPECT_FALSE(Shows(L"paragraph"));
    EXPECT_TRUE(Shows(L"第一页 firstQ")) << plat::WideToUtf8(Editor().GetBodyText());
    EXPECT_TRUE(frame->IsEnabled());
}

// Tab and Shift+Tab move between a table's cells and select the text there;
// the main window's own keyboard navigation does not take them.
TEST_F(EditorInMainWindow, TabAndShiftTabMoveBetweenTableCells)
{
    ClickIntoPage();
    wxString ignored;
    Editor().WebView()->RunScript(
        "document.body.innerHTML = '<table border=1><tr><td>a</td><td>b</td></tr>"
        "<tr><td>c</td><td>d</td></tr></table>';"
        "var r = document.createRange(); r.setStart(document.querySelectorAll('td')[2].firstChild, 1);"
        "r.collapse(true); getSelection().removeAllRanges(); getSelection().addRange(r); 1",
        &ignored);
    auto cells = [&]
    {
        wxString out;
        Editor().WebView()->RunScript("Array.prototype.map.call(document.querySelectorAll('td'),"
                                      "function (c) { return c.innerHTML; }).join('|')",
                                      &out);
        return out.ToStdWstring();
    };
    // Where the selection is: "<cell index>:<selected text>".
    auto selected = [&]
    {
        wxString out;
        Editor().WebView()->RunScript(
            "(function(){var s=getSelection();if(!s.rangeCount)return 'none';var e=s.anchorNode;"
            "while(e&&e.nodeName!='TD')e=e.parentNode;"
            "return Array.prototype.indexOf.call(document.querySelectorAll('td'),e)+':'+String(s)+"
            "(document.hasFocus()?'':' (page without focus)');})()",
            &out);
        return out.ToStdString(wxConvUTF8);
    };
    ASSERT_TRUE(xinput::WaitUntil([&] { return selected() == "2:"; })) << selected();
    ASSERT_TRUE(xinput::Key("shift+Tab"));
    ASSERT_TRUE(xinput::WaitUntil([&] { return selected() == "1:b"; }))
        << selected() << "; focus on "
        << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetClassInfo()->GetClassName() : L"nothing");
    ASSERT_TRUE(xinput::Type("B"));
    ASSERT_TRUE(xinput::WaitUntil([&] { return cells() == L"a|B|c|d"; }))
        << plat::WideToUtf8(cells());
    ASSERT_TRUE(xinput::Key("shift+Tab"));
    ASSERT_TRUE(xinput::Type("A"));
    ASSERT_TRUE(xinput::WaitUntil([&] { return cells() == L"A|B|c|d"; }))
        << plat::WideToUtf8(cells());
    ASSERT_TRUE(xinput::Key("Tab"));
    ASSERT_TRUE(xinput::Key("Tab"));
    ASSERT_TRUE(xinput::Type("C"));
    EXPECT_TRUE(xinput::WaitUntil([&] { return cells() == L"A|B|C|d"; }))
        << plat::WideToUtf8(cells());
}

// The window made as large as the screen and back, as maximising does it
// (the X server resizes it; the test display has no desktop to maximise
// with): the ruler's page follows the editor view's width each time.
TEST_F(EditorInMainWindow, TheRulerFollowsTheWindowsNewSize)
{
    auto* ruler = dynamic_cast<CEditorRuler*>(wxWindow::FindWindowByName("Ruler", frame));
    ASSERT_NE(ruler, nullptr);
    wxWindow* view = Editor().WebView();
    auto laidOutFor = [&](int width)
    { return ruler->Model().Initialised() && ruler->Model().TextWidth() == 13040 - width; };
    ASSERT_TRUE(xinput::WaitUntil([&] { return laidOutFor(view->GetClientSize().x); }));
    const int before = view->GetClientSize().x;
    frame->SetTitle("EditorInMainWindow ruler");
    xinput::Deliver();
    for (const char* size : {"1270 1000", "1000 700"})
    {
        SCOPED_TRACE(size);
        const int from = view->GetClientSize().x;
        ASSERT_TRUE(xinput::Send(std::string("search --name \"EditorInMainWindow ruler\" windowsize %@ ") + size));
        ASSERT_TRUE(xinput::WaitUntil([&] { return view->GetClientSize().x != from; }));
        EXPECT_TRUE(xinput::WaitUntil([&] { return laidOutFor(view->GetClientSize().x); }))
            << ruler->Model().TextWidth() << " for a view " << view->GetClientSize().x << " wide";
    }
    EXPECT_EQ(view->GetClientSize().x, before);
}

namespace
{

// Pixels that differ between two pictures of one size.
int Differing(const wxImage& one, const wxImage& other)
{
    int n = 0;
    const unsigned char* a = one.GetData();
    const unsigned char* b = other.GetData();
    for (int i = 0; i < one.GetWidth() * one.GetHeight(); ++i)
        if (a[3 * i] != b[3 * i] || a[3 * i + 1] != b[3 * i + 1] || a[3 * i + 2] != b[3 * i + 2])
            ++n;
    return n;
}

unsigned long Rgb(const unsigned char* p)
{
    return (static_cast<unsigned long>(p[0]) << 16) | (p[1] << 8) | p[2];
}

bool Holds(const wxImage& image, unsigned long rgb)
{
    const unsigned char* p = image.GetData();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
        if (Rgb(p + 3 * i) == rgb)
            return true;
    return false;
}

// The colour the dialog's picture has most of among those `under` lacks (-1
// when there is none): once it is gone, the window has drawn where the
// dialog was.
long DialogColour(const wxImage& dialog, const wxImage& under)
{
    std::map<unsigned long, int> counts;
    const unsigned char* p = dialog.GetData();
    for (int i = 0; i < dialog.GetWidth() * dialog.GetHeight(); ++i)
        ++counts[Rgb(p + 3 * i)];
    const unsigned char* q = under.GetData();
    for (int i = 0; i < under.GetWidth() * under.GetHeight(); ++i)
        counts.erase(Rgb(q + 3 * i));
    auto most = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > most->second)
            most = it;
    return most == counts.end() ? -1 : static_cast<long>(most->first);
}

void SavePng(const wxImage& image, const std::string& name)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
    const std::filesystem::path folder = out ? out : "/tmp/folivo-test-output";
    std::filesystem::create_directories(folder);
    image.SaveFile(wxString::FromUTF8((folder / name).string()), wxBITMAP_TYPE_PNG);
}

} // namespace

// 关于Folivo and 选项, the last items of the help and view menus, are opened
// over `view` by the menus' letters (a page takes F10 itself) and closed with
// Escape, each twice. Once the window has drawn the place where a dialog
// stood, the view looks as it did before: no patch of the window's ground is
// left there.
void EditorInMainWindow::ExpectWholeWhereDialogsWere(wxWindow* view)
{
    const wxRect page = view->GetScreenRect();
    // The page is on the screen once its yellow ground and its green cell
    // show, and it is steady once two grabs in a row agree.
    ASSERT_TRUE(xinput::WaitUntil(
        [&]
        {
            const wxImage now = xgrab::GrabPainted(page);
            return Holds(now, 0xffe080) && Holds(now, 0x80c080);
        },
        30000));
    wxImage before = xgrab::Grab(page);
    ASSERT_TRUE(xinput::WaitUntil(
        [&]
        {
            const wxImage now = xgrab::Grab(page);
            const bool same = Differing(now, before) == 0;
            before = now;
            return same;
        }));
    const struct
    {
        const char* menu;
        const char* name;
    } dialogs[] = {{"alt+h", "about"}, {"alt+v", "options"}, {"alt+h", "about"}, {"alt+v", "options"}};
    for (const auto& d : dialogs)
    {
        SCOPED_TRACE(d.name);
        wxRect stood;
        long mark = -1;
        ASSERT_TRUE(xinput::RunModalSteps(
            {xinput::Now(std::string("key ") + d.menu), xinput::WhenMenuOpen("key --delay 120 Up Return"),
             {[&]
              {
                  wxDialog* dlg = xinput::ShownModalDialog();
                  if (!dlg)
                      return false;
                  const wxImage shown = xgrab::Grab(dlg->GetScreenRect());
                  if (!xgrab::HasTwoColours(shown))
                      return false;
                  stood = dlg->GetScreenRect().Intersect(page);
                  mark = DialogColour(shown, before.GetSubImage(wxRect(stood.GetPosition() - page.GetPosition(),
                                                                       stood.GetSize())));
                  return true;
              },
              [] { return std::string("key Escape"); }}}));
        ASSERT_FALSE(stood.IsEmpty()) << "the dialog stood over the page";
        ASSERT_NE(mark, -1) << "the dialog has a colour the page lacks";
        ASSERT_EQ(xinput::ShownModalDialog(), nullptr);
        EXPECT_TRUE(xinput::WaitUntil([&] { return !Holds(xgrab::Grab(stood), static_cast<unsigned long>(mark)); }))
            << "the window draws where the dialog was";
        const wxImage after = xgrab::Grab(page);
        EXPECT_EQ(Differing(before, after), 0);
        if (Differing(before, after) != 0)
        {
            SavePng(before, "dialog-over-page-before.png");
            SavePng(after, std::string("dialog-over-page-after-") + d.name + ".png");
        }
    }
}

// The editor's page.
TEST_F(EditorInMainWindow, ThePageIsWholeAgainWhereADialogWas)
{
    ClickIntoPage();
    wxString ignored;
    Editor().WebView()->RunScript(
        wxString::FromUTF8("document.body.innerHTML = '" + ColouredPage() + "'; 1"), &ignored);
    ExpectWholeWhereDialogsWere(Editor().WebView());
}

// The web view beside the navigation bar (the start page's place).
TEST_F(EditorInMainWindow, TheWebPageIsWholeAgainWhereADialogWas)
{
    const std::filesystem::path file = dir / "coloured.htm";
    WriteFile(file, "<html><head><meta charset=\"utf-8\"></head><body>" + ColouredPage() + "</body></html>");
    ASSERT_TRUE(mainclick::ClickTab(*frame, 2));
    ASSERT_TRUE(xinput::WaitShown(frame->SiteView()));
    frame->SiteView()->Navigate(plat::PathToFileUrl(plat::FromFsPath(file)));
    ExpectWholeWhereDialogsWere(frame->SiteView());
}
