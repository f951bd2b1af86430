// The editor as a user meets it: a book of three entries, real X input typed
// into the live page, the page saved when the entry changes, the source tab
// and back, the web tab, and a page whose scripts must not run.
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/ResultsBar.h"
#include "folivo/editor/SourceView.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/editor/WebSourceView.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/TaskFile.h"
#include "folivo/engine/tests/CatalogueTestUtil.h"
#include "folivo/engine/tests/EngineTestUtil.h"
#include "folivo/engine/tests/FakeServices.h"
#include "folivo/editor/tests/views/EditorPageInput.h"
#include "testsupport/LoopbackServer.h"
#include "testsupport/XInput.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/Path.h"
#include "platform/html/LocalGuardProxy.h"
#include "platform/text/TextParts.h"
#include "platform/ui/TablePrintout.h"
#include "platform/ui/CommandIds.h"
#include "testsupport/Shot.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;
using namespace enginetest;
using wxtest::Pump;

namespace
{

bool WaitFor(const std::function<bool()>& done)
{
    return xinput::WaitUntil(done);
}

using editortest::g_page;
using editortest::Settle;

// The machine's own name, which the hosts file maps to this machine.
std::wstring MachineName()
{
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return plat::Utf8ToWide(name);
}

void Xdo(const std::string& args)
{
    ASSERT_TRUE(xinput::Send(args)) << "xdotool " << args;
}

struct EditorBook
{
    fs::path dir;
    CAppState app;
    FakeShell shell;
    wxFrame* frame = nullptr;
    CTabbedViewView* tabs = nullptr;
    CResultsBar* results = nullptr;
    std::unique_ptr<CBookEngine> engine;

    EditorBook()
    {
        dir = testfolder::FreshTestDir();
        fs::create_directories(dir / "current_data");
        frame = new wxFrame(nullptr, wxID_ANY, "Folivo editor", wxPoint(0, 0), wxSize(900, 700));
        tabs = new CTabbedViewView(frame, &app.m_nEditorMode, {});
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(tabs, 1, wxEXPAND);
        results = new CResultsBar(frame, nullptr);
        sizer->Add(results, 0, wxEXPAND);
        frame->SetSizer(sizer);
        tabs->SetResultsBar(results);
        engine = std::make_unique<CBookEngine>(app, shell, *tabs, Wide(dir));
        tabs->SetSwitchToSelected([this] { return engine->SwitchToSelectedEntry(0); });
        tabs->SetSaveShownPage([this] { return engine->SaveShownPage(); });
        cattest::Build(engine->Catalogue(), "1,2,3");
        WritePage(1, L"<html><body><div>第一页 first</div></body></html>");
        WritePage(2, L"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                     L"</head><body><div>第二页 second</div></body></html>");
        WritePage(3, L"<html><head><meta http-equiv=\"refresh\" content=\"0;url=gone.htm\">"
                     L"<script>document.title='SCRIPT RAN';</script></head>"
                     L"<body onload=\"document.title='ONLOAD RAN'\"><div>第三页 third</div>"
                     L"<script>document.body.innerHTML='SCRIPT RAN';</script></body></html>");
        frame->Show();
        g_page = tabs->Editor();
        Pump();
    }
    ~EditorBook()
    {
        g_page = nullptr;
        frame->Destroy();
        Pump();
        fs::remove_all(dir);
    }
    void WritePage(int id, const std::wstring& html)
    {
        WriteBytes(dir / "current_data" / (std::to_string(id) + ".htm"),
                   "\xFF\xFE" + plat::WideToUtf16Bytes(html, false));
    }
    std::wstring ReadPage(int id)
    {
        const std::string bytes = ReadBytes(dir / "current_data" / (std::to_string(id) + ".htm"));
        return plat::Utf16BytesToWide(bytes.substr(2), false);
    }
    CHtmlEditor& editor() { return *tabs->Editor(); }
    void Select(int id)
    {
        engine->Catalogue().SelectEntryItem(id);
        engine->SwitchToSelectedEntry(0);
    }
    bool Shows(const std::wstring& text)
    {
        return WaitFor([&] { return editor().Settled() &&
                                    editor().GetBodyText().find(text) != std::wstring::npos; });
    }
};

// The page settled first: WebKit paints after its own round trip.
void Shot(wxWindow* frame, const std::string& name)
{
    Settle();
    testshot::Shot(frame, "editor", name);
}

} // namespace

TEST(EditorViews, WalkThroughABookTypingSavingAndTheTabs)
{
    ASSERT_DISPLAY();
    EditorBook b;

    std::vector<std::pair<int, bool>> notes;
    b.editor().SetNotifier([&](int code, bool toMain)
                           { if (code != 5001) notes.emplace_back(code, toMain); });
    for (int id : {1, 2, 3})
    {
        SCOPED_TRACE(id);
        b.Select(id);
        const wchar_t* texts[] = {L"第一页 first", L"第二页 second", L"第三页 third"};
        EXPECT_TRUE(b.Shows(texts[id - 1])) << plat::WideToUtf8(b.editor().GetBodyText());
        EXPECT_EQ(b.engine->m_nCurrentEntryId, id);
        // Each page is cleaned before it loads and once settled; a 5003 to
        // the main window follows each clean, and 5004 ends the load.
        EXPECT_GE(std::count(notes.begin(), notes.end(), std::make_pair(5003, true)), 2);
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.back(), std::make_pair(5004, false));
        notes.clear();
    }

    // The hostile page: none of its scripts ran, and its refresh went nowhere.
    ASSERT_TRUE(WaitFor([&] { return b.editor().Settled(); }));
    Settle();
    EXPECT_EQ(b.editor().GetBodyText().find(L"SCRIPT RAN"), std::wstring::npos);
    EXPECT_NE(b.editor().WebView()->GetCurrentTitle(), "SCRIPT RAN");
    EXPECT_NE(b.editor().WebView()->GetCurrentTitle(), "ONLOAD RAN");
    EXPECT_EQ(b.editor().WebView()->GetCurrentURL().Find("gone.htm"), wxNOT_FOUND);
    Shot(b.frame, "hostile_page");

