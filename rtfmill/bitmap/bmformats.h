// The simple raster formats: PCX and PBM/PGM/PPM (read only), WAP bitmaps and
// X bitmaps; and bitmaps wrapped as Windows metafiles.
#pragma once

#include "appUtil/sioGeneral.h"
#include "bitmap/bitmap.h"

// The readers in this header share one signature: pixels, layout and private format come back
// through the last three pointers, which leaves the return value free for the status.
int bmReadPcxFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                  int* privateFormat);
int bmReadPnmFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                  int* privateFormat);
int bmReadWbmpFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                   int* privateFormat);
int bmWriteWbmpFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                    int privateFormat);
// Takes the same layout and privateFormat as bmWriteWbmpFile but no pixels, so the answer can't
// depend on the image content.
int bmWbmpCanWrite(const BitmapLayout* bd, int privateFormat);
int bmReadXbmFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                  int* privateFormat);
int bmWriteXbmFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                   int privateFormat);
int bmXbmCanWrite(const BitmapLayout* bd, int privateFormat);
// Layout comes before buffer here, the reverse of bmWriteWmfFile, and the caller supplies the
// stream.
int bmWriteWmfStream(const BitmapLayout* bd, const unsigned char* buffer, SioOutputStream* sos);
int bmWriteWmfFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                   int privateFormat);
int bmWmfCanWrite(const BitmapLayout* bd, int privateFormat);
