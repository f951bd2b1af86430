// The size a PNG or JPEG picture gives itself: its pixels and the resolution
// its header states, read from the header alone.
#pragma once

// The pixel width and height of PNG or JPEG bytes and their resolution in
// pixels per inch on either side (0 where the picture states none). 0, or -1
// for bytes that are neither or whose header is cut short.
int bmOwnPixelSize(int* wide, int* high, double* xPerInch, double* yPerInch,
                   const unsigned char* bytes, long count);
