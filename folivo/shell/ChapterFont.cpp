/*
 * Builds the opening Font tag by appending one style declaration after another, from size and
 * colour through the effect bits to the face name, and keeps no state between calls.
 */
#include "folivo/shell/ChapterFont.h"

#include <cwchar>

namespace folivo
{

std::wstring ChapterFontTag(const ChapterFontChoice& c, bool clear)
{
    if (clear)
        return {};
    wchar_t buf[64];
    std::wstring tag = L"<Font Style=\"";
    std::swprintf(buf, 64, L"font-size:%dpx;", c.size);
    tag += buf;
    std::swprintf(buf, 64, L"color:#%02x%02x%02x;", c.red, c.green, c.blue);
    tag += buf;
    const bool underline = c.effects & ChapterFontChoice::Underline;
    const bool strike = c.effects & ChapterFontChoice::StrikeOut;
    // Both line effects must share one declaration, since a second text-decoration would override
    // the first. Effects 12 (4 + 8) takes this branch.
    if (underline && strike)
        tag += L"text-decoration:underline line-through;";
    else if (strike)
        tag += L"text-decoration: line-through;";
    else if (underline)
        tag += L"text-decoration:underline;";
    if (c.effects & ChapterFontChoice::Bold)
        tag += L"font-weight: bold;";
    if (c.effects & ChapterFontChoice::Italic)
        tag += L"font-style:italic;";
    // Characters below 0x20 are dropped as well; a face of A"b;c comes out as Abc.
    std::wstring face;
    for (const wchar_t ch : c.face)
        if (ch != L'"' && ch != L'\'' && ch != L';' && ch != L'<' && ch != L'>' && ch != L'&' &&
            ch != L'\\' && ch >= 0x20)
            face += ch;
    tag += L"font-family:" + face + L";";
    tag += L"folivo:true;";
    tag += L"\" >";
    return tag;
}

} // namespace folivo
