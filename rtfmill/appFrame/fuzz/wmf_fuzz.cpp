#include "appFrame/appWinMeta.h"
#include "appUtil/sioMemory.h"

#include <cstdlib>

// Fontconfig keeps its pattern caches for the life of the process; they are
// not leaks of the metafile player.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    memoryBufferSet(&mb, data, static_cast<int>(size));
    SioInputStream* sis = sioMemoryInputCreate(&mb);
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    if (wmfExtractBitmap(&bd, &buffer, sis) == 0)
        free(buffer);
    bmLayoutClean(&bd);
    sioInputClose(sis);
    // Drawn small, so that each run stays quick.
    bmLayoutInit(&bd);
    buffer = nullptr;
    if (appMetafileBytesToBitmap(&bd, &buffer, data, static_cast<int>(size), 64, 48) == 0)
        free(buffer);
    bmLayoutClean(&bd);
    memoryBufferClean(&mb);
    return 0;
}
