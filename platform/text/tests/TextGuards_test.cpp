// The text helpers that guard outside input: one table each.
#include "platform/text/Base64.h"
#include "platform/text/HtmlEscape.h"
#include "platform/text/LinkAddress.h"
#include "platform/text/Numbers.h"
#include "platform/text/PercentDecode.h"
#include "platform/text/TextParts.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

// The apostrophe has no reference and stays as it is. The "&amp;" row shows that escaping does not
// recognise text already escaped, so a second pass changes it again and callers must escape once
// only.
TEST(TextGuards, HtmlEscape)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L""},
        {L"中文 text", L"中文 text"},
        {L"a<b>&c\"d'", L"a&lt;b&gt;&amp;c&quot;d'"},
        {L"<script>x</script>", L"&lt;script&gt;x&lt;/script&gt;"},
        {L"&amp;", L"&amp;amp;"},
        {L"\" onclick=\"x", L"&quot; onclick=&quot;x"},
    };
    // The rows share one check, so the input is printed to tell which of them failed.
    for (const auto& [text, html] : cases)
        EXPECT_EQ(plat::HtmlEscape(text), html) << testing::PrintToString(std::wstring(text));
}

TEST(TextGuards, ParseIntAndHexDigits)
{
    // In "  \\t-17x" the blanks are passed, the sign is noted, 17 is read and "x" ends the number,
    // giving -17. A sign with no digits gives 0. 2147483647 is the largest value returned as read,
    // and the rows of many nines would overflow even a long long if reading did not stop at the
    // first value beyond int.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"", 0},
        {L"42", 42},
        {L"  \t-17x", -17},
        {L"+8", 8},
        {L"abc", 0},
        {L"1 2", 1},
        {L"-", 0},
        {L"2147483647", INT_MAX},
        {L"99999999999999999999999", INT_MAX},
        {L"-99999999999999999999999", INT_MIN},
        {L"\x3000" L"5", 0}, // blanks are ASCII ones, whatever the locale
        {L"５", 0},           // full-width digits are no digits
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(plat::ParseInt(text), value) << testing::PrintToString(std::wstring(text));

    // "g" is the first letter past the hexadecimal ones, and the last entry is a full-width "A",
    // which must not pass for the ASCII letter.
    const std::pair<wchar_t, int> digits[] = {{L'0', 0}, {L'9', 9},  {L'a', 10}, {L'F', 15},
                                              {L'g', -1}, {L'z', -1}, {L'\0', -1}, {L'Ａ', -1}};
    for (const auto& [c, value] : digits)
        EXPECT_EQ(plat::HexDigitValue(c), value) << static_cast<int>(c);
}

TEST(TextGuards, LinkAddresses)
{
    // A script address is also a refused one, while a data: address is refused without being
    // script. The literal with \\x01 is split in two because a hexadecimal escape takes every
    // hexadecimal digit after it, and the "a" of "ascript" would join it. "javascript" without its
    // colon is a plain relative name.
    const struct
    {
        const wchar_t* address;
        bool script;
        bool refused;
        bool network;
    } cases[] = {
        {L"javascript:alert(1)", true, true, false},
        {L"  JavaScript:alert(1)", true, true, false},
        {L"java\tscript:x", true, true, false},
        {L"java\nscript:x", true, true, false},
        {L"jav\x01" L"ascript:x", true, true, false},
        {L"\x7F" L"javascript:x", true, true, false},
        {L"VBScript:msgbox", true, true, false},
        {L"data:text/html,<script>x</script>", false, true, false},
        {L" DATA:image/png;base64,AA", false, true, false},
        {L"http://127.0.0.1:8/a.png", false, false, true},
        {L"HTTPS://x.example/", false, false, true},
        {L"ftp://x.example/a.gif", false, false, true},
        {L"//x.example/a.gif", false, false, true},
        {L"\\\\server\\share\\a.gif", false, false, true},
        {L"images/a.png", false, false, false},
        {L"file:///tmp/a.png", false, false, false},
        {L"javascript", false, false, false},
        {L"", false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.address)));
        EXPECT_EQ(plat::IsScriptAddress(c.address), c.script);
        EXPECT_EQ(plat::IsRefusedLinkAddress(c.address), c.refused);
        EXPECT_EQ(plat::IsNetworkAddress(c.address), c.network);
    }
}

