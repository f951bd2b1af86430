// JPEG pictures through libjpeg. Library errors come back as -1; they never
// end the program.
#pragma once

#include "appUtil/sioGeneral.h"
#include "bitmap/bitmap.h"

int bmJpegReadStream(BitmapLayout* bd, unsigned char** pBuffer, SioInputStream* sis);
int bmJpegReadFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                   int* privateFormat);
int bmJpegCanWrite(const BitmapLayout* bd, int privateFormat);
// Writes the bitmap as JPEG onto the stream.
int bmJpegWriteStream(const BitmapLayout* bd, const unsigned char* buffer, SioOutputStream* sos);
int bmJpegWriteFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                    int privateFormat);
