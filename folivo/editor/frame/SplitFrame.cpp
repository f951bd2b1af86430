// CSplitFrame.
#include "folivo/editor/frame/SplitFrame.h"

#include <algorithm>

#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/webview.h>

#include "folivo/editor/EditCommands.h"
#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/ResultsBar.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/editor/frame/EditorRuler.h"
#include "folivo/editor/frame/FormatBar.h"
#include "folivo/editor/frame/FrameCommands.h"
#include "folivo/editor/frame/HitLine.h"
#include "folivo/editor/frame/InsertDialogs.h"
#include "folivo/editor/frame/InsertRules.h"
#include "folivo/editor/frame/PageScripts.h"
#include "folivo/editor/frame/TableWiring.h"
#include "folivo/editor/tables/FontSizes.h"
#include "folivo/engine/BookEngine.h"
#include "platform/fs/Path.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"

using namespace editor;

namespace
{
// The period of UpdateBars. A pending search hit is also looked at on this tick, so its selection
// can start up to this long after the page has settled.
constexpr int kUpdateMs = 250;
constexpr int kRulerId = 176;
// Limits only the wait for the hit's page to open and settle, not the two script answers that
// follow.
constexpr int kHitWaitSeconds = 15;
} // namespace

CSplitFrame::CSplitFrame(wxWindow* parent, int* editorMode, std::function<int()> switchToSelected,
                         CBookEngine* engine)
    : wxPanel(parent, wxID_ANY), m_engine(engine), m_updateTimer(this)
{
    // The manager needs its window before the first AddPane, and the tabs must exist before
    // SetEngine and the bars, which reach the editor through them.
    m_aui.SetManagedWindow(this);
    m_tabs = new CTabbedViewView(this, editorMode, std::move(switchToSelected));
    SetEngine(engine);
    BuildBars();
    m_results = new CResultsBar(this, &m_aui);
    m_results->m_onGotoHit = [this](const std::wstring& line) { GotoHit(line); };
    m_tabs->SetResultsBar(m_results);
    m_aui.AddPane(m_tabs, wxAuiPaneInfo().Name("tabs").CenterPane().PaneBorder(false));
    // The editor's tab comes first: its bars, without the address bar.
    m_tabs->SetBarsHandler([this](bool formatBars, bool addressBar) { ShowBars(formatBars, addressBar); });
    ShowBars(true, false);

    Bind(wxEVT_MENU, &CSplitFrame::OnMenu, this);
    // Bound to this timer's id, so that other timers' events do not run the update.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { UpdateBars(); }, m_updateTimer.GetId());
    if (CHtmlEditor* editor = Editor())
    {
        // The caret's size and block come pushed from the page: the bars
        // never wait for it.
        editor->WebView()->AddUserScript(wxString::FromUTF8(kFramePageScript));
        editor->WebView()->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &CSplitFrame::OnPageMessage, this);
        editor->WebView()->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, &CSplitFrame::OnScriptResult, this);
        // Ctrl+O, Ctrl+R and Ctrl+T in the editor: a column after the
        // caret's, a row below it, and a table of two rows and two columns.
        editor->SetTableKeyHandler([this](wchar_t key) {
            // Looked up at each key press rather than captured, so the handler holds no editor
            // pointer of its own.
            CHtmlEditor* e = Editor();
            if (!e)
                return;
            if (key == L'o')
                table_wiring::InsertColumnAtCaret(*e, true);
            else if (key == L'r')
                table_wiring::InsertRowAtCaret(*e, true);
            else if (key == L't')
                table_wiring::InsertTable(*e, 2, 2);
        });
    }
    // Started last: the first tick already uses the ruler, the format bar and the tabs.
    m_updateTimer.Start(kUpdateMs);
}

