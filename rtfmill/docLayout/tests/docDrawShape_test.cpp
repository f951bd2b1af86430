// Shapes: groups drawn child by child in their mapped places, flipped groups
// mirroring them, and the fill and line colours sent to the back end.
#include "docLayoutRecorder.h"

#include "Scrivel/docShape.h"

#include <gtest/gtest.h>

#include <climits>

using namespace layouttest;

namespace
{

// A failed ASSERT returns from this helper only, before the array is indexed with a negative
// number; the calling test runs on with the failure recorded.
void setProperty(DocShape* ds, const char* name, int32_t value)
{
    int n = docRtfLookupShapeProperty(name);
    ASSERT_GE(n, 0) << name;
    ds->dsProperties[n] = value;
}

// What the callbacks below record. A test passes its address as the through pointer, and they cast
// it back, so nothing else may be passed with these callbacks.
struct Shapes
{
    std::vector<std::pair<const DocShape*, Rect>> drawn;
    std::vector<std::array<int, 3>> colours;
    int failFor = -1; // the shape type whose drawing fails
};

// Records the shape before it reports a failure, so a shape that fails is still counted in drawn.
int recordShape(const Rect* r, int, const void* shape, DrawingContext*, void* through)
{
    Shapes* s = static_cast<Shapes*>(through);
    const DocShape* ds = static_cast<const DocShape*>(shape);
    s->drawn.push_back({ds, *r});
    return ds->dsShapeType == s->failFor ? -1 : 0;
}

int recordColour(DrawingContext*, void* through, int r, int g, int b)
{
    static_cast<Shapes*>(through)->colours.push_back({r, g, b});
    return 0;
}

// Sets just the two callbacks these tests look at. The context borrows the document, which the
// test frees itself after the last draw.
void shapeContext(DrawingContext* dc, DocBuffer* bd)
{
    docInitDrawingContext(dc);
    dc->dcDocument = bd;
    dc->dcDrawShape = recordShape;
    dc->dcSetColorRgb = recordColour;
}

// A group over 0..200 x 0..100 of its own with two rectangles: the left half
// of its top row and the right half of its bottom row.
DocShape* twoRectangles()
{
    // The children are made under the group, and the tests free the group alone.
    DocShape* group = docShapeNewChild(nullptr, SHPtyGROUP);
    setProperty(group, "groupRight", 200);
    setProperty(group, "groupBottom", 100);
    DocShape* a = docShapeNewChild(group, SHPtyRECTANGLE);
    // The left and top of this child are not set: the expected places rely on them being 0.
    setProperty(a, "relRight", 100);
    setProperty(a, "relBottom", 50);
    DocShape* b = docShapeNewChild(group, SHPtyTEXT_BOX);
    setProperty(b, "relLeft", 100);
    setProperty(b, "relTop", 50);
    setProperty(b, "relRight", 200);
    setProperty(b, "relBottom", 100);
    return group;
}

// Gives the corners as an array, which the EXPECT macros can compare and print.
std::array<int, 4> corners(const Rect& r)
{
    return {r.rectX0, r.rectY0, r.rectX1, r.rectY1};
}

} // namespace

// The rectangle is 2000 by 1000 for a group of 200 by 100, so one unit is 10 wide and 10 high. The
// first child's 0..100 by 0..50 lands on 1000..2000 by 500..1000. A horizontal flip mirrors x
// about the middle, 2000, so 1000 becomes 3000 and 2000 stays. The child's x0 is then greater than
// its x1, and that reversed order is what tells the back end about the mirroring.
TEST(DocDrawShape, AGroupDrawsItsChildrenInTheirMappedPlaces)
{
    DocBuffer* bd = docNewDocument();
    ASSERT_NE(bd, nullptr);
    struct Case
    {
        bool flipH, flipV;
        std::array<int, 4> a, b; // x0, y0, x1, y1 of each child
    } cases[] = {
        {false, false, {1000, 500, 2000, 1000}, {2000, 1000, 3000, 1500}},
        {true, false, {3000, 500, 2000, 1000}, {2000, 1000, 1000, 1500}},
        {false, true, {1000, 1500, 2000, 1000}, {2000, 1000, 3000, 500}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flipH);
        SCOPED_TRACE(c.flipV);
        // Built anew for each case, as the flips are stored in the group's own properties.
        DocShape* group = twoRectangles();
        setProperty(group, "fFlipH", c.flipH);
        setProperty(group, "fFlipV", c.flipV);
        Shapes s;
        DrawingContext dc;
        shapeContext(&dc, bd);
        Rect rect = {1000, 500, 3000, 1500};
        ASSERT_EQ(docDrawShapeItem(&rect, 0, group, &dc, &s), 0);
        // Has to stop the test on a wrong count, since the lines below index both entries.
        ASSERT_EQ(s.drawn.size(), 2u);
        EXPECT_EQ(s.drawn[0].first, group->dsChildren[0]);
        EXPECT_EQ(corners(s.drawn[0].second), c.a);
        EXPECT_EQ(corners(s.drawn[1].second), c.b);
        docShapeFree(group);
    }
    // A flipped shape keeps its rectangle: the back end flips it.
    DocShape* flipped = docShapeNewChild(nullptr, SHPtyRECTANGLE);
    setProperty(flipped, "fFlipH", 1);
    Shapes s;
    DrawingContext dc;
    shapeContext(&dc, bd);
    Rect rect = {1000, 500, 3000, 1500};
    ASSERT_EQ(docDrawShapeItem(&rect, 0, flipped, &dc, &s), 0);
    ASSERT_EQ(s.drawn.size(), 1u);
    // Contrast with the flipped group above: x0 stays less than x1 here, as the flip is to be read
    // from the shape's own property.
    EXPECT_EQ(corners(s.drawn[0].second), corners(rect));
    docShapeFree(flipped);
    docDocumentFree(bd);
}

