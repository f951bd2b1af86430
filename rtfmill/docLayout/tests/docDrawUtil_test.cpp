// The drawing utilities: colour and font are sent to the back end only when
// they change; runs of text are gathered for one string, or particule by
// particule in a justified paragraph; a page range draws only its pages;
// the room a border takes.
#include "docLayoutRecorder.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace
{

// Counts calls to the back end. The tests compare running totals, so a count that stays the same
// means that the context held the call back.
struct Counts
{
    int colours = 0, fonts = 0;
};

int countColour(DrawingContext*, void* through, int, int, int)
{
    static_cast<Counts*>(through)->colours++;
    return 0;
}

int countFont(DrawingContext*, void* through, int, const TextAttribute*)
{
    static_cast<Counts*>(through)->fonts++;
    return 0;
}

} // namespace

// One context is used throughout, because the colour and font it remembers decide whether the next
// call is passed on.
TEST(DocDrawUtil, ColourAndFontAreSentOnlyWhenTheyChange)
{
    DocBuffer* bd = readRtf("{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\pard x\\par}");
    ASSERT_NE(bd, nullptr);
    DrawingContext dc;
    docInitDrawingContext(&dc);
    dc.dcDocument = bd;
    dc.dcSetColorRgb = countColour;
    dc.dcSetFont = countFont;
    Counts n;
    docDrawSetColorRgb(&dc, &n, 10, 20, 30);
    docDrawSetColorRgb(&dc, &n, 10, 20, 30);
    EXPECT_EQ(n.colours, 1);
    // The table opens with an empty entry, number 0, which makes the red one number 1.
    docDrawSetColorNumber(&dc, &n, 1); // red from the table
    EXPECT_EQ(n.colours, 2);
    EXPECT_EQ(dc.dcCurrentColor.r, 255);
    // Black differs from the red now set, so this counts as a change and is sent.
    docDrawSetColorNumber(&dc, &n, 99); // out of the table: black
    EXPECT_EQ(n.colours, 3);
    EXPECT_EQ(dc.dcCurrentColor.r, 0);

    TextAttribute ta;
    textAttributeInit(&ta);
    ta.taFontSizeHalfPoints = 24;
    docDrawSetFont(&dc, &n, 0, &ta);
    ta.taTextIsUnderlined = 1; // underline alone sends nothing
    docDrawSetFont(&dc, &n, 0, &ta);
    // Still one after two calls: the attributes differ in the underline alone.
    EXPECT_EQ(n.fonts, 1);
    ta.taFontIsBold = 1;
    docDrawSetFont(&dc, &n, 0, &ta);
    EXPECT_EQ(n.fonts, 2);
    docDocumentFree(bd);
}

// The first paragraph has three plain words and a bold one, so a span from its start ends at the
// change of attribute. The second is justified, where each particule has to be placed on its own.
TEST(DocDrawUtil, TextSpansJoinRunsOfOneAttributeUnlessJustified)
{
    DocBuffer* bd =
        readRtf("{\\rtf1\\ansi\\pard one two three \\b four\\par\\pard\\qj one two\\par}");
    ASSERT_NE(bd, nullptr);
    std::vector<DocTreeItem*> paras;
    // Each plain paragraph is reached through a row and a cell of its own below the section, so
    // the first child is taken twice.
    for (DocTreeItem* row : bd->bdItem.biChildren[0]->biChildren)
        paras.push_back(row->biChildren[0]->biChildren[0]);
    ASSERT_EQ(paras.size(), 2u);
    for (DocTreeItem* para : paras)
        ASSERT_EQ(docLayoutSplitParticules(para), 0);
    int length, count;
    TextAttribute ta;
    DocTreeItem* left = paras[0];
    docDrawTextSpan(&length, &count, &ta, bd, left, 0,
                    static_cast<int>(left->biParaParticules.size()), 0);
    // The space before the bold word is not part of the span's length, though it stands in the
    // paragraph's string.
    EXPECT_EQ(left->biParaString.substr(0, length), "one two three");
    EXPECT_EQ(count, 3);
    // With the last argument 1 the span stops after one particule, even though the next has the
    // same attribute: the length 3 is "one" without its space.
    docDrawTextSpan(&length, &count, &ta, bd, left, 0, 3, 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(length, 3);
    DocTreeItem* justified = paras[1];
    // The last argument is 0 again, so the single particule comes from the paragraph's alignment.
    docDrawTextSpan(&length, &count, &ta, bd, justified, 0, 2, 0);
    EXPECT_EQ(count, 1);
    docDocumentFree(bd);
}

// Pages count from 0, so the range 2 to 2 is the third page. With at least four pages there are
// some to leave out on both sides.
TEST(DocDraw, APageRangeDrawsOnlyItsPages)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}}";
    for (int i = 0; i < 200; i++)
        rtf += "\\pard Paragraph " + std::to_string(i + 1) + ".\\par";
    rtf += "}";
    DocBuffer* bd = readRtf(rtf);
    ASSERT_NE(bd, nullptr);
    DrawingData dd;
    drawingDataInit(&dd);
    dd.ddFontList = fontList();
    ASSERT_EQ(docLayoutDocument(bd, &dd), 0);
    ASSERT_GE(docLayoutPageCount(bd), 4);
    Recorder r;
    DrawingContext dc;
    recorderContext(&dc, bd);
    dc.dcFirstPage = 2;
    dc.dcLastPage = 2;
    ASSERT_EQ(docDrawDocumentPages(bd, &r, &dc), 0);
    EXPECT_EQ(r.startedPages, std::vector<int>{2});
    EXPECT_EQ(r.finishedPages, std::vector<int>{2});
    // Without this the loop below would pass on an empty recording.
    ASSERT_FALSE(r.lines.empty());
    for (const RecordedLine& rl : r.lines)
        EXPECT_EQ(rl.page, 2) << rl.text;
    docDocumentFree(bd);
}

