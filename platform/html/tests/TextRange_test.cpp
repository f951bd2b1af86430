/*
 * Searches a text range, moves its ends and saves its place, over plain strings and over a parsed
 * document's body. A hit pulls both ends of the range onto the words found, so Start and End tell
 * where it was, and a further search needs the end widened first. Moves return the signed distance
 * covered, which falls short of the request at an edge of the text.
 */
#include "platform/html/TextRange.h"

#include <gtest/gtest.h>

using plat::html::TextRange;

namespace
{

TEST(TextRange, FindsWholeWordsIgnoringCase)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* what;
        bool wholeWord;
        long start; // -1: no hit
    } cases[] = {
        {L"The cat sat", L"CAT", true, 4},
        {L"concatenate cat", L"cat", true, 12},
        {L"concatenate", L"cat", true, -1},
        {L"concatenate", L"cat", false, 3},
        {L"我的猫在这里", L"猫", true, 2}, // ideographs are words of their own
        {L"abc中文def", L"中文", true, 3},
        {L"x_cat", L"cat", true, -1},
        {L"", L"a", true, -1},
        {L"abc", L"", true, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        // A new range for each case, since a hit narrows the range it was found in.
        TextRange r{std::wstring(c.text)};
        bool hit = r.FindText(c.what, c.wholeWord);
        EXPECT_EQ(hit, c.start >= 0);
        if (hit)
        {
            EXPECT_EQ(static_cast<long>(r.Start()), c.start);
            EXPECT_EQ(r.End() - r.Start(), std::wstring(c.what).size());
        }
    }
}

TEST(TextRange, BookmarksContinueASearch)
{
    TextRange r{std::wstring(L"cat and cat and cat")};
    int hits = 0;
    std::wstring bookmark;
    for (;;)
    {
        TextRange walk{r.WholeText()};
        if (!bookmark.empty())
        {
            ASSERT_TRUE(walk.MoveToBookmark(bookmark));
            // Steps off the last hit's first letter, or the same word would be found forever: the
            // hits are at 0, 8 and 16, the searches begin at 0, 1, 9 and 17.
            walk.MoveStartByCharacters(1);
        }
        walk.ExpandEndToEnd();
        if (!walk.FindText(L"cat", true))
            break;
        bookmark = walk.GetBookmark();
        hits++;
    }
    EXPECT_EQ(hits, 3);
    TextRange other{std::wstring(L"short")};
    EXPECT_FALSE(other.MoveToBookmark(bookmark)); // made for another text
    EXPECT_FALSE(other.MoveToBookmark(L"junk"));
}

TEST(TextRange, MovesTheEndByWords)
{
    TextRange r{std::wstring(L"find me here, then 中文字 end")};
    ASSERT_TRUE(r.FindText(L"me", true));
    EXPECT_EQ(r.MoveEndByWords(3), 3);
    EXPECT_EQ(r.Text(), L"me here, then "); // "here", ",", "then" with their blanks
    EXPECT_EQ(r.MoveEndByWords(3), 3);
    EXPECT_EQ(r.Text(), L"me here, then 中文字 "); // one word per ideograph
    EXPECT_EQ(r.MoveEndByWords(10), 1);
    EXPECT_EQ(r.Text(), L"me here, then 中文字 end");
    // The start is at 5, behind "find ", so only five of the hundred characters can be gone back.
    EXPECT_EQ(r.MoveStartByCharacters(-100), -static_cast<long>(5));
    EXPECT_EQ(r.MoveEndByCharacters(100), 0);
}

TEST(TextRange, OverABodyUsesItsRenderedText)
{
    auto doc = plat::html::Document::FromBytes("<p>Hello <b>World</b></p><p>again</p>", L"");
    TextRange r(doc->Body());
    EXPECT_EQ(r.WholeText(), L"Hello World\r\n\r\nagain");
    EXPECT_TRUE(r.FindText(L"world", true));
    EXPECT_EQ(r.Start(), 6u);
}

} // namespace
