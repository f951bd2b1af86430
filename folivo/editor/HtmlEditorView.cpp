// CHtmlEditor on wxWebView (WebKit2GTK).
#include "folivo/editor/HtmlEditorView.h"

#include <algorithm>
#include <cwchar>

#include <webkit2/webkit2.h>

#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include "folivo/editor/ContextMenu.h"
#include "folivo/editor/EditCommands.h"
#include "folivo/editor/EditorBridgeScript.h"
#include "folivo/editor/ResourceFilter.h"
#include "folivo/engine/page/PageCleanup.h"
#include "folivo/editor/SourceFind.h"
#include "folivo/engine/page/TextFunctions.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/Path.h"
#include "platform/html/HtmlDocument.h"
#include "platform/ui/CommandIds.h"

namespace
{

const std::wstring kLoadMark = L"?folivo-load=";
// A page script's answer when the view holds another load than the newest.
const std::wstring kStaleLoad = L"folivo:stale-load";

// The number of an editor load from the address WebKit reports for it; -1
// for any other address.
long LoadNumberOf(const std::wstring& url)
{
    const size_t at = url.rfind(kLoadMark);
    if (at == std::wstring::npos)
        return -1;
    const std::wstring digits = url.substr(at + kLoadMark.size());
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return -1;
    return std::stol(digits);
}

// The value of one field of the bridge's JSON messages; enough for the flat
// objects the bridge sends.
std::wstring JsonField(const std::wstring& json, const std::wstring& name)
{
    const std::wstring key = L"\"" + name + L"\":\"";
    size_t at = json.find(key);
    if (at == std::wstring::npos)
        return {};
    std::wstring out;
    for (size_t i = at + key.size(); i < json.size(); ++i)
    {
        const wchar_t c = json[i];
        if (c == L'"')
            break;
        if (c == L'\\' && i + 1 < json.size())
        {
            const wchar_t e = json[++i];
            switch (e)
            {
            case L'n': out += L'\n'; break;
            case L'r': out += L'\r'; break;
            case L't': out += L'\t'; break;
            case L'b': out += L'\b'; break;
            case L'f': out += L'\f'; break;
            case L'u':
                if (i + 4 < json.size())
                {
                    out += static_cast<wchar_t>(std::wcstol(json.substr(i + 1, 4).c_str(), nullptr, 16));
                    i += 4;
                }
                break;
            default: out += e; break;
            }
        }
        else
            out += c;
    }
    // Join surrogate pairs written as two \u escapes.
    std::wstring joined;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const unsigned long c = static_cast<unsigned long>(out[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < out.size())
        {
            const unsigned long d = static_cast<unsigned long>(out[i + 1]);
            if (d >= 0xDC00 && d <= 0xDFFF)
            {
                joined += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00));
                ++i;
                continue;
            }
        }
        joined += out[i];
    }
    return joined;
}

} // namespace

