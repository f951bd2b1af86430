// The document model the page layout stands on: what the reader keeps of the
// page, paragraph, table, note and field words, the tree operations, headers
// for pages, note numbering, the page frame, and the dump of a whole document.
#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docFieldKind.h"
#include "Scrivel/docPageFrame.h"
#include "Scrivel/docTreeDump.h"
#include "scrivelTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace scriveltest;

namespace
{
// Lets a unique_ptr release documents through docDocumentFree, so a test that stops at a failed
// ASSERT still frees its document.
struct DocFree
{
    void operator()(DocBuffer* bd) const { docDocumentFree(bd); }
};
using Doc = std::unique_ptr<DocBuffer, DocFree>;

// Wraps the body in a document with code page 936 and one font, so cases need only the words they
// are about. The result is null when the reader refuses the text, so callers check it first.
Doc read(const std::string& body)
{
    return Doc(readRtf("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0 Times;}}" + body + "}"));
}

// Finds the first paragraph below the body's root. A nonzero return from the search means there is
// none and gives null. The pointer belongs to the document and ends with it.
DocTreeItem* firstPara(DocBuffer* bd)
{
    DocumentPosition dp;
    return docItemStartPosition(&dp, &bd->bdItem) ? nullptr : dp.dpBi;
}

std::string dumpOf(const DocBuffer* bd)
{
    char* text = nullptr;
    size_t size = 0;
    // The stream allocates its own buffer and sets text and size when it is closed. They may be
    // read only after fclose, and the buffer then has to be freed here.
    FILE* f = open_memstream(&text, &size);
    docDebugDumpDocument(f, bd);
    fclose(f);
    std::string s(text, size);
    free(text);
    return s;
}

TEST(DocModelReader, ParagraphWordsAreKept)
{
    // The pointer to member lets one loop check different int fields: each row names the words,
    // the field they set and the value wanted. Negative line spacing is kept with its sign, and
    // the outline level is 9 when none is given.
    struct Case
    {
        const char* rtf;
        int ParaProperties::*field;
        int want;
    } cases[] = {
        {"\\ri567 x\\par", &ParaProperties::ppRightIndentTwips, 567},
        {"\\sl-300 x\\par", &ParaProperties::ppLineSpacingTwips, -300},
        {"\\sl360\\slmult1 x\\par", &ParaProperties::ppLineSpacingIsMultiple, 1},
        {"\\keep x\\par", &ParaProperties::ppKeepOnPage, 1},
        {"\\keepn x\\par", &ParaProperties::ppKeepWithNext, 1},
        {"\\widctlpar x\\par", &ParaProperties::ppWidowControl, 1},
        {"\\widctlpar\\nowidctlpar x\\par", &ParaProperties::ppWidowControl, 0},
        // The document's widow control holds where the paragraph says nothing.
        {"\\widowctrl x\\par", &ParaProperties::ppWidowControl, 1},
        {"\\widowctrl\\pard x\\par", &ParaProperties::ppWidowControl, 1},
        {"\\widowctrl\\nowidctlpar x\\par", &ParaProperties::ppWidowControl, 0},
        {"\\widowctrl0 x\\par", &ParaProperties::ppWidowControl, 0},
        {"\\widowctrl\\trowd\\cellx2000\\pard\\intbl x\\cell\\row", &ParaProperties::ppWidowControl, 1},
        {"\\pagebb x\\par", &ParaProperties::ppBreakBefore, 1},
        {"\\outlinelevel2 x\\par", &ParaProperties::ppOutlineLevel, 2},
        {"\\pard x\\par", &ParaProperties::ppOutlineLevel, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rtf);
        Doc bd = read(c.rtf);
        ASSERT_TRUE(bd);
        EXPECT_EQ(firstPara(bd.get())->biParaProperties.*c.field, c.want);
    }
}

TEST(DocModelReader, TabStopsKeepAlignmentAndLeaderInOrder)
{
    // Alignment and leader words hold for the next \\tx alone: 6803 takes right and dots, while
    // 1000 right after it is a plain left stop. Four stops are written, two of them at 3000, so
    // three are left, ordered by position and not as written.
    Doc bd = read("\\tqr\\tldot\\tx6803\\tx1000\\tqc\\tx3000\\tqdec\\tleq\\tx3000 a\\tab b\\par");
    ASSERT_TRUE(bd);
    const std::vector<TabStop>& v = firstPara(bd.get())->biParaProperties.ppTabStopList.tslTabStops;
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].tsTwips, 1000);
    EXPECT_EQ(v[0].tsAlignment, DOCtaLEFT);
    // A second stop at a position replaces the first.
    EXPECT_EQ(v[1].tsTwips, 3000);
    EXPECT_EQ(v[1].tsAlignment, DOCtaDECIMAL);
    EXPECT_EQ(v[1].tsLeader, DOCtlEQUAL);
    EXPECT_EQ(v[2].tsTwips, 6803);
    EXPECT_EQ(v[2].tsAlignment, DOCtaRIGHT);
    EXPECT_EQ(v[2].tsLeader, DOCtlDOTS);
}

// A list's tab stop is marked so; \tql names the left alignment.
TEST(DocModelReader, TabStopsKeepTheirListMark)
{
    // The list mark counts for the stop at 500 and is gone at 900. Of \\tqr and \\tql before the
    // same stop the later word wins.
    Doc bd = read("\\jclisttab\\tx500\\tqr\\tql\\tx900 a\\par");
    ASSERT_TRUE(bd);
    const std::vector<TabStop>& v = firstPara(bd.get())->biParaProperties.ppTabStopList.tslTabStops;
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].tsFromList, 1);
    EXPECT_EQ(v[1].tsFromList, 0);
    EXPECT_EQ(v[1].tsAlignment, DOCtaLEFT);
}

