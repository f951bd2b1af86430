// The program's web view: a browser (wxWebView on WebKit2GTK) whose local
// pages talk to the program through `app:<command>@<parameter>` links. Such
// a link never navigates: it is vetoed and, when the page that holds it is
// one of ours (the program's html folder) or the configured site's over
// https and the user's click (or key) started it, handed to the host. Any
// other page's app links, and those a page's script follows on its own, are
// ignored; other pages run no script of their own in this view.
//
// Thread rules: UI thread only.
#pragma once

#include "folivo/shell/AppLink.h"
#include "folivo/shell/PageFill.h"

#include <wx/panel.h>

#include <string>
#include <utility>
#include <vector>

class wxWebView;
class wxWebViewEvent;

namespace folivo
{

class CWebView;

// The page shown in place of a web page that cannot be reached (offline, the
// site down): in Chinese, with the address and a link to try again.
std::wstring UnreachablePage(const std::wstring& url);

// What the holder of a view does with the pages' commands. The defaults do
// nothing (a view without the site's host: the cover dialogs).
class IWebViewHost
{
public:
    virtual ~IWebViewHost() = default;
    // Every app link accepted from a trusted page, before it is carried out.
    virtual void OnAppLink(CWebView&, const AppLink&) {}
    // 1001: log in before an upload.
    virtual void OnLoginForUpload(CWebView&) {}
    // 1002: confirm the upload or share with the page's receivers text.
    virtual void OnConfirmUpload(CWebView&, const std::wstring& /*receivers*/) {}
    // 1003: a command of the view's command map; `fileName` is the text of
    // the page's getFileName for "down" (as the page gave it), empty otherwise.
    virtual void OnNamedCommand(CWebView&, int /*commandId*/, const std::wstring& /*fileName*/) {}
    // 1004 "selImg": let the user pick a picture.
    virtual void OnBrowseImage(CWebView&) {}
    // 1004 "loadImg": the book's cover path ("" when none is set).
    virtual std::wstring CoverPath() { return {}; }
    // 1004 "changeImg": the page's chosen picture path.
    virtual void OnImagePath(CWebView&, const std::wstring&) {}
    // A trusted page finished loading; the view fills it next.
    virtual void BeforePageFill(CWebView&, const std::wstring& /*url*/) {}
    // A trusted page finished loading (the view has done its own filling).
    virtual void OnPageLoaded(CWebView&, const std::wstring& /*url*/) {}
};

class CWebView : public wxPanel, public IPageScript
{
public:
    // `viewId` tells the application's web views apart.
    CWebView(wxWindow* parent, int viewId, TrustedOrigins origins, IWebViewHost* host);

    int ViewId() const { return m_viewId; }
    wxWebView* Browser() const { return m_web; }

    // Name and command id pairs of the named commands (app command 1003).
    void SetCommandMap(std::vector<std::pair<std::wstring, int>> map) { m_commandMap = std::move(map); }
    // Language texts sent to the pages after they load (index -> text).
    void SetLangLookup(LangTextLookup lookup) { m_lang = std::move(lookup); }
    // The file details the upload page gets when it loads.
    void SetUploadData(UploadPageData* data) { m_upload = data; }

    void Navigate(const std::wstring& url);

    // IPageScript: calls a function of the shown page.
    bool Call(std::string_view function, const std::vector<std::wstring>& args,
              std::wstring* result) override;

    // App links dropped because their page was not ours or no click of the
    // user's started them (for tests).
    int IgnoredLinks() const { return m_ignored; }
    // Web pages that could not be reached and were replaced by our own page.
    int UnreachablePages() const { return m_unreachable; }

    // Carries out an accepted app link (the navigation handler calls this).
    void Dispatch(const AppLink& link);

private:
    void OnNavigating(wxWebViewEvent& event);
    void OnLoaded(wxWebViewEvent& event);
    // A web page that could not be reached: our own page in its place.
    void OnError(wxWebViewEvent& event);
    int m_unreachable = 0;
    void AllowPageScripts(bool allow);
    // Whether the navigation to `uri` being decided came from the user's input.
    bool StartedByUser(const std::string& uri) const;

    int m_viewId;
    TrustedOrigins m_origins;
    IWebViewHost* m_host;
    IWebViewHost m_defaultHost;
    wxWebView* m_web = nullptr;
    std::vector<std::pair<std::wstring, int>> m_commandMap;
    LangTextLookup m_lang;
    UploadPageData* m_upload = nullptr;
    int m_ignored = 0;
};

} // namespace folivo
