#include "folivo/site/SiteClient.h"

#include "folivo/engine/AppState.h"
#include "folivo/engine/ShellServices.h"
#include "folivo/site/SitePost.h"
#include "folivo/site/SiteReplyXml.h"
#include "folivo/site/SiteRequestXml.h"
#include "folivo/engine/CommandIds.h"
#include "folivo/engine/MainMessages.h"
#include "platform/codepage/CodePage.h"
#include "platform/text/Printable.h"
#include "platform/text/TextParts.h"

#include <curl/curl.h>

#include <cstring>
#include <ctime>
#include <memory>

namespace
{


bool HasControlCharacter(const std::wstring& text)
{
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// Scheme, host and port of an http or https address, lower case, the port
// filled in from the scheme when the address has none; false when the
// address is not one.
bool OriginOf(const std::wstring& url, std::string& origin)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), curl_url_cleanup);
    if (!parts)
        return false;
    const std::string text = plat::WideToUtf8(url);
    if (curl_url_set(parts.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return false;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    bool ok = curl_url_get(parts.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
              curl_url_get(parts.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
              curl_url_get(parts.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK &&
              (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
    if (ok)
    {
        origin = std::string(scheme) + "://" + host + ":" + port;
        for (char& c : origin)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    return ok;
}

} // namespace

CSiteClient::CSiteClient(CAppState& app, folivo::SiteSession& session, std::mutex& lock,
                         std::wstring siteAddress)
    : m_app(app), m_session(session), m_lock(lock), m_siteAddress(std::move(siteAddress))
{
}

std::wstring CSiteClient::UpdateDescriptionUrl() const
{
    return m_siteAddress + L"/xml/update.xml";
}

bool CSiteClient::IsOnSite(const std::wstring& url) const
{
    std::string site;
    std::string other;
    return OriginOf(m_siteAddress, site) && OriginOf(url, other) && site == other;
}

std::wstring CSiteClient::SessionValue(std::wstring folivo::SiteSession::*member) const
{
    std::lock_guard lock(m_lock);
    return m_session.*member;
}

bool CSiteClient::BuildRequestXml(CTransferRecord& record)
{
    return ::BuildRequestXml(record, SessionValue(&folivo::SiteSession::vu_seq_id),
                             m_app.m_book.m_nBookType);
}

bool CSiteClient::Send(CTransferRecord& record, bool openSession)
{
    if (!BuildRequestXml(record))
        return false;
    // Nothing goes anywhere but to the site itself.
    if (!IsOnSite(record.url))
        return false;
    const bool login = record.type == REQ_LOGIN;

    CHttpTextSocket socket;
    if (openSession)
        socket.Init2(L"Folivo", 0);
    socket.SetHeader(kSiteRequestHeaders);
    // The whole exchange, not only each wait for data, is bounded: a site
    // that dribbles its reply holds no caller longer than this.
    socket.SetTotalTimeout(kSiteRequestTimeoutMs);
    // Only this much of a reply is ever parsed: the rest is not read.
    socket.SetBodyLimit(kMaxReplyBytes);
    socket.SetCancelFlag(m_cancel);
    socket.ClearTexts();
    bool result = false;
    if (socket.Post_M(record.url.c_str(), record.request_body.data(),
                      static_cast<int>(record.request_body.size()), 0, openSession))
    {
        record.reply_body = socket.Body();
        socket.OnClose();
        if (socket.GetHttpStatus_Binary() == "200")
        {
            // Each request's reply is judged on its own: a record parsed
            // before (an earlier reply, a transfer list) would otherwise take
            // a refused report for an accepted one.
            record.parsed = 0;
            result = ParseReplyXml(record);
            // The session cookie of a login: its first piece, "NAME=value".
            if (openSession && login && !socket.HeaderText().empty())
            {
                const std::wstring& cookie = socket.HeaderText();
                record.session_cookie = plat::Trim(cookie.substr(0, cookie.find(L';')));
                // A control character (a bare CR, a zero) makes no session id:
                // it would go into every later request's header.
                if (HasControlCharacter(record.session_cookie))
                {
                    record.session_cookie.clear();
                    result = false;
                }
            }
        }
    }
    socket.OnClose();
    return result;
}

bool CSiteClient::SendRequest(CTransferRecord& record)
{
    return Send(record, true);
}

bool CSiteClient::SendRequestPlain(CTransferRecord& record)
{
    return Send(record, false);
}

bool CSiteClient::ParseReplyXml(CTransferRecord& record)
{
    return ::ParseReplyXml(record, m_session, m_lock,
                           [this](const std::wstring& url) { return IsOnSite(url); });
}

std::wstring CSiteClient::RequestLogin(const std::wstring& email, const std::wstring& password,
                                       std::wstring* refusal)
{
    CTransferRecord record;
    record.type = REQ_LOGIN;
    record.user_id = email;
    record.password = password;
    record.url = SessionValue(&folivo::SiteSession::request_url);
    if (!SendRequest(record))
    {
        if (refusal)
            *refusal = record.message;
        return L"";
    }
    const std::wstring& cookie = record.session_cookie;
    size_t equals = cookie.find(L'=');
    std::wstring id = equals == std::wstring::npos ? cookie : cookie.substr(equals + 1);
    return id.empty() ? L"ok" : id;
}

bool CSiteClient::RequestUploadDone(CTransferRecord& record)
{
    record.type = REQ_UPLOAD_DONE;
    record.url = SessionValue(&folivo::SiteSession::upload_url);
    return SendRequest(record);
}

bool CSiteClient::RequestDownloadDone(CTransferRecord& record)
{
    record.type = REQ_DOWNLOAD_DONE;
    if (record.end_time.empty())
        record.end_time = SiteTimeNow();
    record.url = SessionValue(&folivo::SiteSession::download_url);
    return SendRequest(record);
}

bool CSiteClient::RequestSessionId()
{
    CTransferRecord record;
    record.type = REQ_SESSION_ID;
    record.url = SessionValue(&folivo::SiteSession::request_url);
    return SendRequest(record);
}

bool CSiteClient::RequestFriendList(CTransferRecord& record)
{
    record.type = REQ_FRIEND_LIST;
    record.url = SessionValue(&folivo::SiteSession::selfriends_url);
    return SendRequest(record);
}

std::wstring CSiteClient::RequestAdText()
{
    CTransferRecord record;
    record.type = REQ_AD_TEXT;
    record.url = SessionValue(&folivo::SiteSession::request_url);
    return SendRequest(record) ? record.message : L"";
}

bool CSiteClient::IsLoginSuccess(const std::wstring& result)
{
    return !result.empty() && result != L"ok";
}

void CSiteClient::StoreLogin(const std::wstring& sessionId, const std::wstring& email)
{
    std::lock_guard lock(m_lock);
    m_session.session_id = sessionId;
    m_session.user_id = email;
}

void CSiteClient::CloseSession()
{
    CHttpTextSocket().closeSession();
}

void CSiteClient::OnlineStartup(IShellServices& shell, ISiteSettings& settings,
                                const std::wstring& programVersion, const std::wstring& appDir)
{
    // The shell fills the program folder at start; only a missing one is set
    // here, so the UI thread's copy is not written under its feet.
    if (m_app.m_strAppDir.empty())
        m_app.m_strAppDir = appDir;

    // The main frame loads the transfer lists.
    shell.PostMainMessage(AfterLoadMsg{.fromStartup = true});

    // Another version on the site opens the update check.
    CTransferRecord description;
    description.type = REQ_LOGIN;
    description.url = UpdateDescriptionUrl();
    if (SendRequest(description) && !description.version.empty() &&
        description.version != programVersion)
        shell.PostMainCommand(ID_CHECK_VERSION);

    shell.PostMainMessage(RefreshAdMsg{.show = !settings.HideAdverts()});

    if (!settings.AutoLogin() || !SessionValue(&folivo::SiteSession::session_id).empty())
        return;
    const std::wstring email = plat::Trim(settings.LoginEmail());
    std::wstring refusal;
    const std::wstring result = RequestLogin(email, plat::Trim(settings.LoginPassword()), &refusal);
    if (IsLoginSuccess(result))
    {
        StoreLogin(result, email);
        shell.PostMainCommand(ID_LOGIN_LOGOUT);
        return;
    }
    const std::wstring failed = shell.GetLangText(0x0C0000C6);
    // The notice's text travels with the message: the current record is the
    // UI thread's, and the main frame fills it there.
    StatusPopupMsg notice;
    notice.record.message = (failed.empty() ? L"登录失败！" : failed) + SiteReasonText(refusal);
    shell.SendMainMessage(notice);
    CloseSession();
}

std::wstring SiteReasonText(const std::wstring& message)
{
    const std::wstring reason = plat::Trim(message);
    return reason.empty() ? std::wstring() : L"（网站答复：" + plat::PrintableText(reason) + L"）";
}

std::wstring SiteTimeNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return plat::Utf8ToWide(text);
}