TEST(DocModelReader, TabStopsPerParagraphAreBounded)
{
    std::string rtf;
    // Writes 200 different positions from 10 to 2000. The stops past the limit are dropped, while
    // the document itself is still read.
    for (int i = 1; i <= 200; i++)
        rtf += "\\tx" + std::to_string(i * 10);
    Doc bd = read(rtf + " a\\par");
    ASSERT_TRUE(bd);
    EXPECT_EQ(firstPara(bd.get())->biParaProperties.ppTabStopList.tslTabStops.size(),
              static_cast<size_t>(DOC_MAX_TAB_STOPS));
}

TEST(DocModelReader, RowAndCellWordsAreKept)
{
    // Cell words gather until a \\cellx closes the cell. The first cell gets padding 57 and bottom
    // alignment; for the second, \\celld clears the top alignment and the 99, so just the centring
    // after it counts.
    Doc bd = read("\\trowd\\trhdr\\trkeep\\trrh-454\\trqc\\trpaddl20\\trpaddfl3\\clpadl57\\clpadfl3"
                  "\\clvertalb\\cellx2000\\clvertalt\\clpadl99\\celld\\clvertalc\\cellx4000"
                  "\\pard\\intbl a\\cell b\\cell\\row");
    ASSERT_TRUE(bd);
    const DocTreeItem* row = bd->bdItem.biChildren[0]->biChildren[0];
    const RowProperties* rp = row->biRowProperties.get();
    EXPECT_EQ(rp->rpIsTableHeader, 1);
    EXPECT_EQ(rp->rpKeepOnPage, 1);
    // The sign is kept, since RTF uses a negative height for an exact one and a positive height
    // for a minimum.
    EXPECT_EQ(rp->rpHeightTwips, -454);
    EXPECT_EQ(rp->rpAlignment, 2);
    EXPECT_EQ(rp->rpLeftCellPadding, 20);
    EXPECT_EQ(rp->rpLeftCellPaddingUnit, TRautoTWIPS);
    ASSERT_EQ(rp->rpCells.size(), 2u);
    EXPECT_EQ(rp->rpCells[0].cpLeftPadding, 57);
    EXPECT_EQ(rp->rpCells[0].cpLeftPaddingUnit, TRautoTWIPS);
    EXPECT_EQ(rp->rpCells[0].cpValign, DOCvaBOTTOM);
    EXPECT_EQ(rp->rpCells[1].cpValign, DOCvaCENTERED);
    EXPECT_EQ(rp->rpCells[1].cpLeftPadding, 0); // \celld dropped what came before it
    // The table's rows are a half-open range: first 0, past 1 is a table of one row. The header
    // row is given as an index too, here 0.
    EXPECT_EQ(row->biRowTableFirst, 0);
    EXPECT_EQ(row->biRowTablePast, 1);
    EXPECT_EQ(row->biRowTableHeaderRow, 0);
}

TEST(DocModelReader, SectionsTakeTheDocumentPageAndTheirOwnWords)
{
    // \\sectd starts each section from the document's page, and the section's own words then
    // change it. The second section sets width, height and left margin, so its right margin is
    // still the document's 1134.
    Doc bd = read("\\paperw11906\\paperh16838\\margl1417\\margr1134\\deftab709\\facingp"
                  "\\sectd\\titlepg\\pgnlcrm\\pgnrestart\\pgnstarts3\\cols2\\colsx400\\headery700\\headery0"
                  "\\footery0 a\\par"
                  "\\sect\\sectd\\sbknone\\pgwsxn16838\\pghsxn11906\\marglsxn1000 b\\par");
    ASSERT_TRUE(bd);
    ASSERT_EQ(bd->bdItem.biChildren.size(), 2u);
    EXPECT_EQ(bd->bdProperties.dpTabIntervalTwips, 709);
    EXPECT_EQ(bd->bdProperties.dpHasFacingPages, 1);
    const SectProperties* s0 = bd->bdItem.biChildren[0]->biSectProperties.get();
    EXPECT_EQ(s0->spGeometry.dgPageWideTwips, 11906);
    EXPECT_EQ(s0->spGeometry.dgLeftMarginTwips, 1417);
    EXPECT_EQ(s0->spGeometry.dgHeaderPositionTwips, 700); // \headery0 keeps it
    // \\footery0 is passed over like \\headery0, and as no other value came before it the default
    // of 720 stands.
    EXPECT_EQ(s0->spGeometry.dgFooterPositionTwips, 720);
    EXPECT_EQ(s0->spHasTitlePage, 1);
    EXPECT_EQ(s0->spPageNumberStyle, DOCpgnLCRM);
    EXPECT_EQ(s0->spRestartPageNumbers, 1);
    EXPECT_EQ(s0->spStartPageNumber, 3);
    EXPECT_EQ(s0->spColumnCount, 2);
    EXPECT_EQ(s0->spColumnSpacingTwips, 400);
    // The first section names no break, which means a new page.
    EXPECT_EQ(s0->spBreakKind, DOCsbkPAGE);
    const SectProperties* s1 = bd->bdItem.biChildren[1]->biSectProperties.get();
    EXPECT_EQ(s1->spGeometry.dgPageWideTwips, 16838);
    EXPECT_EQ(s1->spGeometry.dgPageHighTwips, 11906);
    EXPECT_EQ(s1->spGeometry.dgLeftMarginTwips, 1000);
    EXPECT_EQ(s1->spGeometry.dgRightMarginTwips, 1134);
    EXPECT_EQ(s1->spBreakKind, DOCsbkNONE);
    // \\titlepg of the first section does not carry over, since \\sectd clears it.
    EXPECT_EQ(s1->spHasTitlePage, 0);
}

