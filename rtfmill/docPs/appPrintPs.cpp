// The PostScript command and its glue: geometry, open, layout, print, free.
#include "docPs/appPrintPs.h"

#include "docPs/docPsPrint.h"

#include "docLayout/docLayoutFontconfigFaces.h"
#include "docLayout/docLayoutKeptLines.h"
#include "docLayout/docLayoutMeasure.h"

#include "appUtil/appLog.h"
#include "appUtil/appPaper.h"
#include "appUtil/psFontCatalog.h"
#include "appUtil/sioFileio.h"
#include "appUtil/utilHeap.h"
#include "appUtil/utilMatchFont.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

void appPrintInstallCallbacks(AppDescriptor* ad)
{
    ad->adLayoutDocument = appDocumentLayout;
    ad->adPrintDocument = appDocumentPrint;
    ad->adOpenDocument = appReadDocumentWithPsFonts;
}

namespace
{
// Without a directory of its own the application prints with the URW fonts.
const char* afmDirectoryOf(const AppDescriptor* ad)
{
    return ad->adAfmDirectory ? ad->adAfmDirectory : PS_AFM_DIRECTORY_DEFAULT;
}
} // namespace

int appLoadPsFontCatalog(AppDescriptor* ad)
{
    if (ad->adPostScriptFonts.psflFamilyCount > 0)
        return 0;
    const char* afmDirectory = afmDirectoryOf(ad);
    if (utilPsFontCatalogLoad(&ad->adPostScriptFonts, afmDirectory))
    {
        APP_LOG(afmDirectory);
        return -1;
    }
    if (ad->adFontMapFile && !ad->adFontMapsRead)
    {
        if (utilFontmapRead(ad->adFontMapFile))
        {
            APP_LOG(ad->adFontMapFile);
            return -1;
        }
        if (ad->adType1MapFile &&
            utilT1EntriesRead(ad->adType1MapFile, 1, &ad->adPostScriptFonts))
        {
            APP_LOG(ad->adType1MapFile);
            return -1;
        }
        ad->adFontMapsRead = 1;
    }
    return 0;
}

int appReadDocumentWithPsFonts(AppDescriptor* ad, AppDocument* doc, int* format,
                               const char* fileName)
{
    return appReadStreamWithPsFonts(ad, doc, format, fileName, nullptr);
}

int appReadStreamWithPsFonts(AppDescriptor* ad, AppDocument* doc, int* format,
                             const char* fileName, SioInputStream* sis)
{
    // From the document's first Chinese character on, while the rest is
    // read, the CJK font is found (fontconfig starts up, reading its
    // configuration and caches) and read: work that shares nothing with the
    // reader. A document without such text never looks for that font. The
    // catalog of the PostScript fonts is read after the document: kept from
    // an earlier run it takes less than a thread of its own would cost the
    // reader on the heap.
    std::thread cjkFont;
    RtfWideTextHook wideText{[](unsigned c, void* through)
                             {
                                 if (!docLayoutIsCjk(c))
                                     return 0;
                                 *static_cast<std::thread*>(through) =
                                     std::thread([] { docLayoutCjkFontFile(); });
                                 return 1;
                             },
                             &cjkFont};
    int read = appDocumentReadFile(ad, format, &doc->adDocument, fileName, sis, &wideText);
    if (cjkFont.joinable())
        cjkFont.join();
    if (read)
        return -1;
    if (appLoadPsFontCatalog(ad))
        return -1;
    DocFontList* dfl = &doc->adDocument->bdProperties.dpFontList;
    if (utilFontListFromPsFamilies(dfl, &ad->adPostScriptFonts))
    {
        APP_LOG_FAIL();
        return -1;
    }
    // The fonts the machine has are printed in their own faces; the others
    // in the catalog's nearest ones.
    docLayoutBindInstalledFonts(dfl, &ad->adPostScriptFonts);
    if (utilBindFontList(dfl, &ad->adPostScriptFonts))
    {
        APP_LOG_FAIL();
        return -1;
    }
    return 0;
}

