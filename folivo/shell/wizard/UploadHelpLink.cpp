#include "folivo/shell/wizard/UploadHelpLink.h"

#include "platform/fs/Path.h"

#include <wx/hyperlink.h>

namespace folivo
{

wxHyperlinkCtrl* MakeUploadHelpLink(wxWindow* page, const std::wstring& appDir)
{
    const std::wstring url = plat::PathToFileUrl(appDir + L"/html/how_uploadfile.htm");
    auto* link = new wxHyperlinkCtrl(page, 10000, L"Help", url);
    link->SetToolTip(L"什么是在线介绍与文件一起上传？");
    return link;
}

} // namespace folivo
