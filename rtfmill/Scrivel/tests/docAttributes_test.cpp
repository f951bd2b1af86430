// Attribute changes over particules, the colour table's allocation, and style
// copies that carry only the paragraph properties a style sets.
#include "scrivelTestUtil.h"

#include <gtest/gtest.h>

using namespace scriveltest;

namespace
{
// Checks how colours, text attributes, paragraph properties and styles are changed. Most documents
// come from short RTF strings through readRtf; the rest is built directly in memory. Two ideas
// recur: a mask selects which properties an update may touch, and a second mask reports which ones
// really changed. Several tests therefore repeat the same update and expect an empty report the
// second time. Each document that is read is freed at the end of its test.
TEST(DocumentColor, FindsOrAddsAndKeepsEntryZeroForAutomatic)
{
    DocumentProperties dp;
    docDocumentPropertiesInit(&dp);
    RGBColor blue{0, 0, 255}, red{255, 0, 0}, black{0, 0, 0};
    EXPECT_EQ(docAllocateDocumentColor(&dp, &blue), 1);
    ASSERT_EQ(dp.dpColors.size(), 2u);
    EXPECT_EQ(docAllocateDocumentColor(&dp, &red), 2);
    EXPECT_EQ(docAllocateDocumentColor(&dp, &blue), 1);
    // Black is a colour of its own, not the automatic entry 0.
    EXPECT_EQ(docAllocateDocumentColor(&dp, &black), 3);
    EXPECT_EQ(dp.dpColors.size(), 4u);
    // Fills the table to 256 entries, the size at which a new colour is refused. Red is still
    // found at 2 afterwards, so a full table must be searched before the call gives up.
    while (dp.dpColors.size() < 256)
        dp.dpColors.push_back(RGBColor{1, 2, 3});
    RGBColor green{0, 255, 0};
    EXPECT_EQ(docAllocateDocumentColor(&dp, &green), -1);
    EXPECT_EQ(docAllocateDocumentColor(&dp, &red), 2);
    docDocumentPropertiesClean(&dp);

    // A table read from a document is searched too.
    DocBuffer* bd = readRtf("{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}x\\par}");
    ASSERT_TRUE(bd);
    EXPECT_EQ(docAllocateDocumentColor(&bd->bdProperties, &blue), 1);
    docDocumentFree(bd);
}

TEST(ParticuleAttributes, ChangeTheRangeByTheMask)
{
    // The italic group splits the paragraph into three particules: one, two and three. The change
    // covers the first two, so the third shows that the range is respected.
    DocBuffer* bd = readRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 one{\\i two}three\\par}");
    ASSERT_TRUE(bd);
    DocumentPosition first;
    ASSERT_EQ(docItemStartPosition(&first, &bd->bdItem), 0);
    DocTreeItem* para = first.dpBi;
    ASSERT_EQ(para->biParaParticules.size(), 3u);
    TextAttribute bold;
    textAttributeInit(&bold);
    bold.taFontIsBold = 1;
    // The size is set in the new attribute but left out of the mask, so the text must keep the 20
    // half points that \fs20 gave it.
    bold.taFontSizeHalfPoints = 48;
    PropertyMask mask, changed;
    propMaskClear(&mask);
    propMaskAdd(&mask, TAprop_FONTBOLD);
    propMaskClear(&changed);
    ASSERT_EQ(docChangeParticuleAttributes(&changed, bd, para, 0, 2, &bold, &mask), 0);
    EXPECT_TRUE(propMaskIsSet(&changed, TAprop_FONTBOLD));
    EXPECT_FALSE(propMaskIsSet(&changed, TAprop_FONTSIZE));
    TextAttribute got[3];
    for (int i = 0; i < 3; i++)
        docGetTextAttribute(&got[i], bd, para->biParaParticules[i].tpTextAttrNr);
    EXPECT_EQ(got[0].taFontIsBold, 1u);
    EXPECT_EQ(got[1].taFontIsBold, 1u);
    EXPECT_EQ(got[1].taFontIsSlanted, 1u); // what the mask leaves out stays
    EXPECT_EQ(got[2].taFontIsBold, 0u);
    EXPECT_EQ(got[0].taFontSizeHalfPoints, 20);
    // Again: nothing changes.
    int before = para->biParaParticules[0].tpTextAttrNr;
    propMaskClear(&changed);
    ASSERT_EQ(docChangeParticuleAttributes(&changed, bd, para, 0, 2, &bold, &mask), 0);
    EXPECT_TRUE(propMaskIsEmpty(&changed));
    // An update without effect must also keep the attribute number, not move the particule to
    // another number with equal contents.
    EXPECT_EQ(para->biParaParticules[0].tpTextAttrNr, before);
    // The paragraph has only three particules, so a range of four is refused.
    EXPECT_EQ(docChangeParticuleAttributes(nullptr, bd, para, 0, 4, &bold, &mask), -1);
    docDocumentFree(bd);
}

