// Tables and font sizes in the live editor, as a user works: the caret put
// into cells with the mouse, text typed with real keys, the table commands
// chosen from the editor frame's table menu (or its keys), the property
// dialogs filled in and font sizes typed into the format bar's size box with
// real X input; every result is read back from the page through the editor.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "folivo/editor/HtmlEditorView.h"
#include "folivo/engine/page/PageCleanup.h"
#include "folivo/engine/page/TextFunctions.h"
#include "folivo/editor/frame/FormatBar.h"
#include "folivo/editor/frame/FrameCommands.h"
#include "folivo/editor/frame/SplitFrame.h"
#include "folivo/editor/TabbedPageView.h"
#include "platform/ui/CommandIds.h"
#include "folivo/editor/tables/EditorTables.h"
#include "folivo/editor/tables/FontSizes.h"
#include "folivo/editor/tables/TablePropertiesDlg.h"
#include "folivo/editor/tables/TableProperties.h"
#include "folivo/editor/tests/views/EditorPageInput.h"
#include "testsupport/XInput.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/Prompt.h"
#include "testsupport/Shot.h"
#include "platform/text/TextParts.h"

namespace fs = std::filesystem;
using namespace editor::tables;
using wxtest::Pump;

namespace
{

bool WaitFor(const std::function<bool()>& done, int ms = 15000)
{
    return xinput::WaitUntil(done, ms);
}

using editortest::g_page;
using editortest::Settle;

void Xdo(const std::string& args)
{
    EXPECT_TRUE(xinput::Send(args)) << "xdotool " << args;
}

// Types text and lets the page take it in (and lay itself out again).
void Type(const std::string& text)
{
    Xdo("type --delay 30 '" + text + "'");
    Settle();
}

void ClickAt(const wxPoint& p)
{
    Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
}

wxDialog* OpenDialog()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal())
            return d;
    return nullptr;
}

// The steps that click edit `id` of the dialog on top, select its text and
// type `text` (the first waits for the dialog).
std::vector<xinput::ModalStep> TypeIntoSteps(int id, const std::string& text)
{
    const auto at = [id] {
        wxWindow* edit = xinput::ShownModalDialog()->FindWindow(id);
        const wxPoint p = edit ? xinput::Centre(edit) : wxPoint();
        return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
    };
    return {{[] { return xinput::ShownModalDialog() != nullptr; }, at}, xinput::Now("click 1"),
            xinput::Now("key ctrl+a"),
            xinput::Now(text.empty() ? std::string("key BackSpace") : "type --delay 20 '" + text + "'")};
}

std::vector<xinput::ModalStep> ClickButtonSteps(int id)
{
    const auto at = [id] {
        wxWindow* button = xinput::ShownModalDialog()->FindWindow(id);
        const wxPoint p = button ? xinput::Centre(button) : wxPoint();
        return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
    };
    return {{[] { return xinput::ShownModalDialog() != nullptr; }, at}, xinput::Now("click 1")};
}

struct EditorPage
{
    wxFrame* frame = nullptr;
    CSplitFrame* split = nullptr;
    CHtmlEditor* editor = nullptr;
    std::vector<plat::ui::PromptRecord> prompts;
    int editorMode = 0;

