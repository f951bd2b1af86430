// Filling the local upload page and the site's download-detail page after
// they load: the language texts, the file's details and the friend list go
// in through the pages' script functions. The first call that fails (the
// page lacks the function) ends the filling, silently.
//
// Thread rules: UI thread (the caller runs the page's scripts).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace folivo
{

// Calls a function of the shown page with string arguments; false when the
// call failed. `result` (may be null) receives the function's return text.
class IPageScript
{
public:
    virtual ~IPageScript() = default;
    virtual bool Call(std::string_view function, const std::vector<std::wstring>& args,
                      std::wstring* result) = 0;
};

// The language text of a key index (e.g. 0..11 for the upload page), or
// nothing when the language table lacks it (that key is skipped).
using LangTextLookup = std::function<bool(int index, std::wstring& text)>;

struct UploadPageData
{
    std::wstring fileName;
    std::wstring userName;
    std::wstring author;
    std::wstring sizeText; // UploadSizeText of the file's length
    // friend names and e-mail addresses in turn; the pairs sent are taken off
    std::deque<std::wstring> friends;
};

// Keys "0c0000e0".."0c0000e9" through setLangStr.
void FillDownDetailPage(IPageScript& page, const LangTextLookup& lang);
// Keys "0c0000f0".."0c0000fb", then addFileInfo, then addItem per pair.
void FillUploadPage(IPageScript& page, const LangTextLookup& lang, UploadPageData& data);

} // namespace folivo