CSplitFrame::~CSplitFrame()
{
    m_updateTimer.Stop();
    // The page can still report while the child windows go: nothing may
    // reach this frame once it is gone.
    if (CHtmlEditor* editor = Editor())
    {
        editor->WebView()->Unbind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &CSplitFrame::OnPageMessage, this);
        editor->WebView()->Unbind(wxEVT_WEBVIEW_SCRIPT_RESULT, &CSplitFrame::OnScriptResult, this);
        // The handler holds a pointer to this frame, so it is replaced by an empty one before the
        // frame goes.
        editor->SetTableKeyHandler({});
    }
    // The manager has to let go of its window before that window is destroyed.
    m_aui.UnInit();
}

void CSplitFrame::SetEngine(CBookEngine* engine)
{
    m_engine = engine;
    // The callback reads m_engine when it is called, so it follows a later change of engine.
    // Without an engine it reports that nothing was saved.
    m_tabs->SetSaveShownPage([this] { return m_engine && m_engine->SaveShownPage(); });
}

CHtmlEditor* CSplitFrame::Editor() const
{
    return m_tabs ? m_tabs->Editor() : nullptr;
}

void CSplitFrame::FitFormatBar()
{
    // A floating bar keeps its own size, and before the full size is known there is nothing to
    // fit.
    wxAuiPaneInfo& pane = m_aui.GetPane(m_formatBar);
    if (!pane.IsOk() || !pane.IsDocked() || m_formatBarFull.x <= 0)
        return;
    // Between 120 and the bar's full width: with a full width of 900, a client width of 700 gives
    // 700, 1200 gives 900 and 80 gives 120.
    const int width = std::max(120, std::min(m_formatBarFull.x, GetClientSize().x));
    // A size event that leaves the width as it was costs no new layout.
    if (pane.best_size.x == width && pane.min_size.x == width)
        return;
    pane.BestSize(width, m_formatBarFull.y).MinSize(width, m_formatBarFull.y);
    m_aui.Update();
}

void CSplitFrame::ShowBars(bool formatBars, bool addressBar)
{
    // Show only marks the panes; the single Update below lays out all three changes at once.
    m_aui.GetPane(m_formatBar).Show(formatBars);
    m_aui.GetPane(m_ruler).Show(formatBars);
    m_aui.GetPane(m_addressBar).Show(addressBar);
    m_aui.Update();
}

void CSplitFrame::BuildBars()
{
    m_formatBar = new CFormatBar(this);
    m_formatBar->SetPageHtmlSource(
        [this]
        {
            CHtmlEditor* editor = Editor();
            return editor ? editor->GetPageHtml() : std::wstring();
        });
    // Measured before the manager ever narrows the bar, because FitFormatBar uses it as the upper
    // limit when the window grows again.
    m_formatBarFull = m_formatBar->GetBestSize();
    m_aui.AddPane(m_formatBar, wxAuiPaneInfo().Name("format").Caption(L"格式").ToolbarPane().Top().Row(0)
                                   .TopDockable(true).BottomDockable(false).LeftDockable(false).RightDockable(false));
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& e)
         {
             // Passes the event on, so that the other handlers of this size still run.
             e.Skip();
             // After the manager's own layout of this size.
             CallAfter([this] { FitFormatBar(); });
         });
    // A pick from the list and Enter in the box take the same path, for the name and for the size.
    m_formatBar->FontNameCombo()->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnFontName(); });
    m_formatBar->FontNameCombo()->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnFontName(); });
    m_formatBar->FontSizeCombo()->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnFontSize(); });
    m_formatBar->FontSizeCombo()->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnFontSize(); });

    m_addressBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_PLAIN_BACKGROUND);
    m_addressBar->AddControl(new wxStaticText(m_addressBar, wxID_ANY, "URL"));
    m_address = new wxComboBox(m_addressBar, wxID_ANY, wxEmptyString, wxDefaultPosition,
                               wxSize(360, -1), 0, nullptr, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    m_addressBar->AddControl(m_address);
    wxBitmap copyFace(18, 18, 24);
    {
        wxMemoryDC dc(copyFace);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(2, 2, 9, 11);
        dc.DrawRectangle(7, 5, 9, 11);
        // The bitmap must be released from the drawing context before the toolbar can use it.
        dc.SelectObject(wxNullBitmap);
    }
    m_addressBar->AddTool(plat::ui::WxCommandId(ID_COPY_PAGE_TO_BOOK), L"复制本页到制作页", copyFace, L"复制本页到制作页");
    // Has to follow the last control or tool added, since it lays out the toolbar.
    m_addressBar->Realize();
    m_aui.AddPane(m_addressBar, wxAuiPaneInfo().Name("address").Caption("URL").ToolbarPane().Top().Row(1)
                                    .BottomDockable(false).LeftDockable(false).RightDockable(false));
    // Enter may add the typed address to the list first; a picked address is already there, so it
    // only navigates.
    m_address->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnAddressEnter(); });
    m_address->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        NavigateActiveView(m_address->GetStringSelection().ToStdWstring());
    });

    m_ruler = new CEditorRuler(this, kRulerId, [this]() -> wxWindow* {
        CHtmlEditor* editor = Editor();
        return editor ? static_cast<wxWindow*>(editor) : nullptr;
    });
    m_aui.AddPane(m_ruler, wxAuiPaneInfo().Name("ruler").Top().Row(2).CaptionVisible(false).PaneBorder(false)
                               .Gripper(false).CloseButton(false).Floatable(false).Movable(false).Resizable(false)
                               .DockFixed().MinSize(-1, m_ruler->GetMinSize().y));
}

