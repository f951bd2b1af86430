// Words the reader once read past: border styles, pattern shading of
// paragraphs, cells and rows, row borders and spacing, the note words of a
// section, the picture words, a font's own code page, and the words that make
// fields.
#include "Scrivel/docFieldKind.h"
#include "scrivelTestUtil.h"

#include <gtest/gtest.h>

#include <memory>

using namespace scriveltest;

namespace
{
// Lets a unique_ptr release a document through docDocumentFree. A unique_ptr calls its deleter
// only for a non-null pointer, so a Doc whose read gave null ends without a call.
struct DocFree
{
    void operator()(DocBuffer* bd) const { docDocumentFree(bd); }
};
using Doc = std::unique_ptr<DocBuffer, DocFree>;

// Wraps the body in a head with one font and two colours and adds the closing brace, so the body
// must balance its own braces. The colour table starts with an empty entry, which makes red number
// 1 and blue number 2; those are the numbers the tests give to colour words.
Doc read(const std::string& body)
{
    return Doc(readRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}"
                       "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}" +
                       body + "}"));
}

// A nonzero result from docItemStartPosition means no position was found, and null is returned for
// it. The paragraph belongs to the document's tree, so it may be used only while the Doc lives.
DocTreeItem* firstPara(DocBuffer* bd)
{
    DocumentPosition dp;
    return docItemStartPosition(&dp, &bd->bdItem) ? nullptr : dp.dpBi;
}

// Goes from the body to its first section and on to that section's first row without looking
// whether they exist. Call it only on a document that was read and holds text.
const DocTreeItem* firstRow(DocBuffer* bd)
{
    return bd->bdItem.biChildren[0]->biChildren[0];
}

TEST(RtfWords, BorderStylesAreReadByTheirNumbers)
{
    // Three words are checked against the bare numbers 11, 15 and 19, so these rows fix the stored
    // value itself and not just the name of a constant.
    struct Case
    {
        const char* word;
        int style;
    } cases[] = {
        {"brdrs", DOCbsSINGLE},        {"brdrth", DOCbsTHICK},       {"brdrhair", DOCbsHAIRLINE},
        {"brdrdb", DOCbsDOUBLE},       {"brdrdot", DOCbsDOTTED},     {"brdrdashd", DOCbsDASH_DOT},
        {"brdrdashdd", DOCbsDASH_DOT_DOT}, {"brdrtriple", DOCbsTRIPLE}, {"brdrtnthsg", 11},
        {"brdrthtnmg", 15},            {"brdrtnthtnlg", 19},         {"brdrwavy", DOCbsWAVY},
        {"brdrwavydb", DOCbsWAVY_DOUBLE}, {"brdrdashsm", DOCbsDASH_SMALL},
        {"brdrdashdotstr", DOCbsDASH_DOT_STROKED}, {"brdremboss", DOCbsEMBOSS},
        {"brdrengrave", DOCbsENGRAVE}, {"brdroutset", DOCbsOUTSET},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        // The side comes first: \brdrt picks the top border, and the style, width and colour words
        // after it then belong to that border. Each pass reads a new document, so no style is left
        // over from the word before.
        Doc bd = read(std::string("\\pard\\brdrt\\") + c.word + "\\brdrw30\\brdrcf2 x\\par");
        ASSERT_TRUE(bd);
        const BorderProperties* bp = &firstPara(bd.get())->biParaProperties.ppTopBorder;
        EXPECT_EQ(bp->bpStyle, c.style);
        EXPECT_EQ(bp->bpPenWideTwips, 30);
        EXPECT_EQ(bp->bpColor, 2);
    }
}

