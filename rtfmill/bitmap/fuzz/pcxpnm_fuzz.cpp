/*
 * Offers each input to the PCX, PNM and WBMP file readers, one after the other.
 */
#include "bitmap/bmformats.h"
#include "fuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzFileReader(bmReadPcxFile, "pcx", data, size);
    fuzzFileReader(bmReadPnmFile, "pnm", data, size);
    fuzzFileReader(bmReadWbmpFile, "wbmp", data, size);
    return 0;
}
