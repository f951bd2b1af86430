// GIF files as palette bitmaps: the first image, transparency included.
#pragma once

#include "appUtil/sioGeneral.h"
#include "bitmap/bitmap.h"

int bmReadGifFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                  int* privateFormat);
// The caller closes sis, after a failure too; *bd and *pBuffer are set only on success.
int bmReadGifStream(BitmapLayout* bd, unsigned char** pBuffer, SioInputStream* sis);
int bmWriteGifFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                   int privateFormat);
int bmWriteGifStream(const BitmapLayout* bd, const unsigned char* buffer, SioOutputStream* sos);
// Returns 0 for a bitmap that can be written and -1 otherwise.
int bmGifCanWrite(const BitmapLayout* bd, int privateFormat);