TEST(TextGuards, Base64)
{
    // The first four rows cover no group, two "=", one "=" and none. The last row needs its length
    // given, as a string made from the literal alone would end at the NUL. Its bytes 00 FF 80
    // split into the values 0, 15, 62 and 0, so "AP+A", and show that bytes above 0x7F do not
    // spill into their neighbours.
    const std::pair<std::string, std::string> pairs[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"1 17\nB\nd:\\x.doc", "MSAxNwpCCmQ6XHguZG9j"},
        {std::string("\0\xFF\x80", 3), "AP+A"},
    };
    for (const auto& [bytes, text] : pairs)
    {
        // Each pair is checked in both directions, so an error made alike by encoder and decoder
        // cannot cancel out.
        EXPECT_EQ(plat::Base64Encode(bytes), text);
        EXPECT_EQ(plat::Base64Decode(text), bytes) << text;
    }
    // Blanks and line ends may stand anywhere.
    EXPECT_EQ(plat::Base64Decode("YW\r\nJj\tYQ ==\n"), "abca");
    // "YQ=" and "YQ" end inside a group; "Y===" and "=YWJ" have "=" in the first two places of
    // one; "YQ==YQ==" and "YQ=a" go on after the padding; "YWJj=" opens a new group with "=";
    // "YW!j" holds a character outside the alphabet.
    for (const char* bad : {"YQ=", "YQ", "Y===", "YQ==YQ==", "YQ=a", "YW!j", "YWJj=", "=YWJ"})
        EXPECT_FALSE(plat::Base64Decode(bad)) << bad;
}

