// The application record, the document wrapper and reading a document file.
#include "Scrivel/appDocument.h"

#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docFieldKind.h"
#include "Scrivel/docObject.h"
#include "Scrivel/docRtfReader.h"
#include "appUtil/appLog.h"
#include "appUtil/sioFileio.h"
#include "appUtil/utilMatchFont.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

// The values are matched to AppDescriptor's fields by position, so a field added or moved there
// needs the same change here.
AppDescriptor appDescriptor = {
    "Folivo",
    "Folivo, Version 2.0.3, Jul 30, 2008",
    "https://folivo.invalid/",
    "Linux",
    __DATE__,
    {"scrivelDocument", "scrivelPageTool", "scrivelPrintDialog", "scrivelMailDialog",
     "scrivelMessageDialog", "scrivelmain", "scrivelabout"},
    {1, 0, 0, 0, 0},
    {11909, 16834, 0, 0, 0, 0, 0, 0, 0},
    nullptr,
    appDocumentPrintSettings,
    0,
    appDocumentMake,
    appDocumentFree,
    nullptr,
    nullptr,
    {nullptr, 0},
    nullptr,
    nullptr,
    nullptr,
    0,
    nullptr,
    0,
};

// The file's name and which of the two failures it was.
#define APP_LOG_FILE(what, filename) \
    do { const char* what = nullptr; APP_LOG(filename, what); } while (0)

// The outputs are written only at the end, so after -1 the caller's format and document pointer
// are unchanged. The extension decides whether the file is refused and whether its name is
// recorded.
int appDocumentReadFile(AppDescriptor* ad, int* format, DocBuffer** pDocument,
                        const char* fileName, SioInputStream* sis,
                        const RtfWideTextHook* wideText)
{
    if (ad)
        ad->adPostScriptFonts = PostScriptFontList{nullptr, 0};
    // The dot is searched for only after the last slash, so "a.rtf/letter" has no extension. The
    // comparisons below are case-sensitive: "NOTES.TXT" is not refused.
    const char* slash = strrchr(fileName, '/');
    const char* dot = strrchr(slash ? slash : fileName, '.');
    const char* extension = dot ? dot + 1 : nullptr;
    // Remembers that the stream was opened here, since only then may it be closed here.
    int opened = 0;
    if (!sis)
    {
        sis = sioFileInputCreate(fileName);
        if (!sis)
            return -1;
        opened = 1;
    }
    if (extension && !strcmp(extension, "txt"))
    {
        if (opened)
            sioInputClose(sis);
        APP_LOG_FILE(bd, fileName);
        return -1;
    }
    DocBuffer* bd = docRtfReadFile(sis, 0, wideText);
    if (opened)
        sioInputClose(sis);
    if (!bd)
    {
        SioInputStream* again = sioFileInputCreate(fileName);
        if (!again)
            APP_LOG_FILE(sis, fileName);
        else
        {
            sioInputClose(again);
            APP_LOG_FILE(bd, fileName);
        }
        return -1;
    }
    // The fonts' character-set mappings, and their PostScript families when
    // the application knows any.
    DocFontList* dfl = &bd->bdProperties.dpFontList;
    utilFontListApplyOfficeCharsets(dfl);
    if (ad && ad->adPostScriptFonts.psflFamilyCount > 0)
        utilBindFontList(dfl, &ad->adPostScriptFonts);
    if (extension && !strcmp(extension, "rtf"))
    {
        // Failing to record the name is only logged; the document is still returned.
        if (docSetDocumentFilename(&bd->bdProperties, fileName))
            APP_LOG(fileName);
    }
    *format = 0;
    *pDocument = bd;
    return 0;
}

// Plain new leaves the numbers and pointers unset, so each field is given its start value by hand,
// and a new field needs a line here too. The null pointers let appDocumentFree take a wrapper that
// never got a text. Returns null when memory runs out.
AppDocument* appDocumentMake()
{
    AppDocument* ad = new (std::nothrow) AppDocument;
    if (!ad)
    {
        AppDocument* td = nullptr;
        APP_LOG(td);
        return nullptr;
    }
    ad->adDocument = nullptr;
    textAttributeInit(&ad->adCurrentTextAttribute);
    ad->adCurrentParagraphNumber = -1;
    ad->adCurrentStroff = -1;
    docSelectionInit(&ad->adSelection);
    ad->adText = nullptr;
    ad->adTextLength = 0;
    ad->adValues[0] = ad->adValues[1] = ad->adValues[2] = 0;
    for (MemoryBuffer& mb : ad->adBuffers)
        memoryBufferInit(&mb);
    ad->adPrivate = nullptr;
    for (int& v : ad->adPrivateValues)
        v = 0;
    ad->adMinusOne = -1;
    ad->adOne = 1;
    return ad;
}

