// Masked updates and copies of shading, cells, rows and sections, and the
// colour a shading fills with.
#include "Scrivel/docBuf.h"

#include <gtest/gtest.h>

namespace
{
// Builds a mask from a list of property numbers. The clear has to come before the first add
// because m is declared without a value. An empty list gives an empty mask, which the tests below
// use to reset their record of changes.
PropertyMask maskOf(std::initializer_list<int> props)
{
    PropertyMask m;
    propMaskClear(&m);
    for (int p : props)
        propMaskAdd(&m, p);
    return m;
}

TEST(ShadingColor, MixesBackgroundAndForegroundByTheLevel)
{
    DocBuffer* bd = docNewDocument();
    // Colour numbers index this table: 0 is black, 1 red and 2 blue. The cases show that 0 as a
    // background means no colour and mixes as white, while 0 as a foreground with a level above
    // zero mixes as black.
    bd->bdProperties.dpColors = {RGBColor{0, 0, 0}, RGBColor{255, 0, 0}, RGBColor{0, 0, 255}};
    struct Case
    {
        const char* name;
        int back, fore, level, pattern;
        // 1 means one plain colour fills the area, 0 that there is nothing to fill, and -1 that a
        // pattern rules out a single colour.
        int want; // 1, 0 or -1
        RGBColor rgb;
    } cases[] = {
        {"half of black on white", 0, 0, 5000, 0, 1, {127, 127, 127}},
        {"background alone", 1, 0, 0, 0, 1, {255, 0, 0}},
        {"foreground at a quarter over red", 1, 2, 2500, 0, 1, {191, 0, 63}},
        {"the whole foreground", 1, 2, 10000, 0, 1, {0, 0, 255}},
        {"no colour at all", 0, 0, 0, 0, 0, {0, 0, 0}},
        {"a foreground without a level counts for nothing", 0, 2, 0, 0, 0, {0, 0, 0}},
        {"a colour past the table is white", 7, 0, 0, 0, 0, {0, 0, 0}},
        {"hatched", 1, 2, 5000, 3, -1, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The pattern comes first here but last in Case, so the fields are passed by name and not
        // in the order of the table.
        ShadingProperties sp{c.pattern, c.back, c.fore, c.level};
        // No case expects 1, 2, 3, so a call that returns 1 without storing a colour fails the
        // comparison.
        RGBColor rgb{1, 2, 3};
        EXPECT_EQ(docShadingSolidColor(&rgb, &sp, bd), c.want);
        if (c.want == 1)
        {
            EXPECT_EQ(rgb.r, c.rgb.r);
            EXPECT_EQ(rgb.g, c.rgb.g);
            EXPECT_EQ(rgb.b, c.rgb.b);
        }
    }
    docDocumentFree(bd);
}

TEST(ShadingUpdate, FollowsTheLevelAndPatternItCopiesFirst)
{
    ShadingProperties from{0, 5, 6, 10000};
    ShadingProperties to;
    docShadingInit(&to);
    PropertyMask all = maskOf({SPprop_BACK_COLOR, SPprop_FORE_COLOR, SPprop_LEVEL, SPprop_PATTERN});
    PropertyMask changed = maskOf({});
    docShadingUpdate(&changed, &to, &all, &from, nullptr);
    // A solid fill of the whole foreground hides the background.
    EXPECT_EQ(to.spBackColor, 0);
    EXPECT_EQ(to.spForeColor, 6);
    // The background keeps the 0 it got from docShadingInit, so it must not be reported as changed
    // although the mask names it.
    EXPECT_FALSE(propMaskIsSet(&changed, SPprop_BACK_COLOR));
    EXPECT_TRUE(propMaskIsSet(&changed, SPprop_FORE_COLOR));
    EXPECT_TRUE(propMaskIsSet(&changed, SPprop_LEVEL));

    // Without level and pattern the foreground is dropped; colours are mapped.
    ShadingProperties plain{0, 2, 3, 0};
    // The map is indexed by the source's colour number: background 2 becomes 9. Foreground 3 would
    // become 8, but with level 0 it ends as 0.
    int map[] = {0, 0, 9, 8};
    // Starting afresh keeps foreground 6 of the first update from showing up in the second result.
    docShadingInit(&to);
    docShadingUpdate(nullptr, &to, &all, &plain, map);
    EXPECT_EQ(to.spBackColor, 9);
    EXPECT_EQ(to.spForeColor, 0);
}

TEST(CellAndRowProperties, MaskedUpdatesCopiesAndInsertedCells)
{
    CellProperties a;
    docCellPropertiesInit(&a);
    a.cpRightBoundaryTwips = 2000;
    a.cpTopBorder = BorderProperties{DOCbsDOUBLE, 20, 3, 0};
    a.cpShading = ShadingProperties{0, 2, 0, 0};
    a.cpValign = DOCvaBOTTOM;
    a.cpNoWrap = 1;
    a.cpNoShading = 1;

    // Only what the mask names goes over, and the changes say so.
    CellProperties b;
    docCellPropertiesInit(&b);
    // The cell mask names parts of the shading by their own CLprop numbers, so the background can
    // go over without the rest of the shading.
    PropertyMask mask = maskOf({CLprop_RIGHT_BOUNDARY, CLprop_SHADE_BACK_COLOR});
    PropertyMask changed = maskOf({});
    docCellPropertiesUpdate(&changed, &b, &mask, &a, nullptr);
    EXPECT_EQ(b.cpRightBoundaryTwips, 2000);
    EXPECT_EQ(b.cpShading.spBackColor, 2);
    EXPECT_EQ(b.cpTopBorder.bpStyle, 0);
    EXPECT_EQ(b.cpValign, DOCvaTOP);
    EXPECT_TRUE(propMaskIsSet(&changed, CLprop_RIGHT_BOUNDARY));
    EXPECT_TRUE(propMaskIsSet(&changed, CLprop_SHADE_BACK_COLOR));
    EXPECT_FALSE(propMaskIsSet(&changed, CLprop_TOP_BORDER));

    // A full copy maps colours and leaves out the no-wrap and no-shading flags.
    int map[] = {0, 0, 0, 7};
    // Border colour 3 maps to 7. This call takes no mask, so the border and alignment that the
    // update left alone now go over too.
    docCellPropertiesCopy(&b, &a, map);
    EXPECT_EQ(b.cpTopBorder.bpStyle, DOCbsDOUBLE);
    EXPECT_EQ(b.cpTopBorder.bpColor, 7);
    EXPECT_EQ(b.cpValign, DOCvaBOTTOM);
    EXPECT_EQ(b.cpNoWrap, 0);
    EXPECT_EQ(b.cpNoShading, 0);

    // Cells go in where they are asked for.
    RowProperties five, three;
    docRowPropertiesInit(&five);
    docRowPropertiesInit(&three);
    for (int i = 0; i < 5; i++)
    {
        a.cpRightBoundaryTwips = 1000 * (i + 1);
        // Position -1 appends. The same cell is changed and inserted again on each pass, so the
        // row has to hold its own copies.
        ASSERT_EQ(docRowPropertiesInsertCell(&five, -1, &a, nullptr), 0);
    }
    a.cpRightBoundaryTwips = 500;
    // Position 0 puts the cell in front and moves the others up, so the cell at 1000 is now at
    // index 1.
    ASSERT_EQ(docRowPropertiesInsertCell(&five, 0, &a, nullptr), 0);
    ASSERT_EQ(five.rpCells.size(), 6u);
    EXPECT_EQ(five.rpCells[0].cpRightBoundaryTwips, 500);
    EXPECT_EQ(five.rpCells[1].cpRightBoundaryTwips, 1000);
    // Dropping the cell at 5000 brings the row back to five: 500, 1000, 2000, 3000 and 4000.
    five.rpCells.pop_back();

    // A row of three cells copied onto one of five leaves three.
    for (int i = 0; i < 3; i++)
    {
        a.cpRightBoundaryTwips = 3000 * (i + 1);
        ASSERT_EQ(docRowPropertiesInsertCell(&three, -1, &a, nullptr), 0);
    }
    three.rpShading = ShadingProperties{0, 1, 0, 0};
    three.rpLeftCellSpacing = 40;
    three.rpWidthBefore = 300;
    three.rpWidthAfterUnit = TRautoTWIPS;
    three.rpBottomBorder = BorderProperties{DOCbsTRIPLE, 10, 0, 0};
    three.rpIsTableRow = 1;
    // With only the cells in the mask, the other values just set on the source row must stay
    // behind until the full copy further down.
    PropertyMask cells = maskOf({RPprop_CELLS});
    changed = maskOf({});
    ASSERT_EQ(docRowPropertiesUpdate(&changed, &five, &cells, &three, nullptr), 0);
    EXPECT_TRUE(propMaskIsSet(&changed, RPprop_CELLS));
    ASSERT_EQ(five.rpCells.size(), 3u);
    // The third cell was at 2000 before the update, so 9000 shows that cells kept in place are
    // overwritten as well as the surplus removed.
    EXPECT_EQ(five.rpCells[2].cpRightBoundaryTwips, 9000);
    EXPECT_EQ(five.rpWidthBefore, 0); // not in the mask

    ASSERT_EQ(docRowPropertiesCopy(&five, &three, nullptr), 0);
    EXPECT_EQ(five.rpShading.spBackColor, 1);
    EXPECT_EQ(five.rpLeftCellSpacing, 40);
    EXPECT_EQ(five.rpWidthBefore, 300);
    EXPECT_EQ(five.rpWidthAfterUnit, TRautoTWIPS);
    EXPECT_EQ(five.rpBottomBorder.bpStyle, DOCbsTRIPLE);
    EXPECT_EQ(five.rpIsTableRow, 1);

    // Copying a shorter row grows the target with copies of the cells.
    RowProperties empty;
    docRowPropertiesInit(&empty);
    changed = maskOf({});
    ASSERT_EQ(docRowPropertiesUpdate(&changed, &empty, &cells, &three, nullptr), 0);
    EXPECT_EQ(empty.rpCells.size(), 3u);
    EXPECT_TRUE(propMaskIsSet(&changed, RPprop_CELLS));
    // The bit set by the first update has to be cleared, or it would still be there after a second
    // one that changes nothing.
    changed = maskOf({});
    ASSERT_EQ(docRowPropertiesUpdate(&changed, &empty, &cells, &three, nullptr), 0);
    EXPECT_FALSE(propMaskIsSet(&changed, RPprop_CELLS)); // alike now
}

TEST(SectProperties, ACopyTakesEverything)
{
    SectProperties from, to;
    sectPropertiesInit(&from);
    sectPropertiesInit(&to);
    from.spGeometry.dgPageWideTwips = 11906;
    from.spColumnCount = 2;
    from.spFootnoteRestart = DOCnrPER_PAGE;
    from.spEndnoteNumberStyle = DOCnsUCLTR;
    // The target was initialised separately, and the copy takes neither a mask nor a colour map.
    // The checks sample a nested geometry value, a plain count and two note settings.
    EXPECT_EQ(sectPropertiesCopy(&to, &from), 0);
    EXPECT_EQ(to.spGeometry.dgPageWideTwips, 11906);
    EXPECT_EQ(to.spColumnCount, 2);
    EXPECT_EQ(to.spFootnoteRestart, DOCnrPER_PAGE);
    EXPECT_EQ(to.spEndnoteNumberStyle, DOCnsUCLTR);
}
} // namespace
