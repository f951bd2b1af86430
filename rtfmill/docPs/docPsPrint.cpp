// Printing a laid-out document: the faces, the header comments, the prolog,
// the document information, and the pages through the drawing walk with the
// PostScript callbacks; the colour, font and page callbacks.
#include "docPs/docPsPrint.h"

#include "docLayout/docLayoutMeasure.h"

#include "appFrame/appWinMetaPs.h"
#include "appUtil/appLog.h"
#include "appUtil/utilPsCid.h"

#include <cstring>
#include <ctime>
#include <string>

// Drives one PostScript print run over a document that is already laid out. docPsEmitDocument
// fills a DocPsPrinter and a DrawingContext, writes header comments, prolog and setup in that
// order, then hands over to docDrawDocumentPages, which comes back through the callbacks
// registered here with the printer as "through". The printer's PrintingState holds the output
// stream and page counts that the callbacks share. Font and colour selections are remembered
// between calls, so whatever changes the PostScript state must also reset those records.
void docPsPrinterInit(DocPsPrinter* dpp)
{
    psInit(&dpp->dppState);
    dpp->dppDocument = nullptr;
    dpp->dppFontList = nullptr;
    psFaceListInit(&dpp->dppFaces);
    dpp->dppOmitBlankPages = 0;
    dpp->dppOmitUnmarkedPages = 0;
    dpp->dppCidFonts = nullptr;
    dpp->dppUsesCjkFont = 0;
    // Zero is a usable CID font number, as the >= 0 test before psCidDefineFonts shows, so "none"
    // has to be -1.
    dpp->dppCidFont = -1;
    dpp->dppCidSizeSelected = -1;
    dpp->dppCidFontSelected = -1;
    dpp->dppDroppedCharacters = 0;
    dpp->dppLastFaceKey = 0;
    dpp->dppLastFace = nullptr;
}

// Works on any initialised printer, also one whose CID font set was never created. The document,
// the font list and the stream are borrowed and stay with the caller.
void docPsPrinterClean(DocPsPrinter* dpp)
{
    psClean(&dpp->dppState);
    psFaceListClean(&dpp->dppFaces);
    if (dpp->dppCidFonts)
        psCidFontSetFree(dpp->dppCidFonts);
    dpp->dppCidFonts = nullptr;
}