    // Real keys typed into the live page of entry 1.
    b.Select(1);
    ASSERT_TRUE(b.Shows(L"第一页"));
    const wxPoint at = b.editor().WebView()->GetScreenPosition();
    Xdo("mousemove " + std::to_string(at.x + 300) + " " + std::to_string(at.y + 12) +
        " click 1");
    Settle();
    Xdo("key End");
    Xdo("type --delay 30 ' typed'");
    EXPECT_TRUE(b.Shows(L"typed")) << plat::WideToUtf8(b.editor().GetBodyText());
    Shot(b.frame, "typed");

    // Switching entries saves the page.
    b.Select(2);
    ASSERT_TRUE(b.Shows(L"第二页"));
    const std::wstring saved = b.ReadPage(1);
    EXPECT_NE(saved.find(L"typed"), std::wstring::npos) << plat::WideToUtf8(saved);
    EXPECT_NE(saved.find(L"第一页"), std::wstring::npos);

    // The source tab shows the HTML; an edit there comes back to the editor.
    b.tabs->SetSelection(1);
    Pump();
    EXPECT_EQ(b.app.m_nEditorMode, 1);
    std::wstring source = b.tabs->Source()->GetText();
    EXPECT_NE(source.find(L"第二页 second"), std::wstring::npos) << plat::WideToUtf8(source);
    b.tabs->Source()->SetFocus();
    b.tabs->Source()->SetInsertionPoint(0);
    Pump();
    const size_t at2 = b.tabs->Source()->GetValue().Find(wxString::FromUTF8("second"));
    ASSERT_NE(at2, std::wstring::npos);
    b.tabs->Source()->SetSelection(static_cast<long>(at2), static_cast<long>(at2 + 6));
    Pump();
    Xdo("type --delay 30 'changed'");
    Settle();
    // Ctrl+F opens the find and replace dialog once, with HTML to find;
    // Ctrl+S does nothing here.
    Xdo("key ctrl+s");
    Xdo("key ctrl+f");
    ASSERT_TRUE(WaitFor([&] { return b.tabs->Source()->FindReplaceDialog() != nullptr; }));
    wxFindReplaceDialog* dialog = b.tabs->Source()->FindReplaceDialog();
    EXPECT_EQ(dialog->GetData()->GetFindString(), "HTML");
    b.tabs->Source()->SetFocus();
    Pump();
    Xdo("key ctrl+f");
    Settle();
    EXPECT_EQ(b.tabs->Source()->FindReplaceDialog(), dialog);
    dialog->Close();
    Pump();
    EXPECT_NE(b.tabs->Source()->GetText().find(L"第二页 changed"), std::wstring::npos);
    Shot(b.frame, "source");
    b.tabs->SetSelection(0);
    EXPECT_TRUE(b.Shows(L"第二页 changed")) << plat::WideToUtf8(b.editor().GetBodyText());

    // The web tab shows the entry's source address; the current entry stays.
    b.engine->Catalogue().SelectEntryItem(3);
    b.tabs->SetSelection(2);
    Pump();
    EXPECT_EQ(b.app.m_nEditorMode, 2);
    EXPECT_EQ(b.tabs->Web()->Address(), L"S3");
    EXPECT_EQ(b.engine->m_nCurrentEntryId, 2);
    Shot(b.frame, "web");
}

TEST(EditorViews, PageScriptsDoNotRunInAnEditorWebViewEvenUncleaned)
{
    ASSERT_DISPLAY();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "scripts", wxPoint(0, 0), wxSize(400, 300));
    wxWebView* plain = wxWebView::New(frame, wxID_ANY);
    wxWebView* editorLike = wxWebView::New(frame, wxID_ANY);
    DisablePageScripts(editorLike);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(plain, 1, wxEXPAND);
    sizer->Add(editorLike, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    const wxString page = "<html><head><title>page</title></head>"
                          "<body onload=\"document.title='ONLOAD RAN'\"><div>raw</div>"
                          "<script>document.title='SCRIPT RAN';</script></body></html>";
    plain->SetPage(page, "about:blank");
    editorLike->SetPage(page, "about:blank");
    // The same page in an ordinary view runs its scripts: the check can fail.
    EXPECT_TRUE(WaitFor([&] { return plain->GetCurrentTitle().EndsWith("RAN"); }));
    EXPECT_TRUE(WaitFor([&] { return editorLike->GetCurrentTitle() == "page"; }));
    // Loaded: the page's own scripts would have run by the time it answers.
    wxString answer;
    editorLike->RunScript("1", &answer);
    Settle();
    EXPECT_EQ(editorLike->GetCurrentTitle(), "page");
    frame->Destroy();
    Pump();
}

namespace
{
// wx 3.2's HTML clipboard object copies the page with its closing NUL into a
// buffer sized without it (one byte past the end); this one asks for room.
struct HtmlClipboardData : wxHTMLDataObject
{
    using wxHTMLDataObject::wxHTMLDataObject;
    using wxHTMLDataObject::GetDataSize;
    size_t GetDataSize() const override { return wxHTMLDataObject::GetDataSize() + 1; }
};
} // namespace