TEST(RtfWords, ShadingOfParagraphsCellsAndRows)
{
    // Row words follow \trowd, and a cell's words stand before the \cellx that closes that cell.
    // The second \cellx therefore ends the words of the second cell, and what follows \pard
    // concerns the paragraph. Colours and levels differ between the three kinds, so a value stored
    // in the wrong place shows.
    Doc bd = read("\\trowd\\trcbpat1\\trcfpat2\\trshdng2500\\trbgdkcross"
                  "\\clcbpat2\\clcfpat1\\clshdng5000\\clbgvert\\cellx2000"
                  "\\clcbpatraw1\\clshdngraw10000\\clshdrawnil\\cellx4000"
                  "\\pard\\intbl\\cbpat1\\cfpat2\\shading2000\\bgfdiag a\\cell b\\cell\\row");
    ASSERT_TRUE(bd);
    const ShadingProperties* sp = &firstPara(bd.get())->biParaProperties.ppShading;
    EXPECT_EQ(sp->spBackColor, 1);
    EXPECT_EQ(sp->spForeColor, 2);
    EXPECT_EQ(sp->spLevel, 2000); // the level, not a pattern
    EXPECT_EQ(sp->spPattern, 3);

    const RowProperties* rp = firstRow(bd.get())->biRowProperties.get();
    EXPECT_EQ(rp->rpShading.spBackColor, 1);
    EXPECT_EQ(rp->rpShading.spForeColor, 2);
    EXPECT_EQ(rp->rpShading.spLevel, 2500);
    // The pattern is kept apart from the level: \trbgdkcross gives 11 here while \trshdng2500
    // still gives 2500. In the same way \clbgvert gives 2 and the paragraph's \bgfdiag gives 3.
    EXPECT_EQ(rp->rpShading.spPattern, 11);
    ASSERT_EQ(rp->rpCells.size(), 2u);
    EXPECT_EQ(rp->rpCells[0].cpShading.spBackColor, 2);
    EXPECT_EQ(rp->rpCells[0].cpShading.spForeColor, 1);
    EXPECT_EQ(rp->rpCells[0].cpShading.spLevel, 5000);
    EXPECT_EQ(rp->rpCells[0].cpShading.spPattern, 2);
    EXPECT_EQ(rp->rpCells[0].cpNoShading, 0);
    // The second cell uses only the raw forms of the words, and they must land in the same fields
    // as the plain forms do for the first cell.
    EXPECT_EQ(rp->rpCells[1].cpShading.spBackColor, 1);
    EXPECT_EQ(rp->rpCells[1].cpShading.spLevel, 10000);
    // \clshdrawnil only raises a flag. The colour and the level read before it stay as they were,
    // so code that paints a cell has to look at the flag as well.
    EXPECT_EQ(rp->rpCells[1].cpNoShading, 1);
}

TEST(RtfWords, RowBordersSpacingAndWidthsAroundTheRow)
{
    // Each \trbrdr word picks a side of the row, and the \brdr words after it go to that side
    // until another side is picked. The six sides get different styles, so a mix-up between two of
    // them fails.
    Doc bd = read("\\trowd\\trbrdrt\\brdrs\\brdrw10\\trbrdrb\\brdrdb\\brdrw20"
                  "\\trbrdrl\\brdrdot\\trbrdrr\\brdrth\\trbrdrh\\brdrdash\\trbrdrv\\brdrtriple"
                  "\\trspdl30\\trspdr40\\trspdt50\\trspdb60\\trspdfl3\\trspdfr3\\trspdft3\\trspdfb3"
                  "\\trwWidthB500\\trftsWidthB3\\trwWidthA700\\trftsWidthA3"
                  "\\clbrdrt\\brdrs\\cellx2000\\pard\\intbl a\\cell\\row");
    ASSERT_TRUE(bd);
    const RowProperties* rp = firstRow(bd.get())->biRowProperties.get();
    EXPECT_EQ(rp->rpTopBorder.bpStyle, DOCbsSINGLE);
    EXPECT_EQ(rp->rpTopBorder.bpPenWideTwips, 10);
    EXPECT_EQ(rp->rpBottomBorder.bpStyle, DOCbsDOUBLE);
    EXPECT_EQ(rp->rpBottomBorder.bpPenWideTwips, 20);
    EXPECT_EQ(rp->rpLeftBorder.bpStyle, DOCbsDOTTED);
    EXPECT_EQ(rp->rpRightBorder.bpStyle, DOCbsTHICK);
    EXPECT_EQ(rp->rpHorizontalBorder.bpStyle, DOCbsDASHED);
    EXPECT_EQ(rp->rpVerticalBorder.bpStyle, DOCbsTRIPLE);
    EXPECT_EQ(rp->rpLeftCellSpacing, 30);
    EXPECT_EQ(rp->rpRightCellSpacing, 40);
    EXPECT_EQ(rp->rpTopCellSpacing, 50);
    EXPECT_EQ(rp->rpBottomCellSpacing, 60);
    // The unit comes from a word of its own: the 3 in \trspdfl3 is read as TRautoTWIPS, just as
    // the 3 in \trftsWidthB3 is for the width before the row.
    EXPECT_EQ(rp->rpLeftCellSpacingUnit, TRautoTWIPS);
    EXPECT_EQ(rp->rpBottomCellSpacingUnit, TRautoTWIPS);
    EXPECT_EQ(rp->rpWidthBefore, 500);
    EXPECT_EQ(rp->rpWidthBeforeUnit, TRautoTWIPS);
    EXPECT_EQ(rp->rpWidthAfter, 700);
    EXPECT_EQ(rp->rpWidthAfterUnit, TRautoTWIPS);
    // The cell border after the row borders is the cell's own.
    ASSERT_EQ(rp->rpCells.size(), 1u);
    EXPECT_EQ(rp->rpCells[0].cpTopBorder.bpStyle, DOCbsSINGLE);
    // \clbrdrt names the top side again, now of the cell, and its \brdrs brings no width. The
    // row's top border must still have the 10 twips it was given at the start.
    EXPECT_EQ(rp->rpTopBorder.bpPenWideTwips, 10);
}

