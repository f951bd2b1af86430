// Control characters of outside text as a message shows them.
#include "platform/text/Printable.h"

#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

namespace
{

TEST(Printable, ControlCharactersAreWrittenAsHexEscapes)
{
    const struct
    {
        std::wstring text;
        std::wstring shown;
    } cases[] = {
        {L"页面.htm", L"页面.htm"},
        {L"e\x1B[31m.htm", L"e\\x1B[31m.htm"},
        {L"a\nb\r\t", L"a\\x0Ab\\x0D\\x09"},
        {std::wstring(L"nul\0end", 7), L"nul\\x00end"},
        {L"del\x7F c1\x85\x9F", L"del\\x7F c1\\x85\\x9F"},
        {L"\xA0 is no control", L"\xA0 is no control"},
        {L"back\\slash", L"back\\slash"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.shown));
        EXPECT_EQ(plat::PrintableText(c.text), c.shown);
    }
}

// 7-Zip redraws its percentages with backspaces on the line that its error
// then ends: the message shows what the terminal showed.
TEST(Printable, ConsoleLinesAsATerminalShowsThem)
{
    const struct
    {
        std::wstring line;
        std::wstring shown;
    } cases[] = {
        {L"  0%\b\b\b\b    \b\b\b\b  2% - big.htm\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b"
         L"               \b\b\b\b\b\b\b\b\b\b\b\b\b\b\bERROR: Data Error : big.htm\n",
         L"ERROR: Data Error : big.htm"},
        {L"  0M Scan\b\b\b\b\b\b\b\b\b         \b\b\b\b\b\b\b\b\b1 file, 67323 bytes",
         L"1 file, 67323 bytes"},
        {L"50%\rdone", L"done"},
        {L"\b\bstart", L"start"},
        {L"bell\a and \x1B", L"bell\\x07 and \\x1B"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.shown));
        EXPECT_EQ(plat::ShownConsoleLine(c.line), c.shown);
    }
}

} // namespace