    EditorPage()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Folivo tables", wxPoint(0, 0), wxSize(900, 650));
        split = new CSplitFrame(frame, &editorMode, {});
        editor = split->Tabs()->Editor();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(split, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        plat::ui::SetPromptAnswerer([this](const plat::ui::PromptRecord& r) {
            prompts.push_back(r);
            return plat::ui::IDOK;
        });
        g_page = editor;
        Pump();
    }
    // The texts of the message boxes shown (the table commands' errors).
    std::vector<std::wstring> Errors() const
    {
        std::vector<std::wstring> texts;
        for (const plat::ui::PromptRecord& r : prompts)
            texts.push_back(r.text);
        return texts;
    }
    ~EditorPage()
    {
        g_page = nullptr;
        plat::ui::SetPromptAnswerer(nullptr);
        frame->Destroy();
        Pump();
    }
    bool Load(const std::wstring& body)
    {
        editor->SetHtml(L"<html><head></head><body>" + body + L"</body></html>");
        return Settled();
    }
    bool Settled()
    {
        return WaitFor([&] { return editor->Settled(); });
    }
    // Chooses the table menu's n-th entry (1: 插入表格 ... 11: 表格属性) from
    // the format bar's arrow, then the steps of input into what it opens.
    bool TableMenu(int n, std::vector<xinput::ModalStep> then = {})
    {
        wxAuiToolBar* bar = split->FormatBar();
        const wxRect r = bar->GetToolRect(plat::ui::WxCommandId(ID_TABLE_INSERT));
        const wxPoint p = bar->ClientToScreen(wxPoint(r.x + r.width - 4, r.y + r.height / 2));
        std::string keys = "key --delay 80";
        for (int i = 0; i < n; ++i)
            keys += " Down";
        std::vector<xinput::ModalStep> steps = {
            xinput::Now("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)),
            xinput::Now("click 1"), xinput::WhenMenuOpen(keys + " Return")};
        steps.insert(steps.end(), then.begin(), then.end());
        const bool done = xinput::RunModalSteps(std::move(steps));
        Settle();
        return done;
    }
    // Types a size into the format bar's size box and presses Return, as a
    // user sets the selection's size in pixels.
    bool TypeFontSize(const std::string& px)
    {
        const wxRect r = split->FormatBar()->FontSizeCombo()->GetScreenRect();
        return xinput::Click(wxPoint(r.x + 12, r.y + r.height / 2)) && xinput::Key("ctrl+a") && xinput::Type(px) &&
               xinput::Key("Return");
    }
    std::string Js(const std::string& script)
    {
        wxString result;
        editor->WebView()->RunScript(wxString::FromUTF8(script), &result);
        return result.ToStdString(wxConvUTF8);
    }
    // The screen point in the middle of the n-th element matching `css`.
    wxPoint Middle(const std::string& css, int n = 0)
    {
        const std::string at = Js("(function(){var e=document.querySelectorAll('" + css + "')[" +
                                  std::to_string(n) +
                                  "];if(!e)return '';var r=e.getBoundingClientRect();"
                                  "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()");
        const size_t comma = at.find(',');
        EXPECT_NE(comma, std::string::npos) << css << " " << n;
        if (comma == std::string::npos)
            return {};
        const wxPoint origin = editor->WebView()->GetScreenPosition();
        return wxPoint(origin.x + std::stoi(at.substr(0, comma)), origin.y + std::stoi(at.substr(comma + 1)));
    }
    // Clicks into the element matching `css` and waits until the page is
    // ready for keys there (see ClickReadyForKeys).
    void ClickInto(const std::string& css)
    {
        const std::string caretIn = "(function(){var s=getSelection();if(!s.rangeCount)return '0';"
                                    "var t=document.querySelector('" + css + "');"
                                    "return t&&t.contains(s.anchorNode)?'1':'0';})()";
        const std::string missing = editortest::ClickReadyForKeys(*editor, Middle(css), caretIn);
        EXPECT_EQ(missing, "") << "after a click into " << css;
    }
    // Clicks the n-th cell and waits until the page is ready for keys with
    // the caret in it.
    void ClickCell(int n)
    {
        const std::string caretCell =
            "(function(){var s=window.getSelection();if(!s.rangeCount)return '0';"
            "var e=s.anchorNode;while(e&&e.nodeName!='TD')e=e.parentNode;"
            "return Array.prototype.indexOf.call(document.querySelectorAll('td'),e)==" + std::to_string(n) +
            "?'1':'0';})()";
        const std::string missing = editortest::ClickReadyForKeys(*editor, Middle("td", n), caretCell);
        EXPECT_EQ(missing, "") << "after a click into cell " << n;
    }
    // The page as the editor holds it, parsed.
    std::unique_ptr<plat::html::Document> Page()
    {
        return editor::ParsePageText(editor->GetPageHtml(), L"about:blank");
    }
    // Cell texts and spans of the n-th table: rows by " | ", cells by ",".
    std::wstring Shape(int n = 0)
    {
        auto doc = Page();
        std::vector<plat::html::Element> tables = doc->ByTagName(L"TABLE");
        if (n >= static_cast<int>(tables.size()))
            return L"(none)";
        std::wstring out;
        for (const plat::html::Element& r : CHtmlTableWrap(tables[n]).GetRows())
        {
            if (!out.empty())
                out += L" | ";
            std::wstring cells;
            for (const plat::html::Element& c : CHtmlRowWrap(r).GetCells())
            {
                std::wstring text = plat::Trim(c.InnerText());
                cells += (cells.empty() ? L"" : L",") + (text.empty() ? L"_" : text);
                const int span = CHtmlCellWrap(c).GetColSpan();
                if (span > 1)
                    cells += L"*" + std::to_wstring(span);
            }
            out += cells;
        }
        return out;
    }
};

std::string Narrow(const std::wstring& s)
{
    return plat::WideToUtf8(s);
}

// The page settled first: WebKit paints after its own round trip.
void Shot(wxWindow* frame, const std::string& name)
{
    Settle();
    testshot::Shot(frame, "tables", name);
}

} // namespace

