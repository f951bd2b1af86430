#include "folivo/shell/WebView.h"

#include "platform/fs/Path.h"
#include "platform/text/HtmlEscape.h"
#include "platform/ui/Prompt.h"
#include "platform/text/TextParts.h"

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <webkit2/webkit2.h>


namespace folivo
{

namespace
{

// The navigation WebKit is deciding on right now: whether a click or key of
// the user's started it. wxWidgets hands the navigating event no such thing,
// so a hook on the policy signal, which runs before wxWidgets' own handler,
// keeps it for that handler's event. UI thread only.
struct PendingNavigation
{
    WebKitWebView* view = nullptr;
    std::string uri;
    bool userGesture = false;
};
PendingNavigation g_pending;

gboolean RememberNavigation(GSignalInvocationHint*, guint count, const GValue* params, gpointer)
{
    if (count < 3)
        return TRUE;
    g_pending = {};
    const auto type = static_cast<WebKitPolicyDecisionType>(g_value_get_enum(&params[2]));
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return TRUE;
    auto* decision = WEBKIT_NAVIGATION_POLICY_DECISION(g_value_get_object(&params[1]));
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    g_pending.view = WEBKIT_WEB_VIEW(g_value_get_object(&params[0]));
    g_pending.uri = uri ? uri : "";
    g_pending.userGesture = webkit_navigation_action_is_user_gesture(action);
    return TRUE; // stays for every later navigation
}

void WatchNavigations()
{
    static const bool added = []
    {
        const guint signal = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
        return signal != 0 &&
               g_signal_add_emission_hook(signal, 0, RememberNavigation, nullptr, nullptr) != 0;
    }();
    (void)added;
}

} // namespace

std::wstring UnreachablePage(const std::wstring& url)
{
    const std::wstring address = plat::HtmlEscape(url);
    return L"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>无法打开网页</title>"
           L"<style>body{font-family:sans-serif;margin:40px;color:#333;line-height:1.6}"
           L"h2{color:#b03020}</style></head><body>"
           L"<h2>无法打开网页</h2>"
           L"<p>Folivo无法连接到网站：可能是这台电脑没有联网，或者网站暂时无法访问。</p>"
           L"<p>网址：" + address + L"</p>"
           L"<p>请检查网络连接后<a id=\"retry\" href=\"" + address + L"\">重试</a>。</p>"
           L"<p>不联网时，书籍的制作、编辑和工程的打开与保存都可以照常使用。</p>"
           L"</body></html>";
}

CWebView::CWebView(wxWindow* parent, int viewId, TrustedOrigins origins, IWebViewHost* host)
    : wxPanel(parent), m_viewId(viewId), m_origins(std::move(origins)), m_host(host ? host : &m_defaultHost)
{
    m_web = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxDefaultSize,
                           wxWebViewBackendDefault);
    m_web->EnableContextMenu(false);
    WatchNavigations();
    AllowPageScripts(false);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_web, 1, wxEXPAND);
    SetSizer(sizer);
    m_web->Bind(wxEVT_WEBVIEW_NAVIGATING, &CWebView::OnNavigating, this);
    m_web->Bind(wxEVT_WEBVIEW_LOADED, &CWebView::OnLoaded, this);
    m_web->Bind(wxEVT_WEBVIEW_ERROR, &CWebView::OnError, this);
}

