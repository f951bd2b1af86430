// Table rows: the cells of a row side by side, page by page, with the
// table's header row repeated above a row that continues on a new page.
#include "docLayout/docLayout.h"

#include "appUtil/appLog.h"

#include <algorithm>
#include <vector>

namespace
{

// Lays out a single table row by giving the cells separate paragraph jobs that start at a common
// height and run in rounds, one round to a column or page. docLayoutTableRow drives the work:
// rowStart sets up the jobs, rowCells places what fits, and rowToNextPage moves on while a cell
// has text left. The jobs carry the cells' progress between rounds, while lj->ljPosition carries
// the row's height on the page. A last pass turns the results into cell bottoms, border room and
// row height, and leaves lj->ljPosition where the next row starts.
struct CellLayoutJob
{
    // pljPos is how far the cell has come; pljPos0 is a copy from the start of the round, which
    // rowToNextPage needs to tell whether a new start point is a step forward.
    ParagraphLayoutJob cljJob;
    // 1 for the top cell of a vertical merge that reaches into the next row. Its bottom must not
    // push this row's bottom, because its text may run on beside the rows below.
    int cljContinuesBelow;
    // Set in the last row of a vertical merge to the number of the row where the merge begins; -1
    // otherwise.
    int cljMergedCellTopRow;
    PagePosition cljMergedBottom;
    int cljSkip; // merged into the cell before it or the cell above
};

// The room a cell border takes: its thickness and its spacing.
int borderSpace(const BorderProperties* bp)
{
    // An invisible border takes no room, even when it has a spacing: thickness 15 and spacing 40
    // give 55 if visible, otherwise 0.
    return docBorderIsVisible(bp) ? docBorderThickness(bp) + bp->bpSpacingTwips : 0;
}

DocTreeItem* rowOfTable(DocTreeItem* row, int n)
{
    DocTreeItem* parent = row->biParent;
    if (!parent || n < 0 || n >= static_cast<int>(parent->biChildren.size()))
        return nullptr;
    return parent->biChildren[n];
}

bool cellFinished(const CellLayoutJob* clj)
{
    return clj->cljJob.pljPos.plpProgress.pspPara >= clj->cljJob.pljParaUpto;
}

// The height of the rows a cell that goes on into the rows below spans,
// when every one of them has an exact height: the cell's text is cut there.
// -1 when some row may grow.
int mergedSpanHeight(DocTreeItem* row, size_t c)
{
    // Negative heights are exact ones, so subtracting them adds up: rows of -300 and -400 give
    // 700, while a row of 0 or 250 makes the result -1. The sum ends at the first later row whose
    // cell is not merged with the one above.
    int height = 0;
    for (int n = row->biNumberInParent; n < row->biRowTablePast; n++)
    {
        DocTreeItem* r = rowOfTable(row, n);
        if (!r)
            break;
        const RowProperties* rp = r->biRowProperties.get();
        if (r != row && (c >= rp->rpCells.size() || !rp->rpCells[c].cpMergedWithAbove))
            break;
        if (rp->rpHeightTwips >= 0)
            return -1;
        height -= rp->rpHeightTwips;
    }
    return height;
}

} // namespace

// The room above a row for the thickest upper border of its cells. A border
// the row above draws as its lower one already has its room below that row:
// two rows share the line between them.
static int upperBorderSpace(const DocTreeItem* row, int atTopOfPage)
{
    int inset = 0;
    // The cells stand side by side, so the row needs the room of the thickest border and not their
    // sum.
    for (size_t c = 0; c < row->biRowProperties->rpCells.size(); c++)
    {
        const BorderProperties* bp;
        int fromAbove;
        docCellUpperBorder(&bp, &fromAbove, row, static_cast<int>(c), atTopOfPage);
        if (!fromAbove)
            inset = std::max(inset, borderSpace(bp));
    }
    return inset;
}

// Stores the inset without moving any position; rowStart applies it, so this has to run first.
void docRowTopInset(DocTreeItem* row, int atTopOfPage)
{
    LAYOUT_TOP_INSET(row) = 0;
    if (!row->biRowProperties->rpIsTableRow)
    {
        APP_LOG(row->biRowProperties->rpIsTableRow);
        return;
    }
    // The cells stand their spacing below the row's top.
    LAYOUT_TOP_INSET(row) =
        upperBorderSpace(row, atTopOfPage) + docRowCellSpacing(row->biRowProperties.get(), 2);
}

