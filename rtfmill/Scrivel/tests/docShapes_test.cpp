// Drawing shapes: the shape property table, shapes and their properties read
// from RTF, malformed property groups, and what the page shows of a shape.
#include "scrivelTestUtil.h"

#include "Scrivel/docShape.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace scriveltest;

namespace
{
// The first shape anchored in the body, or NULL.
DocShape* firstShape(DocTreeItem* bi)
{
    // The search does not go below a paragraph: its own first shape or null is the answer. Other
    // levels are searched child by child, each to its full depth, so the result is first in
    // document order.
    if (bi->biLevel == DOClevPARA)
        return bi->biParaShapes.empty() ? nullptr : bi->biParaShapes[0];
    for (DocTreeItem* c : bi->biChildren)
        if (DocShape* ds = firstShape(c))
            return ds;
    return nullptr;
}

// Counts the marks that hold shapes in the text, not the shapes themselves. A group with shapes
// inside it therefore counts once, for the one place where it is anchored.
int shapeParticules(const DocTreeItem* bi)
{
    int n = 0;
    if (bi->biLevel == DOClevPARA)
        for (const ParaParticule& tp : bi->biParaParticules)
            n += tp.tpKind == DOCkindSHAPE;
    for (const DocTreeItem* c : bi->biChildren)
        n += shapeParticules(c);
    return n;
}

// The text is put directly behind \shpinst, so it has to begin with a backslash or a brace; a
// letter or digit would become part of that word.
std::string shapeRtf(const std::string& inst)
{
    return "{\\rtf1 Anchor{\\shp{\\*\\shpinst" + inst + "}}\\par}";
}
} // namespace

TEST(ShapePropertyTable, FindsEveryRowAndNothingElse)
{
    // A check of the hash as a whole comes first, then each row's name is looked up and must lead
    // back to its own index. Two rows with the same name would fail, since a lookup can give only
    // one of them.
    EXPECT_EQ(docRtfCheckShapeHash(), 0);
    for (int i = 0; i < SHP_PROPERTY_COUNT; i++)
        EXPECT_EQ(docRtfLookupShapeProperty(docRtfShapePropertyWords[i].spwName), i)
            << docRtfShapePropertyWords[i].spwName;
    // The first and the last row are named outright, so a change at either end of the table shows
    // even where the round trip above still holds.
    EXPECT_EQ(docRtfLookupShapeProperty("pVerticies"), 0);
    EXPECT_EQ(docRtfLookupShapeProperty("c3DCrMod"), SHP_PROPERTY_COUNT - 1);
    // Near misses of real names: wrong case, a letter short, a letter too many, and no letters at
    // all. The lookup has to compare case and the full length, and a hash that happens to match is
    // not enough.
    for (const char* n : {"fflipH", "fFlip", "fFlipHH", "", "wzName", "shpleft"})
        EXPECT_EQ(docRtfLookupShapeProperty(n), -1) << n;
}