void DisablePageScripts(wxWebView* web)
{
    if (auto* native = static_cast<WebKitWebView*>(web->GetNativeBackend()))
    {
        // Scripts of the page itself never run; the bridge runs as a user
        // script, which this setting does not touch.
        WebKitSettings* settings = webkit_web_view_get_settings(native);
        webkit_settings_set_enable_javascript_markup(settings, FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    }
}

CHtmlEditor::CHtmlEditor(wxWindow* parent)
    : wxPanel(parent), m_settleTimer(this, editor::kSettleTimerId), m_settle(*this)
{
    m_web = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxDefaultSize,
                           wxWebViewBackendDefault);
    DisablePageScripts(m_web);
    // A page from elsewhere shows its web pictures, never this machine's
    // services or files; the program's own folders hold the project's
    // pictures and the editor's style sheet.
    if (!editor::BlockLocalResources(m_web, {plat::FromFsPath(plat::ProgramDir()),
                                     plat::FromFsPath(plat::InstallDir())}))
        wxLogDebug("the editor's content rules could not be compiled");
    // The program's own menu replaces WebKit's (see ShowContextMenu).
    m_web->EnableContextMenu(false);
    m_web->AddScriptMessageHandler("folivo");
    m_web->AddUserScript(wxString::FromUTF8(kEditorBridgeScript));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_web, 1, wxEXPAND);
    SetSizer(sizer);

    m_web->Bind(wxEVT_WEBVIEW_NAVIGATING, &CHtmlEditor::OnNavigating, this);
    m_web->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent& e) { e.Veto(); });
    m_web->Bind(wxEVT_WEBVIEW_LOADED, &CHtmlEditor::OnLoaded, this);
    // A load that fails ends as well: the page is whatever WebKit kept, and
    // it is read from the view again.
    m_web->Bind(wxEVT_WEBVIEW_ERROR, &CHtmlEditor::OnLoaded, this);
    m_web->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &CHtmlEditor::OnScriptMessage, this);
    Bind(wxEVT_TIMER, &CHtmlEditor::OnSettleTimer, this, editor::kSettleTimerId);

    // The start page: an empty DIV to type into.
    Load(L"<HTML><HEAD></HEAD><BODY><DIV></DIV></BODY></HTML>", false, L"");
}

CHtmlEditor::~CHtmlEditor()
{
    *m_alive = false;
    m_settleTimer.Stop();
}

void CHtmlEditor::Load(const std::wstring& cleanedHtml, bool markClean, const std::wstring& pagePath)
{
    m_settled = false;
    m_loading = true;
    m_scrollX = 0;
    // Each load carries its number in the address's query (relative
    // sources ignore it), so the editor knows which load a report belongs to
    // even when WebKit drops a load that a newer one overtook.
    ++m_loadNumber;
    m_loadingHtml = cleanedHtml;
    m_loadPagePath = pagePath;
    if (markClean)
        m_settle.MarkCleanPending();
    m_web->SetPage(wxString(cleanedHtml),
                   wxString(m_baseUrl + kLoadMark + std::to_wstring(m_loadNumber)));
    m_settleTimer.Start(editor::kSettleMs);
}

namespace
{

struct ScriptCall
{
    bool done = false;
    bool ok = false;
    std::string text;
};

// `data` holds the call's state (shared, so that an answer arriving after
// the waiting view went still has somewhere to go).
void ScriptDone(GObject* view, GAsyncResult* result, gpointer data)
{
    auto* holder = static_cast<std::shared_ptr<ScriptCall>*>(data);
    ScriptCall* call = holder->get();
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error))
    {
        if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value))
        {
            char* text = jsc_value_to_string(value);
            call->text = text ? text : "";
            g_free(text);
        }
        call->ok = true;
        g_object_unref(value);
    }
    if (error)
        g_error_free(error);
    call->done = true;
    delete holder;
}

} // namespace

// The page's answer is waited for here, with every call's answer its own and
// the user's input held back until it has come: a key or click handled in
// the wait could switch the page (and save it) in the middle of a save.
// (wxWebView's own synchronous call shares one answer between nested calls
// and lets input through.)
std::wstring CHtmlEditor::Run(const std::string& script)
{
    auto* native = static_cast<WebKitWebView*>(m_web->GetNativeBackend());
    if (!native)
        return {};
    auto call = std::make_shared<ScriptCall>();
    webkit_web_view_evaluate_javascript(native, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, ScriptDone, new std::shared_ptr<ScriptCall>(call));
    const std::shared_ptr<const bool> alive = m_alive;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> ownLoop;
    if (!loop)
    {
        ownLoop = std::make_unique<wxGUIEventLoop>();
        loop = ownLoop.get();
    }
    // WebKit always answers, with an error when the page went away; a view
    // closed meanwhile waits no longer.
    while (!call->done && *alive)
    {
        loop->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
        if (!call->done)
            g_usleep(500);
    }
    return call->done && call->ok ? plat::Utf8ToWide(call->text) : std::wstring();
}