void CSplitFrame::OnPageMessage(wxWebViewEvent& event)
{
    event.Skip(); // the editor reads the page's messages too
    const std::wstring json = event.GetString().ToStdWstring();
    const std::wstring kind = JsonStringField(json, L"kind");
    if (kind == L"scroll")
    {
        // The editor keeps the position; the ruler follows once it has it.
        CallAfter([this] { FollowPageScroll(); });
        return;
    }
    if (kind != L"frameCaret")
        return;
    // The page default is taken only from a message marked as first; later caret messages leave it
    // alone.
    if (JsonStringField(json, L"first") == L"1")
        m_defaultPx = tables::DefaultFontSizeFromCss(JsonStringField(json, L"body"));
    // The message is only stored here. The format bar shows it on the next UpdateBars, so quick
    // caret moves cause no redraw each.
    m_caret.px = JsonStringField(json, L"px");
    m_caret.block = JsonStringField(json, L"block");
    m_caret.blockOk = JsonStringField(json, L"ok") == L"1";
    // Until the first caret message arrives, UpdateBars hands the format bar no block format.
    m_caret.known = true;
}

void CSplitFrame::FollowPageScroll()
{
    if (CHtmlEditor* editor = Editor())
        m_ruler->SetViewScroll(editor->ScrollX());
}

void CSplitFrame::UpdateBars()
{
    m_ruler->UpdateGeometry();
    FollowPageScroll();
    CHtmlEditor* editor = Editor();
    // While a page is still loading the bars keep what they last showed.
    if (editor && editor->Settled())
    {
        // Without an element at the caret the box shows the page's default.
        std::wstring px = m_caret.px;
        // An empty size or "0" is replaced by the page's default, for example "16" when that is
        // 16. With no default known, "0" is shown as an empty box.
        if ((px.empty() || px == L"0") && m_defaultPx > 0)
            px = std::to_wstring(m_defaultPx);
        m_formatBar->ShowCaretFont(editor->CaretFontName(), px == L"0" ? std::wstring() : px);
        m_formatBar->UpdateBlockFormats(true, m_caret.known && m_caret.blockOk ? &m_caret.block : nullptr);
    }
    // The hit goes through WaitPage, WaitText and WaitSelect. Only the first is handled here, so
    // once the text has been asked for, later ticks do not ask again. If the page is not ready by
    // the deadline, the hit is dropped.
    if (m_pendingHit.n > 0 && m_hitStep == HitStep::WaitPage)
    {
        // Settled alone is not enough: the page shown before the jump may be settled too, and its
        // text must not be searched for this hit.
        if (editor && editor->Settled() && editor->LastPagePath() == m_pendingHit.page)
        {
            // Asked without waiting; the answer comes as a script result.
            m_hitStep = HitStep::WaitText;
            // The address of m_hitStep serves as a mark on the request, by which OnScriptResult
            // knows its own answers.
            editor->WebView()->RunScriptAsync(wxString::FromUTF8(FlatTextScript()), &m_hitStep);
        }
        else if (std::chrono::steady_clock::now() > m_pendingHit.deadline)
            m_pendingHit = PendingHit{};
    }
}

