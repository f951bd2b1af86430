// Windows bitmaps: BMP files, device-independent bitmaps inside a stream (the
// form metafile records carry), device-dependent bitmap rows and icon files
// with one image.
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
// The rows of a device-dependent bitmap of wide x high pixels, top row first,
// bytesPerRow each (0: the least whole 16-bit words), as 8-bit RGB; bytes
// before the rows are passed over. 1, 4, 16, 24 and 32 bits per pixel on one
// plane are read. 0 with a malloc'ed buffer, or -1.
int bmReadDdbBytes(BitmapLayout* bd, unsigned char** pBuffer, const unsigned char* bytes,
                   long count, int wide, int high, int bytesPerRow, int bitsPerPixel, int planes);
int bmReadIcoFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                  int* privateFormat);
int bmWriteIcoFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                   int privateFormat);
int bmIcoCanWrite(const BitmapLayout* bd, int privateFormat);
