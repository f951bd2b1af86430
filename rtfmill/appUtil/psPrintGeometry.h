// How a print run puts the document's pages on sheets: the sheet, the grid of
// pages per sheet, scaling and the print options; and the n-up schedule that
// turns it into one transform per page (page twips to sheet points, y up).
#pragma once

#include "appUtil/utilGeometry.h"

struct PrintGeometry
{
    PageGeometry pgSheetGeometry;
    int pgRotatePage90;           // one page per sheet: never upright
    int pgCenterPageHorizontally; // one page per sheet
    int pgGridRows;
    int pgGridCols;
    int pgGridHorizontal; // upright pages fill the grid row by row
    int pgScaleToFit;
    int pgPrintBookletOrder;
    int pgFirstPage; // negative: from the first page
    int pgLastPage;  // negative: to the last page
    int pgUsePostScriptFilters;
    int pgUseIndexedImages;
    int pgOmitBlankPages;
    int pgOmitUnmarkedPages;
    int pgHeadersOnMarkedPagesOnly;
    // One page per sheet, no paper asked for: every page prints on a sheet
    // of its own size and shape, upright, so that a landscape section
    // shows landscape.
    int pgSheetFollowsPage;
};

struct NupSchedule
{
    AffineTransform nsBaseTransform;
    int nsNup;
    int nsRows;
    int nsCols;
    AffineTransform* nsPlacements; // owned; nsNup cells when nsNup > 1
    int nsShiftX;                  // points, added to every page's x offset
};

void printGeometryInit(PrintGeometry* pg);
void utilNupScheduleInit(NupSchedule* ns);
void utilNupScheduleClean(NupSchedule* ns);

// 0 when the page fits its grid cell upright or turned, 1 when neither.
int utilNupFits(int* fitsUpright, int* fitsTurned, const PrintGeometry* pg, const PageGeometry* dg);
int utilNupBaseTransform(AffineTransform* at, int* turned, const PrintGeometry* pg,
                         const PageGeometry* dg, double scale);
int utilNupSchedule(NupSchedule* ns, int turned, const AffineTransform* at, const PrintGeometry* pg,
                    double scale, const PageGeometry* dg);
int utilNupFillPlacements(const PrintGeometry* pg, int turned, double scale, NupSchedule* ns);
void utilNupPageTransform(AffineTransform* at, const NupSchedule* ns, int pagesPrinted);
void utilNupSheetBBox(Rect* r, const NupSchedule* ns, const PageGeometry* dg, int hasHeaders,
                      int hasFooters);
