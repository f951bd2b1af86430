// The book-settings font: the texts the page shows for a choice.
#include "folivo/shell/wizard/FontChoice.h"

#include <gtest/gtest.h>

using namespace folivo;

TEST(FontChoice, ResultTexts)
{
    using C = ChapterFontChoice;
    // The six texts have fixed places: face, colour name, size with px, bold or italic, strikeout,
    // underline. A part that does not apply stays as an empty string, so the others keep their
    // places.
    struct Case
    {
        const char* what;
        unsigned effects;
        unsigned char r, g, b;
        std::array<std::wstring, 6> texts;
    };
    // Effects 15 turns everything on: bold and italic merge into one text in the fourth place. The
    // colour 1, 2, 3 has no name, so its text is empty.
    const Case cases[] = {
        {"plain black", 0, 0, 0, 0, {L"宋体", L"黑色", L"18px", L"", L"", L""}},
        {"bold", C::Bold, 255, 0, 0, {L"宋体", L"红色", L"18px", L"粗体", L"", L""}},
        {"italic", C::Italic, 0, 128, 128, {L"宋体", L"绿蓝色", L"18px", L"斜体", L"", L""}},
        {"everything", 15, 192, 192, 192, {L"宋体", L"银色", L"18px", L"粗斜体", L"删除线", L"下划线"}},
        {"unnamed colour", C::Underline, 1, 2, 3, {L"宋体", L"", L"18px", L"", L"", L"下划线"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ChapterFontChoice choice;
        choice.size = 18;
        choice.face = L"宋体";
        choice.effects = c.effects;
        choice.red = c.r;
        choice.green = c.g;
        choice.blue = c.b;
        EXPECT_FALSE(IsNoFont(choice));
        EXPECT_EQ(FontResultTexts(choice), c.texts);
    }
    // A default-constructed choice counts as no font.
    EXPECT_TRUE(IsNoFont(ChapterFontChoice()));
}
