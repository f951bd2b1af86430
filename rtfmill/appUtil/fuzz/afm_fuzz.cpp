// The AFM reader over arbitrary bytes, then encoding coverage and measuring
// on whatever it accepted.
#include "appUtil/psAfm.h"
#include "appUtil/sioMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Drives one pass from raw input to measured text: the bytes become a memory stream, psAfmRead
// fills a record, psFontSetEncodings fills its code maps, and all 256 byte values are measured at
// 240 twips with kerning, first through the font's own encoding (-1).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    memoryBufferSet(&mb, data, static_cast<int>(size));
    SioInputStream* sis = sioMemoryInputCreate(&mb);
    AfmFontInfo afi;
    afmFontInfoInit(&afi);
    if (psAfmRead(sis, &afi) == 0)
    {
        psFontSetEncodings(&afi, 0);
        Rect r;
        unsigned char bytes[256];
        for (int i = 0; i < 256; i++)
            bytes[i] = static_cast<unsigned char>(i);
        for (int e = -1; e < ENCODINGps_COUNT; e++)
            psCalculateStringExtents(&r, bytes, 256, 240, 1, e, &afi);
    }
    // A failed read may leave the record partly filled, so it is cleaned on both paths.
    afmFontInfoClean(&afi);
    sioInputClose(sis);
    memoryBufferClean(&mb);
    return 0;
}
