// The toolkit's find and replace dialog in Chinese: the dialog the toolkit
// builds itself carries English texts, which are put into Chinese once it
// is made, as every other text of the program is.
//
// Thread rules: the UI thread only.
#pragma once

#include <string>

class wxWindow;

namespace editor
{

// The Chinese text of one of the dialog's English texts (its mnemonic "&"
// left out), or "" when it is none of them.
std::wstring FindDialogText(const std::wstring& english);

// Puts every text of `dialog`'s controls that FindDialogText knows into
// Chinese and lays the dialog out again for the new widths.
void PutFindDialogIntoChinese(wxWindow* dialog);

} // namespace editor
