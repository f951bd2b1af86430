// Placing the pages of a document on sheets, one or several to a sheet.
#include "appUtil/appLog.h"
#include "appUtil/psPrintGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// A grid of fewer than one row or column would divide by zero.
int gridRows(const PrintGeometry* pg)
{
    return std::max(pg->pgGridRows, 1);
}

int gridCols(const PrintGeometry* pg)
{
    return std::max(pg->pgGridCols, 1);
}
} // namespace

// The defaults give one unscaled page per sheet and no page limits. The sheet's own size comes
// from pageGeometryInit.
void printGeometryInit(PrintGeometry* pg)
{
    pageGeometryInit(&pg->pgSheetGeometry);
    pg->pgRotatePage90 = 0;
    pg->pgCenterPageHorizontally = 0;
    pg->pgGridRows = 1;
    pg->pgGridCols = 1;
    pg->pgGridHorizontal = 0;
    pg->pgScaleToFit = 0;
    pg->pgPrintBookletOrder = 0;
    pg->pgFirstPage = -1;
    pg->pgLastPage = -1;
    pg->pgUsePostScriptFilters = 1;
    pg->pgUseIndexedImages = 1;
    pg->pgOmitBlankPages = 0;
    pg->pgOmitUnmarkedPages = 0;
    pg->pgHeadersOnMarkedPagesOnly = 0;
    pg->pgSheetFollowsPage = 0;
}

// Must run before the first utilNupSchedule, which hands nsPlacements to realloc: a null pointer
// there makes it allocate afresh.
void utilNupScheduleInit(NupSchedule* ns)
{
    ns->nsBaseTransform = AffineTransform{0, 0, 0, 0, 0, 0};
    ns->nsNup = 1;
    ns->nsRows = 1;
    ns->nsCols = 1;
    ns->nsPlacements = nullptr;
    ns->nsShiftX = 0;
}

// Nulling the pointer makes a second call harmless. nsNup keeps its value, so readers test the
// pointer as well as the count.
void utilNupScheduleClean(NupSchedule* ns)
{
    free(ns->nsPlacements);
    ns->nsPlacements = nullptr;
}

int utilNupFits(int* fitsUpright, int* fitsTurned, const PrintGeometry* pg, const PageGeometry* dg)
{
    // Whole-number division rounds the cell down, so a page a twip larger than the rounded cell
    // counts as not fitting.
    int cellW = pg->pgSheetGeometry.dgPageWideTwips / gridCols(pg);
    int cellH = pg->pgSheetGeometry.dgPageHighTwips / gridRows(pg);
    int w = dg->dgPageWideTwips, h = dg->dgPageHighTwips;
    *fitsUpright = w <= cellW && h <= cellH;
    *fitsTurned = w <= cellH && h <= cellW;
    return *fitsUpright || *fitsTurned ? 0 : 1;
}

// Gives the transform for a page in one cell, which utilNupFillPlacements later shifts to the
// others. Upright, y is negated because page y runs down and sheet y runs up. Turned, the axes
// swap: page x runs up the sheet and page y runs to the right.
int utilNupBaseTransform(AffineTransform* at, int* turned, const PrintGeometry* pg,
                         const PageGeometry* dg, double scale)
{
    int fitsUpright, fitsTurned;
    utilNupFits(&fitsUpright, &fitsTurned, pg, dg);
    int sheetW = pg->pgSheetGeometry.dgPageWideTwips;
    int sheetH = pg->pgSheetGeometry.dgPageHighTwips;
    int w = dg->dgPageWideTwips, h = dg->dgPageHighTwips;
    int rows = gridRows(pg), cols = gridCols(pg);

    if (rows == 1 && cols == 1)
    {
        if (fitsUpright && !pg->pgRotatePage90)
        {
            *at = AffineTransform{scale, 0, 0, -scale, 0, scale * std::max(sheetH, h)};
            *turned = 0;
            return 0;
        }
        // A turned page narrower than the sheet is high is pushed up against the top edge. A page
        // that neither branch takes goes on to the comparison below.
        if (fitsTurned)
        {
            *at = AffineTransform{0, scale, scale, 0, 0, w < sheetH ? scale * (sheetH - w) : 0};
            *turned = 1;
            return 0;
        }
    }

    int cellW = sheetW / cols, cellH = sheetH / rows;
    // The share of its size at which the page would fit the cell each way, capped at 1 so that a
    // page is never enlarged.
    double upright = std::min({static_cast<double>(cellW) / w, static_cast<double>(cellH) / h, 1.0});
    double sideways = std::min({static_cast<double>(cellH) / w, static_cast<double>(cellW) / h, 1.0});
    // The 2 percent margin keeps near ties upright. A 12240 by 15840 page on a sheet of that size
    // with two rows has a 12240 by 7920 cell: upright gives 0.5, sideways 7920 / 12240 = 0.647, so
    // it is turned.
    if (sideways > 1.02 * upright)
    {
        // The ratios choose the direction in any case, but shrink the page only with pgScaleToFit;
        // otherwise an oversized page runs out of its cell. The offset is the bottom of the top
        // row's cells.
        double k = scale * (pg->pgScaleToFit ? sideways : 1.0);
        *at = AffineTransform{0, k, k, 0, 0, scale * (sheetH - cellH)};
        *turned = 1;
    }
    else
    {
        // The offset is the top of a cell in the bottom row, so the placements of upright pages
        // move up from there.
        double k = scale * (pg->pgScaleToFit ? upright : 1.0);
        *at = AffineTransform{k, 0, 0, -k, 0, scale * cellH};
        *turned = 0;
    }
    return 0;
}

