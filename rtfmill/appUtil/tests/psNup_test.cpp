// Placing pages on sheets: base transforms, turning, centring, grids of pages
// and the sheet's bounding box.
#include "appUtil/psPrintGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The expected numbers of a transform, where x' = xx*x + yx*y + x0 and y' = xy*x + yy*y + y0. So
// {s, 0, 0, -s, 0, 792} puts the top of the page, y = 0, at 792 points and lets y run down the
// sheet.
struct Xf
{
    double xx, xy, yx, yy, x0, y0;
};

void expectTransform(const AffineTransform& at, const Xf& x)
{
    EXPECT_NEAR(at.atXX, x.xx, 1e-9);
    EXPECT_NEAR(at.atXY, x.xy, 1e-9);
    EXPECT_NEAR(at.atYX, x.yx, 1e-9);
    EXPECT_NEAR(at.atYY, x.yy, 1e-9);
    EXPECT_NEAR(at.atX0, x.x0, 1e-9);
    EXPECT_NEAR(at.atY0, x.y0, 1e-9);
}

// Sets just the size; the margins stay as pageGeometryInit() leaves them, and the bounding boxes
// in the second test depend on them.
PageGeometry page(int w, int h)
{
    PageGeometry dg;
    pageGeometryInit(&dg);
    dg.dgPageWideTwips = w;
    dg.dgPageHighTwips = h;
    return dg;
}

const int letterW = 12240, letterH = 15840;
// Points per twip, 1/20: a letter page of 12240 by 15840 twips is 612 by 792 points.
const double s = 0.05;

struct Case
{
    const char* what;
    int pageW, pageH;
    int rows, cols, horizontal, scaleToFit, rotate90, center;
    // What the base transform decides, which can differ from rotate90: two up turns the page
    // unasked, and a page that fits only upright is not turned when asked.
    int turned;
    // In whole points. A5 on letter leaves 12240 - 8417 = 3823 twips; half of that is 95.575
    // points, cut to 95.
    int shiftX;
    std::vector<Xf> pages; // transforms of the pages printed first, in order
};
} // namespace

