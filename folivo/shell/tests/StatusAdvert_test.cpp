/*
 * Checks three independent text helpers of the shell without opening a window: the links shown in
 * the status bar, the font tag for a chapter, and the splitting of text by a pattern. For the
 * links, a reply text is fed into an object, which yields two numbers and keeps a list from which
 * pairs of links are drawn; a separate function decides which address may be opened. The other two
 * helpers are plain calls whose results are compared exactly, down to spaces and empty pieces.
 */
#include "folivo/shell/ChapterFont.h"
#include "folivo/shell/StatusAdvert.h"
#include "folivo/shell/TextSplit.h"

#include <gtest/gtest.h>

using namespace folivo;

namespace
{
const AdvertLink kHelp{L"Get help at example.com", L"https://www.example.com/help/"};
}

TEST(StatusAdvertTest, ReplyFeedsNumbersLinksAndRotation)
{
    CStatusAdvert advert(kHelp);
    // Fields are separated by "-|", and inside a link "|" parts text from address. So this reply
    // gives 5, 30, "A|a.htm" and "B|b.htm": two numbers, then two links.
    const AdvertReply reply = advert.Feed(L"5-|30-|A|a.htm-|B|b.htm");
    EXPECT_EQ(reply.first, 5);
    EXPECT_EQ(reply.second, 30);
    const auto [first, second] = advert.NextLinks();
    EXPECT_EQ(first.text, L"A");
    EXPECT_EQ(first.address, L"a.htm");
    EXPECT_EQ(second.text, L"B");
    EXPECT_EQ(second.address, L"b.htm");
    // Drawing links does not use them up: after one pair both are still in the list, and in their
    // old order.
    EXPECT_EQ(advert.Texts(), (std::deque<std::wstring>{L"A|a.htm", L"B|b.htm"}));
    // a full list takes no new reply
    EXPECT_EQ(advert.Feed(L"1-|2-|C|c.htm").first, 20);
    // The refused reply returned 20, the fallback number, and not its own 1; its link C was not
    // added either.
    EXPECT_EQ(advert.Texts().size(), 2u);
}

// Each number falls back to 20 by itself: "x-|7" gives 20 and 7. An entry without "|" has no
// address and is left out. A single usable link fills both places, and with none the help link
// does.
TEST(StatusAdvertTest, ShortRepliesFallBackToHelp)
{
    struct Case
    {
        const wchar_t* reply;
        int first, second;
        const wchar_t* text1;
        const wchar_t* text2;
    };
    const Case cases[] = {
        {L"5-|30", 5, 30, L"Get help at example.com", L"Get help at example.com"},
        {L"", 20, 20, L"Get help at example.com", L"Get help at example.com"},
        {L"x-|7-|只有文字", 20, 7, L"Get help at example.com", L"Get help at example.com"},
        {L"1-|2-|A|a.htm", 1, 2, L"A", L"A"},
        {L"1-|2-|A|a.htm-|plain", 1, 2, L"A", L"A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.reply)));
        // Every row needs a new object, because a list that already holds links would refuse the
        // next reply.
        CStatusAdvert advert(kHelp);
        const AdvertReply r = advert.Feed(c.reply);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.second, c.second);
        const auto [a, b] = advert.NextLinks();
        EXPECT_EQ(a.text, c.text1);
        EXPECT_EQ(b.text, c.text2);
    }
}

TEST(StatusAdvertTest, OnlyWebAddressesOpen)
{
    // Web addresses pass unchanged, whatever the case of their scheme. Others are joined to the
    // site with exactly one slash, whether the site ends in one, the address begins with one, or
    // neither.
    const std::wstring site = L"https://www.example.com";
    EXPECT_EQ(AdvertTarget(L"https://ad.example.org/x", site), L"https://ad.example.org/x");
    EXPECT_EQ(AdvertTarget(L"HTTP://ad.example.org/", site), L"HTTP://ad.example.org/");
    EXPECT_EQ(AdvertTarget(L"a.htm", site), L"https://www.example.com/a.htm");
    EXPECT_EQ(AdvertTarget(L"/help/", site + L"/"), L"https://www.example.com/help/");
    // a local program path is only ever a page on the site
    EXPECT_EQ(AdvertTarget(L"/usr/bin/xterm", site), L"https://www.example.com/usr/bin/xterm");
    // All of these give an empty result, which stands for "open nothing". "//evil.org/x" is among
    // them because a browser reads two leading slashes as another host, not as a path on the site.
    for (const wchar_t* bad : {L"file:///etc/passwd", L"javascript:alert(1)",
                               L"C:\\x.exe", L"ftp://x/y", L"//evil.org/x", L""})
        EXPECT_EQ(AdvertTarget(bad, site), L"") << testing::PrintToString(std::wstring(bad));
    // Without a site there is nothing to join a relative address to.
    EXPECT_EQ(AdvertTarget(L"a.htm", L""), L"");
}