TEST(RtfWords, SectionNoteWordsSetTheSection)
{
    // \ftnnar stands before \sectd and so speaks for the whole document, while the words after
    // \sectd speak for the first section only. Footnotes and endnotes get different starts,
    // restarts and number styles, so that one read as the other is noticed.
    Doc bd = read("\\ftnnar\\sectd\\sftnstart4\\saftnstart2\\sftntj\\sftnrstpg\\saftnrestart"
                  "\\sftnnruc\\saftnnalc a\\sect\\sectd b\\par");
    ASSERT_TRUE(bd);
    ASSERT_EQ(bd->bdItem.biChildren.size(), 2u);
    const SectProperties* sp = bd->bdItem.biChildren[0]->biSectProperties.get();
    EXPECT_EQ(sp->spFootnoteStart, 4);
    EXPECT_EQ(sp->spEndnoteStart, 2);
    EXPECT_EQ(sp->spFootnotePosition, 2);
    EXPECT_EQ(sp->spFootnoteRestart, DOCnrPER_PAGE);
    EXPECT_EQ(sp->spEndnoteRestart, DOCnrPER_SECTION);
    EXPECT_EQ(sp->spFootnoteNumberStyle, DOCnsUCRM);
    EXPECT_EQ(sp->spEndnoteNumberStyle, DOCnsLCLTR);
    // A new section starts from the document's settings again.
    const SectProperties* next = bd->bdItem.biChildren[1]->biSectProperties.get();
    // No document word gives a start number, so the second section has the default of 1 and not
    // the 4 of the section before it. Its arabic style agrees with the document's \ftnnar.
    EXPECT_EQ(next->spFootnoteStart, 1);
    EXPECT_EQ(next->spFootnoteNumberStyle, DOCnsARABIC);
}

// A document that gives its page only in its sections' words takes the
// first section's page; one document word keeps the document's own.
TEST(RtfWords, TheDocumentTakesTheFirstSectionsPageUnlessItGivesItsOwn)
{
    struct Case
    {
        const char* body;
        int left, wide;
    };
    // One document word keeps out the whole page of the section, not just the measure it names:
    // with \margl2000 the left margin is 2000, and the width stays at the default 12240 although
    // the section says 15000. \gutter100 has the same effect, leaving the default margin of 1800.
    // \headery500 does not count as such a word, so the section's 4000 is taken.
    const Case cases[] = {
        {"\\sectd\\marglsxn4000\\pgwsxn15000 a\\par", 4000, 15000},
        {"\\margl2000\\sectd\\marglsxn4000\\pgwsxn15000 a\\par", 2000, 12240},
        {"\\gutter100\\sectd\\marglsxn4000 a\\par", 1800, 12240},
        {"\\headery500\\sectd\\marglsxn4000 a\\par", 4000, 12240},
    };
    for (const Case& c : cases)
    {
        Doc bd = read(c.body);
        ASSERT_TRUE(bd) << c.body;
        EXPECT_EQ(bd->bdProperties.dpGeometry.dgLeftMarginTwips, c.left) << c.body;
        EXPECT_EQ(bd->bdProperties.dpGeometry.dgPageWideTwips, c.wide) << c.body;
    }
}

