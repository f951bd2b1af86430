// Raster pictures: a BitmapLayout says how the pixels are laid out; the pixel
// bytes are a separate buffer that the caller owns (allocated with malloc).
#pragma once

#include <cstdint>

#define BMunitM 0
#define BMunitINCH 1
#define BMunitPOINT 2
#define BMunitPIXEL 3
#define BMunitUNSET 4

#define BMcoBLACKWHITE 0
#define BMcoWHITEBLACK 1
#define BMcoRGB 2
#define BMcoRGB8PALETTE 3
#define BMcoUNSET 4

// Pictures come from outside input: no side may exceed this, and no pixel
// buffer this many bytes; sizes are checked before anything is allocated.
#define BM_MAX_SIDE 16384
#define BM_MAX_BUFFER (256L * 1024 * 1024)

struct RGB8Color
{
    unsigned char rgb8Red;
    unsigned char rgb8Green;
    unsigned char rgb8Blue;
    unsigned char rgb8Alpha;
};

struct BitmapLayout
{
    uint32_t bdBufferLength;
    uint32_t bdBytesPerRow;
    uint32_t bdPixelsWide;
    uint32_t bdPixelsHigh;
    int bdBitsPerSample;
    int bdSamplesPerPixel;
    int bdBitsPerPixel;
    int bdXResolution;
    int bdYResolution;
    unsigned char bdUnit;
    unsigned char bdColorEncoding;
    unsigned char bdHasAlpha;
    int bdColorCount;
    RGB8Color* bdRGB8Palette;
};

void bmLayoutInit(BitmapLayout* bd);
void bmLayoutClean(BitmapLayout* bd);
int bmCalculateSizes(BitmapLayout* bd);
// 0 when a picture of this size may be made; logs and -1 otherwise.
int bmCheckPictureSize(long wide, long high, long bitsPerPixel);
void bmSizeInTwips(int* wide, int* high, const BitmapLayout* bd);
// Keeps only the rectangle of pixels at (x0, y0), wide x high, of the
// bitmap; the buffer is replaced. 0, or -1 for a rectangle that is not
// inside the bitmap (nothing changes then).
int bmCropBitmap(BitmapLayout* bd, unsigned char** pBuffer, int x0, int y0, int wide, int high);

void rgb8ColorInit(RGB8Color* rgb8);
int bmColorTableFindOrAdd(RGB8Color** colors, int* colorCount, int avoidZero, int maxSize,
                          const RGB8Color* rgb8);
int bmMakeGrayPalette(const BitmapLayout* bd, int* colorCount, RGB8Color* palette);
int bmExpandPaletteRow(unsigned char* to, const unsigned char* from, int pixels, int bitsPerPixel,
                       const RGB8Color* palette, int hasAlpha);
int bmUnpackRowToIndexes(unsigned char* to, const unsigned char* from, const BitmapLayout* bd,
                         int transparentColor, int removeAlpha);
int bmSqueezeBlackWhite(BitmapLayout* bd, const RGB8Color* palette, unsigned char* buffer);