TEST(EditorViews, PastedHtmlIsCleanedBeforeItReachesThePage)
{
    ASSERT_DISPLAY();
    EditorBook b;
    b.Select(1);
    ASSERT_TRUE(b.Shows(L"第一页"));
    int cleanNotes = 0;
    b.editor().SetNotifier([&](int code, bool toMain) { cleanNotes += code == 5003 && toMain; });
    ASSERT_TRUE(wxTheClipboard->Open());
    auto* both = new wxDataObjectComposite();
    both->Add(new HtmlClipboardData(wxString::FromUTF8(
                  "<p onclick=\"document.title='CLICK RAN'\">粘贴 pasted</p><script>x()</script>")),
              true);
    both->Add(new wxTextDataObject(wxString::FromUTF8("粘贴 pasted")));
    wxTheClipboard->SetData(both);
    wxTheClipboard->Close();
    Pump();
    const wxPoint at = b.editor().WebView()->GetScreenPosition();
    Xdo("mousemove " + std::to_string(at.x + 300) + " " + std::to_string(at.y + 12) + " click 1");
    Settle();
    Xdo("key End ctrl+v");
    ASSERT_TRUE(WaitFor([&] { return b.editor().GetBodyText().find(L"粘贴 pasted") != std::wstring::npos; }))
        << plat::WideToUtf8(b.editor().GetBodyText());
    const std::wstring html = b.editor().GetPageHtml();
    EXPECT_EQ(html.find(L"onclick"), std::wstring::npos) << plat::WideToUtf8(html);
    EXPECT_EQ(html.find(L"<script"), std::wstring::npos);
    EXPECT_EQ(html.find(L"<p"), std::wstring::npos) << "paragraphs become DIV lines";
    EXPECT_GE(cleanNotes, 1);
}

namespace
{

// Clicks at the end of the page's first line, ready to type.
void ClickIntoPage(EditorBook& b)
{
    const wxPoint at = b.editor().WebView()->GetScreenPosition();
    Xdo("mousemove " + std::to_string(at.x + 300) + " " + std::to_string(at.y + 12) + " click 1");
    Settle();
    Xdo("key End");
}

std::wstring RunInPage(CHtmlEditor& editor, const std::string& script)
{
    wxString result;
    editor.WebView()->RunScript(wxString::FromUTF8(script), &result);
    return result.ToStdWstring();
}

} // namespace

TEST(EditorViews, KeyTableAndEnterAsAUserTypesThem)
{
    ASSERT_DISPLAY();
    EditorBook b;
    std::vector<wchar_t> tableKeys;
    b.editor().SetTableKeyHandler([&](wchar_t key) { tableKeys.push_back(key); });
    b.Select(1);
    ASSERT_TRUE(b.Shows(L"第一页"));
    ClickIntoPage(b);

    // Enter leaves DIV lines, never paragraphs, even where the page had one.
    RunInPage(b.editor(), "document.body.insertAdjacentHTML('beforeend', '<p>para</p>')");
    Xdo("key Return");
    Xdo("type --delay 30 'next line'");
    Xdo("key Return");
    ASSERT_TRUE(b.Shows(L"next line"));
    Settle();
    std::wstring html = b.editor().GetPageHtml();
    EXPECT_EQ(html.find(L"<p"), std::wstring::npos) << plat::WideToUtf8(html);
    EXPECT_NE(html.find(L"<div>para</div>"), std::wstring::npos) << plat::WideToUtf8(html);
    EXPECT_NE(html.find(L"next line</div>"), std::wstring::npos) << plat::WideToUtf8(html);

    // Ctrl+H draws a rule; Ctrl+S and Ctrl+N change nothing; the table keys
    // go to the editor frame.
    Xdo("key ctrl+h");
    ASSERT_TRUE(WaitFor([&] { return b.editor().GetPageHtml().find(L"<hr") != std::wstring::npos; }));
    html = b.editor().GetPageHtml();
    Xdo("key ctrl+s ctrl+n");
    Settle();
    EXPECT_EQ(b.editor().GetPageHtml(), html);
    Xdo("key ctrl+o ctrl+r ctrl+t");
    EXPECT_TRUE(WaitFor([&] { return tableKeys.size() == 3; }));
    EXPECT_EQ(tableKeys, (std::vector<wchar_t>{L'o', L'r', L't'}));

    // A click outside the page tells the frame that the page lost the keyboard.
    bool lostFocus = false;
    b.editor().SetNotifier([&](int code, bool toMain) { lostFocus |= code == 5002 && !toMain; });
    const wxPoint bar = b.results->GetScreenPosition();
    Xdo("mousemove " + std::to_string(bar.x + 20) + " " + std::to_string(bar.y + 10) + " click 1");
    EXPECT_TRUE(WaitFor([&] { return lostFocus; }));
    ClickIntoPage(b);

    // The right button shows the editor's menu; its commands reach the frame.
    int command = 0;
    b.frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { command = plat::ui::CommandIdOf(e.GetId()); });
    const wxPoint page = b.editor().WebView()->GetScreenPosition();
    // The menu runs its own loop: the keys that choose "复制" come from it.
    ASSERT_TRUE(xinput::RunModalSteps(
        {xinput::Now("mousemove " + std::to_string(page.x + 200) + " " + std::to_string(page.y + 12)),
         xinput::Now("click 3"), xinput::WhenMenuOpen("key Down Down Return")}));
    EXPECT_TRUE(WaitFor([&] { return command != 0; }));
    EXPECT_EQ(command, 32880);
    ClickIntoPage(b);

    // Ctrl+A and Ctrl+X empty the page onto the clipboard; Ctrl+Z brings it back.
    Xdo("key ctrl+a ctrl+x");
    ASSERT_TRUE(WaitFor([&] { return b.editor().GetBodyText().find(L"第一页") == std::wstring::npos; }));
    // The page hands the cut text to the clipboard in its own time.
    wxString cut;
    EXPECT_TRUE(WaitFor([&]
                        {
                            if (wxTheClipboard->Open())
                            {
                                wxTextDataObject text;
                                if (wxTheClipboard->GetData(text))
                                    cut = text.GetText();
                                wxTheClipboard->Close();
                            }
                            return cut.ToStdWstring().find(L"第一页") != std::wstring::npos;
                        }))
        << cut.ToUTF8().data();
    Xdo("key ctrl+z");
    EXPECT_TRUE(b.Shows(L"第一页"));
    Shot(b.frame, "keys");
}

