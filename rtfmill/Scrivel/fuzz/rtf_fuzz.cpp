// The RTF reader and the HTML writer (page and MIME body) over any input.
// Pictures go to a private folder that is emptied after each input.
#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docFieldKind.h"
#include "Scrivel/docFind.h"
#include "Scrivel/docHtmlWrite.h"
#include "Scrivel/docObject.h"
#include "Scrivel/docPageFrame.h"
#include "Scrivel/docRtfReader.h"
#include "Scrivel/docTreeDump.h"
#include "appUtil/sioMemory.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Fontconfig, under the metafile drawing, keeps caches of its own for the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("rtf_fuzz." + std::to_string(getpid()));
    static const std::string page = (folder / "page.html").string();
    std::filesystem::create_directories(folder);

    MemoryBuffer in;
    memoryBufferInit(&in);
    memoryBufferSet(&in, data, static_cast<int>(size));
    SioInputStream* sis = sioMemoryInputCreate(&in);
    DocBuffer* bd = docRtfReadFile(sis, 0);
    sioInputClose(sis);
    if (bd)
    {
        MemoryBuffer out;
        memoryBufferInit(&out);
        SioOutputStream* sos = sioMemoryOutputCreate(&out);
        docHtmlWriteDocument(sos, bd, page.c_str());
        sioOutputClose(sos);
        memoryBufferClean(&out);
        // The same document once more as a MIME body.
        memoryBufferInit(&out);
        sos = sioMemoryOutputCreate(&out);
        docHtmlWriteMimeDocument(sos, bd, "fuzz-boundary", page.c_str());
        sioOutputClose(sos);
        memoryBufferClean(&out);
        // What the page layout reads: the dump, the frames and the fields.
        static FILE* devnull = fopen("/dev/null", "w");
        if (devnull)
            docDebugDumpDocument(devnull, bd);
        for (DocTreeItem* sect : bd->bdItem.biChildren)
        {
            DocumentPosition dp;
            if (!docItemStartPosition(&dp, sect))
            {
                PageFrame bf;
                pageFrameInit(&bf);
                docPageFrameForItem(&bf, dp.dpBi, bd, 0, 0);
                ParaGeometry pg;
                docParaGeometry(&pg, &bf, -1, -1, dp.dpBi);
            }
        }
        int changed = 0;
        // Not the pass that reads included pictures: a fuzzed name could
        // name any file of the machine.
        // Every tree: headers, footers, notes and shape texts number their
        // lists in trees of their own.
        docRecalculateDocumentFields(&changed, bd,
                                     FIELDdoPAGE_NUMBER | FIELDdoDOC_INFO | FIELDdoDOC_FORMATTED |
                                         FIELDdoCHFTN | FIELDdoLISTTEXT);
        DocSelection ds;
        docFindBookmark(&ds, bd, "x", 1);
        docCloseDocumentObjects(bd, nullptr, docFreeObjectImage);
        docDocumentFree(bd);
        std::error_code ec;
        std::filesystem::remove_all(folder / "imgs", ec);
    }
    memoryBufferClean(&in);
    return 0;
}
