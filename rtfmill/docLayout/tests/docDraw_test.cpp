// The drawing walk under a clip rectangle and a selection, and the cell
// borders of table rows: every edge between two cells drawn once, by one of
// them, and the grid where no border is.
#include "docLayoutRecorder.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace layouttest;

namespace
{

const char* const rtfHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}}";

struct Drawn
{
    DocBuffer* bd = nullptr;
    DrawingData dd;
    ~Drawn()
    {
        if (bd)
            docDocumentFree(bd);
    }
};

// Lays out a document with one pixel per twip and pages 20000 pixels apart.
void layOutInPixels(Drawn* d, const std::string& rtf)
{
    d->bd = readRtf(rtf);
    ASSERT_NE(d->bd, nullptr);
    drawingDataInit(&d->dd);
    d->dd.ddFontList = fontList();
    d->dd.ddMagnification = 1.0;
    d->dd.ddPageStepPixels = 20000;
    ASSERT_EQ(docLayoutDocument(d->bd, &d->dd), 0);
}

std::vector<DocTreeItem*> paragraphsOf(DocTreeItem* bi)
{
    std::vector<DocTreeItem*> out;
    if (bi->biLevel == DOClevPARA)
        out.push_back(bi);
    for (DocTreeItem* child : bi->biChildren)
    {
        std::vector<DocTreeItem*> sub = paragraphsOf(child);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

std::string longParagraphs(int count)
{
    std::string rtf = rtfHead;
    for (int i = 0; i < count; i++)
    {
        rtf += "\\pard Paragraph " + std::to_string(i + 1) + " begins";
        for (int w = 0; w < 40; w++)
            rtf += " word" + std::to_string(w);
        rtf += " and ends.\\par";
    }
    return rtf + "}";
}

// Edges as the border callbacks draw them: a key of direction, position and
// extent, counted.
struct Edges
{
    std::map<std::tuple<char, int, int, int>, int> drawn; // ('h', y, x0, x1) or ('v', x, y0, y1)
    int grid = 0;
};

Edges* edges(void* through)
{
    return static_cast<Edges*>(through);
}

int edgeTop(const BorderProperties*, const BorderProperties*, const BorderProperties*, int asGrid,
            int x0, int x1, void* through, DrawingContext*, const PagePosition* top)
{
    edges(through)->drawn[{'h', top->lpPageYTwips, x0, x1}]++;
    edges(through)->grid += asGrid;
    return 0;
}

int edgeLeft(const BorderProperties*, const BorderProperties*, const BorderProperties*, int asGrid,
             void* through, DrawingContext*, int x, const PagePosition* top,
             const PagePosition* bottom)
{
    edges(through)->drawn[{'v', x, top->lpPageYTwips, bottom->lpPageYTwips}]++;
    edges(through)->grid += asGrid;
    return 0;
}

void edgeContext(DrawingContext* dc, Drawn* d)
{
    docInitDrawingContext(dc);
    dc->dcDocument = d->bd;
    dc->dcDrawingData = &d->dd;
    dc->dcCellTopBorder = edgeTop;
    dc->dcCellBottomBorder = edgeTop;
    dc->dcCellLeftBorder = edgeLeft;
    dc->dcCellRightBorder = edgeLeft;
}

// Two rows of two cells; the borders each cell sets, as RTF.
std::string twoByTwo(const std::string cells[4])
{
    std::string rtf = rtfHead;
    for (int r = 0; r < 2; r++)
    {
        rtf +=
            "\\trowd\\trgaph108" + cells[2 * r] + "\\cellx3000" + cells[2 * r + 1] + "\\cellx6000";
        rtf += "\\pard\\intbl A\\cell\\pard\\intbl B\\cell\\row";
    }
    return rtf + "\\pard After.\\par}";
}

} // namespace

TEST(DocDraw, AClipRectangleDrawsTheLinesInItAndStopsBelowIt)
{
    Drawn d;
    layOutInPixels(&d, longParagraphs(60));
    ASSERT_GE(docLayoutPageCount(d.bd), 3);
    // The middle of page 2 in pixels.
    Rect clip = {0, 20000 + 5000, 12240, 20000 + 9000};
    Recorder r;
    DrawingContext dc;
    recorderContext(&dc, d.bd);
    dc.dcDrawingData = &d.dd;
    dc.dcClipRect = &clip;
    ASSERT_EQ(docDrawDocumentPages(d.bd, &r, &dc), 0);
    ASSERT_FALSE(r.lines.empty());
    for (const RecordedLine& rl : r.lines)
    {
        SCOPED_TRACE(rl.text);
        EXPECT_EQ(rl.page, 1);
        // Some of the line lies in the clip.
        EXPECT_LE(rl.y, 9000);
        EXPECT_GE(rl.frameBottom, 5000 - 400);
    }
    // The walk ends at the first item below the clip: page 3 is never started.
    EXPECT_EQ(std::count(r.startedPages.begin(), r.startedPages.end(), 2), 0);
}

TEST(DocDraw, ASelectionDrawsTheLinesItTouches)
{
    Drawn d;
    layOutInPixels(&d, longParagraphs(6));
    std::vector<DocTreeItem*> paras = paragraphsOf(&d.bd->bdItem);
    ASSERT_EQ(paras.size(), 6u);
    DocTreeItem* first = paras[1];
    DocTreeItem* last = paras[3];
    ASSERT_GE(first->biParaLines.size(), 3u);
    ASSERT_GE(last->biParaLines.size(), 3u);
    // From the second line of paragraph 2 to the first line of paragraph 4.
    DocumentPosition begin{first, first->biParaLines[1].tlStroff + 2};
    DocumentPosition end{last, 3};
    DocSelection ds;
    docSetRangeSelection(&ds, &begin, &end, 1, -1, -1);
    Recorder r;
    DrawingContext dc;
    recorderContext(&dc, d.bd);
    dc.dcDrawingData = &d.dd;
    dc.dcSelection = &ds;
    ASSERT_EQ(docDrawDocumentPages(d.bd, &r, &dc), 0);
    std::vector<std::string> want;
    for (size_t l = 1; l < first->biParaLines.size(); l++)
        want.push_back(first->biParaString.substr(first->biParaLines[l].tlStroff,
                                                  first->biParaLines[l].tlStrlen));
    for (const TextLine& tl : paras[2]->biParaLines)
        want.push_back(paras[2]->biParaString.substr(tl.tlStroff, tl.tlStrlen));
    want.push_back(
        last->biParaString.substr(last->biParaLines[0].tlStroff, last->biParaLines[0].tlStrlen));
    std::vector<std::string> got;
    for (const RecordedLine& rl : r.lines)
        got.push_back(rl.text);
    EXPECT_EQ(got, want);
}

TEST(DocDraw, AnEdgeBetweenTwoCellsIsDrawnOnceByOneOfThem)
{
    const std::string s = "\\brdrs\\brdrw10";
    struct Case
    {
        const char* what;
        std::string cells[4]; // top left, top right, bottom left, bottom right
        int edges;            // borders drawn
    } cases[] = {
        {"both cells border the vertical edge",
         {"\\clbrdrr" + s, "\\clbrdrl" + s, "\\clbrdrr" + s, "\\clbrdrl" + s},
         2},
        {"only the right cell borders it", {"", "\\clbrdrl" + s, "", "\\clbrdrl" + s}, 2},
        {"both cells border the horizontal edge",
         {"\\clbrdrb" + s, "\\clbrdrb" + s, "\\clbrdrt" + s, "\\clbrdrt" + s},
         2},
        {"only the cell below borders it", {"", "", "\\clbrdrt" + s, "\\clbrdrt" + s}, 2},
        {"boxes all round",
         {"\\clbrdrt" + s + "\\clbrdrl" + s + "\\clbrdrb" + s + "\\clbrdrr" + s,
          "\\clbrdrt" + s + "\\clbrdrl" + s + "\\clbrdrb" + s + "\\clbrdrr" + s,
          "\\clbrdrt" + s + "\\clbrdrl" + s + "\\clbrdrb" + s + "\\clbrdrr" + s,
          "\\clbrdrt" + s + "\\clbrdrl" + s + "\\clbrdrb" + s + "\\clbrdrr" + s},
         12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Drawn d;
        layOutInPixels(&d, twoByTwo(c.cells));
        Edges e;
        DrawingContext dc;
        edgeContext(&dc, &d);
        ASSERT_EQ(docDrawDocumentPages(d.bd, &e, &dc), 0);
        int total = 0;
        for (const auto& [edge, times] : e.drawn)
        {
            EXPECT_EQ(times, 1) << std::get<0>(edge) << " " << std::get<1>(edge);
            total += times;
        }
        EXPECT_EQ(total, c.edges);
        EXPECT_EQ(e.grid, 0);
    }
}

// The cells' shading as drawing meets it: each cell's back colour and edges.
struct Shaded
{
    std::vector<int> backColors, lefts, rights;
};

Shaded shadedNow;

int recordShading(const CellProperties* cp, const BorderProperties*, const BorderProperties*,
                  const BorderProperties*, void*, DrawingContext*, int x0, int x1,
                  const PagePosition*, const PagePosition*)
{
    shadedNow.backColors.push_back(cp->cpShading.spBackColor);
    shadedNow.lefts.push_back(x0);
    shadedNow.rights.push_back(x1);
    return 0;
}

Shaded shadingOfCells(const std::string& rtf)
{
    shadedNow = Shaded();
    Recorder r;
    DocBuffer* bd = readRtf(rtf);
    EXPECT_NE(bd, nullptr);
    if (!bd)
        return shadedNow;
    DrawingData dd;
    drawingDataInit(&dd);
    dd.ddFontList = fontList();
    r.bd = bd;
    EXPECT_EQ(docLayoutDocument(bd, &dd), 0);
    DrawingContext dc;
    recorderContext(&dc, bd);
    dc.dcDrawingData = &dd;
    dc.dcCellShading = recordShading;
    EXPECT_EQ(docDrawDocumentPages(bd, &r, &dc), 0);
    docDocumentFree(bd);
    return shadedNow;
}

TEST(DocDraw, CellsWithoutAShadingOfTheirOwnShowTheRows)
{
    Shaded shaded = shadingOfCells(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red255\\green0\\blue0;"
        "\\red0\\green0\\blue255;}\\trowd\\trcbpat1\\cellx2000\\clcbpat2\\cellx4000"
        "\\clshdrawnil\\cellx6000\\pard\\intbl a\\cell b\\cell c\\cell\\row}");
    // The row's red, the cell's own blue, and nothing for the cell that says so.
    EXPECT_EQ(shaded.backColors, (std::vector<int>{1, 2, 0}));
}

TEST(DocDraw, CellsStandWhereTheRowsRoomAndAlignmentPutThem)
{
    // The text area runs from 1800 to 10440 (8640 wide). Room before and
    // after a row in percent counts in fiftieths of a percent of that width
    // (1000: 1728 twips); the room after a row belongs to it when it is
    // centred or right-aligned.
    struct Case
    {
        const char* row; // up to the first cell's right edge; the second ends at 6000
        std::vector<int> lefts, rights;
    } cases[] = {
        {"\\trwWidthB1500\\trftsWidthB3\\cellx4000", {1800 + 1500, 1800 + 4000}, {5800, 7800}},
        {"\\trwWidthB1000\\trftsWidthB2\\cellx4000", {1800 + 1728, 1800 + 4000}, {5800, 7800}},
        {"\\trqr\\trwWidthA2000\\trftsWidthA3\\cellx3000", {2440, 5440}, {5440, 10440 - 2000}},
        {"\\trqr\\trwWidthA1000\\trftsWidthA2\\cellx3000", {2712, 5712}, {5712, 10440 - 1728}},
        {"\\trqc\\trwWidthA2000\\trftsWidthA3\\cellx3000", {2120, 5120}, {5120, 8120}},
        {"\\trqc\\trleft500\\cellx3000", {3370, 5870}, {5870, 8870}},
    };
    for (const Case& c : cases)
    {
        Shaded shaded = shadingOfCells(std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\trowd") +
                                       c.row + "\\cellx6000\\pard\\intbl a\\cell b\\cell\\row}");
        EXPECT_EQ(shaded.lefts, c.lefts) << c.row;
        EXPECT_EQ(shaded.rights, c.rights) << c.row;
    }
}

TEST(DocDraw, TheGridDrawsEveryEdgeWithoutABorderOnce)
{
    const std::string none[4];
    Drawn d;
    layOutInPixels(&d, twoByTwo(none));
    Edges e;
    DrawingContext dc;
    edgeContext(&dc, &d);
    dc.dcDrawTableGrid = 1;
    ASSERT_EQ(docDrawDocumentPages(d.bd, &e, &dc), 0);
    // Three vertical lines by two rows, three horizontal lines by two columns.
    EXPECT_EQ(e.drawn.size(), 12u);
    for (const auto& [edge, times] : e.drawn)
        EXPECT_EQ(times, 1) << std::get<0>(edge) << " " << std::get<1>(edge);
    EXPECT_EQ(e.grid, 12);
    // Without the grid nothing is drawn.
    Edges none2;
    dc.dcDrawTableGrid = 0;
    ASSERT_EQ(docDrawDocumentPages(d.bd, &none2, &dc), 0);
    EXPECT_TRUE(none2.drawn.empty());
}
