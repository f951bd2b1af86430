// The editor frame's rules without a window: the colour table, the block
// formats and their menu, font-size texts, hit lines and the n-th occurrence.
#include <gtest/gtest.h>

#include "folivo/editor/frame/DocumentColours.h"
#include "folivo/editor/frame/FormatTables.h"
#include "folivo/editor/frame/FrameCommands.h"
#include "folivo/editor/frame/HitLine.h"
#include "folivo/editor/frame/InsertRules.h"

using namespace editor;

TEST(ColourTable, FortyNamedColoursInEightColumnsAsTheHexTheCommandsTake)
{
    // ASSERT stops the test here, because the cases below read the table up to index 39.
    ASSERT_EQ(kColourCount, 40);
    // A remainder of 0 means that the last row of the colour grid is full.
    EXPECT_EQ(kColourCount % kColourColumns, 0);
    struct Case
    {
        int index;
        const wchar_t* name;
        const wchar_t* hex;
    } cases[] = {
        {0, L"Black", L"#000000"},         {1, L"Brown", L"#a52a00"},
        {9, L"Orange", L"#ff6820"},        {16, L"Red", L"#ff0000"},
        {30, L"Plum", L"#ea8066"},         {33, L"Tan", L"#fffe99"},
        {35, L"Light Green ", L"#ccffcc"}, {39, L"White", L"#ffffff"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        const NamedColour& colour = kColourTable[c.index];
        // The names are compared character for character, so the space at the end of "Light Green
        // " counts.
        EXPECT_STREQ(colour.name, c.name);
        // The hex text is lower case with a leading #, two digits to each part: 165, 42, 0 gives
        // #a52a00.
        EXPECT_EQ(ColourHex(colour.red, colour.green, colour.blue), c.hex);
    }
}

// Colours are found in attributes and in style declarations, quoted or not. Colour words such as
// red, text outside a tag, five-digit hex and rgb parts above 255 add nothing.
TEST(DocumentColours, TheColoursAPageUsesInOrderEachOnce)
{
    struct Case
    {
        const wchar_t* what;
        const wchar_t* html;
        // Each colour is packed as 0xRRGGBB in order of first use: rgb(1, 2, 3) is 0x010203, and
        // the short #abc doubles each digit to 0xAABBCC.
        std::vector<uint32_t> colours;
    };
    const Case cases[] = {
        {L"attributes", L"<FONT color=#FF0000>a</FONT><TD bgColor=\"#00ff00\">b</TD>", {0xFF0000, 0x00FF00}},
        {L"style rules", L"<p style=\"color: rgb(1, 2, 3); background-color:#abc\">x</p>", {0x010203, 0xAABBCC}},
        {L"background shorthand", L"<div style='background: #123456 url(x.png)'>", {0x123456}},
        {L"each once", L"<b style=color:#ff0000>1</b><i style=\"COLOR:#FF0000\">2</i>", {0xFF0000}},
        {L"no colour value", L"<p style=\"color: red; background: url(a.png)\">color = green</p>", {}},
        {L"malformed values", L"<p style=\"color:#12345; background-color: rgb(300,0,0)\">", {}},
        {L"the limit", L"<a style=color:#000001><a style=color:#000002><a style=color:#000003>", {1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.what, c.what + wcslen(c.what)));
        // The second argument caps the list. Only the last case has more than two different
        // colours, so it keeps 1 and 2 and drops 3.
        EXPECT_EQ(DocumentColours(c.html, 2), c.colours);
    }
}

// TryBuild takes whether there is an editor and a pointer to the caret's block tag, null while no
// page answers. It yields the items on the first call that has both, and nothing after that.
TEST(BlockFormatMenu, BuiltOnlyWhenEveryStepWorkedAndThenOnce)
{
    BlockFormatMenu menu;
    const std::wstring h2 = L"h2";
    EXPECT_FALSE(menu.TryBuild(false, &h2)) << "no editor yet";
    EXPECT_FALSE(menu.TryBuild(true, nullptr)) << "no page answering yet";
    EXPECT_FALSE(menu.Built()) << "a failed try leaves nothing behind";
    auto items = menu.TryBuild(true, &h2);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), BlockFormats().size());
    for (size_t i = 0; i < items->size(); ++i)
    {
        SCOPED_TRACE(i);
        // Item ids run from 200 in the order of BlockFormats(), so an entry's index is its id less
        // 200.
        EXPECT_EQ((*items)[i].id, 200 + static_cast<int>(i));
        EXPECT_EQ((*items)[i].checked, std::wstring(BlockFormats()[i].tag) == L"h2");
    }
    EXPECT_FALSE(menu.TryBuild(true, &h2)) << "built once";
}

// A known block tag comes back in lower case; an inline tag such as span gives the same empty text
// as no tag at all.
TEST(BlockFormatMenu, TheCaretFormatIsMatchedByTagInAnyCase)
{
    EXPECT_EQ(NormaliseBlockTag(L"H1"), L"h1");
    EXPECT_EQ(NormaliseBlockTag(L"blockquote"), L"blockquote");
    EXPECT_EQ(NormaliseBlockTag(L""), L"");
    EXPECT_EQ(NormaliseBlockTag(L"span"), L"");
}

