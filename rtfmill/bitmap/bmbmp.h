// Windows bitmaps: BMP files, device-independent bitmaps inside a stream (the
// form metafile records carry) and icon files with one image.
#pragma once

#include "appUtil/sioGeneral.h"
#include "bitmap/bitmap.h"

int bmReadBmpFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                  int* privateFormat);
int bmWriteBmpFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                   int privateFormat);
// The bytes consumed (header, palette, rows), or -1.
int bmReadDibStream(BitmapLayout* bd, unsigned char** pBuffer, SioInputStream* sis);
// The bytes written, or -1.
int bmWriteDibStream(const BitmapLayout* bd, const unsigned char* buffer, SioOutputStream* sos);
int bmReadIcoFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                  int* privateFormat);
int bmWriteIcoFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                   int privateFormat);
int bmIcoCanWrite(const BitmapLayout* bd, int privateFormat);