static void rowStart(std::vector<CellLayoutJob>& cljs, DocTreeItem* row, PagePosition* lp)
{
    if (LAYOUT_TOP_INSET(row) > 0)
    {
        lp->lpPageYTwips += LAYOUT_TOP_INSET(row);
        lp->lpAtTopOfColumn = 0;
    }
    // Starts at the top of the cells' text and is pushed down by cells as they are laid out,
    // including those that continue below the row.
    ROW_BELOW_ALL_CELLS(row) = *lp;
    const RowProperties* rp = row->biRowProperties.get();
    DocTreeItem* next = row->biNumberInParent + 1 < row->biRowTablePast
                            ? rowOfTable(row, row->biNumberInParent + 1)
                            : nullptr;
    for (size_t c = 0; c < cljs.size(); c++)
    {
        CellLayoutJob* clj = &cljs[c];
        DocTreeItem* cell = row->biChildren[c];
        docSectMarkTableRows(cell); // tables inside the cell
        docParagraphLayoutJobInit(&clj->cljJob);
        // The job starts at paragraph 0, so calling rowStart again throws away the cells' progress
        // and lays the row out from its beginning.
        docParagraphLayoutJobStart(&clj->cljJob, 0, 0, 0, static_cast<int>(cell->biChildren.size()),
                                   lp);
        clj->cljContinuesBelow = 0;
        clj->cljMergedCellTopRow = -1;
        pagePositionInit(&clj->cljMergedBottom);
        // Provisional: the last pass replaces it with the top of the cell's first paragraph, if it
        // has one.
        cell->biTopPosition = *lp;
        // Null in a row without cell properties, whose one cell then counts as unmerged.
        const CellProperties* cp = c < rp->rpCells.size() ? &rp->rpCells[c] : nullptr;
        clj->cljSkip = cp && (cp->cpMergedWithLeft || cp->cpMergedWithAbove);
        bool nextMerged = next && c < next->biRowProperties->rpCells.size() &&
                          next->biRowProperties->rpCells[c].cpMergedWithAbove;
        if (cp && cp->cpFirstInMergedColumn && nextMerged)
            clj->cljContinuesBelow = 1;
        // The last row of a vertical merge looks upwards for the cell that holds the text. With
        // rows 4 to 6 merged, row 6 passes row 5, which is merged too, and stops at row 4. That
        // cell's bottom is read here, so the rows above must have been laid out already.
        if (cp && cp->cpMergedWithAbove && !nextMerged)
        {
            for (int r = row->biNumberInParent - 1; r >= row->biRowTableFirst; r--)
            {
                DocTreeItem* up = rowOfTable(row, r);
                if (up && c < up->biRowProperties->rpCells.size() &&
                    !up->biRowProperties->rpCells[c].cpMergedWithAbove)
                {
                    clj->cljMergedCellTopRow = r;
                    if (c < up->biChildren.size())
                        clj->cljMergedBottom = up->biChildren[c]->biBelowPosition;
                    break;
                }
            }
            if (clj->cljMergedCellTopRow < 0)
                APP_LOG(clj->cljMergedCellTopRow);
        }
    }
}

