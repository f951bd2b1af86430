/*
 * Pins down WrapText with a measure of 10 pixels per character, so a width divided by ten gives
 * the characters that fit. One test compares exact results; the other checks properties over
 * several widths.
 */
#include "platform/ui/TextWrap.h"

#include <gtest/gtest.h>

#include <algorithm>

using plat::ui::WrapText;

namespace
{
// Every character is 10 pixels wide.
int Measure(const std::wstring& s)
{
    return static_cast<int>(s.size()) * 10;
}
} // namespace

TEST(TextWrap, BreaksChineseAnywhereLatinAtBlanksAndKeepsLineEnds)
{
    struct Case
    {
        const wchar_t* text;
        int width;
        const wchar_t* wrapped;
    };
    // In the mixed case 60 pixels hold six characters: two Chinese ones plus the five of *.fvb
    // make seven, so the whole run moves down, where one more character fills the line.
    const Case cases[] = {
        {L"您是想打开工程文件吗", 40, L"您是想打\n开工程文\n件吗"},
        {L"one two three", 80, L"one two\nthree"},
        {L"abcdefghij", 40, L"abcd\nefgh\nij"}, // no break point: cut
        {L"第一行\r\n第二行\r第三", 100, L"第一行\n第二行\n第三"},
        {L"打开*.fvb工程", 60, L"打开\n*.fvb工\n程"},
        {L"好的，谢谢", 20, L"好\n的，\n谢谢"}, // a comma never opens a line
        {L"", 50, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        EXPECT_EQ(WrapText(c.text, c.width, Measure), c.wrapped);
    }
}

TEST(TextWrap, EveryLineFitsUnlessASingleCharacterIsWider)
{
    const std::wstring text = L"如果您是想导入书籍内容(导入jar,txt,chm等文件)？请按\"否\"后，再用鼠标拖动文件进Folivo即可";
    for (int width : {10, 35, 70, 200})
    {
        SCOPED_TRACE(width);
        const std::wstring wrapped = WrapText(text, width, Measure);
        size_t start = 0;
        std::wstring joined;
        // The last piece has no line end, so end becomes the size and start passes it, which stops
        // the loop.
        while (start <= wrapped.size())
        {
            size_t end = wrapped.find(L'\n', start);
            if (end == std::wstring::npos)
                end = wrapped.size();
            const std::wstring line = wrapped.substr(start, end - start);
            EXPECT_LE(Measure(line), std::max(width, 10));
            joined += line;
            start = end + 1;
        }
        // The text has no blanks or line ends, so joining the pieces must restore it exactly.
        EXPECT_EQ(joined, text) << "nothing is lost";
    }
}