TEST(EditorTables, BuildingAndEditingATableWithMouseKeysAndDialogs)
{
    ASSERT_DISPLAY();
    EditorPage p;
    ASSERT_TRUE(p.Load(L"<div id=text>before the table</div><div id=after>after the table</div>"));

    // A 2 x 2 table at the caret, at the end of the line.
    p.ClickInto("#text");
    Xdo("key End");
    Settle();
    Xdo("key ctrl+t");
    Settle();
    ASSERT_TRUE(p.Settled());
    ASSERT_TRUE(WaitFor([&] { return p.Shape() != L"(none)"; }));
    EXPECT_EQ(p.Shape(), L"_,_ | _,_");
    {
        auto doc = p.Page();
        plat::html::Element table = doc->ByTagName(L"TABLE")[0];
        EXPECT_EQ(table.GetAttribute(L"border"), L"1");
        EXPECT_EQ(table.GetAttribute(L"cellpadding"), L"3");
        EXPECT_NE(plat::Trim(doc->Body().InnerText()).find(L"before the table"), std::wstring::npos);
    }

    // The caret waits in the first cell; text typed into two cells.
    Settle();
    Type("A");
    p.ClickCell(3);
    Type("D");
    EXPECT_EQ(p.Shape(), L"A,_ | _,D");

    // A column right of A; the caret stays in A's cell, so typing goes on there.
    p.ClickCell(0);
    ASSERT_TRUE(p.TableMenu(4)); // 插入右边列
    ASSERT_TRUE(p.Settled());
    EXPECT_EQ(p.Shape(), L"A,_,_ | _,_,D");
    Settle();
    Type("a");
    EXPECT_EQ(p.Shape(), L"Aa,_,_ | _,_,D");

    // A row below, then A merged with its right neighbour, then split again.
    ASSERT_TRUE(p.TableMenu(6)); // 插入下面行
    ASSERT_TRUE(p.Settled());
    EXPECT_EQ(p.Shape(), L"Aa,_,_ | _,_,_ | _,_,D");
    p.ClickCell(0);
    ASSERT_TRUE(p.TableMenu(2)); // 合并表格
    ASSERT_TRUE(p.Settled());
    EXPECT_EQ(p.Shape(), L"Aa*2,_ | _,_,_ | _,_,D");
    p.ClickCell(0);
    ASSERT_TRUE(p.TableMenu(9)); // 分割为两列
    ASSERT_TRUE(p.Settled());
    EXPECT_EQ(p.Shape(), L"Aa,_,_ | _,_,_ | _,_,D");
    Shot(p.frame, "edited");

    // Table properties through the dialog, typed with real keys.
    p.ClickCell(0);
    {
        std::vector<xinput::ModalStep> steps;
        for (auto part : {TypeIntoSteps(CTableProperties::ID_BORDER, "4"),
                          TypeIntoSteps(CTableProperties::ID_BACKGROUND, "#FFEEDD"),
                          TypeIntoSteps(CTableProperties::ID_WIDTH, "80%")})
            steps.insert(steps.end(), part.begin(), part.end());
        // The dialog as filled in, then its OK button.
        std::vector<xinput::ModalStep> ok = ClickButtonSteps(wxID_OK);
        ok[0].input = [move = ok[0].input] {
            Shot(OpenDialog(), "table_properties");
            return move();
        };
        steps.insert(steps.end(), ok.begin(), ok.end());
        EXPECT_TRUE(p.TableMenu(11, steps)); // 表格属性
    }
    ASSERT_TRUE(p.Settled());
    {
        auto doc = p.Page();
        plat::html::Element table = doc->ByTagName(L"TABLE")[0];
        EXPECT_EQ(table.GetAttribute(L"border"), L"4");
        EXPECT_EQ(table.GetAttribute(L"bgcolor"), L"#FFEEDD");
        EXPECT_EQ(table.GetAttribute(L"rules"), L"all");
        EXPECT_EQ(table.GetAttribute(L"cellpadding"), L"3");
        EXPECT_EQ(GetStyleProperty(table.StyleCssText(), L"width"), L"80%");
    }

    // Cell properties: a width in pixels; closing the table dialog cancels.
    p.ClickCell(1);
    {
        std::vector<xinput::ModalStep> steps = TypeIntoSteps(CCellPropDlg::ID_WIDTH, "120");
        for (auto& step : ClickButtonSteps(wxID_OK))
            steps.push_back(step);
        EXPECT_TRUE(p.TableMenu(10, steps)); // 单元格属性
    }
    ASSERT_TRUE(p.Settled());
    EXPECT_EQ(GetStyleProperty(p.Page()->ByTagName(L"TD")[1].StyleCssText(), L"width"), L"120px");
    p.ClickCell(1);
    {
        std::vector<xinput::ModalStep> steps = TypeIntoSteps(CTableProperties::ID_BORDER, "9");
        steps.push_back(xinput::Now("key Escape"));
        EXPECT_TRUE(p.TableMenu(11, steps));
    }
    EXPECT_EQ(p.Page()->ByTagName(L"TABLE")[0].GetAttribute(L"border"), L"4");

    // Deleting a column and a row.
    p.ClickCell(2);
    ASSERT_TRUE(p.TableMenu(7)); // 删除列
    ASSERT_TRUE(p.Settled());
    EXPECT_EQ(p.Shape(), L"Aa,_ | _,_ | _,_");
    p.ClickCell(2);
    ASSERT_TRUE(p.TableMenu(8)); // 删除行
    ASSERT_TRUE(p.Settled());
    EXPECT_EQ(p.Shape(), L"Aa,_ | _,_");
    EXPECT_TRUE(p.Errors().empty()) << Narrow(p.Errors().front());

    // Outside the table: the box, and the page as it was.
    const std::wstring before = p.editor->GetPageHtml();
    ClickAt(p.Middle("#after"));
    Settle();
    ASSERT_TRUE(p.TableMenu(6)); // 插入下面行
    ASSERT_EQ(p.Errors().size(), 1u);
    EXPECT_EQ(p.Errors()[0], kMsgNoCell);
    EXPECT_EQ(p.editor->GetPageHtml(), before);
    Shot(p.frame, "table_done");
}

