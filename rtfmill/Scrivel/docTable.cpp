// Tables: which rows make one table, how far merged cells span, and which
// border is drawn between two cells.
#include "Scrivel/docBuf.h"
#include "Scrivel/docTreeDump.h"

#include "appUtil/appLog.h"

#include <cstdlib>

// Groups sibling rows into tables and derives cell spans, shared borders and paragraph numbers
// from fields stored in the tree. Rows belong together when their left indents and right cell
// boundaries differ by at most 40 twips. docSectMarkTableRows stores the range in each row as
// first and past; the span and border functions read it, so it must run again after rows are added
// or their properties change. Where two rows meet, the upper cell's visible bottom border wins
// over the lower cell's top border.
int rowPropertiesAlike(const RowProperties* rp1, const RowProperties* rp2)
{
    if (rp1->rpIsTableRow != rp2->rpIsTableRow || rp1->rpCells.size() != rp2->rpCells.size())
        return 0;
    if (abs(rp1->rpLeftIndentTwips - rp2->rpLeftIndentTwips) > 40)
        return 0;
    for (size_t i = 0; i < rp1->rpCells.size(); i++)
        if (abs(rp1->rpCells[i].cpRightBoundaryTwips - rp2->rpCells[i].cpRightBoundaryTwips) > 40)
            return 0;
    return 1;
}

void docSectMarkTableRows(DocTreeItem* sectBi)
{
    // A cell holds the rows of the tables nested in it as a section does.
    if (sectBi->biLevel != DOClevSECT && sectBi->biLevel != DOClevCELL)
    {
        APP_LOG(docLevelStr(sectBi->biLevel));
        return;
    }
    int n = static_cast<int>(sectBi->biChildren.size());
    int i = 0;
    while (i < n)
    {
        DocTreeItem* first = sectBi->biChildren[i];
        if (first->biLevel != DOClevROW || !first->biRowProperties->rpIsTableRow)
        {
            // -1 marks an item in no table; the border functions then treat it as having no
            // neighbouring rows.
            first->biRowTableFirst = first->biRowTablePast = first->biRowTableHeaderRow = -1;
            i++;
            continue;
        }
        int past = i + 1;
        // Each candidate is compared with the first row, not the one before it, so small offsets
        // cannot add up: boundaries at 1000, 1030 and 1060 put the third row in a new table.
        while (past < n && sectBi->biChildren[past]->biLevel == DOClevROW &&
               rowPropertiesAlike(first->biRowProperties.get(),
                                  sectBi->biChildren[past]->biRowProperties.get()))
            past++;
        int header = -1;
        for (int r = i; r < past; r++)
        {
            DocTreeItem* rowBi = sectBi->biChildren[r];
            // A row gets the latest header at or above it, and a header row names itself. In rows
            // 2 to 5 with a header at 3, row 2 gets -1 and the others 3.
            if (rowBi->biRowProperties->rpIsTableHeader)
                header = r;
            rowBi->biRowTableFirst = i;
            rowBi->biRowTablePast = past;
            rowBi->biRowTableHeaderRow = header;
        }
        i = past;
    }
}

// A span of 0 means that a cell to the left or above covers this one. A first merged cell followed
// by two cells merged with the left gets a column span of 3. A column out of range gives 1 and 1.
void docCellRowColumnSpan(int* pRowSpan, int* pColSpan, const DocTreeItem* rowBi, int col)
{
    const RowProperties* rp = rowBi->biRowProperties.get();
    int count = static_cast<int>(rp->rpCells.size());
    *pRowSpan = *pColSpan = 1;
    if (col < 0 || col >= count)
        return;
    const CellProperties* cp = &rp->rpCells[col];
    if (cp->cpMergedWithLeft)
        *pColSpan = 0;
    else if (cp->cpFirstInMergedRow)
        for (int c = col + 1; c < count && rp->rpCells[c].cpMergedWithLeft; c++)
            (*pColSpan)++;
    if (cp->cpMergedWithAbove)
        *pRowSpan = 0;
    else if (cp->cpFirstInMergedColumn && rowBi->biParent)
    {
        const DocTreeItem* parent = rowBi->biParent;
        // The end of the table bounds the search, so merge flags in a following table cannot
        // lengthen the span. An unmarked row has no range and is searched to the last sibling.
        int past = rowBi->biRowTablePast >= 0 ? rowBi->biRowTablePast
                                               : static_cast<int>(parent->biChildren.size());
        for (int r = rowBi->biNumberInParent + 1; r < past; r++)
        {
            const RowProperties* below = parent->biChildren[r]->biRowProperties.get();
            if (col >= static_cast<int>(below->rpCells.size()) || !below->rpCells[col].cpMergedWithAbove)
                break;
            (*pRowSpan)++;
        }
    }
}

