#include "folivo/shell/wizard/FontChoice.h"

#include <cwchar>

namespace folivo
{

bool FontChoice::IsEmpty() const
{
    return size == 0 && mask == 0 && effects == 0 && height == 0 && offset == 0 && color == 0 && charSet == 0 &&
           pitchAndFamily == 0 && face[0] == 0;
}

void FontChoice::SetFace(const std::wstring& name)
{
    face.fill(0);
    size_t out = 0;
    for (wchar_t c : name)
    {
        // A character outside the basic plane takes two units and is kept
        // whole or not at all.
        const size_t units = c > 0xFFFF ? 2 : 1;
        if (out + units > face.size() - 1)
            break;
        if (units == 2)
        {
            const uint32_t v = static_cast<uint32_t>(c) - 0x10000;
            face[out++] = static_cast<char16_t>(0xD800 + (v >> 10));
            face[out++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        }
        else
            face[out++] = static_cast<char16_t>(c);
    }
}

std::wstring FontChoice::Face() const
{
    std::wstring name;
    for (size_t i = 0; i < face.size() && face[i]; ++i)
    {
        const char16_t u = face[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < face.size() && face[i + 1] >= 0xDC00 && face[i + 1] < 0xE000)
        {
            name += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (face[i + 1] - 0xDC00));
            ++i;
        }
        else
            name += static_cast<wchar_t>(u);
    }
    return name;
}

uint32_t FontChoice::Rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return red | (green << 8) | (static_cast<uint32_t>(blue) << 16);
}

namespace
{

struct NamedColour
{
    uint8_t r, g, b;
    const wchar_t* name;
};

const NamedColour kColours[] = {
    {0, 0, 0, L"黑色"},       {128, 0, 0, L"深红色"},   {255, 0, 0, L"红色"},       {0, 128, 0, L"绿色"},
    {128, 128, 0, L"橄榄色"}, {0, 255, 0, L"浅绿色"},   {255, 255, 0, L"黄色"},     {0, 0, 128, L"藏青色"},
    {128, 0, 128, L"紫色"},   {0, 128, 128, L"绿蓝色"}, {128, 128, 128, L"灰色"},   {192, 192, 192, L"银色"},
    {0, 0, 255, L"蓝色"},     {255, 0, 255, L"紫红色"}, {0, 255, 255, L"浅蓝色"},   {255, 255, 255, L"白色"},
};

} // namespace

std::array<std::wstring, 6> FontResultTexts(const FontChoice& c)
{
    std::array<std::wstring, 6> t;
    t[0] = c.Face();
    for (const NamedColour& n : kColours)
        if (FontChoice::Rgb(n.r, n.g, n.b) == c.color)
            t[1] = n.name;
    wchar_t size[32];
    std::swprintf(size, 32, L"%dpx", c.size);
    t[2] = size;
    const bool bold = c.effects & FontChoice::Bold;
    const bool italic = c.effects & FontChoice::Italic;
    t[3] = bold && italic ? L"粗斜体" : italic ? L"斜体" : bold ? L"粗体" : L"";
    if (c.effects & FontChoice::StrikeOut)
        t[4] = L"删除线";
    if (c.effects & FontChoice::Underline)
        t[5] = L"下划线";
    return t;
}

ChapterFontChoice ToChapterFont(const FontChoice& c)
{
    ChapterFontChoice out;
    out.size = c.size;
    out.effects = c.effects & 0xF;
    out.red = static_cast<unsigned char>(c.color & 0xFF);
    out.green = static_cast<unsigned char>((c.color >> 8) & 0xFF);
    out.blue = static_cast<unsigned char>((c.color >> 16) & 0xFF);
    out.face = c.Face();
    return out;
}

} // namespace folivo
