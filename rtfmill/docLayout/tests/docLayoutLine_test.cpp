// One line at a time: list labels aligned at the first-line start, small
// capitals, and pictures fitted into the frame.
#include "docLayoutRecorder.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace
{

const char* const rtfHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\n";

// A list whose one level sets its label as justification jc (0 left, 1
// centre, 2 right) with follow (0 a tab, 1 a blank, 2 nothing) after it.
std::string listTables(int jc, int follow)
{
    return "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\leveljc" +
           std::to_string(jc) + "\\levelfollow" + std::to_string(follow) +
           "\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li1440}"
           "\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
           "\n";
}

struct Line
{
    DocBuffer* bd = nullptr;
    DocTreeItem* para = nullptr;
    ParaGeometry pg;
    ParticuleData* pd = nullptr;
    TextLine tl;
    int count = 0;
    ~Line()
    {
        if (bd)
            docDocumentFree(bd);
    }
};

DocTreeItem* firstParagraph(DocTreeItem* bi)
{
    if (bi->biLevel == DOClevPARA)
        return bi;
    for (DocTreeItem* child : bi->biChildren)
        if (DocTreeItem* found = firstParagraph(child))
            return found;
    return nullptr;
}

// Lays the document out and lays the first line of its first paragraph out
// again, keeping the particule data.
void firstLine(Line* l, const std::string& rtf)
{
    l->bd = readRtf(rtf);
    ASSERT_NE(l->bd, nullptr);
    DrawingData dd;
    drawingDataInit(&dd);
    dd.ddFontList = fontList();
    ASSERT_EQ(docLayoutDocument(l->bd, &dd), 0);
    l->para = firstParagraph(&l->bd->bdItem);
    ASSERT_NE(l->para, nullptr);
    PageFrame bf;
    pageFrameInit(&bf);
    docPageFrameForItem(&bf, l->para, l->bd, 0, 0);
    docParaGeometry(&l->pg, &bf, -1, -1, l->para);
    l->pd = docLayoutParticuleData(static_cast<int>(l->para->biParaParticules.size()));
    l->count = docLayoutTextLine(l->bd, &l->tl, l->para, 0, fontList(), l->pd, &l->pg);
    ASSERT_GT(l->count, 0);
}

// The particule that holds the byte offset of text in the paragraph.
int particuleOf(const Line& l, const std::string& text)
{
    size_t at = l.para->biParaString.find(text);
    for (size_t p = 0; p < l.para->biParaParticules.size(); p++)
    {
        const ParaParticule& tp = l.para->biParaParticules[p];
        if (tp.tpKind == DOCkindTEXT && static_cast<size_t>(tp.tpStroff) <= at &&
            at < static_cast<size_t>(tp.tpStroff + tp.tpStrlen))
            return static_cast<int>(p);
    }
    return -1;
}

int visibleRight(const Line& l, int p)
{
    return l.pd[p].pdX0Twips + l.pd[p].pdVisibleWidthTwips;
}

} // namespace

TEST(DocLayoutLine, ListLabelsStandLeftCentredOrRightAtTheFirstLineStart)
{
    // Margin 1800, left indent 1440, first line -360: the label's place is
    // 2880, the text after the tab goes on at the indent, 3240.
    const int at = 1800 + 1440 - 360;
    for (int jc : {0, 1, 2})
    {
        SCOPED_TRACE(jc);
        Line l;
        firstLine(&l, std::string(rtfHead) + listTables(jc, 0) +
                          "\\pard\\ls1\\ilvl0 First item of the list\\par}");
        int label = particuleOf(l, "1.");
        int text = particuleOf(l, "First");
        ASSERT_GE(label, 0);
        ASSERT_GE(text, 0);
        int width = l.pd[label].pdVisibleWidthTwips;
        ASSERT_GT(width, 0);
        if (jc == 0)
            EXPECT_EQ(l.pd[label].pdX0Twips, at);
        else if (jc == 1)
            EXPECT_NEAR(l.pd[label].pdX0Twips + width / 2, at, 1);
        else
            EXPECT_EQ(visibleRight(l, label), at);
        EXPECT_EQ(l.pd[text].pdX0Twips, 1800 + 1440);
    }
    // Nothing after a right aligned label: the text goes on at the next tab
    // stop after it, and keeps its own width.
    Line l;
    firstLine(&l, std::string(rtfHead) + listTables(2, 2) + "\\pard\\ls1\\ilvl0 Second item\\par}");
    int label = particuleOf(l, "1.");
    int text = particuleOf(l, "Second");
    ASSERT_GE(label, 0);
    ASSERT_GE(text, 0);
    EXPECT_EQ(visibleRight(l, label), at);
    EXPECT_EQ(l.pd[text].pdX0Twips, 1800 + 1440);
    EXPECT_EQ(l.pd[text].pdWidthTwips,
              docLayoutMeasureText(nullptr, "Second ", 7, 240, l.pd[text].pdFaceInfo));
}