TEST(RtfWords, PictureWordsFillThePictureProperties)
{
    // The single data byte does not match the 4 by 2 pixels announced, and it need not: the test
    // looks only at the words, which must all stand before the data.
    Doc bd = read("\\pard{\\pict\\dibitmap0\\picw4\\pich2\\picwgoal2880\\pichgoal1440"
                  "\\picscalex50\\picscaley75\\piccropt10\\piccropb20\\piccropl-30\\piccropr40"
                  "\\bliptag-123\\picbpp24\\blipupi96\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2"
                  "\\defshp\\picbmp\\picscaled 00}\\par");
    ASSERT_TRUE(bd);
    DocTreeItem* para = firstPara(bd.get());
    ASSERT_EQ(para->biParaObjects.size(), 1u);
    const InsertedObject* io = &para->biParaObjects[0];
    const PictureProperties* pip = &io->ioPictureProperties;
    EXPECT_EQ(io->ioKind, DOCokDIB);
    // The kind is stored twice, on the object and in its picture properties, and the two must
    // agree.
    EXPECT_EQ(pip->pipType, DOCokDIB);
    EXPECT_EQ(pip->pipPicWide, 4);
    EXPECT_EQ(pip->pipPicHigh, 2);
    EXPECT_EQ(pip->pipGoalWideTwips, 2880);
    EXPECT_EQ(pip->pipGoalHighTwips, 1440);
    EXPECT_EQ(pip->pipScaleXSet, 50);
    EXPECT_EQ(pip->pipScaleYUsed, 75);
    EXPECT_EQ(pip->pipCropTopTwips, 10);
    EXPECT_EQ(pip->pipCropBottomTwips, 20);
    EXPECT_EQ(pip->pipCropLeftTwips, -30);
    EXPECT_EQ(pip->pipCropRightTwips, 40);
    EXPECT_EQ(pip->pipBlipTag, -123);
    EXPECT_EQ(pip->pipBitsPerPixel, 24);
    EXPECT_EQ(pip->pipBlipUnitsPerInch, 96);
    EXPECT_EQ(pip->pipWbmBytesPerRow, 2);
    EXPECT_EQ(pip->pipDefShape, 1);
    EXPECT_EQ(pip->pipIsBitmap, 1);
    EXPECT_EQ(pip->pipScaled, 1);
    // What cropping leaves: the goal size less both sides.
    int wide = 0, high = 0;
    docObjectCroppedTwips(&wide, &high, io);
    // A negative crop adds to the size: 2880 + 30 - 40 gives 2870, and the height is 1440 - 10 -
    // 20 = 1410. The scales of 50 and 75 percent are not applied to this result.
    EXPECT_EQ(wide, 2880 + 30 - 40);
    EXPECT_EQ(high, 1440 - 10 - 20);

    // Device-dependent bitmaps and OS/2 metafiles are kept as what they are.
    Doc other = read("\\pard{\\pict\\wbitmap0\\picw1\\pich1 00}{\\pict\\pmmetafile\\picw1\\pich1 00}\\par");
    ASSERT_TRUE(other);
    DocTreeItem* p2 = firstPara(other.get());
    // Two picture groups side by side make two objects of the same paragraph, in the order of the
    // text.
    ASSERT_EQ(p2->biParaObjects.size(), 2u);
    EXPECT_EQ(p2->biParaObjects[0].ioKind, DOCokWBITMAP);
    EXPECT_EQ(p2->biParaObjects[1].ioKind, DOCokPMMETAFILE);
}

