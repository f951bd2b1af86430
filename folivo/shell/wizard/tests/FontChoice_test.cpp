// The book-settings font: the texts the page shows for a choice, the face
// name in its fixed 32-unit field, and the choice as the chapter-font tag
// takes it.
#include "folivo/shell/wizard/FontChoice.h"

#include <gtest/gtest.h>

using namespace folivo;

TEST(FontChoice, ResultTexts)
{
    struct Case
    {
        const char* what;
        uint32_t effects;
        uint32_t color;
        std::array<std::wstring, 6> texts; // after the face
    };
    const Case cases[] = {
        {"plain black", 0, FontChoice::Rgb(0, 0, 0), {L"宋体", L"黑色", L"18px", L"", L"", L""}},
        {"bold", FontChoice::Bold, FontChoice::Rgb(255, 0, 0), {L"宋体", L"红色", L"18px", L"粗体", L"", L""}},
        {"italic", FontChoice::Italic, FontChoice::Rgb(0, 128, 128), {L"宋体", L"绿蓝色", L"18px", L"斜体", L"", L""}},
        {"everything", 15, FontChoice::Rgb(192, 192, 192), {L"宋体", L"银色", L"18px", L"粗斜体", L"删除线", L"下划线"}},
        {"unnamed colour", FontChoice::Underline, FontChoice::Rgb(1, 2, 3), {L"宋体", L"", L"18px", L"", L"", L"下划线"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FontChoice choice;
        choice.size = 18;
        choice.SetFace(L"宋体");
        choice.effects = c.effects;
        choice.color = c.color;
        EXPECT_EQ(FontResultTexts(choice), c.texts);
    }
}

TEST(FontChoice, FaceFieldAndChapterTag)
{
    FontChoice c;
    EXPECT_TRUE(c.IsEmpty());
    // 31 units at most, a character outside the basic plane kept whole.
    c.SetFace(std::wstring(30, L'a') + L"\U0002000B");
    EXPECT_EQ(c.Face(), std::wstring(30, L'a'));
    c.SetFace(std::wstring(29, L'a') + L"\U0002000B" + L"zz");
    EXPECT_EQ(c.Face(), std::wstring(29, L'a') + L"\U0002000B");
    EXPECT_FALSE(c.IsEmpty());

    c.SetFace(L"楷体");
    c.size = 20;
    c.effects = FontChoice::Bold | FontChoice::StrikeOut;
    c.color = FontChoice::Rgb(0x12, 0x34, 0x56);
    EXPECT_EQ(ChapterFontTag(ToChapterFont(c), false),
              L"<Font Style=\"font-size:20px;color:#123456;text-decoration: line-through;font-weight: bold;"
              L"font-family:楷体;folivo:true;\" >");
}