// A variable rather than a direct call, so another closing function can be put in its place before
// documents are freed.
DocCloseObject appDocumentCloseObject = docFreeObjectImage;

// The objects are closed first, while the document that holds them still exists. adText and
// adPrivate go to free and so must come from malloc, while the wrapper itself comes from new. A
// failed close is logged and the freeing goes on.
void appDocumentFree(AppDocument* ad, DrawingData*)
{
    if (!ad)
        return;
    if (ad->adDocument &&
        docCloseDocumentObjects(ad->adDocument, nullptr, appDocumentCloseObject))
        APP_LOG(ad->adDocument);
    docDocumentFree(ad->adDocument);
    free(ad->adText);
    for (MemoryBuffer& mb : ad->adBuffers)
        memoryBufferClean(&mb);
    free(ad->adPrivate);
    delete ad;
}

// Without a two-on-one document the geometry is left as the caller set it; with one, a sheet gets
// two rows of one page.
void appDocumentPrintSettings(PrintGeometry* pg, AppDocument* ad)
{
    if (ad && ad->adDocument && ad->adDocument->bdProperties.dpTwoOnOne)
    {
        pg->pgGridRows = 2;
        pg->pgGridCols = 1;
        pg->pgGridHorizontal = 1;
        pg->pgScaleToFit = 1;
    }
}

// Fonts with a negative document number or no charset mapping don't count. The rest must agree:
// charsets 0, 0 give the code page of 0, but 0, 0, 238 give -1 at the third font.
int appDocumentCodepage(const DocBuffer* bd)
{
    const DocFontList* dfl = &bd->bdProperties.dpFontList;
    int charset = -1;
    int found = 0;
    for (int i = 0; i < dfl->dflFontCount; i++)
    {
        const DocFont* df = &dfl->dflFonts[i];
        if (df->dfDocFontNumber < 0)
            continue;
        if (!df->dfOfficeCharsetMapping)
        {
            APP_LOG(df->dfName);
            continue;
        }
        if (found && df->dfCharset != charset)
            return -1;
        charset = df->dfCharset;
        found = 1;
    }
    if (!found)
        return -1;
    int idx = -1;
    const OfficeCharset* oc = utilCharsetIndex(&idx, charset);
    return oc ? oc->ocCodepage : -1;
}

// Runs the layout once or twice. The second run happens only when the fields refreshed after the
// first one changed, and its own result is not checked for further changes.
int appDocumentLayoutWithFields(AppDocument* ad, DrawingData* dd, AppLayoutFunction layout)
{
    DocBuffer* bd = ad->adDocument;
    int changed = 0;
    if (docRecalculateDocumentFields(&changed, bd,
                                     FIELDdoDOC_INFO | FIELDdoDOC_COMPLETE | FIELDdoCHFTN))
    {
        APP_LOG(changed);
        return -1;
    }
    if (layout(ad, dd))
    {
        APP_LOG(ad);
        return -1;
    }
    int notesChanged = 0;
    docRenumberNotes(&notesChanged, bd);
    // Cleared so that changes made before the first layout, which it already took in, don't cause
    // a second one.
    changed = 0;
    // Note number fields are refreshed again only if the renumbering moved a note.
    int mask = FIELDdoDOC_FORMATTED | (notesChanged ? FIELDdoCHFTN : 0);
    if (docRecalculateDocumentFields(&changed, bd, mask))
    {
        APP_LOG(mask);
        return -1;
    }
    if (changed && layout(ad, dd))
    {
        APP_LOG(changed);
        return -1;
    }
    if (bd->bdProperties.dpAnsiCodepage < 0)
    {
        int codepage = appDocumentCodepage(bd);
        // 1252 is stored as -1, the same as no code page, so such a document is examined again at
        // the next layout; 1250 would be kept and not worked out again.
        bd->bdProperties.dpAnsiCodepage = codepage == 1252 ? -1 : codepage;
    }
    return 0;
}

// Relies on an earlier layout: when no field changes, none is run here. The notes are not
// renumbered either.
int appDocumentPrepareToPrint(AppDocument* ad, DrawingData* dd, AppLayoutFunction layout)
{
    DocBuffer* bd = ad->adDocument;
    time_t now = time(nullptr);
    // Must come before the fields are recalculated, or they would show the previous print time.
    localtime_r(&now, &bd->bdProperties.dpPrintTime);
    int changed = 0;
    int mask = FIELDdoDOC_FORMATTED | FIELDdoDOC_INFO | FIELDdoDOC_COMPLETE;
    if (docRecalculateDocumentFields(&changed, bd, mask))
    {
        APP_LOG(mask);
        return -1;
    }
    if (changed && layout(ad, dd))
    {
        APP_LOG(changed);
        return -1;
    }
    return 0;
}
