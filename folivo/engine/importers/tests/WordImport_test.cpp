// The Word import's exchange file and its reading of Docpilot's answer.
#include "folivo/engine/importers/WordImport.h"

#include <gtest/gtest.h>

namespace
{

TEST(WordImport, ExchangeTextFollowsHowWordAndTheNextPage)
{
    EXPECT_EQ(wordimport::ExchangeText(0, 17, L"B", L"/home/u/x.doc"), L"1 17\nB\n/home/u/x.doc");
    EXPECT_EQ(wordimport::ExchangeText(1, 3, L"书", L"/a b/文档.docx"), L"2 3\n书\n/a b/文档.docx");
    EXPECT_EQ(wordimport::Base64("1 17\nB\nd:\\x.doc"), "MSAxNwpCCmQ6XHguZG9j");
    EXPECT_EQ(wordimport::Base64("ab"), "YWI=");
}

// A hand-edited setting once threw in the middle of the import, which then
// ended without a word.
TEST(WordImport, HowWordSettingOfAnyTextIsAMode)
{
    const std::pair<const wchar_t*, int> cases[] = {
        {L"", 0},  {L"0", 0}, {L"1", 1},    {L" 1", 1},   {L"2", 0},
        {L"abc", 0}, {L"-1", 0}, {L"99999999999999999999", 0}, {L"1x", 1},
    };
    for (const auto& [setting, mode] : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(setting)));
        EXPECT_EQ(wordimport::HowWordMode(setting), mode);
    }
}

TEST(WordImport, CatalogueLinesKeepTheirCarriageReturns)
{
    std::vector<std::wstring> lines =
        wordimport::CatalogueLines(L"3-|1-|甲-|/p/3.htm\r\n4-|2-|乙-|/p/4.htm\r\n\r\n");
    ASSERT_EQ(lines.size(), 2u) << "the closing empty line takes no page number";
    EXPECT_EQ(lines[0], L"3-|1-|甲-|/p/3.htm\r");
    EXPECT_EQ(lines[1], L"4-|2-|乙-|/p/4.htm\r");
    EXPECT_TRUE(wordimport::CatalogueLines(L"").empty());
}

} // namespace