// Without a wanted size a picture takes its own: bitmaps count pixels (15
// twips each), metafiles hundredths of millimetres.
TEST(RtfWords, APictureWithoutAGoalTakesItsOwnSizeByKind)
{
    // Traced row by row: 4 and 2 pixels give 60 and 30 twips; 40 pixels give 600, less the crop of
    // 150 is 450; 2540 hundredths of a millimetre are one inch, 1440 twips, and 1270 are half of
    // that. In the last row the wanted size of 900 by 600 wins over the 600 by 300 that the pixels
    // would give.
    const struct
    {
        const char* pict;
        int wide, high;
    } cases[] = {
        {"\\wbitmap0\\picw4\\pich2", 60, 30},
        {"\\dibitmap0\\picw40\\pich20\\piccropr150", 450, 300},
        {"\\wmetafile8\\picw2540\\pich1270", 1440, 720},
        {"\\dibitmap0\\picw40\\pich20\\picwgoal900\\pichgoal600", 900, 600},
    };
    for (const auto& c : cases)
    {
        Doc bd = read(std::string("\\pard{\\pict") + c.pict + " 00}\\par");
        ASSERT_TRUE(bd);
        DocTreeItem* para = firstPara(bd.get());
        ASSERT_EQ(para->biParaObjects.size(), 1u);
        int wide = 0, high = 0;
        docObjectCroppedTwips(&wide, &high, &para->biParaObjects[0]);
        EXPECT_EQ(wide, c.wide) << c.pict;
        EXPECT_EQ(high, c.high) << c.pict;
    }
}

TEST(RtfWords, AFontsOwnCodePageDecodesItsText)
{
    // \cpg936 on a font of the Western set: its bytes are GBK, not Latin.
    Doc bd(readRtf("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Times;}"
                   "{\\f1\\fcharset0\\cpg936 \xcb\xce\xcc\xe5;}}"
                   "\\pard\\f1 \xd6\xd0\\f0 \xe9\\par}"));
    ASSERT_TRUE(bd);
    // Both fonts claim \fcharset0, so only \cpg936 can tell them apart. The bytes D6 D0 under \f1
    // make one character, and after the change back to \f0 the byte E9 is read by code page 1252
    // again.
    EXPECT_EQ(firstPara(bd.get())->biParaString, "\xE4\xB8\xAD\xC3\xA9"); // 中 é
    const DocFontList* dfl = &bd->bdProperties.dpFontList;
    ASSERT_GT(dfl->dflFontCount, 1);
    // The font's name is decoded with the code page given just before it in the same entry, so its
    // four bytes become two characters. The semicolon that ends the entry is not part of the name.
    EXPECT_STREQ(dfl->dflFonts[1].dfName, "\xE5\xAE\x8B\xE4\xBD\x93"); // 宋体
}

TEST(RtfWords, SectionNumberAndDateWordsMakeFields)
{
    // \chdpa and \chdpl must give the very same instruction. The comparison is exact, down to the
    // space at either end.
    struct Case
    {
        const char* word;
        int kind;
        const char* instruction;
    } cases[] = {
        {"sectnum", DOCfkSECTION, " SECTION "},
        {"chdpa", DOCfkDATE, " DATE \\* MERGEFORMAT "},
        {"chdpl", DOCfkDATE, " DATE \\* MERGEFORMAT "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        Doc bd = read(std::string("\\pard a\\") + c.word + " b\\par");
        ASSERT_TRUE(bd);
        ASSERT_EQ(bd->bdFields.size(), 1u);
        EXPECT_EQ(bd->bdFields[0].dfKind, c.kind);
        EXPECT_EQ(bd->bdFields[0].dfInstruction, c.instruction);
        const DocTreeItem* para = firstPara(bd.get());
        int starts = 0, ends = 0;
        // A comparison counts as 0 or 1, so the sums are the numbers of start and end marks. A
        // field needs one of each: a start without its end would leave the text after it inside
        // the field.
        for (const ParaParticule& tp : para->biParaParticules)
        {
            starts += tp.tpKind == DOCkindFIELDSTART;
            ends += tp.tpKind == DOCkindFIELDEND;
        }
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(ends, 1);
    }
}
} // namespace
