// The TrueType reader over arbitrary bytes as the CID fonts use it: the first
// byte chooses the font of a collection, the rest is the font file. The
// characters are looked up through the cmap, and a subset of their glyphs
// (with a few glyph numbers taken from the input) is made and written as an
// sfnts array.
#include "appUtil/psTtf.h"
#include "appUtil/sioMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int index = data[0] % 4;
    MemoryBuffer in, out;
    memoryBufferInit(&in);
    memoryBufferInit(&out);
    memoryBufferSet(&in, data + 1, static_cast<int>(size - 1));
    SioInputStream* sis = sioMemoryInputCreate(&in);
    TrueTypeFont ttf;
    psTtfInit(&ttf);
    if (psTtfReadFontIndex(&ttf, sis, index) == 0)
    {
        const TrueTypeCmapSubtable* cmap = psTtfUnicodeCmap(&ttf);
        std::vector<unsigned> glyphs;
        for (unsigned long code :
             {0x41UL, 0x42UL, 0x43UL, 0x4e2dUL, 0xff0cUL, 0x1f600UL, 0xffffUL, 0x10ffffUL})
            glyphs.push_back(psTtfCmapGlyph(&ttf, cmap, code));
        for (size_t i = 1; i + 1 < size && i < 9; i += 2)
            glyphs.push_back((data[i] << 8) | data[i + 1]);
        TrueTypeSubset tts;
        if (psTtfMakeSubset(&tts, &ttf, glyphs) == 0)
        {
            SioOutputStream* sos = sioMemoryOutputCreate(&out);
            psTtfWriteSfntsStrings(sos, tts.ttsBytes.data(), tts.ttsBytes.size(), tts.ttsBreaks);
            sioOutputClose(sos);
        }
        free(psTtfPostScriptName(&ttf));
    }
    psTtfClean(&ttf);
    sioInputClose(sis);
    memoryBufferClean(&out);
    memoryBufferClean(&in);
    return 0;
}