TEST(DocDrawShape, AChildFarOutsideItsGroupStaysFarOut)
{
    // A group one unit wide whose child reaches 2e9 units to either side:
    // the child's edges stay at a quarter of the integer range, on the sides
    // it gives.
    DocBuffer* bd = docNewDocument();
    ASSERT_NE(bd, nullptr);
    DocShape* group = docShapeNewChild(nullptr, SHPtyGROUP);
    // One unit is 1000 wide in the rectangle below, so an edge at 2e9 units would map to 2e12, far
    // over the range of a 32-bit int.
    setProperty(group, "groupRight", 1);
    setProperty(group, "groupBottom", 1);
    DocShape* child = docShapeNewChild(group, SHPtyRECTANGLE);
    setProperty(child, "relLeft", -2000000000);
    setProperty(child, "relTop", -2000000000);
    setProperty(child, "relRight", 2000000000);
    setProperty(child, "relBottom", 2000000000);
    Shapes s;
    DrawingContext dc;
    shapeContext(&dc, bd);
    Rect rect = {0, 0, 1000, 1000};
    ASSERT_EQ(docDrawShapeItem(&rect, 0, group, &dc, &s), 0);
    ASSERT_EQ(s.drawn.size(), 1u);
    const int far = INT_MAX / 4;
    // The signs matter as much as the size: an edge that wrapped round could end up on the wrong
    // side.
    EXPECT_EQ(corners(s.drawn[0].second), (std::array<int, 4>{-far, -far, far, far}));
    docShapeFree(group);
    docDocumentFree(bd);
}

// The rectangle is the group's first child, so its failure comes while the text box is still to be
// drawn. Both must be recorded, and the -1 must still reach the caller.
TEST(DocDrawShape, AChildThatFailsLeavesTheOthersDrawn)
{
    DocBuffer* bd = docNewDocument();
    DocShape* group = twoRectangles();
    Shapes s;
    s.failFor = SHPtyRECTANGLE;
    DrawingContext dc;
    shapeContext(&dc, bd);
    Rect rect = {0, 0, 2000, 1000};
    EXPECT_EQ(docDrawShapeItem(&rect, 0, group, &dc, &s), -1);
    EXPECT_EQ(s.drawn.size(), 2u);
    docShapeFree(group);
    docDocumentFree(bd);
}