TEST(PsNup, PlacesPagesOnSheets)
{
    // The height is the tighter side: 15840 / 16834 is about 0.94, while the width alone would
    // allow 12240 / 11909, more than 1.
    const double a4Fit = s * letterH / 16834.0;
    // Turned, the page's width lies along half the sheet's height, 7920 twips. That gives a factor
    // of about 0.647, at which the page's height of 15840 takes some 10249 of the 12240 twips
    // across.
    const double twoUp = s * 7920.0 / letterW;
    // In the two up case the third page returns to the first cell, as it starts a new sheet. In
    // the 2x2 cases a cell is 306 by 396 points, so the second page moves by 396 down a column or
    // by 306 along a row.
    const Case cases[] = {
        {"letter on letter", letterW, letterH, 1, 1, 0, 0, 0, 0, 0, 0,
         {{s, 0, 0, -s, 0, 792}, {s, 0, 0, -s, 0, 792}}},
        {"A4 on letter runs over the bottom", 11909, 16834, 1, 1, 0, 0, 0, 0, 0, 0,
         {{s, 0, 0, -s, 0, 792}}},
        {"A4 on letter shrunk to fit", 11909, 16834, 1, 1, 0, 1, 0, 0, 0, 0,
         {{a4Fit, 0, 0, -a4Fit, 0, 792}}},
        {"two up, turned", letterW, letterH, 2, 1, 1, 1, 0, 0, 1, 0,
         {{0, twoUp, twoUp, 0, 0, 0}, {0, twoUp, twoUp, 0, 0, 396},
          {0, twoUp, twoUp, 0, 0, 0}, {0, twoUp, twoUp, 0, 0, 396},
          {0, twoUp, twoUp, 0, 0, 0}}},
        {"A5 centred", 8417, 11909, 1, 1, 0, 0, 0, 1, 0, 95, {{s, 0, 0, -s, 95, 792}}},
        {"turn asked, fits only upright", letterW, letterH, 1, 1, 0, 0, 1, 0, 0, 0,
         {{s, 0, 0, -s, 0, 792}}},
        {"turn asked, fits turned", 8417, 11909, 1, 1, 0, 0, 1, 0, 1, 0,
         {{0, s, s, 0, 0, s * (letterH - 8417)}}},
        {"2x2 column by column", 5000, 7000, 2, 2, 0, 0, 0, 0, 0, 0,
         {{s, 0, 0, -s, 0, 792}, {s, 0, 0, -s, 0, 396}, {s, 0, 0, -s, 306, 792},
          {s, 0, 0, -s, 306, 396}}},
        {"2x2 row by row", 5000, 7000, 2, 2, 1, 0, 0, 0, 0, 0,
         {{s, 0, 0, -s, 0, 792}, {s, 0, 0, -s, 306, 792}, {s, 0, 0, -s, 0, 396},
          {s, 0, 0, -s, 306, 396}}},
        {"2x2 ignores turn and centring", 5000, 7000, 2, 2, 1, 0, 1, 1, 0, 0,
         {{s, 0, 0, -s, 0, 792}, {s, 0, 0, -s, 306, 792}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PrintGeometry pg;
        printGeometryInit(&pg);
        pg.pgSheetGeometry.dgPageWideTwips = letterW;
        pg.pgSheetGeometry.dgPageHighTwips = letterH;
        pg.pgGridRows = c.rows;
        pg.pgGridCols = c.cols;
        pg.pgGridHorizontal = c.horizontal;
        pg.pgScaleToFit = c.scaleToFit;
        pg.pgRotatePage90 = c.rotate90;
        pg.pgCenterPageHorizontally = c.center;
        PageGeometry dg = page(c.pageW, c.pageH);

        AffineTransform base;
        // Starts at a value that is neither answer, so a result left unset cannot pass.
        int turned = -1;
        EXPECT_EQ(utilNupBaseTransform(&base, &turned, &pg, &dg, s), 0);
        EXPECT_EQ(turned, c.turned);
        NupSchedule ns;
        utilNupScheduleInit(&ns);
        // Needs the transform and the turn from the call before it, made for the same grid, sheet
        // and page.
        ASSERT_EQ(utilNupSchedule(&ns, turned, &base, &pg, s, &dg), 0);
        EXPECT_EQ(ns.nsNup, c.rows * c.cols);
        EXPECT_EQ(ns.nsShiftX, c.shiftX);
        for (size_t i = 0; i < c.pages.size(); i++)
        {
            SCOPED_TRACE(i);
            AffineTransform at;
            utilNupPageTransform(&at, &ns, static_cast<int>(i));
            expectTransform(at, c.pages[i]);
        }
        utilNupScheduleClean(&ns);
    }
}

TEST(PsNup, FitsAndRebuildsAndBoundsTheSheet)
{
    PrintGeometry pg;
    printGeometryInit(&pg);
    int upright, turned;
    PageGeometry a4 = page(11909, 16834), a5 = page(8417, 11909);
    // Returns 1 when the page fits neither way: A4 is 16834 twips high, more than the sheet's
    // 15840 or 12240. A5 fits both ways, as its longer side of 11909 is still below 12240.
    EXPECT_EQ(utilNupFits(&upright, &turned, &pg, &a4), 1);
    EXPECT_EQ(upright + turned, 0);
    EXPECT_EQ(utilNupFits(&upright, &turned, &pg, &a5), 0);
    EXPECT_EQ(upright, 1);
    EXPECT_EQ(turned, 1);

    // Two up: the bounding box covers the text areas of both cells.
    pg.pgGridRows = 2;
    pg.pgGridHorizontal = 1;
    pg.pgScaleToFit = 1;
    PageGeometry letter = page(letterW, letterH);
    AffineTransform base;
    int turn;
    utilNupBaseTransform(&base, &turn, &pg, &letter, s);
    NupSchedule ns;
    utilNupScheduleInit(&ns);
    ASSERT_EQ(utilNupSchedule(&ns, turn, &base, &pg, s, &letter), 0);
    Rect r;
    utilNupSheetBBox(&r, &ns, &letter, 0, 0);
    EXPECT_EQ(r.rectX0, 46);  // 1440 twips of top margin, turned
    EXPECT_EQ(r.rectY0, 58);  // 1800 of left margin in the lower cell
    // The text ends at 15840 - 1440 = 14400 twips, which at the two up scale of about 0.03235 is
    // 465.9 points. The expected edges are cut to whole points, not rounded.
    EXPECT_EQ(r.rectX1, 465);
    EXPECT_EQ(r.rectY1, 733); // 10440 in the upper cell, 396 points up
    // With the last two arguments set the box reaches out beyond the text, so its left edge drops
    // from 46 to 23.
    utilNupSheetBBox(&r, &ns, &letter, 1, 1);
    EXPECT_EQ(r.rectX0, 23); // the header at 720 twips

    // Back to one page per sheet: the cells are kept but not used.
    pg.pgGridRows = 1;
    // The transform and the turn still belong to the two up grid and must be made anew before the
    // schedule is rebuilt.
    utilNupBaseTransform(&base, &turn, &pg, &letter, s);
    ASSERT_EQ(utilNupSchedule(&ns, turn, &base, &pg, s, &letter), 0);
    EXPECT_EQ(ns.nsNup, 1);
    AffineTransform at;
    // With one page to a sheet, page 3 must land where page 0 does, whatever cells the schedule
    // still holds.
    utilNupPageTransform(&at, &ns, 3);
    expectTransform(at, {s, 0, 0, -s, 0, 792});
    utilNupSheetBBox(&r, &ns, &letter, 0, 0);
    // Upright at 0.05 points per twip: 1800 and 10440 twips across give 90 and 522, and 1440 and
    // 14400 down from 792 give 720 and 72.
    EXPECT_EQ(r.rectX0, 90);
    EXPECT_EQ(r.rectY0, 72);
    EXPECT_EQ(r.rectX1, 522);
    EXPECT_EQ(r.rectY1, 720);
    utilNupScheduleClean(&ns);

    // A grid of no rows is taken as one row rather than dividing by zero.
    pg.pgGridRows = 0;
    EXPECT_EQ(utilNupFits(&upright, &turned, &pg, &letter), 0);
}