TEST(StyleCopy, CarriesOnlyTheParagraphPropertiesTheStyleSets)
{
    // Styles are found by their number as index: style 3 lies at bdStyles[3], which is why at
    // least four slots are required. The words \li, \qc, \sb and \tx each put one property in the
    // style's mask.
    DocBuffer* bd =
        readRtf("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s3\\li720\\qc\\sb120\\tx1440 Heading;}}"
                "\\pard\\s3 x\\par}");
    ASSERT_TRUE(bd);
    ASSERT_GE(bd->bdStyles.size(), 4u);
    const DocumentStyle* ds = &bd->bdStyles[3];
    EXPECT_EQ(ds->dsName, "Heading");
    const int set[] = {PPprop_LEFT_INDENT, PPprop_ALIGNMENT, PPprop_SPACE_BEFORE, PPprop_TAB_STOPS};
    for (int prop : set)
        EXPECT_TRUE(propMaskIsSet(&ds->dsParaMask, prop)) << prop;
    EXPECT_FALSE(propMaskIsSet(&ds->dsParaMask, PPprop_RIGHT_INDENT));
    EXPECT_FALSE(propMaskIsSet(&ds->dsParaMask, PPprop_KEEP_ON_PAGE));

    // Properties outside the mask do not travel.
    DocumentStyle from = *ds;
    from.dsParaProperties.ppRightIndentTwips = 500;
    from.dsParaProperties.ppKeepOnPage = 1;
    DocumentStyle to;
    docStyleInit(&to);
    to.dsName = "old";
    // The target starts with a value of its own that the source does not set. It must be 0 after
    // the copy: copying replaces the old properties and does not merge into them.
    to.dsParaProperties.ppSpaceAfterTwips = 99;
    ASSERT_EQ(documentStyleCopy(&to, &from), 0);
    EXPECT_EQ(to.dsName, "Heading");
    EXPECT_EQ(to.dsStyleNumber, 3);
    EXPECT_EQ(to.dsParaProperties.ppLeftIndentTwips, 720);
    EXPECT_EQ(to.dsParaProperties.ppAlignment, DOCiaCENTERED);
    EXPECT_EQ(to.dsParaProperties.ppSpaceBeforeTwips, 120);
    ASSERT_EQ(to.dsParaProperties.ppTabStopList.tslTabStops.size(), 1u);
    EXPECT_EQ(to.dsParaProperties.ppTabStopList.tslTabStops[0].tsTwips, 1440);
    EXPECT_EQ(to.dsParaProperties.ppRightIndentTwips, 0);
    EXPECT_EQ(to.dsParaProperties.ppKeepOnPage, 0);
    EXPECT_EQ(to.dsParaProperties.ppSpaceAfterTwips, 0);

    PropertyMask changed;
    ParaProperties pp;
    docParaPropertiesInit(&pp);
    ASSERT_EQ(docUpdParaProperties(&changed, &pp, &from.dsParaProperties, &from.dsParaMask,
                                   nullptr, nullptr), 0);
    EXPECT_TRUE(propMaskIsSet(&changed, PPprop_LEFT_INDENT));
    // The report is not cleared between the two calls, so it can only be empty here if the update
    // starts it afresh each time.
    ASSERT_EQ(docUpdParaProperties(&changed, &pp, &from.dsParaProperties, &from.dsParaMask,
                                   nullptr, nullptr), 0);
    EXPECT_TRUE(propMaskIsEmpty(&changed));
    docDocumentFree(bd);
}
} // namespace