// The three readings of an escape, side by side: one character per escape;
// bytes read as UTF-8 or GBK; only the non-ASCII runs and "%25".
TEST(TextGuards, PercentDecodingHasThreeReadings)
{
    struct Case
    {
        const wchar_t* text;
        std::wstring chars;
        std::wstring bytes;
        std::wstring nonAscii;
    };
    // The bytes D6 D0 are not valid UTF-8, as D0 cannot continue a sequence, so the byte reading
    // turns to GBK while the last reading keeps the escapes. The same happens to "%E4%B8", where
    // GBK gives a different character from the one that was cut. In the "%2541" row each reading
    // decodes once and leaves "%41".
    const Case cases[] = {
        {L"a%20b%2fc", L"a b/c", L"a b/c", L"a%20b%2fc"},
        {L"%E4%B8%AD", L"\u00E4\u00B8\u00AD", L"中", L"中"},
        {L"%e4%b8%ad%41", L"\u00E4\u00B8\u00AD" L"A", L"中A", L"中%41"},
        {L"%D6%D0", L"\u00D6\u00D0", L"中", L"%D6%D0"}, // GBK bytes
        {L"中%2541", L"中%41", L"中%41", L"中%41"},
        {L"%E4%B8", L"\u00E4\u00B8", L"\u6D93", L"%E4%B8"}, // cut short
        {L"100%", L"100%", L"100%", L"100%"},
        {L"%zz%4", L"%zz%4", L"%zz%4", L"%zz%4"},
        {L"", L"", L"", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(plat::PercentDecodeChars(c.text), c.chars);
        EXPECT_EQ(plat::PercentDecodeBytes(c.text), c.bytes);
        EXPECT_EQ(plat::PercentDecodeNonAscii(c.text), c.nonAscii);
    }
    // A NUL would cut a file name short: as bytes it stays escaped.
    EXPECT_EQ(plat::PercentDecodeChars(L"a%00b"), std::wstring(L"a\0b", 3));
    EXPECT_EQ(plat::PercentDecodeBytes(L"a%00b"), L"a%00b");
    // Only whole characters leave their escapes.
    EXPECT_EQ(plat::PercentDecodeNonAscii(L"%E4%B8%AD%B8"), L"中%B8");
    // Overlong forms and surrogates are no characters: they stay escaped.
    for (const wchar_t* bad : {L"%C0%AF", L"%E0%80%AF", L"%ED%A0%80", L"%F4%90%80%80"})
        EXPECT_EQ(plat::PercentDecodeNonAscii(bad), bad);
}

TEST(TextGuards, TrimLowerAndSplit)
{
    EXPECT_EQ(plat::Trim(L" \t\r\n 书 名 \r\n"), L"书 名");
    EXPECT_EQ(plat::Trim(L" \v书\f "), L"\v书\f"); // the usual set keeps form feeds
    EXPECT_EQ(plat::Trim(L"\v书\f", L"\v\f"), L"书");
    EXPECT_EQ(plat::Trim(L" \t \r\n"), L"");
    EXPECT_EQ(plat::Trim(std::string_view("\t x \v")), "x");
    // A named string, because the views taken below point into it; a temporary would be gone after
    // its statement.
    const std::wstring line = L"  key = value  ";
    EXPECT_EQ(plat::TrimView(line, L" "), L"key = value");
    // Two blanks are dropped at the front, so the view must start at the third character of the
    // same storage.
    EXPECT_EQ(plat::TrimView(line, L" ").data(), line.data() + 2) << "a view into the text";

    // The accented capital stays, as only A to Z are changed. Lower is checked below with ASCII
    // letters alone, since its result for others depends on the locale.
    EXPECT_EQ(plat::LowerAscii(L"ÀBC.HTM"), L"Àbc.htm");
    EXPECT_EQ(plat::LowerAscii(std::string_view("CHARSET=GBK")), "charset=gbk");
    EXPECT_EQ(plat::Lower(L"ABC.Htm"), L"abc.htm");
    EXPECT_TRUE(plat::EqualsNoCase(L"selImg", L"SELIMG"));
    EXPECT_FALSE(plat::EqualsNoCase(L"selImg", L"selImgs"));
    EXPECT_TRUE(plat::StartsWithNoCase(L"APP:open", L"app:"));
    EXPECT_FALSE(plat::StartsWithNoCase(L"ap", L"app:"));
    // Most pairs stand in both orders. "abc" and "ABC" are equal once lowered, so neither is less
    // than the other, as a strict order for sorting requires.
    const struct
    {
        const wchar_t *a, *b;
        bool less;
    } orders[] = {
        {L"ABC", L"abd", true}, {L"abd", L"ABC", false}, {L"abc", L"ABC", false},
        {L"_x", L"Ax", true}, // lowered: '_' comes before 'a' (upper case would put it after 'A')
        {L"AB", L"abc", true}, {L"abc", L"AB", false},
    };
    for (const auto& o : orders)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(o.a) + L" < " + o.b));
        EXPECT_EQ(plat::LessNoCase(o.a, o.b), o.less);
    }

    using Pieces = std::vector<std::wstring>;
    // The second row has four separators and so five pieces, three of them empty. In the last row
    // "-" alone does not split, because the separator is matched whole and not as a set of
    // characters. An empty text is one empty piece for Split and none for SplitNonEmpty.
    const struct
    {
        const wchar_t* text;
        const wchar_t* separator;
        Pieces all;
        Pieces nonEmpty;
    } cases[] = {
        {L"a-|b-|c", L"-|", {L"a", L"b", L"c"}, {L"a", L"b", L"c"}},
        {L"-|a-|-|b-|", L"-|", {L"", L"a", L"", L"b", L""}, {L"a", L"b"}},
        {L"", L"|", {L""}, {}},
        {L"a b", L"", {L"a b"}, {L"a b"}}, // no separator: the text whole
        {L"a-b", L"-|", {L"a-b"}, {L"a-b"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(plat::Split(c.text, c.separator), c.all);
        EXPECT_EQ(plat::SplitNonEmpty(c.text, c.separator), c.nonEmpty);
    }
}

} // namespace