void CSplitFrame::OnScriptResult(wxWebViewEvent& event)
{
    // Results without the frame's mark belong to someone else's script and are passed on
    // untouched.
    if (event.GetClientData() != &m_hitStep)
    {
        event.Skip();
        return;
    }
    CHtmlEditor* editor = Editor();
    if (m_hitStep == HitStep::WaitText && editor && !event.IsError())
    {
        const std::wstring flat = event.GetString().ToStdWstring();
        // The offsets count in exactly this text, so the same string goes into the selecting
        // script below.
        if (const auto span = FindNthOccurrence(flat, m_pendingHit.text, m_pendingHit.n))
        {
            // Set before the request, so that its answer is taken as the end of the hit and not as
            // page text.
            m_hitStep = HitStep::WaitSelect;
            editor->FocusPage();
            editor->WebView()->RunScriptAsync(wxString::FromUTF8(SelectSpanScript(flat, span->start, span->end)),
                                              &m_hitStep);
            // The hit stays pending until the selecting script answers; that answer then falls
            // through to the reset below.
            return;
        }
    }
    // Selected, or fewer occurrences than the hit's number: done either way.
    m_hitStep = HitStep::WaitPage;
    m_pendingHit = PendingHit{};
}

int CSplitFrame::LastTableCommand() const
{
    return m_formatBar->m_nLastTableCommand;
}

void CSplitFrame::OnMenu(wxCommandEvent& event)
{
    const int id = plat::ui::CommandIdOf(event.GetId());
    if (id == ID_COPY_PAGE_TO_BOOK)
    {
        // The editor tab first: the page's text goes in at its caret.
        if (m_tabs->GetSelection() != 0)
            m_tabs->SetSelection(0);
        // The address is what stands in the address box at this moment, whether or not it has been
        // opened.
        const std::wstring address = m_address->GetValue().ToStdWstring();
        if (m_onCopyPage)
            m_onCopyPage(address);
        return;
    }
    // Only these ids are the frame's own. Any other command is skipped, so that it can travel on
    // to the parent windows.
    if (FindFrameCommand(id) || (id >= kTableCommandFirst && id <= kTableCommandLast) || id == ID_INSERT_PICTURE ||
        id == ID_HYPERLINK || (id >= kBlockFormatFirst && id <= kBlockFormatLast))
    {
        RunCommand(id);
        return;
    }
    event.Skip();
}