// A style keeps what its words set as the masked update gives it: a border
// that draws nothing has no colour, a shading keeps only the colours its
// level and pattern leave in sight; and the style's flags.
TEST(StyleSheet, StylesKeepTheirPropertiesAsTheUpdateGivesThem)
{
    DocBuffer* bd = readRtf(
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}{\\stylesheet"
        "{\\s1\\brdrb\\brdrnone\\brdrcf2\\brdrt\\brdrs\\brdrcf1 Lines;}"
        "{\\s2\\shading10000\\cbpat2\\cfpat1 Solid;}{\\s3\\cbpat2\\cfpat1 Clear;}"
        "{\\s4\\additive\\sautoupd\\shidden\\slocked\\ssemihidden\\spersonal\\slink5 Flags;}"
        "{\\s5\\shidden0\\pard\\qc Plain;}}x\\par}");
    ASSERT_TRUE(bd);
    ASSERT_GE(bd->bdStyles.size(), 6u);
    const ParaProperties* lines = &bd->bdStyles[1].dsParaProperties;
    EXPECT_EQ(lines->ppBottomBorder.bpStyle, 0);
    EXPECT_EQ(lines->ppBottomBorder.bpColor, 0);
    EXPECT_EQ(lines->ppTopBorder.bpColor, 1);
    const ShadingProperties* solid = &bd->bdStyles[2].dsParaProperties.ppShading;
    EXPECT_EQ((std::vector<int>{solid->spLevel, solid->spBackColor, solid->spForeColor}),
              (std::vector<int>{10000, 0, 1}));
    const ShadingProperties* clear = &bd->bdStyles[3].dsParaProperties.ppShading;
    EXPECT_EQ((std::vector<int>{clear->spLevel, clear->spBackColor, clear->spForeColor}),
              (std::vector<int>{0, 2, 0}));
    const DocumentStyle* flags = &bd->bdStyles[4];
    EXPECT_EQ((std::vector<int>{flags->dsAdditive, flags->dsAutoUpdate, flags->dsHidden,
                                flags->dsLocked, flags->dsSemiHidden, flags->dsPersonal,
                                flags->dsLink}),
              (std::vector<int>{1, 1, 1, 1, 1, 1, 5}));
    EXPECT_EQ(bd->bdStyles[5].dsHidden, 0);
    // A style that names no link has -1, as 0 is itself a style number.
    EXPECT_EQ(bd->bdStyles[5].dsLink, -1);
    // \pard inside a paragraph style keeps the style's number.
    EXPECT_EQ(bd->bdStyles[5].dsParaProperties.ppStyle, 5);
    EXPECT_EQ(bd->bdStyles[5].dsParaProperties.ppAlignment, DOCiaCENTERED);
    docDocumentFree(bd);
}

// Copies from another document renumber colours and list overrides.
TEST(StyleCopy, MapsColoursAndListOverrides)
{
    ParaProperties from, to;
    docParaPropertiesInit(&from);
    docParaPropertiesInit(&to);
    from.ppListOverride = 2;
    from.ppTopBorder.bpStyle = DOCbsSINGLE;
    from.ppTopBorder.bpColor = 1;
    from.ppShading.spBackColor = 2;
    PropertyMask mask, changed;
    propMaskClear(&mask);
    for (int prop : {PPprop_LIST_OVERRIDE, PPprop_TOP_BORDER, PPprop_SHADING})
        propMaskAdd(&mask, prop);
    const int colorMap[] = {0, 7, 8};
    const int listMap[] = {0, 4, 6};
    ASSERT_EQ(docUpdParaProperties(&changed, &to, &from, &mask, colorMap, listMap), 0);
    EXPECT_EQ(to.ppListOverride, 6);
    EXPECT_EQ(to.ppTopBorder.bpColor, 7);
    EXPECT_EQ(to.ppShading.spBackColor, 8);
    // The comparison must use the mapped numbers. Comparing the source's 1 with the target's 7
    // would report a change on each repeat.
    ASSERT_EQ(docUpdParaProperties(&changed, &to, &from, &mask, colorMap, listMap), 0);
    EXPECT_TRUE(propMaskIsEmpty(&changed));
}

// Inserting number 5 into an empty sheet makes six slots, and the five unused ones carry -1 as
// their number. The slots are read through the vector afterwards, because a later insertion may
// move its elements and leave earlier pointers dangling.
TEST(StyleSheet, InsertGrowsWithEmptySlotsAndRenewsATakenSlot)
{
    std::vector<DocumentStyle> styles;
    DocumentStyle* five = styleSheetInsert(&styles, 5);
    ASSERT_NE(five, nullptr);
    ASSERT_EQ(styles.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(styles[i].dsStyleNumber, -1) << i;
    EXPECT_EQ(styles[5].dsStyleNumber, 5);
    EXPECT_TRUE(styles[5].dsName.empty());

    // A number of -1 asks for the next free place at the end, here 6, while -2 below is refused.
    DocumentStyle* next = styleSheetInsert(&styles, -1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->dsStyleNumber, 6);
    EXPECT_EQ(styles.size(), 7u);

    // Marks the empty slot 2 as taken by hand. Inserting 2 again must reset it, name included,
    // without making the sheet longer.
    styles[2].dsStyleNumber = 2;
    styles[2].dsName = "Heading";
    DocumentStyle* two = styleSheetInsert(&styles, 2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->dsStyleNumber, 2);
    EXPECT_TRUE(two->dsName.empty());
    EXPECT_EQ(styles.size(), 7u);

    EXPECT_EQ(styleSheetInsert(&styles, -2), nullptr);
}
