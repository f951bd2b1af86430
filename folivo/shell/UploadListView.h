// CUploadListView: the upload list. One row per book registered for upload in
// this run or in earlier ones: whether the site has it, name, remark, kind,
// start time, progress, local file and author (and, hidden, the site's id,
// the row key and the online-read package). From a row the user shares the
// book again, follows its sharing on the site, opens its page on the site or
// shows the file.
//
// Thread rules: UI thread only; the workers reach the rows through the main
// frame's messages.
#pragma once

#include "folivo/engine/SiteServices.h"
#include "folivo/site/ConsoleTransferPackage.h"
#include "folivo/shell/TransferListsView.h"

namespace folivo
{

class CMainFrame;

class CUploadListView : public CTransferListsView
{
public:
    CUploadListView(wxWindow* parent, CFolivoAppState& app, TransferViewHost host);

    void OnCommand(int command) override;
    // Column 5 of the row whose key reads `rowKey` shows `percent`.
    void UpdateProgress(int percent, int rowKey);

    // The share wizard for a row that is not on the site yet; the program
    // installs it once it has the share pages (false: the wizard was cancelled).
    std::function<bool()> m_runShareWizard;

    void OnShareUpload();
    void OnMonitorSharing();
    void OnOpenLocalFile();
    void OnBookHome();

protected:
    std::wstring PrintTitle() const override;
};

// The book engine's site services: a made book becomes a row of the upload
// list, the share wizard and the share dialog run over the main frame, the
// friends come from the site, and a packed or shared book is registered for
// upload.
class CUploadListSiteServices : public CNoSiteServices
{
public:
    CUploadListSiteServices(IShellServices& shell, CFolivoAppState& app,
                            std::function<CUploadListView*()> view);
    // The main frame the wizard and the login run over (null: none); its
    // upload list then shares its rows through ShareUploadRow.
    void AttachFrame(CMainFrame* frame);
    // Shares the upload-list row in the current record: the share wizard,
    // then the friends and the share dialog (share mode 0) or, for a direct
    // upload, the packing (modes 1 and 2). False when the wizard was cancelled.
    bool ShareUploadRow();

    int RunShareWizard() override;
    bool RequestFriendList(CTransferRecord* record) override;
    // The share dialog (CShareDlg), modal: 1 when the user confirmed the
    // upload or started a download from it, 2 otherwise.
    int RunShareDialog(const std::wstring& text) override;
    void PackageForUpload(CTransferRecord* record) override;
    void UpdateUploadRow(CTransferRecord* record, int rowId) override;
    std::wstring UserName() override;
    std::wstring UploadUrl() override;
    std::wstring SiteAddress() override;

private:
    CFolivoAppState& m_app;
    std::function<CUploadListView*()> m_view;
    CMainFrame* m_frame = nullptr;
};

// How an upload is registered in the program: the login (and blog)
// precondition through the frame's login dialog, a new row of the frame's
// upload list, the transfer thread woken, and the session's upload address
// and user name. Without a frame only an open session lets it go on.
UploadHooks ShareUploadHooks(CMainFrame* frame, CFolivoAppState& app);
// Registers an upload through those hooks (CUploadRegistrar::RegisterUpload).
bool RegisterShareUpload(CMainFrame* frame, CFolivoAppState& app, CBookEngine& engine,
                         const CTransferRecord& source, const std::wstring& shownPath);

// What the upload precondition needs of the program around it.
struct AuthorBlogHost
{
    // The login dialog, modal; true when the user logged in.
    std::function<bool()> runLogin;
    // A command of the main window (the login command).
    std::function<void(int command)> runCommand;
    // A Yes/No question; true for Yes.
    std::function<bool(const std::wstring& text)> askYesNo;
    // An http(s) address in the user's browser.
    std::function<void(const std::wstring& url)> openUrl;
};

// Whether an upload may go on: a logged-out user logs in first (cancelled:
// no), and a blog needs the user's blog, which the site opens on request (the
// user is then logged out, so that the next login brings the blog's name).
// 1 to go on, 0 not.
int OpenAuthorBlog(CFolivoAppState& app, const AuthorBlogHost& host);
// The same with the program's login dialog, prompt, browser and main window.
int OpenAuthorBlog(CMainFrame& frame, CFolivoAppState& app);

} // namespace folivo
