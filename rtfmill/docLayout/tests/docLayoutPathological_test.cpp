// Pathological documents are laid out and drawn without a hang or a crash.
// The bounds are on the work done, not on time: every laid-out line holds at
// least one particule, so the number of lines (and of pages) is bounded by
// the particule count; the listing of the recorder grows with the lines.
#include "docLayoutRecorder.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace
{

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

DocBuffer* emptyDocument()
{
    DocBuffer* bd = docNewDocument();
    TextAttribute ta;
    textAttributeInit(&ta);
    ta.taFontSizeHalfPoints = 24;
    docTextAttributeNumber(bd, &ta);
    docItemInsertChild(&bd->bdItem, -1, DOClevSECT);
    return bd;
}

int attributeOf(DocBuffer* bd)
{
    TextAttribute ta;
    textAttributeInit(&ta);
    ta.taFontSizeHalfPoints = 24;
    return docTextAttributeNumber(bd, &ta);
}

// A table row of the cells given, each with one paragraph of text, under parent.
DocTreeItem* addRow(DocTreeItem* parent, int cells, int depth, const std::string& text, int attr)
{
    DocTreeItem* row;
    if (parent->biLevel == DOClevCELL)
    {
        // A table inside a cell: the row goes after what the cell holds.
        row = new DocTreeItem;
        docItemInit(row, parent, static_cast<int>(parent->biChildren.size()), DOClevROW,
                    parent->biInExternalItem);
        parent->biChildren.push_back(row);
    }
    else
        row = docItemInsertChild(parent, -1, DOClevROW);
    row->biRowProperties->rpIsTableRow = 1;
    row->biRowProperties->rpHalfGapWidthTwips = 50;
    for (int c = 0; c < cells; c++)
    {
        CellProperties cp;
        docCellPropertiesInit(&cp);
        cp.cpRightBoundaryTwips = (c + 1) * 8000 / cells;
        row->biRowProperties->rpCells.push_back(cp);
        DocTreeItem* cell = docItemInsertChild(row, -1, DOClevCELL);
        DocTreeItem* para = docAppendParagraph(cell, attr);
        para->biParaProperties.ppInTable = 1;
        para->biParaProperties.ppTableDepth = depth;
        docParaAppendText(para, text.data(), static_cast<int>(text.size()), attr);
    }
    return row;
}

size_t totalParticules(const DocTreeItem* bi)
{
    size_t n = bi->biParaParticules.size();
    for (const DocTreeItem* child : bi->biChildren)
        n += totalParticules(child);
    return n;
}

} // namespace

TEST(DocLayoutPathological, TenThousandRowTable)
{
    Laid l;
    l.bd = emptyDocument();
    int attr = attributeOf(l.bd);
    DocTreeItem* sect = l.bd->bdItem.biChildren[0];
    for (int i = 0; i < 10000; i++)
        addRow(sect, 3, 1, "row " + std::to_string(i), attr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    // Bound: one line per cell, and a page holds at least one row.
    EXPECT_EQ(l.r.lines.size(), 30000u);
    int pages = docLayoutPageCount(l.bd);
    EXPECT_GT(pages, 100);
    EXPECT_LE(pages, 10000);
    EXPECT_EQ(l.r.startedPages.size(), static_cast<size_t>(pages));
}

TEST(DocLayoutPathological, OneMegabyteParagraphWithoutABreak)
{
    for (const char* unit : {"x", "山"})
    {
        SCOPED_TRACE(unit);
        Laid l;
        l.bd = emptyDocument();
        int attr = attributeOf(l.bd);
        std::string text;
        while (text.size() < 1024 * 1024)
            text += unit;
        DocTreeItem* para = docAppendParagraph(l.bd->bdItem.biChildren[0], attr);
        docParaAppendText(para, text.data(), static_cast<int>(text.size()), attr);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        // Bound: at most one line per particule; Latin without a space is one
        // word on one (overflowing) line, Chinese breaks between any two ideographs.
        ASSERT_GE(l.r.lines.size(), 1u);
        EXPECT_LE(l.r.lines.size(), totalParticules(&l.bd->bdItem));
        if (std::string(unit) == "x")
            EXPECT_EQ(l.r.lines.size(), 1u);
        else
            for (const RecordedLine& rl : l.r.lines)
                EXPECT_LE(rl.x1, rl.rightLimit);
    }
}

TEST(DocLayoutPathological, CellNestedTwentyDeep)
{
    Laid l;
    l.bd = emptyDocument();
    int attr = attributeOf(l.bd);
    DocTreeItem* parent = l.bd->bdItem.biChildren[0];
    for (int depth = 1; depth <= 20; depth++)
    {
        DocTreeItem* row = addRow(parent, 2, depth, "depth " + std::to_string(depth), attr);
        parent = row->biChildren[1];
    }
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    // Bound: recursion as deep as the nesting; one line per paragraph.
    EXPECT_EQ(docLayoutPageCount(l.bd), 1);
    EXPECT_EQ(l.r.lines.size(), 40u);
}

TEST(DocLayoutPathological, PageSmallerThanItsMargins)
{
    Laid l;
    l.bd = emptyDocument();
    int attr = attributeOf(l.bd);
    PageGeometry* dg = &l.bd->bdItem.biChildren[0]->biSectProperties->spGeometry;
    dg->dgPageWideTwips = 1000;
    dg->dgPageHighTwips = 1000;
    dg->dgLeftMarginTwips = dg->dgRightMarginTwips = 800;
    dg->dgTopMarginTwips = dg->dgBottomMarginTwips = 800;
    for (int i = 0; i < 5; i++)
    {
        DocTreeItem* para = docAppendParagraph(l.bd->bdItem.biChildren[0], attr);
        std::string text = "Some words that cannot fit anywhere on this page.";
        docParaAppendText(para, text.data(), static_cast<int>(text.size()), attr);
    }
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    // Bound: every word gets at most a line of its own. A line taller than
    // the text area stays where it is, so the text runs on down the one page.
    size_t particules = totalParticules(&l.bd->bdItem);
    EXPECT_GE(l.r.lines.size(), 5u);
    EXPECT_LE(l.r.lines.size(), particules);
    EXPECT_EQ(docLayoutPageCount(l.bd), 1);
}
