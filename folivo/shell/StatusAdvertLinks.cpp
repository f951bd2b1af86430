#include "folivo/shell/StatusAdvertLinks.h"

#include <wx/hyperlink.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

namespace folivo
{

namespace
{
constexpr long kStyle = wxHL_ALIGN_LEFT | wxNO_BORDER;
}

CStatusAdvertLinks::CStatusAdvertLinks(wxStatusBar* bar, CStatusAdvert& advert, std::wstring siteAddress,
                                       std::function<std::wstring()> requestReply)
    : m_bar(bar), m_advert(advert), m_site(std::move(siteAddress)), m_request(std::move(requestReply))
{
    launcher = [](const std::wstring& url) { return wxLaunchDefaultBrowser(url); };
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
    const int half = field.width / 2;
    m_first->SetSize(field.x + 2, field.y, half - 4, field.height);
    m_second->SetSize(field.x + half + 2, field.y, field.width - half - 4, field.height);
}

void CStatusAdvertLinks::Update(bool show)
{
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
    m_numbers = {20, 20};
    if (m_advert.Empty() && m_request)
    {
        const AdvertReply reply = m_advert.Feed(m_request());
        m_numbers = {reply.first, reply.second};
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
    m_first->Show();
    m_second->Show();
    m_first->Refresh();
    m_second->Refresh();
}

} // namespace folivo