static int rowCells(LayoutJob* lj, DocTreeItem* row, int* needsPage, int* heightUsed,
                    ParagraphLayoutContext* plc, std::vector<CellLayoutJob>& cljs, PageFrame* bf)
{
    // Below zero the height is exact, and the limit is a place on the page less what earlier
    // rounds used. For -600 at y 1000 the limit is 1600; if 200 was used there and the row goes on
    // at y 100, it is 100 - 200 + 600 = 500, which leaves the remaining 400.
    int height = row->biRowProperties->rpHeightTwips;
    int rowLimit = -1, rowHeightLimit = -1;
    if (height < 0)
    {
        rowLimit = lj->ljPosition.lpPageYTwips - *heightUsed - height;
        rowHeightLimit = -height;
    }
    *needsPage = 0;
    // Starting from the common top means that a row whose cells are all skipped or finished adds
    // no height.
    PagePosition rowBottom = lj->ljPosition;
    for (size_t c = 0; c < cljs.size(); c++)
    {
        CellLayoutJob* clj = &cljs[c];
        DocTreeItem* cell = row->biChildren[c];
        if (clj->cljSkip || cellFinished(clj))
            continue;
        // Puts the cell back at the common top but keeps its progress through the text, so it goes
        // on where the last round stopped.
        clj->cljJob.pljPos.plpPosition = lj->ljPosition;
        clj->cljJob.pljPos0 = clj->cljJob.pljPos;
        // A cell merged over the rows below is cut at their height, not at
        // the height of its own row.
        int cellLimit = rowLimit, cellHeightLimit = rowHeightLimit;
        if (clj->cljContinuesBelow)
        {
            // With -1 a spanned row may grow, and the cell gets no limit at all, even if its own
            // row has an exact height.
            cellHeightLimit = mergedSpanHeight(row, c);
            cellLimit = cellHeightLimit < 0
                            ? -1
                            : lj->ljPosition.lpPageYTwips - *heightUsed + cellHeightLimit;
        }
        docLayoutCellGeometry(plc->plcHooks.lhGeometry, cell, &clj->cljJob.pljGeometry, cellLimit,
                              cellHeightLimit, bf, &clj->cljJob, plc->plcDrawingData);
        if (docLayoutParagraphsInFrame(&clj->cljJob, bf, plc, cell, clj->cljJob.pljParaUpto,
                                       cellLimit, cellHeightLimit))
            return -1;
        docLayoutPushPosition(&ROW_BELOW_ALL_CELLS(row), &clj->cljJob.pljPos.plpPosition);
        if (!clj->cljContinuesBelow)
            docLayoutPushPosition(&rowBottom, &clj->cljJob.pljPos.plpPosition);
        // A cell that stopped at its limit is cut there and asks for no further page. Rows outside
        // the body, such as those in headers or notes, do not ask for one either.
        bool aboveLimit = cellLimit < 0 || clj->cljJob.pljPos.plpPosition.lpPageYTwips < cellLimit;
        if (!cellFinished(clj) && aboveLimit && row->biInExternalItem == DOCinBODY)
            *needsPage = 1;
    }
    *heightUsed += rowBottom.lpPageYTwips - lj->ljPosition.lpPageYTwips;
    lj->ljPosition = rowBottom;
    return 0;
}

// Leaves room for the repeated header row above this one. The room is taken whether or not mark is
// set; mark also records the place and sets biRowPrecededByHeader.
static void rowHeaderSpace(PagePosition* lp, DocTreeItem* row, int mark)
{
    DocTreeItem* header = rowOfTable(row, row->biRowTableHeaderRow);
    if (!header || row->biRowProperties->rpIsTableHeader)
        return;
    // Across two pages the difference of the two y values is no height, so no room is left for
    // such a header.
    if (header->biTopPosition.lpPage != header->biBelowPosition.lpPage)
    {
        APP_LOG(header->biBelowPosition.lpPage, header->biTopPosition.lpPage);
        return;
    }
    if (mark)
    {
        // Taken before the room is added, so it is the top of the repeated header and not of the
        // row.
        ROW_ABOVE_HEADER(row) = *lp;
        row->biRowPrecededByHeader = 1;
    }
    // A header laid out from y 1440 to 1800 moves the row down by 360.
    lp->lpPageYTwips += header->biBelowPosition.lpPageYTwips - header->biTopPosition.lpPageYTwips;
    lp->lpAtTopOfColumn = 0;
}

