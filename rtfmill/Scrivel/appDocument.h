// The application record of the converter and its wrapper around one
// document: what the PostScript command drives through the document callbacks.
#pragma once

#include "Scrivel/docBuf.h"
#include "Scrivel/docObject.h"
#include "Scrivel/docRtfReader.h"
#include "appUtil/psPrintGeometry.h"
#include "appUtil/sioGeneral.h"
#include "appUtil/utilMemoryBuffer.h"
#include "appUtil/utilPsFontFamily.h"

struct DrawingData;
struct AppPrintRequest;
struct AppDescriptor;

// The application's wrapper around one document.
struct AppDocument
{
    DocBuffer* adDocument; // owned
    TextAttribute adCurrentTextAttribute;
    int adCurrentParagraphNumber; // -1
    int adCurrentStroff; // -1
    DocSelection adSelection;
    char* adText; // owned
    int adTextLength;
    int adValues[3];
    MemoryBuffer adBuffers[3];
    void* adPrivate; // owned
    int adPrivateValues[4];
    int adMinusOne; // -1
    int adOne; // 1
};

struct AppDescriptor
{
    const char* adApplicationName;
    const char* adReference;
    const char* adWebAddress;
    const char* adPlatform;
    const char* adBuildStamp;
    const char* adWidgetNames[7];
    int adPrintOptions[5];
    PageGeometry adDefaultGeometry;
    int (*adLayoutDocument)(AppDocument* ad, DrawingData* dd);
    void (*adPrintSettings)(PrintGeometry* pg, AppDocument* ad);
    int adPaperUnit;
    AppDocument* (*adMakeDocument)();
    void (*adFreeDocument)(AppDocument* ad, DrawingData* dd);
    int (*adPrintDocument)(SioOutputStream* sos, AppPrintRequest* apr, const PrintGeometry* pg);
    int (*adOpenDocument)(AppDescriptor* ad, AppDocument* doc, int* format, const char* fileName);
    PostScriptFontList adPostScriptFonts; // emptied before every read
    const char* adAfmDirectory;
    const char* adFontMapFile;
    const char* adType1MapFile;
    int adFontMapsRead;
    const char* adFontDirectory; // none: no font is embedded
    // The process ends after its one command: the document it read is left
    // for the end of the process to take back (freeing it block by block
    // takes as long as printing a few pages).
    int adLeaveDocumentToExit;
};

// The one descriptor of the program. The layout, print and open callbacks
// belong to the PostScript side, which sets them (its layout callback lays
// the document out through appDocumentLayoutWithFields, its print callback
// prepares it through appDocumentPrepareToPrint); until then they are NULL.
extern AppDescriptor appDescriptor;

// Reads a document: files named ".txt" are refused, anything else is read as
// RTF. 0 with format 0 and the document, or -1. A stream given is not closed.
// wideText, when given, hears the East Asian text as it is read
// (docRtfReadFile).
int appDocumentReadFile(AppDescriptor* ad, int* format, DocBuffer** pDocument,
                        const char* fileName, SioInputStream* sis,
                        const RtfWideTextHook* wideText = nullptr);

AppDocument* appDocumentMake();
// What closes each object of a document that is freed (docFreeObjectImage).
extern DocCloseObject appDocumentCloseObject;
// Takes the document's list paragraphs out of their number trees and frees
// the document and the wrapper.
void appDocumentFree(AppDocument* ad, DrawingData* dd);

// The page layout of a document, which the PostScript side provides.
typedef int (*AppLayoutFunction)(AppDocument* ad, DrawingData* dd);
// The document's share of laying it out for printing: its fields before the
// layout, the notes renumbered after it, the fields that depend on the
// layout and another layout when they changed; then the document's code
// page when it has none. 0 or -1.
int appDocumentLayoutWithFields(AppDocument* ad, DrawingData* dd, AppLayoutFunction layout);
// The document's share of printing: the print time becomes now, the fields
// that show it and the other document fields are refreshed, and the document
// is laid out again when one changed. 0 or -1.
int appDocumentPrepareToPrint(AppDocument* ad, DrawingData* dd, AppLayoutFunction layout);
void appDocumentPrintSettings(PrintGeometry* pg, AppDocument* ad);
// The code page shared by the document's used fonts, or -1.
int appDocumentCodepage(const DocBuffer* bd);