TEST(DocDrawUtil, PageRectanglesFollowTheGeometryAtTheMagnification)
{
    // In order: width, height, then the left, top, right and bottom margins.
    PageGeometry dg{11909, 16834, 1800, 1440, 1200, 1000, 0, 0, 0};
    const struct
    {
        double magnification;
        int gap;
        Rect sheet, body;
        int bottom, step;
    } cases[] = {
        {0.0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0},
        {0.5, 10, {0, 0, 5954, 8417}, {900, 720, 5354, 7917}, 500, 8427},
        {1.0 / 15, 0, {0, 0, 793, 1122}, {120, 96, 713, 1056}, 66, 1122},
    };
    // The results are cut, not rounded: at 1/15 the height 16834 gives 1122 and the bottom margin
    // 1000 gives 66, so the body ends at 1056. At 0.5 the step is the height 8417 and the gap 10,
    // 8427.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.magnification);
        DrawingData dd;
        drawingDataInit(&dd);
        // Set after the init, which would clear them, and before the geometry, which reads them.
        dd.ddMagnification = c.magnification;
        dd.ddPageGapPixels = c.gap;
        appDrawingDataSetGeometry(&dd, &dg);
        for (const Rect* r : {&dd.ddSheetRect, &dd.ddPaperRect})
            EXPECT_EQ((std::vector<int>{r->rectX0, r->rectY0, r->rectX1, r->rectY1}),
                      (std::vector<int>{c.sheet.rectX0, c.sheet.rectY0, c.sheet.rectX1,
                                        c.sheet.rectY1}));
        EXPECT_EQ((std::vector<int>{dd.ddBodyRect.rectX0, dd.ddBodyRect.rectY0,
                                    dd.ddBodyRect.rectX1, dd.ddBodyRect.rectY1}),
                  (std::vector<int>{c.body.rectX0, c.body.rectY0, c.body.rectX1, c.body.rectY1}));
        EXPECT_EQ(dd.ddBottomMarginPixels, c.bottom);
        EXPECT_EQ(dd.ddPageStepPixels, c.step);
    }
}

TEST(DocDrawUtil, ABorderTakesItsWidthForEachStrokeAndGap)
{
    // The width given is one stroke's: a double border (stroke, gap, stroke)
    // is three wide, a raised or sunk one two, as the office suite lays them.
    const struct
    {
        // The width is per stroke, so 14 for a double border wants 42. The three styles without a
        // line have a width of 20 and still want 0, as visibility is tested before any width is
        // used.
        int style, width, want;
    } cases[] = {
        {DOCbsSINGLE, 20, 20},       {DOCbsTHICK, 20, 40},  {DOCbsDOUBLE, 14, 42},
        {DOCbsTRIPLE, 10, 50},       {DOCbsENGRAVE, 22, 44}, {DOCbsEMBOSS, 22, 44},
        {DOCbsOUTSET, 14, 28},       {DOCbsWAVY, 15, 15},   {DOCbsNONE, 20, 0},
        {DOCbsTABLE_NONE, 20, 0},    {DOCbsNIL, 20, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        BorderProperties bp{c.style, c.width, 0, 0};
        EXPECT_EQ(docBorderThickness(&bp), c.want);
    }
}
