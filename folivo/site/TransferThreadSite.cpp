/*
 * Carries the transfer thread's requests to the site over the application's shared session. Each
 * request builds a short-lived client over the same state, session and mutex, and returns that
 * client's result. Session values leave as copies taken under the mutex, which is released before
 * a client call, an upload or a hook runs.
 */
#include "folivo/site/TransferThreadSite.h"

#include "folivo/site/CoverUpload.h"

CSiteTransferSite::CSiteTransferSite(CAppState& app, folivo::SiteSession& session, std::mutex& lock,
                                     std::wstring siteAddress, std::wstring downloadFolder,
                                     Hooks hooks)
    : m_app(app), m_session(session), m_lock(lock), m_siteAddress(std::move(siteAddress)),
      m_downloadFolder(std::move(downloadFolder)), m_hooks(std::move(hooks))
{
}

TransferSession CSiteTransferSite::Session()
{
    TransferSession out;
    out.site_address = m_siteAddress;
    std::lock_guard<std::mutex> guard(m_lock);
    out.download_folder = m_downloadFolder;
    out.session_id = m_session.session_id;
    out.vu_seq_id = m_session.vu_seq_id;
    out.vu_name = m_session.vu_name;
    out.user_id = m_session.user_id;
    out.ftpstr = m_session.ftpstr;
    out.online_ftpstr = m_session.online_ftpstr;
    out.blog_ftpstr = m_session.blog_ftpstr;
    out.upload_url = m_session.upload_url;
    out.download_url = m_session.download_url;
    return out;
}

void CSiteTransferSite::SetDownloadFolder(const std::wstring& folder)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_downloadFolder = folder;
}

bool CSiteTransferSite::RequestUpload(CTransferRecord* record)
{
    // The pointer is dereferenced unchecked, here and in the three requests below, so it must not
    // be null.
    return Client().SendRequestPlain(*record);
}

bool CSiteTransferSite::RequestUploadDone(CTransferRecord* record)
{
    return Client().RequestUploadDone(*record);
}

bool CSiteTransferSite::RequestDownloadDone(CTransferRecord* record)
{
    return Client().RequestDownloadDone(*record);
}

bool CSiteTransferSite::RequestPendingDownload(CTransferRecord* record)
{
    return Client().SendRequest(*record);
}

bool CSiteTransferSite::UploadCoverPicture(const CTransferRecord& record)
{
    CoverUploadInput input;
    // The hook runs before the lock is taken: std::mutex is not recursive, so a hook that locks it
    // too could deadlock inside the guard.
    input.cover_path = m_hooks.coverPath ? m_hooks.coverPath() : L"";
    input.seq_id = record.seq_id;
    input.site_address = m_siteAddress;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        input.session_id = m_session.session_id;
        input.cover_url = m_session.cover_url;
    }
    // The leading :: picks the free function; the bare name would find this member.
    return ::UploadCoverPicture(input);
}

void CSiteTransferSite::OnlineStartup()
{
    if (m_hooks.onlineStartup)
    {
        CSiteClient client = Client();
        m_hooks.onlineStartup(client);
    }
}