// Tells three outcomes apart: a colour is sent (result 0, drawn 1), there is nothing to draw
// (result 0, drawn 0), or the kind of fill or line is refused (result -1, drawn 0).
TEST(DocDrawShape, FillAndLineColoursReachTheBackEnd)
{
    DocBuffer* bd = docNewDocument();
    struct Case
    {
        const char* what;
        int filled, opacity, fillType;
        int result, drawn;
    } fills[] = {
        {"solid", 1, 65536, 0, 0, 1},    {"shaded", 1, 65536, 5, 0, 1},
        {"pattern", 1, 65536, 1, -1, 0}, {"unfilled", 0, 65536, 0, 0, 0},
        {"clear", 1, 0, 0, 0, 0},
    };
    for (const Case& c : fills)
    {
        SCOPED_TRACE(c.what);
        DocShape* ds = docShapeNewChild(nullptr, SHPtyRECTANGLE);
        setProperty(ds, "fFilled", c.filled);
        setProperty(ds, "fillOpacity", c.opacity);
        setProperty(ds, "fillType", c.fillType);
        // Only the red part is set, so reading the bytes in the opposite order would send blue and
        // fail the comparison with 255, 0, 0.
        setProperty(ds, "fillColor", 0x0000FF); // red in the lowest byte
        Shapes s;
        DrawingContext dc;
        shapeContext(&dc, bd);
        // Starts at a value no case expects, so a call that returns without setting it is noticed,
        // also when it fails.
        int drawn = -1;
        EXPECT_EQ(docDrawShapeSetFill(&drawn, ds, &dc, &s), c.result);
        EXPECT_EQ(drawn, c.drawn);
        // Stays empty unless the shape is drawn: a refused pattern or an unfilled shape must not
        // change the back end's colour.
        std::vector<std::array<int, 3>> want;
        if (c.drawn)
            want.push_back({255, 0, 0});
        EXPECT_EQ(s.colours, want);
        docShapeFree(ds);
    }
    struct Line
    {
        const char* what;
        int line, lineType;
        int result, drawn;
    } lines[] = {
        {"solid", 1, 0, 0, 1},
        {"pattern", 1, 1, -1, 0},
        {"none", 0, 0, 0, 0},
    };
    for (const Line& c : lines)
    {
        SCOPED_TRACE(c.what);
        DocShape* ds = docShapeNewChild(nullptr, SHPtyRECTANGLE);
        setProperty(ds, "fLine", c.line);
        setProperty(ds, "lineType", c.lineType);
        // Green is the middle byte, so this value reads the same in both byte orders; the order is
        // checked by the fill colour above.
        setProperty(ds, "lineColor", 0x00FF00);
        Shapes s;
        DrawingContext dc;
        shapeContext(&dc, bd);
        int drawn = -1;
        EXPECT_EQ(docDrawShapeSetLine(&drawn, ds, &dc, &s), c.result);
        EXPECT_EQ(drawn, c.drawn);
        std::vector<std::array<int, 3>> want;
        if (c.drawn)
            want.push_back({0, 255, 0});
        EXPECT_EQ(s.colours, want);
        docShapeFree(ds);
    }
    docDocumentFree(bd);
}

namespace
{
// Keeps the page with the shape's type, so a shape drawn on the wrong page, twice or out of order
// changes the list.
int recordShapePage(const Rect*, int page, const void* shape, DrawingContext*, void* through)
{
    auto* drawn = static_cast<std::vector<std::pair<int, int>>*>(through);
    drawn->push_back({page, static_cast<const DocShape*>(shape)->dsShapeType});
    return 0;
}
} // namespace

// Five shapes are anchored, on pages 1, 4, 7, 10 and 11 counted from 0. Pages without one lie
// between them, so the walk must both skip pages and stop in time for the next.
TEST(DocDrawShape, EveryPageOfALongDocumentDrawsTheShapesAnchoredOnIt)
{
    // Pages of plain paragraphs, some with a shape: the walk for a page's
    // shapes passes over the pages before it once.
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}}";
    std::vector<std::pair<int, int>> expected;
    for (int page = 0; page < 12; page++)
    {
        // The break goes before each page but the first, so twelve rounds give twelve pages and no
        // empty one at the end.
        if (page)
            rtf += "\\page ";
        for (int i = 0; i < 5; i++)
            rtf += "\\pard Words on page " + std::to_string(page + 1) + ".\\par";
        if (page % 3 == 1 || page == 11)
        {
            // The last page's shape has a type of its own, which tells it from the one on the page
            // just before.
            const int type = page == 11 ? 3 : 1;
            rtf += "\\pard Anchor{\\shp{\\*\\shpinst\\shpleft500\\shptop200\\shpright2500"
                   "\\shpbottom1200\\shpbxcolumn\\shpbypara{\\sp{\\sn shapeType}{\\sv " +
                   std::to_string(type) + "}}}}.\\par";
            expected.push_back({page, type});
        }
    }
    rtf += "}";
    DocBuffer* bd = readRtf(rtf);
    ASSERT_NE(bd, nullptr);
    DrawingData dd;
    drawingDataInit(&dd);
    dd.ddFontList = fontList();
    ASSERT_EQ(docLayoutDocument(bd, &dd), 0);
    // The expected page numbers hold only if the breaks alone divide the text, so the test ends
    // here on any other count.
    ASSERT_EQ(docLayoutPageCount(bd), 12);
    // From -1 all five shapes are expected; from 4 the one on page 1 drops out, and the shape on
    // the first page drawn must still appear.
    for (int first : {-1, 4})
    {
        SCOPED_TRACE(first);
        std::vector<std::pair<int, int>> drawn;
        DrawingContext dc;
        docInitDrawingContext(&dc);
        dc.dcDocument = bd;
        dc.dcDrawingData = &dd;
        dc.dcDrawShape = recordShapePage;
        dc.dcFirstPage = first;
        ASSERT_EQ(docDrawDocumentPages(bd, &drawn, &dc), 0);
        std::vector<std::pair<int, int>> want;
        for (const auto& e : expected)
            if (e.first >= first)
                want.push_back(e);
        EXPECT_EQ(drawn, want);
    }
    docDocumentFree(bd);
}
