// The help link beside the direct-upload options of the book details page
// and the make page: the site's page how_uploadfile.htm, which says what
// uploading the catalogue as an online introduction with the file means.
//
// Thread rules: UI thread only.
#pragma once

#include <string>

class wxHyperlinkCtrl;
class wxWindow;

namespace folivo
{

// The address of the site's upload help page (under the site address setting).
std::wstring UploadHelpAddress();

// The link (control 10000) on `page`. A click opens the site's page in the
// desktop's browser, or says its address.
wxHyperlinkCtrl* MakeUploadHelpLink(wxWindow* page, const std::wstring& label);

} // namespace folivo
