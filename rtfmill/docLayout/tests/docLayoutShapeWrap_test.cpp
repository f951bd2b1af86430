// Text around floating shapes: on both sides of a shape or on the side its
// wrapping asks for, below a shape it may not stand beside, beside shapes
// anchored in earlier paragraphs, and shapes placed in their own column.
#include "docLayoutRecorder.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace
{

const char* const rtfHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\n";

// The body of a letter page with the default margins, in twips.
const int columnLeft = 1800, columnRight = 12240 - 1800, pageTop = 1440;
// The wrap distance the shapes keep to the text at their sides: 0.125 inch.
const int distance = 180;

// A rectangle shape; where is its anchors and wrapping (\shpbx.., \shpwr..).
std::string shape(int left, int top, int width, int height, const std::string& where,
                  const std::string& properties = "")
{
    return "{\\shp{\\*\\shpinst\\shpleft" + std::to_string(left) + "\\shptop" +
           std::to_string(top) + "\\shpright" + std::to_string(left + width) + "\\shpbottom" +
           std::to_string(top + height) + where +
           "{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn dxWrapDistLeft}{\\sv 114300}}"
           "{\\sp{\\sn dxWrapDistRight}{\\sv 114300}}" +
           properties + "}}";
}

std::string words(int count)
{
    std::string s;
    for (int i = 0; i < count; i++)
        s += "word" + std::to_string(i % 10) + " ";
    return s;
}

std::vector<RecordedLine> bodyLines(const Recorder& r)
{
    std::vector<RecordedLine> out;
    for (const RecordedLine& rl : r.lines)
        if (rl.page == 0 && rl.kind == DOCinBODY)
            out.push_back(rl);
    return out;
}

// The room between two words of a line that stands in no shape's way.
const int wordGap = 400;

} // namespace

TEST(DocLayoutShapeWrap, TextTakesTheSidesOfAShapeThatItsWrappingAllows)
{
    // A shape 2 inches wide and 1 inch high in the middle of the column,
    // square wrapping: \shpwrk0 puts text on both sides of it (each line in
    // two pieces), 1 on its left only, 2 on its right only, 3 on the wider
    // side (the left here). A justified line fills each of its pieces.
    struct Case
    {
        int side;
        bool justified;
        bool left, right; // where the lines beside the shape have text
    };
    const Case cases[] = {
        {0, false, true, true},  {0, true, true, true},   {1, false, true, false},
        {2, false, false, true}, {3, false, true, false},
    };
    const int shapeLeft = columnLeft + 3240, shapeRight = shapeLeft + 2880;
    const int shapeBottom = pageTop + 1440;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("side " + std::to_string(c.side) + (c.justified ? " justified" : ""));
        LaidDocument l;
        l.bd = readRtf(
            std::string(rtfHead) + "\\pard" + (c.justified ? "\\qj " : " ") +
            shape(3240, 0, 2880, 1440,
                  "\\shpwr2\\shpwrk" + std::to_string(c.side) + "\\shpbxcolumn\\shpbypara") +
            words(200) + "\\par}");
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        std::vector<RecordedLine> lines = bodyLines(l.r);
        ASSERT_GE(lines.size(), 10u);
        lines.pop_back(); // the paragraph's last line may end anywhere
        int beside = 0;
        for (const RecordedLine& line : lines)
        {
            SCOPED_TRACE(line.y);
            if (line.y >= shapeBottom)
            {
                EXPECT_EQ(line.x0, columnLeft);
                EXPECT_GT(line.x1, columnRight - 600);
                EXPECT_LT(line.gapX1 - line.gapX0, wordGap);
                continue;
            }
            beside++;
            if (c.left)
                EXPECT_EQ(line.x0, columnLeft);
            else
                EXPECT_GE(line.x0, shapeRight + distance);
            if (c.right)
                EXPECT_GT(line.x1, columnRight - 600);
            else
                EXPECT_LE(line.x1, shapeLeft - distance);
            if (c.left && c.right)
            {
                EXPECT_LE(line.gapX0, shapeLeft - distance);
                EXPECT_GE(line.gapX1, shapeRight + distance);
            }
            if (c.justified)
            {
                EXPECT_GE(line.gapX0, shapeLeft - distance - 20);
                EXPECT_GE(line.x1, columnRight - 20);
            }
        }
        EXPECT_GE(beside, 3);
    }
}

