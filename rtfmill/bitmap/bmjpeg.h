// JPEG pictures through libjpeg. Library errors come back as -1; they never
// end the program.
#pragma once

#include "appUtil/sioGeneral.h"
#include "bitmap/bitmap.h"

int bmJpegReadStream(BitmapLayout* bd, unsigned char** pBuffer, SioInputStream* sis);

// Row by row, holding one row, not the frame: `consume` gets each decoded row
// in turn (y from 0, bd->bdBytesPerRow bytes, valid until it returns) and
// returns non-zero to stop with a failure. *bd is set when all went well.
typedef int (*BmJpegRowConsumer)(void* through, const BitmapLayout* bd, int y,
                                 const unsigned char* row);
int bmJpegReadRows(BitmapLayout* bd, SioInputStream* sis, BmJpegRowConsumer consume,
                   void* through);
// The encoder's side: `produce` gives row y of the layout (y from 0, in
// turn), valid until it is called again; nullptr stops with a failure.
typedef const unsigned char* (*BmJpegRowProducer)(void* through, int y);
int bmJpegWriteRows(const BitmapLayout* bd, BmJpegRowProducer produce, void* through,
                    SioOutputStream* sos);
int bmJpegReadFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                   int* privateFormat);
int bmJpegCanWrite(const BitmapLayout* bd, int privateFormat);
// Writes the bitmap as JPEG onto the stream.
int bmJpegWriteStream(const BitmapLayout* bd, const unsigned char* buffer, SioOutputStream* sos);
int bmJpegWriteFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                    int privateFormat);
