#include "folivo/shell/StatusAdvertLinks.h"

#include "platform/ui/ProgressStatusBar.h"

#include <wx/hyperlink.h>
#include <wx/statusbr.h>
#include <wx/string.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace folivo
{

namespace
{
constexpr long kStyle = wxHL_ALIGN_LEFT | wxNO_BORDER;
}

CStatusAdvertLinks::CStatusAdvertLinks(wxStatusBar* bar, CStatusAdvert& advert, std::wstring siteAddress,
                                       Request requestReply)
    : m_bar(bar), m_advert(advert), m_site(std::move(siteAddress)), m_request(std::move(requestReply))
{
    launcher = [](const std::wstring& url) { return wxLaunchDefaultBrowser(url); };
    m_listened = dynamic_cast<plat::ui::CProgressStatusBar*>(m_bar);
    if (m_listened)
        m_listened->SetFieldTextListener(
            [this](int field, const wxString& text)
            {
                if (field == 0)
                    OnFirstPaneText(text);
            });
}

CStatusAdvertLinks::~CStatusAdvertLinks()
{
    if (m_listened)
        m_listened->SetFieldTextListener(nullptr);
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void CStatusAdvertLinks::StartRequest()
{
    if (m_worker.joinable())
    {
        if (!m_reply->done)
            return; // one request at a time
        m_worker.join();
    }
    m_reply = std::make_shared<Reply>();
    std::shared_ptr<Reply> reply = m_reply;
    Request request = m_request;
    // The reply is taken on the UI thread: a timer looks for it (the links
    // may be gone by then; the timer goes with them).
    m_worker = std::thread(
        [reply, request, this]
        {
            reply->text = request(m_cancel);
            reply->done = true;
        });
    if (!m_poll)
    {
        m_poll = std::make_unique<wxTimer>();
        m_poll->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TakeReply(); });
    }
    m_poll->Start(100);
}

void CStatusAdvertLinks::TakeReply()
{
    if (!m_reply->done)
        return;
    m_poll->Stop();
    m_worker.join();
    const AdvertReply reply = m_advert.Feed(m_reply->text);
    m_numbers = {reply.first, reply.second};
    SetLinkTexts();
}

void CStatusAdvertLinks::SetLinkTexts()
{
    if (!m_first)
        return;
    const auto [a, b] = m_advert.NextLinks();
    m_first->SetLabel(a.text);
    m_first->SetURL(a.address);
    m_second->SetLabel(b.text);
    m_second->SetURL(b.address);
    Place();
    m_first->Refresh();
    m_second->Refresh();
}

void CStatusAdvertLinks::OnFirstPaneText(const wxString& text)
{
    // wx restores an empty pane after a prompt as a lone NUL character.
    m_prompted = false;
    for (wxUniChar c : text)
        if (c != 0 && c != ' ')
            m_prompted = true;
    if (!m_first || !m_shown)
        return;
    m_first->Show(!m_prompted);
    m_second->Show(!m_prompted);
    m_bar->Refresh();
}

bool CStatusAdvertLinks::Open(const std::wstring& address)
{
    const std::wstring target = AdvertTarget(address, m_site);
    if (target.empty())
        return false;
    return launcher && launcher(target);
}

void CStatusAdvertLinks::Place()
{
    wxRect field;
    if (!m_bar->GetFieldRect(0, field))
        field = m_bar->GetClientRect();
    // A bar not laid out yet has no room for them: they are placed when it gets its size.
    if (field.width < 8 || field.height < 1)
        return;
    const int half = field.width / 2;
    m_first->SetSize(field.x + 2, field.y, half - 4, field.height);
    m_second->SetSize(field.x + half + 2, field.y, field.width - half - 4, field.height);
}

void CStatusAdvertLinks::Update(bool show)
{
    m_shown = show;
    if (!show)
    {
        if (m_first)
        {
            m_first->Hide();
            m_second->Hide();
            m_bar->Refresh();
        }
        return;
    }
    if (m_advert.Empty() && m_request)
    {
        m_numbers = {20, 20};
        StartRequest();
    }
    if (!m_first)
    {
        const auto [a, b] = m_advert.NextLinks();
        m_first = new wxHyperlinkCtrl(m_bar, 12345, a.text, a.address, wxDefaultPosition, wxDefaultSize, kStyle);
        m_second = new wxHyperlinkCtrl(m_bar, 1234, b.text, b.address, wxDefaultPosition, wxDefaultSize, kStyle);
        for (wxHyperlinkCtrl* link : {m_first, m_second})
            // Never the control's own opener: it would take any scheme.
            link->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent& e) { Open(e.GetURL().ToStdWstring()); });
        m_bar->Bind(wxEVT_SIZE,
                    [this](wxSizeEvent& e)
                    {
                        e.Skip();
                        Place();
                    });
    }
    Place();
    m_first->Show(!m_prompted);
    m_second->Show(!m_prompted);
    m_first->Refresh();
    m_second->Refresh();
}

} // namespace folivo
