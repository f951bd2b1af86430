// The ruler's geometry and its mouse rules at 96 pixels per inch.
#include <gtest/gtest.h>

#include "folivo/editor/frame/RulerModel.h"

using namespace editor;

namespace
{
// A ruler over a 700-pixel view: text width 13040 - 700 twips.
RulerModel Ruler()
{
    RulerModel r(96);
    r.Initialise(700, 400);
    return r;
}
int Px(const RulerModel& r, int twips)
{
    return r.TwipsToPixels(twips);
}
} // namespace

TEST(RulerModel, ConversionsAndSnapping)
{
    const RulerModel r = Ruler();
    EXPECT_EQ(r.TwipsToPixels(1440), 96);
    EXPECT_EQ(r.PixelsToTwips(96), 1440);
    struct Case
    {
        int twips, snapped;
    } cases[] = {{0, 0}, {70, 0}, {71, 142}, {142, 142}, {212, 142}, {213, 284}, {-10, 0}, {1000, 994}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(r.Snap(c.twips), c.snapped);
    }
}

TEST(RulerModel, GeometryIsTheViewsOwnAndNumbersEndWithA4)
{
    const RulerModel r = Ruler();
    EXPECT_EQ(r.TextWidth(), 13040 - 700);
    EXPECT_EQ(r.RightIndent().position, r.TextWidth());
    EXPECT_EQ(r.LeftIndent().position, 0);
    const auto numbers = r.Numbers();
    ASSERT_GE(numbers.size(), 21u);
    EXPECT_EQ(numbers[0].second, L"1");
    EXPECT_EQ(numbers[1].second, L"2");
    // The 21st centimetre is the first at 760 pixels or more.
    EXPECT_EQ(numbers[19].second, L"20");
    EXPECT_EQ(numbers[20].second, L"A4");
    EXPECT_LT(Px(r, numbers[19].first), 760);
    for (const auto& n : numbers)
        EXPECT_LT(n.first, r.PageExtent());
}

// Maximised or restored, the view's new width lays the page out again.
TEST(RulerModel, ANewViewWidthLaysThePageOutAgain)
{
    RulerModel r = Ruler();
    r.Relayout(1000);
    EXPECT_EQ(r.TextWidth(), 13040 - 1000);
    EXPECT_EQ(r.RightIndent().position, r.TextWidth()) << "an indent at the end stays there";
    r.Relayout(700);
    EXPECT_EQ(r.TextWidth(), 13040 - 700);
    EXPECT_EQ(r.RightIndent().position, r.TextWidth());
    EXPECT_EQ(r.Numbers(), Ruler().Numbers());
    RulerModel before;
    before.Relayout(900);
    EXPECT_FALSE(before.Initialised()) << "nothing to lay out before the first update";
}

TEST(RulerModel, TabStopsAddMoveRemoveAndStopAtThirtyTwo)
{
    RulerModel r = Ruler();
    EXPECT_EQ(r.DefaultTabTicks().front(), 720);
    // A click on an empty place adds a stop at the snapped position.
    ASSERT_TRUE(r.MouseDown(Px(r, 1000), 3));
    r.MouseUp(Px(r, 1000), 3);
    ASSERT_EQ(r.TabStops(), std::vector<int>{994});
    EXPECT_EQ(r.DefaultTabTicks().front(), 1440);
    // Dragged off the ruler it goes.
    ASSERT_TRUE(r.MouseDown(Px(r, 994) + 2, 10));
    EXPECT_EQ(r.Tracking(), RulerPart::Tab);
    r.MouseMove(Px(r, 994) + 2, 60);
    r.MouseUp(Px(r, 994) + 2, 60);
    EXPECT_TRUE(r.TabStops().empty());
    // Thirty-two stops; the next click adds none.
    for (int i = 1; i <= 32; ++i)
    {
        const int x = Px(r, i * 284);
        ASSERT_TRUE(r.MouseDown(x, 3)) << i;
        r.MouseUp(x, 3);
    }
    EXPECT_EQ(r.TabStops().size(), 32u);
    EXPECT_FALSE(r.MouseDown(Px(r, 33 * 284 + 100), 3));
    EXPECT_EQ(r.TabStops().size(), 32u);
}

TEST(RulerModel, IndentMarkersStayWithinTheirBounds)
{
    RulerModel r = Ruler();
    // The box drags the first-line indent along.
    const auto box = r.MarkerRect(r.LeftIndent());
    ASSERT_TRUE(r.MouseDown(box.x + 4, box.y + 2));
    EXPECT_EQ(r.Tracking(), RulerPart::LeftBox);
    r.MouseUp(Px(r, 1420), box.y + 2);
    EXPECT_EQ(r.LeftIndent().position, 1420);
    EXPECT_EQ(r.FirstLineIndent().position, 1420);
    // The triangle moves the left indent alone.
    const auto tri = r.LeftTriangleRect();
    ASSERT_TRUE(r.MouseDown(tri.x + 4, tri.y + 6));
    EXPECT_EQ(r.Tracking(), RulerPart::LeftTriangle);
    r.MouseUp(Px(r, 2840), tri.y + 6);
    EXPECT_EQ(r.LeftIndent().position, 2840);
    EXPECT_EQ(r.FirstLineIndent().position, 1420);
    // The right indent stops at the larger left indent.
    const auto right = r.MarkerRect(r.RightIndent());
    ASSERT_TRUE(r.MouseDown(right.x + 4, right.y + 4));
    EXPECT_EQ(r.Tracking(), RulerPart::Right);
    r.MouseUp(0, right.y + 4);
    EXPECT_EQ(r.RightIndent().position, 2840);
    // And the left indent does not pass the right one.
    ASSERT_TRUE(r.MouseDown(Px(r, 2840), r.LeftTriangleRect().y + 1)); // both stand at 2840: the left is hit first
    EXPECT_EQ(r.Tracking(), RulerPart::LeftTriangle);
    r.MouseUp(Px(r, r.PageExtent()) + 50, 10);
    EXPECT_EQ(r.LeftIndent().position, 2840);
}