TEST(Shapes, FreshShapesAndGroups)
{
    // A shape made without a parent stands at the top and belongs to the caller, who has to free
    // it. Shapes made under it belong to it.
    DocShape* group = docShapeNewChild(nullptr, SHPtyGROUP);
    ASSERT_TRUE(group);
    RGBColor fill = docShapeGetColor(group, "fillColor");
    // With components of at most 255 the sum can reach 765 only when all three are full, so a
    // fresh shape is filled with white.
    EXPECT_EQ(fill.r + fill.g + fill.b, 3 * 255);
    EXPECT_EQ(docShapeGetProperty(group, "fFilled"), 1);
    EXPECT_EQ(docShapeGetProperty(group, "lineWidth"), 9525);
    EXPECT_EQ(docShapeGetProperty(group, "fShadow"), 0);
    // Text insets of a tenth and a twentieth of an inch, and room for the
    // text at the sides of a shape, none above and below.
    const struct
    {
        const char* name;
        int32_t value;
    } distances[] = {
        {"dxTextLeft", 91440},      {"dyTextTop", 45720},     {"dxTextRight", 91440},
        {"dyTextBottom", 45720},    {"dxWrapDistLeft", 114305}, {"dyWrapDistTop", 0},
        {"dxWrapDistRight", 114305}, {"dyWrapDistBottom", 0},
    };
    // At 914400 units to the inch, 91440 is the tenth and 45720 the twentieth. The 114305 at the
    // left and right is close to an eighth of an inch.
    for (const auto& d : distances)
        EXPECT_EQ(docShapeGetProperty(group, d.name), d.value) << d.name;
    EXPECT_EQ(docShapeGetProperty(group, "posrelh"), 2);

    DocShape* child = docShapeNewChild(group, SHPtyRECTANGLE);
    ASSERT_TRUE(child);
    docShapeNewChild(child, SHPtyRECTANGLE); // a grandchild, freed with the group
    // The same property is set on both shapes, yet it turns only the child: fRelFlipH counts for a
    // shape inside another, while a shape at the top has to go by fFlipH.
    int relFlipH = docRtfLookupShapeProperty("fRelFlipH");
    child->dsProperties[relFlipH] = 1;
    group->dsProperties[relFlipH] = 1;
    EXPECT_TRUE(child->dsIsChildShape);
    EXPECT_TRUE(docShapeIsFlippedH(child));
    EXPECT_FALSE(docShapeIsFlippedH(group));
    EXPECT_FALSE(docShapeIsFlippedV(child));
    // Frees the child and the grandchild too, so the child pointer must not be used from here on.
    docShapeFree(group);

    char scratch[20];
    // Types 36 and 300 have no name and come out as SHPty with their number, while 202 and 75 have
    // names. SHPty300 takes nine bytes with its terminator, so the 20 of the buffer are enough.
    EXPECT_STREQ(docShapeTypeString(36, scratch, sizeof scratch), "SHPty36");
    EXPECT_STREQ(docShapeTypeString(300, scratch, sizeof scratch), "SHPty300");
    EXPECT_STREQ(docShapeTypeString(202, scratch, sizeof scratch), "TEXT_BOX");
    EXPECT_STREQ(docShapeTypeString(75, scratch, sizeof scratch), "PICTURE_FRAME");
}

TEST(Shapes, ArrowSizesAndPlacement)
{
    // In the first three rows the stealth length is one and a half times the plain one, as 90 and
    // 135. The last row gives 7 and 9 as sizes, outside 0 to 2; they must yield the fixed measures
    // 135, 195 and 90, which do not keep that ratio.
    const struct
    {
        ShapeArrow arrow;
        int length, stealth, halfWidth;
    } arrows[] = {
        {{1, 0, 0}, 90, 135, 60}, {{1, 1, 1}, 120, 180, 90}, {{2, 2, 2}, 150, 225, 120},
        {{1, 7, 9}, 135, 195, 90},
    };
    for (const auto& a : arrows)
    {
        int length = 0, stealth = 0, half = 0;
        docShapeArrowSize(&length, &stealth, &half, &a.arrow);
        EXPECT_EQ(length, a.length);
        EXPECT_EQ(stealth, a.stealth);
        EXPECT_EQ(half, a.halfWidth);
    }

    DocShape* ds = docShapeNewChild(nullptr, SHPtyRECTANGLE);
    ASSERT_TRUE(ds);
    // A fresh shape has no arrow head, but its sizes are already 1, the middle of 0 to 2. Setting
    // only the head thus gives an arrow of medium size.
    ShapeArrow end = docShapeGetArrow(ds, 1);
    EXPECT_EQ(end.saArrowHead, 0);
    EXPECT_EQ(end.saArrowWidth, 1);
    EXPECT_EQ(end.saArrowLength, 1);
    AffineTransform at;
    // With no flip and no rotation the transform changes nothing. It is worked out from the
    // properties at the time of the call, so it has to be asked for again after each change below.
    docShapeAffine(&at, ds);
    EXPECT_DOUBLE_EQ(affineX(&at, 3, 4), 3);
    EXPECT_DOUBLE_EQ(affineY(&at, 3, 4), 4);
    ds->dsProperties[docRtfLookupShapeProperty("fFlipH")] = 1;
    docShapeAffine(&at, ds);
    // The flip mirrors around zero: x goes from 3 to -3 and y stays.
    EXPECT_DOUBLE_EQ(affineX(&at, 3, 4), -3);
    EXPECT_DOUBLE_EQ(affineY(&at, 3, 4), 4);
    // The flip is taken back before the rotation is set, so that each is tested alone.
    ds->dsProperties[docRtfLookupShapeProperty("fFlipH")] = 0;
    // Angles are held in 65536ths of a degree, so a quarter turn is 90 * 65536 = 5898240.
    ds->dsProperties[docRtfLookupShapeProperty("rotation")] = 90 * 65536;
    docShapeAffine(&at, ds);
    // The tolerance is there because a quarter turn worked out in floating point need not give an
    // exact zero. Taking absolute values leaves open which way the turn goes: (1, 0) may end at
    // (0, 1) or at (0, -1).
    EXPECT_NEAR(std::fabs(affineX(&at, 1, 0)), 0, 1e-9);
    EXPECT_NEAR(std::fabs(affineY(&at, 1, 0)), 1, 1e-9);
    docShapeFree(ds);
}