TEST(DocLayoutShapeWrap, AShapeThatGivesNoWrapDistanceKeepsTheDefaultOne)
{
    // A text box that names no wrap distance: the text on either side of it
    // keeps 114305 EMU (180 twips) from its sides, none above and below.
    const int shapeLeft = columnLeft + 3240, shapeRight = shapeLeft + 2880;
    LaidDocument l;
    l.bd = readRtf(std::string(rtfHead) +
                   "\\pard {\\shp{\\*\\shpinst\\shpleft3240\\shptop0\\shpright6120"
                   "\\shpbottom1440\\shpwr2\\shpwrk0\\shpbxcolumn\\shpbypara"
                   "{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt Box\\par}}}" +
                   words(200) + "\\par}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    int beside = 0;
    for (const RecordedLine& line : bodyLines(l.r))
    {
        if (line.y >= pageTop + 1440)
            continue;
        SCOPED_TRACE(line.y);
        beside++;
        EXPECT_LE(line.gapX0, shapeLeft - distance);
        EXPECT_GE(line.gapX1, shapeRight + distance);
    }
    EXPECT_GE(beside, 3);
}

TEST(DocLayoutShapeWrap, AShapeReachingFarOutOfTheSheetStillKeepsTheTextClear)
{
    // Edges near the ends of the 32-bit range: a shape that reaches far past
    // both sides of the column leaves the text no side, one that reaches far
    // above and below it keeps the text off its sides on the whole page.
    const int far = 2147483000;
    const struct
    {
        const char* what;
        int left, top, right, bottom;
        bool besideOnly; // the lines beside it go round it, else below it
    } cases[] = {
        {"wide", -far, 0, far, 1440, false},
        {"tall", 3240, -far, 6120, far, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LaidDocument l;
        l.bd = readRtf(std::string(rtfHead) + "\\pard {\\shp{\\*\\shpinst\\shpleft" +
                       std::to_string(c.left) + "\\shptop" + std::to_string(c.top) +
                       "\\shpright" + std::to_string(c.right) + "\\shpbottom" +
                       std::to_string(c.bottom) +
                       "\\shpwr2\\shpwrk0\\shpbxcolumn\\shpbypara{\\sp{\\sn shapeType}{\\sv 1}}}}" +
                       words(100) + "\\par}");
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        std::vector<RecordedLine> lines = bodyLines(l.r);
        ASSERT_GE(lines.size(), 3u);
        lines.pop_back();
        for (const RecordedLine& line : lines)
        {
            SCOPED_TRACE(line.y);
            if (c.besideOnly)
            {
                EXPECT_LE(line.gapX0, columnLeft + 3240 - distance);
                EXPECT_GE(line.gapX1, columnLeft + 6120 + distance);
            }
            else
                EXPECT_GE(line.y, pageTop + 1440);
        }
    }
}

TEST(DocLayoutShapeWrap, LinesGoBelowAShapeThatLeavesThemNoSide)
{
    // Top-and-bottom wrapping keeps text off both sides of the shape, lower
    // in the paragraph too; so does square wrapping when the shape leaves
    // too little room on each side. The lines go on below it (and its wrap
    // distance below), at the full width.
    struct Case
    {
        const char* what;
        int left, top, width;
        std::string properties;
    };
    const Case cases[] = {
        {"\\shpwr1", 0, 0, 2880, ""},
        {"\\shpwr1", 3240, 720, 2880, "{\\sp{\\sn dyWrapDistBottom}{\\sv 127000}}"},
        {"\\shpwr2", 400, 0, 7840, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.top));
        LaidDocument l;
        l.bd = readRtf(std::string(rtfHead) + "\\pard " +
                       shape(c.left, c.top, c.width, 1440,
                             std::string(c.what) + "\\shpbxcolumn\\shpbypara", c.properties) +
                       words(200) + "\\par}");
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        std::vector<RecordedLine> lines = bodyLines(l.r);
        ASSERT_GE(lines.size(), 10u);
        const int shapeTop = pageTop + c.top;
        const int below = shapeTop + 1440 + (c.properties.empty() ? 0 : 200);
        bool any = false;
        for (size_t n = 0; n + 1 < lines.size(); n++)
        {
            const RecordedLine& line = lines[n];
            SCOPED_TRACE(line.y);
            EXPECT_TRUE(line.y + 240 <= shapeTop || line.y >= below);
            any = any || line.y == below;
            EXPECT_EQ(line.x0, columnLeft);
            EXPECT_GT(line.x1, columnRight - 600);
            EXPECT_LT(line.gapX1 - line.gapX0, wordGap);
        }
        EXPECT_TRUE(any) << "a line starts right below the shape";
    }
}

TEST(DocLayoutShapeWrap, AShapeKeepsTheNextParagraphsAside)
{
    // A shape 2 inches square at the left of the column, anchored in a
    // one-line paragraph: the lines of the next paragraph beside it start
    // right of it, whether it hangs from its paragraph, the page or the
    // margin; below it they start at the column's left edge again.
    struct Case
    {
        const char* where;
        int top;     // as the shape gives it
        int pageTop; // where that puts it on the page
    };
    const Case cases[] = {
        {"\\shpbypara", 0, pageTop},
        {"\\shpbypage", 2160, 2160},
        {"\\shpbymargin", 720, pageTop + 720},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        LaidDocument l;
        l.bd = readRtf(std::string(rtfHead) + "\\pard " +
                       shape(0, c.top, 2880, 2880, std::string("\\shpwr2\\shpbxcolumn") + c.where) +
                       "Anchor.\\par\\pard " + words(300) + "\\par}");
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        std::vector<RecordedLine> lines = bodyLines(l.r);
        ASSERT_GE(lines.size(), 20u);
        int beside = 0;
        for (size_t n = 1; n + 1 < lines.size(); n++)
        {
            const RecordedLine& line = lines[n];
            SCOPED_TRACE(line.y);
            if (line.y + 240 > c.pageTop && line.y < c.pageTop + 2880)
            {
                beside++;
                EXPECT_GE(line.x0, columnLeft + 2880 + distance);
            }
            else
                EXPECT_EQ(line.x0, columnLeft);
            EXPECT_GT(line.x1, columnRight - 600);
        }
        EXPECT_GE(beside, 8);
    }
}

TEST(DocLayoutShapeWrap, AShapePlacedFromTheColumnStandsInTheColumnOfItsAnchor)
{
    // Two columns of 3960 twips with 720 between them, a shape anchored in a
    // paragraph that a column break sends to the second column (written as
    // the office suite writes it): placed from the column, it stands at the
    // left of the second column and the text there wraps beside it; placed
    // from the margin, it stands at the page's left margin, away from the
    // text of the second column.
    struct Case
    {
        const char* where;
        bool inSecondColumn;
    };
    const Case cases[] = {{"\\shpbxcolumn", true}, {"\\shpbxmargin", false}};
    const int secondColumn = columnLeft + 3960 + 720;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        LaidDocument l;
        l.bd = readRtf(std::string(rtfHead) +
                       "\\sectd\\cols2\\colsx720\\pard First column.\\par \\column\\pard " +
                       shape(0, 0, 1440, 1440, std::string("\\shpwr2") + c.where + "\\shpbypara") +
                       words(100) + "\\par}");
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        const int shapeLeft = c.inSecondColumn ? secondColumn : columnLeft;
        std::string want = "  shape " + std::to_string(shapeLeft) + ".." +
                           std::to_string(shapeLeft + 1440) + " " + std::to_string(pageTop) + ".." +
                           std::to_string(pageTop + 1440) + " on page 1\n";
        EXPECT_NE(l.r.listing.str().find(want), std::string::npos) << want << l.r.listing.str();
        int beside = 0;
        for (const RecordedLine& line : bodyLines(l.r))
        {
            SCOPED_TRACE(line.text);
            if (line.x0 < secondColumn - 100 || line.y >= pageTop + 1440 || line.x1 == line.x0)
                continue;
            beside++;
            if (c.inSecondColumn)
                EXPECT_GE(line.x0, secondColumn + 1440 + distance);
            else
                EXPECT_EQ(line.x0, secondColumn);
        }
        EXPECT_GE(beside, 3);
    }
}

