/*
 * Turns a chapter font record into display strings and tells an unset record from a real choice;
 * neither function keeps any state.
 */
#include "folivo/shell/wizard/FontChoice.h"

#include <cwchar>

namespace folivo
{

// One field that is not zero or empty makes a choice: black at 16 px counts, although its colour
// is all zero.
bool IsNoFont(const ChapterFontChoice& c)
{
    return c.size == 0 && c.effects == 0 && c.red == 0 && c.green == 0 && c.blue == 0 && c.face.empty();
}

namespace
{

struct NamedColour
{
    unsigned char r, g, b;
    const wchar_t* name;
};

const NamedColour kColours[] = {
    {0, 0, 0, L"黑色"},       {128, 0, 0, L"深红色"},   {255, 0, 0, L"红色"},     {0, 128, 0, L"绿色"},
    {128, 128, 0, L"橄榄色"}, {0, 255, 0, L"浅绿色"},   {255, 255, 0, L"黄色"},   {0, 0, 128, L"藏青色"},
    {128, 0, 128, L"紫色"},   {0, 128, 128, L"绿蓝色"}, {128, 128, 128, L"灰色"}, {192, 192, 192, L"银色"},
    {0, 0, 255, L"蓝色"},     {255, 0, 255, L"紫红色"}, {0, 255, 255, L"浅蓝色"}, {255, 255, 255, L"白色"},
};

} // namespace

std::array<std::wstring, 6> FontResultTexts(const ChapterFontChoice& c)
{
    std::array<std::wstring, 6> t;
    t[0] = c.face;
    // Only an exact match gets a name: 254, 0, 0 leaves the text empty.
    for (const NamedColour& n : kColours)
        if (n.r == c.red && n.g == c.green && n.b == c.blue)
            t[1] = n.name;
    wchar_t size[32];
    std::swprintf(size, 32, L"%dpx", c.size);
    t[2] = size;
    const bool bold = c.effects & ChapterFontChoice::Bold;
    const bool italic = c.effects & ChapterFontChoice::Italic;
    // The combined style is tested first, because either single test would also match it.
    t[3] = bold && italic ? L"粗斜体" : italic ? L"斜体" : bold ? L"粗体" : L"";
    if (c.effects & ChapterFontChoice::StrikeOut)
        t[4] = L"删除线";
    if (c.effects & ChapterFontChoice::Underline)
        t[5] = L"下划线";
    return t;
}

} // namespace folivo