TEST(DocModelReader, NoteSettingsDatesAndFieldWords)
{
    // The note words set start, restart and styles for the document. The body then has a page
    // field, a date field and two notes, the second turned into an endnote by \\ftnalt inside its
    // group.
    Doc bd = read("{\\info{\\creatim\\yr2024\\mo3\\dy5\\hr10\\min20}{\\company \\u20844?\\u21496?}}"
                  "\\ftnstart4\\ftnrstpg\\ftnnalc\\aftnnruc "
                  "a\\chpgn b\\chdate\\chftn{\\footnote\\chftn x}c\\chftn{\\footnote\\ftnalt\\chftn y}\\par");
    ASSERT_TRUE(bd);
    const DocumentProperties* dp = &bd->bdProperties;
    // The time is held as a struct tm: years count from 1900, so 2024 is 124, and months from 0,
    // so March is 2.
    EXPECT_EQ(dp->dpCreateTime.tm_year, 124);
    EXPECT_EQ(dp->dpCreateTime.tm_mon, 2);
    EXPECT_EQ(dp->dpCreateTime.tm_mday, 5);
    EXPECT_EQ(dp->dpCreateTime.tm_hour, 10);
    // No revision time was given. Day 0 does not occur in a real date and so marks the time as not
    // set.
    EXPECT_EQ(dp->dpRevisionTime.tm_mday, 0);
    EXPECT_EQ(dp->dpCompany, "公司");
    EXPECT_EQ(dp->dpFootnoteStart, 4);
    EXPECT_EQ(dp->dpFootnoteRestart, DOCnrPER_PAGE);
    EXPECT_EQ(dp->dpFootnoteNumberStyle, DOCnsLCLTR);
    EXPECT_EQ(dp->dpEndnoteNumberStyle, DOCnsUCRM);
    // At least two, because this test fixes only what the first two fields are.
    ASSERT_GE(bd->bdFields.size(), 2u);
    EXPECT_EQ(bd->bdFields[0].dfKind, DOCfkPAGE);
    EXPECT_EQ(bd->bdFields[1].dfKind, DOCfkDATE);
    ASSERT_EQ(bd->bdNotes.size(), 2u);
    EXPECT_EQ(bd->bdNotes[0].dnExternalItemKind, DOCinFOOTNOTE);
    EXPECT_EQ(bd->bdNotes[1].dnExternalItemKind, DOCinENDNOTE);
    EXPECT_EQ(bd->bdNotes[1].dnExternalItem.eiItem->biInExternalItem, DOCinENDNOTE);
    // Both refer to the first paragraph, in text order; each kind counts from 0.
    EXPECT_EQ(bd->bdNotes[0].dnParaNr, 1);
    EXPECT_EQ(bd->bdNotes[1].dnParaNr, 1);
    EXPECT_LT(bd->bdNotes[0].dnStroff, bd->bdNotes[1].dnStroff);
    // The endnote is the second note of the document but the first of its kind, hence 0.
    EXPECT_EQ(bd->bdNotes[1].dnNoteNumber, 0);
    // The page field shows "?" until a layout computes it.
    const DocTreeItem* para = firstPara(bd.get());
    EXPECT_NE(para->biParaString.find("a?b?"), std::string::npos) << para->biParaString;
}

// A note in a paragraph that ends up empty, and so is dropped, refers to
// nothing (it referred to the freed paragraph; the fuzz seed
// noteInDroppedParagraph.rtf shows it under AddressSanitizer).
TEST(DocModelReader, NoteOfADroppedParagraphRefersToNothing)
{
    Doc bd = read("a\\par{\\footnote n\\par}");
    ASSERT_TRUE(bd);
    ASSERT_EQ(bd->bdNotes.size(), 1u);
    EXPECT_EQ(bd->bdNotes[0].dnParaNr, -1);
    // The note's own text stays, although no paragraph refers to it.
    EXPECT_TRUE(bd->bdNotes[0].dnExternalItem.eiItem);
}

TEST(DocModelReader, IndexEntriesAndBookmarkNamesAreBounded)
{
    // Names of 45 characters, five more than are kept. The second one uses a character outside
    // ASCII, so that a limit counted in bytes would show.
    std::string longName(45, 'n');
    std::string wide;
    for (int i = 0; i < 45; i++)
        wide += "\\u23383?";
    Doc bd = read("a{\\xe {\\v 索引}}b{\\tc \\u30446?\\u24405?}{\\*\\bkmkstart " + longName + "}x{\\*\\bkmkend " +
                  longName + "}{\\*\\bkmkstart " + wide + "}y{\\*\\bkmkend " + wide + "}\\par");
    ASSERT_TRUE(bd);
    // One field each for the index entry, the contents entry and the two bookmarks: a bookmark's
    // start and end together make one field.
    ASSERT_EQ(bd->bdFields.size(), 4u);
    EXPECT_EQ(bd->bdFields[0].dfKind, DOCfkXE);
    EXPECT_EQ(bd->bdFields[1].dfKind, DOCfkTC);
    EXPECT_EQ(bd->bdFields[1].dfInstruction, "目录");
    EXPECT_EQ(bd->bdFields[2].dfInstruction, std::string(40, 'n'));
    // Forty characters, not forty bytes: no character is cut.
    std::string forty;
    for (int i = 0; i < 40; i++)
        forty += "字";
    EXPECT_EQ(bd->bdFields[3].dfInstruction, forty);
    const DocTreeItem* para = firstPara(bd.get());
    int xe = 0, tc = 0;
    // Adding the comparisons counts the particules of each kind, so an entry that left two marks
    // in the text would be noticed.
    for (const ParaParticule& tp : para->biParaParticules)
    {
        xe += tp.tpKind == DOCkindXE;
        tc += tp.tpKind == DOCkindTC;
    }
    EXPECT_EQ(xe, 1);
    EXPECT_EQ(tc, 1);
}