TEST(Shapes, ReadsTheShapeWordsAndProperties)
{
    // Beside good values the text holds an unknown name, a number too large for 32 bits, an array
    // with fewer numbers than it announces, and bare numbers where pairs belong. They all sit in
    // one shape, so a bad one must not disturb the others.
    DocBuffer* bd = readRtf(shapeRtf(
        "\\shpleft10\\shptop20\\shpright110\\shpbottom220\\shplid1025\\shpz3\\shpbxpage\\shpbypara"
        "\\shpwr3\\shpwrk2\\shpfblwtxt1"
        "{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn fFlipH}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv 255}}"
        "{\\sp{\\sn lineWidth}{\\sv -12700}}{\\sp{\\sn lineStyle}{\\sv 258}}"
        "{\\sp{\\sn nosuchname}{\\sv 12}}{\\sp{\\sn WzName}{\\sv Rectangle 1}}"
        "{\\sp{\\sn rotation}{\\sv 99999999999999}}"
        "{\\sp{\\sn pVerticies}{\\sv 8;3;(0,0);(100,0);(0,100)}}"
        "{\\sp{\\sn pSegmentInfo}{\\sv 2;5;16384;1;32768}}"
        "{\\sp{\\sn pWrapPolygonVertices}{\\sv 2;2;1;2}}"));
    ASSERT_TRUE(bd);
    DocShape* ds = firstShape(&bd->bdItem);
    ASSERT_TRUE(ds);
    EXPECT_EQ(shapeParticules(&bd->bdItem), 1);
    EXPECT_EQ(ds->dsLeft, 10);
    EXPECT_EQ(ds->dsTop, 20);
    EXPECT_EQ(ds->dsRight, 110);
    EXPECT_EQ(ds->dsBottom, 220);
    EXPECT_EQ(ds->dsShapeId, 1025);
    EXPECT_EQ(ds->dsZ, 3);
    // The reference words are turned into numbers: \shpbxpage gives 1 across and \shpbypara gives
    // 2 down.
    EXPECT_EQ(ds->dsHorizontalRef, 1);
    EXPECT_EQ(ds->dsVerticalRef, 2);
    EXPECT_EQ(ds->dsWrap, 3);
    EXPECT_EQ(ds->dsWrapSide, 2);
    EXPECT_EQ(ds->dsBelowText, 1);
    EXPECT_EQ(ds->dsShapeType, SHPtyTEXT_BOX);
    EXPECT_TRUE(docShapeIsFlippedH(ds));
    RGBColor fill = docShapeGetColor(ds, "fillColor");
    // Red is the lowest byte of a colour number, so 255 is pure red and not blue.
    EXPECT_EQ(fill.r, 255);
    EXPECT_EQ(fill.g, 0);
    EXPECT_EQ(fill.b, 0);
    // Negative values are kept with their sign, even for a line width.
    EXPECT_EQ(docShapeGetProperty(ds, "lineWidth"), -12700);
    // 258 is 256 + 2, and only the low byte is kept.
    EXPECT_EQ(docShapeGetProperty(ds, "lineStyle"), 2); // a byte
    EXPECT_EQ(docShapeGetProperty(ds, "rotation"), INT32_MAX); // clamped
    // Three points are read and the first is repeated at the end to close the outline, which makes
    // four. The checks below compare the last point with the first for that reason.
    ASSERT_EQ(ds->dsVertices.size(), 4u);
    EXPECT_EQ(ds->dsVertices[1].x, 100);
    EXPECT_EQ(ds->dsVertices[3].x, ds->dsVertices[0].x);
    EXPECT_EQ(ds->dsVertices[3].y, ds->dsVertices[0].y);
    // Fewer numbers than the count, closed; numbers where pairs belong, dropped.
    EXPECT_EQ(ds->dsSegmentInfo, (std::vector<int32_t>{16384, 1, 32768, 16384}));
    EXPECT_TRUE(ds->dsWrapPolygon.empty());
    docDocumentFree(bd);
}