TEST(EditorViews, TabAndShiftTabInATableCellGoToTheNextAndPreviousCell)
{
    ASSERT_DISPLAY();
    EditorBook b;
    b.Select(1);
    ASSERT_TRUE(b.Shows(L"第一页"));
    ClickIntoPage(b);
    RunInPage(b.editor(),
              "document.body.innerHTML = '<table border=1><tr><td id=c1>a</td><td id=c2>b</td></tr>"
              "<tr><td id=c3>c</td><td id=c4>d</td></tr></table>';"
              "var r = document.createRange(); r.setStart(document.getElementById('c1').firstChild, 1);"
              "r.collapse(true); getSelection().removeAllRanges(); getSelection().addRange(r); 1");
    auto cells = [&]
    {
        return RunInPage(b.editor(), "Array.prototype.map.call(document.querySelectorAll('td'),"
                                     "function (c) { return c.innerHTML; }).join('|')");
    };
    // Tab selects the next cell's text, typing replaces it; Tab in the last
    // cell types nothing.
    Xdo("key Tab");
    Xdo("type --delay 30 X");
    ASSERT_TRUE(WaitFor([&] { return cells() == L"a|X|c|d"; })) << plat::WideToUtf8(cells());
    Xdo("key Tab Tab");
    Xdo("type --delay 30 Z");
    ASSERT_TRUE(WaitFor([&] { return cells() == L"a|X|c|Z"; })) << plat::WideToUtf8(cells());
    Xdo("key Tab");
    Xdo("type --delay 30 Y");
    EXPECT_TRUE(WaitFor([&] { return cells() == L"a|X|c|ZY"; })) << plat::WideToUtf8(cells());
    // Shift+Tab goes back a cell and selects its text; in the first cell it
    // stays.
    Xdo("key shift+Tab");
    Xdo("type --delay 30 W");
    ASSERT_TRUE(WaitFor([&] { return cells() == L"a|X|W|ZY"; })) << plat::WideToUtf8(cells());
    Xdo("key shift+Tab");
    Xdo("type --delay 30 V");
    ASSERT_TRUE(WaitFor([&] { return cells() == L"a|V|W|ZY"; })) << plat::WideToUtf8(cells());
    Xdo("key shift+Tab shift+Tab");
    Xdo("type --delay 30 U");
    EXPECT_TRUE(WaitFor([&] { return cells() == L"U|V|W|ZY"; })) << plat::WideToUtf8(cells());
}

TEST(EditorViews, SourceTabSelectsTheEditorsSelectionAtItsPlace)
{
    ASSERT_DISPLAY();
    EditorBook b;
    b.WritePage(1, L"<html><body><div>word one</div><div>two <b>word</b> three</div></body></html>");
    b.Select(1);
    ASSERT_TRUE(b.Shows(L"two word"));
    // The second "word" selected, as a double click would.
    RunInPage(b.editor(), "var r = document.createRange(); var t = document.querySelector('b').firstChild;"
                          "r.setStart(t, 0); r.setEnd(t, 4); getSelection().removeAllRanges();"
                          "getSelection().addRange(r); 1");
    std::wstring context, text, selected;
    ASSERT_TRUE(b.editor().GetSelectionContext(context, &text, &selected));
    EXPECT_EQ(selected, L"word");
    EXPECT_NE(context.find(L"<b>word</b>"), std::wstring::npos) << plat::WideToUtf8(context);
    EXPECT_EQ(text, L"two word thre");

    b.tabs->SetSelection(1);
    Pump();
    long from = 0, to = 0;
    b.tabs->Source()->GetSelection(&from, &to);
    const std::wstring source = b.tabs->Source()->GetValue().ToStdWstring();
    EXPECT_EQ(source.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), L"word");
    EXPECT_EQ(static_cast<size_t>(from), source.rfind(L"word")) << plat::WideToUtf8(source);
}

TEST(EditorViews, TheSourceViewsContextMenuRunsItsCommands)
{
    ASSERT_DISPLAY();
    EditorBook b;
    b.Select(1);
    ASSERT_TRUE(b.Shows(L"第一页 first"));
    b.tabs->SetSelection(1);
    Pump();
    CSourceView* source = b.tabs->Source();
    ASSERT_TRUE(xinput::WaitShown(source));
    const wxPoint inside = xinput::Centre(source);
    // A right click in the view opens the program's menu (read while it is
    // open), then Escape closes it; the keys go down to the item of each case.
    std::vector<std::string> items;
    wxImage open;
    auto menu = [&](const std::string& keys)
    {
        return xinput::RunModalSteps({xinput::Now(xinput::PointerTo(inside)), xinput::Now("click 3"),
                                      {[] { return xinput::MenuShown(); },
                                       [&, keys]
                                       {
                                           items = xinput::OpenMenuItems();
                                           if (!open.IsOk())
                                               open = xgrab::Grab(b.frame->GetScreenRect());
                                           return keys;
                                       }}});
    };
    ASSERT_TRUE(menu("key Escape"));
    if (const char* out = std::getenv("FOLIVO_TEST_OUTPUT"); out && open.IsOk())
    {
        fs::create_directories(fs::path(out) / "editor");
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        open.SaveFile((fs::path(out) / "editor" / "source_menu.png").string(), wxBITMAP_TYPE_PNG);
    }
    const std::vector<std::string> expected = {"全选", "复制", "粘贴", "剪切", "-", "插入表格(off)", "插入图片(off)",
                                               "-", "查找及替换"};
    EXPECT_EQ(items, expected);

    const auto selectWord = [&](const wxString& word)
    {
        const long at = source->GetValue().Find(word);
        ASSERT_NE(at, wxNOT_FOUND);
        source->SetFocus();
        source->SetSelection(at, at + static_cast<long>(word.length()));
        Pump();
    };
    const auto clipboard = [&]
    {
        wxTextDataObject data;
        if (wxTheClipboard->Open())
        {
            wxTheClipboard->GetData(data);
            wxTheClipboard->Close();
        }
        return data.GetText();
    };
    const wxString whole = source->GetValue();

    // 全选
    ASSERT_TRUE(menu("key Down Return"));
    long from = -1, to = -1;
    source->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, source->GetLastPosition());
    // 复制
    selectWord("first");
    ASSERT_TRUE(menu("key Down Down Return"));
    EXPECT_EQ(clipboard(), "first");
    EXPECT_EQ(source->GetValue(), whole);
    // 剪切
    selectWord("BODY");
    ASSERT_TRUE(menu("key Down Down Down Down Return"));
    EXPECT_EQ(clipboard(), "BODY");
    EXPECT_EQ(source->GetValue().Find("<BODY>"), wxNOT_FOUND) << source->GetValue();
    // 粘贴, where it was cut from
    ASSERT_TRUE(menu("key Down Down Down Return"));
    EXPECT_EQ(source->GetValue(), whole);
    // 查找及替换: the disabled items are passed over
    ASSERT_TRUE(menu("key Down Down Down Down Down Return"));
    EXPECT_TRUE(WaitFor([&] { return source->FindReplaceDialog() != nullptr; }));
    if (source->FindReplaceDialog())
    {
        EXPECT_EQ(source->FindReplaceDialog()->GetData()->GetFindString(), "HTML");
        source->FindReplaceDialog()->Close();
        Pump();
    }
}