static int rowToNextPage(LayoutJob* lj, int withHeader, std::vector<CellLayoutJob>& cljs,
                         PageFrame* bf, DocTreeItem* row)
{
    bool column = docLayoutNextIsColumn(row, &lj->ljPosition);
    // Footnotes belong to the foot of the page, so they are placed when the row leaves the page
    // and not when it moves to another column of it. This must come before the position changes.
    if (!column && bf->bfNotesReservation.nrFootnoteCount > 0 && !bf->bfFootnotesPlaced)
    {
        PagePosition after;
        if (docLayoutFootnotesOnPage(&after, bf, 0, &lj->ljPosition, lj))
            return -1;
    }
    // Kept because the next call changes the position, and the search for start points below needs
    // the page being left.
    int oldPage = lj->ljPosition.lpPage;
    docLayoutToNextColumn(row, lj->ljDocument, &lj->ljPosition, bf);
    if (row->biRowTableHeaderRow >= 0)
        rowHeaderSpace(&lj->ljPosition, row, withHeader);
    int inset = upperBorderSpace(row, 1);
    if (inset > 0)
    {
        lj->ljPosition.lpPageYTwips += inset;
        lj->ljPosition.lpAtTopOfColumn = 0;
    }
    for (size_t c = 0; c < cljs.size(); c++)
    {
        CellLayoutJob* clj = &cljs[c];
        if (clj->cljSkip || cellFinished(clj))
            continue;
        LayoutProgress start = clj->cljJob.pljPos0.plpProgress;
        docLayoutFindStartPoint(&start, &clj->cljJob.pljPos.plpProgress, oldPage,
                                row->biChildren[c]);
        // The start point found is taken only if it lies past the start of the last round;
        // otherwise the progress rowCells left stands. From paragraph 2, part 5, a start at part 9
        // is accepted, but one at part 5 would lay the same lines again on page after page.
        const LayoutProgress& p0 = clj->cljJob.pljPos0.plpProgress;
        if (start.pspPara > p0.pspPara ||
            (start.pspPara == p0.pspPara && start.pspPart > p0.pspPart))
            clj->cljJob.pljPos.plpProgress = start;
        clj->cljJob.pljPos0 = clj->cljJob.pljPos;
    }
    return 0;
}

