// Borders and shading of paragraphs and table cells, as filled rectangles.
#include "docPs/docPsPrint.h"

#include "appUtil/appLog.h"

#include <algorithm>

namespace
{
// A border that draws without a width of its own is a hairline.
const int BORDER_HAIRLINE_TWIPS = 15;

// Null counts as no border, so callers can pass a missing neighbour as it is. The other helpers
// read the border without a check of their own and rely on this test coming first.
bool draws(const BorderProperties* bp)
{
    return bp && docBorderIsVisible(bp);
}

// Thickness of the whole border, gaps included: the pen width, or the hairline when that is zero
// or negative, times the number of pen widths the style takes.
int thicknessOf(const BorderProperties* bp)
{
    int t = bp->bpPenWideTwips > 0 ? bp->bpPenWideTwips : BORDER_HAIRLINE_TWIPS;
    return docBorderPenWidths(bp->bpStyle) * t;
}

// One line of a border across its width: where it starts and how wide it
// is, in parts of the border's thickness; shaded lines take the light colour.
struct Stripe
{
    // Both count from the edge with the smaller coordinate. In a border of 4 parts, start 2 and
    // width 2 is the far half.
    int start, width;
    int shaded;
};

// Returned by value. Only the first count entries of stripes hold lines, and no style has more
// than three.
struct StripeSet
{
    int parts; // the thickness in parts
    int count;
    Stripe stripes[3];
};

// The lines of each style, from the top or left edge of the border inwards.
StripeSet stripesOf(int style)
{
    switch (style)
    {
    // In a thickness of 45 the three parts are 15 each: lines at 0 to 15 and 30 to 45, with the
    // gap between them.
    case DOCbsDOUBLE: return {3, 2, {{0, 1, 0}, {2, 1, 0}}};
    case DOCbsTRIPLE: return {5, 3, {{0, 1, 0}, {2, 1, 0}, {4, 1, 0}}};
    // Thin-thick, thick-thin and thin-thick-thin: the gap grows from the
    // small to the medium to the large form.
    case 11: return {4, 2, {{0, 1, 0}, {2, 2, 0}}};
    case 12: return {4, 2, {{0, 2, 0}, {3, 1, 0}}};
    case 13: return {6, 3, {{0, 1, 0}, {2, 2, 0}, {5, 1, 0}}};
    case 14: return {5, 2, {{0, 1, 0}, {3, 2, 0}}};
    case 15: return {5, 2, {{0, 2, 0}, {4, 1, 0}}};
    case 16: return {8, 3, {{0, 1, 0}, {3, 2, 0}, {7, 1, 0}}};
    case 17: return {6, 2, {{0, 1, 0}, {4, 2, 0}}};
    case 18: return {6, 2, {{0, 2, 0}, {5, 1, 0}}};
    case 19: return {10, 3, {{0, 1, 0}, {4, 2, 0}, {9, 1, 0}}};
    // Raised: light outside, the colour inside; sunk: the other way round.
    case DOCbsEMBOSS: return {2, 2, {{0, 1, 1}, {1, 1, 0}}};
    case DOCbsENGRAVE: return {2, 2, {{0, 1, 0}, {1, 1, 1}}};
    // Dotted and dashed styles also end up here. They get one line over the full thickness, which
    // drawBand then breaks up with dashesOf.
    default: return {1, 1, {{0, 1, 0}}};
    }
}

// The dashes along a border, in units of its thickness: on, off, on, off ...;
// none for an unbroken line.
int dashesOf(const int** pDashes, int style)
{
    // The tables are static because the caller keeps the pointer after the return. Each has an
    // even number of entries, so that even indexes stay the drawn ones when drawBand starts the
    // pattern again.
    static const int dotted[] = {1, 1};
    static const int dashed[] = {4, 2};
    static const int dashDot[] = {4, 2, 1, 2};
    static const int dashDotDot[] = {4, 2, 1, 2, 1, 2};
    static const int smallDashes[] = {2, 2};
    switch (style)
    {
    case DOCbsDOTTED: *pDashes = dotted; return 2;
    case DOCbsDASHED: *pDashes = dashed; return 2;
    case DOCbsDASH_DOT: case DOCbsDASH_DOT_STROKED: *pDashes = dashDot; return 4;
    case DOCbsDASH_DOT_DOT: *pDashes = dashDotDot; return 6;
    case DOCbsDASH_SMALL: *pDashes = smallDashes; return 2;
    default: *pDashes = nullptr; return 0;
    }
}

// A rectangle of the band, given along and across the border's direction.
void fillPart(DocPsPrinter* dpp, int vertical, int along0, int along, int across0, int across)
{
    // Everything above this works in along and across; here they become x and y. For a vertical
    // border the across values are the x position and width, the along values the y position and
    // height.
    if (vertical)
        psRectFill(&dpp->dppState, across0, along0, across, along);
    else
        psRectFill(&dpp->dppState, along0, across0, along, across);
}

// A zigzag through the band, or two for the double form.
void drawWavy(DocPsPrinter* dpp, int vertical, int along0, int along, int across0, int across,
              int waves)
{
    SioOutputStream* sos = dpp->dppState.psOutput;
    // Thickness 60 with two waves gives bands of 30, a pen of 10 and a step of 60. Very thin bands
    // still get a pen of 1 and a step of 30.
    int band = across / waves;
    int pen = std::max(band / 3, 1);
    int step = std::max(2 * band, 30); // half a wave
    sioOutputPrintf(sos, "gsave %d setlinewidth 1 setlinejoin\n", pen);
    for (int w = 0; w < waves; w++)
    {
        // The path is the middle of the pen, so it stays half a pen inside the band on both sides:
        // with a band of 30 and a pen of 10 it swings between 5 and 25.
        int lo = across0 + w * band + pen / 2;
        int hi = across0 + (w + 1) * band - (pen + 1) / 2;
        // Happens only when the band is 0, as with a thickness of 1 shared by two waves; the
        // zigzag then becomes a straight line.
        if (hi < lo)
            hi = lo;
        // Corners every half wave; the last one where the border ends.
        for (int at = 0, k = 0;; at += step, k++)
        {
            // The last point is cut back to the border's end: a length of 100 with a step of 60
            // gives corners at 0, 60 and 100. As drawBand lets only positive lengths through,
            // there are at least two points to stroke.
            int a = along0 + std::min(at, along);
            int c = k % 2 ? lo : hi;
            sioOutputPrintf(sos, "%d %d %s\n", vertical ? c : a, vertical ? a : c,
                            k == 0 ? "moveto" : "lineto");
            if (at >= along)
                break;
        }
    }
    sioOutputPutString("stroke grestore\n", sos);
    // The path went straight to the output stream, so the page has to be recorded as marked here.
    dpp->dppState.psLastPageMarked = dpp->dppState.psPagesPrinted;
}

// Draws a border of thickness `across` over its band: its lines, broken into
// dashes or waves as its style asks.
void drawBand(DocPsPrinter* dpp, DrawingContext* dc, const BorderProperties* bp, int vertical,
              int along0, int along, int across0, int across)
{
    // The callers shift the ends for neighbouring borders, which can leave nothing between them;
    // such a band is dropped here.
    if (along <= 0 || across <= 0)
        return;
    // Tested before the style, so a border with art ignores its waves, stripes and dashes. With
    // room for 240 the line of 15 starts 112 in.
    if (bp->bpArt)
    {
        // Border art has no pictures here: a plain line in the middle of
        // the room its pictures take.
        int line = std::min(across, BORDER_HAIRLINE_TWIPS);
        docDrawSetColorNumber(dc, dpp, bp->bpColor);
        fillPart(dpp, vertical, along0, along, across0 + (across - line) / 2, line);
        return;
    }
    if (bp->bpStyle == DOCbsWAVY || bp->bpStyle == DOCbsWAVY_DOUBLE)
    {
        // Set before the gsave in drawWavy, so the colour is still in force after its grestore and
        // the drawing context stays right about it.
        docDrawSetColorNumber(dc, dpp, bp->bpColor);
        drawWavy(dpp, vertical, along0, along, across0, across,
                 bp->bpStyle == DOCbsWAVY_DOUBLE ? 2 : 1);
        return;
    }
    StripeSet set = stripesOf(bp->bpStyle);
    const int* dashes = nullptr;
    int dashCount = dashesOf(&dashes, bp->bpStyle);
    // Dots and dashes keep a visible length on thin borders.
    int unit = std::max(across, BORDER_HAIRLINE_TWIPS);
    for (int i = 0; i < set.count; i++)
    {
        const Stripe& st = set.stripes[i];
        // Both edges multiply before they divide, so that lines which touch in parts also touch in
        // twips: an embossed border of 15 splits into 0 to 7 and 7 to 15, without a gap.
        int c0 = across0 + across * st.start / set.parts;
        int c1 = across0 + across * (st.start + st.width) / set.parts;
        // Rounding can leave a line of a thin border with no width: one part of five in a
        // thickness of 2 gives 0 to 0. Each line keeps at least 1 twip.
        if (c1 <= c0)
            c1 = c0 + 1;
        if (st.shaded)
            docDrawSetColorRgb(dc, dpp, 191, 191, 191);
        else
            docDrawSetColorNumber(dc, dpp, bp->bpColor);
        if (!dashCount)
        {
            fillPart(dpp, vertical, along0, along, c0, c1 - c0);
            continue;
        }
        // Even entries are drawn, odd ones skipped, and the last dash is cut at the end. Dashed
        // with a unit of 20 is 80 on and 40 off, so a length of 170 gets dashes at 0 to 80 and 120
        // to 170.
        for (int at = 0, d = 0; at < along; at += dashes[d] * unit, d = (d + 1) % dashCount)
            if (d % 2 == 0)
                fillPart(dpp, vertical, along0 + at, std::min(dashes[d] * unit, along - at), c0,
                         c1 - c0);
    }
}

// Draws a border between x0 and x1, stretched to meet the side borders that draw. The band runs
// down from y, or lies above it when raised is set.
void horizontalBorder(DocPsPrinter* dpp, DrawingContext* dc, const BorderProperties* bp,
                      const BorderProperties* left, const BorderProperties* right, int x0, int x1,
                      int y, int raised)
{
    if (!draws(bp))
        return;
    int t = thicknessOf(bp);
    // Takes the line out to the outer edge of a paragraph's left border. With the paragraph at
    // 720, spacing 80 and thickness 15, that border covers 633 to 648 and x0 becomes 633.
    if (draws(left))
        x0 -= left->bpSpacingTwips + thicknessOf(left) / 2;
    if (draws(right))
        x1 += right->bpSpacingTwips - (thicknessOf(right) + 1) / 2;
    if (raised)
        y -= bp->bpSpacingTwips + t;
    // x1 belongs to the line, hence the 1 added to the width.
    drawBand(dpp, dc, bp, 0, x0, x1 - x0 + 1, y, t);
}

// Here x is the middle of the border, not its edge: a thickness of 30 at 1000 covers 985 to 1015.
void verticalBorder(DocPsPrinter* dpp, DrawingContext* dc, const BorderProperties* bp,
                    const BorderProperties* top, int x, int y0, int y1)
{
    if (!draws(bp))
        return;
    int t = thicknessOf(bp);
    if (draws(top))
        y0 += thicknessOf(top) - top->bpSpacingTwips;
    drawBand(dpp, dc, bp, 1, y0, y1 - y0, x - t / 2, t);
}
int paraLeft(const ParaGeometry* pg)
{
    // With a hanging indent the first line starts left of the rest, and the borders and shading
    // have to take in both: text at 720 and a first line at 360 give 360.
    return std::min(pg->pgTextStartTwips, pg->pgFirstLineStartTwips);
}

DocPsPrinter* printerOf(void* through)
{
    // The cast is unchecked: whoever calls the functions below must hand over a DocPsPrinter as
    // through.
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
    // The position is the paragraph's lower end, so raised is set and the band lies above it
    // instead of starting there.
    horizontalBorder(printerOf(through), dc, bp, left, right, paraLeft(pg), pg->pgRightLimitTwips,
                     lp->lpPageYTwips, 1);
    return 0;
}

int docPsParaLeftBorder(const BorderProperties* bp, const BorderProperties* top,
                        const BorderProperties*, const ParaGeometry* pg, const PagePosition* top_,
                        const PagePosition* bottom_, void* through, DrawingContext* dc)
{
    // Tested here as well as in verticalBorder, because the spacing is read from bp before that
    // call and bp may be null.
    if (draws(bp))
        verticalBorder(printerOf(through), dc, bp, top, paraLeft(pg) - bp->bpSpacingTwips,
                       top_->lpPageYTwips, bottom_->lpPageYTwips);
    return 0;
}

int docPsParaRightBorder(const BorderProperties* bp, const BorderProperties* top,
                         const BorderProperties*, const ParaGeometry* pg, const PagePosition* top_,
                         const PagePosition* bottom_, void* through, DrawingContext* dc)
{
    // Thickness 15 and spacing 80 at a right limit of 9000 put the middle at 9065 and the band at
    // 9058 to 9073, where horizontalBorder ends its line too. Changing one offset means changing
    // the other.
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
    // Raised is 0 whichever edge of the cell this is, so the caller's position is the upper side
    // of the band.
    horizontalBorder(printerOf(through), dc, bp, left, right, x0, x1, lp->lpPageYTwips, 0);
    return 0;
}

int docPsCellLeftBorder(const BorderProperties* bp, const BorderProperties* top,
                        const BorderProperties*, int, void* through, DrawingContext* dc, int x0,
                        const PagePosition* top_, const PagePosition* bottom_)
{
    // The band is centred on the cell's edge as given, without the spacing that paragraph borders
    // add. A null bp is fine, as nothing reads it before verticalBorder tests it.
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

namespace
{
// A hatch: its background, then lines of the foreground colour (black when
// none is given) at a distance of 60 twips, thicker for the dark forms,
// clipped to the rectangle.
void fillHatch(DocPsPrinter* dpp, DrawingContext* dc, const ShadingProperties* sp, int x0, int y0,
               int x1, int y1)
{
    const std::vector<RGBColor>& colors = dpp->dppDocument->bdProperties.dpColors;
    int count = static_cast<int>(colors.size());
    // Index 0 and indexes outside the colour table count as no colour: the background is then left
    // unpainted, and the lines below turn black.
    if (sp->spBackColor >= 1 && sp->spBackColor < count)
    {
        const RGBColor& b = colors[sp->spBackColor];
        docDrawSetColorRgb(dc, dpp, b.r, b.g, b.b);
        psRectFill(&dpp->dppState, x0, y0, x1 - x0, y1 - y0);
    }
    RGBColor f = sp->spForeColor >= 1 && sp->spForeColor < count ? colors[sp->spForeColor]
                                                                   : RGBColor{0, 0, 0};
    docDrawSetColorRgb(dc, dpp, f.r, f.g, f.b);
    // Patterns 7 to 12 repeat 1 to 6 with lines of 15 instead of 5. Pattern 11 becomes kind 5,
    // which draws both the horizontal and the vertical lines; kind 6 draws both diagonals.
    int dark = sp->spPattern > 6;
    int kind = dark ? sp->spPattern - 6 : sp->spPattern; // 1 to 6
    const int step = 60;
    SioOutputStream* sos = dpp->dppState.psOutput;
    // The newpath matters: clip leaves the rectangle as the current path, and the final stroke
    // would otherwise draw its outline too. The clip lasts until the grestore.
    sioOutputPrintf(sos,
                    "gsave %d %d moveto %d 0 rlineto 0 %d rlineto %d 0 rlineto closepath clip "
                    "newpath %d setlinewidth\n",
                    x0, y0, x1 - x0, y1 - y0, x0 - x1, dark ? 15 : 5);
    int wide = x1 - x0, high = y1 - y0;
    if (kind == 1 || kind == 5)
        for (int y = y0 + step / 2; y < y1; y += step)
            sioOutputPrintf(sos, "%d %d moveto %d 0 rlineto\n", x0, y, wide);
    if (kind == 2 || kind == 5)
        for (int x = x0 + step / 2; x < x1; x += step)
            sioOutputPrintf(sos, "%d %d moveto 0 %d rlineto\n", x, y0, high);
    // Diagonals: lines of 45 degrees through the whole rectangle.
    if (kind == 3 || kind == 6)
        for (int x = x0 - high; x < x1; x += step)
            sioOutputPrintf(sos, "%d %d moveto %d %d rlineto\n", x, y1, high, -high);
    // Each line moves right by the full height, so the first must start that far left of x0 to
    // cover the corner. For a width of 200 and a height of 100 the starts are -100, -40, 20, 80
    // and 140 from x0; the clip cuts what sticks out.
    if (kind == 4 || kind == 6)
        for (int x = x0 - high; x < x1; x += step)
            sioOutputPrintf(sos, "%d %d moveto %d %d rlineto\n", x, y0, high, high);
    sioOutputPutString("stroke grestore\n", sos);
    dpp->dppState.psLastPageMarked = dpp->dppState.psPagesPrinted;
}
} // namespace

void docPsFillShading(DocPsPrinter* dpp, DrawingContext* dc, const ShadingProperties* sp, int x0,
                      int y0, int x1, int y1)
{
    if (x1 <= x0 || y1 <= y0)
        return;
    // Patterns outside 1 to 12 are left to docShadingSolidColor below.
    if (sp->spPattern > 0 && sp->spPattern <= 12)
    {
        fillHatch(dpp, dc, sp, x0, y0, x1, y1);
        // Makes the next drawing set its colour anew instead of relying on the one used for the
        // hatch.
        dc->dcCurrentColorValid = 0;
        return;
    }
    RGBColor rgb;
    int res = docShadingSolidColor(&rgb, sp, dpp->dppDocument);
    if (res < 0)
        APP_LOG_FAIL();
    // Only 1 means there is a colour to fill with. A failure, already logged, also leaves here,
    // before rgb is read.
    if (res != 1)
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
    // Starts the shading beside a paragraph's left border: for 720, spacing 80 and thickness 15
    // this gives 648, where that border's band ends.
    if (draws(left))
        x0 += thicknessOf(left) / 2 + 1 - left->bpSpacingTwips;
    if (draws(right))
        x1 += right->bpSpacingTwips - thicknessOf(right) / 2;
    if (draws(top))
        y0 += top->bpSpacingTwips + thicknessOf(top);
    // If the top border takes up the whole height, y0 has passed y1 and docPsFillShading draws
    // nothing.
    docPsFillShading(dpp, dc, sp, x0, y0, x1, y1);
}
} // namespace

int docPsParaShading(const ParaProperties* pp, const BorderProperties* top, void* through,
                     DrawingContext* dc, const ParaGeometry* pg, const PagePosition* top_,
                     const PagePosition* bottom_)
{
    // The side borders come from the paragraph itself, but the top one from the caller, and it is
    // that one which moves the start of the shading.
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
    // Unlike for a paragraph, all three borders come from the caller; null ones leave their side
    // of the rectangle where it is.
    shadeBetweenBorders(printerOf(through), dc, &cp->cpShading, top, left, right, x0, x1,
                        top_->lpPageYTwips, bottom_->lpPageYTwips);
    return 0;
}
