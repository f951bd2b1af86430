// The global font that the book-settings page chooses for every chapter page:
// a record with the layout the main frame's WM_APPLY_FONT handler reads (size
// in pixels first, then mask, effects, height, offset, colour, character set,
// pitch and the face name), the texts the page shows for a choice, and the
// same choice as the chapter-font tag takes it. All zero: no font chosen.
//
// Thread rules: any thread (plain data).
#pragma once

#include "folivo/shell/ChapterFont.h"

#include <array>
#include <cstdint>
#include <string>

namespace folivo
{

struct FontChoice
{
    enum Effect : uint32_t
    {
        Bold = 1,
        Italic = 2,
        Underline = 4,
        StrikeOut = 8,
    };
    int32_t size = 0; // pixels
    uint32_t mask = 0;
    uint32_t effects = 0;
    int32_t height = 0;
    int32_t offset = 0;
    uint32_t color = 0; // red in the low byte, then green, then blue
    uint8_t charSet = 0;
    uint8_t pitchAndFamily = 0;
    std::array<char16_t, 32> face{};

    bool IsEmpty() const;
    void SetFace(const std::wstring& name); // cut to 31 characters
    std::wstring Face() const;
    static uint32_t Rgb(uint8_t red, uint8_t green, uint8_t blue);
};

// The six result texts of the page, in the order of its statics 1123 to 1128:
// face, colour name (one of sixteen, else empty), size "%dpx", "粗斜体" /
// "斜体" / "粗体" / empty, "删除线" when struck out, "下划线" when underlined.
std::array<std::wstring, 6> FontResultTexts(const FontChoice& choice);

// The choice as the chapter-font tag is built from.
ChapterFontChoice ToChapterFont(const FontChoice& choice);

} // namespace folivo
