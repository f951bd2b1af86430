// CBCGIEView in the editor's third tab: the entry's source page, shown live in
// a web view, with its address in an address box above it. Only http and
// https addresses are shown, under the editor's rules: no page scripts,
// nothing from this machine, its local networks or its files (ResourceFilter.h).
//
// Thread rules: the UI thread only.
#pragma once

#include <string>

#include <wx/panel.h>

class wxTextCtrl;
class wxWebView;
class wxWebViewEvent;

class CWebSourceView : public wxPanel
{
public:
    explicit CWebSourceView(wxWindow* parent);

    // Shows `url` in the address box and loads it; an empty address shows a
    // blank page, any other than http or https a message.
    void Navigate(const std::wstring& url);
    std::wstring Address() const;
    wxWebView* WebView() const { return m_web; }

private:
    // A load the guard refused for its local address gets a page that says so.
    void OnError(wxWebViewEvent& event);

    wxTextCtrl* m_address;
    wxWebView* m_web;
    bool m_guarded = false; // the view's loads are filtered
};