TEST(DocLayoutShapeWrap, AShapePlacedFromThePageKeepsTheParagraphsAboveItsOwnAside)
{
    // A shape 2 inches wide and 1 inch high at the right of the column,
    // anchored in the third paragraph. Placed from the page at the top of
    // the text area, it stands beside the first paragraph, whose lines there
    // end left of it; one that moves with its paragraph leaves the first
    // paragraph alone.
    struct Case
    {
        const char* where;
        int top;
        bool firstBeside;
    };
    const Case cases[] = {{"\\shpbypage", pageTop, true}, {"\\shpbypara", 0, false}};
    const int shapeLeft = columnLeft + 5760;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        LaidDocument l;
        l.bd = readRtf(std::string(rtfHead) + "\\margl1800\\margr1800\\margt1440\\pard P1 " +
                       words(80) + "\\par\\pard P2 " + words(80) + "\\par\\pard P3 " +
                       shape(5760, c.top, 2880, 1440,
                             std::string("\\shpwr2\\shpbxcolumn") + c.where) +
                       words(80) + "\\par}");
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        int beside = 0;
        for (const RecordedLine& line : bodyLines(l.r))
        {
            if (line.text.rfind("P2", 0) == 0)
                break;
            SCOPED_TRACE(line.y);
            if (line.y >= pageTop + 1440)
                continue;
            beside++;
            if (c.firstBeside)
            {
                EXPECT_LE(line.x1, shapeLeft - distance);
            }
            else
            {
                EXPECT_GT(line.x1, shapeLeft);
            }
        }
        EXPECT_GE(beside, 5);
    }
}

