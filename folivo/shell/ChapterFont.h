// The chapter-wide font: the Font tag that wraps every catalogue page's
// content, built from the font chosen in the font dialog. The marker
// "folivo:true;" tells our own wrapper from a page's other Font elements.
//
// Thread rules: any thread.
#pragma once

#include <string>

namespace folivo
{

struct ChapterFontChoice
{
    enum Effect : unsigned
    {
        Bold = 1,
        Italic = 2,
        Underline = 4,
        StrikeOut = 8,
    };
    int size = 0; // pixels
    unsigned effects = 0;
    unsigned char red = 0, green = 0, blue = 0;
    std::wstring face;
};

// The tag text; empty when `clear` is set (the page job then takes our
// wrapper off). The face name cannot end the declaration or the attribute:
// quotes, ";", "<", ">", "&" and "\" are left out of it.
std::wstring ChapterFontTag(const ChapterFontChoice& choice, bool clear);

} // namespace folivo
