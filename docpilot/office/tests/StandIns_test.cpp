// The stand-ins that carry through the office's HTML import the characters it
// drops: which characters, in which forms of a page, and which stand-ins.
#include "docpilot/office/StandIns.h"
#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

namespace
{

using office::StandInPage;
using office::WithStandIns;

// Whole pages go through WithStandIns as bytes, and the bytes and the map that come back are
// compared with results worked out by hand. Pages are mostly spelled as UTF-32 literals, where a
// character above U+FFFF is one escape; this helper and the next turn them into page bytes.
// Copying each char32_t into one wchar_t needs a 32-bit wchar_t, as on Linux.
std::string Utf8(std::u32string_view text)
{
    return plat::WideToUtf8(std::wstring(text.begin(), text.end()));
}

// FF FE is the little-endian mark, the form in which a page that came without a mark is handed
// back.
std::string Utf16(std::u32string_view text)
{
    return "\xFF\xFE" + plat::WideToUtf16Bytes(std::wstring(text.begin(), text.end()));
}

TEST(StandIns, TheFirstThirtyTwoCodePointsOfEveryPlaneAboveTheFirstAreDropped)
{
    // For plane 2 the edges are U+20000 and U+2001F, dropped, and U+20020, kept.
    for (char32_t plane = 1; plane <= 16; ++plane)
    {
        EXPECT_TRUE(office::DroppedByHtmlImport(plane << 16));
        EXPECT_TRUE(office::DroppedByHtmlImport((plane << 16) + 0x1F));
        EXPECT_FALSE(office::DroppedByHtmlImport((plane << 16) + 0x20));
    }
    // U+1F600 is kept for its low half, F600. 0x110000 ends in 0000 but lies past the last code
    // point, so only the upper bound excludes it.
    for (char32_t c : {U'\t', U'A', U'\u4E2D', U'\uFFFF', U'\U0001F600', char32_t(0x110000)})
        EXPECT_FALSE(office::DroppedByHtmlImport(c)) << std::hex << unsigned(c);
}

TEST(StandIns, DroppedCharactersInThePagesTextBecomeReferencesToStandIns)
{
    // In the first row the three spellings of U+20000 share E000, U+10001 gets E001, and U+F0000
    // gets E002 although its reference lacks the ";". The title keeps its character.
    struct Case
    {
        const char* name;
        // In the GB18030 row, 95 32 82 36 is U+20000 and 90 30 81 30 is U+10000; with the
        // reference to U+30000 before them, they take E000 to E002 in page order.
        std::string page;
        std::string expected; // "" for no change
    } cases[] = {
        {"UTF-8 characters and references",
         Utf8(U"<p title=\"\U00020000\">a\U00020000b&#x20000;c&#131072;d\U00010001&#xF0000</p>"),
         Utf16(U"<p title=\"\U00020000\">a&#xE000;b&#xE000;c&#xE000;d&#xE001;&#xE002;</p>")},
        {"UTF-8 with its mark stays UTF-8", "\xEF\xBB\xBF" + Utf8(U"<p>\U00020000</p>"),
         "\xEF\xBB\xBF" + Utf8(U"<p>&#xE000;</p>")},
        {"nothing dropped", Utf8(U"<p>\U00020020&#x20020;中&#10;</p>"), ""},
        {"addresses take URL escapes, other attributes stay",
         Utf8(U"<a HREF = 'x/\U00020000.htm' title=\"\U00020000\"><img alt=\U00020000 src=&#x20001;>"
              U"</a href=\"\U00020000\">"),
         Utf16(U"<a HREF = 'x/%F0%A0%80%80.htm' title=\"\U00020000\"><img alt=\U00020000 src=%F0%A0%80%81>"
               U"</a href=\"\U00020000\">")},
        {"a comment and a quoted '>' are no text",
         Utf8(U"<!-- \U00020000 > --><a title='>\U00020000'>\U00020000</a>"),
         Utf16(U"<!-- \U00020000 > --><a title='>\U00020000'>&#xE000;</a>")},
        {"GB18030 page: its characters and references, read in its charset",
         std::string("<meta charset=\"gb18030\"><p>\xD6\xD0&#x30000;\x95\x32\x82\x36\x90\x30\x81\x30</p>"),
         Utf16(U"<meta charset=\"gb18030\"><p>中&#xE000;&#xE001;&#xE002;</p>")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::optional<StandInPage> page = WithStandIns(c.page, {});
        if (c.expected.empty())
        {
            // No change means an empty optional, not a copy of the page.
            EXPECT_FALSE(page);
            continue;
        }
        ASSERT_TRUE(page);
        EXPECT_EQ(page->bytes, c.expected);
    }
    const std::optional<StandInPage> page = WithStandIns(cases[0].page, {});
    ASSERT_TRUE(page);
    const std::map<char32_t, char32_t> expected = {
        {0xE000, 0x20000}, {0xE001, 0x10001}, {0xE002, 0xF0000}};
    EXPECT_EQ(page->standIns, expected);
}

// A UTF-16 page stays UTF-16 with its mark; a stand-in is never a private-use
// character that the page holds (as a character or a reference) or that is
// taken already.
TEST(StandIns, StandInsAreFreeCharactersAndThePageKeepsItsEncoding)
{
    const std::wstring text = L"<p>\uE000&#xE001;\U00020000</p>";
    const std::string page = "\xFF\xFE" + plat::WideToUtf16Bytes(text);
    // E000 stands in the page as a character, E001 as a reference, and E002 is taken, so the first
    // free one is E003.
    const std::optional<StandInPage> result = WithStandIns(page, {0xE002});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, "\xFF\xFE" + plat::WideToUtf16Bytes(L"<p>\uE000&#xE001;&#xE003;</p>"));
    EXPECT_EQ(result->standIns, (std::map<char32_t, char32_t>{{0xE003, 0x20000}}));
}

} // namespace
