/*
 * Pins the exact output of the page text helpers, mostly at their edges: malformed input comes
 * back unchanged or as zero, and text bound for HTML or script is escaped per code point or per
 * UTF-16 unit.
 */
#include <gtest/gtest.h>

#include "folivo/engine/page/TextFunctions.h"

using namespace editor;

TEST(TextFunctions, CssLengthToPixels)
{
    const struct
    {
        const wchar_t* text;
        // 10mm is 37.8 px and expects 38, yet 12.5pt, 16.67 px, expects 16; an unknown unit such
        // as em leaves the bare number.
        int px;
    } cases[] = {{L"12pt", 16}, {L"10mm", 38}, {L"2cm", 76},  {L"1pc", 16}, {L"1in", 96},
                 {L"15px", 15}, {L"12.5pt", 16}, {L"3em", 3}, {L"7", 7},    {L"pt", 0},
                 {L"", 0},      {L"abc", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.px);
        EXPECT_EQ(CssLengthToPixels(c.text), c.px);
    }
}

TEST(TextFunctions, StripOuterTagAndAffix)
{
    EXPECT_EQ(StripOuterTag(L"  <DIV class=\"a\">x</DIV>\r\n", L"Div"), L"x");
    EXPECT_EQ(StripOuterTag(L"<div>x</div>", L"DIV"), L"x");
    EXPECT_EQ(StripOuterTag(L"<P>x</P>", L"Div"), L"<P>x</P>");
    // Without a closing tag only the surrounding whitespace goes.
    EXPECT_EQ(StripOuterTag(L" <DIV>", L"Div"), L"<DIV>");

    EXPECT_EQ(StripAffix(L"File:///a", L"file:///", false), L"a");
    EXPECT_EQ(StripAffix(L"a.HTM", L".htm", true), L"a");
    EXPECT_EQ(StripAffix(L"a.htm", L".txt", true), L"a.htm");
    EXPECT_EQ(StripAffix(L"ab", L"abc", false), L"ab");
    EXPECT_EQ(StripAffix(L"ab", L"", false), L"ab");
}

TEST(TextFunctions, UrlDecode)
{
    EXPECT_EQ(UrlDecode(L"a%20b%2fc"), L"a b/c");
    EXPECT_EQ(UrlDecode(L"100%"), L"100%");
    // Bad hex digits and an escape cut off by the end stay literal.
    EXPECT_EQ(UrlDecode(L"%zz%4"), L"%zz%4");
}

TEST(TextFunctions, EncodeCharRefsOnePerCodePoint)
{
    EXPECT_EQ(EncodeCharRefs(L"a\u4E2D"), "a&#x4E2D;");
    EXPECT_EQ(EncodeCharRefs(L"\x7F~"), "&#x007F;~");
    EXPECT_EQ(EncodeCharRefs(L"<b>\u00E9</b>"), "<b>&#x00E9;</b>");
    // Outside the BMP: one reference, not two halves.
    EXPECT_EQ(EncodeCharRefs(L"\U0001F600"), "&#x1F600;");
    // Two surrogates held as separate elements must still join: 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    const std::wstring pair = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    EXPECT_EQ(EncodeCharRefs(pair), "&#x1F600;");
    // The explicit length keeps the embedded NUL, where encoding stops.
    EXPECT_EQ(EncodeCharRefs(std::wstring(L"ab\0cd", 5)), "ab");
    // A long text is never cut.
    const std::string big = EncodeCharRefs(std::wstring(100000, L'\u6C49'));
    EXPECT_EQ(big.size(), 100000u * 8);
}

TEST(TextFunctions, JsonQuoteKeepsEveryValueALiteral)
{
    EXPECT_EQ(JsonQuote(L"a\"b\\c"), "\"a\\\"b\\\\c\"");
    // Escaped angle brackets keep the value from closing a surrounding script element.
    EXPECT_EQ(JsonQuote(L"</script>\n"), "\"\\u003c/script\\u003e\\n\"");
    EXPECT_EQ(JsonQuote(L"\u2028\u4E2D\U0001F600"), "\"\\u2028\\u4e2d\\ud83d\\ude00\"");
    EXPECT_EQ(JsonQuote(L"'); alert(1); ('"), "\"'); alert(1); ('\"");
}