TEST(Shapes, GroupsHoldTheirShapes)
{
    DocBuffer* bd = readRtf("{\\rtf1 x{\\shpgrp{\\*\\shpinst\\shpleft0{\\sp{\\sn fFlipV}{\\sv 0}}"
                            "{\\shp{\\*\\shpinst{\\sp{\\sn fRelFlipH}{\\sv 1}}}}"
                            "{\\shp{\\*\\shpinst{\\shpgrp{\\*\\shpinst{\\shp{\\*\\shpinst}}}}}}}}\\par}");
    ASSERT_TRUE(bd);
    DocShape* group = firstShape(&bd->bdItem);
    ASSERT_TRUE(group);
    // Only the outer group is anchored in the text. The shapes inside hang from their parent and
    // leave no mark of their own in the paragraph.
    EXPECT_EQ(shapeParticules(&bd->bdItem), 1);
    EXPECT_EQ(group->dsShapeType, SHPtyGROUP);
    ASSERT_EQ(group->dsChildren.size(), 2u);
    EXPECT_TRUE(docShapeIsFlippedH(group->dsChildren[0]));
    ASSERT_EQ(group->dsChildren[1]->dsChildren.size(), 1u);
    // The second child is a shape whose instructions hold a group, and that group holds one shape.
    // Each of these levels is kept, so the innermost shape is found three steps below the outer
    // group.
    EXPECT_EQ(group->dsChildren[1]->dsChildren[0]->dsChildren.size(), 1u);
    docDocumentFree(bd);
}