// Returns 0 with lj->ljPosition below the row, or -1 as soon as a hook, a cell or a page change
// fails.
int docLayoutTableRow(DocTreeItem* row, PageFrame* bf, LayoutJob* lj, ParagraphLayoutContext* plc)
{
    RowProperties* rp = row->biRowProperties.get();
    if (row->biChildren.size() > rp->rpCells.size() && !rp->rpCells.empty())
    {
        APP_LOG(rp->rpCells.size(), row->biChildren.size());
    }
    // Cells without properties are left out, except that a row with no properties at all gets one
    // cell: 5 cells with 3 properties give 3, 5 with none give 1, and a row without cells gives 0.
    size_t cellCount = std::min(row->biChildren.size(), std::max<size_t>(rp->rpCells.size(), 1));
    std::vector<CellLayoutJob> cljs(cellCount);
    if (plc->plcHooks.lhRow && plc->plcHooks.lhRow(row, plc->plcDrawingData, plc->plcDocument))
        return -1;
    int heightUsed = 0;
    docRowTopInset(row, lj->ljPosition.lpAtTopOfColumn);
    // Taken before the inset is applied, so the room of the upper borders counts as part of the
    // row.
    row->biTopPosition = lj->ljPosition;
    ROW_ABOVE_HEADER(row) = row->biTopPosition;
    row->biRowPrecededByHeader = 0;
    // Read before rowStart, which clears the flag when the row has a top inset.
    bool startedAtTop = lj->ljPosition.lpAtTopOfColumn;
    PagePosition start = lj->ljPosition;
    rowStart(cljs, row, &start);
    lj->ljPosition = start;
    int needsPage = 0;
    if (rowCells(lj, row, &needsPage, &heightUsed, plc, cljs, bf))
        return -1;
    // A row that already began at the top of a column is not moved whole, since it would find no
    // more room on the next one; it goes straight to the loop below and is split.
    if (needsPage && !startedAtTop)
    {
        // The row moves as a whole if it must stay on one page, or if some cell with content got
        // nothing placed here, its progress still at paragraph 0, part 0.
        bool whole = rp->rpKeepOnPage != 0;
        for (size_t c = 0; c < cljs.size(); c++)
        {
            DocTreeItem* cell = row->biChildren[c];
            if (!cljs[c].cljSkip && !cell->biChildren.empty() &&
                cljs[c].cljJob.pljPos.plpProgress.pspPara == 0 &&
                cljs[c].cljJob.pljPos.plpProgress.pspPart == 0)
                whole = true;
        }
        if (rowToNextPage(lj, whole, cljs, bf, row))
        {
            int toNextPage = -1;
            APP_LOG(toNextPage);
            return -1;
        }
        if (whole)
        {
            // What was placed on the old page is dropped: the row gets a new top, its jobs start
            // again and the used height returns to 0.
            row->biTopPosition = lj->ljPosition;
            if (!row->biRowPrecededByHeader)
                ROW_ABOVE_HEADER(row) = lj->ljPosition;
            docRowTopInset(row, 1);
            start = lj->ljPosition;
            rowStart(cljs, row, &start);
            lj->ljPosition = start;
            heightUsed = 0;
        }
        if (rowCells(lj, row, &needsPage, &heightUsed, plc, cljs, bf))
            return -1;
    }
    // Every round places at least one line of some cell on a fresh page.
    long rounds = 0;
    // Continued parts pass 0 for the header: its room is kept on the new page, but the recorded
    // header place stays as it was.
    while (needsPage)
    {
        if (++rounds > 1000000)
        {
            APP_LOG(rounds);
            return -1;
        }
        if (rowToNextPage(lj, 0, cljs, bf, row))
            return -1;
        if (rowCells(lj, row, &needsPage, &heightUsed, plc, cljs, bf))
            return -1;
    }
    // Finish: cell bottoms, insets and the row's height.
    PagePosition rowBottom = lj->ljPosition;
    for (size_t c = 0; c < cljs.size(); c++)
    {
        CellLayoutJob* clj = &cljs[c];
        DocTreeItem* cell = row->biChildren[c];
        // The row that ends a vertical merge grows until it holds the bottom of the merged text,
        // which was laid out with the top row.
        if (clj->cljMergedCellTopRow >= 0)
        {
            docLayoutPushPosition(&ROW_BELOW_ALL_CELLS(row), &clj->cljMergedBottom);
            docLayoutPushPosition(&rowBottom, &clj->cljMergedBottom);
            cell->biBelowPosition = rowBottom;
            continue;
        }
        if (clj->cljSkip)
        {
            // A merged cell that does not end a vertical merge gets a box without height.
            cell->biBelowPosition = cell->biTopPosition;
            continue;
        }
        PagePosition lp = clj->cljJob.pljPos.plpPosition;
        if (LAYOUT_BOTTOM_INSET(cell) > 0)
        {
            lp.lpPageYTwips += LAYOUT_BOTTOM_INSET(cell);
            lp.lpAtTopOfColumn = 0;
        }
        cell->biBelowPosition = lp;
        if (!cell->biChildren.empty())
            cell->biTopPosition = cell->biChildren[0]->biTopPosition;
        docLayoutPushPosition(&ROW_BELOW_ALL_CELLS(row), &lp);
        if (!clj->cljContinuesBelow)
            docLayoutPushPosition(&rowBottom, &lp);
    }
    // The lower borders of the cells take room below them, as the upper
    // borders do above.
    LAYOUT_BOTTOM_INSET(row) = 0;
    // Both bounds are needed, because a row without cell properties still has one job.
    for (size_t c = 0; c < cljs.size() && c < rp->rpCells.size(); c++)
        if (!cljs[c].cljSkip && !cljs[c].cljContinuesBelow)
            LAYOUT_BOTTOM_INSET(row) =
                std::max(LAYOUT_BOTTOM_INSET(row), borderSpace(&rp->rpCells[c].cpBottomBorder));
    LAYOUT_BOTTOM_INSET(row) += docRowCellSpacing(rp, 3);
    if (LAYOUT_BOTTOM_INSET(row) > 0)
    {
        rowBottom.lpPageYTwips += LAYOUT_BOTTOM_INSET(row);
        rowBottom.lpAtTopOfColumn = 0;
    }
    // heightUsed counts the text of all rounds without the row's insets. With 320 used, a height
    // of 500 or of -500 adds 180; at 0 the row is just as high as its content.
    int h = rp->rpHeightTwips;
    if (h > 0 && heightUsed < h)
        rowBottom.lpPageYTwips += h - heightUsed;
    if (h < 0 && heightUsed < -h)
        rowBottom.lpPageYTwips += -h - heightUsed;
    // A row that took no room leaves the flag alone, so the next row still counts as being at the
    // top of the column.
    if (rowBottom.lpPageYTwips != lj->ljPosition.lpPageYTwips ||
        rowBottom.lpPage != lj->ljPosition.lpPage)
        rowBottom.lpAtTopOfColumn = 0;
    docLayoutPushPosition(&ROW_BELOW_ALL_CELLS(row), &rowBottom);
    // The next row starts here, even if a cell merged into it has text reaching further down;
    // ROW_BELOW_ALL_CELLS holds that lower place.
    lj->ljPosition = rowBottom;
    return 0;
}