TEST(DocModelReader, EmbeddedObjectsKeepTheirDataWithTheResultPicture)
{
    std::string png = readFile(testData("golden/pic.png"));
    std::string hex;
    // Two hexadecimal digits and the closing zero.
    char x[3];
    // The unsigned type matters: the first byte of a PNG is 0x89, and as a negative char it would
    // widen to ffffff89, of which the buffer would keep "ff".
    for (unsigned char c : png)
    {
        snprintf(x, sizeof x, "%02x", c);
        hex += x;
    }
    // The object data has a blank and a line break between its digits, which must not end or shift
    // the bytes. After the object comes a picture by itself for comparison.
    Doc bd = read("a{\\object\\objemb\\objw1440\\objh720{\\*\\objclass Equation.3}"
                  "{\\*\\objdata 0102 ff\n00}{\\result {\\pict\\pngblip " + hex + "}}}b"
                  "{\\pict\\pngblip " + hex + "}\\par");
    ASSERT_TRUE(bd);
    const DocTreeItem* para = firstPara(bd.get());
    ASSERT_EQ(para->biParaObjects.size(), 2u);
    const InsertedObject* io = &para->biParaObjects[0];
    // With a result picture the object takes the picture's kind, while class, size and object data
    // stay beside the picture's own bytes in ioData.
    EXPECT_EQ(io->ioKind, DOCokPNG);
    EXPECT_EQ(io->ioObjectClass, "Equation.3");
    EXPECT_EQ(io->ioObjectWideTwips, 1440);
    EXPECT_EQ(io->ioObjectHighTwips, 720);
    EXPECT_EQ(io->ioObjectData, (std::vector<unsigned char>{1, 2, 0xff, 0}));
    EXPECT_EQ(io->ioData.size(), png.size());
    // A plain picture carries no object.
    EXPECT_TRUE(para->biParaObjects[1].ioObjectClass.empty());
    EXPECT_TRUE(para->biParaObjects[1].ioObjectData.empty());
}

// The test picture as the hexadecimal text of a \\pict group.
std::string pngHex()
{
    std::string hex;
    char x[3];
    // The temporary string from readFile lives until the loop ends, as a range-for binds it.
    for (unsigned char c : readFile(testData("golden/pic.png")))
    {
        snprintf(x, sizeof x, "%02x", c);
        hex += x;
    }
    return hex;
}

// What an object's words say of it, whether or not it carries a result
// picture; an object without one still stands in the text.
TEST(DocModelReader, EmbeddedObjectWordsAreKept)
{
    std::string hex = pngHex();
    // The first object has a name, scale, crop and a result picture; the second has its class,
    // size and data but no result.
    Doc bd = read("a{\\object\\objlink\\rsltpict\\objscalex50\\objcropt10\\objcropb20"
                  "\\objcropl30\\objcropr40{\\*\\objname Chart 1}{\\*\\objclass Excel}"
                  "{\\result{\\pict\\pngblip\\picscalex80\\picscaley70 " + hex + "}}}"
                  "b{\\object\\objocx\\objw720\\objh360{\\*\\objclass Control}"
                  "{\\*\\objdata 0a0b}}c\\par");
    ASSERT_TRUE(bd);
    const DocTreeItem* para = firstPara(bd.get());
    ASSERT_EQ(para->biParaObjects.size(), 2u);
    const InsertedObject* shown = &para->biParaObjects[0];
    EXPECT_EQ(shown->ioKind, DOCokPNG);
    EXPECT_EQ(shown->ioObjectName, "Chart 1");
    EXPECT_EQ(shown->ioObjectType, 1);
    EXPECT_EQ(shown->ioResultType, 3);
    // Object and picture both give a horizontal scale, 50 and 80, and the object's wins. For the
    // vertical one just the picture speaks, so its 70 is used.
    EXPECT_EQ(shown->ioScaleX, 50); // the object's own scale
    EXPECT_EQ(shown->ioScaleY, 70); // the picture's where the object gives none
    EXPECT_EQ((std::vector<int>{shown->ioObjectCropTop, shown->ioObjectCropBottom,
                                shown->ioObjectCropLeft, shown->ioObjectCropRight}),
              (std::vector<int>{10, 20, 30, 40}));
    const InsertedObject* bare = &para->biParaObjects[1];
    // Without a result the kind says OLE and the result kind stays unknown, and the size is taken
    // from \\objw and \\objh.
    EXPECT_EQ(bare->ioKind, DOCokOLE);
    EXPECT_EQ(bare->ioResultKind, DOCokUNKNOWN);
    EXPECT_EQ(bare->ioObjectType, 7);
    EXPECT_EQ(bare->ioObjectClass, "Control");
    EXPECT_EQ(bare->ioObjectData, (std::vector<unsigned char>{0x0a, 0x0b}));
    EXPECT_EQ(bare->ioTwipsWide, 720);
    EXPECT_EQ(bare->ioTwipsHigh, 360);
    // The object holds one character of the text, as a picture does.
    EXPECT_EQ(para->biParaString.size(), 5u);
    // On the page an object without a picture shows as a blank between A and B.
    std::string page =
        rtfToHtml("{\\rtf1 A{\\object\\objemb{\\*\\objclass X}{\\*\\objdata 01}}B\\par}");
    EXPECT_NE(pageText(page, "CP1252").find("A B"), std::string::npos) << page;
}

// The picture for readers without shape pictures is the result of an object
// that has no other; elsewhere it adds nothing.
TEST(DocModelReader, NonShapePictureStandsInForAnObjectsMissingResult)
{
    std::string hex = pngHex();
    // The JPEG alternative holds just two bytes. Were it taken as well, the object count or the
    // kind would differ from the single PNG expected.
    const struct
    {
        const char* name;
        std::string body;
        size_t objects;
        int kind;
    } cases[] = {
        {"onlyAlternative",
         "{\\object\\objemb{\\*\\objclass X}{\\result{\\nonshppict{\\pict\\pngblip " + hex +
             "}}}}",
         1, DOCokPNG},
        {"shapePictureFirst",
         "{\\object\\objemb{\\*\\objclass X}{\\result{\\*\\shppict{\\pict\\pngblip " + hex +
             "}}{\\nonshppict{\\pict\\jpegblip ffd8}}}}",
         1, DOCokPNG},
        {"inTheBody",
         "{\\*\\shppict{\\pict\\pngblip " + hex + "}}{\\nonshppict{\\pict\\jpegblip ffd8}}", 1,
         DOCokPNG},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Doc bd = read(c.body + "\\par");
        ASSERT_TRUE(bd);
        const DocTreeItem* para = firstPara(bd.get());
        ASSERT_EQ(para->biParaObjects.size(), c.objects);
        EXPECT_EQ(para->biParaObjects[0].ioKind, c.kind);
        // The first letter tells the cases apart: inTheBody is the one name that begins with i and
        // the one without an object class. A new case whose name starts with i would be held to
        // the same empty class.
        EXPECT_EQ(para->biParaObjects[0].ioObjectClass, c.name[0] == 'i' ? "" : "X");
    }
}

