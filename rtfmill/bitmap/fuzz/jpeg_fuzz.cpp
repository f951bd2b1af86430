#include "bitmap/bmjpeg.h"
#include "bitmap/bmownsize.h"
#include "fuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzStreamReader(bmJpegReadStream, data, size);
    // The size its header gives (of a PNG header too).
    int wide, high;
    double xPerInch, yPerInch;
    bmOwnPixelSize(&wide, &high, &xPerInch, &yPerInch, data, static_cast<long>(size));
    return 0;
}