void CHtmlEditor::FocusPage()
{
    // The web view's own window is a scrolled frame around WebKit's widget:
    // the keys go to the widget that shows the page.
    const auto focus = [this]
    {
        m_web->SetFocus();
        if (auto* native = static_cast<GtkWidget*>(m_web->GetNativeBackend()))
            gtk_widget_grab_focus(native);
    };
    focus();
    // Not into a dialog that the command opened meanwhile: its own loop
    // runs the call then, and the dialog keeps the keyboard.
    const std::shared_ptr<const bool> alive = m_alive;
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    CallAfter([alive, focus, loop] {
        if (*alive && wxEventLoopBase::GetActive() == loop)
            focus();
    });
}

void CHtmlEditor::SetPageHtml(const std::wstring& pagePath, const std::wstring& html)
{
    m_lastPagePath = pagePath;
    m_baseUrl = pagePath.empty() ? L"about:blank" : plat::PathToFileUrl(pagePath);
    SetHtml(html);
}

void CHtmlEditor::ShowPageFile(const std::wstring& pagePath, const std::wstring& html)
{
    SetPageHtml(pagePath, html);
    m_fileTextUntouched = true;
}

void CHtmlEditor::SetHtml(const std::wstring& html)
{
    // Any other text is no page file's own.
    m_fileTextUntouched = false;
    // Cleaned before WebKit sees it, so nothing the page carries can act;
    // cleaned again once settled, as the editor's own model of the page.
    std::wstring cleaned = editor::CleanPageText(html, m_baseUrl);
    Load(cleaned, true, m_lastPagePath);
    // Reported for the new load, which is not in yet: the style sheet goes
    // onto it once it has settled and is cleaned again.
    NotifyMain(editor::kNotifyApplyStyle);
    NotifyOwner(editor::kNotifyChanged);
}

void CHtmlEditor::OpenPage(const std::wstring& url)
{
    std::wstring path = url;
    if (path.rfind(L"file://", 0) == 0)
        path = plat::FileUrlToPath(url);
    std::unique_ptr<plat::html::Document> doc = plat::html::Document::LoadFile(path);
    m_lastPagePath = path;
    m_baseUrl = plat::PathToFileUrl(path);
    SetHtml(doc ? editor::DocumentHtml(*doc) : std::wstring());
    // The page file's own text: untouched until the user changes it.
    m_fileTextUntouched = true;
}

std::wstring CHtmlEditor::GetPageHtml()
{
    // Until WebKit has the newest load, the view may still hold the page
    // before it: the page is the text that is coming (nobody can have
    // edited it yet).
    if (m_loading)
        return m_loadingHtml;
    return Run("window.folivoBridge ? folivoBridge.html() : ''");
}

std::optional<PageText> CHtmlEditor::GetShownPage()
{
    return ReadShownPage("window.folivoBridge ? folivoBridge.html() : ''");
}

std::optional<PageText> CHtmlEditor::GetShownPageMarkingSelection()
{
    return ReadShownPage("window.folivoBridge ? folivoBridge.markedHtml() : ''");
}

std::string CHtmlEditor::OnNewestLoad(const std::string& expression) const
{
    // The page checks its own address: WebKit reports a finished load by
    // the address it is going to, so a late report of the page before can
    // look like the newest load's, while the view still holds that page.
    const std::wstring mark = kLoadMark + std::to_wstring(m_loadNumber);
    return "(function () { var m = " + editor::JsonQuote(mark) +
           "; var u = String(location.href);"
           " if (u.length < m.length || u.slice(-m.length) !== m) return " +
           editor::JsonQuote(kStaleLoad) + "; return String(" + expression + "); })()";
}

