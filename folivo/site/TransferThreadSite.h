// The transfer thread's site as the program has it: the site client's
// requests over the application's site session, and the values the
// transfers read of that session.
//
// Thread rules: the transfer thread calls it; Session and the requests take
// the application's lock for each copy or store only. The cover path and the
// start-up task come from the caller, which knows where the book settings
// and the settings file live (the book settings belong to the UI thread).
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "folivo/site/SiteClient.h"
#include "folivo/site/TransferThread.h"

class CSiteTransferSite : public ITransferSite
{
public:
    struct Hooks
    {
        // The open book's cover picture (may be empty).
        std::function<std::wstring()> coverPath;
        // The start-up task over this site's client.
        std::function<void(CSiteClient&)> onlineStartup;
    };

    CSiteTransferSite(CAppState& app, folivo::SiteSession& session, std::mutex& lock,
                      std::wstring siteAddress, std::wstring downloadFolder, Hooks hooks);

    TransferSession Session() override;
    void SetDownloadFolder(const std::wstring& folder) override;
    bool RequestUpload(CTransferRecord* record) override;
    bool RequestUploadDone(CTransferRecord* record) override;
    bool RequestDownloadDone(CTransferRecord* record) override;
    bool RequestPendingDownload(CTransferRecord* record) override;
    bool UploadCoverPicture(const CTransferRecord& record) override;
    void OnlineStartup() override;

private:
    CSiteClient Client() { return CSiteClient(m_app, m_session, m_lock, m_siteAddress); }

    CAppState& m_app;
    folivo::SiteSession& m_session;
    std::mutex& m_lock;
    std::wstring m_siteAddress;
    std::wstring m_downloadFolder; // under m_lock
    Hooks m_hooks;
};
