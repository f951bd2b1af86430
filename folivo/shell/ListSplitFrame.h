// CListSplitFrame: the frame of the upload and download lists, with the two
// list toolbars; the lists themselves are put into their places by their own
// views. WM_SHOW_TRANSFER_LIST shows the toolbar of the list in view.
//
// Thread rules: UI thread only.
#pragma once

#include "platform/ui/MsgTarget.h"

#include <wx/panel.h>

class wxSimplebook;
class wxToolBar;

namespace folivo
{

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

private:
    wxToolBar* MakeToolBar(const int* commands, const wchar_t* const* labels,
                           const char* const* art);

    wxToolBar* m_uploadBar = nullptr;
    wxToolBar* m_downloadBar = nullptr;
    wxSimplebook* m_views = nullptr;
    wxWindow* m_uploadPlace = nullptr;
    wxWindow* m_downloadPlace = nullptr;
    plat::ui::CMsgTarget m_msgs;
};

} // namespace folivo
