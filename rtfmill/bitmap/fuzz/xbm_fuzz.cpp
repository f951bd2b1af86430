/*
 * Offers each input to the XBM file reader by way of a temporary file.
 */
#include "bitmap/bmformats.h"
#include "fuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzFileReader(bmReadXbmFile, "xbm", data, size);
    return 0;
}