TEST(EditorViews, OnlyTheFirstTabViewHasTabs)
{
    ASSERT_DISPLAY();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "tabs");
    int mode = -1;
    int nextId = 0;
    auto* first = new CTabbedViewView(frame, &mode, {}, &nextId);
    auto* second = new CTabbedViewView(frame, &mode, {}, &nextId);
    EXPECT_EQ(first->TabViewId(), 0);
    EXPECT_EQ(first->GetPageCount(), 3u);
    EXPECT_NE(first->FindJarContentView(), nullptr);
    EXPECT_EQ(second->TabViewId(), 1);
    EXPECT_EQ(second->GetPageCount(), 0u);
    EXPECT_EQ(second->FindHtmlEditor(), nullptr);
    EXPECT_EQ(second->FindJarContentView(), nullptr);
    EXPECT_FALSE(second->ShowWebSource(L"http://example.com/"));
    EXPECT_EQ(nextId, 2);
    frame->Destroy();
    Pump();
}

namespace
{
// The printout of the print preview on the screen, or null.
const plat::ui::CTablePrintout* ShownPreview(wxPreviewFrame** frame)
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* preview = wxDynamicCast(w, wxPreviewFrame); preview && preview->IsShown())
            for (wxWindow* child : preview->GetChildren())
                if (auto* bar = wxDynamicCast(child, wxPreviewControlBar))
                {
                    *frame = preview;
                    return dynamic_cast<const plat::ui::CTablePrintout*>(
                        bar->GetPrintPreview()->GetPrintout());
                }
    return nullptr;
}

bool HasRow(const plat::ui::PrintTable& table, const std::wstring& text)
{
    for (const auto& row : table.rows)
        if (!row.empty() && row[0].find(text) != std::wstring::npos)
            return true;
    return false;
}
} // namespace

// The print preview shows the active tab's page: the editor's text, or the
// HTML source in the source tab.
TEST(EditorViews, PrintPreviewShowsTheActiveTabsPage)
{
    ASSERT_DISPLAY();
    EditorBook b;
    b.Select(1);
    ASSERT_TRUE(b.Shows(L"第一页 first"));
    const struct
    {
        int tab;
        const wchar_t* title;
        const wchar_t* text;
    } tabs[] = {{0, L"内容编辑", L"第一页 first"}, {1, L"查看源文件", L"第一页 first"}};
    for (const auto& t : tabs)
    {
        SCOPED_TRACE(t.tab);
        b.tabs->SetSelection(static_cast<size_t>(t.tab));
        Pump();
        ASSERT_TRUE(b.tabs->PrintPreview());
        wxPreviewFrame* frame = nullptr;
        ASSERT_TRUE(WaitFor([&] { return ShownPreview(&frame) != nullptr; }));
        const plat::ui::CTablePrintout* printout = ShownPreview(&frame);
        EXPECT_EQ(printout->Table().title, t.title);
        EXPECT_TRUE(HasRow(printout->Table(), t.text)) << plat::WideToUtf8(t.text);
        EXPECT_FALSE(printout->Table().grid);
        if (t.tab == 1)
        {
            // The source as it stands, a line a row.
            const std::wstring source = b.tabs->Source()->GetText();
            ASSERT_FALSE(printout->Table().rows.empty());
            EXPECT_EQ(printout->Table().rows[0][0], source.substr(0, source.find_first_of(L"\r\n")));
            EXPECT_NE(printout->Table().rows[0][0].find(L'<'), std::wstring::npos);
        }
        frame->Close(true);
        ASSERT_TRUE(WaitFor([&] { return ShownPreview(&frame) == nullptr; }));
    }
}

namespace
{

std::string PngOf(int width, int height)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 200, 30, 30);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The pictures <IMG> sources of the page name, as local paths.
std::vector<fs::path> PicturePaths(const std::wstring& html)
{
    std::vector<fs::path> paths;
    for (size_t at = 0; (at = html.find(L"src=\"file://", at)) != std::wstring::npos;)
    {
        at += 5;
        const size_t end = html.find(L'"', at);
        paths.push_back(plat::ToFsPath(plat::FileUrlToPath(html.substr(at, end - at))));
    }
    return paths;
}

struct PasteBook : EditorBook
{
    PasteBook()
    {
        editor().SetImportRtfPage([this] { return engine->ImportRtfPage(); });
        Select(1);
    }
    void PutOnClipboard(wxDataObject* data)
    {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->Clear();
        wxTheClipboard->SetData(data);
        wxTheClipboard->Close();
        Pump();
    }
};

} // namespace

