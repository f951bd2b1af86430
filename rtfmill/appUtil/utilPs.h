// The PostScript writer: the state of one PostScript program (pages, sheets,
// the page transform, an open link), its structuring comments, the prolog
// pieces, fonts and encodings, strings, colours, rectangles and pdfmarks; and
// the list of PostScript faces that a document or a picture uses.
#pragma once

#include "appUtil/psAfm.h"
#include "appUtil/psPrintGeometry.h"
#include "appUtil/sioGeneral.h"
#include "appUtil/utilGeometry.h"
#include "appUtil/utilTextAttribute.h"

struct UtilTree;

struct PrintingState
{
    SioOutputStream* psOutput;
    int psLastPageMarked;  // the last page (counted as printed) drawn on
    int psLastSheetMarked; // the last sheet drawn on
    int psPagesPrinted;
    int psSheetsPrinted;
    int psSheetsStarted;
    PrintGeometry psPrintGeometry;
    NupSchedule psNupSchedule;
    int psRotateSheets;
    AffineTransform psCurrentTransform;
    const char* psOrientation;
    Rect psSheetBBox; // points
    int psHasHeaders, psHasFooters; // of the document, for the bounding boxes
    int psInsideLink;
    int psLinkParticuleCount;
    int psLinkX0;
    const char* psLinkFile; // borrowed
    int psLinkFileSize;
    const char* psLinkMark; // borrowed, or psLinkMarkCopy
    int psLinkMarkSize;
    char* psLinkMarkCopy; // owned: a note name made while a line was drawn
    int psUsePostScriptFilters;
    int psUseIndexedImages;
};

struct FaceReference
{
    short frFontNumber;
    int frFlags; // bit 0 bold, bit 1 italic
    char frKey[28];
    int frEncoding; // encoding row, -1 none
    int frUsed;
};

struct PostScriptFace
{
    const AfmFontInfo* psfFontInfo;
    unsigned char psfEncodingUsed[ENCODINGps_COUNT];
    FaceReference* psfReferences;
    int psfReferenceCount;
    int psfDefine;
    int psfEmbed; // 0 unresolved, -1 no file, 1 PFA, 2 PFB, 3 TrueType, 4 installed TrueType
    char* psfFontFileName;
    int psfFileNameLength;
    int psfFontIndex; // of an installed TrueType face in its file
    // Glyphs shown by name (outside the encodings), one byte per glyph of the
    // font; owned, NULL none.
    unsigned char* psfGlyphsShown;
};

struct PostScriptTypefaceList
{
    UtilTree* pstlFaceTree; // PostScript name -> PostScriptFace
    int pstlEncodingUsed[ENCODINGps_COUNT];
    const char* pstlFontDirectory; // NULL: nothing is embedded
};

#define PSembedUNRESOLVED 0
#define PSembedNONE (-1)
#define PSembedPFA 1
#define PSembedPFB 2
#define PSembedTTF 3
// A face of an installed TrueType font: the glyphs the document shows, as a
// Type 42 font.
#define PSembedTTF_SUBSET 4

void psInit(PrintingState* ps);
void psClean(PrintingState* ps);

int psSetupSheets(PrintingState* ps, const PageGeometry* dg, const PrintGeometry* pg,
                  int hasHeaders, int hasFooters);
void psSetupSectionSheets(PrintingState* ps, const PageGeometry* dg);

void psDocumentHeader(PrintingState* ps, const PostScriptTypefaceList* pstl, const char* title,
                      const char* creatorName, const char* creatorReference);
void psWrapComment(SioOutputStream* sos, const char* keyword, const char* text);
void psDocumentFontComments(const PostScriptTypefaceList* pstl, SioOutputStream* sos);

void psStartPage(PrintingState* ps, int documentPage);
void psEndPage(PrintingState* ps, int documentPage, int lastPage);
void psSkipPage(PrintingState* ps, int documentPage, int lastPage);

void psWriteStringBody(SioOutputStream* sos, const unsigned char* bytes, int length);
void psWriteString(SioOutputStream* sos, const unsigned char* bytes, int length);
void psShowAt(PrintingState* ps, const unsigned char* bytes, int length, int x, int y);
void psSelectFont(PrintingState* ps, const char* prefix, const TextAttribute* ta);
void psSetRgbColor(PrintingState* ps, double r, double g, double b);
void psRectFill(PrintingState* ps, int x, int y, int wide, int high);
void psWriteMatrix(SioOutputStream* sos, const AffineTransform* at);

void psDefineEncoding(SioOutputStream* sos, const char* vectorName, const char* const* glyphNames);
int psDefineFonts(PrintingState* ps, const PostScriptTypefaceList* pstl, int all);
int psEmbedFonts(PrintingState* ps, const PostScriptTypefaceList* pstl);
void psResolveFontFile(PostScriptFace* psf, const char* fontDirectory);

void psWriteProcedureLines(SioOutputStream* sos, const char* const* lines, int count);
void psWritePdfmarkEmulation(SioOutputStream* sos);
void psWriteRectfillEmulation(SioOutputStream* sos);
void psWriteSelectfontEmulation(SioOutputStream* sos);
void psWriteEpsfProcedures(SioOutputStream* sos);

void psBeginEpsf(PrintingState* ps, int x, int y, double xScale, double yScale, int llx, int lly,
                 int urx, int ury, const char* title);
void psEndEpsf(PrintingState* ps);
void psEpsHeaderComments(SioOutputStream* sos, const char* creator, const char* title, int wide,
                         int high);

void psDestination(PrintingState* ps, int y, const char* name, int length);
// Opens a link; the mark is copied when ownMark is set (a note name made on
// the fly), else borrowed like the file part.
int psStartLink(PrintingState* ps, const char* file, int fileSize, const char* mark, int markSize,
                int ownMark);
void psLinkAnnotation(PrintingState* ps, int x, int wide, int y, int high);
void psEndLink(PrintingState* ps);

void psFaceListInit(PostScriptTypefaceList* pstl);
void psFaceListClean(PostScriptTypefaceList* pstl);
int psAddFaceUse(PostScriptTypefaceList* pstl, int encoding, const AfmFontInfo* afi,
                 const TextAttribute* ta, const char* prefix, int used);
// Notes a glyph of a face of the list (added before) that is shown by its
// name: an embedded subset of the face holds it. 0 or -1.
int psNoteGlyphShown(PostScriptTypefaceList* pstl, const AfmFontInfo* afi, int glyph);
