// Tables, headers and footers, sections, tab stops, endnotes and re-flow,
// through the recording back end.
#include "docLayoutRecorder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace layouttest;

namespace
{

const char* const rtfHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\n";

struct Laid
{
    DocBuffer* bd = nullptr;
    Recorder r;
    DrawingData dd;
    ~Laid()
    {
        if (bd)
            docDocumentFree(bd);
    }
};

std::string filler(int paragraphs, const char* word = "Filler")
{
    std::string s;
    for (int i = 0; i < paragraphs; i++)
        s += std::string("\\pard ") + word + " paragraph " + std::to_string(i + 1) + ".\\par\n";
    return s;
}

std::vector<RecordedLine> linesOnPage(const Recorder& r, int page)
{
    std::vector<RecordedLine> out;
    for (const RecordedLine& rl : r.lines)
        if (rl.page == page)
            out.push_back(rl);
    return out;
}

std::vector<DocTreeItem*> bodyRows(DocBuffer* bd)
{
    std::vector<DocTreeItem*> rows;
    for (DocTreeItem* sect : bd->bdItem.biChildren)
        for (DocTreeItem* row : sect->biChildren)
            rows.push_back(row);
    return rows;
}

const char* const tableRow =
    "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx3000"
    "\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10%s\\cellx8000\n";

std::string row(const std::string& a, const std::string& b, const char* merge = "")
{
    char head[400];
    snprintf(head, sizeof head, tableRow, merge);
    return std::string(head) + "\\pard\\intbl " + a + "\\cell\\pard\\intbl " + b + "\\cell\\row\n";
}

} // namespace

TEST(DocLayoutTables, RowSplitsUnderARepeatedHeaderAndMergedCellsSpan)
{
    Laid l;
    std::string longCell;
    for (int i = 0; i < 20; i++)
        longCell += "Long cell line " + std::to_string(i + 1) + ".\\par\\pard\\intbl ";
    longCell += "End of the long cell.";
    l.bd = readRtf(std::string(rtfHead) + filler(30) + row("Name", "Value") + row("Alpha", "One") +
                   row("Beta", longCell, "\\clvmgf") + row("Gamma", "", "\\clvmrg") +
                   "\\pard After.\\par}");
    ASSERT_NE(l.bd, nullptr);
    std::vector<DocTreeItem*> rows = bodyRows(l.bd);
    ASSERT_EQ(rows.size(), 35u);
    DocTreeItem* header = rows[30];
    ASSERT_TRUE(header->biRowProperties->rpIsTableRow);
    header->biRowProperties->rpIsTableHeader = 1;
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);

    DocTreeItem* beta = rows[32];
    EXPECT_EQ(beta->biTopPosition.lpPage, 0);
    EXPECT_EQ(beta->biBelowPosition.lpPage, 1) << "the long row splits";
    EXPECT_EQ(beta->biRowPrecededByHeader, 0);
    EXPECT_EQ(beta->biRowTableHeaderRow, 30);
    // Page 2 starts with the repeated header row, then the rest of the long cell.
    std::vector<RecordedLine> page2 = linesOnPage(l.r, 1);
    ASSERT_GE(page2.size(), 3u);
    EXPECT_EQ(page2[0].text, "Name");
    EXPECT_EQ(page2[1].text, "Value");
    EXPECT_EQ(page2[0].y, page2[1].y);
    EXPECT_EQ(page2[0].y, 1440 + 10) << "under the top border of the header";
    EXPECT_EQ(page2[2].text.rfind("Long cell line", 0), 0u);
    // The vertically merged cell's group ends with the last row: the row
    // after the table starts below the long cell's end.
    DocTreeItem* gamma = rows[33];
    const TextLine& lastLong = beta->biChildren[1]->biChildren.back()->biParaLines.back();
    EXPECT_EQ(gamma->biBelowPosition.lpPage, 1);
    EXPECT_GE(gamma->biBelowPosition.lpPageYTwips,
              lastLong.tlTopPosition.lpPageYTwips + lastLong.tlLineStride);
    EXPECT_EQ(checkGolden(l.r.listing.str(), "table.txt"), "");
}

