// What the book engine uses of the site client and the transfer lists when a
// made book is published: the share wizard, the friends list, the share
// dialog, the upload packaging and the upload list, and the values of the site
// session the makers read. The program's main frame installs the site
// client's (the upload list's services); without a main window the engine
// uses CNoSiteServices, which tells the user that publishing needs the main
// window. Tests implement it with fakes.
//
// Thread rules: the UI thread only (the make dispatcher runs there; the
// wizard and the dialog are modal).
#pragma once

#include <string>

#include "folivo/engine/ShellServices.h"
#include "folivo/engine/MakerSite.h"
#include "folivo/engine/TransferRecord.h"

class ISiteServices
{
public:
    virtual ~ISiteServices() = default;

    // The share wizard (CMakeWizard in the mode WIZ_SHARE), modal: 2 when the
    // user cancelled it. Its pages leave the share mode in the application state.
    virtual int RunShareWizard() = 0;
    // Asks the site for the user's friends (CBookEngine::RequestFriendList);
    // true when the site answered with success, the friends in the record.
    virtual bool RequestFriendList(CTransferRecord* record) = 0;
    // The modal share dialog (CShareDlg) with `text`; 1 when the book was shared.
    virtual int RunShareDialog(const std::wstring& text) = 0;
    // Packs the record's file with a readme for upload and registers it.
    virtual void PackageForUpload(CTransferRecord* record) = 0;
    // rowId 0: adds the record as a new row of the upload list; otherwise
    // updates that row. Nothing when the upload list view does not exist.
    virtual void UpdateUploadRow(CTransferRecord* record, int rowId) = 0;

    // The site session: the logged-in user's name (empty when nobody is
    // logged in), the POST address of an upload record, and the site's name.
    virtual std::wstring UserName() = 0;
    virtual std::wstring UploadUrl() = 0;
    virtual std::wstring SiteName() = 0;
    // The site's own address as the settings give it (no trailing "/").
    virtual std::wstring SiteAddress() = 0;
};

// The stand-in while no main window is attached: nobody is logged in, the
// upload list does not exist, and every publishing step says plainly that it
// needs the main window.
class CNoSiteServices : public ISiteServices
{
public:
    explicit CNoSiteServices(IShellServices& shell) : m_shell(shell) {}

    int RunShareWizard() override
    {
        Explain();
        return 2;
    }
    bool RequestFriendList(CTransferRecord*) override
    {
        Explain();
        return false;
    }
    int RunShareDialog(const std::wstring&) override
    {
        Explain();
        return 2;
    }
    void PackageForUpload(CTransferRecord*) override { Explain(); }
    void UpdateUploadRow(CTransferRecord*, int) override {}
    std::wstring UserName() override { return L""; }
    std::wstring UploadUrl() override { return L""; }
    std::wstring SiteName() override { return L"Quillnest"; }
    std::wstring SiteAddress() override { return kMakerSiteAddress; }

private:
    void Explain()
    {
        m_shell.ShowMessage(
            L"发布书籍要在Folivo的主窗口中进行。书已做好，可以直接使用。");
    }

    IShellServices& m_shell;
};