void CSplitFrame::RunCommand(int id)
{
    // Remembered before the editor is looked up, so LastTableCommand() reports the command even
    // when it could not run.
    if (id >= kTableCommandFirst && id <= kTableCommandLast)
        m_formatBar->m_nLastTableCommand = id;
    CHtmlEditor* editor = Editor();
    if (!editor)
        return;
    if (id >= kTableCommandFirst && id <= kTableCommandLast)
    {
        RunTableCommand(id);
        editor->FocusPage();
        return;
    }
    if (id >= kBlockFormatFirst && id <= kBlockFormatLast)
    {
        const auto& items = m_formatBar->BlockFormatItems();
        const size_t index = static_cast<size_t>(id - kBlockFormatFirst);
        // The id's offset from kBlockFormatFirst is an index into both lists, so it must lie
        // inside both: the third id gives index 2 and needs at least three entries in each.
        if (index < items.size() && index < BlockFormats().size())
        {
            // The page gets the focus back from the bar first, because the command works on the
            // page's selection.
            editor->FocusPage();
            ExecPageCommand(*editor, "formatBlock", BlockFormats()[index].tag);
        }
        return;
    }
    if (id == ID_INSERT_PICTURE)
    {
        InsertPictureFromDialog();
        return;
    }
    if (id == ID_HYPERLINK)
    {
        InsertLinkFromDialog();
        return;
    }
    const FrameCommand* command = FindFrameCommand(id);
    if (!command)
        return;
    // Stays empty for all commands but the two colours, which send their button's present colour
    // as hex text.
    std::wstring value;
    if (id == ID_TEXT_COLOUR || id == ID_BACK_COLOUR)
    {
        const wxColour c = m_formatBar->ButtonColour(id);
        value = ColourHex(c.Red(), c.Green(), c.Blue());
    }
    editor->FocusPage();
    ExecPageCommand(*editor, command->pageName, value);
}

void CSplitFrame::ShowInvalid()
{
    plat::ui::MessageBox(this, L"The selection or cursor position is invalid!", L"Error",
                         plat::ui::MB_OK | plat::ui::MB_ICONSTOP);
}

void CSplitFrame::OnFontName()
{
    const int size = ParseFontSizeText(m_formatBar->FontSizeCombo()->GetValue().ToStdWstring());
    // The name is applied only while the size box holds a size that applies; otherwise that box is
    // emptied and the page is left unchanged.
    if (!FontSizeApplies(size))
    {
        m_formatBar->FontSizeCombo()->SetValue(wxEmptyString);
        return;
    }
    CHtmlEditor* editor = Editor();
    if (!editor)
        return;
    const std::wstring name = m_formatBar->FontNameCombo()->GetValue().ToStdWstring();
    editor->FocusPage();
    // An empty name is reported with the same message as a command the page did not run.
    if (name.empty() || !ExecPageCommand(*editor, "fontName", name))
        ShowInvalid();
}

void CSplitFrame::OnFontSize()
{
    const int size = ParseFontSizeText(m_formatBar->FontSizeCombo()->GetValue().ToStdWstring());
    CHtmlEditor* editor = Editor();
    // Unlike in OnFontName, a size that does not apply is dropped silently and the box keeps its
    // text.
    if (!FontSizeApplies(size) || !editor)
        return;
    editor->FocusPage();
    // Once: a second run would only repeat a failure's message.
    if (!table_wiring::ApplyFontSizePx(*editor, size))
        ShowInvalid();
}

void CSplitFrame::OnAddressEnter()
{
    const std::wstring address = m_address->GetValue().ToStdWstring();
    std::vector<std::wstring> listed;
    for (const wxString& item : m_address->GetStrings())
        listed.push_back(item.ToStdWstring());
    if (AddAddressOnce(listed, address))
        m_address->Append(address);
    // The address is opened whether or not it was new to the list; an empty one is ignored there.
    NavigateActiveView(address);
}

void CSplitFrame::NavigateActiveView(const std::wstring& address)
{
    if (address.empty())
        return;
    CHtmlEditor* editor = Editor();
    // A web page is shown in the web tab: the editor shows book pages only,
    // and a page from the web never runs in it.
    if (IsWebAddress(address) || !editor || m_tabs->GetSelection() == 2)
    {
        if (m_tabs->GetSelection() != 2)
            m_tabs->ChangeSelection(2);
        m_tabs->ShowWebSource(address);
        return;
    }
    // A local address opens only from the editor's tab; with tab 1 selected nothing happens.
    if (m_tabs->GetSelection() == 0)
        editor->OpenPage(address);
}

