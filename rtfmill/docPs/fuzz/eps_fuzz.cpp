// EPS pictures over any input: the program is read into an object as an
// included picture file would be, and, when it is taken, printed into memory.
#include "Scrivel/docObject.h"
#include "docPs/docPsPrint.h"

#include "appUtil/sioMemory.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InsertedObject io;
    docObjectInit(&io);
    std::vector<unsigned char> bytes(data, data + size);
    if (!docObjectSetEps(&io, &bytes, "fuzz.eps"))
    {
        DocBuffer* bd = docNewDocument();
        MemoryBuffer mb;
        memoryBufferInit(&mb);
        DocPsPrinter dpp;
        docPsPrinterInit(&dpp);
        dpp.dppState.psOutput = sioMemoryOutputCreate(&mb);
        dpp.dppDocument = bd;
        DrawingContext dc;
        docInitDrawingContext(&dc);
        dc.dcDocument = bd;
        docPsSetDrawingCallbacks(&dc);
        ParticuleData pd{};
        pd.pdWidthTwips = io.ioTwipsWide;
        // Scaled down, as the layout does with a picture wider than a page.
        io.ioScaleXUsed = io.ioScaleYUsed = static_cast<int>(1 + size % 100);
        docPsDrawObject(&dpp, &dc, 1440, 1440, &io, &pd, 2000);
        sioOutputClose(dpp.dppState.psOutput);
        docPsPrinterClean(&dpp);
        memoryBufferClean(&mb);
        docDocumentFree(bd);
    }
    docObjectClean(&io);
    return 0;
}
