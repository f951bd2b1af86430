// CListSplitFrame: the frame of the upload and download lists, with the two
// list toolbars; the list views fill their places once CreateViews made them.
// WM_SHOW_TRANSFER_LIST shows the toolbar of the list in view; a toolbar
// button runs the command of its list's view.
//
// Thread rules: UI thread only.
#pragma once

#include "platform/ui/MsgTarget.h"

#include "folivo/shell/TransferListsView.h"

#include <wx/panel.h>

#include <string>

class wxSimplebook;
class wxToolBar;

namespace folivo
{

class CDownloadListView;
class CFolivoAppState;
class CUploadListView;

class CListSplitFrame : public wxPanel
{
public:
    explicit CListSplitFrame(wxWindow* parent);

    plat::ui::CMsgTarget& Messages() { return m_msgs; }
    wxToolBar* UploadToolBar() { return m_uploadBar; }
    wxToolBar* DownloadToolBar() { return m_downloadBar; }
    // The places of the upload list view (59648) and the download list view (59649).
    wxWindow* UploadPlace() { return m_uploadPlace; }
    wxWindow* DownloadPlace() { return m_downloadPlace; }
    wxSimplebook* Views() { return m_views; }

    // Makes the upload and the download list view in their places.
    void CreateViews(CFolivoAppState& app, const TransferViewHost& host);
    CUploadListView* UploadView() { return m_uploadView; }
    CDownloadListView* DownloadView() { return m_downloadView; }

    // The rows of both lists from uploadata.xml and downloadata.xml in the
    // program folder `dir`, inserted above the rows the lists hold.
    void LoadTransferLists(const std::wstring& dir);
    // Both lists into their files; a list that cannot be saved says so and
    // leaves its old file.
    void SaveTransferLists(const std::wstring& dir);

private:
    wxToolBar* MakeToolBar(const int* commands, const wchar_t* const* labels,
                           const char* const* art);

    wxToolBar* m_uploadBar = nullptr;
    wxToolBar* m_downloadBar = nullptr;
    wxSimplebook* m_views = nullptr;
    wxWindow* m_uploadPlace = nullptr;
    wxWindow* m_downloadPlace = nullptr;
    CUploadListView* m_uploadView = nullptr;
    CDownloadListView* m_downloadView = nullptr;
    plat::ui::CMsgTarget m_msgs;
};

} // namespace folivo