TEST(DocLayoutTables, RowsShareTheBorderBetweenThem)
{
    // The lower border of a row and the upper one of the row below are one
    // line: it takes its room once, so each one-line row is a line and one
    // border tall. Only the table's first row has room above for its own.
    Laid l;
    l.bd = readRtf(std::string(rtfHead) + row("A", "1") + row("B", "2") + row("C", "3") +
                   "\\pard After.\\par}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    std::vector<RecordedLine> lines = linesOnPage(l.r, 0);
    ASSERT_EQ(lines.size(), 7u);
    const int stride = 288, border = 10;
    EXPECT_EQ(lines[0].y, 1440 + border);
    for (int r = 1; r < 3; r++)
    {
        SCOPED_TRACE(r);
        EXPECT_EQ(lines[2 * r].y - lines[2 * r - 2].y, stride + border);
    }
    EXPECT_EQ(lines[6].text, "After.");
    EXPECT_EQ(lines[6].y - lines[4].y, stride + border);
}

TEST(DocLayoutTables, CellSpacingKeepsTheTextFromTheRowEdges)
{
    // Spacing of 60 above and 40 below every cell, 100 on the left and 200
    // on the right, all in twips: each one-line row grows by 100 and its
    // text moves right by 100 and ends 200 sooner. Spacing in other units
    // is left out.
    const std::string spaced = "\\trowd\\trgaph108\\trspdt60\\trspdft3\\trspdb40\\trspdfb3"
                               "\\trspdl100\\trspdfl3\\trspdr200\\trspdfr3\\cellx3000"
                               "\\pard\\intbl Spaced\\cell\\row\n";
    const std::string percent = "\\trowd\\trgaph108\\trspdt60\\trspdft2\\cellx3000"
                                "\\pard\\intbl Other\\cell\\row\n";
    Laid l;
    l.bd = readRtf(std::string(rtfHead) + spaced + spaced + percent + "\\pard After.\\par}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    std::vector<RecordedLine> lines = linesOnPage(l.r, 0);
    ASSERT_EQ(lines.size(), 4u);
    const int stride = 288;
    EXPECT_EQ(lines[0].y, 1440 + 60);
    EXPECT_EQ(lines[1].y - lines[0].y, stride + 100);
    EXPECT_EQ(lines[2].y - lines[1].y, stride + 40);
    EXPECT_EQ(lines[3].y - lines[2].y, stride);
    EXPECT_EQ(lines[0].x0, 1800 + 108 + 100);
    EXPECT_EQ(lines[0].rightLimit, 1800 + 3000 - 108 - 200);
    EXPECT_EQ(lines[2].x0, 1800 + 108);
}

TEST(DocLayoutTables, AlignedRowsStandWhereTheOfficeSuitePutsThem)
{
    // Two-cell rows as the office suite writes its left, centred and
    // right-aligned tables, and where its PDF of that RTF shows the first
    // cell's text starting and the last cell's right-aligned text ending
    // (twips from the page's left; 8640 twips between margins of 1800). Its
    // centred rows stand up to 5 twips further right than half the room.
    struct Case
    {
        const char* row;
        int edge1, edge2; // the cells' right edges
        int x0, right;
    } cases[] = {
        {"\\trql", 2834, 5669, 1906, 7359},
        {"\\trqc", 2834, 5669, 3396, 8851},
        {"\\trqr", 2834, 5669, 4882, 10335},
        {"\\trql\\trleft1134", 3968, 6803, 3040, 8493},
        {"\\trql\\trleft567", 4036, 7506, 2472, 9197},
        {"\\trqc", 2592, 5184, 3638, 8607},
        {"\\trqc", 3401, 6236, 3112, 9133},
    };
    const std::string pad = "\\clpadfl3\\clpadl108\\clpadfr3\\clpadr108\\cellx";
    for (const Case& c : cases)
    {
        Laid l;
        l.bd = readRtf(std::string(rtfHead) + "\\trowd" + c.row + pad + std::to_string(c.edge1) +
                       pad + std::to_string(c.edge2) +
                       "\\pard\\intbl One\\cell\\pard\\intbl\\qr Two\\cell\\row\n"
                       "\\pard After.\\par}");
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        std::vector<RecordedLine> lines = linesOnPage(l.r, 0);
        ASSERT_EQ(lines.size(), 3u) << c.row << c.edge1;
        EXPECT_NEAR(lines[0].x0, c.x0, 6) << c.row << c.edge1;
        EXPECT_NEAR(lines[1].rightLimit, c.right, 6) << c.row << c.edge1;
    }
}

TEST(DocLayoutTables, TheRoomBeforeARowMovesItsFirstCell)
{
    // 2000 twips left empty before the first cell and 1000 after the last:
    // the first cell runs from 2000 to its right edge, the second keeps its
    // place. Room in percent counts in fiftieths of the text width's percent:
    // 2000 is 40 % of 8640.
    const std::string before = "\\trowd\\trgaph108\\trwWidthB2000\\trftsWidthB3"
                               "\\trwWidthA1000\\trftsWidthA3\\cellx5000\\cellx8000"
                               "\\pard\\intbl One\\cell\\pard\\intbl Two\\cell\\row\n";
    const std::string percent = "\\trowd\\trgaph108\\trwWidthB2000\\trftsWidthB2\\cellx5000"
                                "\\pard\\intbl Other\\cell\\row\n";
    Laid l;
    l.bd = readRtf(std::string(rtfHead) + before + percent + "\\pard After.\\par}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    std::vector<RecordedLine> lines = linesOnPage(l.r, 0);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "One");
    EXPECT_EQ(lines[0].x0, 1800 + 2000 + 108);
    EXPECT_EQ(lines[0].rightLimit, 1800 + 5000 - 108);
    EXPECT_EQ(lines[1].x0, 1800 + 5000 + 108);
    EXPECT_EQ(lines[2].x0, 1800 + 3456 + 108);
}

TEST(DocLayoutTables, KeepTogetherRowMovesWholeUnderTheHeader)
{
    Laid l;
    std::string cell;
    for (int i = 0; i < 6; i++)
        cell += "Kept line " + std::to_string(i + 1) + ".\\par\\pard\\intbl ";
    cell += "Last kept line.";
    l.bd =
        readRtf(std::string(rtfHead) + filler(38) + row("Name", "Value") + row("Kept", cell) + "}");
    ASSERT_NE(l.bd, nullptr);
    std::vector<DocTreeItem*> rows = bodyRows(l.bd);
    ASSERT_EQ(rows.size(), 40u);
    rows[38]->biRowProperties->rpIsTableHeader = 1;
    rows[39]->biRowProperties->rpKeepOnPage = 1;
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    EXPECT_EQ(rows[38]->biTopPosition.lpPage, 0);
    DocTreeItem* kept = rows[39];
    EXPECT_EQ(kept->biTopPosition.lpPage, 1);
    EXPECT_EQ(kept->biBelowPosition.lpPage, 1);
    EXPECT_EQ(kept->biRowPrecededByHeader, 1);
    std::vector<RecordedLine> page2 = linesOnPage(l.r, 1);
    ASSERT_GE(page2.size(), 3u);
    EXPECT_EQ(page2[0].text, "Name");
    EXPECT_EQ(page2[2].text, "Kept");
}

TEST(DocLayoutHeaders, FooterShowsEachPagesNumber)
{
    Laid l;
    l.bd = readRtf(std::string(rtfHead) + "{\\header \\pard\\qc Report header\\par}" +
                   "{\\footer \\pard\\qc Page {\\field{\\*\\fldinst PAGE }{\\fldrslt 1}}\\par}" +
                   filler(110) + "}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    ASSERT_EQ(docLayoutPageCount(l.bd), 3);
    for (int page = 0; page < 3; page++)
    {
        SCOPED_TRACE(page);
        std::vector<RecordedLine> lines = linesOnPage(l.r, page);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.front().text, "Report header");
        EXPECT_EQ(lines.front().y, 720);
        EXPECT_EQ(lines.back().text, "Page " + std::to_string(page + 1));
        EXPECT_LE(lines.back().frameBottom, 15840 - 720);
        // The body stays between the header and the footer.
        for (size_t i = 1; i + 1 < lines.size(); i++)
        {
            EXPECT_GE(lines[i].y, 1440);
            EXPECT_LE(lines[i].frameBottom, 15840 - 1440);
        }
    }
    EXPECT_EQ(checkGolden(l.r.listing.str(), "headers.txt"), "");
}

TEST(DocLayoutSections, TwoSectionsWithTheirOwnPagesAndMargins)
{
    Laid l;
    l.bd =
        readRtf(std::string(rtfHead) + filler(3, "First") + "\\sect " + filler(60, "Second") + "}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(l.bd->bdItem.biChildren.size(), 2u);
    SectProperties* sp = l.bd->bdItem.biChildren[1]->biSectProperties.get();
    sp->spGeometry.dgPageWideTwips = 8000;
    sp->spGeometry.dgPageHighTwips = 11000;
    sp->spGeometry.dgLeftMarginTwips = sp->spGeometry.dgRightMarginTwips = 1000;
    sp->spGeometry.dgTopMarginTwips = sp->spGeometry.dgBottomMarginTwips = 900;
    sp->spBreakKind = DOCsbkPAGE;
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    std::string listing = l.r.listing.str();
    EXPECT_EQ(listing.rfind("page 1 12240x15840\n", 0), 0u);
    EXPECT_NE(listing.find("page 2 8000x11000\n"), std::string::npos);
    EXPECT_NE(listing.find("page 3 8000x11000\n"), std::string::npos);
    for (const RecordedLine& rl : l.r.lines)
    {
        SCOPED_TRACE(rl.text);
        if (rl.text.empty())
            continue;
        if (rl.page == 0)
        {
            EXPECT_EQ(rl.text.rfind("First", 0), 0u);
            continue;
        }
        EXPECT_EQ(rl.x0, 1000);
        EXPECT_LE(rl.x1, 7000);
        EXPECT_GE(rl.y, 900);
        EXPECT_LE(rl.frameBottom, 11000 - 900);
    }
    EXPECT_EQ(linesOnPage(l.r, 1).front().text, "Second paragraph 1.");
    // Section break kinds: even (3) and odd (4) pages; page index 0 is odd.
    struct Case
    {
        int kind, firstPageOfSecond;
    } cases[] = {{0, 0}, {2, 1}, {3, 1}, {4, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Laid k;
        k.bd = readRtf(std::string(rtfHead) + filler(3, "First") + "\\sect " + filler(3, "Second") +
                       "}");
        k.bd->bdItem.biChildren[1]->biSectProperties->spBreakKind = c.kind;
        ASSERT_EQ(layOutAndDraw(&k.r, k.bd, &k.dd), 0);
        EXPECT_EQ(k.bd->bdItem.biChildren[1]->biTopPosition.lpPage, c.firstPageOfSecond);
    }
}

TEST(DocLayoutTabs, TabStopsAlignTextAndCarryTheirLeaders)
{
    Laid l;
    l.bd = readRtf(std::string(rtfHead) +
                   "\\pard Chapter one\\tab 12\\par\\pard Two\\tab Centre\\tab 3.25\\par}");
    ASSERT_NE(l.bd, nullptr);
    std::vector<DocTreeItem*> rows = bodyRows(l.bd);
    ASSERT_EQ(rows.size(), 2u);
    ParaProperties* pp0 = &rows[0]->biChildren[0]->biChildren[0]->biParaProperties;
    pp0->ppTabStopList.tslTabStops = {TabStop{8000, 0, DOCtaRIGHT, DOCtlDOTS, 0}};
    ParaProperties* pp1 = &rows[1]->biChildren[0]->biChildren[0]->biParaProperties;
    pp1->ppTabStopList.tslTabStops = {TabStop{4000, 0, DOCtaCENTER, DOCtlHYPH, 0},
                                      TabStop{7000, 0, DOCtaDECIMAL, DOCtlNONE, 0}};
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    ASSERT_EQ(l.r.lines.size(), 2u);
    EXPECT_EQ(l.r.lines[0].x1, 1800 + 8000) << "right tab: the text ends at the stop";
    std::string listing = l.r.listing.str();
    EXPECT_NE(listing.find("leader=1"), std::string::npos);
    EXPECT_NE(listing.find("leader=3"), std::string::npos);
    EXPECT_EQ(checkGolden(listing, "tabs.txt"), "");
}

TEST(DocLayoutShapes, FloatingShapeStandsByTheParagraphThatAnchorsIt)
{
    Laid l;
    l.bd = readRtf(
        std::string(rtfHead) + filler(50) +
        "\\pard Anchor {\\shp{\\*\\shpinst\\shpleft500\\shptop200\\shpright2500\\shpbottom1200"
        "\\shpbxcolumn\\shpbypara\\shpwr3{\\sp{\\sn shapeType}{\\sv 202}}"
        "{\\shptxt \\pard Box text\\par}}} here.\\par"
        "\\pard Page anchored{\\shp{\\*\\shpinst\\shpleft0\\shptop-400\\shpright1000\\shpbottom600"
        "\\shpbxpage\\shpbypage{\\sp{\\sn shapeType}{\\sv 1}}}}.\\par" +
        filler(3) + "}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    std::vector<DocTreeItem*> rows = bodyRows(l.bd);
    DocTreeItem* anchor = rows[50]->biChildren[0]->biChildren[0];
    ASSERT_EQ(anchor->biParaShapes.size(), 1u);
    int page = anchor->biParaLines[0].tlTopPosition.lpPage;
    int top = anchor->biTopPosition.lpPageYTwips;
    std::string want = "  shape 2300..4300 " + std::to_string(top + 200) + ".." +
                       std::to_string(top + 1200) + " on page " + std::to_string(page + 1) + "\n";
    std::string listing = l.r.listing.str();
    EXPECT_NE(listing.find(want), std::string::npos) << listing;
    // The page-anchored shape at a negative y stands at the top of the page.
    EXPECT_NE(listing.find("  shape 0..1000 0..1000 on page"), std::string::npos);
    // The box's text is drawn inside the box, within its default inner
    // margins (144 twips at the sides, 72 at the top).
    bool boxText = false;
    for (const RecordedLine& rl : l.r.lines)
        if (rl.text == "Box text")
        {
            boxText = true;
            EXPECT_EQ(rl.y, top + 200 + 72);
            EXPECT_EQ(rl.x0, 2300 + 144);
        }
    EXPECT_TRUE(boxText);
    EXPECT_EQ(checkGolden(listing, "shapes.txt"), "");
}

TEST(DocLayoutShapes, AnchorKindsPlaceTheShapeFromTheirEdge)
{
    // Margins of 2000 by 1500 twips; the anchoring paragraph is the fourth.
    const int left = 2000, top = 1500;
    enum Edge
    {
        PAGE,
        MARGIN,
        PARAGRAPH
    };
    struct Case
    {
        const char* words;
        Edge horizontal, vertical;
    };
    const Case cases[] = {
        {"\\shpbxpage\\shpbypage", PAGE, PAGE},
        {"\\shpbxmargin\\shpbymargin", MARGIN, MARGIN},
        {"\\shpbxcolumn\\shpbypara", MARGIN, PARAGRAPH},
        {"\\shpbxpage\\shpbypara", PAGE, PARAGRAPH},
        {"\\shpbxcolumn\\shpbypage", MARGIN, PAGE},
        {"\\shpbxignore\\shpbyignore{\\sp{\\sn posrelh}{\\sv 1}}{\\sp{\\sn posrelv}{\\sv 1}}", PAGE,
         PAGE},
        {"\\shpbxignore\\shpbyignore{\\sp{\\sn posrelh}{\\sv 0}}{\\sp{\\sn posrelv}{\\sv 0}}", MARGIN,
         MARGIN},
        {"\\shpbxignore\\shpbyignore{\\sp{\\sn posrelh}{\\sv 2}}{\\sp{\\sn posrelv}{\\sv 2}}", MARGIN,
         PARAGRAPH},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.words);
        Laid l;
        l.bd = readRtf(std::string(rtfHead) + "\\margl2000\\margr2000\\margt1500\\margb1500\n" +
                       filler(3) +
                       "\\pard Anchor{\\shp{\\*\\shpinst\\shpleft300\\shptop200\\shpright1300"
                       "\\shpbottom700" +
                       c.words + "{\\sp{\\sn shapeType}{\\sv 1}}}} here.\\par}");
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        int paraTop = bodyRows(l.bd)[3]->biChildren[0]->biChildren[0]->biTopPosition.lpPageYTwips;
        ASSERT_GT(paraTop, top);
        int x = (c.horizontal == PAGE ? 0 : left) + 300;
        int y = (c.vertical == PAGE ? 0 : c.vertical == MARGIN ? top : paraTop) + 200;
        std::string want = "  shape " + std::to_string(x) + ".." + std::to_string(x + 1000) + " " +
                           std::to_string(y) + ".." + std::to_string(y + 500) + " on page 1\n";
        EXPECT_NE(l.r.listing.str().find(want), std::string::npos)
            << "want" << want << l.r.listing.str();
    }
}

TEST(DocLayoutShapes, ShapeOfAShapeFieldStandsInItsLine)
{
    // Office programs write a picture that stands in the text like a letter
    // as the result of a SHAPE field: its line grows to hold it, the words
    // after it move right by its width, and it is drawn on the baseline.
    // A floating shape takes no room in its line.
    const std::string shape = "{\\shp{\\*\\shpinst\\shpleft0\\shptop-1440\\shpright2880"
                              "\\shpbottom0\\shpbxignore\\shpbyignore{\\sp{\\sn shapeType}{\\sv 1}}"
                              "{\\sp{\\sn posrelh}{\\sv 3}}}}";
    for (bool inField : {true, false})
    {
        SCOPED_TRACE(inField);
        Laid l;
        std::string held = inField ? "{\\field{\\*\\fldinst SHAPE }{\\fldrslt " + shape + "}}" : shape;
        l.bd = readRtf(std::string(rtfHead) + "\\pard Before.\\par\\pard " + held +
                       "after the picture.\\par\\pard Next.\\par}");
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        std::vector<RecordedLine> lines = linesOnPage(l.r, 0);
        ASSERT_EQ(lines.size(), 3u);
        const int stride = 288, top = 1440 + stride;
        if (!inField)
        {
            EXPECT_LT(lines[1].x1, 1800 + 2880);
            EXPECT_EQ(lines[2].y, top + stride);
            continue;
        }
        EXPECT_GT(lines[1].x1, 1800 + 2880 + 500);
        EXPECT_GE(lines[2].y, top + 1440);
        const TextLine& tl =
            bodyRows(l.bd)[1]->biChildren[0]->biChildren[0]->biParaLines[0];
        int baseline = top + tl.tlLineAscentTwips;
        std::string want = "  shape 1800..4680 " + std::to_string(baseline - 1440) + ".." +
                           std::to_string(baseline) + " on page 1\n";
        EXPECT_NE(l.r.listing.str().find(want), std::string::npos)
            << "want" << want << l.r.listing.str();
    }
}

TEST(DocLayoutShapes, FrameOfAShapeFieldFloatsWhereItSays)
{
    // The office suite writes a picture anchored to a paragraph, placed at
    // the left, in the middle or at the right, as the result of a SHAPE
    // field too: its rectangle hangs from the paragraph's top at its offset
    // from the column's left edge. It is drawn there, not at the start of
    // the line, and takes no room in the line.
    for (int left : {144, 3240, 6335})
    {
        SCOPED_TRACE(left);
        Laid l;
        std::string shape = "{\\field{\\*\\fldinst SHAPE }{\\fldrslt {\\shp{\\*\\shpinst\\shpleft" +
                            std::to_string(left) + "\\shptop0\\shpright" +
                            std::to_string(left + 2879) +
                            "\\shpbottom2159\\shpwr3\\shpbxignore\\shpbyignore"
                            "{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn posrelh}{\\sv 3}}}}}}";
        l.bd = readRtf(std::string(rtfHead) + "\\pard Before.\\par\\pard " + shape +
                       "Words beside the frame.\\par\\pard Next.\\par}");
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        std::vector<RecordedLine> lines = linesOnPage(l.r, 0);
        ASSERT_EQ(lines.size(), 3u);
        const int stride = 288, top = 1440 + stride;
        EXPECT_EQ(lines[1].y, top);
        EXPECT_EQ(lines[1].x0, 1800);
        EXPECT_LT(lines[1].x1, 1800 + 2880);
        std::string want = "  shape " + std::to_string(1800 + left) + ".." +
                           std::to_string(1800 + left + 2879) + " " + std::to_string(top) + ".." +
                           std::to_string(top + 2159) + " on page 1\n";
        EXPECT_NE(l.r.listing.str().find(want), std::string::npos)
            << "want" << want << l.r.listing.str();
    }
}

TEST(DocLayoutShapes, TextWrapsAroundAFloatingShape)
{
    // A shape 2 inches wide and 1 inch high at the left or right of the
    // column: with square or tight wrapping the lines beside it keep clear of
    // it (plus its wrap distance) and the lines below it take the full width
    // again; with top-and-bottom, none or through wrapping the lines keep the
    // full width.
    struct Case
    {
        int left; // of the shape, from the column's left edge
        int wrap;
        bool narrowed;
    };
    const Case cases[] = {
        {0, 2, true}, {6480, 2, true}, {6480, 4, true}, {0, 3, false}, {6480, 5, false},
    };
    const int columnLeft = 1800, columnRight = 12240 - 1800, distance = 180;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.left) + " wrap " + std::to_string(c.wrap));
        Laid l;
        std::string shape = "{\\shp{\\*\\shpinst\\shpleft" + std::to_string(c.left) +
                            "\\shptop0\\shpright" + std::to_string(c.left + 2880) +
                            "\\shpbottom1440\\shpwr" + std::to_string(c.wrap) +
                            "\\shpbxcolumn\\shpbypara{\\sp{\\sn shapeType}{\\sv 1}}"
                            "{\\sp{\\sn dxWrapDistLeft}{\\sv 114300}}"
                            "{\\sp{\\sn dxWrapDistRight}{\\sv 114300}}}}";
        std::string words;
        for (int i = 0; i < 160; i++)
            words += "word" + std::to_string(i % 10) + " ";
        l.bd = readRtf(std::string(rtfHead) + "\\pard " + shape + words + "\\par}");
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        std::vector<RecordedLine> lines = linesOnPage(l.r, 0);
        ASSERT_GE(lines.size(), 8u);
        const int top = 1440;
        int beside = 0;
        lines.pop_back(); // the paragraph's last line may end anywhere
        for (const RecordedLine& line : lines)
        {
            SCOPED_TRACE(line.y);
            bool besideShape = line.y < top + 1440;
            if (!besideShape || !c.narrowed)
            {
                EXPECT_EQ(line.x0, columnLeft);
                EXPECT_GT(line.x1, columnRight - 2880 + distance);
                continue;
            }
            beside++;
            if (c.left == 0)
                EXPECT_GE(line.x0, columnLeft + 2880 + distance);
            else
                EXPECT_LE(line.x1, columnLeft + c.left - distance);
        }
        EXPECT_EQ(beside > 0, c.narrowed);
    }
}

TEST(DocLayoutNotes, FootnotesStandAtTheFootOfTheirPage)
{
    Laid l;
    std::string body;
    for (int i = 0; i < 90; i++)
    {
        body += "\\pard Body paragraph " + std::to_string(i + 1);
        if (i % 30 == 5 || i % 30 == 6)
            body += "{\\chftn{\\footnote \\pard Note to paragraph " + std::to_string(i + 1) +
                    ".\\par}}";
        body += ".\\par\n";
    }
    l.bd = readRtf(std::string(rtfHead) + "{\\*\\ftnsep \\pard Rule\\par}" + body + "}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(l.bd->bdNotes.size(), 6u);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    ASSERT_GE(docLayoutPageCount(l.bd), 3);
    int notesSeen = 0;
    for (int page = 0; page < docLayoutPageCount(l.bd); page++)
    {
        SCOPED_TRACE(page);
        std::vector<RecordedLine> lines = linesOnPage(l.r, page);
        int lastBodyBottom = 0;
        std::vector<std::string> notes;
        for (size_t i = 0; i < lines.size(); i++)
        {
            if (lines[i].kind == DOCinBODY)
            {
                lastBodyBottom = lines[i].frameBottom;
                continue;
            }
            if (lines[i].kind == DOCinFTNSEP)
            {
                ASSERT_LT(i + 1, lines.size());
                EXPECT_LE(lines[i].y, lines[i + 1].y)
                    << "the separator stands above the first note";
                continue;
            }
            ASSERT_EQ(lines[i].kind, DOCinFOOTNOTE);
            notes.push_back(lines[i].text);
            EXPECT_GE(lines[i].y, lastBodyBottom) << "notes stand below the text";
        }
        for (const std::string& note : notes)
        {
            // Each note is on the page of the paragraph that refers to it,
            // where its number stands as the mark.
            std::string number = note.substr(note.rfind(' ') + 1);
            number.pop_back();
            std::string mark = std::to_string(notesSeen + 1);
            bool referred = false;
            for (const RecordedLine& rl : lines)
                if (rl.kind == DOCinBODY &&
                    rl.text.find("Body paragraph " + number + mark + ".") != std::string::npos)
                    referred = true;
            EXPECT_TRUE(referred) << note;
            notesSeen++;
        }
    }
    EXPECT_EQ(notesSeen, 6);
    // The last note of a page ends at the foot of the text area.
    for (int n : {3, 5})
        EXPECT_EQ(l.bd->bdNotes[n].dnExternalItem.eiUsedY1, 15840 - 1440) << n;
    EXPECT_EQ(checkGolden(l.r.listing.str(), "footnotes.txt"), "");
}

TEST(DocLayoutNotes, ALineLowOnAPageStaysThereWhenTheNextPageHoldsFootnotes)
{
    // Eleven lines of 240 twips without widow control, ten to a page; the
    // tenth ends 0 to 200 twips above the foot of the first page, in or
    // below the room a footnote separator would take there. The second page
    // holds a footnote, called after the paragraph or from its last line.
    // The office suite leaves the tenth line on the first page in every case
    // (its PDF of each of these documents).
    struct Case
    {
        int paperHeight;
        const char* noteAt; // "" none, "next" the paragraph after, "last" the last line
        bool separator;
    } cases[] = {{5330, "next", false}, {5330, "", false},    {5480, "next", false},
                 {5280, "next", false}, {5330, "next", true}, {5280, "next", true},
                 {5330, "last", false}};
    const std::string note = "{\\chftn{\\footnote \\pard Note.\\par}}";
    for (const Case& c : cases)
    {
        std::string lines;
        for (int i = 1; i <= 11; i++)
            lines += "L" + std::to_string(i) +
                     (i == 11 && c.noteAt == std::string("last") ? " end" + note : "") +
                     (i < 11 ? "\\line " : "\\par\n");
        std::string separator =
            c.separator ? "{\\*\\ftnsep \\pard\\plain\\sl-240\\slmult0 \\chftnsep\\par}" : "";
        Laid l;
        l.bd = readRtf(std::string(rtfHead) + separator + "\\paperh" +
                       std::to_string(c.paperHeight) +
                       "\\margt1440\\margb1440\\pard\\sl-240\\slmult0 " + lines +
                       "\\pard\\sl-240\\slmult0 Called" +
                       (c.noteAt == std::string("next") ? note : "") + " here.\\par}");
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        std::map<std::string, int> pageOf;
        for (const RecordedLine& rl : l.r.lines)
            if (rl.kind == DOCinBODY)
                pageOf[rl.text.substr(0, rl.text.find(' '))] = rl.page;
        SCOPED_TRACE(std::to_string(c.paperHeight) + " note " + c.noteAt +
                     (c.separator ? " with a separator" : ""));
        ASSERT_EQ(pageOf.count("L9") + pageOf.count("L10") + pageOf.count("L11"), 3u);
        EXPECT_EQ(pageOf["L9"], 0);
        EXPECT_EQ(pageOf["L10"], 0);
        EXPECT_EQ(pageOf["L11"], 1);
    }
}

TEST(DocLayoutNotes, EndnotesFollowTheSection)
{
    Laid l;
    l.bd = readRtf(std::string(rtfHead) +
                   "\\pard Body text{\\chftn{\\footnote\\ftnalt \\pard Endnote text.\\par}}"
                   " goes on.\\par\\pard Last body line.\\par}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(l.bd->bdNotes.size(), 1u);
    l.bd->bdNotes[0].dnIsEndnote = 1;
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    ASSERT_GE(l.r.lines.size(), 3u);
    const RecordedLine& note = l.r.lines.back();
    EXPECT_EQ(note.text, "Endnote text.");
    EXPECT_GT(note.y, l.r.lines[l.r.lines.size() - 2].y);
}

TEST(DocLayoutNotes, MarksShowTheNoteNumberInTheNotesFormat)
{
    // The automatic mark measures exactly as its number written out, in the
    // text and at the start of the note.
    struct Case
    {
        const char* settings;
        const char* note; // "footnote" or "footnote\\ftnalt"
        const char* mark;
    };
    const Case cases[] = {
        {"", "footnote", "1"},           {"\\ftnnalc", "footnote", "a"},
        {"\\ftnnauc", "footnote", "A"},  {"\\ftnnrlc", "footnote", "i"},
        {"\\ftnstart5", "footnote", "5"}, {"\\aftnnar", "footnote\\ftnalt", "1"},
        {"", "footnote\\ftnalt", "i"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.settings) + " " + c.note);
        auto laid = [&c](const std::string& mark)
        {
            auto l = std::make_unique<Laid>();
            l->bd = readRtf(std::string(rtfHead) + c.settings + "\\pard Text with a note{\\super " +
                            mark + "{\\" + c.note + "\\pard{\\super " + mark +
                            "} The note text.\\par}} and more text.\\par}");
            EXPECT_NE(l->bd, nullptr);
            EXPECT_EQ(layOutAndDraw(&l->r, l->bd, &l->dd), 0);
            return l;
        };
        std::unique_ptr<Laid> automatic = laid("\\chftn");
        std::unique_ptr<Laid> written = laid(c.mark);
        // The text, the rule above the notes, the note.
        ASSERT_EQ(automatic->r.lines.size(), 3u);
        ASSERT_EQ(written->r.lines.size(), 3u);
        EXPECT_EQ(automatic->r.lines[0].text, std::string("Text with a note") + c.mark +
                                                  " and more text.");
        EXPECT_EQ(automatic->r.lines[2].text, std::string(c.mark) + " The note text.");
        for (int i : {0, 2})
        {
            EXPECT_EQ(automatic->r.lines[i].x1, written->r.lines[i].x1) << i;
            EXPECT_GT(automatic->r.lines[i].x1, 0) << i;
        }
    }
}

TEST(DocLayoutNotes, MarksOfTwoNotesInOneParagraphCountOn)
{
    // The first mark's number moves the text after it: the second mark still
    // finds its note.
    Laid l;
    l.bd = readRtf(std::string(rtfHead) +
                   "\\pard One{\\super\\chftn{\\footnote\\pard{\\super\\chftn} First.\\par}} two"
                   "{\\super\\chftn{\\footnote\\pard{\\super\\chftn} Second.\\par}} three.\\par}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    std::vector<std::string> texts;
    for (const RecordedLine& rl : l.r.lines)
        texts.push_back(rl.text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"One1 two2 three.", " ", "1 First.", "2 Second."}));
    for (const DocNote& dn : l.bd->bdNotes)
        EXPECT_EQ(dn.dnReferringPage, 0);
    // Laid out again, the marks keep their numbers.
    Recorder again;
    ASSERT_EQ(layOutAndDraw(&again, l.bd, &l.dd), 0);
    EXPECT_EQ(again.listing.str(), l.r.listing.str());
}

TEST(DocLayoutNotes, ANoteWithAMarkOfItsOwnTakesNoNumber)
{
    Laid l;
    l.bd = readRtf(std::string(rtfHead) +
                   "\\pard Starred{\\super *}{\\footnote\\pard{\\super *} Starred.\\par} and"
                   " numbered{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Numbered.\\par}."
                   "\\par}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    std::vector<std::string> texts;
    for (const RecordedLine& rl : l.r.lines)
        texts.push_back(rl.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Starred* and numbered1.", " ", "* Starred.",
                                               "1 Numbered."}));
}

TEST(DocLayoutNotes, MarksFindTheirNotesByTheirPlace)
{
    // A mark without a note on page 1, a numbered note on page 2, a note with
    // a mark of its own text on page 3: each note stands on the page of its
    // reference, and the stray mark reserves nothing.
    Laid l;
    std::string body = "\\pard A stray mark{\\super\\chftn} without a note.\\par\n" + filler(60);
    body +=
        "\\pard Numbered{\\super\\chftn}{\\footnote \\pard Numbered note.\\par} reference.\\par\n";
    body += filler(60, "More");
    body += "\\pard Starred{\\super *}{\\footnote \\pard Starred note.\\par} reference.\\par\n";
    l.bd = readRtf(std::string(rtfHead) + body + "}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(l.bd->bdNotes.size(), 2u);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    ASSERT_GE(docLayoutPageCount(l.bd), 3);
    // The page of the line that starts with the words, 0 when none does.
    auto pageOf = [&l](const std::string& words)
    {
        for (const RecordedLine& rl : l.r.lines)
            if (rl.text.rfind(words, 0) == 0)
                return rl.page + 1;
        return 0;
    };
    EXPECT_GT(pageOf("Numbered note."), 0);
    EXPECT_EQ(pageOf("Numbered note."), pageOf("Numbered"));
    EXPECT_EQ(pageOf("Starred note."), pageOf("Starred"));
    EXPECT_GT(pageOf("Starred note."), pageOf("Numbered note."));
    EXPECT_EQ(l.bd->bdNotes[0].dnReferringPage + 1, pageOf("Numbered"));
}

TEST(DocLayoutNotes, TheEndnoteSeparatorStandsRightAboveTheFirstEndnote)
{
    // However much text comes before, the separator is never left alone at
    // the foot of a page.
    for (int paragraphs = 40; paragraphs < 52; paragraphs++)
    {
        SCOPED_TRACE(paragraphs);
        Laid l;
        std::string body = filler(paragraphs);
        body += "\\pard Last body line{\\chftn{\\footnote\\ftnalt \\pard First endnote.\\par}}"
                "{\\chftn{\\footnote\\ftnalt \\pard Second endnote.\\par}}.\\par}";
        l.bd = readRtf(std::string(rtfHead) + "{\\*\\aftnsep \\pard Endnote rule\\par}" + body);
        ASSERT_NE(l.bd, nullptr);
        ASSERT_EQ(l.bd->bdNotes.size(), 2u);
        ASSERT_TRUE(l.bd->bdNotes[0].dnIsEndnote);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        std::vector<const RecordedLine*> sep, notes;
        for (const RecordedLine& rl : l.r.lines)
        {
            if (rl.kind == DOCinAFTNSEP)
                sep.push_back(&rl);
            if (rl.kind == DOCinENDNOTE)
                notes.push_back(&rl);
        }
        ASSERT_EQ(sep.size(), 1u) << "the separator is drawn once";
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(sep[0]->page, notes[0]->page);
        EXPECT_LT(sep[0]->y, notes[0]->y);
        EXPECT_GE(sep[0]->y, 1440) << "inside the text area";
        EXPECT_EQ(l.bd->bdSeparators[DOCinAFTNSEP - DOCinFTNSEP].eiItem->biTopPosition.lpPage,
                  notes[0]->page);
        EXPECT_EQ(notes[0]->text, "First endnote.");
        // Right above it: nothing stands between them.
        EXPECT_LE(notes[0]->y - sep[0]->y, 400);
    }
}

TEST(DocLayoutNotes, EndnotesGoingOnOnANewPageStandUnderTheContinuationSeparator)
{
    Laid l;
    std::string note;
    for (int i = 0; i < 110; i++)
        note += "\\pard Endnote line " + std::to_string(i + 1) + ".\\par";
    l.bd = readRtf(std::string(rtfHead) + "{\\*\\aftnsep \\pard Endnote rule\\par}" +
                   "{\\*\\aftnsepc \\pard Continued rule\\par}" + filler(30) +
                   "\\pard Last body line{\\chftn{\\footnote\\ftnalt " + note + "}}.\\par}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    std::map<int, std::vector<const RecordedLine*>> notesOn, continuedOn, separatorOn;
    for (const RecordedLine& rl : l.r.lines)
    {
        if (rl.kind == DOCinENDNOTE)
            notesOn[rl.page].push_back(&rl);
        if (rl.kind == DOCinAFTNSEPC)
            continuedOn[rl.page].push_back(&rl);
        if (rl.kind == DOCinAFTNSEP)
            separatorOn[rl.page].push_back(&rl);
    }
    ASSERT_EQ(separatorOn.size(), 1u);
    int firstPage = separatorOn.begin()->first;
    ASSERT_GE(notesOn.size(), 3u) << "the endnote runs over three pages";
    EXPECT_EQ(notesOn.begin()->first, firstPage);
    for (const auto& [page, lines] : notesOn)
    {
        SCOPED_TRACE(page);
        if (page == firstPage)
        {
            EXPECT_EQ(continuedOn.count(page), 0u);
            continue;
        }
        ASSERT_EQ(continuedOn[page].size(), 1u);
        const RecordedLine* rule = continuedOn[page][0];
        EXPECT_EQ(rule->y, 1440) << "at the top of the text area";
        for (const RecordedLine* rl : lines)
            EXPECT_GE(rl->y, rule->frameBottom) << rl->text;
        for (const RecordedLine* rl : lines)
            EXPECT_LE(rl->frameBottom, 15840 - 1440) << rl->text;
    }
}

TEST(DocLayoutReflow, OneChangedParagraphMovesOnlyWhatFollows)
{
    Laid l;
    l.bd = readRtf(std::string(rtfHead) + filler(80) + "}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    std::vector<DocTreeItem*> rows = bodyRows(l.bd);
    DocTreeItem* para = rows[10]->biChildren[0]->biChildren[0];
    DocTreeItem* after = rows[11]->biChildren[0]->biChildren[0];
    PagePosition afterTop = after->biTopPosition;
    int pagesBefore = docLayoutPageCount(l.bd);

    // A change that keeps the paragraph's height: nothing after it moves.
    docParaAppendText(para, "x", 1, para->biParaParticules.back().tpTextAttrNr);
    docParaForgetLines(para);
    LayoutJob lj;
    docLayoutJobInit(&lj);
    lj.ljDocument = l.bd;
    lj.ljGeometry = &l.dd;
    lj.ljChangedItem = para;
    Rect changed{0, 0, 0, 0};
    lj.ljChangedRect = &changed;
    docLayoutStartPosition(&lj.ljPosition, para);
    ASSERT_EQ(docLayoutItemAndParents(para, &lj), 0);
    EXPECT_EQ(docComparePagePositions(&after->biTopPosition, &afterTop), 0);

    // The paragraph grows by lines: every later paragraph moves down, and the
    // result is the same as laying the whole document out again.
    std::string more;
    for (int i = 0; i < 40; i++)
        more += " and more words to make it longer";
    docParaAppendText(para, more.data(), static_cast<int>(more.size()),
                      para->biParaParticules.back().tpTextAttrNr);
    docParaForgetLines(para);
    docLayoutStartPosition(&lj.ljPosition, para);
    ASSERT_EQ(docLayoutItemAndParents(para, &lj), 0);
    EXPECT_GT(docComparePagePositions(&after->biTopPosition, &afterTop), 0);
    std::vector<PagePosition> reflowed;
    for (DocTreeItem* r : rows)
        reflowed.push_back(r->biBelowPosition);
    EXPECT_EQ(docLayoutPageCount(l.bd), pagesBefore + 1);
    ASSERT_EQ(docLayoutDocument(l.bd, &l.dd), 0);
    for (size_t i = 0; i < rows.size(); i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(docComparePagePositions(&rows[i]->biBelowPosition, &reflowed[i]), 0);
    }
}
