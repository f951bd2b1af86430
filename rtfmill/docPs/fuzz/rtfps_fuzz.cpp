// The RTF reader, layout and the PostScript printer over any input: the
// document is read from memory, laid out and printed into memory.
#include "docPs/appPrintPs.h"
#include "docPs/docPsPrint.h"

#include "appUtil/sioMemory.h"

#include <cstdint>

// Fontconfig, under the metafile drawing and the CJK font choice, keeps
// caches of its own for the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

static AppDescriptor& descriptor()
{
    static AppDescriptor ad = []
    {
        AppDescriptor d = appDescriptor;
        appPrintInstallCallbacks(&d);
        return d;
    }();
    return ad;
}

// The font catalog is scanned once per process, before the inputs: under the
// sanitizers on a busy machine the scan alone may outlast one input's time.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    appLoadPsFontCatalog(&descriptor());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AppDescriptor& ad = descriptor();
    MemoryBuffer in;
    memoryBufferInit(&in);
    memoryBufferSet(&in, data, static_cast<int>(size));
    SioInputStream* sis = sioMemoryInputCreate(&in);
    AppDocument* doc = appDocumentMake();
    int format = -1;
    DrawingData dd;
    drawingDataInit(&dd);
    if (doc && sis && !appReadStreamWithPsFonts(&ad, doc, &format, "fuzz.rtf", sis))
    {
        dd.ddFontList = &ad.adPostScriptFonts;
        PrintGeometry pg;
        printGeometryInit(&pg);
        pg.pgHeadersOnMarkedPagesOnly = 1;
        if (!appDocumentLayout(doc, &dd))
        {
            MemoryBuffer out;
            memoryBufferInit(&out);
            SioOutputStream* sos = sioMemoryOutputCreate(&out);
            AppPrintRequest apr{doc, format, "fuzz.rtf", &dd, &ad};
            appDocumentPrint(sos, &apr, &pg);
            sioOutputClose(sos);
            memoryBufferClean(&out);
        }
    }
    if (sis)
        sioInputClose(sis);
    appDocumentFree(doc, &dd);
    memoryBufferClean(&in);
    return 0;
}
