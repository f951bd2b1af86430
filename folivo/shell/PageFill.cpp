/*
 * Pushes texts and file details into a loaded page, one script call at a time, stopping at the
 * first call that fails.
 */
#include "folivo/shell/PageFill.h"

#include "folivo/shell/AppLink.h"

namespace folivo
{

namespace
{

// A missing lookup or text skips that key and still counts as success; false means a page call
// failed.
bool SendLangTexts(IPageScript& page, const LangTextLookup& lang, int count,
                   std::wstring (*key)(int))
{
    for (int i = 0; i < count; ++i)
    {
        std::wstring text;
        if (!lang || !lang(i, text))
            continue;
        if (!page.Call("setLangStr", {key(i), text}, nullptr))
            return false;
    }
    return true;
}

} // namespace

void FillDownDetailPage(IPageScript& page, const LangTextLookup& lang)
{
    SendLangTexts(page, lang, 10, &DownDetailLangKey);
}

void FillUploadPage(IPageScript& page, const LangTextLookup& lang, UploadPageData& data)
{
    if (!SendLangTexts(page, lang, 12, &UploadLangKey))
        return;
    if (!page.Call("addFileInfo", {data.fileName, data.userName, data.author, data.sizeText}, nullptr))
        return;
    // The pair count is fixed before the loop: five entries give two pairs, and the fifth stays in
    // the queue. A pair is taken off before its call, so one whose call fails is gone too.
    for (size_t pairs = data.friends.size() / 2; pairs > 0; --pairs)
    {
        const std::wstring name = data.friends[0];
        const std::wstring mail = data.friends[1];
        data.friends.pop_front();
        data.friends.pop_front();
        if (!page.Call("addItem", {name, mail}, nullptr))
            return;
    }
}

} // namespace folivo
