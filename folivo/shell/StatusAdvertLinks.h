// The two advert links in the first pane of the main window's status bar.
// The links are made once (the texts rotating in the advert list each time)
// and afterwards only shown or hidden. A click opens the link's address in
// the user's browser when it is an http or https address.
//
// Thread rules: UI thread only.
#pragma once

#include "folivo/shell/StatusAdvert.h"
#include "platform/ui/ProgressStatusBar.h"

#include <wx/weakref.h>

#include <functional>
#include <string>

class wxStatusBar;
class wxHyperlinkCtrl;
class wxString;

namespace folivo
{

class CStatusAdvertLinks
{
public:
    // `requestReply` asks the site for the advert reply (may return "").
    CStatusAdvertLinks(wxStatusBar* bar, CStatusAdvert& advert, std::wstring siteAddress,
                       std::function<std::wstring()> requestReply);
    ~CStatusAdvertLinks();
    CStatusAdvertLinks(const CStatusAdvertLinks&) = delete;
    CStatusAdvertLinks& operator=(const CStatusAdvertLinks&) = delete;

    // Shows (fetching the adverts while the list is empty) or hides the links.
    void Update(bool show);

    wxHyperlinkCtrl* First() const { return m_first; }
    wxHyperlinkCtrl* Second() const { return m_second; }
    // The two numbers of the last reply read (20 and 20 without one).
    std::pair<int, int> Numbers() const { return m_numbers; }

    // Opens an advert address: true when it was http(s) and went to the
    // browser. The opener is replaceable for tests.
    bool Open(const std::wstring& address);
    std::function<bool(const std::wstring&)> launcher;

private:
    void Place();
    // A prompt in the first pane takes the links' place while it is shown.
    void OnFirstPaneText(const wxString& text);

    wxStatusBar* m_bar;
    CStatusAdvert& m_advert;
    std::wstring m_site;
    std::function<std::wstring()> m_request;
    wxHyperlinkCtrl* m_first = nullptr;
    wxHyperlinkCtrl* m_second = nullptr;
    std::pair<int, int> m_numbers{20, 20};
    // The status bar that tells the links of its first pane's text (may go
    // before the links do).
    wxWeakRef<plat::ui::CProgressStatusBar> m_listened;
    bool m_shown = false;   // the links are on
    bool m_prompted = false; // a prompt holds the first pane
};

} // namespace folivo
