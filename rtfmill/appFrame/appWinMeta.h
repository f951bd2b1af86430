// Windows metafiles (16-bit records without the placeable header): the record
// loop, the device context of a play and its object table, played onto a
// drawing surface; and the two ways a metafile becomes a bitmap.
#pragma once

#include "appUtil/sioGeneral.h"
#include "appUtil/utilDocFont.h"
#include "appUtil/utilMemoryBuffer.h"
#include "bitmap/bitmap.h"

#include <vector>

struct MetafileTransform
{
    int dctWindowOrgX, dctWindowOrgY;
    int dctWindowExtX, dctWindowExtY;
    int dctViewportOrgX, dctViewportOrgY;
    int dctViewportExtX, dctViewportExtY;
    MetafileTransform* dctPushed;
};

struct MetafileColor
{
    unsigned char red, green, blue;
};

struct LogicalBrush
{
    int lbStyle; // 0 solid, 1 null, 2 hatched, 3 pattern
    MetafileColor lbColor;
    int lbHatch;
};

struct LogicalPen
{
    int lpStyle; // 0 solid .. 4 dash-dot-dot, 5 null, 6 inside frame
    int lpWidth;
    MetafileColor lpColor;
};

struct LogicalFont
{
    int lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    unsigned char lfItalic, lfUnderline, lfStrikeOut, lfCharSet;
    unsigned char lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
    char lfFaceName[32];
    int lfFontNumber; // in the context's font list; -1 unset
};

#define MFtypeFREE 0
#define MFtypeBRUSH 1
#define MFtypePEN 2
#define MFtypeFONT 3
#define MFtypePALETTE 4
#define MFtypePATTERNBRUSH 5

struct MetafileObject
{
    int mfoType;
    LogicalBrush mfoLogicalBrush;
    LogicalPen mfoLogicalPen;
    LogicalFont mfoLogicalFont;
    BitmapLayout mfoPatternLayout; // pattern brushes
    unsigned char* mfoPatternBuffer;
};

struct MetafileDrawer;

struct MetafileDeviceContext
{
    int dcMapMode;
    int dcPenVisible;
    int dcFill;
    int dcRasterOp;
    int dcClipRect[4];
    int dcHatched;
    int dcPatterned;
    int dcPatternObject; // the selected pattern brush's slot, -1 none
    DocFontList dcFontList;
    LogicalPen dcPen;
    LogicalBrush dcBrush;
    LogicalFont dcFont;
    int dcHasFont;
    MetafileColor dcBkColor;
    MetafileColor dcTextColor;
    int dcBkMode;
    int dcPolyFillMode;
    int dcTextCharExtra;
    int dcJustification[2];
    int dcTextAlignment;
    int dcStretchMode;
    int dcCurrentX, dcCurrentY;
    std::vector<char> dcString;
    MetafileTransform dcTransform;
    int dcDeviceWide, dcDeviceHigh;
    MetafileObject* dcObjects;
    int dcObjectCount;
    std::vector<int> dcPoints; // x, y pairs in output units
    const MetafileDrawer* dcDrawer;
    void* dcDrawerData;
};

// What a play draws with; the points are in output units.
struct MetafileDrawer
{
    void (*mdPath)(MetafileDeviceContext* dc, const int* xy, int count, int close, int fill,
                   int stroke);
    void (*mdEllipse)(MetafileDeviceContext* dc, double cx, double cy, double rx, double ry,
                      int fill, int stroke);
    // Angles in radians, counter-clockwise on screen; kind 0 arc, 1 pie, 2 chord.
    void (*mdArc)(MetafileDeviceContext* dc, double cx, double cy, double rx, double ry,
                  double start, double end, int kind);
    void (*mdText)(MetafileDeviceContext* dc, int x, int y, const char* bytes, int count);
    void (*mdBitmap)(MetafileDeviceContext* dc, const BitmapLayout* bd, const unsigned char* buffer,
                     double x, double y, double w, double h);
};

// Plays the metafile onto the drawer; the viewport is the device size. 0, or
// -1 on a malformed metafile.
int appMetafilePlay(SioInputStream* sis, const MetafileDrawer* drawer, void* drawerData,
                    int mapMode, int deviceWide, int deviceHigh);
// The same with a window of the given extents before the metafile sets one
// (0, 0: none).
int appMetafilePlayInWindow(SioInputStream* sis, const MetafileDrawer* drawer, void* drawerData,
                            int mapMode, int windowWide, int windowHigh, int deviceWide,
                            int deviceHigh);

// Reads a device-independent bitmap of the expected byte count and skips the rest.
int wmfReadDibImage(BitmapLayout* bd, unsigned char** pBuffer, SioInputStream* sis,
                    long expectBytes);

// The single bitmap that a metafile consists of: 0 with the bitmap, 1 when it
// holds none, -1 on a malformed metafile or an empty stream.
int wmfExtractBitmap(BitmapLayout* bd, unsigned char** pBuffer, SioInputStream* sis);
// The same for metafile bytes held in memory, for a metafile that draws
// nothing but its bitmap: one that draws more gives 1.
int wmfExtractBitmapFromBytes(BitmapLayout* bd, unsigned char** pBuffer,
                              const unsigned char* bytes, int count);

// Draws a metafile held as hexadecimal text (as a document stores it) into a
// 24-bit top-down RGB bitmap on white, at 96 pixels per inch of its scaled size.
int appMetafileToBitmap(BitmapLayout* bd, unsigned char** pBuffer, const MemoryBuffer* hexData,
                        int twipsWide, int twipsHigh, int xScale, int yScale);
// The same for metafile bytes and a size in pixels.
int appMetafileBytesToBitmap(BitmapLayout* bd, unsigned char** pBuffer,
                             const unsigned char* bytes, int count, int pixelsWide,
                             int pixelsHigh);