TEST(EditorTables, TheFixedTableTakesASelectedPictureItsPlace)
{
    ASSERT_DISPLAY();
    EditorPage p;
    ASSERT_TRUE(p.Load(L"<div id=line>left <img id=pic src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\" "
                       L"width=40 height=40> right</div>"));
    // The picture selected from the keyboard: the caret to the start of the
    // line, past "left ", then shift+Right over the picture.
    p.ClickInto("#line");
    ASSERT_TRUE(xinput::Run({"key", "--delay", "40", "Home", "Right", "Right", "Right", "Right", "Right", "shift+Right"}));
    const std::string pictureSelected =
        "(function(){var s=getSelection();if(!s.rangeCount)return '0';"
        "return s.getRangeAt(0).cloneContents().querySelector('img')?'1':'0';})()";
    ASSERT_TRUE(WaitFor([&] { return p.Js(pictureSelected) == "1"; }))
        << "the picture was not selected: "
        << p.Js("(function(){var s=getSelection();return s.rangeCount?s.anchorNode.nodeName+' '+s.anchorOffset+"
                "' '+s.focusNode.nodeName+' '+s.focusOffset+' '+s.type:'none';})()");
    // The table menu's first entry: the fixed table.
    ASSERT_TRUE(p.TableMenu(1)); // 插入表格
    ASSERT_TRUE(p.Settled());
    ASSERT_TRUE(WaitFor([&] { return p.Shape() != L"(none)"; }));
    auto doc = p.Page();
    EXPECT_TRUE(doc->ByTagName(L"IMG").empty());
    std::vector<plat::html::Element> tables = doc->ByTagName(L"TABLE");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].GetAttribute(L"bordercolor"), L"#0033FF");
    EXPECT_EQ(p.Shape(), L"_,_,_ | _,_,_");
    // The marks that crossed the bridge are gone from the page.
    EXPECT_EQ(p.editor->GetPageHtml().find(L"data-folivo"), std::wstring::npos);
    const std::wstring text = doc->Body().InnerText();
    EXPECT_NE(text.find(L"left"), std::wstring::npos);
    EXPECT_NE(text.find(L"right"), std::wstring::npos);
    EXPECT_TRUE(p.Errors().empty()) << Narrow(p.Errors().front());
}