void CWebView::AllowPageScripts(bool allow)
{
    // Our script calls run whatever this says; it only governs the page's
    // own scripts, which a page from elsewhere must not run in a view that
    // can reach the program.
    if (auto* native = static_cast<WebKitWebView*>(m_web->GetNativeBackend()))
    {
        WebKitSettings* settings = webkit_web_view_get_settings(native);
        webkit_settings_set_enable_javascript_markup(settings, allow ? TRUE : FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    }
}

void CWebView::Navigate(const std::wstring& url)
{
    AllowPageScripts(IsTrustedPage(url, m_origins));
    m_web->LoadURL(url);
}

void CWebView::OnNavigating(wxWebViewEvent& event)
{
    const std::wstring url = event.GetURL().ToStdWstring();
    if (const auto link = ParseAppLink(url))
    {
        event.Veto();
        const std::wstring page = m_web->GetCurrentURL().ToStdWstring();
        if (!IsTrustedPage(page, m_origins) || !StartedByUser(event.GetURL().utf8_string()))
        {
            ++m_ignored;
            return;
        }
        // Carry it out after the browser's callback has returned: the
        // commands run scripts and may open modal windows.
        CallAfter([this, l = *link] { Dispatch(l); });
        return;
    }
    if (event.GetTarget().empty())
        AllowPageScripts(IsTrustedPage(url, m_origins));
}

bool CWebView::StartedByUser(const std::string& uri) const
{
    // A page's own script (a timer, a load handler) acts for the site, not
    // for the user: only a click or key in the page carries out an app link.
    return g_pending.view == static_cast<WebKitWebView*>(m_web->GetNativeBackend()) &&
           g_pending.uri == uri && g_pending.userGesture;
}

bool CWebView::Call(std::string_view function, const std::vector<std::wstring>& args, std::wstring* result)
{
    // A missing function throws in the page; the wrapper turns that into a
    // failed call instead of a script error.
    const std::string js = "(function(){if(typeof " + std::string(function) +
                           "!=='function')throw 'missing';var r=" + JsCall(function, args) +
                           ";return r===undefined||r===null?'':String(r);})()";
    wxString out;
    // a failed call is an answer here, not an error to show the user
    wxLogNull quiet;
    if (!m_web->RunScript(wxString::FromUTF8(js), &out))
        return false;
    if (result)
        *result = out.ToStdWstring();
    return true;
}

void CWebView::Dispatch(const AppLink& link)
{
    m_host->OnAppLink(*this, link);
    switch (link.command)
    {
    case APP_LOGIN_FOR_UPLOAD:
        m_host->OnLoginForUpload(*this);
        break;
    case APP_CONFIRM_UPLOAD:
    {
        std::wstring receivers;
        Call("getReceiver", {}, &receivers);
        m_host->OnConfirmUpload(*this, receivers);
        break;
    }
    case APP_NAMED_COMMAND:
        for (const auto& [name, id] : m_commandMap)
        {
            if (!plat::EqualsNoCase(name, link.parameter))
                continue;
            if (plat::EqualsNoCase(name, L"down"))
            {
                std::wstring file;
                // The whole text goes on: its host cuts it into its pieces
                // and checks the file's name.
                if (Call("getFileName", {}, &file))
                    m_host->OnNamedCommand(*this, id, file);
            }
            else
                m_host->OnNamedCommand(*this, id, {});
        }
        break;
    case APP_IMAGE:
        if (plat::EqualsNoCase(link.parameter, L"selImg"))
            m_host->OnBrowseImage(*this);
        else if (plat::EqualsNoCase(link.parameter, L"loadImg"))
        {
            const std::wstring cover = m_host->CoverPath();
            Call("setImg", {cover.empty() ? std::wstring(L".//0.gif") : plat::PathToFileUrl(cover)}, nullptr);
        }
        else if (plat::EqualsNoCase(link.parameter, L"changeImg"))
        {
            std::wstring path;
            if (Call("getImgpath", {}, &path))
                m_host->OnImagePath(*this, path);
        }
        break;
    default:
        break;
    }
}

void CWebView::OnError(wxWebViewEvent& event)
{
    const std::wstring url = event.GetURL().ToStdWstring();
    std::wstring lower = url;
    lower = plat::Lower(lower);
    // A navigation we stopped ourselves is no failure; local pages show
    // what they show.
    if (event.GetInt() == wxWEBVIEW_NAV_ERR_USER_CANCELLED ||
        !(lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0))
        return;
    ++m_unreachable;
    // After WebKit's own handling of the failure, which would show its page.
    CallAfter([this, url] {
        AllowPageScripts(false);
        m_web->SetPage(UnreachablePage(url), wxString("about:blank"));
    });
}

void CWebView::OnLoaded(wxWebViewEvent& event)
{
    const std::wstring url = event.GetURL().ToStdWstring();
    if (!IsTrustedPage(url, m_origins))
        return;
    m_host->BeforePageFill(*this, url);
    if (url.find(L"down_detail.jsp") != std::wstring::npos)
        FillDownDetailPage(*this, m_lang);
    else if (url.find(L"upload_step2.htm") != std::wstring::npos && m_upload)
        FillUploadPage(*this, m_lang, *m_upload);
    m_host->OnPageLoaded(*this, url);
}

} // namespace folivo
