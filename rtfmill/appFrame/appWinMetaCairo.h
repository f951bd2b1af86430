// The metafile drawing module: a shared module of its own, so that cairo and
// the libraries it brings load only when a metafile is drawn. It lies beside
// the converter's executable; appMetafileBytesToBitmap loads it on first use.
#pragma once

#include "appFrame/appWinMeta.h"

// The module's file name in the folder of the executable.
#define APP_METAFILE_MODULE "libRtfmillMetafile.so"
// The name under which the module exports its drawing function.
#define APP_METAFILE_DRAW_SYMBOL "appMetafileDrawBytes"

// Draws the metafile bytes at wide x high pixels (already checked) into a
// 24-bit top-down RGB bitmap on white: 0, or -1 on a malformed metafile.
using AppMetafileDrawBytes = int (*)(BitmapLayout* bd, unsigned char** pBuffer,
                                     const unsigned char* bytes, int count, int wide, int high);

extern "C" __attribute__((visibility("default"))) int
appMetafileDrawBytes(BitmapLayout* bd, unsigned char** pBuffer, const unsigned char* bytes,
                     int count, int wide, int high);
