/*
 * Checks how SplitCommandLine cuts a command line into words: blanks and tabs separate, double
 * quotes group and are dropped, and other characters pass through. A table covers the
 * wide-character overload, and a second test runs a short line through the narrow one.
 */
#include "platform/process/CommandLine.h"

#include <gtest/gtest.h>

using plat::SplitCommandLine;

TEST(SplitCommandLine, QuotesGroupAndNothingElseIsSpecial)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* line;
        std::vector<std::wstring> words;
    };
    const Case cases[] = {
        {L"empty", L"", {}},
        {L"only blanks", L"  \t ", {}},
        {L"plain words", L"7za a x.zip", {L"7za", L"a", L"x.zip"}},
        {L"runs of blanks and tabs", L" curl \t -o  f ", {L"curl", L"-o", L"f"}},
        {L"quoted blanks",
         L"curl -T \"a b.zip\" \"ftp://h/x y\"",
         {L"curl", L"-T", L"a b.zip", L"ftp://h/x y"}},
        {L"quotes inside a word", L"a\"b c\"d", {L"ab cd"}},
        {L"empty quoted argument", L"x \"\" y", {L"x", L"", L"y"}},
        {L"unclosed quote runs to the end", L"x \"a b", {L"x", L"a b"}},
        {L"backslashes are ordinary",
         L"hhc.exe .\\chm\\a.hhp \"C:\\dir\\\"",
         {L"hhc.exe", L".\\chm\\a.hhp", L"C:\\dir\\"}},
        {L"shell characters are ordinary",
         L"echo $(id);rm *|x>y 'q' `z` &",
         {L"echo", L"$(id);rm", L"*|x>y", L"'q'", L"`z`", L"&"}},
        {L"wide text", L"Rtfmill \"中文 名.rtf\"", {L"Rtfmill", L"中文 名.rtf"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitCommandLine(std::wstring_view(c.line)), c.words);
    }
}

TEST(SplitCommandLine, NarrowTextFollowsTheSameRule)
{
    EXPECT_EQ(SplitCommandLine(std::string_view("a \"b c\" \"\"")),
              (std::vector<std::string>{"a", "b c", ""}));
}