TEST(EditorViews, CtrlVPastesWordContentThroughRtfmill)
{
    ASSERT_DISPLAY();
    PasteBook b;
    ASSERT_TRUE(b.Shows(L"第一页"));
    // As office programs put it there: non-ASCII as \uN, the picture as PNG.
    const std::string png = PngOf(4, 3);
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\uc1\\pard\\plain "
                            "\\u31896?\\u36148? rtf {\\b bold}\\par"
                            "{\\pict\\pngblip\\picw4\\pich3\\picwgoal60\\pichgoal45 " + Hex(png) + "}\\par}";
    auto* data = new wxCustomDataObject(wxDataFormat("text/rtf"));
    data->SetData(rtf.size(), rtf.data());
    b.PutOnClipboard(data);
    ClickIntoPage(b);
    Xdo("key ctrl+v");
    ASSERT_TRUE(b.Shows(L"粘贴 rtf bold")) << plat::WideToUtf8(b.editor().GetBodyText());

    // The clipboard's bytes went to the converter unchanged.
    EXPECT_EQ(ReadBytes(b.dir / "html_doc.rtf"), rtf);
    // On a busy machine the picture can reach the page a moment after the text.
    WaitFor([&] { return PicturePaths(b.editor().GetPageHtml()).size() == 1; });
    const std::wstring html = b.editor().GetPageHtml();
    EXPECT_NE(html.find(L"第一页"), std::wstring::npos) << "inserted at the caret, not over the page";
    EXPECT_EQ(html.find(L"<body bgcolor"), std::wstring::npos);
    const std::vector<fs::path> pictures = PicturePaths(html);
    ASSERT_EQ(pictures.size(), 1u) << plat::WideToUtf8(html);
    // Into the book's picture folder, which the project and every book carry.
    EXPECT_EQ(pictures[0].parent_path(), b.dir / "current_data" / "images");
    EXPECT_EQ(ReadBytes(pictures[0]), png) << "PNG written as stored";
    Shot(b.frame, "rtf_paste");

    // Switching away saves the pasted content with the page.
    b.Select(2);
    ASSERT_TRUE(b.Shows(L"第二页"));
    EXPECT_NE(b.ReadPage(1).find(L"粘贴"), std::wstring::npos);
}

TEST(EditorViews, CtrlVTurnsALonePictureIntoAPictureFile)
{
    ASSERT_DISPLAY();
    PasteBook b;
    ASSERT_TRUE(b.Shows(L"第一页"));
    wxImage image(7, 5);
    image.SetRGB(wxRect(0, 0, 7, 5), 10, 120, 200);
    b.PutOnClipboard(new wxBitmapDataObject(wxBitmap(image)));
    ClickIntoPage(b);
    Xdo("key ctrl+v");
    ASSERT_TRUE(WaitFor([&] { return !PicturePaths(b.editor().GetPageHtml()).empty(); }))
        << plat::WideToUtf8(b.editor().GetPageHtml());
    const std::vector<fs::path> pictures = PicturePaths(b.editor().GetPageHtml());
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].parent_path(), b.dir / "current_data" / "images")
        << plat::WideToUtf8(b.editor().GetPageHtml());
    EXPECT_EQ(pictures[0].extension(), ".png");
    wxImage back;
    ASSERT_TRUE(back.LoadFile(pictures[0].string(), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(back.GetSize(), wxSize(7, 5));
    EXPECT_NE(b.editor().GetBodyText().find(L"第一页"), std::wstring::npos);
    EXPECT_FALSE(fs::exists(b.dir / "html_doc.rtf")) << "no converter run for a picture";
}

// A page of someone else's project names this machine's services (in the
// spellings an address may take) and a file elsewhere: the editor's view
// fetches none of them, while the program folder's pictures still show.
TEST(EditorViews, APageLoadsNothingFromThisMachinesServicesOrFiles)
{
    ASSERT_DISPLAY();
    loopback::CLoopbackServer server;
    const std::wstring port = std::to_wstring(server.Port());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const fs::path inside = plat::ProgramDir() / "current_data" / "images" / "ok.png";
    const fs::path outside = fs::temp_directory_path() / ("folivo_outside_" + std::to_string(getpid()) + ".png");
    fs::create_directories(inside.parent_path());
    for (const fs::path& file : {inside, outside})
        ASSERT_TRUE(wxImage(4, 4).SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG));
    // Names that resolve to this machine count as much as its addresses.
    const std::wstring machine = MachineName();
    EditorBook b;
    b.WritePage(1, L"<html><head><link rel=\"stylesheet\" href=\"http://localhost:" + port +
                       L"/s.css\"><link rel=\"stylesheet\" href=\"http://" + machine + L":" + port +
                       L"/t.css\"></head><body><div>本页</div>"
                       L"<img src=\"http://127.0.0.1:" + port + L"/a.png\">"
                       L"<img src=\"http://2130706433:" + port + L"/b.png\">"
                       L"<img src=\"http://0x7f.1:" + port + L"/c.png\">"
                       L"<img src=\"http://localhost.:" + port + L"/d.png\">"
                       L"<img src=\"http://" + machine + L":" + port + L"/e.png\">"
                       L"<img src=\"http://" + machine + L".:" + port + L"/f.png\">"
                       L"<img src=\"http://[::ffff:127.0.0.1]:" + port + L"/g.png\">"
                       L"<img id=\"out\" src=\"" + plat::PathToFileUrl(plat::FromFsPath(outside)) + L"\">"
                       L"<img id=\"ok\" src=\"" + plat::PathToFileUrl(plat::FromFsPath(inside)) + L"\">"
                       L"</body></html>");
    b.Select(1);
    ASSERT_TRUE(b.Shows(L"本页"));
    // Every picture has been tried once the view holds them all complete.
    wxString sizes;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            return b.editor().WebView()->RunScript(
                       "(function(){var i=document.images;for(var k=0;k<i.length;k++)"
                       "if(!i[k].complete)return 'loading';"
                       "return document.getElementById('ok').naturalWidth+','+"
                       "document.getElementById('out').naturalWidth;})()",
                       &sizes) &&
                   sizes != "loading";
        }));
    EXPECT_EQ(sizes, "4,0") << "the program folder's picture shows, the other file's not";
    for (const auto& request : server.Requests())
        ADD_FAILURE() << "fetched from this machine: " << request.Target();
    fs::remove(outside);
}

