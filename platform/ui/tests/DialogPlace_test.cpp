/*
 * Checks, from a table of sizes and rectangles, that a dialog is centred on the part of its parent
 * inside the screen area, then moved or shrunk to stay within that area.
 */
#include "platform/ui/DialogPlace.h"

#include <gtest/gtest.h>

using plat::ui::PlaceOverParent;

TEST(DialogPlace, CentredOverTheVisibleParentAndKeptOnTheScreen)
{
    const wxRect screen(0, 0, 1280, 1000);
    struct Case
    {
        const char* what;
        wxSize size;
        wxRect parent;
        wxRect area;
        wxRect placed;
    };
    // Half off the right edge, the parent shows x 1000 to 1280: its centre 1140 less 200 gives
    // 940, and 880 is the last x where 400 pixels fit. On the second screen the height counts only
    // to 1040, so y is (1040 - 300) / 2 = 370.
    const Case cases[] = {
        {"a maximised parent", {400, 300}, screen, screen, {440, 350, 400, 300}},
        {"a small parent", {400, 300}, {100, 100, 600, 500}, screen, {200, 200, 400, 300}},
        {"a parent half off the right edge", {400, 300}, {1000, 100, 800, 600}, screen, {880, 250, 400, 300}},
        {"a parent above the top edge", {400, 300}, {100, -400, 600, 500}, screen, {200, 0, 400, 300}},
        {"no parent", {400, 300}, {}, screen, {440, 350, 400, 300}},
        {"taller than the screen", {600, 1400}, screen, screen, {340, 0, 600, 1000}},
        {"on the second screen", {400, 300}, {1280, 0, 1920, 1080}, {1280, 0, 1920, 1040},
         {2040, 370, 400, 300}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxRect r = PlaceOverParent(c.size, c.parent, c.area);
        EXPECT_EQ(r, c.placed) << r.x << "," << r.y << " " << r.width << "x" << r.height;
        EXPECT_TRUE(c.area.Contains(r));
    }
}