TEST(ChapterFontTest, TagDeclarationsInOrder)
{
    // The effects 15 are all four bits, 1 + 2 + 4 + 8. Underline (4) and line-through (8) must
    // share one text-decoration, since in CSS a second declaration would replace the first. Each
    // colour part becomes two hex digits: 0x12, 0xab, 0x00 give #12ab00.
    ChapterFontChoice all{16, 15, 0x12, 0xab, 0x00, L"宋体"};
    EXPECT_EQ(ChapterFontTag(all, false),
              L"<Font Style=\"font-size:16px;color:#12ab00;text-decoration:underline line-through;"
              L"font-weight: bold;font-style:italic;font-family:宋体;folivo:true;\" >");
    // With the flag set no tag is produced at all, even though every effect is chosen.
    EXPECT_EQ(ChapterFontTag(all, true), L"");

    struct Case
    {
        unsigned effects;
        const wchar_t* decoration;
    };
    for (const Case& c : {Case{8, L"text-decoration: line-through;"}, Case{4, L"text-decoration:underline;"},
                          Case{0, L""}})
    {
        ChapterFontChoice f{12, c.effects, 0, 0, 0, L""};
        EXPECT_EQ(ChapterFontTag(f, false), std::wstring(L"<Font Style=\"font-size:12px;color:#000000;") +
                                                c.decoration + L"font-family:;folivo:true;\" >");
    }
}

TEST(ChapterFontTest, FaceCannotBreakOutOfTheAttribute)
{
    // Quotes would end the attribute, a semicolon the declaration, and angle brackets the tag.
    // These characters are dropped and the rest is kept, so the name stays inside font-family as
    // harmless text.
    ChapterFontChoice f{12, 0, 0, 0, 0, L"Evil\" onmouseover=\"x;<b>"};
    const std::wstring tag = ChapterFontTag(f, false);
    EXPECT_EQ(tag, L"<Font Style=\"font-size:12px;color:#000000;font-family:Evil onmouseover=xb;folivo:true;\" >");
}

// Empty pieces at the start and the end vanish, but one between two separators stays: ";a;;b"
// gives "a", "", "b". If the pattern has a group, the pieces are what the group matched, so
// "k=1,k=2" gives "1" and "2" without the comma.
TEST(TextSplitTest, SplitsLikeRegexSplit)
{
    struct Case
    {
        std::wstring text;
        std::wstring pattern;
        std::vector<std::wstring> pieces;
    };
    const std::vector<Case> cases = {
        {L"第*章;第*回;", L";", {L"第*章", L"第*回"}},
        {L";a;;b", L";", {L"a", L"", L"b"}},
        {L"x\r\ny\r\n", L"\r\n", {L"x", L"y"}},
        {L"n1-~n2-~n3", L"-~", {L"n1", L"n2", L"n3"}},
        {L"aXbxc", L"x", {L"a", L"b", L"c"}}, // case-insensitive
        {L"k=1,k=2", L"k=(\\d)", {L"1", L"2"}},
        {L"", L";", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.text) + " / " + testing::PrintToString(c.pattern));
        // The list already holds an entry to show that pieces are appended and nothing is cleared,
        // while the returned count covers only the new ones.
        std::vector<std::wstring> out{L"kept"};
        std::wstring text = c.text;
        EXPECT_EQ(SplitByRegex(out, text, c.pattern), c.pieces.size());
        std::vector<std::wstring> expected{L"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected);
    }
    // Every item ends in a semicolon, so the last one must not add an empty sixth.
    EXPECT_EQ(LangTextItems(L"去内容前广告;去内容后广告;普通替换;段落前空两格;去除空行;").size(), 5u);
}
