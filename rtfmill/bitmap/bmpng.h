// PNG pictures through libpng: decoded to 8-bit RGB, transparency laid onto
// white. Library errors come back as -1; they never end the program.
#pragma once

#include "bitmap/bitmap.h"

// Decodes PNG bytes; 0 with the layout and a malloc'ed buffer, or -1.
int bmPngReadBytes(BitmapLayout* bd, unsigned char** pBuffer, const unsigned char* bytes,
                   long count);
