// The RTF font table and the document words around it: character sets,
// alternative names, PANOSE, the default font, fonts the table does not
// define, revision authors, information texts and page borders.
#include "scrivelTestUtil.h"

#include <gtest/gtest.h>

using namespace scriveltest;

namespace
{
// The text of the body's first paragraph and the font of its last run.
struct FirstParagraph
{
    std::string text;
    int font = -2;
};

FirstParagraph firstParagraph(DocBuffer* bd)
{
    FirstParagraph fp;
    const DocTreeItem* bi = &bd->bdItem;
    while (bi->biLevel != DOClevPARA && !bi->biChildren.empty())
        bi = bi->biChildren.front();
    for (const ParaParticule& tp : bi->biParaParticules)
    {
        if (tp.tpKind != DOCkindTEXT || tp.tpStrlen == 0)
            continue;
        fp.text += bi->biParaString.substr(tp.tpStroff, tp.tpStrlen);
        TextAttribute ta;
        docGetTextAttribute(&ta, bd, tp.tpTextAttrNr);
        fp.font = ta.taFontNumber;
    }
    return fp;
}

DocBuffer* quietlyRead(const std::string& rtf)
{
    testing::internal::CaptureStderr();
    DocBuffer* bd = readRtf(rtf);
    testing::internal::GetCapturedStderr();
    return bd;
}
} // namespace

TEST(RtfCharacterSets, DecodeTheBytesOfTheirCodePage)
{
    const struct
    {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1\\mac x\\'8ey\\par}", "x\xC3\xA9y"},                // Mac Roman 0x8E: é
        {"{\\rtf1\\pc x\\'82y\\'9bz\\par}", "x\xC3\xA9y\xC2\xA2z"},  // 437: é, ¢
        {"{\\rtf1\\pca x\\'82y\\'9bz\\par}", "x\xC3\xA9y\xC3\xB8z"}, // 850: é, ø
        {"{\\rtf1\\ansi x\\'e9y\\par}", "x\xC3\xA9y"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rtf);
        DocBuffer* bd = readRtf(c.rtf);
        ASSERT_TRUE(bd);
        EXPECT_EQ(firstParagraph(bd).text, c.text);
        docDocumentFree(bd);
    }
}

TEST(RtfFontTable, KeepsTheEntriesDetails)
{
    DocBuffer* bd = quietlyRead(
        "{\\rtf1{\\fonttbl{\\f0\\fnil XyzUnknown{\\*\\falt Courier New};}"
        "{\\f1\\froman{\\*\\panose 02020603050405020304}Times New Roman;}"
        "{\\f2\\fswiss ZapfDingbats;}{\\f3\\fnil;}{\\f4{\\*\\panose 0202}Short;}}x\\par}");
    ASSERT_TRUE(bd);
    const DocFontList* dfl = &bd->bdProperties.dpFontList;
    ASSERT_EQ(dfl->dflFontCount, 5);
    EXPECT_STREQ(dfl->dflFonts[0].dfName, "XyzUnknown");
    EXPECT_STREQ(dfl->dflFonts[0].dfAltName, "Courier New");
    EXPECT_STREQ(dfl->dflFonts[1].dfName, "Times New Roman");
    EXPECT_EQ(dfl->dflFonts[1].dfAltName, nullptr);
    EXPECT_STREQ(dfl->dflFonts[1].dfPanose, "02020603050405020304");
    EXPECT_STREQ(dfl->dflFonts[2].dfName, "ITC Zapf Dingbats");
    EXPECT_STREQ(dfl->dflFonts[2].dfFamilyStyle, "fswiss");
    // A group without a name is no font; a description of the wrong
    // length is left out.
    EXPECT_EQ(dfl->dflFonts[3].dfDocFontNumber, -1);
    EXPECT_STREQ(dfl->dflFonts[4].dfName, "Short");
    EXPECT_STREQ(dfl->dflFonts[4].dfPanose, "");
    for (int n : {0, 1, 2, 4})
        EXPECT_EQ(dfl->dflFonts[n].dfFromDocument, 1) << n;
    docDocumentFree(bd);
}