// ParseFontSizeText skips leading spaces and stops at the first character that is no digit, so "
// 16px" gives 16. Text without a number gives 0, and the twenty-digit number is held at 100000
// instead of overflowing.
TEST(FrameCommands, SimpleCommandsAndFontSizeTexts)
{
    ASSERT_NE(FindFrameCommand(ID_BOLD), nullptr);
    EXPECT_STREQ(FindFrameCommand(ID_BOLD)->pageName, "bold");
    EXPECT_STREQ(FindFrameCommand(ID_TEXT_COLOUR)->pageName, "foreColor");
    EXPECT_EQ(FindFrameCommand(ID_TABLE_MERGE), nullptr) << "table commands are not page commands";
    struct Case
    {
        const wchar_t* text;
        int size;
        bool applies;
    } cases[] = {
        {L"3", 3, false}, {L"4", 4, true},    {L"99", 99, true}, {L"100", 100, false},
        {L"abc", 0, false}, {L"", 0, false}, {L" 16px", 16, true},
        {L"99999999999999999999", 100000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(ParseFontSizeText(c.text), c.size);
        // The cases fix both ends of the accepted range: 4 and 99 apply, 3 and 100 do not.
        EXPECT_EQ(FontSizeApplies(ParseFontSizeText(c.text)), c.applies);
    }
}

// A hit line needs "pos:", a number from 1 up, a comma and a page name, which ends at the first "
// --". In the fourth case the first "pos:" has no number after it, so the later one is read. A
// page in a subfolder is accepted, but a name that climbs out with ../ or starts at the root is
// not.
TEST(HitLine, ReadAfterPosAndBeforeTheDashes)
{
    struct Case
    {
        const wchar_t* line;
        int number; // 0: not a hit line
        const wchar_t* page;
    } cases[] = {
        {L" pos:2,3.htm -- 'word' is here", 2, L"3.htm"},
        {L"\r\n pos:12,sub/7.htm -- a 'b' c\r", 12, L"sub/7.htm"},
        {L" pos:1,3.htm -- don't 'word', -- here", 1, L"3.htm"},
        {L"/home/u,x/pos:ab pos:4,5.htm -- 'x'", 4, L"5.htm"},
        {L"found items count: 2 in file - 3.htm", 0, L""},
        {L"", 0, L""},
        {L" pos:0,3.htm -- 'x'", 0, L""},
        {L" pos:2 3.htm -- 'x'", 0, L""},
        {L" pos:2, -- 'x'", 0, L""},
        {L" pos:2,../../etc/passwd -- 'x'", 0, L""},
        {L" pos:2,/etc/passwd -- 'x'", 0, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
        auto hit = ParseHitLine(c.line);
        // ASSERT ends the test on a mismatch.
        ASSERT_EQ(hit.has_value(), c.number != 0);
        if (hit)
        {
            EXPECT_EQ(hit->hitNumber, c.number);
            EXPECT_EQ(hit->pageName, c.page);
        }
    }
}

// Occurrences are counted from 1, as whole words and without regard to case. In the first text the
// words start at 0, 10 and 20, so n = 2 gives 10 and n = 4 finds none. An empty search text never
// matches.
TEST(HitLine, NthOccurrenceMatchesAsTheListingCounts)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* what;
        int n;
        long start; // -1: none
    } cases[] = {
        {L"Word one, word two, WORD three", L"word", 2, 10},
        {L"Word one, word two, WORD three", L"word", 3, 20},
        {L"Word one, word two, WORD three", L"word", 4, -1},
        {L"swordfish word", L"word", 1, 10},   // whole words only
        {L"章开始，第二章", L"章", 2, 6},        // ideographs are words of their own
        {L"aaa", L"aa", 2, -1},                // as whole words "aa" is not in "aaa"
        {L"x", L"", 1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)) + " n=" + std::to_string(c.n));
        auto span = FindNthOccurrence(c.text, c.what, c.n);
        ASSERT_EQ(span.has_value(), c.start >= 0);
        if (span)
        {
            EXPECT_EQ(static_cast<long>(span->start), c.start);
            // The end is exclusive: the hit at 10 for "word" spans 10 to 14.
            EXPECT_EQ(span->end - span->start, std::wstring(c.what).size());
        }
    }
}

TEST(InsertRules, AddressesThatWouldRunScriptAreRefused)
{
    struct Case
    {
        const wchar_t* address;
        bool accepted;
    } cases[] = {
        {L"http://example.com/a.htm", true}, {L"file:///tmp/a.png", true},
        {L"images/a.png", true},             {L"mailto:a@b.c", true},
        {L"", false},                        {L"http://", false},
        {L"javascript:alert(1)", false},     {L" JavaScript:alert(1)", false},
        {L"java\tscript:x", false},          {L"vbscript:x", false},
        {L"data:text/html,<b>", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.address)));
        // An empty result means accepted; a refusal returns text.
        EXPECT_EQ(CheckInsertAddress(c.address).empty(), c.accepted);
    }
}

// The result tells whether the address was added. A repeated one keeps its old place, so a stays
// ahead of b.
TEST(InsertRules, AnAddressIsListedOnceAtTheEnd)
{
    std::vector<std::wstring> list;
    EXPECT_TRUE(AddAddressOnce(list, L"http://a/"));
    EXPECT_TRUE(AddAddressOnce(list, L"http://b/"));
    EXPECT_FALSE(AddAddressOnce(list, L"http://a/"));
    EXPECT_EQ(list, (std::vector<std::wstring>{L"http://a/", L"http://b/"}));
}
