#include "bitmap/bmjpeg.h"
#include "fuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzStreamReader(bmJpegReadStream, data, size);
    return 0;
}