TEST(EditorTables, FontSizeInPixelsOnASelectedWord)
{
    ASSERT_DISPLAY();
    EditorPage p;
    ASSERT_TRUE(p.Load(L"<div>plain <span id=w>word</span> text <font size=2 id=small>small</font></div>"));
    wxComboBox* size = p.split->FormatBar()->FontSizeCombo();

    // A caret in plain text: the size box shows the page default, 16; in the
    // small FONT the size reads 14.
    const auto caretIn = [&](const std::string& id) {
        return WaitFor([&] {
            return p.Js("(function(){var s=getSelection();var e=s.rangeCount?s.anchorNode:null;"
                        "while(e&&e.id!='" + id + "')e=e.parentNode;return e?'1':'0';})()") == "1";
        });
    };
    const auto sizeShows = [&](const char* px) {
        return xinput::WaitUntil([&] { return size->GetValue() == px; });
    };
    ClickAt(p.Middle("#w"));
    Settle();
    EXPECT_TRUE(caretIn("w"));
    EXPECT_TRUE(sizeShows("16")) << size->GetValue();
    EXPECT_EQ(QueryFontSizePx(*p.editor), 16);
    ClickAt(p.Middle("#small"));
    Settle();
    EXPECT_TRUE(caretIn("small"));
    EXPECT_EQ(QueryFontSizePx(*p.editor), 14);

    // With only a caret a size typed into the box changes nothing, and says so.
    const std::wstring before = p.editor->GetPageHtml();
    ASSERT_TRUE(p.TypeFontSize("20"));
    ASSERT_TRUE(WaitFor([&] { return !p.prompts.empty(); })) << "no message";
    EXPECT_EQ(p.prompts[0].text, L"The selection or cursor position is invalid!");
    ASSERT_TRUE(p.Settled());
    EXPECT_EQ(p.editor->GetPageHtml(), before);

    // A double click selects the word; 20 typed into the box gives it 20
    // pixels, the rest keeps its size.
    const wxPoint w = p.Middle("#w");
    Xdo("mousemove " + std::to_string(w.x) + " " + std::to_string(w.y) + " click --repeat 2 1");
    ASSERT_TRUE(WaitFor([&] { return p.editor->GetSelectedText() == L"word"; }))
        << "selected: " << plat::WideToUtf8(p.editor->GetSelectedText());
    ASSERT_TRUE(p.TypeFontSize("20"));
    const auto wordFont = [&]() -> std::optional<plat::html::Element> {
        auto doc = p.Page();
        for (const plat::html::Element& f : doc->ByTagName(L"FONT"))
            if (f.InnerText().find(L"word") != std::wstring::npos)
                return f;
        return std::nullopt;
    };
    ASSERT_TRUE(WaitFor([&] { return p.editor->Settled() && wordFont().has_value(); }))
        << Narrow(p.editor->GetPageHtml()) << " prompts " << p.prompts.size() << " sel "
        << Narrow(p.editor->GetSelectedText()) << " box " << size->GetValue();
    EXPECT_EQ(p.prompts.size(), 1u) << "only the caret's try was refused";
    {
        auto doc = p.Page();
        for (const plat::html::Element& f : doc->ByTagName(L"FONT"))
        {
            if (f.InnerText().find(L"word") != std::wstring::npos)
            {
                EXPECT_FALSE(f.HasAttribute(L"size"));
                EXPECT_EQ(GetStyleProperty(f.StyleCssText(), L"font-size"), L"20px");
            }
            if (f.GetAttribute(L"id") == L"small")
            {
                EXPECT_EQ(f.GetAttribute(L"size"), L"2");
            }
        }
    }
    // The word is selected again after the reload, and the box reads 20.
    EXPECT_TRUE(WaitFor([&] { return p.editor->GetSelectedText() == L"word"; }))
        << Narrow(p.editor->GetSelectedText());
    EXPECT_TRUE(sizeShows("20")) << size->GetValue();
    EXPECT_EQ(QueryFontSizePx(*p.editor), 20);
    Shot(p.frame, "font_size");
}
