/*
 * Offers each input to the GIF stream reader and discards the picture.
 */
#include "bitmap/bmgif.h"
#include "fuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzStreamReader(bmReadGifStream, data, size);
    return 0;
}