std::optional<PageText> CHtmlEditor::ReadShownPage(const std::string& expression)
{
    // The text and its page file belong to one load: a load started while
    // the page answers (the answer waits in a nested event loop, where a
    // switch to another entry can run) leaves the answer without a file.
    // Until WebKit has the newest load the text is the one coming (nobody
    // can have edited it yet, and it has no selection to mark).
    if (m_loading)
        return PageText{m_loadPagePath, m_loadingHtml, m_fileTextUntouched};
    const long load = m_loadNumber;
    const std::wstring path = m_loadPagePath;
    const std::shared_ptr<const bool> alive = m_alive;
    // A text of no page file is never saved: it needs no address check
    // (and a page on about:blank may not keep its address's query).
    std::wstring html = Run(path.empty() ? expression : OnNewestLoad(expression));
    if (!*alive || m_loading || load != m_loadNumber)
        return std::nullopt;
    if (html == kStaleLoad)
        html = m_loadingHtml;
    // Whether the user changed the page is known only now: the page's report
    // of an edit comes before its answer.
    return PageText{path, std::move(html), m_fileTextUntouched};
}

std::optional<std::wstring> CHtmlEditor::RunOnLoad(long load, const std::string& body)
{
    if (m_loading || load != m_loadNumber)
        return std::nullopt;
    // The page checks its own address too: WebKit may be replacing it even
    // though the editor has not heard of the new load yet.
    const std::wstring mark = kLoadMark + std::to_wstring(load);
    const std::string script =
        "(function () { var m = " + editor::JsonQuote(mark) +
        "; var u = String(location.href);"
        " if (u.length < m.length || u.slice(-m.length) !== m) return " +
        editor::JsonQuote(kStaleLoad) + "; " + body + " })()";
    const std::shared_ptr<const bool> alive = m_alive;
    const std::wstring result = Run(script);
    // Timers still run while the page answers: a load started meanwhile
    // makes the result stale as well, and a closing window may have taken
    // the view.
    if (!*alive || result == kStaleLoad || m_loading || load != m_loadNumber)
        return std::nullopt;
    return result;
}

std::wstring CHtmlEditor::GetPageHtmlMarkingSelection()
{
    return Run("window.folivoBridge ? folivoBridge.markedHtml() : ''");
}

std::wstring CHtmlEditor::GetBodyHtml()
{
    std::unique_ptr<plat::html::Document> doc = editor::ParsePageText(GetPageHtml(), m_baseUrl);
    return doc ? editor::BodyHtml(*doc) : std::wstring();
}

std::wstring CHtmlEditor::GetBodyText()
{
    return Run("window.folivoBridge ? folivoBridge.bodyText() : ''");
}

std::wstring CHtmlEditor::GetSelectedElement()
{
    return Run("window.folivoBridge ? folivoBridge.selectedElementHtml() : ''");
}

std::wstring CHtmlEditor::GetSelectedText()
{
    return Run("window.folivoBridge ? folivoBridge.selectedText() : ''");
}

void CHtmlEditor::InsertHtml(const std::wstring& fragment)
{
    // Program-made HTML goes in as a value, never as script text.
    Touched();
    Run("folivoBridge.insertHtml(" + editor::JsonQuote(fragment) + ")");
    NotifyOwner(editor::kNotifyChanged);
}

void CHtmlEditor::NotifyFrame(int code, int)
{
    NotifyOwner(code);
}

bool CHtmlEditor::GetSelectionContext(std::wstring& context, std::wstring* text,
                                      std::wstring* selected)
{
    const std::wstring json = Run("window.folivoBridge ? folivoBridge.selectionContext() : ''");
    const std::wstring kind = JsonField(json, L"kind");
    if (text)
        *text = editor::RemoveLineBreaks(JsonField(json, L"text"));
    if (selected)
        *selected = JsonField(json, L"selected");
    context = editor::SelectionContextPiece(JsonField(json, L"html"), kind == L"control");
    return kind == L"control" || kind == L"text";
}