int appLayoutItem(DocTreeItem* bi, DocBuffer* bd, DrawingData* dd, void* hookData,
                  const Rect* rect)
{
    LayoutJob lj;
    docLayoutJobInit(&lj);
    Rect changed = *rect;
    docLayoutStartPosition(&lj.ljPosition, bi);
    lj.ljChangedRect = &changed;
    lj.ljGeometry = dd;
    lj.ljDocument = bd;
    lj.ljChangedItem = bi;
    lj.ljHookData = hookData;
    if (dd->ddKeptLines)
        lj.ljStartHooks.lhLine = lj.ljReflowHooks.lhLine = docLayoutKeepLine;
    return docLayoutItemAndParents(bi, &lj) ? -1 : 0;
}

int appLayoutDocument(AppDocument* doc, DrawingData* dd)
{
    DocBuffer* bd = doc->adDocument;
    if (!bd || bd->bdProperties.dpFontList.dflFontCount <= 0)
    {
        APP_LOG_FAIL();
        return -1;
    }
    Rect r = dd->ddSheetRect;
    if (appLayoutItem(&bd->bdItem, bd, dd, &doc->adText, &r))
    {
        APP_LOG_FAIL();
        return -1;
    }
    return 0;
}

int appDocumentLayout(AppDocument* doc, DrawingData* dd)
{
    appDrawingDataSetGeometry(dd, &doc->adDocument->bdProperties.dpGeometry);
    // The document refreshes its fields around the layout.
    if (appDocumentLayoutWithFields(doc, dd, appLayoutDocument))
    {
        APP_LOG_FAIL();
        return -1;
    }
    return 0;
}

int appDocumentPrint(SioOutputStream* sos, AppPrintRequest* apr, const PrintGeometry* pg)
{
    AppDocument* doc = apr->aprDocument;
    DocBuffer* bd = doc->adDocument;
    // The print time, the fields that show it, and the layout again when
    // they changed.
    if (appDocumentPrepareToPrint(doc, apr->aprDrawingData, appLayoutDocument))
    {
        APP_LOG_FAIL();
        return -1;
    }
    AppDescriptor* ad = apr->aprDescriptor;
    if (docPsEmitDocument(sos, apr->aprFileName, ad->adApplicationName, ad->adWebAddress,
                          ad->adFontDirectory, apr->aprDrawingData, bd, pg))
    {
        APP_LOG_FAIL();
        return -1;
    }
    return 0;
}

int appOpenDocumentForPrint(AppPrintRequest* apr, DrawingData* dd, AppDescriptor* ad,
                            const char* fileName)
{
    if (ad->adMakeDocument)
    {
        AppDocument* doc = ad->adMakeDocument();
        if (!doc)
            return -1;
        apr->aprDocument = doc;
    }
    if (!ad->adOpenDocument || ad->adOpenDocument(ad, apr->aprDocument, &apr->aprFormat, fileName))
        return -1;
    dd->ddFontList = &ad->adPostScriptFonts;
    apr->aprFileName = fileName;
    apr->aprDrawingData = dd;
    apr->aprDescriptor = ad;
    return 0;
}

int appPrintSetup(AppDescriptor* ad, AppPrintRequest* apr, PrintGeometry* pg, DrawingData* dd,
                  const char* paperText, const char* inputName)
{
    pg->pgSheetGeometry = ad->adDefaultGeometry;
    if (paperText)
    {
        int sizeIndex, wide, high;
        if (appPaperSizeFromString(&sizeIndex, &wide, &high, ad->adPaperUnit, paperText))
        {
            APP_LOG(paperText);
            return -1;
        }
        pg->pgSheetGeometry.dgPageWideTwips = wide;
        pg->pgSheetGeometry.dgPageHighTwips = high;
    }
    if (appOpenDocumentForPrint(apr, dd, ad, inputName))
    {
        // What was made is freed here: nothing else holds it.
        if (apr->aprDocument && ad->adFreeDocument)
            ad->adFreeDocument(apr->aprDocument, dd);
        apr->aprDocument = nullptr;
        return -1;
    }
    if (ad->adPrintSettings)
        ad->adPrintSettings(pg, apr->aprDocument);
    if (!ad->adLayoutDocument || ad->adLayoutDocument(apr->aprDocument, dd))
    {
        if (ad->adFreeDocument)
            ad->adFreeDocument(apr->aprDocument, dd);
        apr->aprDocument = nullptr;
        return -1;
    }
    return 0;
}