// Someone else's project names its entries' sources: the web tab shows only
// http and https pages, and those under the editor's rules.
TEST(EditorViews, TheWebTabShowsNoFileAndNothingOfThisMachine)
{
    ASSERT_DISPLAY();
    loopback::CLoopbackServer canary;
    canary.SetDefault(loopback::Reply("200 OK", "<html><body>CANARY<img src=\"p.png\"></body></html>",
                                      "Content-Type: text/html\r\n"));
    const std::wstring port = std::to_wstring(canary.Port());
    const std::wstring machine = MachineName();
    const std::vector<std::wstring> sources = {
        L"http://127.0.0.1:" + port + L"/a.htm",        L"http://localhost.:" + port + L"/b.htm",
        L"http://" + machine + L":" + port + L"/c.htm", L"HTTP://[::ffff:127.0.0.1]:" + port + L"/d.htm",
        L"/etc/passwd",                                 L"file:///etc/passwd",
    };
    EditorBook b;
    CTaskFile tasks;
    // Entries 11 to 16, beside the book's own three.
    for (size_t i = 0; i < sources.size(); ++i)
        tasks.SetTaskFileReferencePath(
            tasks.NewTask(L"T" + std::to_wstring(i + 11), nullptr, static_cast<int>(i + 11)), sources[i]);
    b.engine->Catalogue().SetTasks(tasks);
    b.engine->Catalogue().SelectEntryItem(16);
    b.tabs->SetSelection(2);
    Pump();
    ASSERT_EQ(b.app.m_nEditorMode, 2);
    CWebSourceView* web = b.tabs->Web();
    auto pageText = [&]
    {
        wxString text;
        web->WebView()->RunScript("document.body ? document.body.innerText : ''", &text);
        return text.ToStdWstring();
    };
    // A load ends as a failure or as a page shown.
    int ended = 0;
    for (const auto type : {wxEVT_WEBVIEW_ERROR, wxEVT_WEBVIEW_LOADED})
        web->WebView()->Bind(type, [&](wxWebViewEvent& e) { ++ended; e.Skip(); });
    for (size_t i = sources.size(); i-- > 0;)
    {
        SCOPED_TRACE(plat::WideToUtf8(sources[i]));
        const int before = ended;
        b.engine->Catalogue().SelectEntryItem(static_cast<int>(i + 11));
        b.engine->SwitchToSelectedEntry(0);
        EXPECT_EQ(web->Address(), sources[i]);
        if (plat::LowerAscii(sources[i].substr(0, 4)) == L"http")
        {
            EXPECT_TRUE(WaitFor([&] { return ended > before || !canary.Requests().empty(); }));
            continue;
        }
        EXPECT_TRUE(WaitFor([&] { return pageText().find(L"来源不是网址") != std::wstring::npos; }));
        EXPECT_EQ(pageText().find(L"root:"), std::wstring::npos) << "the file is not shown";
        if (i == 4 && WaitFor([&] { return !web->WebView()->IsBusy(); }))
            Shot(b.frame, "web_not_an_address");
    }
    EXPECT_GT(plat::html::LocalGuardProxy::Shared().Refused(), 0) << "the loads went through the guard";
    for (const auto& request : canary.Requests())
        ADD_FAILURE() << "fetched from this machine: " << request.Target();
    EXPECT_EQ(canary.Connections(), 0);
}

namespace
{

// Every text a dialog's controls show: labels, and a radio box's items.
std::vector<std::wstring> ShownTexts(wxWindow* window)
{
    std::vector<std::wstring> texts;
    for (wxWindow* child : window->GetChildren())
    {
        const wxString label = wxStripMenuCodes(child->GetLabel());
        if (!label.empty())
            texts.push_back(label.ToStdWstring());
        if (auto* radio = dynamic_cast<wxRadioBox*>(child))
            for (unsigned i = 0; i < radio->GetCount(); ++i)
                texts.push_back(radio->GetString(i).ToStdWstring());
        for (const std::wstring& text : ShownTexts(child))
            texts.push_back(text);
    }
    return texts;
}

} // namespace

