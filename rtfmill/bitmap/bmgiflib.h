// The GIF container over the converter's streams; image data goes through the
// sub-block and LZW stream filters.
#pragma once

#include "appUtil/sioGeneral.h"
#include "bitmap/bitmap.h"

// A GIF colour table holds at most 2^8 = 256 entries, so the array has a fixed size and needs no
// allocation of its own.
struct GifColorMap
{
    int gcmColorCount;
    int gcmBitsPerPixel;
    RGB8Color gcmColors[256];
};

#define GIFrecIMAGE 2
#define GIFrecEXTENSION 3
#define GIFrecTERMINATE 4

// One struct serves both directions: gifOpenInput and gifOpenOutput return the same type, and it
// has input and output stream pointers side by side.
struct GifFileType
{
    // Room for the six characters of a GIF signature and version, such as GIF89a, and a
    // terminating zero.
    char gftVersionString[7];
    int gftScreenWide, gftScreenHigh;
    int gftColorResolution;
    int gftScreenPacked;
    int gftBackgroundColor;
    int gftAspectRatio;
    GifColorMap gsdScreenColorMap;
    int gidLeft, gidTop, gidWide, gidHigh;
    int gidInterlaced;
    // In the GIF format a table that comes with an image replaces the screen's table for that
    // image, so the two are kept apart.
    GifColorMap gidImageColorMap;
    SioInputStream* gftSis;
    SioOutputStream* gftSos;
    SioInputStream* gftSisBlocked;
    SioOutputStream* gftSosBlocked;
    SioInputStream* gftSisLzw;
    SioOutputStream* gftSosLzw;
    long gftPixelCount;
};

void gifInitColorMap(GifColorMap* gcm);

GifFileType* gifOpenInput(SioInputStream* sis);
int gifGetRecordType(GifFileType* gft, int* type);
int gifGetImageDesc(GifFileType* gft);
int gifGetLine(GifFileType* gft, unsigned char* line, int lineLen);
// The block receives the length byte followed by up to 255 data bytes.
int gifGetExtension(GifFileType* gft, int* code, unsigned char block[256]);
int gifGetExtensionNext(GifFileType* gft, int* gotData, unsigned char block[256]);
int gifCloseInput(GifFileType* gft);

GifFileType* gifOpenOutput(SioOutputStream* sos);
void gifSetVersion(GifFileType* gft, const char* version);
int gifPutScreenDesc(GifFileType* gft, int wide, int high, int colorResolution, int background,
                     const GifColorMap* gcm);
int gifPutImageDesc(GifFileType* gft, int left, int top, int wide, int high, int interlaced,
                    const GifColorMap* gcm);
int gifPutLine(GifFileType* gft, const unsigned char* line, int lineLen);
int gifPutExtension(GifFileType* gft, int code, int length, const unsigned char* bytes);
int gifCloseOutput(GifFileType* gft);