TEST(DocLayoutLine, SmallCapitalsMeasureLowerCaseAtEightTenths)
{
    struct Case
    {
        const char* text;
        const char* upper;
        std::vector<int> segments;
    } cases[] = {
        {"Abc d", "ABC D", {1, 2, 1, 1}},
        {"abc", "ABC", {0, 3}},
        {"AB 12", "AB 12", {5, 0}},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", {0, 5}}, // été
        {"", "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string upper;
        std::vector<int> segments;
        docLayoutUpperSegments(upper, segments, c.text, static_cast<int>(strlen(c.text)));
        EXPECT_EQ(upper, c.upper);
        EXPECT_EQ(segments, c.segments);
    }
    Line l;
    firstLine(&l, std::string(rtfHead) + "\\pard\\fs24{\\scaps Harbour} road\\par}");
    int word = particuleOf(l, "Harbour");
    ASSERT_GE(word, 0);
    const AfmFontInfo* afi = l.pd[word].pdFaceInfo;
    int want = docLayoutMeasureText(nullptr, "H", 1, 240, afi) +
               docLayoutMeasureText(nullptr, "ARBOUR", 6, 192, afi);
    EXPECT_EQ(l.pd[word].pdWidthTwips, want);
    EXPECT_LT(want, docLayoutMeasureText(nullptr, "HARBOUR", 7, 240, afi));
}

TEST(DocLayoutLine, PicturesWiderOrTallerThanTheFrameAreScaledDown)
{
    // A letter page: 8640 twips beside the text start, 12960 high.
    struct Case
    {
        const char* size;
        int scale; // \picscalex and \picscaley
        int usedX, usedY;
    } cases[] = {
        {"\\picwgoal4320\\pichgoal2000", 100, 100, 100}, // fits
        {"\\picwgoal17280\\pichgoal2000", 100, 49, 49},  // twice as wide: 99 x 0.5
        {"\\picwgoal4320\\pichgoal25920", 100, 49, 49},  // twice as tall
        {"\\picwgoal17280\\pichgoal2000", 40, 40, 40},   // its own scale fits already
        {"\\picwgoal1728000\\pichgoal2000", 100, 1, 1},  // never below 1 percent
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        SCOPED_TRACE(c.scale);
        std::string scale =
            "\\picscalex" + std::to_string(c.scale) + "\\picscaley" + std::to_string(c.scale);
        Line l;
        firstLine(&l, std::string(rtfHead) + "\\pard{\\pict\\pngblip\\picw10\\pich10" + c.size +
                          scale + " 89504e47}\\par}");
        ASSERT_EQ(l.para->biParaObjects.size(), 1u);
        const InsertedObject* io = &l.para->biParaObjects[0];
        EXPECT_EQ(io->ioScaleXUsed, c.usedX);
        EXPECT_EQ(io->ioScaleYUsed, c.usedY);
        EXPECT_EQ(io->ioScaleX, c.scale); // its own scale stays
        EXPECT_LE(l.tl.tlLineAscentTwips, 12960);
    }
}

TEST(DocLayoutLine, APictureAloneOnItsLineIsAsTallAsThePicture)
{
    // 12 point Times: a text line is some 276 twips apart from the next.
    struct Case
    {
        const char* name;
        const char* body; // the first paragraph's content
        int pictureHigh;  // \pichgoal
        bool exact;       // the line is exactly as tall as the picture
    } cases[] = {
        {"alone", "", 2000, true},
        {"alone, centred", "", 3000, true},
        {"with words after it", " after the picture", 2000, false},
        {"smaller than the letters", "", 100, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Line l;
        firstLine(&l, std::string(rtfHead) + "\\pard\\qc\\fs24{\\pict\\pngblip\\picw10\\pich10\\picwgoal2000\\pichgoal" +
                          std::to_string(c.pictureHigh) + " 89504e47}" + c.body + "\\par}");
        EXPECT_EQ(l.tl.tlLineAscentTwips, std::max(c.pictureHigh, l.tl.tlLineAscentTwips));
        if (c.exact)
        {
            EXPECT_EQ(l.tl.tlLineHeightTwips, c.pictureHigh);
            EXPECT_EQ(l.tl.tlLineStride, c.pictureHigh);
        }
        else
            EXPECT_GT(l.tl.tlLineStride, std::max(c.pictureHigh, 240));
    }
}
