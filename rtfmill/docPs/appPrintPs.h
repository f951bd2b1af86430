// The converter's PostScript command: read a document for printing with the
// PostScript fonts, lay it out, and print it into a file (or standard
// output) through the document callbacks of the application record.
#pragma once

#include "Scrivel/appDocument.h"
#include "docLayout/docLayout.h"

struct AppPrintRequest
{
    AppDocument* aprDocument;
    int aprFormat;
    const char* aprFileName; // borrowed; the title of a document without one
    DrawingData* aprDrawingData;
    AppDescriptor* aprDescriptor;
};

// Fills in the print callbacks of the application record.
void appPrintInstallCallbacks(AppDescriptor* ad);

// The whole command: inputName laid out and printed into outputName ("-":
// standard output); paperText NULL or a paper name or size. A file is
// written under a name of its own beside the output and renamed when it is
// complete, so a failed run leaves no half-written output. 0 or -1.
int appConvertToPostScript(AppDescriptor* ad, const char* inputName, const char* outputName,
                           const char* paperText);

int appPrintSetup(AppDescriptor* ad, AppPrintRequest* apr, PrintGeometry* pg, DrawingData* dd,
                  const char* paperText, const char* inputName);
int appOpenDocumentForPrint(AppPrintRequest* apr, DrawingData* dd, AppDescriptor* ad,
                            const char* fileName);
int appPrintUnderCLocale(SioOutputStream* sos, AppPrintRequest* apr, const PrintGeometry* pg);
int appReadDocumentWithPsFonts(AppDescriptor* ad, AppDocument* doc, int* format,
                               const char* fileName);
// The same for a document read from a stream (not closed) instead of the file.
int appReadStreamWithPsFonts(AppDescriptor* ad, AppDocument* doc, int* format,
                             const char* fileName, SioInputStream* sis);
int appLoadPsFontCatalog(AppDescriptor* ad);
int appLayoutDocument(AppDocument* doc, DrawingData* dd);
int appLayoutItem(DocTreeItem* bi, DocBuffer* bd, DrawingData* dd, void* hookData,
                  const Rect* rect);

// The document callbacks of the print run.
int appDocumentLayout(AppDocument* doc, DrawingData* dd);
int appDocumentPrint(SioOutputStream* sos, AppPrintRequest* apr, const PrintGeometry* pg);