bool CHtmlEditor::ExecCommand(int id, const std::wstring& value)
{
    switch (id)
    {
    case editor::kCmdCopy:
    case editor::kCmdCut:
    case editor::kCmdPaste:
    case editor::kCmdUndo:
        // The key table's clipboard and undo commands, as the keys run them.
        return HandleCtrlKey(id == editor::kCmdCopy  ? L'c'
                             : id == editor::kCmdCut ? L'x'
                             : id == editor::kCmdPaste ? L'v'
                                                       : L'z');
    default:
        break;
    }
    const editor::EditCommand cmd = editor::FindEditCommand(id);
    if (cmd.kind != editor::CommandKind::PageCommand)
        return false;
    if (id != editor::kCmdSelectAll)
        Touched();
    const std::wstring result = Run(std::string("folivoBridge.exec(") +
                                    editor::JsonQuote(plat::Utf8ToWide(cmd.pageName)) + "," +
                                    editor::JsonQuote(value) + ")");
    return result == L"1";
}

std::wstring CHtmlEditor::GetCommandValueText(int id)
{
    const editor::EditCommand cmd = editor::FindEditCommand(id);
    if (cmd.kind != editor::CommandKind::PageCommand)
        return {};
    return Run("folivoBridge.value(" + editor::JsonQuote(plat::Utf8ToWide(cmd.pageName)) + ")");
}

int CHtmlEditor::QueryCommandStatus(int id)
{
    const editor::EditCommand cmd = editor::FindEditCommand(id);
    if (cmd.kind != editor::CommandKind::PageCommand)
        return 0;
    return std::wcstol(
        Run("folivoBridge.status(" + editor::JsonQuote(plat::Utf8ToWide(cmd.pageName)) + ")")
            .c_str(),
        nullptr, 10);
}

void CHtmlEditor::SelectAll() { HandleCtrlKey(L'a'); }
void CHtmlEditor::Paste() { HandleCtrlKey(L'v'); }
void CHtmlEditor::Copy() { HandleCtrlKey(L'c'); }
void CHtmlEditor::Cut() { HandleCtrlKey(L'x'); }
void CHtmlEditor::Undo() { HandleCtrlKey(L'z'); }
void CHtmlEditor::Redo()
{
    Touched();
    m_web->Redo();
}

bool CHtmlEditor::HandleCtrlKey(wchar_t key)
{
    switch (key)
    {
    case L'a':
        ExecCommand(editor::kCmdSelectAll);
        return true;
    case L'h':
        ExecCommand(editor::kCmdInsertRule);
        return true;
    // Clipboard and undo go through the web view itself: WebKit refuses a
    // page script's paste, and copy and cut need no script round trip.
    case L'c':
        m_web->Copy();
        return true;
    case L'x':
        Touched();
        m_web->Cut();
        return true;
    case L'z':
        Touched();
        m_web->Undo();
        return true;
    case L'v':
        Touched();
        // Word content and pictures are converted by the engine first; 6 is
        // "nothing of that kind", and the page pastes what there is.
        if (!m_importRtfPage || m_importRtfPage() == 6)
            m_web->Paste();
        return true;
    case L'o':
    case L'r':
    case L't':
        if (m_tableKeys)
            m_tableKeys(key);
        return true;
    case L'n':
    case L's':
        return true; // swallowed: no new page or save from inside the editor
    default:
        return false;
    }
}

void CHtmlEditor::NotifyOwner(int code)
{
    if (m_notify)
        m_notify(code, false);
}

void CHtmlEditor::NotifyMain(int code)
{
    if (m_notify)
        m_notify(code, true);
}

void CHtmlEditor::OnNavigating(wxWebViewEvent& event)
{
    // Only the loads the editor starts itself; links, refreshes and anything
    // a page might still try are refused.
    if (LoadNumberOf(event.GetURL().ToStdWstring()) < 0)
        event.Veto();
}

void CHtmlEditor::OnLoaded(wxWebViewEvent& event)
{
    // A late report of an earlier load does not end the one still coming.
    if (LoadNumberOf(event.GetURL().ToStdWstring()) != m_loadNumber)
        return;
    m_loading = false;
    m_settleTimer.Start(editor::kSettleMs);
}