// \fnil is a family like the others; \fprq gives the pitch.
TEST(RtfFontTable, KeepsTheUnknownFamilyAndThePitch)
{
    DocBuffer* bd = quietlyRead("{\\rtf1{\\fonttbl{\\f0\\fnil\\fprq2 SimSun;}"
                                "{\\f1\\fmodern\\fprq1 Courier;}{\\f2 Plain;}}x\\par}");
    ASSERT_TRUE(bd);
    const DocFontList* dfl = &bd->bdProperties.dpFontList;
    ASSERT_EQ(dfl->dflFontCount, 3);
    EXPECT_STREQ(dfl->dflFonts[0].dfFamilyStyle, "fnil");
    EXPECT_EQ(dfl->dflFonts[0].dfPitch, 2);
    EXPECT_STREQ(dfl->dflFonts[1].dfFamilyStyle, "fmodern");
    EXPECT_EQ(dfl->dflFonts[1].dfPitch, 1);
    EXPECT_EQ(dfl->dflFonts[2].dfFamilyStyle, nullptr);
    EXPECT_EQ(dfl->dflFonts[2].dfPitch, 0);
    docDocumentFree(bd);
}

// One run of separators makes one entry, and the components carry on
// from entry to entry.
TEST(RtfColorTable, EntriesAreTheRunsOfSeparators)
{
    const struct
    {
        const char* table;
        std::vector<std::vector<int>> colors;
    } cases[] = {
        {"{\\colortbl;\\red255\\green0\\blue0;}", {{255, 255, 255}, {255, 0, 0}}},
        {"{\\colortbl\\red1\\green2\\blue3;;}", {{1, 2, 3}}},
        {"{\\colortbl\\red1\\green2\\blue3;;\\red255\\green0\\blue0;}", {{1, 2, 3}, {255, 0, 0}}},
        {"{\\colortbl;\\red0\\green0\\blue255;\\red255;}",
         {{255, 255, 255}, {0, 0, 255}, {255, 0, 255}}},
        {"{\\colortbl; ;\\red9;}", {{255, 255, 255}, {9, 255, 255}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.table);
        DocBuffer* bd = quietlyRead(std::string("{\\rtf1") + c.table + "x\\par}");
        ASSERT_TRUE(bd);
        std::vector<std::vector<int>> got;
        for (const RGBColor& rgb : bd->bdProperties.dpColors)
            got.push_back({rgb.r, rgb.g, rgb.b});
        EXPECT_EQ(got, c.colors);
        docDocumentFree(bd);
    }
    // The colour a run names is the entry the table gives it.
    std::string page = rtfToHtml(
        "{\\rtf1{\\colortbl\\red1\\green2\\blue3;;\\red255\\green0\\blue0;}\\cf1 x\\par}");
    EXPECT_NE(page.find("color: #ff0000"), std::string::npos) << page;
}

// Text that names no font, or one the table does not define, is in the
// document's default font; font 0 when the document names none.
TEST(RtfFontTable, TextOutsideTheTableTakesTheDefaultFont)
{
    const char* table = "{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fmodern Courier New;}}";
    const struct
    {
        const char* name;
        std::string rtf;
        int font;
    } cases[] = {
        {"deff before the table", std::string("{\\rtf1\\deff1") + table + "text\\par}", 1},
        {"deff after the table", std::string("{\\rtf1") + table + "\\deff1 text\\par}", 1},
        {"no deff", std::string("{\\rtf1") + table + "text\\par}", 0},
        {"undefined font", std::string("{\\rtf1\\deff1") + table + "{\\f11 text}\\par}", 1},
        {"undefined font, no deff", std::string("{\\rtf1") + table + "{\\f11 text}\\par}", 0},
        {"negative font", std::string("{\\rtf1\\deff1") + table + "{\\f-3 text}\\par}", 1},
        {"deff undefined", std::string("{\\rtf1\\deff7") + table + "{\\f9 text}\\par}", 0},
        {"defined font", std::string("{\\rtf1\\deff1") + table + "{\\f0 text}\\par}", 0},
        {"no table", "{\\rtf1 text\\par}", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DocBuffer* bd = quietlyRead(c.rtf);
        ASSERT_TRUE(bd);
        FirstParagraph fp = firstParagraph(bd);
        EXPECT_EQ(fp.text, "text");
        EXPECT_EQ(fp.font, c.font);
        docDocumentFree(bd);
    }
}

TEST(RtfFontTable, FontsPastTheLargestNumberAreLeftOutOnce)
{
    std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}";
    for (int n = FONT_MAX_NUMBER + 1; n < FONT_MAX_NUMBER + 50; n++)
        rtf += "{\\f" + std::to_string(n) + " Face" + std::to_string(n) + ";}";
    rtf += "}{\\f" + std::to_string(FONT_MAX_NUMBER + 3) + " text}\\par}";
    testing::internal::CaptureStderr();
    DocBuffer* bd = readRtf(rtf);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(bd);
    EXPECT_EQ(bd->bdProperties.dpFontList.dflFontCount, 1);
    EXPECT_EQ(firstParagraph(bd).font, 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    docDocumentFree(bd);
}

TEST(RtfDocumentWords, InformationAuthorsAndPageBorders)
{
    DocBuffer* bd =
        readRtf("{\\rtf1{\\*\\revtbl {Unknown;}{Ann Author;}}"
                "{\\info{\\title A}{\\title B}{\\subject S}}"
                "\\pgbrdrt\\brdrs\\brdrw30\\brsp24\\pgbrdrl\\brdrdb\\brdrw10\\pgbrdrb\\brdrs"
                "\\pgbrdrr\\brdrs\\pgbrdrhead\\brdrs\\pgbrdrfoot\\brdrdot x\\par}");
    ASSERT_TRUE(bd);
    const DocumentProperties* dp = &bd->bdProperties;
    EXPECT_EQ(dp->dpTitle, "AB");
    EXPECT_EQ(dp->dpSubject, "S");
    EXPECT_EQ(dp->dpRevisionAuthors, (std::vector<std::string>{"Unknown;", "Ann Author;"}));
    EXPECT_EQ(dp->dpTopBorder.bpStyle, DOCbsSINGLE);
    EXPECT_EQ(dp->dpTopBorder.bpPenWideTwips, 30);
    EXPECT_EQ(dp->dpLeftBorder.bpStyle, DOCbsDOUBLE);
    EXPECT_EQ(dp->dpLeftBorder.bpPenWideTwips, 10);
    EXPECT_EQ(dp->dpBottomBorder.bpStyle, DOCbsSINGLE);
    EXPECT_EQ(dp->dpRightBorder.bpStyle, DOCbsSINGLE);
    EXPECT_EQ(dp->dpHeadBorder.bpStyle, DOCbsSINGLE);
    EXPECT_EQ(dp->dpFootBorder.bpStyle, DOCbsDOTTED);
    // The paragraph has no border of its own.
    const DocTreeItem* bi = &bd->bdItem;
    while (bi->biLevel != DOClevPARA)
        bi = bi->biChildren.front();
    EXPECT_FALSE(docBorderIsVisible(&bi->biParaProperties.ppTopBorder));
    EXPECT_EQ(firstParagraph(bd).text, "x");
    docDocumentFree(bd);
}

// The template flag, the note type and the style sheet's default fonts; a
// note type the format does not have is left out.
TEST(RtfDocumentWords, TemplateNoteTypeAndStyleSheetFonts)
{
    const struct
    {
        const char* words;
        std::vector<int> values; // template, note type, loch, hich, bi
    } cases[] = {
        {"\\doctemp\\fet1\\stshfloch2\\stshfhich3\\stshfbi4", {1, 1, 2, 3, 4}},
        {"\\fet2\\fet5", {0, 2, -1, -1, -1}},
        {"", {0, 0, -1, -1, -1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.words);
        DocBuffer* bd = quietlyRead(std::string("{\\rtf1") + c.words + " x\\par}");
        ASSERT_TRUE(bd);
        const DocumentProperties* dp = &bd->bdProperties;
        EXPECT_EQ((std::vector<int>{dp->dpIsTemplate, dp->dpNotesType, dp->dpDefaultFontLoch,
                                    dp->dpDefaultFontHich, dp->dpDefaultFontBi}),
                  c.values);
        docDocumentFree(bd);
    }
}

// The Unicode half of an \upr pair replaces its other half.
TEST(RtfDocumentWords, TheUnicodeHalfOfAPairReplacesTheOther)
{
    DocBuffer* bd = readRtf("{\\rtf1{\\info{\\upr{\\title \\'3f\\'3f}{\\*\\ud{\\title "
                            "\\u26149\\'3f\\u22825\\'3f}}}}x\\par}");
    ASSERT_TRUE(bd);
    EXPECT_EQ(bd->bdProperties.dpTitle, "\xE6\x98\xA5\xE5\xA4\xA9"); // 春天
    docDocumentFree(bd);
}
