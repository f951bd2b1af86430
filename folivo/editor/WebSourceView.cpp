// CWebSourceView.
#include "folivo/editor/WebSourceView.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/ResourceFilter.h"
#include "platform/codepage/CodePage.h"
#include "platform/html/LocalGuardProxy.h"
#include "platform/text/HtmlEscape.h"
#include "platform/text/TextParts.h"

namespace
{

const wchar_t kLocalRefusal[] = L"这个网址指向这台电脑或它所在的局域网，为安全起见不予打开：";

bool IsWebAddress(const std::wstring& url)
{
    const std::wstring start = plat::LowerAscii(url.substr(0, 8));
    return start.rfind(L"http://", 0) == 0 || start.rfind(L"https://", 0) == 0;
}

std::wstring NotShownPage(const std::wstring& url, const wchar_t* why)
{
    return L"<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
           L"<body style=\"font-family:sans-serif;margin:24px;color:#333\"><p>" +
           std::wstring(why) + L"</p><p>" + plat::HtmlEscape(url) + L"</p></body></html>";
}

} // namespace

CWebSourceView::CWebSourceView(wxWindow* parent) : wxPanel(parent)
{
    m_address = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxTE_PROCESS_ENTER);
    m_web = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr);
    // The entry's source is someone else's page: the editor's rules hold
    // here too (no page scripts, nothing from this machine or its files).
    DisablePageScripts(m_web);
    m_web->EnableContextMenu(false);
    m_guarded = editor::BlockLocalResources(m_web, {});
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_address, 0, wxEXPAND);
    sizer->Add(m_web, 1, wxEXPAND);
    SetSizer(sizer);
    m_address->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&)
                    { Navigate(m_address->GetValue().ToStdWstring()); });
    // A link or a redirect goes to the web only; a new window never opens.
    m_web->Bind(wxEVT_WEBVIEW_NAVIGATING,
                [](wxWebViewEvent& e)
                {
                    const std::wstring url = e.GetURL().ToStdWstring();
                    if (!IsWebAddress(url) && plat::LowerAscii(url.substr(0, 6)) != L"about:")
                        e.Veto();
                });
    m_web->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent& e) { e.Veto(); });
    m_web->Bind(wxEVT_WEBVIEW_ERROR, &CWebSourceView::OnError, this);
}

void CWebSourceView::OnError(wxWebViewEvent& event)
{
    event.Skip();
    const std::wstring url = event.GetURL().ToStdWstring();
    // A load stopped by another (ours below among them) is no refusal.
    if (event.GetInt() == wxWEBVIEW_NAV_ERR_USER_CANCELLED || !IsWebAddress(url) ||
        !plat::html::LocalGuardProxy::Shared().RefusedHostOf(plat::WideToUtf8(url)))
        return;
    // After WebKit's own handling of the failure, which shows the proxy's
    // refusal in its words.
    CallAfter(
        [this, url]
        {
            m_web->SetPage(wxString(NotShownPage(url, kLocalRefusal)), "");
        });
}

void CWebSourceView::Navigate(const std::wstring& url)
{
    m_address->ChangeValue(wxString(url));
    if (url.empty())
        m_web->LoadURL(wxWebViewDefaultURLStr);
    else if (!IsWebAddress(url))
        m_web->SetPage(wxString(NotShownPage(url, L"来源不是网址，这里只显示 http 或 https 网页：")), "");
    else if (!m_guarded)
        m_web->SetPage(wxString(NotShownPage(url, L"无法安全地显示网页：")), "");
    // An address of this machine or its network is refused here, in our
    // words: one with a zone ("%25eth0") WebKit would not even load.
    else if (plat::html::LocalGuardProxy::Shared().RefusesAddressOf(plat::WideToUtf8(url)))
        m_web->SetPage(wxString(NotShownPage(url, kLocalRefusal)), "");
    else
        m_web->LoadURL(wxString(url));
}

std::wstring CWebSourceView::Address() const
{
    return m_address->GetValue().ToStdWstring();
}
