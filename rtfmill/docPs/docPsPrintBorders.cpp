// Borders and shading of paragraphs and table cells, as filled rectangles.
#include "docPs/docPsPrint.h"

#include "appUtil/appLog.h"

#include <algorithm>

namespace
{
// A border that draws without a width of its own is a hairline.
const int BORDER_HAIRLINE_TWIPS = 15;

bool draws(const BorderProperties* bp)
{
    return bp && docBorderIsVisible(bp);
}

int thicknessOf(const BorderProperties* bp)
{
    int t = bp->bpPenWideTwips > 0 ? bp->bpPenWideTwips : BORDER_HAIRLINE_TWIPS;
    return bp->bpStyle == 2 ? 2 * t : t;
}

void horizontalBorder(DocPsPrinter* dpp, DrawingContext* dc, const BorderProperties* bp,
                      const BorderProperties* left, const BorderProperties* right, int x0, int x1,
                      int y, int raised)
{
    if (!draws(bp))
        return;
    int t = thicknessOf(bp);
    if (draws(left))
        x0 -= left->bpSpacingTwips + thicknessOf(left) / 2;
    if (draws(right))
        x1 += right->bpSpacingTwips - (thicknessOf(right) + 1) / 2;
    if (raised)
        y -= bp->bpSpacingTwips + t;
    docDrawSetColorNumber(dc, dpp, bp->bpColor);
    psRectFill(&dpp->dppState, x0, y, x1 - x0 + 1, t);
}

void verticalBorder(DocPsPrinter* dpp, DrawingContext* dc, const BorderProperties* bp,
                    const BorderProperties* top, int x, int y0, int y1)
{
    if (!draws(bp))
        return;
    int t = thicknessOf(bp);
    if (draws(top))
        y0 += thicknessOf(top) - top->bpSpacingTwips;
    docDrawSetColorNumber(dc, dpp, bp->bpColor);
    psRectFill(&dpp->dppState, x - t / 2, y0, t, y1 - y0);
}

int paraLeft(const ParaGeometry* pg)
{
    return std::min(pg->pgTextStartTwips, pg->pgFirstLineStartTwips);
}

DocPsPrinter* printerOf(void* through)
{
    return static_cast<DocPsPrinter*>(through);
}
} // namespace

int docPsParaTopBorder(const BorderProperties* bp, const BorderProperties* left,
                       const BorderProperties* right, const ParaGeometry* pg,
                       const PagePosition* lp, void* through, DrawingContext* dc)
{
    horizontalBorder(printerOf(through), dc, bp, left, right, paraLeft(pg), pg->pgRightLimitTwips,
                     lp->lpPageYTwips, 0);
    return 0;
}

int docPsParaBottomBorder(const BorderProperties* bp, const BorderProperties* left,
                          const BorderProperties* right, const ParaGeometry* pg,
                          const PagePosition* lp, void* through, DrawingContext* dc)
{
    horizontalBorder(printerOf(through), dc, bp, left, right, paraLeft(pg), pg->pgRightLimitTwips,
                     lp->lpPageYTwips, 1);
    return 0;
}

int docPsParaLeftBorder(const BorderProperties* bp, const BorderProperties* top,
                        const BorderProperties*, const ParaGeometry* pg, const PagePosition* top_,
                        const PagePosition* bottom_, void* through, DrawingContext* dc)
{
    if (draws(bp))
        verticalBorder(printerOf(through), dc, bp, top, paraLeft(pg) - bp->bpSpacingTwips,
                       top_->lpPageYTwips, bottom_->lpPageYTwips);
    return 0;
}

int docPsParaRightBorder(const BorderProperties* bp, const BorderProperties* top,
                         const BorderProperties*, const ParaGeometry* pg, const PagePosition* top_,
                         const PagePosition* bottom_, void* through, DrawingContext* dc)
{
    if (draws(bp))
        verticalBorder(printerOf(through), dc, bp, top,
                       pg->pgRightLimitTwips + bp->bpSpacingTwips - thicknessOf(bp),
                       top_->lpPageYTwips, bottom_->lpPageYTwips);
    return 0;
}

int docPsCellHorizontalBorder(const BorderProperties* bp, const BorderProperties* left,
                              const BorderProperties* right, int, int x0, int x1, void* through,
                              DrawingContext* dc, const PagePosition* lp)
{
    horizontalBorder(printerOf(through), dc, bp, left, right, x0, x1, lp->lpPageYTwips, 0);
    return 0;
}

int docPsCellLeftBorder(const BorderProperties* bp, const BorderProperties* top,
                        const BorderProperties*, int, void* through, DrawingContext* dc, int x0,
                        const PagePosition* top_, const PagePosition* bottom_)
{
    verticalBorder(printerOf(through), dc, bp, top, x0, top_->lpPageYTwips, bottom_->lpPageYTwips);
    return 0;
}

int docPsCellRightBorder(const BorderProperties* bp, const BorderProperties* top,
                         const BorderProperties*, int, void* through, DrawingContext* dc, int x1,
                         const PagePosition* top_, const PagePosition* bottom_)
{
    verticalBorder(printerOf(through), dc, bp, top, x1, top_->lpPageYTwips, bottom_->lpPageYTwips);
    return 0;
}

void docPsFillShading(DocPsPrinter* dpp, DrawingContext* dc, const ShadingProperties* sp, int x0,
                      int y0, int x1, int y1)
{
    if (sp->spPattern != 0)
        return;
    RGBColor rgb;
    int res = docShadingSolidColor(&rgb, sp, dpp->dppDocument);
    if (res < 0)
        APP_LOG_FAIL();
    if (res != 1 || x1 <= x0 || y1 <= y0)
        return;
    docDrawSetColorRgb(dc, dpp, rgb.r, rgb.g, rgb.b);
    psRectFill(&dpp->dppState, x0, y0, x1 - x0, y1 - y0);
    dc->dcCurrentColorValid = 0;
}

namespace
{
void shadeBetweenBorders(DocPsPrinter* dpp, DrawingContext* dc, const ShadingProperties* sp,
                         const BorderProperties* top, const BorderProperties* left,
                         const BorderProperties* right, int x0, int x1, int y0, int y1)
{
    if (draws(left))
        x0 += thicknessOf(left) / 2 + 1 - left->bpSpacingTwips;
    if (draws(right))
        x1 += right->bpSpacingTwips - thicknessOf(right) / 2;
    if (draws(top))
        y0 += top->bpSpacingTwips + thicknessOf(top);
    docPsFillShading(dpp, dc, sp, x0, y0, x1, y1);
}
} // namespace

int docPsParaShading(const ParaProperties* pp, const BorderProperties* top, void* through,
                     DrawingContext* dc, const ParaGeometry* pg, const PagePosition* top_,
                     const PagePosition* bottom_)
{
    shadeBetweenBorders(printerOf(through), dc, &pp->ppShading, top, &pp->ppLeftBorder,
                        &pp->ppRightBorder, paraLeft(pg), pg->pgRightLimitTwips,
                        top_->lpPageYTwips, bottom_->lpPageYTwips);
    return 0;
}

int docPsCellShading(const CellProperties* cp, const BorderProperties* top,
                     const BorderProperties* left, const BorderProperties* right, void* through,
                     DrawingContext* dc, int x0, int x1, const PagePosition* top_,
                     const PagePosition* bottom_)
{
    shadeBetweenBorders(printerOf(through), dc, &cp->cpShading, top, left, right, x0, x1,
                        top_->lpPageYTwips, bottom_->lpPageYTwips);
    return 0;
}
