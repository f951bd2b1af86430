// The RTF reader: the tree and text it builds, Unicode and code pages, and
// input that must fail or degrade cleanly.
#include "scrivelTestUtil.h"

#include "Scrivel/docRtfReaderImpl.h"
#include "Scrivel/docRtfTab.h"
#include "Scrivel/docTreeDump.h"

#include <gtest/gtest.h>

using namespace scriveltest;

namespace
{
// The two lists run in parallel: entry i of both belongs to the same paragraph. collect() pushes
// to both together, so they stay the same length.
struct ParaText
{
    std::vector<std::string> texts;
    // Holds the paragraph's ppInTable as read: 1 for the text of a table cell and 0 for text
    // outside, as TableParagraphsAreMarked expects.
    std::vector<int> inTable;
};

// Every paragraph of the body in order, with its text without placeholders.
void collect(const DocTreeItem* bi, ParaText* out)
{
    // A paragraph ends the walk down this branch. Items above it add nothing of their own, so the
    // lists follow the order of the tree from first child to last.
    if (bi->biLevel == DOClevPARA)
    {
        std::string t;
        // The text is put together from the particules, which point into biParaString by offset
        // and length. A tab comes back as a tab sign. Other kinds, such as line breaks and field
        // marks, add nothing, so text on both sides of a \line would run together here.
        for (const ParaParticule& tp : bi->biParaParticules)
            if (tp.tpKind == DOCkindTEXT)
                t += bi->biParaString.substr(tp.tpStroff, tp.tpStrlen);
            else if (tp.tpKind == DOCkindTAB)
                t += "\t";
        // An empty paragraph is pushed too. That is how a test tells a document with one empty
        // paragraph, {""}, from a read that failed, which gives no entries.
        out->texts.push_back(t);
        out->inTable.push_back(bi->biParaProperties.ppInTable);
        return;
    }
    for (const DocTreeItem* c : bi->biChildren)
        collect(c, out);
}

// Reads the document, copies out what the tests compare and frees the tree, so callers own
// nothing. A failed read gives two empty lists rather than a test failure here; the comparison in
// the caller then reports it.
ParaText paragraphsOf(const std::string& rtf)
{
    ParaText pt;
    DocBuffer* bd = readRtf(rtf);
    if (!bd)
        return pt;
    collect(&bd->bdItem, &pt);
    docDocumentFree(bd);
    return pt;
}

// The paragraph list is the whole expected body, so a paragraph too many fails a case just as a
// wrong text does.
struct ReadCase
{
    // Becomes part of the test's name, so it may hold letters, digits and underscores only and
    // must differ from the other names in the table.
    const char* name;
    const char* rtf;
    std::vector<std::string> paragraphs;
};

class RtfReadTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(RtfReadTest, GivesTheParagraphs)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(paragraphsOf(c.rtf).texts, c.paragraphs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfReadTest,
    ::testing::Values(
        ReadCase{"hello", "{\\rtf1 Hello\\par}", {"Hello"}},
        ReadCase{"emptyParagraph", "{\\rtf1 \\par}", {""}},
        ReadCase{"emptyDocument", "{\\rtf1 }", {""}},
        ReadCase{"twoParagraphs", "{\\rtf1 a\\par b}", {"a", "b"}},
        ReadCase{"missingBraces", "{\\rtf1 a\\par b", {"a", "b"}},
        ReadCase{"noteLeftOpen", "{\\rtf1 a\\footnote n{", {"a"}},
        ReadCase{"hexLatin1", "{\\rtf1\\ansi x\\'e9y}", {"x\xC3\xA9y"}},
        ReadCase{"unicodeSkipsOne", "{\\rtf1 \\u233\\'e9.}", {"\xC3\xA9."}},
        ReadCase{"ucTwo", "{\\rtf1 \\uc2\\u8220\\'a1\\'b0x}", {"\xE2\x80\x9Cx"}},
        ReadCase{"ucZero", "{\\rtf1 \\uc0\\u20013 x}", {"\xE4\xB8\xAD" "x"}},
        // Symbol's bullet becomes the bullet fonts have; a private code
        // without a sign of its own stays.
        ReadCase{"negativeU", "{\\rtf1 \\u-3913?}", {"\xE2\x80\xA2"}},
        ReadCase{"wingdingsSquare", "{\\rtf1 \\u-3929?}", {"\xE2\x96\xAA"}},
        ReadCase{"privateCodeKept", "{\\rtf1 \\u-3912?}", {"\xEF\x82\xB8"}},
        // Text a tracked change deleted is not shown; inserted text is.
        ReadCase{"deletedText", "{\\rtf1 keep{\\deleted gone} back\\par}", {"keep back"}},
        ReadCase{"deletedAsLibreOfficeWritesIt",
                 "{\\rtf1 {\\loch keep}{\\deleted\\revauthdel1\\revdttmdel666962560 \\loch\r\ngone}"
                 "{\\loch\r\n back }{\\revised\\revauth1\\revdttm666962560 \\loch\r\nadded}\\par}",
                 {"keep back added"}},
        ReadCase{"deletedUntilSwitchedOff", "{\\rtf1 a\\deleted b\\u20013?\\tab\\deleted0 c\\deleted d\\plain e}",
                 {"ace"}},
        ReadCase{"deletedParagraphMarkJoins", "{\\rtf1 a{\\deleted b\\par}c\\par d\\par}", {"ac", "d"}},
        ReadCase{"surrogatePair", "{\\rtf1 \\u-10179?\\u-8694?}", {"\xF0\x9F\x98\x8A"}},
        ReadCase{"gbkBytes", "{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4}", {"\xE4\xB8\xAD\xE6\x96\x87"}},
        ReadCase{"fontCharset",
                 "{\\rtf1{\\fonttbl{\\f1\\fcharset134 SimSun;}}\\f1 \\'d6\\'d0}", {"\xE4\xB8\xAD"}},
        ReadCase{"dashesAndQuotes", "{\\rtf1 a\\endash b\\emdash\\lquote\\rdblquote}",
                 {"a\xE2\x80\x93" "b\xE2\x80\x94\xE2\x80\x98\xE2\x80\x9D"}},
        ReadCase{"escapes", "{\\rtf1 \\{x\\}\\\\\\~}", {"{x}\\\xC2\xA0"}},
        ReadCase{"unknownWordsIgnored", "{\\rtf1 \\foo12 a\\bar b}", {"ab"}},
        ReadCase{"starredSkipped", "{\\rtf1 a{\\*\\unknowndest hidden}b}", {"ab"}},
        ReadCase{"tableCells", "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\pard c\\par}",
                 {"a", "b", "c"}},
        ReadCase{"tab", "{\\rtf1 a\\tab b}", {"a\tb"}},
        ReadCase{"lineBreaksAreNotText", "{\\rtf1 a\r\nb}", {"ab"}},
        ReadCase{"bytesInTheFontsCodepages",
                 "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset134 SimSun;}}"
                 "\\f0 caf\xe9 {\\f1 \xd6\xd0 x}\\'e9 y}",
                 {"caf\xC3\xA9 \xE4\xB8\xAD x\xC3\xA9 y"}},
        ReadCase{"textAfterASkippedByte", "{\\rtf1 \\u233?abc\\u20013 \\'d6de}",
                 {"\xC3\xA9" "abc\xE4\xB8\xAD" "de"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The particules of the first paragraph: a text particule as its text, any
// other as its kind's name.
std::vector<std::string> particulesOf(const std::string& rtf)
{
    // An empty result stands for a failed read or a first paragraph without particules. The
    // strings are copies, so they outlive the tree freed below.
    std::vector<std::string> out;
    DocBuffer* bd = readRtf(rtf);
    if (!bd)
        return out;
    const DocTreeItem* bi = &bd->bdItem;
    // Follows the first child down to the first paragraph. The test for children stops the descent
    // at an item that has none, where biChildren[0] would not exist.
    while (bi->biLevel != DOClevPARA && !bi->biChildren.empty())
        bi = bi->biChildren[0];
    for (const ParaParticule& tp : bi->biParaParticules)
        out.push_back(tp.tpKind == DOCkindTEXT ? bi->biParaString.substr(tp.tpStroff, tp.tpStrlen)
                                               : std::string(docKindStr(tp.tpKind)));
    docDocumentFree(bd);
    return out;
}

TEST(RtfRead, TextIsKeptAWordPerParticule)
{
    // The blanks after a word belong to it, so "ab  cd e" gives "ab  ", "cd " and "e". In "wor\b0
    // ld" the \b0 switches off a bold that was not on; the attribute stays the same and "world"
    // stays whole. In "{\b bo}ld" bold really ends at the brace, so the word is cut into "bo" and
    // "ld".
    const struct
    {
        const char* rtf;
        std::vector<std::string> particules;
    } cases[] = {
        // A word with the blanks after it; leading blanks on their own.
        {"{\\rtf1 ab  cd e\\par}", {"ab  ", "cd ", "e"}},
        {"{\\rtf1 {  ab}\\par}", {"  ", "ab"}},
        // A word that arrives in pieces of one attribute stays one word...
        {"{\\rtf1 Hel{lo} wor\\b0 ld\\par}", {"Hello ", "world"}},
        // So does one that a run's kind (\\loch, \\hich, \\dbch) goes through.
        {"{\\rtf1 Hel\\loch lo\\dbch\\hich  x\\par}", {"Hello ", "x"}},
        // ...but an attribute change inside a word makes two.
        {"{\\rtf1 a {\\b bo}ld\\par}", {"a ", "bo", "ld"}},
        {"{\\rtf1 a\\tab b\\line c\\par}", {"a", "TAB", "b", "LIN", "c"}},
        // A page break just after the list text goes before it.
        {"{\\rtf1 {\\pntext 1.\\tab}\\page x\\par}", {"PAG", "FLS", "1.", "TAB", "FLE", "x"}},
        // A closing break leaves an empty text after it, for the line it opens.
        {"{\\rtf1 {\\pntext 1.\\tab}x\\page\\par}", {"FLS", "1.", "TAB", "FLE", "x", "PAG", ""}},
        {"{\\rtf1 a\\line\\par}", {"a", "LIN", ""}},
        {"{\\rtf1 a\\column\\par}", {"a", "COL", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(particulesOf(c.rtf), c.particules) << c.rtf;
}

TEST(RtfRead, ALongChineseParagraphKeepsItsText)
{
    // \ansicpg936 makes the reader take the bytes in pairs: D6 D0 is one character, U+4E2D, which
    // is three bytes in UTF-8. The 20000 rounds should give 60000 bytes of text, so a character
    // cut anywhere on the way shows up in the comparison.
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936 ";
    std::string expect;
    for (int i = 0; i < 20000; i++)
    {
        rtf += "\\'d6\\'d0";
        expect += "\xE4\xB8\xAD";
    }
    rtf += "}";
    ParaText pt = paragraphsOf(rtf);
    // Must stop the test when it fails, since the next line reads texts[0].
    ASSERT_EQ(pt.texts.size(), 1u);
    EXPECT_EQ(pt.texts[0], expect);
}

TEST(RtfRead, ALongPlainParagraphKeepsItsText)
{
    std::string rtf = "{\\rtf1\\ansi ";
    std::string expect;
    // Where i is a multiple of 7 the word ends in the same letter twice, once as the raw byte E9
    // and once as \'e9. Both ways of writing it have to be decoded alike and stay in order within
    // one long run.
    for (int i = 0; i < 3000; i++)
    {
        rtf += i % 7 ? "word " : "caf\xe9\\'e9 ";
        expect += i % 7 ? "word " : "caf\xC3\xA9\xC3\xA9 ";
    }
    rtf += "}";
    ParaText pt = paragraphsOf(rtf);
    ASSERT_EQ(pt.texts.size(), 1u);
    EXPECT_EQ(pt.texts[0], expect);
}

// The hook hears the East Asian characters of the text, however they are
// written, and nothing once it has answered; names and the document's
// information are no text.
TEST(RtfRead, TheWideTextHookHearsTheTextUntilItAnswers)
{
    // heard is the exact sequence of calls, with the answering character as its last entry. In
    // "Unicode words" the hook gets 20013 (0x4E2D), then 25991 (0x6587), which it answers, so the
    // second 20013 is not reported. A surrogate pair arrives as one code point: 0xD840 and 0xDC01
    // make 0x20001. A private code arrives as 0xF0B8, unchanged.
    struct
    {
        const char* name;
        const char* rtf;
        std::vector<unsigned> heard;
    } cases[] = {
        {"Latin and punctuation", "{\\rtf1\\ansi caf\\'e9 \\u8220?x\\u8221?\\'93}", {}},
        {"Unicode words", "{\\rtf1 a\\u20013?b\\u25991?c\\u20013?}", {0x4E2D, 0x6587}},
        {"code page bytes", "{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4\\'d6\\'d0}",
         {0x4E2D, 0x6587}},
        {"a font's charset", "{\\rtf1{\\fonttbl{\\f1\\fcharset134 SimSun;}}\\f1 x\\'ce\\'c4}", {0x6587}},
        {"font names and the title",
         "{\\rtf1{\\fonttbl{\\f1 \\u23435?\\u20307?;}}{\\info{\\title \\u20013?}}\\f1 x\\u25991?}",
         {0x6587}},
        {"a symbol's private code, then the answer", "{\\rtf1 \\u-3912?\\u25991?}", {0xF0B8, 0x6587}},
        {"beyond the first plane", "{\\rtf1 \\u-10176?\\u-9215?\\u25991?}", {0x20001, 0x6587}},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.name);
        // Made anew in each round, so calls from one case cannot count in the next, and declared
        // before the hook that holds its address.
        std::vector<unsigned> heard;
        // The callback captures nothing. The list reaches it through the pointer stored beside it
        // in the hook, which comes back as the second argument and has to be cast to its type
        // again.
        RtfWideTextHook hook{[](unsigned c, void* through)
                             {
                                 static_cast<std::vector<unsigned>*>(through)->push_back(c);
                                 // A result other than 0 is the answer that ends the calls. U+6587
                                 // stands in all the cases that expect anything, as the last
                                 // character they expect.
                                 return c == 0x6587 ? 1 : 0;
                             },
                             &heard};
        DocBuffer* bd = readRtf(t.rtf, &hook);
        ASSERT_NE(bd, nullptr);
        docDocumentFree(bd);
        EXPECT_EQ(heard, t.heard);
    }
}

// The attributes of the first East Asian character (U+79CB) and of the first
// "x" of a document's first paragraph.
std::pair<TextAttribute, TextAttribute> wideAndLatinAttributes(const std::string& rtf)
{
    // Both are set to defaults first, so a failed read or a missing character still returns values
    // that can be compared.
    TextAttribute wide, latin;
    textAttributeInit(&wide);
    textAttributeInit(&latin);
    DocBuffer* bd = readRtf(rtf);
    if (!bd)
        return {wide, latin};
    const DocTreeItem* bi = &bd->bdItem;
    while (bi->biLevel != DOClevPARA && !bi->biChildren.empty())
        bi = bi->biChildren[0];
    // These flags hold the search to the first match of each kind; a later particule with the same
    // character does not overwrite the attributes found.
    bool foundWide = false, foundLatin = false;
    for (const ParaParticule& tp : bi->biParaParticules)
    {
        std::string t = bi->biParaString.substr(tp.tpStroff, tp.tpStrlen);
        if (tp.tpKind != DOCkindTEXT)
            continue;
        if (!foundWide && t.find("\xE7\xA7\x8B") != std::string::npos)
        {
            // The particule holds just a number, which is looked up in the document, so this has
            // to happen before the document is freed.
            docGetTextAttribute(&wide, bd, tp.tpTextAttrNr);
            foundWide = true;
        }
        if (!foundLatin && t.find('x') != std::string::npos)
        {
            docGetTextAttribute(&latin, bd, tp.tpTextAttrNr);
            foundLatin = true;
        }
    }
    // An ASSERT cannot be used in a function that returns a value, because it expands to a plain
    // return. With EXPECT the document is also freed after a failure.
    EXPECT_TRUE(foundWide && foundLatin) << rtf;
    docDocumentFree(bd);
    return {wide, latin};
}

// The associated words of a double-byte run (\dbch) set the East Asian
// characters' bold, italic and size, as LibreOffice writes every bold or
// italic Chinese run; those of other runs set nothing the page shows.
TEST(RtfRead, ADoubleByteRunsAssociatedWordsSetItsEastAsianCharacters)
{
    // Sizes are in half points, so 24 is 12 point, the size expected where nothing sets another.
    // In "switched off" \b and \i hold for both characters, then \ab0 and \ai0 clear them for the
    // East Asian one alone, giving 0, 0 against 1, 1. An associated word goes by the run kind in
    // force when it is read: in "{\dbch\ab\loch ..." the later \loch does not take the bold back.
    const struct
    {
        const char* name;
        const char* rtf;
        unsigned wideBold, wideItalic;
        int wideSize;
        unsigned latinBold, latinItalic;
    } cases[] = {
        {"bold", "{\\rtf1 {\\dbch\\af1\\ab \\u31179?x}}", 1, 0, 24, 0, 0},
        {"italic", "{\\rtf1 {\\dbch\\af1\\ai \\u31179?x}}", 0, 1, 24, 0, 0},
        {"as LibreOffice writes them",
         "{\\rtf1 {\\rtlch\\ab \\ltrch\\dbch\\ab\\dbch\r\n\\u31179\\'3f}{\\loch\r\nx}}", 1, 0, 24, 0, 0},
        {"bold and italic in one run", "{\\rtf1 {\\dbch\\ab\\ai\\u31179?}x}", 1, 1, 24, 0, 0},
        {"size", "{\\rtf1 {\\dbch\\afs40 \\u31179?x}}", 0, 0, 40, 0, 0},
        {"switched off", "{\\rtf1 \\b\\i{\\dbch\\ab0\\ai0 \\u31179?x}}", 0, 0, 24, 1, 1},
        {"right-to-left text's words", "{\\rtf1 {\\rtlch\\ab\\ai\\afs40 \\ltrch \\u31179?x}}", 0, 0, 24, 0, 0},
        {"a low-ANSI run's words", "{\\rtf1 {\\dbch\\loch\\ab \\u31179?x}}", 0, 0, 24, 0, 0},
        {"a high-ANSI run's words", "{\\rtf1 {\\hich\\ai\\dbch \\u31179?x}}", 0, 0, 24, 0, 0},
        {"the run kind chose before", "{\\rtf1 {\\dbch\\ab\\loch \\u31179?x}}", 1, 0, 24, 0, 0},
        {"plain ends them", "{\\rtf1 {\\dbch\\ab\\plain \\u31179?x}}", 0, 0, 24, 0, 0},
        {"a plain word after them sets all", "{\\rtf1 {\\dbch\\ab0\\b \\u31179?x}}", 1, 0, 24, 1, 0},
        {"the group ends them", "{\\rtf1 {\\dbch\\ab a}\\u31179?x}", 0, 0, 24, 0, 0},
        {"code page bytes", "{\\rtf1\\ansi\\ansicpg936 {\\dbch\\ab \\'c7\\'ef x}}", 1, 0, 24, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto [wide, latin] = wideAndLatinAttributes(c.rtf);
        EXPECT_EQ(wide.taFontIsBold, c.wideBold);
        EXPECT_EQ(wide.taFontIsSlanted, c.wideItalic);
        EXPECT_EQ(wide.taFontSizeHalfPoints, c.wideSize);
        EXPECT_EQ(latin.taFontIsBold, c.latinBold);
        EXPECT_EQ(latin.taFontIsSlanted, c.latinItalic);
        // Fixed for the whole table: \afs40 may change the size of the East Asian character but
        // must leave the Latin one at its default.
        EXPECT_EQ(latin.taFontSizeHalfPoints, 24);
    }
}

// A font table of many thousand fonts reads in time in proportion to its
// size: every font is there with its own name and family. Font numbers go
// round the largest one a table holds; the last entry of a number is kept.
TEST(RtfRead, AHugeFontTableKeepsEveryFont)
{
    // Font numbers run from 0 to FONT_MAX_NUMBER, hence one more than the maximum. Both cases have
    // more entries than this, so numbers are used again and later entries replace earlier ones.
    const int numbers = FONT_MAX_NUMBER + 1;
    const struct
    {
        const char* name;
        int entries;
        int names; // the names repeat after this many
        // The number of families expected. Entries with equal names share one family, so 100000
        // entries with 30000 names make 30000.
        int families;
    } cases[] = {
        {"many entries", 100000, 30000, 30000},
        // Family numbers are as small as font numbers: the families past
        // them are not made, and their fonts have none.
        {"more names than family numbers", 33000, 33000, numbers},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string rtf = "{\\rtf1{\\fonttbl";
        // Entry i gets font number i % numbers and name i % names. The two wrap at different
        // points, so a font number that is used again comes with a different name, which shows
        // which entry was kept.
        for (int i = 0; i < c.entries; i++)
            rtf += "{\\f" + std::to_string(i % numbers) + "\\fswiss Face " +
                   std::to_string(i % c.names) + ";}";
        rtf += "}x\\par}";
        // Keeps what the read writes to stderr out of the test's output. The capture ends before
        // the first ASSERT, because a return with the capture still open would disturb a later
        // one.
        testing::internal::CaptureStderr();
        DocBuffer* bd = readRtf(rtf);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(bd, nullptr);
        const DocFontList* dfl = &bd->bdProperties.dpFontList;
        ASSERT_EQ(dfl->dflFontCount, numbers);
        // A family stays in the list when the font that brought it in is replaced. In the second
        // case the first fonts end up with names that have no family, yet the count is still the
        // full number.
        EXPECT_EQ(dfl->dflFamilyCount, c.families);
        int withoutFamily = 0;
        for (int n = 0; n < numbers; n++)
        {
            // The largest entry index below entries that maps to font number n. With 10 entries
            // and 4 numbers, n = 1 gives 1 + 8 / 4 * 4 = 9 and n = 3 gives 3 + 6 / 4 * 4 = 7; the
            // division rounds down on purpose.
            int last = n + (c.entries - 1 - n) / numbers * numbers;
            const DocFont* df = &dfl->dflFonts[n];
            ASSERT_EQ(df->dfDocFontNumber, n);
            ASSERT_STREQ(df->dfName, ("Face " + std::to_string(last % c.names)).c_str());
            // A negative number means the font has no family. It must not be used as an index, so
            // the font is counted and the check of the family's name is passed over.
            if (df->dfFamilyNumber < 0)
            {
                withoutFamily++;
                continue;
            }
            ASSERT_LT(df->dfFamilyNumber, dfl->dflFamilyCount);
            ASSERT_STREQ(dfl->dflFamilies[df->dfFamilyNumber].dffFamilyName, df->dfName);
        }
        // Where there are more names than family numbers, the entries from index numbers onward
        // bring new names that find no family. They replace fonts 0, 1 and so on, one font each,
        // so the difference is the number of fonts without a family.
        EXPECT_EQ(withoutFamily, c.names > numbers ? c.names - numbers : 0);
        docDocumentFree(bd);
    }
}

TEST(RtfRead, BorderArtIsKeptInItsBorder)
{
    // In the first paragraph \brdrt chooses the top border alone, and the art and width words that
    // follow apply to it. In the second \box chooses all four sides, so the single \brdrart3 must
    // reach each of them.
    DocBuffer* bd = readRtf("{\\rtf1\\brdrt\\brdrart12\\brdrw200 a\\par\\pard\\box\\brdrs\\brdrart3 b\\par}");
    ASSERT_TRUE(bd);
    const DocTreeItem* sect = bd->bdItem.biChildren[0];
    ASSERT_EQ(sect->biChildren.size(), 2u);
    // The way down from the section is row, cell, paragraph, also for text outside a table. Here
    // the two paragraphs lie under different rows.
    const ParaProperties& a = sect->biChildren[0]->biChildren[0]->biChildren[0]->biParaProperties;
    const ParaProperties& b = sect->biChildren[1]->biChildren[0]->biChildren[0]->biParaProperties;
    EXPECT_EQ(a.ppTopBorder.bpArt, 12);
    // The input has no style word for this border, only \brdrart12 and a width; the border is
    // still expected to be a single line.
    EXPECT_EQ(a.ppTopBorder.bpStyle, DOCbsSINGLE);
    EXPECT_EQ(a.ppTopBorder.bpPenWideTwips, 200);
    EXPECT_EQ(a.ppBottomBorder.bpArt, 0);
    for (const BorderProperties* bp : {&b.ppTopBorder, &b.ppLeftBorder, &b.ppRightBorder, &b.ppBottomBorder})
        EXPECT_EQ(bp->bpArt, 3);
    docDocumentFree(bd);
}

TEST(RtfRead, TableParagraphsAreMarked)
{
    ParaText pt = paragraphsOf(
        "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\pard c\\par}");
    // The \pard before c ends the table state that \intbl set, so the last entry is 0.
    EXPECT_EQ(pt.inTable, (std::vector<int>{1, 1, 0}));
}

TEST(RtfRead, MergedCellsAndRowProperties)
{
    // The words for a cell come before the \cellx that closes its definition. So \clmgf and the
    // top border belong to cell 0, \clmrg to cell 1 and \clvmgf to cell 2.
    DocBuffer* bd = readRtf("{\\rtf1\\trowd\\trgaph108\\clmgf\\clbrdrt\\brdrs\\cellx1000"
                            "\\clmrg\\cellx2000\\clvmgf\\cellx3000\\intbl a\\cell\\cell b\\cell\\row}");
    ASSERT_TRUE(bd);
    const DocTreeItem* row = bd->bdItem.biChildren[0]->biChildren[0];
    ASSERT_EQ(row->biLevel, DOClevROW);
    const RowProperties& rp = *row->biRowProperties;
    EXPECT_TRUE(rp.rpIsTableRow);
    EXPECT_EQ(rp.rpHalfGapWidthTwips, 108);
    ASSERT_EQ(rp.rpCells.size(), 3u);
    EXPECT_EQ(rp.rpCells[0].cpFirstInMergedRow, 1);
    EXPECT_EQ(rp.rpCells[0].cpTopBorder.bpStyle, 1);
    EXPECT_EQ(rp.rpCells[1].cpMergedWithLeft, 1);
    // A border set for one cell must not carry over to the next definition in the same row.
    EXPECT_EQ(rp.rpCells[1].cpTopBorder.bpStyle, 0);
    EXPECT_EQ(rp.rpCells[2].cpFirstInMergedColumn, 1);
    // A cell merged into its left neighbour still has an item of its own. The \cell with no text
    // before it counts, so the three \cell words give three children and match rpCells by index.
    EXPECT_EQ(row->biChildren.size(), 3u);
    docDocumentFree(bd);
}

// The field marks of each paragraph of a tree, "S<field>" and "E<field>",
// one string per paragraph.
static void fieldMarks(const DocTreeItem* bi, std::vector<std::string>* out)
{
    if (bi->biLevel == DOClevPARA)
    {
        std::string marks;
        // Marks are written in particule order with the number of their field, so the string shows
        // nesting as well as pairing: "S0S1E1E0" is field 1 inside field 0.
        for (const ParaParticule& tp : bi->biParaParticules)
            if (tp.tpKind == DOCkindFIELDSTART || tp.tpKind == DOCkindFIELDEND)
                marks += (tp.tpKind == DOCkindFIELDSTART ? "S" : "E") + std::to_string(tp.tpObjectNumber);
        out->push_back(marks);
        return;
    }
    for (const DocTreeItem* c : bi->biChildren)
        fieldMarks(c, out);
}

TEST(RtfRead, ABookmarkEndsWithTheParagraphItStartsIn)
{
    struct Case
    {
        const char* rtf;
        std::vector<std::string> body, note;
    };
    // A bookmark still open at the end of its paragraph is closed there, and its own end mark, met
    // later, adds nothing: "S0E0" and then "". Two open bookmarks close inner first. In the last
    // case the note comes between the start and end of the bookmark, and the paragraphs of the
    // note must not close it: field 0 is the bookmark, 1 the note's mark in the body and 2 the
    // same mark inside the note.
    const Case cases[] = {
        {"{\\rtf1 {\\*\\bkmkstart a}x\\par y{\\*\\bkmkend a}\\par}", {"S0E0", ""}, {}},
        {"{\\rtf1 {\\*\\bkmkstart a}x{\\*\\bkmkend a}\\par y\\par}", {"S0E0", ""}, {}},
        {"{\\rtf1 {\\*\\bkmkstart a}{\\*\\bkmkstart b}x\\par}", {"S0S1E1E0"}, {}},
        {"{\\rtf1 a{\\*\\bkmkstart r}{\\chftn}{\\footnote\\pard{\\chftn} n\\par m\\par}"
         "{\\*\\bkmkend r} b\\par}",
         {"S0S1E1E0"},
         {"S2E2", ""}},
    };
    for (const Case& c : cases)
    {
        DocBuffer* bd = readRtf(c.rtf);
        ASSERT_TRUE(bd) << c.rtf;
        std::vector<std::string> body, note;
        fieldMarks(&bd->bdItem, &body);
        // The marks of the notes go into one list, apart from the body's, because a note's
        // paragraphs hang from its own item and not from bdItem. Notes without such an item are
        // passed over.
        for (const DocNote& dn : bd->bdNotes)
            if (dn.dnExternalItem.eiItem)
                fieldMarks(dn.dnExternalItem.eiItem, &note);
        EXPECT_EQ(body, c.body) << c.rtf;
        EXPECT_EQ(note, c.note) << c.rtf;
        docDocumentFree(bd);
    }
}

TEST(RtfRead, FieldsNotesAndPictures)
{
    DocBuffer* bd = readRtf(
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://a.b/\"}{\\fldrslt go}}"
        "x{\\super\\chftn}{\\*\\footnote\\pard{\\super\\chftn} note}"
        "{\\*\\bkmkstart m}y{\\*\\bkmkend m}{\\*\\bkmkend m}"
        "{\\pict\\pngblip\\picw10\\pich10\\picwgoal150\\pichgoal150 89504e47}}");
    ASSERT_TRUE(bd);
    ASSERT_GE(bd->bdFields.size(), 3u);
    EXPECT_EQ(bd->bdFields[0].dfKind, DOCfkHYPERLINK);
    EXPECT_EQ(bd->bdFields[0].dfInstruction, "HYPERLINK \"http://a.b/\"");
    ASSERT_EQ(bd->bdNotes.size(), 1u);
    // Section, row, cell, paragraph: the fixed way to the first paragraph of a simple document.
    const DocTreeItem* para = bd->bdItem.biChildren[0]->biChildren[0]->biChildren[0]->biChildren[0];
    int starts = 0, ends = 0, objects = 0;
    for (const ParaParticule& tp : para->biParaParticules)
    {
        starts += tp.tpKind == DOCkindFIELDSTART;
        ends += tp.tpKind == DOCkindFIELDEND;
        objects += tp.tpKind == DOCkindOBJECT;
    }
    // The second end of the bookmark adds no second end mark.
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(objects, 1);
    ASSERT_EQ(para->biParaObjects.size(), 1u);
    EXPECT_EQ(para->biParaObjects[0].ioKind, DOCokPNG);
    EXPECT_EQ(para->biParaObjects[0].ioTwipsWide, 150);
    // The eight hex digits of the picture become four bytes. The data is kept as it was given,
    // although four bytes are no complete picture.
    EXPECT_EQ(para->biParaObjects[0].ioData,
              (std::vector<unsigned char>{0x89, 0x50, 0x4e, 0x47}));
    docDocumentFree(bd);
}

TEST(RtfRead, ShapePictureWinsOverItsFallback)
{
    // The same picture is given twice, first in \shppict and then in \nonshppict for readers that
    // do not know the first. Reading both would leave two objects in the paragraph.
    DocBuffer* bd = readRtf("{\\rtf1 {\\*\\shppict{\\pict\\jpegblip ffd8}}"
                            "{\\nonshppict{\\pict\\wmetafile8 0100}}}");
    ASSERT_TRUE(bd);
    const DocTreeItem* para = bd->bdItem.biChildren[0]->biChildren[0]->biChildren[0]->biChildren[0];
    ASSERT_EQ(para->biParaObjects.size(), 1u);
    EXPECT_EQ(para->biParaObjects[0].ioKind, DOCokJPEG);
    docDocumentFree(bd);
}

TEST(RtfWordTable, FindsEveryRowAndNothingElse)
{
    EXPECT_EQ(docRtfCheckControlWords(), 0);
    EXPECT_EQ(docRtfCheckWordHash(), 0);
    int rows = 0;
    // The table ends with a row whose word is empty. The lookup has to return this very row and
    // not just an equal word, so a word entered twice would fail at one of its rows.
    for (const RtfPropertyWord* rcw = docRtfPropertyWords; rcw->rcwWord[0]; rcw++, rows++)
        EXPECT_EQ(docRtfLookupPropertyWord(rcw->rcwWord), rcw) << rcw->rcwWord;
    EXPECT_EQ(rows, RTF_PROPERTY_WORD_COUNT);
    // The first and last rows are named outright, so a row added at either end of the table needs
    // a change here as well.
    EXPECT_EQ(docRtfLookupPropertyWord("plain"), &docRtfPropertyWords[0]);
    EXPECT_EQ(docRtfLookupPropertyWord("shplockanchor"), &docRtfPropertyWords[RTF_PROPERTY_WORD_COUNT - 1]);
    // Near misses: another case, a letter too few, a letter too many. The empty word must not find
    // the row that ends the table.
    for (const char* w : {"Plain", "plai", "plainx", "shplockancho", "", "nosuchword"})
        EXPECT_EQ(docRtfLookupPropertyWord(w), nullptr) << w;
}

// What the model cannot hold, or the reader cannot use, is left out with a
// line in the log; the text around it stays.
TEST(RtfRead, KeepsTheTextPastWhatItCannotUse)
{
    const auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; i++)
            out += s;
        return out;
    };
    // Here rtf is a std::string because several inputs are built at run time. A skipped
    // destination must stay skipped at any depth: 1500 groups down, "junk" and the font name
    // vanish while the field's result y is kept. The \} inside that font name is an escaped sign
    // and does not close the group. A picture whose binary length runs past the end leaves its
    // paragraph in place without text, hence {"a", ""}.
    const struct
    {
        const char* name;
        std::string rtf;
        std::vector<std::string> paragraphs;
    } cases[] = {
        {"textInANumberingRecord", "{\\rtf1{\\*\\pn\\pnlvlbody\\pndec stray words}x\\par}", {"x"}},
        {"numberingTextOf32", "{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb " + std::string(32, 'a') + "}}x\\par}",
         {"x"}},
        {"negativeBinaryLength", "{\\rtf1 a{\\pict\\jpegblip\\bin-5 ffd8}b\\par}", {"ab"}},
        {"binaryLengthPastTheEnd", "{\\rtf1 a\\par{\\pict\\jpegblip\\bin999999999 abc}}", {"a", ""}},
        {"binaryInASkippedGroup", "{\\rtf1 a{\\*\\nosuchword\\bin2 }{}b\\par}", {"ab"}},
        {"groupsPastTheBound",
         "{\\rtf1 a" + std::string(1500, '{') + "x" + std::string(1500, '}') + "b\\par}", {"axb"}},
        {"destinationsPastTheBound",
         "{\\rtf1 a" + std::string(1500, '{') + "{\\*\\nosuchword junk}{\\fonttbl{\\f0 F\\}ont;}}x" +
             "{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt y}}" + std::string(1500, '}') + "b\\par}",
         {"axyb"}},
        {"backslashAtTheEnd", "{\\rtf1 x\\", {"x"}},
        {"wordOf33Letters", "{\\rtf1 a\\" + std::string(33, 'a') + "1 b\\par}", {"ab"}},
        {"cellsPastARowsBound",
         "{\\rtf1\\trowd" + repeat("\\intbl a\\cell", 1001) + "\\row}",
         std::vector<std::string>(1001, "a")},
        {"shapePropertyWithoutName", "{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sv 1}}}}b\\par}", {"ab"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paragraphsOf(c.rtf).texts, c.paragraphs);
    }
}

// A numbering text keeps the whole characters of its first 31 bytes.
TEST(RtfRead, ALongNumberingTextIsCut)
{
    std::string wide;
    for (int i = 0; i < 15; i++)
        wide += "\\u20320?";
    DocBuffer* bd = readRtf("{\\rtf1{\\*\\pnseclvl1\\pndec{\\pntxtb " + wide + "}{\\pntxta " +
                            std::string(40, 'z') + "}} x\\par}");
    ASSERT_TRUE(bd);
    const std::vector<ParagraphNumber>& levels = bd->bdItem.biChildren[0]->biSectParagraphNumbers;
    ASSERT_EQ(levels.size(), 1u);
    std::string ten;
    // Ten characters take 30 bytes; an eleventh would end at 33 and is left out whole instead of
    // being cut after one byte. The text of single-byte letters fills all 31.
    for (int i = 0; i < 10; i++)
        ten += "\xE4\xBD\xA0";
    EXPECT_EQ(levels[0].pnTextBefore, ten);
    EXPECT_EQ(levels[0].pnTextAfter, std::string(31, 'z'));
    docDocumentFree(bd);
}

// Notes, fields and pictures past what a document may hold are left out; the
// text is kept.
TEST(RtfRead, NotesFieldsAndPicturesPastTheModelsBounds)
{
    std::string notes = "{\\rtf1 a";
    // The loop runs to and including the bound, so there is one note more than the document may
    // hold.
    for (int i = 0; i <= DOC_MAX_OBJECTS; i++)
        notes += "{\\footnote n}";
    DocBuffer* bd = readRtf(notes + "b\\par}");
    ASSERT_TRUE(bd);
    EXPECT_EQ(bd->bdNotes.size(), static_cast<size_t>(DOC_MAX_OBJECTS));
    // collect() walks the body alone, so the "n" of the notes does not show up in the expected
    // "ab".
    ParaText pt;
    collect(&bd->bdItem, &pt);
    EXPECT_EQ(pt.texts, std::vector<std::string>{"ab"});
    docDocumentFree(bd);

    std::string pictures = "{\\rtf1 a";
    for (int i = 0; i <= DOC_MAX_OBJECTS; i++)
        pictures += "{\\pict\\pngblip 00}";
    bd = readRtf(pictures + "b\\par}");
    ASSERT_TRUE(bd);
    const DocTreeItem* para = bd->bdItem.biChildren[0]->biChildren[0]->biChildren[0]->biChildren[0];
    EXPECT_EQ(para->biParaObjects.size(), static_cast<size_t>(DOC_MAX_OBJECTS));
    docDocumentFree(bd);

    std::string fields = "{\\rtf1 a";
    // These fill the field list exactly, so the \field after them is the first with no room.
    for (int i = 0; i < DOC_MAX_FIELDS; i++)
        fields += "\\chpgn ";
    bd = readRtf(fields + "{\\field{\\*\\fldinst PAGE}{\\fldrslt r}}b\\par}");
    ASSERT_TRUE(bd);
    EXPECT_EQ(bd->bdFields.size(), static_cast<size_t>(DOC_MAX_FIELDS));
    // collect() appends, so the paragraphs from the first document have to be cleared out.
    pt = ParaText();
    collect(&bd->bdItem, &pt);
    ASSERT_EQ(pt.texts.size(), 1u);
    EXPECT_EQ(pt.texts[0].substr(0, 1), "a");
    // The field without room loses its place in bdFields, but its result r stays as plain text
    // before b. What stands between the "a" and this end is left unchecked.
    EXPECT_EQ(pt.texts[0].substr(pt.texts[0].size() - 2), "rb");
    docDocumentFree(bd);
}

struct BadCase
{
    const char* name;
    std::string rtf;
    bool reads; // degrades (read) or fails cleanly (refused)
};

class RtfPathologicalTest : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(RtfPathologicalTest, FailsOrDegradesCleanly)
{
    const BadCase& c = GetParam();
    int res = 0;
    // Runs the whole conversion and not just the reader, so the later steps also have to cope with
    // what the reader let through.
    std::string page = rtfToHtml(c.rtf, &res, std::string("bad_") + c.name);
    if (c.reads)
    {
        EXPECT_EQ(res, 0);
        // The closing tags show that the page was written to its end and not broken off. For
        // refused input the page has to be empty, with nothing half written.
        EXPECT_NE(page.find("</BODY></HTML>"), std::string::npos);
    }
    else
        EXPECT_TRUE(page.empty());
}

// Of these only "notRtf" is refused; the others must still give a full page. They push at
// different limits: nesting depth, numbers too long for 64 bits, counts, indexes far outside a
// table, and lengths or groups that the input never completes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RtfPathologicalTest,
    ::testing::Values(
        BadCase{"openBraces", "{\\rtf1 " + std::string(100000, '{') + "x", true},
        BadCase{"deepButAllowed", "{\\rtf1 " + std::string(900, '{') + "x" + std::string(900, '}') + "}", true},
        BadCase{"longParameter", "{\\rtf1 \\fs123456789012345678901234567890 x\\li-99999999999999999999 y}", true},
        BadCase{"hugeFontNumber", "{\\rtf1{\\fonttbl{\\f2000000000 Big;}}\\f2000000000 x}", true},
        BadCase{"hugePicture",
                "{\\rtf1 {\\pict\\pngblip\\picw65500\\pich65500\\picwgoal982500\\pichgoal982500 "
                "89504e470d0a1a0a0000000d4948445200"
                "00ffdc0000ffdc0806000000}}",
                true},
        BadCase{"hugeWmf", "{\\rtf1 {\\pict\\wmetafile8\\picw65500\\pich65500\\picwgoal982500\\pichgoal982500 "
                           "010009000003}}", true},
        BadCase{"zeroUnitsPerInch", "{\\rtf1 {\\pict\\wmetafile8\\picwgoal1440\\pichgoal1440 "
                                    "d7cdc69a000000000000800780070000000000000000}}", true},
        BadCase{"longWord", "{\\rtf1 \\" + std::string(33, 'a') + " x}", true},
        BadCase{"notRtf", "hello", false},
        BadCase{"hugeStyleAndList", "{\\rtf1 \\s2000000000\\ls2000000000\\ilvl99 x\\par}", true},
        BadCase{"manyCellDefinitions", "{\\rtf1\\trowd" + [] {
            // Called on the spot to build the input: 2000 cell edges at 10, 20 and so on up to
            // 20000, followed by a row that fills just one of those cells.
            std::string s;
            for (int i = 0; i < 2000; i++)
                s += "\\cellx" + std::to_string(i * 10 + 10);
            return s;
        }() + "\\intbl a\\cell\\row}", true},
        BadCase{"binaryData", "{\\rtf1 {\\pict\\jpegblip\\bin3 abc}x}", true},
        BadCase{"deepTablesInCells", "{\\rtf1\\intbl\\itap2000000000 x\\nestcell"
                                     "{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}\\cell\\row}", true},
        BadCase{"tablesInCellsWithoutEnds", "{\\rtf1" + [] {
            // Opens nesting levels 1 to 39 one after the other without ending a row in between; a
            // single \nestrow and \row then follow for all of them.
            std::string s;
            for (int i = 1; i < 40; i++)
                s += "\\intbl\\itap" + std::to_string(i) + " x\\nestcell";
            return s;
        }() + "\\nestrow\\row y}", true},
        BadCase{"hugeListNumbers", "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc2000000000"
                                   "\\levelstartat-2000000000{\\leveltext\\'ff\\'09;}{\\levelnumbers\\'01\\'ff;}}"
                                   "\\listid1}}{\\listoverridetable{\\listoverride\\listid1\\ls2000000000}"
                                   "{\\listoverride\\listid1\\ls1}}\\ls1\\ilvl8 x\\par\\ls32767 y\\par}", true},
        BadCase{"binaryPastEnd", "{\\rtf1 {\\pict\\jpegblip\\bin300 abc}x}", true},
        BadCase{"manyShapes", "{\\rtf1 " + [] {
            std::string s;
            for (int i = 0; i < 10100; i++)
                s += "{\\shp{\\*\\shpinst{\\sp{\\sn fFlipH}{\\sv 1}}}}";
            return s;
        }() + "x}", true},
        BadCase{"deepShapeTexts", "{\\rtf1 " + [] {
            // Each round opens a shape text inside the one before and closes none of its groups,
            // so the input ends 300 shapes deep.
            std::string s;
            for (int i = 0; i < 300; i++)
                s += "x{\\shp{\\*\\shpinst{\\shptxt ";
            return s;
        }() + "y}", true},
        BadCase{"hugeShapeValue", "{\\rtf1 {\\shp{\\*\\shpinst{\\sp{\\sn pSegmentInfo}{\\sv 2;100000;" +
                                      std::string(9 * 1024 * 1024, '1') + "}}}}}", true},
        BadCase{"failureInsideAGroupShape", "{\\rtf1 a{\\shpgrp{\\*\\shpinst{\\shp{\\*\\shpinst{\\sp{\\sn " +
                                                std::string(40, 'a') + "}{\\sv 1}}}}}}}", true},
        BadCase{"shapeInTheOutermostGroup", "{\\rtf1 a\\shp\\shpinst\\shpleft1 b", true},
        BadCase{"shapeLeftOpen", "{\\rtf1 a{\\shpgrp{\\*\\shpinst{\\shp{\\*\\shpinst{\\shptxt b", true}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