int utilNupSchedule(NupSchedule* ns, int turned, const AffineTransform* at, const PrintGeometry* pg,
                    double scale, const PageGeometry* dg)
{
    // Has to be set before utilNupFillPlacements runs, which copies it into every cell.
    ns->nsBaseTransform = *at;
    int rows = gridRows(pg), cols = gridCols(pg);
    if (rows * cols == 1)
    {
        if (pg->pgCenterPageHorizontally)
        {
            // A turned page lies with its height across the sheet. Upright, a sheet 12240 wide and
            // a page 11906 wide leave 334 twips, half of which is 167; at a scale of 0.05 that is
            // 8.35, cut to 8 points.
            int d = (pg->pgSheetGeometry.dgPageWideTwips -
                     (turned ? dg->dgPageHighTwips : dg->dgPageWideTwips)) / 2;
            ns->nsShiftX = static_cast<int>(scale * d);
        }
        ns->nsRows = rows;
        ns->nsCols = cols;
        ns->nsNup = 1;
        return 0;
    }
    // Both options apply to a single page per sheet, so on a grid they are logged and otherwise
    // ignored here.
    if (pg->pgRotatePage90 || pg->pgCenterPageHorizontally)
        APP_LOG(pg->pgRotatePage90, pg->pgCenterPageHorizontally);
    ns->nsShiftX = 0;
    AffineTransform* fresh = static_cast<AffineTransform*>(
        realloc(ns->nsPlacements, static_cast<size_t>(rows) * cols * sizeof(AffineTransform)));
    // On failure realloc leaves the old array alone, and the schedule still owns it. The counts
    // are changed only after success, so they keep matching the array.
    if (!fresh)
    {
        APP_LOG(fresh);
        return -1;
    }
    ns->nsPlacements = fresh;
    ns->nsRows = rows;
    ns->nsCols = cols;
    ns->nsNup = rows * cols;
    utilNupFillPlacements(pg, turned, scale, ns);
    return 0;
}

// Needs nsRows, nsCols, nsNup and the base transform set, and nsPlacements with room for nsNup
// entries.
int utilNupFillPlacements(const PrintGeometry* pg, int turned, double scale, NupSchedule* ns)
{
    int rows = ns->nsRows, cols = ns->nsCols;
    if (ns->nsNup < 2 || ns->nsNup != rows * cols)
    {
        APP_LOG(rows, cols, ns->nsNup);
        return -1;
    }
    int sheetH = pg->pgSheetGeometry.dgPageHighTwips;
    int c = pg->pgSheetGeometry.dgPageWideTwips / cols;
    int d = sheetH / rows;
    AffineTransform* at = ns->nsPlacements;
    // Writes the next entry and moves on, so the order of the calls is the order in which pages
    // fill the sheet. Offsets use the plain scale, not the shrunken one, because cells keep their
    // distance however small the pages are.
    auto place = [&](int dx, int dy) {
        *at = ns->nsBaseTransform;
        at->atX0 += scale * dx;
        at->atY0 += scale * dy;
        at++;
    };
    // Seen with the sheet turned for reading, the bottom cell of a column is the leftmost, so the
    // inner loop climbs from the bottom row. With two rows k = 0 moves down by one cell and k = 1
    // stays at the base.
    if (turned)
    {
        for (int i = 0; i < cols; i++)
            for (int k = 0; k < rows; k++)
                place(i * c, d * (k - (rows - 1)));
    }
    else if (pg->pgGridHorizontal)
    {
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < cols; j++)
                place(j * c, sheetH - (i + 1) * d);
    }
    else
    {
        for (int i = 0; i < cols; i++)
            for (int j = 0; j < rows; j++)
                place(i * c, sheetH - (j + 1) * d);
    }
    return 0;
}

// Wraps the page count to a cell, for negative counts too: with four cells, 5 gives cell 1, and -1
// gives (-1 + 4) % 4 = 3.
void utilNupPageTransform(AffineTransform* at, const NupSchedule* ns, int pagesPrinted)
{
    if (ns->nsNup <= 1 || !ns->nsPlacements)
        *at = ns->nsBaseTransform;
    else
        *at = ns->nsPlacements[((pagesPrinted % ns->nsNup) + ns->nsNup) % ns->nsNup];
    at->atX0 += ns->nsShiftX;
}

// Unites the printable areas of all cells, in sheet points. A header or footer widens the area
// from the margin to its own position.
void utilNupSheetBBox(Rect* r, const NupSchedule* ns, const PageGeometry* dg, int hasHeaders,
                      int hasFooters)
{
    double x0 = dg->dgLeftMarginTwips;
    double x1 = dg->dgPageWideTwips - dg->dgRightMarginTwips;
    double y0 = hasHeaders ? dg->dgHeaderPositionTwips : dg->dgTopMarginTwips;
    double y1 = dg->dgPageHighTwips - (hasFooters ? dg->dgFooterPositionTwips : dg->dgBottomMarginTwips);
    int cells = ns->nsNup > 1 && ns->nsPlacements ? ns->nsNup : 1;
    for (int i = 0; i < cells; i++)
    {
        const AffineTransform* at = cells == 1 ? &ns->nsBaseTransform : &ns->nsPlacements[i];
        Rect cell = {static_cast<int>(affineX(at, x0, y0)) + ns->nsShiftX,
                     static_cast<int>(affineY(at, x0, y0)),
                     static_cast<int>(affineX(at, x1, y1)) + ns->nsShiftX,
                     static_cast<int>(affineY(at, x1, y1))};
        // The transforms flip or swap the axes, so the two corners can come out in the wrong order
        // for rectUnion.
        rectNormalize(&cell, &cell);
        if (i == 0)
            *r = cell;
        else
            rectUnion(r, r, &cell);
    }
}
