// The help link beside the direct-upload options of the book details page
// and the make page: our own page html/how_uploadfile.htm in the program
// folder, which says what uploading the catalogue as an online introduction
// with the file means.
//
// Thread rules: UI thread only.
#pragma once

#include <string>

class wxHyperlinkCtrl;
class wxWindow;

namespace folivo
{

// The link (control 10000) on `page`, for the program folder `appDir`. A
// click opens the page in the desktop's browser, or says where it is.
wxHyperlinkCtrl* MakeUploadHelpLink(wxWindow* page, const std::wstring& appDir, const std::wstring& label);

} // namespace folivo
