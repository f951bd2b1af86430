#include "folivo/shell/wizard/UploadHelpLink.h"

#include "folivo/shell/BrowserOpen.h"
#include "folivo/shell/FolivoAppState.h"

#include <wx/hyperlink.h>

namespace folivo
{

std::wstring UploadHelpAddress()
{
    return SiteAddress() + L"/how_uploadfile.htm";
}

wxHyperlinkCtrl* MakeUploadHelpLink(wxWindow* page, const std::wstring& label)
{
    auto* link = new wxHyperlinkCtrl(page, 10000, label, UploadHelpAddress());
    link->SetToolTip(L"什么是在线介绍与文件一起上传？");
    // Through our opener: without a browser the user is told the address.
    link->Bind(wxEVT_HYPERLINK, [page](wxHyperlinkEvent&) { OpenInDesktopBrowser(UploadHelpAddress(), page); });
    return link;
}

} // namespace folivo
