// The two advert links in the first pane of the main window's status bar.
// The links are made once (the texts rotating in the advert list each time)
// and afterwards only shown or hidden. A click opens the link's address in
// the user's browser when it is an http or https address.
//
// Thread rules: UI thread only, except the advert request, which runs on a
// thread of its own so that a slow site never holds the window: the links
// show the texts they have and take the site's once its reply is in. The
// destructor stops a request that still runs (its cancel flag) and waits
// for its thread.
#pragma once

#include "folivo/shell/StatusAdvert.h"
#include "platform/ui/ProgressStatusBar.h"

#include <wx/weakref.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class wxStatusBar;
class wxHyperlinkCtrl;
class wxTimer;
class wxString;

namespace folivo
{

class CStatusAdvertLinks
{
public:
    // `requestReply` asks the site for the advert reply (may return ""); it
    // runs off the UI thread and should stop soon once `cancel` is set.
    using Request = std::function<std::wstring(const std::atomic<bool>& cancel)>;
    CStatusAdvertLinks(wxStatusBar* bar, CStatusAdvert& advert, std::wstring siteAddress,
                       Request requestReply);
    ~CStatusAdvertLinks();
    CStatusAdvertLinks(const CStatusAdvertLinks&) = delete;
    CStatusAdvertLinks& operator=(const CStatusAdvertLinks&) = delete;

    // Shows or hides the links. Shown while the list is empty, it starts the
    // advert request (one at a time); its reply fills the links later.
    void Update(bool show);
    // Whether an advert request runs.
    bool Requesting() const { return m_worker.joinable() && !m_reply->done; }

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
    void StartRequest();
    void TakeReply();
    void SetLinkTexts();

    // What the request's thread hands back, shared with the UI thread.
    struct Reply
    {
        std::atomic<bool> done{false};
        std::wstring text; // written before `done`
    };
    Request m_request;
    std::thread m_worker;
    std::shared_ptr<Reply> m_reply = std::make_shared<Reply>();
    std::atomic<bool> m_cancel{false};
    std::unique_ptr<wxTimer> m_poll; // looks for the reply while a request runs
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
