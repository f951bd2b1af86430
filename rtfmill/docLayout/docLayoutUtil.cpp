/*
 * Turns page and paragraph measures in twips into what layout and drawing work with: pixel
 * rectangles for a sheet, an order of positions, and paragraph edges that leave room for borders.
 * The pixel functions share one DrawingData, which is zeroed first, then given its magnification
 * and page gap, and only then its page geometry. Border room is worked out from the style's pen
 * widths, and the paragraph geometry takes it off the text's width.
 */
#include "docLayout/docLayout.h"

#include "appUtil/appLog.h"

#include <cstring>

// Zeroing leaves the magnification at 0, so positions and rectangles come out as 0 pixels until
// the caller sets one.
void drawingDataInit(DrawingData* dd)
{
    memset(dd, 0, sizeof *dd);
}

// Reads ddMagnification and ddPageGapPixels, so both must be set before the call, and it must be
// called again when either changes.
void appDrawingDataSetGeometry(DrawingData* dd, const PageGeometry* dg)
{
    double m = dd->ddMagnification;
    int wide = static_cast<int>(dg->dgPageWideTwips * m);
    int high = static_cast<int>(dg->dgPageHighTwips * m);
    dd->ddSheetRect = Rect{0, 0, wide, high};
    dd->ddPaperRect = dd->ddSheetRect;
    // Each margin is cut to whole pixels before it is subtracted: at 1/15, a width of 11909 gives
    // 793, a right margin of 1200 gives 80, and the body ends at 713.
    dd->ddBodyRect = Rect{static_cast<int>(dg->dgLeftMarginTwips * m),
                          static_cast<int>(dg->dgTopMarginTwips * m),
                          wide - static_cast<int>(dg->dgRightMarginTwips * m),
                          high - static_cast<int>(dg->dgBottomMarginTwips * m)};
    dd->ddBottomMarginPixels = static_cast<int>(dg->dgBottomMarginTwips * m);
    dd->ddPageStepPixels = dd->ddPageGapPixels + high;
}

// Columns play no part here: two positions at one height of one page compare equal even in
// different columns.
int docComparePagePositions(const PagePosition* a, const PagePosition* b)
{
    if (a->lpPage != b->lpPage)
        return a->lpPage < b->lpPage ? -1 : 1;
    if (a->lpPageYTwips != b->lpPageYTwips)
        return a->lpPageYTwips < b->lpPageYTwips ? -1 : 1;
    return 0;
}

// Height is ignored, so two positions in the same column give false either way round.
bool docLayoutEarlierColumn(const PagePosition* a, const PagePosition* b)
{
    if (a->lpPage != b->lpPage)
        return a->lpPage < b->lpPage;
    return a->lpColumn < b->lpColumn;
}

int docPositionPixelY(const PagePosition* lp, const DrawingData* dd)
{
    if (!dd)
        return 0;
    // Pages are stacked one step apart: at magnification 1 and a step of 20000, 5000 twips down
    // page 1 is pixel 25000. The sum is made in double and cut once.
    return static_cast<int>(lp->lpPageYTwips * dd->ddMagnification +
                            static_cast<double>(lp->lpPage) * dd->ddPageStepPixels);
}

ExternalItem* docLayoutHeaderFooterOnPage(DocTreeItem* sect, const DocBuffer* bd, int page,
                                          int footer)
{
    if (!sect)
        return nullptr;
    ExternalItem* ei = nullptr;
    int res = footer ? docFooterForPage(&ei, nullptr, sect, page, &bd->bdProperties)
                     : docHeaderForPage(&ei, nullptr, sect, page, &bd->bdProperties);
    // A header or footer without content counts as none, so callers get either an item with
    // children or NULL.
    if (res < 0 || !ei || !ei->eiItem || ei->eiItem->biChildren.empty())
        return nullptr;
    return ei;
}

int docBorderThickness(const BorderProperties* bp)
{
    if (!docBorderIsVisible(bp))
        return 0;
    return docBorderPenWidths(bp->bpStyle) * bp->bpPenWideTwips;
}

int docBorderPenWidths(int style)
{
    // As the office programs that write these documents lay them out: the
    // width given is one stroke's.
    switch (style)
    {
    case DOCbsDOUBLE: return 3; // stroke, gap, stroke
    case DOCbsTRIPLE: return 5;
    case DOCbsTHICK: case DOCbsEMBOSS: case DOCbsENGRAVE: case DOCbsOUTSET: return 2;
    default: return 1; // single, dashed and patterned lines; the thin-thick families
    }
}

void docLayoutParaGeometry(ParaGeometry* pg, const PageFrame* bf, int rowLimit, int rowHeightLimit,
                           const DocTreeItem* para)
{
    // This has to come first: the border room below is added to and taken from the edges it sets.
    docParaGeometry(pg, bf, rowLimit, rowHeightLimit, para);
    // Side borders are drawn inside the paragraph's indents, as the office
    // programs that write these documents lay them out: the text moves in by
    // the border and its spacing.
    const ParaProperties* pp = &para->biParaProperties;
    if (docBorderIsVisible(&pp->ppLeftBorder))
    {
        int in = docBorderThickness(&pp->ppLeftBorder) + pp->ppLeftBorder.bpSpacingTwips;
        // Both starts move by the same amount, which keeps the first line's indent relative to the
        // other lines.
        pg->pgTextStartTwips += in;
        pg->pgFirstLineStartTwips += in;
    }
    if (docBorderIsVisible(&pp->ppRightBorder))
        pg->pgRightLimitTwips -=
            docBorderThickness(&pp->ppRightBorder) + pp->ppRightBorder.bpSpacingTwips;
}
