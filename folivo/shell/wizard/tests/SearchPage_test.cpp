// The search page's rules: which fields show, and when Finish is refused.
#include <gtest/gtest.h>

#include "folivo/shell/wizard/SearchPage.h"

using namespace folivo;

// The combo depends on the operation alone. Under kSearchReplace the common operation then picks
// the fields: only a plain replace shows the replacement, and indenting or removing empty lines
// hides the search text as well.
TEST(SearchPage, FieldsShownPerOperationAndCommonOperation)
{
    struct Case
    {
        int operation, common;
        bool combo, text, replacement;
    } cases[] = {
        {kSearchList, kPlainReplace, false, true, false},
        {kSearchList, kRemoveEmptyLines, false, true, false}, // a hidden choice keeps the text
        {kSearchReplace, kRemoveAdBefore, true, true, false},
        {kSearchReplace, kRemoveAdAfter, true, true, false},
        {kSearchReplace, kPlainReplace, true, true, true},
        {kSearchReplace, kIndentParagraphs, true, false, false},
        {kSearchReplace, kRemoveEmptyLines, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.operation) + "/" + std::to_string(c.common));
        const SearchLayout l = LayoutFor(c.operation, c.common);
        EXPECT_EQ(l.combo, c.combo);
        EXPECT_EQ(l.searchText, c.text);
        EXPECT_EQ(l.replaceText, c.replacement);
    }
}

// The text is required exactly where LayoutFor shows its field. So kRemoveEmptyLines with an empty
// text is refused under kSearchList, where that choice is hidden and has no effect, but passes
// under kSearchReplace.
TEST(SearchPage, AnEmptyTextIsRefusedForEverySearch)
{
    const std::wstring refused = L"被替换/查找的文字不能为空！";
    EXPECT_EQ(CheckSearchFinish(kSearchList, kPlainReplace, L""), refused);
    EXPECT_EQ(CheckSearchFinish(kSearchList, kRemoveEmptyLines, L""), refused);
    EXPECT_EQ(CheckSearchFinish(kSearchReplace, kPlainReplace, L""), refused);
    // An empty result means that Finish may go on.
    EXPECT_EQ(CheckSearchFinish(kSearchReplace, kRemoveEmptyLines, L""), L"");
    EXPECT_EQ(CheckSearchFinish(kSearchReplace, kIndentParagraphs, L""), L"");
    EXPECT_EQ(CheckSearchFinish(kSearchList, kPlainReplace, L"word"), L"");
}