void CHtmlEditor::OnScriptMessage(wxWebViewEvent& event)
{
    const std::wstring json = event.GetString().ToStdWstring();
    const std::wstring kind = JsonField(json, L"kind");
    if (kind == L"caret")
        m_caretFont = JsonField(json, L"fontName");
    else if (kind == L"scroll")
        m_scrollX = static_cast<int>(std::clamp(std::wcstol(JsonField(json, L"x").c_str(), nullptr, 10), 0L, 1L << 24));
    else if (kind == L"key")
    {
        const std::wstring key = JsonField(json, L"key");
        if (key.size() == 1)
            HandleCtrlKey(key[0]);
    }
    else if (kind == L"changed")
    {
        Touched();
        NotifyOwner(editor::kNotifyChanged);
    }
    else if (kind == L"pasted")
    {
        Touched();
        NotifyOwner(editor::kNotifyChanged);
        m_settle.MarkCleanPending();
        m_settleTimer.Start(editor::kSettleMs);
    }
    else if (kind == L"blur")
        NotifyOwner(editor::kNotifyLostFocus);
    else if (kind == L"menu")
        ShowContextMenu();
    else if (kind == L"paste")
    {
        Touched();
        const std::wstring pasted = JsonField(json, L"html");
        std::unique_ptr<plat::html::Document> doc = editor::ParsePageText(pasted, m_baseUrl);
        if (!doc)
            return;
        editor::CleanDocument(*doc);
        const std::shared_ptr<const bool> alive = m_alive;
        InsertHtml(editor::BodyHtml(*doc));
        if (*alive)
            m_settle.Cleaned();
    }
}

void CHtmlEditor::ShowContextMenu()
{
    wxMenu menu;
    editor::AppendContextMenu(menu);
    // The commands travel up to the frame, which runs them; none is the
    // page's own.
    PopupMenu(&menu);
}

void CHtmlEditor::CleanShownPage()
{
    const std::shared_ptr<const bool> alive = m_alive;
    const long load = m_loadNumber;
    const std::optional<PageText> page = GetShownPage();
    // Another page came while this one was read: the text read is not the
    // page shown any more, and reloading it would put it over the page that
    // came (which the next save would then write into the wrong file).
    if (!*alive || !page || load != m_loadNumber)
        return;
    const std::wstring& html = page->html;
    const std::wstring cleaned = editor::CleanPageText(html, m_baseUrl);
    std::unique_ptr<plat::html::Document> before = editor::ParsePageText(html, m_baseUrl);
    // Reload only when the clean-up changed something: a reload loses the caret.
    // The style sheet then waits for the reloaded page.
    if (before && editor::DocumentHtml(*before) != cleaned)
    {
        Load(cleaned, false, page->pagePath);
        m_settle.MarkApplyPending();
    }
}

void CHtmlEditor::OnSettleTimer(wxTimerEvent&)
{
    if (m_loading)
        return;
    const std::shared_ptr<const bool> alive = m_alive;
    const long load = m_loadNumber;
    const std::string hasBodyScript = "window.folivoBridge ? folivoBridge.hasBody() : 0";
    const std::wstring answer = Run(m_loadPagePath.empty() ? hasBodyScript : OnNewestLoad(hasBodyScript));
    // A load started while the page answered is settled on its own ticks;
    // a view that still holds the page before (its load reported late, by
    // the newest address) waits for the newest one.
    if (!*alive || m_loading || load != m_loadNumber || answer == kStaleLoad)
        return;
    const bool hasBody = answer == L"1";
    const bool settled = m_settle.Tick(m_web->IsBusy(), hasBody, [this] { CleanShownPage(); }, alive);
    if (!*alive)
        return;
    if (settled)
    {
        // A load that came while the page was cleaned (the clean-up reads
        // the page in a nested event loop) settles on its own ticks: the
        // timer goes on for it.
        if (m_loading || load != m_loadNumber)
            return;
        m_settleTimer.Stop();
        m_settled = true;
    }
}