void CSplitFrame::RunTableCommand(int id)
{
    CHtmlEditor* editor = Editor();
    if (!editor)
        return;
    table_wiring::RunTableCommand(*editor, id, this);
}

void CSplitFrame::InsertPictureFromDialog()
{
    CHtmlEditor* editor = Editor();
    CPictureDialog dlg(this);
    // The dialog opens even without an editor, but then its answer is dropped.
    if (plat::ui::ShowModal(dlg) != wxID_OK || !editor)
        return;
    std::wstring address = dlg.Address();
    // Only a picture chosen as a file is copied. An address typed in, or a frame without an
    // engine, uses the dialog's address unchanged.
    if (dlg.FromFile()->GetValue() && m_engine)
    {
        // The page shows the book's own copy: a picture left where the user
        // keeps it would be missing from the project and from every book.
        address = m_engine->TakePictureIntoBook(plat::FileUrlToPath(address));
        if (address.empty())
        {
            plat::ui::MessageBox(this, L"无法把图像复制到书籍的图片文件夹，没有插入。", L"插入图像",
                                 plat::ui::MB_OK | plat::ui::MB_ICONEXCLAMATION);
            return;
        }
    }
    // The dialog had the focus, so it goes back to the page before the insertion at its caret.
    editor->FocusPage();
    if (!InsertPicture(*editor, address))
        ShowInvalid();
}

void CSplitFrame::InsertLinkFromDialog()
{
    CHtmlEditor* editor = Editor();
    CLinkDialog dlg(this);
    if (plat::ui::ShowModal(dlg) != wxID_OK || !editor)
        return;
    editor->FocusPage();
    if (!InsertLink(*editor, dlg.Address()))
        ShowInvalid();
}

bool CSplitFrame::GotoHit(const std::wstring& line)
{
    const std::optional<HitLine> hit = ParseHitLine(line);
    CHtmlEditor* editor = Editor();
    if (!hit || !editor || !m_engine)
        return false;
    const std::wstring appDir = m_engine->GetAppDir();
    // UpdateBars compares this path as plain text with the editor's last page, so both must be
    // spelled the same way.
    const std::wstring page = plat::JoinPath(plat::JoinPath(appDir, L"current_data"), hit->pageName);
    // The hit text is the request's, not the lower-cased context of the line.
    m_pendingHit.text = m_searchText ? m_searchText() : std::wstring();
    m_pendingHit.page = page;
    // Zero means no pending hit: with an empty search text the page still opens, but nothing gets
    // selected.
    m_pendingHit.n = m_pendingHit.text.empty() ? 0 : hit->hitNumber;
    m_pendingHit.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHitWaitSeconds);
    m_hitStep = HitStep::WaitPage;
    // The pending hit is complete before the tab or page changes, so any update that runs
    // meanwhile sees the new request.
    if (m_tabs->GetSelection() != 0)
        m_tabs->SetSelection(0);
    // An entry of the catalogue becomes the selected and current one, its
    // page opened as a click on it would (the page shown is saved first); a
    // page no longer in the catalogue still opens, and the current entry stays.
    CCatalogue& catalogue = m_engine->Catalogue();
    const int id = catalogue.FindEntryItemByPage(CCatalogue::PagePathKey(page), appDir);
    if (id > 0)
    {
        catalogue.SelectEntryItem(id);
        m_engine->SwitchToSelectedEntry(0);
    }
    else
        editor->OpenPage(page);
    // When the hit's page is already shown and settled, this asks for its text at once instead of
    // on the next tick.
    UpdateBars();
    // True means the jump has begun. The selection comes later through script results, and may
    // still fail if the page holds fewer occurrences.
    return true;
}

bool CSplitFrame::SelectHit(const std::wstring& text, int n)
{
    CHtmlEditor* editor = Editor();
    // Works on the page as it is now, opening none and leaving the pending hit alone. Unlike
    // GotoHit, it gives the outcome directly, and false without an editor.
    return editor && SelectNthOccurrence(*editor, text, n);
}
