// CSiteClient: the site requests. Every request to the site is a transfer
// record whose XML is posted to an address of the site (SendRequest), and
// whose reply is parsed back into the record and into the site session
// (ParseReplyXml). On top of the two send operations sit one operation per
// kind of request, and the start-up task that checks for a new version,
// passes on the advert setting and logs the user in automatically.
//
// The client is a light object over the application's state: make one where
// it is needed (SiteClientFor in the shell) and drop it afterwards.
//
// Safety: requests go only to the site's own origin (scheme, host and port of
// the site address); an address from a reply that points anywhere else is not
// taken, and a record whose address is elsewhere is not sent. The site
// address uses https by default; libcurl verifies the certificate. Records
// carry the password: nothing here logs a record or a body.
//
// Threads: the operations run on the calling thread and block until the site
// answered or the request failed (at most kSiteRequestTimeoutMs, 30 s, for the
// whole request; a set cancel flag ends it at once). The UI
// thread (login dialog, share dialogs, status-bar advert) and the transfer
// thread call them, also at the same time: each send has its own socket, and
// every write into the session takes `lock` for one store. A record belongs to
// the thread that sends it (the transfer thread sends its working copy, never
// a queue element). The request XML carries the open book's type, read as it
// stands. The start-up task hands its failed-login notice to the main frame
// in a sent message; it writes nothing of the UI thread's current record.
#pragma once

#include "folivo/site/SiteSession.h"
#include "folivo/engine/TransferRecord.h"

#include <atomic>
#include <mutex>
#include <string>

struct CAppState;
class IShellServices;

// What the start-up task reads of the settings (information.ini).
class ISiteSettings
{
public:
    virtual ~ISiteSettings() = default;
    virtual bool AutoLogin() = 0;   // auto_login is "1"
    virtual bool HideAdverts() = 0; // rm_ad is "1"
    virtual std::wstring LoginEmail() = 0;
    // The remembered password, unprotected; empty when none or unreadable.
    virtual std::wstring LoginPassword() = 0;
};

class CSiteClient
{
public:
    // `siteAddress`: scheme, host and optional port, without a trailing "/"
    // (for example "https://www.folivo.cn"). `app` gives the open book's type
    // and, for the start-up task, the program folder and the pop-up record.
    CSiteClient(CAppState& app, folivo::SiteSession& session, std::mutex& lock,
                std::wstring siteAddress);

    const std::wstring& SiteAddress() const { return m_siteAddress; }
    // A flag another thread sets to stop the request that runs (a wait
    // window's 取消): the request then fails. It must outlive the client.
    void SetCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }
    // The update description: the site address and "/xml/update.xml".
    std::wstring UpdateDescriptionUrl() const;
    // Whether `url` is on the site's own origin (same scheme, host and port).
    bool IsOnSite(const std::wstring& url) const;

    // ---- Request and reply ----
    // The request XML from the record, with the session's home id and the
    // open book's type (see SiteRequestXml.h).
    bool BuildRequestXml(CTransferRecord& record);
    // Builds, posts to record.url and parses the new reply, whether or not
    // the record was parsed before. Opens the process-wide HTTP session when
    // none is open; for a login record keeps the first piece of the reply's
    // Set-Cookie value in record.session_cookie. true when the post worked,
    // the status was 200 and the parse was true; a refusal's texts (its reason
    // in record.message) are in the record either way.
    bool SendRequest(CTransferRecord& record);
    // The same in the session that is open (false when none is), without the
    // cookie. The transfer thread announces uploads with it.
    bool SendRequestPlain(CTransferRecord& record);
    // record.reply_body into the record and the session (SiteReplyXml.h).
    bool ParseReplyXml(CTransferRecord& record);

    // ---- Requests by type ----
    // Logs in: the session id from the reply's cookie (the text after its
    // first "="), "ok" when the reply had no cookie, or empty when the request
    // failed. Stores nothing: a caller that counts the login (IsLoginSuccess)
    // stores it with StoreLogin.
    // `refusal`, when given, receives the site's reason when it refused.
    std::wstring RequestLogin(const std::wstring& email, const std::wstring& password,
                              std::wstring* refusal = nullptr);
    // Upload finished: to upload_url. The record keeps a body it already has.
    bool RequestUploadDone(CTransferRecord& record);
    // Download finished or given up: to download_url; an empty end_time
    // becomes now.
    bool RequestDownloadDone(CTransferRecord& record);
    // Refreshes the session's upload targets and addresses.
    bool RequestSessionId();
    // The user's friends into record.friend_list: to selfriends_url.
    bool RequestFriendList(CTransferRecord& record);
    // The advert reply text, or empty when the request failed.
    std::wstring RequestAdText();

    // A login result counts only when it is neither empty nor "ok".
    static bool IsLoginSuccess(const std::wstring& result);
    // A counted login: the session id and the e-mail as the session's user.
    void StoreLogin(const std::wstring& sessionId, const std::wstring& email);
    // Closes the process-wide HTTP session (failed login, logging out); the
    // next SendRequest opens a new one without the old cookies.
    static void CloseSession();

    // The start-up task (the transfer thread runs it once): program folder,
    // the main frame told to load the transfer lists, the version check, the
    // advert switch and the automatic login, reported to the main frame by
    // posted messages and commands.
    void OnlineStartup(IShellServices& shell, ISiteSettings& settings,
                       const std::wstring& programVersion, const std::wstring& appDir);

private:
    bool Send(CTransferRecord& record, bool openSession);
    std::wstring SessionValue(std::wstring folivo::SiteSession::*member) const;

    CAppState& m_app;
    folivo::SiteSession& m_session;
    std::mutex& m_lock;
    std::wstring m_siteAddress;
    const std::atomic<bool>* m_cancel = nullptr;
};

// The longest a site request may take as a whole, in milliseconds: 30 s, the
// receive wait the requests always had, now also a bound for a site that
// dribbles its reply.
constexpr int kSiteRequestTimeoutMs = 30000;

// The site's reason for a refusal (the reply's adtextstr, in a record's
// message) as it follows the words that tell the user of a failure:
// "（网站答复：" reason "）", control characters escaped; empty when the site
// gave none.
std::wstring SiteReasonText(const std::wstring& message);

// The local time "%Y-%m-%d %H:%M:%S" of requests and records.
std::wstring SiteTimeNow();
