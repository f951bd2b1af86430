/*
 * Fits titles and page paths to the places a book writes them. Each function returns a new text
 * except ReplaceAll, which edits in place and serves EntryPageLink.
 */
#include "folivo/engine/makers/MakerText.h"

#include <cwchar>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/page/HtmlPage.h"
#include "platform/codepage/CodePage.h"
#include "platform/text/HtmlEscape.h"

namespace makers
{

std::wstring JsEscape(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
    {
        if (c == L'\\' || c == L'\'')
        {
            out += L'\\';
            out += c;
        }
        else if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029)
        {
            wchar_t buf[8];
            std::swprintf(buf, 8, L"\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
        else
            out += c;
    }
    return out;
}

std::wstring HtmlEscape(const std::wstring& text)
{
    return plat::HtmlEscape(text);
}

std::wstring WithReferencesForAnsi(const std::wstring& text)
{
    return EncodeAsCharReferences(text, false);
}

// The references must come first, since after the conversion a character GBK lacks could no longer
// be recovered.
std::string ToAnsiBytes(const std::wstring& text)
{
    return plat::WideToMultiByte(WithReferencesForAnsi(text), plat::kCodePageAnsi);
}

std::wstring EntryPageLink(int id, const std::wstring& localPage)
{
    if (localPage.empty())
        return std::to_wstring(id) + L".htm";
    std::wstring link = engine::LocalPageRelativePart(localPage);
    ReplaceAll(link, L"\\", L"/");
    return link;
}

// The dots come on top of `limit`: with 10, a title of 12 gives 13 characters, one of 10 stays
// whole.
std::wstring ShortTitle(const std::wstring& title, size_t limit)
{
    return title.size() > limit ? title.substr(0, limit) + L"..." : title;
}

bool ChmOutputSaysMade(const std::wstring& output)
{
    return output.find(L"The following files were not compiled:") != std::wstring::npos ||
           output.find(L"Created") != std::wstring::npos;
}

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::wstring::npos)
    {
        text.replace(pos, from.size(), to);
        // Steps over the inserted text, so replacing "a" with "aa" ends. `from` must not be empty,
        // as an empty text is found at every position.
        pos += to.size();
    }
}

} // namespace makers