int appPrintUnderCLocale(SioOutputStream* sos, AppPrintRequest* apr, const PrintGeometry* pg)
{
    // PostScript numbers take a point whatever the caller's locale; the
    // caller's own setting comes back afterwards.
    const char* current = setlocale(LC_NUMERIC, nullptr);
    const std::string callers = current ? current : "C";
    const bool switched = callers != "C";
    if (switched)
        setlocale(LC_NUMERIC, "C");
    int res = apr->aprDescriptor->adPrintDocument(sos, apr, pg);
    if (switched)
        setlocale(LC_NUMERIC, callers.c_str());
    return res ? -1 : 0;
}

namespace
{
// What printing a document may take from the heap before it grows further.
constexpr size_t kPrintHeapBytes = size_t{128} << 20;

// A file of its own beside the output, "<folder>/.<name>.XXXXXX", made and
// left open for writing: its descriptor, or -1. It is written through that
// descriptor: opening it again by name would truncate it, and the file
// system then writes a truncated file out when it is closed.
int makeTemporaryOutput(std::string& temporary, const char* outputName)
{
    std::string name = outputName;
    size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    temporary = folder + "." + base + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
    {
        APP_LOG(temporary.c_str(), errno);
        return -1;
    }
    // The file gets the permissions an ordinary new file would have.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

// What a process that ends after printing leaves to its end, held here so
// that it is not taken for a leak (plain pointers: nothing runs at exit).
AppDocument* documentLeftToExit = nullptr;
DocLayoutKeptLines* keptLinesLeftToExit = nullptr;
} // namespace

int appConvertToPostScript(AppDescriptor* ad, const char* inputName, const char* outputName,
                           const char* paperText)
{
    // The document, its layout and the fonts' metrics: megabytes of memory.
    utilHeapReserve(kPrintHeapBytes);
    PrintGeometry pg;
    printGeometryInit(&pg);
    pg.pgHeadersOnMarkedPagesOnly = ad->adPrintOptions[0];
    pg.pgOmitBlankPages = ad->adPrintOptions[1];
    pg.pgOmitUnmarkedPages = ad->adPrintOptions[2];
    pg.pgUsePostScriptFilters = ad->adPrintOptions[3];
    pg.pgUseIndexedImages = ad->adPrintOptions[4];
    // Without a paper of its own every page prints on a sheet of its size.
    pg.pgSheetFollowsPage = paperText ? 0 : 1;
    DrawingData dd;
    drawingDataInit(&dd);
    if (!strcmp(inputName, outputName))
        return -1;
    // The document is drawn once: with the lines' positions as laid out.
    auto keptLines = std::make_unique<DocLayoutKeptLines>();
    dd.ddKeptLines = keptLines.get();

    AppPrintRequest apr{nullptr, -1, nullptr, nullptr, ad};
    if (appPrintSetup(ad, &apr, &pg, &dd, paperText, inputName))
        return -1;

    int toStdout = !strcmp(outputName, "-");
    std::string temporary;
    SioOutputStream* sos = nullptr;
    if (toStdout)
        sos = sioStdoutCreate();
    else
    {
        int fd = makeTemporaryOutput(temporary, outputName);
        sos = fd >= 0 ? sioFdOutputCreate(fd) : nullptr;
        if (fd >= 0 && !sos)
            unlink(temporary.c_str());
    }
    if (!sos)
    {
        APP_LOG(outputName);
        ad->adFreeDocument(apr.aprDocument, &dd);
        return -1;
    }
    int res = appPrintUnderCLocale(sos, &apr, &pg);
    if (sioOutputClose(sos))
    {
        APP_LOG(outputName);
        res = -1;
    }
    if (ad->adLeaveDocumentToExit)
    {
        documentLeftToExit = apr.aprDocument;
        keptLinesLeftToExit = keptLines.release();
    }
    else
        ad->adFreeDocument(apr.aprDocument, &dd);
    if (toStdout)
        return res;
    if (res == 0 && rename(temporary.c_str(), outputName))
    {
        APP_LOG(outputName, errno);
        res = -1;
    }
    if (res)
        unlink(temporary.c_str());
    return res;
}
