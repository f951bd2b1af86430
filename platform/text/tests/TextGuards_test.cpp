// The text helpers that guard outside input: one table each.
#include "platform/text/Base64.h"
#include "platform/text/HtmlEscape.h"
#include "platform/text/LinkAddress.h"
#include "platform/text/Numbers.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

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
    for (const auto& [text, html] : cases)
        EXPECT_EQ(plat::HtmlEscape(text), html) << testing::PrintToString(std::wstring(text));
}

TEST(TextGuards, ParseIntAndHexDigits)
{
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

    const std::pair<wchar_t, int> digits[] = {{L'0', 0}, {L'9', 9},  {L'a', 10}, {L'F', 15},
                                              {L'g', -1}, {L'z', -1}, {L'\0', -1}, {L'Ａ', -1}};
    for (const auto& [c, value] : digits)
        EXPECT_EQ(plat::HexDigitValue(c), value) << static_cast<int>(c);
}

TEST(TextGuards, LinkAddresses)
{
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
        EXPECT_EQ(plat::Base64Encode(bytes), text);
        EXPECT_EQ(plat::Base64Decode(text), bytes) << text;
    }
    // Blanks and line ends may stand anywhere.
    EXPECT_EQ(plat::Base64Decode("YW\r\nJj\tYQ ==\n"), "abca");
    for (const char* bad : {"YQ=", "YQ", "Y===", "YQ==YQ==", "YQ=a", "YW!j", "YWJj=", "=YWJ"})
        EXPECT_FALSE(plat::Base64Decode(bad)) << bad;
}

} // namespace
