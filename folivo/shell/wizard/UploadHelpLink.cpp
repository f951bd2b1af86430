#include "folivo/shell/wizard/UploadHelpLink.h"

#include "folivo/shell/BrowserOpen.h"
#include "platform/fs/Path.h"

#include <wx/hyperlink.h>

namespace folivo
{

wxHyperlinkCtrl* MakeUploadHelpLink(wxWindow* page, const std::wstring& appDir, const std::wstring& label)
{
    const std::wstring url = plat::PathToFileUrl(appDir + L"/html/how_uploadfile.htm");
    auto* link = new wxHyperlinkCtrl(page, 10000, label, url);
    link->SetToolTip(L"什么是在线介绍与文件一起上传？");
    // Through our opener: without a browser the user is told where the page is.
    link->Bind(wxEVT_HYPERLINK, [page](wxHyperlinkEvent& e) {
        OpenInDesktopBrowser(e.GetURL().ToStdWstring(), page);
    });
    return link;
}

} // namespace folivo
