/*
 * Offers each input to the DIB stream reader, then to the BMP and ICO file readers.
 */
#include "bitmap/bmbmp.h"
#include "fuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzStreamReader(bmReadDibStream, data, size);
    fuzzFileReader(bmReadBmpFile, "bmp", data, size);
    fuzzFileReader(bmReadIcoFile, "ico", data, size);
    return 0;
}
