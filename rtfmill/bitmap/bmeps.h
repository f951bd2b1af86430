// Bitmaps as PostScript: a rectangle of a bitmap as image operators with the
// pixel data inline (hexadecimal lines, or Flate-compressed ASCII85 text with
// filters), and a whole bitmap as an EPS file.
#pragma once

#include "appUtil/sioGeneral.h"
#include "bitmap/bitmap.h"

struct BmPsDataWriter
{
    int bpdUseFilters;
    int bpdUseIndexedImages;
    SioOutputStream* bpdOutput; // the caller's; stays open
    SioOutputStream* bpdHex;    // owned
    SioOutputStream* bpdBase85; // owned
    SioOutputStream* bpdFlate;  // owned; where the row bytes go with filters
    SioOutputStream* bpdRows;   // where the row bytes go
};

int bmPsBytesPerRow(const BitmapLayout* bd, int columns, int useIndexedImages);
void bmPsWriteImageOperator(SioOutputStream* sos, const BitmapLayout* bd, int columns, int rows,
                            const char* dataSource, int useIndexedImages);
int bmPsDataWriterOpen(BmPsDataWriter* bpd, SioOutputStream* sos, const BitmapLayout* bd,
                       int useFilters, int useIndexedImages);
int bmPsDataWriterClose(BmPsDataWriter* bpd);
int bmPsWriteImageRows(BmPsDataWriter* bpd, int firstColumn, int firstRow, int columns, int rows,
                       const BitmapLayout* bd, const unsigned char* buffer);
int bmPsDrawImage(SioOutputStream* sos, double xScale, double yScale, int x, int y,
                  int firstColumn, int firstRow, int columns, int rows, int useFilters,
                  int useIndexedImages, const BitmapLayout* bd, const unsigned char* buffer);
int bmPsDrawImageInUnits(SioOutputStream* sos, double xScale, double yScale, int x, int y,
                         int firstColumn, int firstRow, int columns, int rows, int useFilters,
                         int useIndexedImages, const BitmapLayout* bd,
                         const unsigned char* buffer);
int bmWriteEpsFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                   int privateType);
int bmEpsCanWrite(const BitmapLayout* bd, int privateType);