static const BorderProperties* noBorder()
{
    static BorderProperties none;
    static bool made = false;
    if (!made)
    {
        docBorderPropertiesInit(&none);
        made = true;
    }
    return &none;
}

static const DocTreeItem* tableRow(const DocTreeItem* rowBi, int n)
{
    const DocTreeItem* parent = rowBi->biParent;
    if (!parent || n < 0 || n >= static_cast<int>(parent->biChildren.size()))
        return nullptr;
    return parent->biChildren[n];
}

void docCellUpperBorder(const BorderProperties** pBp, int* pFromAbove, const DocTreeItem* rowBi,
                        int col, int useRowBorder)
{
    const RowProperties* rp = rowBi->biRowProperties.get();
    *pFromAbove = 0;
    *pBp = noBorder();
    bool notFirst = rowBi->biNumberInParent > rowBi->biRowTableFirst && rowBi->biRowTableFirst >= 0;
    if (notFirst && rowBi->biNumberInParent == 0)
    {
        APP_LOG(rowBi->biNumberInParent);
        notFirst = false;
    }
    if (notFirst && useRowBorder)
    {
        *pBp = &rp->rpTopBorder;
        return;
    }
    const DocTreeItem* above = notFirst ? tableRow(rowBi, rowBi->biNumberInParent - 1) : nullptr;
    if (above && col >= 0 && col < static_cast<int>(above->biRowProperties->rpCells.size()) &&
        docBorderIsVisible(&above->biRowProperties->rpCells[col].cpBottomBorder))
    {
        *pBp = &above->biRowProperties->rpCells[col].cpBottomBorder;
        *pFromAbove = 1;
        return;
    }
    if (col >= 0 && col < static_cast<int>(rp->rpCells.size()))
        *pBp = &rp->rpCells[col].cpTopBorder;
}

// The counterpart of docCellUpperBorder: if this cell's own bottom border is invisible and the
// cell below has a visible top border, *pBelowDraws is 1 and the edge is left to the row below.
void docCellLowerBorder(const BorderProperties** pBp, int* pBelowDraws, const DocTreeItem* rowBi,
                        int col, int useRowBorder)
{
    const RowProperties* rp = rowBi->biRowProperties.get();
    *pBelowDraws = 0;
    *pBp = noBorder();
    int count = static_cast<int>(rp->rpCells.size());
    if (col < 0 || col >= count)
    {
        APP_LOG(col, count);
        return;
    }
    int past = rowBi->biRowTablePast;
    // A stored range may reach past the present children; the row then counts as the last of its
    // table.
    if (past >= 0 && rowBi->biParent && past > static_cast<int>(rowBi->biParent->biChildren.size()))
    {
        APP_LOG(past);
        past = -1;
    }
    bool notLast = past >= 0 && rowBi->biNumberInParent + 1 < past;
    if (notLast && useRowBorder)
    {
        *pBp = &rp->rpBottomBorder;
        return;
    }
    *pBp = &rp->rpCells[col].cpBottomBorder;
    const DocTreeItem* below = notLast ? tableRow(rowBi, rowBi->biNumberInParent + 1) : nullptr;
    if (!docBorderIsVisible(*pBp) && below &&
        col < static_cast<int>(below->biRowProperties->rpCells.size()) &&
        docBorderIsVisible(&below->biRowProperties->rpCells[col].cpTopBorder))
        *pBelowDraws = 1;
}

// Each count covers the item and its earlier siblings, so one neighbour per level is enough. The
// second paragraph in the first cell of the second row, after a row holding 3 paragraphs, gets 2 +
// 0 + 3 = 5.
int docParagraphNumberFromCounts(const DocTreeItem* paraBi)
{
    int n = paraBi->biLeftParagraphs;
    for (const DocTreeItem* at = paraBi->biParent; at && at->biParent; at = at->biParent)
        if (at->biNumberInParent > 0)
            n += at->biParent->biChildren[at->biNumberInParent - 1]->biLeftParagraphs;
    return n;
}