namespace
{
// Whether the sections have headers (footers) with a tree.
void hasHeadersFooters(int* headers, int* footers, const DocTreeItem* body)
{
    *headers = *footers = 0;
    for (const DocTreeItem* sect : body->biChildren)
        for (int kind = DOCinSECT_HEADER; kind <= DOCinRIGHT_FOOTER; kind++)
        {
            // The kinds are consecutive, so subtracting the first one gives the array index:
            // DOCinSECT_HEADER itself lands on 0.
            const ExternalItem* ei = &sect->biSectExternalItems[kind - DOCinSECT_HEADER];
            if (!ei->eiItem)
                continue;
            // Relies on the header kinds all being numbered before the footer kinds; a kind added
            // between them would be counted on the wrong side.
            if (kind <= DOCinRIGHT_HEADER)
                *headers = 1;
            else
                *footers = 1;
        }
}

// The text goes out by its length through psWriteStringBody, between the parentheses of a
// PostScript string; the key is printed as it stands and must bring its own slash.
void writeInfoLine(SioOutputStream* sos, const char* key, const std::string& text)
{
    sioOutputPrintf(sos, "  %s (", key);
    psWriteStringBody(sos, reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
    sioOutputPutString(")\n", sos);
}

void writeDateLine(SioOutputStream* sos, const char* key, const struct tm* t)
{
    // Days of the month start at 1, so a day of 0 marks a date that was never set, and its line is
    // left out.
    if (t->tm_mday == 0)
        return;
    char stamp[41];
    // 5 March 2024, 14:07 becomes D:202403051407, 14 characters, well within the buffer. strftime
    // returns 0 when the result does not fit, and the buffer must not be used then.
    if (strftime(stamp, sizeof stamp, "D:%Y%m%d%H%M", t) == 0)
    {
        APP_LOG_FAIL();
        return;
    }
    writeInfoLine(sos, key, stamp);
}

int writeDocumentInformation(SioOutputStream* sos, const DocumentProperties* dp,
                             const std::string& title, const char* name, const char* reference)
{
    // A null pointer must not reach std::string, so a missing part becomes empty: name "abc"
    // without a reference gives "abc: ".
    std::string creator = std::string(name ? name : "") + ": " + (reference ? reference : "");
    sioOutputPutString("[\n", sos);
    if (!title.empty())
        writeInfoLine(sos, "/Title", title);
    if (!dp->dpAuthor.empty())
        writeInfoLine(sos, "/Author", dp->dpAuthor);
    if (!dp->dpSubject.empty())
        writeInfoLine(sos, "/Subject", dp->dpSubject);
    if (!dp->dpKeywords.empty())
        writeInfoLine(sos, "/Keywords", dp->dpKeywords);
    writeInfoLine(sos, "/Creator", creator);
    writeInfoLine(sos, "/Producer", creator);
    writeDateLine(sos, "/ModDate", &dp->dpRevisionTime);
    writeDateLine(sos, "/CreationDate", &dp->dpCreateTime);
    sioOutputPutString("/DOCINFO pdfmark\n\n", sos);
    return 0;
}

// Also counts properties that get no line of their own, such as the comment or the company; a
// document with only those gets a block with just creator and producer.
bool hasInformation(const DocumentProperties* dp, const std::string& title)
{
    return !title.empty() || !dp->dpSubject.empty() || !dp->dpKeywords.empty() ||
           !dp->dpComment.empty() || !dp->dpHlinkbase.empty() || !dp->dpAuthor.empty() ||
           !dp->dpCompany.empty() || dp->dpCreateTime.tm_mday != 0 ||
           dp->dpRevisionTime.tm_mday != 0 || dp->dpPrintTime.tm_mday != 0;
}

// Opens the prolog but does not close it: the caller still adds fonts, metafile and shape
// procedures before it writes the end comment. The doubled percent signs are printf escapes, so
// four print as two.
void writeProlog(DocPsPrinter* dpp)
{
    SioOutputStream* sos = dpp->dppState.psOutput;
    sioOutputPrintf(sos, "%%%%BeginProlog\n");
    sioOutputPutString("\n/mvs { moveto show } bind def\n", sos);
    docPsWriteTabLeaderProcedures(sos);
    psWritePdfmarkEmulation(sos);
    psWriteRectfillEmulation(sos);
    psWriteSelectfontEmulation(sos);
    psWriteEpsfProcedures(sos);
}
} // namespace

void docPsSetDrawingCallbacks(DrawingContext* dc)
{
    dc->dcSetColorRgb = docPsSetColorRgb;
    dc->dcSetFont = docPsSetFont;
    dc->dcDrawShape = docPsDrawShape;
    dc->dcDrawTextLine = docPsDrawTextLine;
    dc->dcParaTopBorder = docPsParaTopBorder;
    dc->dcParaBottomBorder = docPsParaBottomBorder;
    dc->dcParaLeftBorder = docPsParaLeftBorder;
    dc->dcParaRightBorder = docPsParaRightBorder;
    dc->dcParaShading = docPsParaShading;
    // Top and bottom cell borders share one callback, while the left and right ones each have
    // their own.
    dc->dcCellTopBorder = docPsCellHorizontalBorder;
    dc->dcCellBottomBorder = docPsCellHorizontalBorder;
    dc->dcCellLeftBorder = docPsCellLeftBorder;
    dc->dcCellRightBorder = docPsCellRightBorder;
    dc->dcCellShading = docPsCellShading;
    dc->dcFinishPage = docPsFinishPage;
    dc->dcStartPage = docPsStartPage;
}

int docPsSetColorRgb(DrawingContext*, void* through, int r, int g, int b)
{
    DocPsPrinter* dpp = static_cast<DocPsPrinter*>(through);
    // Components come as 0 to 255 and PostScript takes 0 to 1: 51 becomes 0.2. The divisor must
    // stay a floating-point number, or every value below 255 would turn into 0.
    psSetRgbColor(&dpp->dppState, r / 255.0, g / 255.0, b / 255.0);
    return 0;
}

int docPsSetFont(DrawingContext*, void* through, int, const TextAttribute* ta)
{
    DocPsPrinter* dpp = static_cast<DocPsPrinter*>(through);
    psSelectFont(&dpp->dppState, "f", ta);
    // The face just selected replaces the CID font as the current font, so the remembered CID size
    // no longer holds.
    dpp->dppCidSizeSelected = -1;
    return 0;
}

int docPsStartPage(void* through, const PageGeometry* dg, DrawingContext* dc, int page)
{
    DocPsPrinter* dpp = static_cast<DocPsPrinter*>(through);
    // Forgets font, colour and CID size, so that nothing selected on the previous page is taken as
    // still in force on this one.
    dc->dcCurrentFontValid = 0;
    dc->dcCurrentColorValid = 0;
    dpp->dppCidSizeSelected = -1;
    psSetupSectionSheets(&dpp->dppState, dg);
    psStartPage(&dpp->dppState, page);
    return 0;
}

int docPsFinishPage(void* through, DrawingContext* dc, DocTreeItem* sect, int page, int asLast)
{
    DocPsPrinter* dpp = static_cast<DocPsPrinter*>(through);
    PrintingState* ps = &dpp->dppState;
    // With 3 pages printed, a last mark of 3 or more counts for the page being finished, while 2
    // belongs to an earlier one.
    int marked = ps->psLastPageMarked >= ps->psPagesPrinted;
    if (marked)
    {
        // Only a page that carries something gets its header and footer.
        if (dc->dcDrawExternalItemsAtPageEnd && docDrawPageHeaderFooter(sect, through, dc, page))
            APP_LOG(page);
        psEndPage(ps, page, asLast);
        return 0;
    }
    // Omitting unmarked pages skips this page without looking at its header or footer. Omitting
    // blank pages is the milder choice: it also asks that both be blank.
    int skip = dpp->dppOmitUnmarkedPages;
    if (!skip && dpp->dppOmitBlankPages)
    {
        // Both start as blank, so a page without a section, or a document without headers or
        // footers, counts as blank there without a lookup.
        int headerBlank = 1, footerBlank = 1;
        ExternalItem* ei = nullptr;
        if (sect && dc->dcDocHasPageHeaders)
            docHeaderForPage(&ei, &headerBlank, sect, page, &dc->dcDocument->bdProperties);
        if (sect && dc->dcDocHasPageFooters)
            docFooterForPage(&ei, &footerBlank, sect, page, &dc->dcDocument->bdProperties);
        skip = headerBlank && footerBlank;
    }
    if (skip)
        psSkipPage(ps, page, asLast);
    else
        psEndPage(ps, page, asLast);
    return 0;
}

int docPsEmitDocument(SioOutputStream* sos, const char* title, const char* applicationName,
                      const char* applicationReference, const char* fontDirectory,
                      DrawingData* dd, DocBuffer* bd, const PrintGeometry* pg)
{
    DocPsPrinter dpp;
    docPsPrinterInit(&dpp);
    dpp.dppState.psOutput = sos;
    dpp.dppState.psUsePostScriptFilters = pg->pgUsePostScriptFilters;
    dpp.dppState.psUseIndexedImages = pg->pgUseIndexedImages;
    dpp.dppDocument = bd;
    dpp.dppFontList = dd->ddFontList;
    dpp.dppFaces.pstlFontDirectory = fontDirectory;
    dpp.dppOmitBlankPages = pg->pgOmitBlankPages;
    dpp.dppOmitUnmarkedPages = pg->pgOmitUnmarkedPages;
    dpp.dppCidFonts = psCidFontSetCreate();
    dpp.dppUsesCjkFont = 1;

    DrawingContext dc;
    docInitDrawingContext(&dc);
    dc.dcPostScriptFontList = dd->ddFontList;
    dc.dcDrawingData = dd;
    dc.dcDocument = bd;
    // Any negative first page becomes -1: -5 gives -1, while 0 and above pass unchanged.
    dc.dcFirstPage = pg->pgFirstPage < 0 ? -1 : pg->pgFirstPage;
    dc.dcLastPage = pg->pgLastPage;
    dc.dcDrawHeadersFooters = 1;
    // Headers and footers are drawn as the page they belong to ends, on the
    // pages that carry something, or as it starts, on every page.
    dc.dcDrawExternalItemsAtPageEnd = pg->pgHeadersOnMarkedPagesOnly;
    // Must come before psSetupSheets, which is given both flags.
    hasHeadersFooters(&dc.dcDocHasPageHeaders, &dc.dcDocHasPageFooters, &bd->bdItem);
    docPsSetDrawingCallbacks(&dc);

    // The document's own title wins; the caller's is used only when that is empty, and a null one
    // becomes an empty string.
    std::string shownTitle = bd->bdProperties.dpTitle.empty() ? std::string(title ? title : "")
                                                              : bd->bdProperties.dpTitle;
    // The sheets are set up from the first section's geometry, or from the document's when there
    // are no sections; docPsStartPage later sets up the sheets for each page's own geometry.
    const PageGeometry* dg = &bd->bdProperties.dpGeometry;
    if (!bd->bdItem.biChildren.empty())
        dg = &bd->bdItem.biChildren[0]->biSectProperties->spGeometry;
    // Stays -1 until the pages are drawn, so each break reports failure and still passes through
    // the clean-up below the loop.
    int rval = -1;
    do
    {
        if (psSetupSheets(&dpp.dppState, dg, pg, dc.dcDocHasPageHeaders, dc.dcDocHasPageFooters))
        {
            APP_LOG_FAIL();
            break;
        }
        // Has to run before the header is written, because header, embedding and font definitions
        // all take the face list it fills.
        if (docPsListDocumentFonts(&dpp))
        {
            APP_LOG_FAIL();
            break;
        }
        psDocumentHeader(&dpp.dppState, &dpp.dppFaces,
                         shownTitle.empty() ? nullptr : shownTitle.c_str(), applicationName,
                         applicationReference);
        writeProlog(&dpp);
        if (psEmbedFonts(&dpp.dppState, &dpp.dppFaces))
            APP_LOG_FAIL(); // the faces are still defined by name
        psDefineFonts(&dpp.dppState, &dpp.dppFaces, 0);
        wmfWriteProcSet(sos);
        docPsWriteShapeProcedures(sos);
        sioOutputPrintf(sos, "%%%%EndProlog\n");

        sioOutputPrintf(sos, "%%%%BeginSetup\n");
        if (dpp.dppCidFont >= 0 && psCidDefineFonts(&dpp.dppState, dpp.dppCidFonts))
        {
            // The text prints without the characters the faces cannot show.
            int cidFont = dpp.dppCidFont;
            APP_LOG(cidFont);
            dpp.dppCidFont = -1;
        }
        if (hasInformation(&bd->bdProperties, shownTitle))
            writeDocumentInformation(sos, &bd->bdProperties, shownTitle, applicationName,
                                     applicationReference);
        sioOutputPrintf(sos, "%%%%EndSetup\n");

        if (pg->pgPrintBookletOrder)
            APP_LOG(pg->pgPrintBookletOrder);
        if (docDrawDocumentPages(bd, &dpp, &dc))
        {
            int firstPage = pg->pgFirstPage < 0 ? 0 : pg->pgFirstPage;
            APP_LOG(firstPage);
            break;
        }
        if (dpp.dppDroppedCharacters > 0)
            APP_LOG(dpp.dppDroppedCharacters);
        // The writes above are not checked one by one; an error the stream recorded during any of
        // them turns the result into -1 here.
        rval = sos->sosError ? -1 : 0;
    } while (0);
    // Reached after success and failure alike: the document outlives this run, so its header and
    // footer items are reset before it is handed back.
    docResetExternalItemPages(bd);
    docPsPrinterClean(&dpp);
    return rval;
}