TEST(DocModelReader, FontNamesAreKeptInUtf8)
{
    // The name the 宋体 check of the PostScript fonts compares with.
    Doc bd(readRtf("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}a\\par}"));
    ASSERT_TRUE(bd);
    ASSERT_GE(bd->bdProperties.dpFontList.dflFontCount, 1);
    // The four bytes cb ce cc e5 are two characters in the font's character set 134. They have to
    // be converted together, and the semicolon that ends the entry is not part of the name.
    EXPECT_STREQ(bd->bdProperties.dpFontList.dflFonts[0].dfName, "宋体");
}

TEST(DocModelTabs, NextTabPosition)
{
    ParaProperties pp;
    docParaPropertiesInit(&pp);
    // Default stops lie 720 apart. From 718 the stop at 720 is taken, but from 719 it is just one
    // twip away and the next one, 1440, is used. In the last case the left indent of 500 acts as a
    // stop, because it comes before 720.
    struct Case
    {
        int x, indent, want;
    } cases[] = {{0, 0, 720}, {718, 0, 720}, {719, 0, 1440}, {100, 500, 500}};
    for (const Case& c : cases)
    {
        int x = -1, index = 0;
        EXPECT_EQ(docTabStopAfter(nullptr, &x, &index, &pp, 0, c.indent, 720, c.x), 0);
        EXPECT_EQ(x, c.want) << c.x;
        // The index is -1 when the stop is a default one or the indent and not from the
        // paragraph's list.
        EXPECT_EQ(index, -1);
    }
    TabStop ts;
    tabStopInit(&ts);
    ts.tsTwips = 300;
    tabStopListInsert(&pp.ppTabStopList, &ts);
    int x = -1, index = -1;
    // A left stop before the indent is used; the frame's left edge is added.
    EXPECT_EQ(docTabStopAfter(nullptr, &x, &index, &pp, 1000, 2000, 720, 1100), 0);
    EXPECT_EQ(x, 1300);
    EXPECT_EQ(index, 0);

    // The copy reports whether it altered the target: 1 for the first copy into an empty list, 0
    // when the same stops are already there.
    TabStopList copy;
    int changed = -1;
    EXPECT_EQ(tabStopListCopy(&changed, &copy, &pp.ppTabStopList, 0), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(tabStopListCopy(&changed, &copy, &pp.ppTabStopList, 0), 0);
    EXPECT_EQ(changed, 0);
}

// Gives each test an empty document with one section. The members are set up in the order they are
// declared, so bd has to stay above sect. The section belongs to the document and goes with it, so
// tests free neither.
struct TreeFixture : ::testing::Test
{
    DocBuffer* bd = docNewDocument();
    DocTreeItem* sect = docItemInsertChild(&bd->bdItem, -1, DOClevSECT);
    ~TreeFixture() override { docDocumentFree(bd); }
};

TEST_F(TreeFixture, WalkingOrderAndSplitting)
{
    std::vector<DocTreeItem*> p;
    for (int i = 0; i < 3; i++)
        p.push_back(docAppendParagraph(sect, 0));
    EXPECT_EQ(docItemAfter(p[0], DOClevPARA), p[1]);
    EXPECT_EQ(docItemBefore(p[2], DOClevPARA), p[1]);
    EXPECT_EQ(docItemAfter(p[2], DOClevPARA), nullptr);
    EXPECT_EQ(docItemOrder(p[0], p[2]), -1);
    EXPECT_EQ(docItemOrder(p[2], p[0]), 1);
    // An item and its own ancestor count as equal in order, since neither stands before the other.
    EXPECT_EQ(docItemOrder(p[1], p[1]->biParent), 0);
    DocumentPosition a{p[1], 0}, b{p[1], 3};
    EXPECT_EQ(docPositionOrder(&a, &b), -1);

    // Splitting the section at the third row's paragraph: two rows move.
    DocTreeItem* newBi = nullptr;
    DocTreeItem* oldBi = nullptr;
    // The new section takes the children before index 2 and is put in front. The old one keeps the
    // rest and becomes number 1, so pointers to the paragraphs still hold.
    ASSERT_EQ(docItemSplit(&newBi, &oldBi, sect, 2, DOClevSECT), 0);
    ASSERT_EQ(bd->bdItem.biChildren.size(), 2u);
    EXPECT_EQ(newBi->biChildren.size(), 2u);
    EXPECT_EQ(oldBi->biChildren.size(), 1u);
    EXPECT_EQ(oldBi->biNumberInParent, 1);
    EXPECT_EQ(docItemSection(p[2]), oldBi);
    EXPECT_EQ(docItemSection(p[0]), newBi);

    // The counts have to be filled in before a number can be asked for. Numbers start at 1 and run
    // on over sections, so the last paragraph is 3 although it is the first of its section.
    docTreeCountParagraphs(&bd->bdItem);
    EXPECT_EQ(docParagraphNumberFromCounts(p[0]), 1);
    EXPECT_EQ(docParagraphNumberFromCounts(p[2]), 3);
    EXPECT_EQ(bd->bdItem.biLeftParagraphs, 3);
}

TEST_F(TreeFixture, SplittingThroughATableRowFails)
{
    DocTreeItem* para = docAppendParagraph(sect, 0);
    DocTreeItem* row = para->biParent->biParent;
    row->biRowProperties->rpIsTableRow = 1;
    // A second paragraph in the same cell, so that index 1 is a real place to split and the
    // refusal comes from the table row.
    docAppendParagraph(para, 0);
    DocTreeItem* newBi = nullptr;
    DocTreeItem* oldBi = nullptr;
    // The refused split writes to stderr; capturing it keeps the test's output clear.
    testing::internal::CaptureStderr();
    EXPECT_EQ(docItemSplit(&newBi, &oldBi, para->biParent, 1, DOClevROW), -1);
    testing::internal::GetCapturedStderr();
}

TEST_F(TreeFixture, HeadersForPages)
{
    docAppendParagraph(sect, 0);
    // The section reaches from page index 0 to 9, so the pages asked for below are inside it.
    sect->biTopPosition.lpPage = 0;
    sect->biBelowPosition.lpPage = 9;
    DocumentProperties* dp = &bd->bdProperties;
    struct Case
    {
        int facing, title, page, want;
    } cases[] = {
        {0, 0, 0, DOCinSECT_HEADER}, {0, 1, 0, DOCinFIRST_HEADER}, {0, 1, 1, DOCinSECT_HEADER},
        {1, 0, 0, DOCinRIGHT_HEADER}, {1, 0, 1, DOCinLEFT_HEADER}, {1, 1, 2, DOCinRIGHT_HEADER},
    };
    for (const Case& c : cases)
    {
        dp->dpHasFacingPages = c.facing;
        sect->biSectProperties->spHasTitlePage = c.title;
        ExternalItem* ei = nullptr;
        int blank = -1;
        EXPECT_EQ(docHeaderForPage(&ei, &blank, sect, c.page, dp), c.want)
            << c.facing << c.title << c.page;
        // No header tree was made, and a header without content counts as blank though its kind is
        // still returned.
        EXPECT_EQ(blank, 1);
    }
    // Facing pages with a title page: left first on page 1, right first on page 2.
    dp->dpHasFacingPages = 1;
    sect->biSectProperties->spHasTitlePage = 1;
    int reached = 0;
    EXPECT_EQ(docSectHeaderFooterFirstPage(&reached, sect, DOCinFIRST_HEADER, dp), 0);
    EXPECT_EQ(docSectHeaderFooterFirstPage(&reached, sect, DOCinLEFT_HEADER, dp), 1);
    EXPECT_EQ(docSectHeaderFooterFirstPage(&reached, sect, DOCinRIGHT_HEADER, dp), 2);
    EXPECT_EQ(reached, 1);
}

TEST_F(TreeFixture, AHeaderWithABorderIsNotBlank)
{
    // The tree is built by hand and hung on the section. The test does not delete it, because it
    // now belongs to the document that the fixture frees.
    ExternalItem* ei = &sect->biSectExternalItems[0];
    ei->eiItem = new DocTreeItem;
    docItemInit(ei->eiItem, nullptr, 0, DOClevSECT, DOCinSECT_HEADER);
    DocTreeItem* para = docAppendParagraph(ei->eiItem, 0);
    int blank = -1;
    docHeaderFooterIsBlank(&blank, ei);
    // An empty paragraph alone leaves the header blank.
    EXPECT_EQ(blank, 1);
    para->biParaProperties.ppBottomBorder.bpStyle = 1;
    docHeaderFooterIsBlank(&blank, ei);
    EXPECT_EQ(blank, 0);
}

TEST_F(TreeFixture, NotesRestartingEachPage)
{
    bd->bdProperties.dpFootnoteRestart = DOCnrPER_PAGE;
    // The pages the first three notes refer from: two on page 3 and one on page 4.
    int pages[] = {3, 3, 4};
    for (int i = 0; i < 3; i++)
    {
        DocNote dn;
        noteInit(&dn, 1, 0, i + 1, 0);
        dn.dnReferringPage = pages[i];
        bd->bdNotes.push_back(dn);
    }
    // A note with its own mark, set apart by the 0 as second argument. It gets no number and must
    // not use one up either.
    DocNote manual;
    noteInit(&manual, 0, 0, 5, 0);
    manual.dnReferringPage = 4;
    bd->bdNotes.push_back(manual);
    int changed = 0;
    // Renumbering reads the referring pages, so they are set first. Page 3 gives 0 and 1, and page
    // 4 starts again at 0.
    docRenumberNotes(&changed, bd);
    EXPECT_EQ(bd->bdNotes[0].dnNoteNumber, 0);
    EXPECT_EQ(bd->bdNotes[1].dnNoteNumber, 1);
    EXPECT_EQ(bd->bdNotes[2].dnNoteNumber, 0);
    EXPECT_EQ(bd->bdNotes[3].dnNoteNumber, 0);
    EXPECT_EQ(changed, 1);
    DocNote* dn = nullptr;
    // Returns the index in the document's notes, not the number on the page: the first footnote of
    // page 4 is entry 2.
    EXPECT_EQ(docPageFirstNote(&dn, bd, 4, DOCinFOOTNOTE), 2);
    int found = 0;
    // Looks a note up by its paragraph and offset. The second note was made with offset 2, so
    // index 1 is found.
    EXPECT_EQ(docFindNoteIndex(bd, 0, 2, &found), 1);
    EXPECT_EQ(found, 1);
}

TEST_F(TreeFixture, ParticulesRedivideAndFind)
{
    DocTreeItem* para = docAppendParagraph(sect, 0);
    para->biParaString = "ab  cd e";
    // The string is cut behind its blanks, so a word keeps the blanks that follow it: "ab  ", "cd
    // " and "e" start at 0, 4 and 7.
    int n = docRedivideStringInParticules(para, 0, 8, 0, 1, 7);
    ASSERT_EQ(n, 3);
    ASSERT_EQ(para->biParaParticules.size(), 3u);
    EXPECT_EQ(para->biParaParticules[0].tpStrlen, 4);
    EXPECT_EQ(para->biParaParticules[1].tpStroff, 4);
    EXPECT_EQ(para->biParaParticules[2].tpStrlen, 1);
    int part = -1;
    // Offset 4 is the border of two particules. The last argument decides: 0 gives the one that
    // ends there, 1 the one that starts there.
    EXPECT_EQ(docFindParticuleOfPosition(&part, para, 4, 0), 0);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(docFindParticuleOfPosition(&part, para, 4, 1), 0);
    EXPECT_EQ(part, 1);
    // A failed search shows the paragraph it searched.
    testing::internal::CaptureStderr();
    // The text is 8 bytes long, so offset 9 lies past its end.
    EXPECT_EQ(docFindParticuleOfPosition(&part, para, 9, 0), -1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("txt \"cd \""), std::string::npos) << log;
    // A line put in with -1 goes to the end and covers no text until something is laid out on it.
    TextLine* tl = docParaInsertLine(para, -1);
    ASSERT_TRUE(tl);
    EXPECT_EQ(tl->tlStrlen, 0);
    EXPECT_EQ(para->biParaLines.size(), 1u);
}

TEST_F(TreeFixture, PageFrameAndCellGeometry)
{
    DocTreeItem* para = docAppendParagraph(sect, 0);
    PageGeometry* dg = &sect->biSectProperties->spGeometry;
    *dg = PageGeometry{12000, 16000, 1000, 1200, 1400, 1600, 700, 700, 0};
    PageFrame bf;
    pageFrameInit(&bf);
    docPageFrameForItem(&bf, para, bd, 0, 0);
    // The frame is the page less its margins: 12000 - 1400 = 10600 on the right and 16000 - 1600 =
    // 14400 at the bottom.
    EXPECT_EQ(bf.bfX0Twips, 1000);
    EXPECT_EQ(bf.bfX1Twips, 10600);
    EXPECT_EQ(bf.bfY0Twips, 1200);
    EXPECT_EQ(bf.bfY1Twips, 14400);
    // A header with a tree moves the top to the bottom of what it reserves.
    ExternalItem* header = &sect->biSectExternalItems[0];
    header->eiItem = new DocTreeItem;
    // A header needs a tree before its reserved space counts; the call above had none and began at
    // the top margin of 1200.
    docItemInit(header->eiItem, nullptr, 0, DOClevSECT, DOCinSECT_HEADER);
    header->eiReservedY0 = 700;
    header->eiReservedY1 = 2000;
    docPageFrameForItem(&bf, para, bd, 3, 0);
    EXPECT_EQ(bf.bfY0Twips, 2000);
    EXPECT_EQ(bf.bfLowestTwips, 2000);

    // Reserved footnotes raise the bottom limit; the right indent narrows the line.
    bf.bfNotesReservation.nrFootnoteHeight = 500;
    bf.bfNotesReservation.nrSepHeight = 100;
    para->biParaProperties.ppRightIndentTwips = 300;
    para->biParaProperties.ppLeftIndentTwips = 200;
    para->biParaProperties.ppFirstIndentTwips = -100;
    ParaGeometry pg;
    docParaGeometry(&pg, &bf, -1, -1, para);
    EXPECT_EQ(pg.pgBottomLimitTwips, 14400 - 600);
    EXPECT_EQ(pg.pgTextStartTwips, 1200);
    EXPECT_EQ(pg.pgFirstLineStartTwips, 1100);
    EXPECT_EQ(pg.pgRightLimitTwips, 10300);
    EXPECT_EQ(pg.pgMayContinue, 1);

    // A table cell: the first starts at the row's indent plus its padding; a
    // merged cell spans to the right boundary of the last it merges.
    DocTreeItem* row = para->biParent->biParent;
    RowProperties* rp = row->biRowProperties.get();
    rp->rpIsTableRow = 1;
    rp->rpLeftIndentTwips = 50;
    rp->rpHalfGapWidthTwips = 108;
    // Right boundaries are measured from the frame's left edge, so these three cells end at 2000,
    // 4000 and 6000.
    for (int x : {2000, 4000, 6000})
    {
        CellProperties cp;
        docCellPropertiesInit(&cp);
        cp.cpRightBoundaryTwips = x;
        rp->rpCells.push_back(cp);
    }
    // The first cell opens the merge and the next two join it, so the paragraph in cell 0 has the
    // width up to 6000.
    rp->rpCells[0].cpFirstInMergedRow = 1;
    rp->rpCells[1].cpMergedWithLeft = 1;
    rp->rpCells[2].cpMergedWithLeft = 1;
    rp->rpCells[0].cpLeftPadding = 57;
    rp->rpCells[0].cpLeftPaddingUnit = TRautoTWIPS;
    // Drops the indents set above, which would otherwise move the edges, and then puts the
    // defaults back.
    para->biParaProperties = ParaProperties{};
    docParaPropertiesInit(&para->biParaProperties);
    para->biParaProperties.ppInTable = 1;
    docParaGeometry(&pg, &bf, -1, -1, para);
    // The cell's own padding of 57 replaces the half gap on the left. On the right no padding is
    // set, so the half gap of 108 is taken off the boundary.
    EXPECT_EQ(pg.pgLeftEdgeTwips, 1000 + 50 + 57);
    EXPECT_EQ(pg.pgRightEdgeTwips, 1000 + 6000 - 108);
    EXPECT_EQ(pg.pgMayContinue, 1);
}

TEST(DocModelPositions, PushKeepsTheLowerPosition)
{
    // The values are height on the page, page, column and whether it is the top of the column. On
    // the same page 500 is lower than 100, so the first push changes nothing.
    PagePosition low{500, 2, 0, 1};
    PagePosition other{100, 2, 1, 0};
    docLayoutPushPosition(&low, &other);
    EXPECT_EQ(low.lpPageYTwips, 500);
    other.lpPage = 3;
    docLayoutPushPosition(&low, &other);
    // A later page counts as lower whatever the height, so 100 on page 3 replaces 500 on page 2.
    EXPECT_EQ(low.lpPage, 3);
    EXPECT_EQ(low.lpPageYTwips, 100);
    EXPECT_EQ(low.lpColumn, 0); // the column stays
    PagePosition top{0, 3, 0, 1};
    // The page is shifted before comparing: 3 + 1 comes after 3. With no distance added the
    // position is still at the top of the column; the 20 twips added below end that.
    docLayoutPushPositionShifted(&low, &top, 1, 0);
    EXPECT_EQ(low.lpPage, 4);
    EXPECT_EQ(low.lpAtTopOfColumn, 1);
    docLayoutPushPositionShifted(&low, &top, 1, 20);
    EXPECT_EQ(low.lpPageYTwips, 20);
    EXPECT_EQ(low.lpAtTopOfColumn, 0);
}

TEST(DocModelNames, LevelsKindsAndFields)
{
    EXPECT_STREQ(docLevelStr(DOClevSECT), "SECT");
    // A level without a name is shown as its number, filled up to four places like the names.
    EXPECT_STREQ(docLevelStr(9), "   9");
    EXPECT_STREQ(docExternalKindStr(DOCinFIRST_FOOTER), "FIRST_FOOTER");
    EXPECT_STREQ(docKindStr(DOCkindTAB), "TAB");
    EXPECT_STREQ(docFieldKindStr(DOCfkPAGE), "PAGE");
    // The word is matched without regard to case, and the blank before it and the switches behind
    // it do not matter.
    EXPECT_EQ(docFieldKindFromInstruction(" numpages \\* MERGEFORMAT"), DOCfkNUMPAGES);
    EXPECT_EQ(docFieldKindFromInstruction(" -CHFTN "), DOCfkUNKNOWN);
}

TEST(DocModelFields, PageNumbersDatesAndReferences)
{
    // Each field carries a stale or empty result, so the text checked below must come from the
    // recalculation. The section counts from 3 in upper Roman, and REF points at the bookmark just
    // before it.
    Doc bd = read("{\\info{\\title T}{\\creatim\\yr2024\\mo3\\dy5}}\\sectd\\pgnucrm\\pgnrestart\\pgnstarts3 "
                  "p{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}"
                  " d{\\field{\\*\\fldinst CREATEDATE \\\\@ \"yyyy-MM-dd\"}{\\fldrslt x}}"
                  " t{\\field{\\*\\fldinst TITLE}{\\fldrslt}}"
                  " {\\*\\bkmkstart here}mark{\\*\\bkmkend here}"
                  " r{\\field{\\*\\fldinst REF here}{\\fldrslt ?}}\\par");
    ASSERT_TRUE(bd);
    DocTreeItem* para = firstPara(bd.get());
    int changed = 0;
    ASSERT_EQ(docRecalculateTextLevelFields(&changed, bd.get(), &bd->bdItem,
                                            FIELDdoPAGE_NUMBER | FIELDdoDOC_INFO | FIELDdoDOC_COMPLETE, 1),
              0);
    EXPECT_EQ(changed, 1);
    // Page index 1 of a section restarting at 3 in upper Roman.
    EXPECT_EQ(para->biParaString, "pIV d2024-03-05 tT mark rmark");
    // Particules still cover the text without gaps.
    int at = 0;
    for (const ParaParticule& tp : para->biParaParticules)
    {
        EXPECT_EQ(tp.tpStroff, at);
        at += tp.tpStrlen;
    }
    EXPECT_EQ(at, static_cast<int>(para->biParaString.size()));
    // Recalculating document fields that are already right reports no change.
    changed = 0;
    docRecalculateTextLevelFields(&changed, bd.get(), &bd->bdItem, FIELDdoDOC_INFO, 1);
    EXPECT_EQ(changed, 0);

    std::string mark;
    // Note numbers are kept from 0, so 3 is the fourth, and endnotes are lower Roman by default.
    EXPECT_EQ(docFormatNoteNumber(mark, &bd->bdProperties, 3, DOCinENDNOTE), 0);
    EXPECT_EQ(mark, "iv");
}

// A LibreOffice-written document with two sections, a header with a page
// field, footnotes, a table with a header row and a line with a dotted right
// tab: everything the reader keeps of it, as the dump shows it.
TEST(DocModelDump, LibreOfficeDocument)
{
    std::string rtf = readFile(testData("layout/layout.rtf"));
    ASSERT_FALSE(rtf.empty());
    // Messages written while reading are captured and dropped; the test judges the dump alone.
    testing::internal::CaptureStderr();
    Doc bd(readRtf(rtf));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(bd);
    std::string dump = dumpOf(bd.get());
    std::string want = readFile(testData("layout/layout.dump"));
    // When the variable is set, the dump just made is written to the path it names. To renew the
    // expected file, run the test with it and read the differences before taking the new dump
    // over; the comparison below still runs.
    if (getenv("SCRIVEL_WRITE_DUMP"))
        writeFile(getenv("SCRIVEL_WRITE_DUMP"), dump);
    EXPECT_EQ(dump, want);

    ASSERT_EQ(bd->bdItem.biChildren.size(), 2u);
    const DocTreeItem* s0 = bd->bdItem.biChildren[0];
    const DocTreeItem* s1 = bd->bdItem.biChildren[1];
    EXPECT_EQ(s0->biSectProperties->spGeometry.dgPageWideTwips, 11906);
    EXPECT_EQ(s1->biSectProperties->spGeometry.dgPageWideTwips, 16838);
    const DocTreeItem* header = s0->biSectExternalItems[0].eiItem;
    ASSERT_TRUE(header);
    int page = 0;
    for (const DocField& df : bd->bdFields)
        page += df.dfKind == DOCfkPAGE;
    // Counted over the whole document, so the field in the header is found though it is not in the
    // body's tree.
    EXPECT_EQ(page, 1);
    EXPECT_EQ(bd->bdNotes.size(), 2u);
    EXPECT_EQ(bd->bdNotes[1].dnNoteNumber, 1);
    // These fragments must be in the dump whatever the stored file says, so renewing that file by
    // mistake from a dump without them still fails here.
    EXPECT_NE(dump.find("header 1"), std::string::npos);
    EXPECT_NE(dump.find("align 1 leader 1"), std::string::npos);
    EXPECT_NE(dump.find("TABLE first"), std::string::npos);
}
} // namespace