TEST(DocLayoutShapeWrap, TightWrappingFollowsThePolygonOfAPicture)
{
    // A shape 2 inches square at the left of the column, wrapped tight to a
    // polygon that is the lower left half of its rectangle. Beside a picture
    // each line starts right of the polygon where the line runs, further
    // right the lower it stands; a drawn rectangle keeps its own outline.
    // Below the shape the lines start at the column's edge.
    const std::string png = "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c"
                            "49444154789c636868f80f000383020000a5fb890000000049454e44ae426082";
    struct Case
    {
        int shapeType;
        bool followsPolygon;
    };
    const Case cases[] = {{75, true}, {1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shapeType);
        std::string picture =
            c.shapeType == 75 ? "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw1\\pich1\\picwgoal2880"
                                "\\pichgoal2880 " +
                                    png + "}}}"
                              : "";
        LaidDocument l;
        l.bd = readRtf(std::string(rtfHead) + "\\margl1800\\margr1800\\margt1440\\pard " +
                       "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2880\\shpbottom2880"
                       "\\shpbxcolumn\\shpbypara\\shpwr4\\shpwrk0{\\sp{\\sn shapeType}{\\sv " +
                       std::to_string(c.shapeType) +
                       "}}{\\sp{\\sn dxWrapDistLeft}{\\sv 114300}}"
                       "{\\sp{\\sn dxWrapDistRight}{\\sv 114300}}"
                       "{\\sp{\\sn pWrapPolygonVertices}{\\sv 8;3;(0,0);(0,21600);(21600,21600)}}" +
                       picture + "}}" + words(200) + "\\par}");
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        int beside = 0;
        for (const RecordedLine& line : bodyLines(l.r))
        {
            SCOPED_TRACE(line.y);
            int down = line.y - pageTop;
            if (down >= 2880)
            {
                EXPECT_EQ(line.x0, columnLeft);
                continue;
            }
            beside++;
            if (c.followsPolygon)
            {
                // The polygon's right edge within the line's height.
                EXPECT_GE(line.x0, columnLeft + down + distance);
                EXPECT_LE(line.x0, columnLeft + std::min(down + 400, 2880) + distance);
            }
            else
            {
                EXPECT_EQ(line.x0, columnLeft + 2880 + distance);
            }
        }
        EXPECT_GE(beside, 8);
    }
}

TEST(DocLayoutShapeWrap, AShapeAtThePageFootRisesToTheSheetsEdgeAndKeepsItsParagraph)
{
    // A paragraph whose first line fits at the page's foot, with a shape
    // 1.5 inch high the text goes beside: as in the office suite the
    // paragraph starts there, and its shape rises until it ends at the
    // bottom of the sheet rather than moving the paragraph on.
    std::string rtf = rtfHead;
    for (int i = 1; i <= 43; i++)
        rtf += "\\pard Line " + std::to_string(i) + ".\\par\n";
    rtf += "\\pard Anchor " + shape(6480, 0, 2880, 2160, "\\shpwr2\\shpbxcolumn\\shpbypara") +
           words(60) + "\\par}";
    LaidDocument l;
    l.bd = readRtf(rtf);
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    std::vector<RecordedLine> lines = bodyLines(l.r);
    ASSERT_FALSE(lines.empty());
    const RecordedLine& last = lines.back();
    EXPECT_EQ(last.text.substr(0, 6), "Anchor") << "the paragraph starts on page 1";
    EXPECT_GT(last.y + 2160, 15840) << "the shape would pass the sheet's edge";
    const std::string sheetEdge = std::to_string(15840 - 2160) + "..15840 on page 1";
    EXPECT_NE(l.r.listing.str().find(sheetEdge), std::string::npos) << l.r.listing.str();
}