// The source tab's find and replace dialog and the results pane's menu
// speak Chinese, as every other text of the program.
TEST(EditorViews, TheFindDialogAndTheResultsMenuAreInChinese)
{
    ASSERT_DISPLAY();
    EditorBook b;
    b.Select(1);
    ASSERT_TRUE(b.Shows(L"第一页"));
    ASSERT_TRUE(xinput::ClickTab(b.tabs, 1));
    ASSERT_TRUE(xinput::Click(xinput::Centre(b.tabs->Source())));
    Xdo("key ctrl+f");
    ASSERT_TRUE(WaitFor([&] { return b.tabs->Source()->FindReplaceDialog() != nullptr; }));
    wxFindReplaceDialog* dialog = b.tabs->Source()->FindReplaceDialog();
    ASSERT_TRUE(WaitFor([&] { return dialog->IsShownOnScreen(); }));
    const std::vector<std::wstring> texts = ShownTexts(dialog);
    std::string all;
    for (const std::wstring& text : texts)
        all += plat::WideToUtf8(text) + " | ";
    for (const char* english : {"Search for:", "Replace with:", "Whole word", "Match case", "Search direction", "Up",
                                "Down", "Find", "Find...", "Replace", "Replace all", "Cancel"})
        EXPECT_EQ(std::find(texts.begin(), texts.end(), plat::Utf8ToWide(english)), texts.end())
            << english << " in " << all;
    for (const char* chinese : {"查找内容:", "替换为:", "全字匹配", "区分大小写", "方向", "向上", "向下", "查找下一个", "替换",
                                "全部替换", "取消"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), plat::Utf8ToWide(chinese)), texts.end())
            << chinese << " not in " << all;
    Settle();
    testshot::Shot(dialog, "editor", "find_dialog");
    // Its buttons still work: 查找下一个 finds the text to find, from the
    // start of the page.
    b.tabs->Source()->SetInsertionPoint(0);
    wxWindow* findButton = dialog->FindWindow(wxID_FIND);
    ASSERT_NE(findButton, nullptr);
    ASSERT_TRUE(xinput::Click(xinput::Centre(findButton)));
    EXPECT_TRUE(WaitFor([&] { return b.tabs->Source()->GetStringSelection().Upper() == "HTML"; }))
        << b.tabs->Source()->GetStringSelection();
    dialog->Close();
    Pump();

    // The results pane: its own menu, 全选 and 复制.
    b.results->AppendLine(L"1.htm 第一页 hit\r\n");
    b.results->AppendLine(L"2.htm second hit\r\n");
    wxTextCtrl* pane = b.results->Edit();
    const wxPoint at = xinput::Centre(pane);
    const auto menuThen = [&](const std::string& keys) {
        return xinput::RunModalSteps({xinput::Now("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y)),
                                      xinput::Now("click 3"), xinput::WhenMenuOpen(keys)});
    };
    ASSERT_TRUE(menuThen("key --delay 80 Down Return"));
    long from = 0, to = 0;
    EXPECT_TRUE(WaitFor([&] { pane->GetSelection(&from, &to); return from == 0 && to == pane->GetLastPosition(); }))
        << from << "-" << to;
    ASSERT_TRUE(menuThen("key --delay 80 Down Down Return"));
    wxString copied;
    EXPECT_TRUE(WaitFor([&] {
        if (wxTheClipboard->Open())
        {
            wxTextDataObject text;
            if (wxTheClipboard->GetData(text))
                copied = text.GetText();
            wxTheClipboard->Close();
        }
        return copied.ToStdWstring().find(L"second hit") != std::wstring::npos;
    })) << copied;
    EXPECT_EQ(b.results->Text().find(L"1.htm 第一页 hit"), 0u) << "the pane's text stays";
}

namespace
{

// The computed look of the page's text that holds `text`:
// "weight|style|colour|size".
std::wstring LookOf(CHtmlEditor& editor, const std::string& text)
{
    return RunInPage(editor, "(function(t){var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);"
                             "var n;while((n=w.nextNode())){if(n.data.indexOf(t)>=0){var s=getComputedStyle(n.parentNode);"
                             "return s.fontWeight+'|'+s.fontStyle+'|'+s.color+'|'+parseFloat(s.fontSize);}}return '';})('" +
                                 text + "')");
}

std::vector<std::wstring> Fields(const std::wstring& look)
{
    std::vector<std::wstring> fields(1);
    for (wchar_t c : look)
        if (c == L'|')
            fields.emplace_back();
        else
            fields.back() += c;
    return fields;
}

} // namespace

// Rich text as an office suite puts it on the clipboard: a bold heading
// in 20 pt, italic and red words. The editor shows the look, and the page
// file keeps it for every book made from it.
TEST(EditorViews, ARichPasteKeepsItsLook)
{
    ASSERT_DISPLAY();
    PasteBook b;
    ASSERT_TRUE(b.Shows(L"第一页"));
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Liberation Serif;}}"
        "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
        "\\pard\\plain\\f0\\fs40\\b Heading Words\\b0\\fs24\\par"
        "\\pard\\plain\\f0\\fs24 plain words, {\\i italic words} and {\\cf2 red words}\\par}";
    auto* data = new wxCustomDataObject(wxDataFormat("text/rtf"));
    data->SetData(rtf.size(), rtf.data());
    b.PutOnClipboard(data);
    ClickIntoPage(b);
    Xdo("key ctrl+v");
    ASSERT_TRUE(b.Shows(L"red words")) << plat::WideToUtf8(b.editor().GetBodyText());
    // Read once the page has settled (it is cleaned again after a paste)
    // and holds every piece.
    std::vector<std::wstring> heading, plain, italic, red;
    ASSERT_TRUE(WaitFor([&] {
        if (!b.editor().Settled())
            return false;
        heading = Fields(LookOf(b.editor(), "Heading Words"));
        plain = Fields(LookOf(b.editor(), "plain words"));
        italic = Fields(LookOf(b.editor(), "italic words"));
        red = Fields(LookOf(b.editor(), "red words"));
        return heading.size() == 4 && plain.size() == 4 && italic.size() == 4 && red.size() == 4;
    })) << plat::WideToUtf8(b.editor().GetPageHtml());
    EXPECT_GE(std::stoi(heading[0]), 700) << "bold heading";
    EXPECT_GT(std::stod(heading[3]), std::stod(plain[3]) + 5) << "the heading is larger";
    EXPECT_LT(std::stoi(plain[0]), 700);
    EXPECT_EQ(plain[1], L"normal");
    EXPECT_EQ(italic[1], L"italic");
    EXPECT_EQ(red[2], L"rgb(255, 0, 0)");
    EXPECT_NE(plain[2], L"rgb(255, 0, 0)");
    // WebKit paints the pasted text in its own time: the picture only.
    wxMilliSleep(500);
    Shot(b.frame, "rich_paste");

    // The page file carries the look itself, no class of a style sheet.
    b.Select(2);
    ASSERT_TRUE(b.Shows(L"第二页"));
    const std::wstring saved = b.ReadPage(1);
    EXPECT_NE(saved.find(L"font-weight: bold"), std::wstring::npos) << plat::WideToUtf8(saved);
    EXPECT_NE(saved.find(L"font-style: italic"), std::wstring::npos) << plat::WideToUtf8(saved);
    EXPECT_NE(saved.find(L"color: #ff0000"), std::wstring::npos) << plat::WideToUtf8(saved);
    EXPECT_EQ(saved.find(L"class=\"t"), std::wstring::npos) << plat::WideToUtf8(saved);
}