// A property group that breaks the form, a property with no shape to set, or
// a name found nowhere only changes nothing: the document is read.
TEST(Shapes, MalformedPropertyGroups)
{
    struct Case
    {
        const char* name;
        std::string rtf;
        bool reads;
    };
    // The names of 33 and 32 letters stand on either side of a length limit, and both are unknown,
    // so both are passed over. The last two rows leave out one half of the pair: a name without a
    // value, and a value without a name.
    const Case cases[] = {
        {"noShape", "{\\rtf1 a{\\sp{\\sn fFlipH}{\\sv 1}}b\\par}", true},
        {"unknownName", shapeRtf("{\\sp{\\sn nosuchname}{\\sv (}}"), true},
        {"emptyArray", shapeRtf("{\\sp{\\sn pVerticies}{\\sv 8;0}}"), true},
        {"longName", shapeRtf("{\\sp{\\sn " + std::string(33, 'a') + "}{\\sv 1}}"), true},
        {"nameOf32", shapeRtf("{\\sp{\\sn " + std::string(32, 'a') + "}{\\sv 1}}"), true},
        {"noValue", shapeRtf("{\\sp{\\sn fFlipH}}"), true},
        {"noName", shapeRtf("{\\sp{\\sv 1}}"), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DocBuffer* bd = readRtf(c.rtf);
        EXPECT_EQ(bd != nullptr, c.reads);
        if (bd)
            docDocumentFree(bd);
    }
    // The first case again, now with a look at the result: no shape may come into being, and
    // neither the name nor the value may slip into the text, which has to be "ab". The chain of
    // first children runs through section, row, cell and paragraph.
    DocBuffer* bd = readRtf("{\\rtf1 a{\\sp{\\sn fFlipH}{\\sv 1}}b\\par}");
    ASSERT_TRUE(bd);
    EXPECT_EQ(firstShape(&bd->bdItem), nullptr);
    EXPECT_EQ(bd->bdItem.biChildren[0]->biChildren[0]->biChildren[0]->biChildren[0]->biParaString, "ab");
    docDocumentFree(bd);
}

// A property value that cannot be read is left out: the shape keeps what it
// had (here a wrap polygon, a line width and no picture) and the document
// reads on to its end.
TEST(Shapes, AMalformedValueIsLeftOut)
{
    // A good polygon to start from: its three points are stored as four, the first being repeated.
    // A bad value that replaced or emptied it would change that size.
    const std::string polygon = "{\\sp{\\sn pWrapPolygonVertices}{\\sv 8;3;(0,0);(9,0);(0,9)}}";
    // For pairs, a count that does not match is refused in either direction: 5 with two pairs and
    // 0 with two pairs both fail. Plain numbers may be fewer than the count, as the earlier test
    // shows, but not more, so 2;1;5;6 is refused. 12x must not be taken for 12.
    const struct
    {
        const char* name;
        const char* property;
    } cases[] = {
        {"garbage", "{\\sp{\\sn pWrapPolygonVertices}{\\sv garbage}}"},
        {"countAbovePairs", "{\\sp{\\sn pWrapPolygonVertices}{\\sv 8;5;(1,1);(2,2)}}"},
        {"countZeroWithPairs", "{\\sp{\\sn pWrapPolygonVertices}{\\sv 8;0;(1,1);(2,2)}}"},
        {"negativeCount", "{\\sp{\\sn pWrapPolygonVertices}{\\sv 8;-1;(1,1)}}"},
        {"hugeCount", "{\\sp{\\sn pWrapPolygonVertices}{\\sv 8;2000000000;(1,1)}}"},
        {"badSize", "{\\sp{\\sn pWrapPolygonVertices}{\\sv 3;1;5}}"},
        {"unclosedPair", "{\\sp{\\sn pWrapPolygonVertices}{\\sv 8;1;(1,1}}"},
        {"tooManyNumbers", "{\\sp{\\sn pSegmentInfo}{\\sv 2;1;5;6}}"},
        {"notANumber", "{\\sp{\\sn lineWidth}{\\sv 12x}}"},
        {"pibWithoutPicture", "{\\sp{\\sn pib}{\\sv 12}}"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The bad property stands between the good polygon and a flip. The polygon shows that
        // nothing earlier is lost, the flip that the same shape is read further, and the text
        // behind it that the document is too.
        const std::string rtf = "{\\rtf1 before{\\shp{\\*\\shpinst\\shpright100\\shpbottom100" +
                                polygon + c.property +
                                "{\\sp{\\sn fFlipH}{\\sv 1}}}}after\\par next\\par}";
        // Starts at -1, so the 0 expected below can only come from the writer.
        int written = -1;
        EXPECT_NE(rtfToHtml(rtf, &written, "badValue").find("next"), std::string::npos);
        EXPECT_EQ(written, 0);
        DocBuffer* bd = readRtf(rtf);
        ASSERT_TRUE(bd);
        DocShape* ds = firstShape(&bd->bdItem);
        ASSERT_TRUE(ds);
        EXPECT_EQ(ds->dsWrapPolygon.size(), 4u);
        // 9525 is the line width of a fresh shape, so neither 12 nor anything else was stored from
        // 12x.
        EXPECT_EQ(docShapeGetProperty(ds, "lineWidth"), 9525);
        EXPECT_TRUE(ds->dsSegmentInfo.empty());
        EXPECT_FALSE(ds->dsHasPicture);
        EXPECT_EQ(docShapeGetProperty(ds, "fFlipH"), 1);
        docDocumentFree(bd);
    }
}

// The page shows a shape's picture where it is anchored and a text box's text
// after its paragraph; what the shape looks like to readers without shapes
// is not shown a second time.
TEST(Shapes, ThePageShowsPicturesAndTexts)
{
    std::string png = readFile(testData("golden/pic.png"));
    std::string hex;
    // The bytes have to be unsigned. A PNG begins with the byte 89, which as a negative char would
    // be widened and printed as ffffff89, and the buffer for two digits would then hold only ff.
    for (unsigned char b : png)
    {
        char h[3];
        snprintf(h, sizeof h, "%02x", b);
        hex += h;
    }
    // The picture frame carries the same PNG twice, once as its own picture and once in \shprslt
    // for readers without shapes. The text box has the word Fallback in that place, and the third
    // shape has only a gtextUNICODE value as its text.
    std::string rtf = "{\\rtf1 Before{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 75}}"
                      "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picwgoal960\\pichgoal640 " + hex + "}}}}"
                      "{\\shprslt{\\pict\\pngblip " + hex + "}}}"
                      " middle{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}"
                      "{\\shptxt \\pard Box one\\par Box {\\b two}\\par}}{\\shprslt Fallback}}"
                      " after\\par"
                      "Drawn{\\shp{\\*\\shpinst{\\sp{\\sn gtextUNICODE}{\\sv Shape \\u23383?words}}}}\\par"
                      "End\\par}";
    std::filesystem::path folder = testfolder::FreshTestDir("shapePage");
    DocBuffer* bd = readRtf(rtf);
    ASSERT_TRUE(bd);
    int res = -1;
    std::string page = writeHtml(bd, folder, &res);
    docDocumentFree(bd);
    ASSERT_EQ(res, 0);
    EXPECT_EQ(page.find("Fallback"), std::string::npos);
    size_t img = page.find("<IMG SRC=\"imgs/");
    ASSERT_NE(img, std::string::npos);
    // Since \shprslt repeats the picture, a second image on the page would mean that the fallback
    // was shown as well.
    EXPECT_EQ(page.find("<IMG", img + 1), std::string::npos);
    std::string tag = page.substr(img, page.find('>', img) - img);
    // A pixel is 15 twips, so 960 gives 64, and 640 gives 42.67, which is rounded to 43.
    EXPECT_NE(tag.find("WIDTH=64"), std::string::npos) << tag;
    EXPECT_NE(tag.find("HEIGHT=43"), std::string::npos) << tag;
    size_t before = page.find("Before"), after = page.find(" after");
    // The word two is bold and so stands between tags, which is why it is searched for with the
    // angle brackets around it.
    size_t one = page.find("Box one"), two = page.find(">two<"), end = page.find("End");
    ASSERT_NE(one, std::string::npos);
    ASSERT_NE(two, std::string::npos);
    EXPECT_LT(before, img);
    EXPECT_LT(img, after);
    // The text box is anchored before " after" but shown behind it: its text waits until the
    // paragraph that holds the anchor is done.
    EXPECT_LT(after, one);
    EXPECT_LT(one, two);
    EXPECT_NE(page.find("Shape &#23383;words"), std::string::npos);
    EXPECT_LT(page.find("Shape &#23383;words"), end);
    // The part of the tag up to and including the opening quote is 10 characters long, so the name
    // begins with imgs/ and runs to the next quote. It is relative to the folder, and the file
    // found there must hold the PNG byte for byte.
    std::string name = page.substr(img + 10, page.find('"', img + 10) - img - 10);
    EXPECT_EQ(readFile(folder / name), png);
}
