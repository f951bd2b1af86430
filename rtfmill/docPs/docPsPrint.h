// Printing a laid-out document as PostScript: the document's faces, its
// header comments and prolog, and the drawing callbacks that turn what the
// drawing walk asks for into PostScript operators; pictures, shapes and tab
// leaders. Coordinates are page twips with y growing downwards.
#pragma once

#include "docLayout/docDraw.h"

#include "appUtil/psPrintGeometry.h"
#include "appUtil/utilPs.h"

#include <string>
#include <unordered_map>

struct PsCidFontSet;
struct DocShape;

// The face and encoding text of one font, weight and slant prints with.
struct DocPsFace
{
    const AfmFontInfo* dpfFontInfo; // NULL: the catalog has no face
    int dpfEncoding;                // encoding row, -1 the font's own
    bool dpfShowsAscii;             // every printable ASCII character (! to ~)
    bool dpfAsciiAsIs;              // and the space, each by its own code
};

// The state of one print run; the drawing callbacks get it as their
// "through" argument. The printing state comes first.
struct DocPsPrinter
{
    PrintingState dppState;
    DocBuffer* dppDocument;
    const PostScriptFontList* dppFontList;
    PostScriptTypefaceList dppFaces;
    int dppOmitBlankPages;
    int dppOmitUnmarkedPages;
    // Text the faces' encodings cannot show goes through a CID-keyed font.
    PsCidFontSet* dppCidFonts;
    int dppUsesCjkFont; // 0: what no face shows is never set in the CJK font
    int dppCidFont;             // -1: no CID font could be noted
    int dppCidSizeSelected;     // the size the CID font is selected at, -1 none
    int dppCidFontSelected;     // which CID font is selected then
    long dppDroppedCharacters;  // characters neither a face nor a CID font shows
    std::unordered_map<int, DocPsFace> dppFaceCache; // by font number and flags
    int dppLastFaceKey;                              // the face asked for last
    const DocPsFace* dppLastFace;                    // (NULL: none yet)
    // The target of an open link (the printing state borrows these).
    std::string dppLinkFile, dppLinkMark;
};

void docPsPrinterInit(DocPsPrinter* dpp);
void docPsPrinterClean(DocPsPrinter* dpp);

// Prints the laid-out document onto the stream; 0, or -1 with what was
// written so far left in the stream.
int docPsEmitDocument(SioOutputStream* sos, const char* title, const char* applicationName,
                      const char* applicationReference, const char* fontDirectory,
                      DrawingData* dd, DocBuffer* bd, const PrintGeometry* pg);

// ---- the document's faces (docPsListFonts)

// The face of a text attribute: the one the layout measured its text with,
// with the encoding of the document font's character set; cached per font.
const DocPsFace* docPsFaceOfAttribute(DocPsPrinter* dpp, const TextAttribute* ta);
// The TrueType file (and *index in it) that text of an attribute no face
// shows prints in: the installed CJK face the document font names (its bold
// face for bold text when it has one: then *boldFace is set), a Hei font for
// a Hei document font when one is installed, else the Song one. NULL when no
// CJK font is installed.
const char* docPsCjkFontFile(const DocPsPrinter* dpp, const TextAttribute* ta, int* index,
                             bool* boldFace = nullptr);
// The byte that shows a character in the face's encoding, or -1.
int docPsCharacterCode(const AfmFontInfo* afi, int encoding, unsigned c);
// How the face shows a character: its byte in the encoding (0 to 255),
// DOCpsBY_NAME with the glyph's index for a glyph outside the encoding,
// DOCpsCONTROL for a control character (nothing to show), -1 not at all.
#define DOCpsBY_NAME (-3)
#define DOCpsCONTROL (-2)
int docPsCharacterShown(const AfmFontInfo* afi, int encoding, unsigned c, int* glyph);
// Every face the document's text and pictures use goes into the face list;
// text the faces cannot show is noted with the CID fonts. 0 or -1.
int docPsListDocumentFonts(DocPsPrinter* dpp);
int docPsListParagraphFonts(DocPsPrinter* dpp, DocTreeItem* para);
int docPsListShapeFonts(DocPsPrinter* dpp, const DocShape* ds);
int docPsListPictureFonts(PostScriptTypefaceList* pstl, const InsertedObject* io,
                          const PostScriptFontList* psfl, const char* prefix);

// ---- the callbacks (docPsPrint, docPsPrintText, docPsPrintBorders)

void docPsSetDrawingCallbacks(DrawingContext* dc);
int docPsSetColorRgb(DrawingContext* dc, void* through, int r, int g, int b);
int docPsSetFont(DrawingContext* dc, void* through, int fontArgument, const TextAttribute* ta);
int docPsStartPage(void* through, const PageGeometry* dg, DrawingContext* dc, int page);
int docPsFinishPage(void* through, DrawingContext* dc, DocTreeItem* sect, int page, int asLast);
int docPsDrawTextLine(DocTreeItem* para, int line, const ParaGeometry* pg, void* through,
                      DrawingContext* dc, int pageShift, int yShift);
// Shows UTF-8 text of an attribute from x on the baseline y: the pieces the
// face shows in its encoding, the others through the CID font; the
// punctuation Chinese text shares with Latin text as `punctuation` sets it
// (docLayoutPunctuationAt; -1: as text of the attribute that follows no
// Chinese). 0 or -1.
int docPsShowText(DocPsPrinter* dpp, DrawingContext* dc, const TextAttribute* ta,
                  const char* utf8, int length, int x, int y, int punctuation = -1);

int docPsParaTopBorder(const BorderProperties* bp, const BorderProperties* left,
                       const BorderProperties* right, const ParaGeometry* pg,
                       const PagePosition* lp, void* through, DrawingContext* dc);
int docPsParaBottomBorder(const BorderProperties* bp, const BorderProperties* left,
                          const BorderProperties* right, const ParaGeometry* pg,
                          const PagePosition* lp, void* through, DrawingContext* dc);
int docPsParaLeftBorder(const BorderProperties* bp, const BorderProperties* top,
                        const BorderProperties* bottom, const ParaGeometry* pg,
                        const PagePosition* top_, const PagePosition* bottom_, void* through,
                        DrawingContext* dc);
int docPsParaRightBorder(const BorderProperties* bp, const BorderProperties* top,
                         const BorderProperties* bottom, const ParaGeometry* pg,
                         const PagePosition* top_, const PagePosition* bottom_, void* through,
                         DrawingContext* dc);
int docPsParaShading(const ParaProperties* pp, const BorderProperties* top, void* through,
                     DrawingContext* dc, const ParaGeometry* pg, const PagePosition* top_,
                     const PagePosition* bottom_);
int docPsCellHorizontalBorder(const BorderProperties* bp, const BorderProperties* left,
                              const BorderProperties* right, int asGrid, int x0, int x1,
                              void* through, DrawingContext* dc, const PagePosition* lp);
int docPsCellLeftBorder(const BorderProperties* bp, const BorderProperties* top,
                        const BorderProperties* bottom, int asGrid, void* through,
                        DrawingContext* dc, int x0, const PagePosition* top_,
                        const PagePosition* bottom_);
int docPsCellRightBorder(const BorderProperties* bp, const BorderProperties* top,
                         const BorderProperties* bottom, int asGrid, void* through,
                         DrawingContext* dc, int x1, const PagePosition* top_,
                         const PagePosition* bottom_);
int docPsCellShading(const CellProperties* cp, const BorderProperties* top,
                     const BorderProperties* left, const BorderProperties* right, void* through,
                     DrawingContext* dc, int x0, int x1, const PagePosition* top_,
                     const PagePosition* bottom_);
// A filled rectangle of a shading's solid colour (nothing for a pattern or no
// colour); the context forgets its colour afterwards.
void docPsFillShading(DocPsPrinter* dpp, DrawingContext* dc, const ShadingProperties* sp, int x0,
                      int y0, int x1, int y1);

// ---- pictures, shapes and tab leaders (docPsPrintImage, docPsPrintShapes, docPsPrintTabs)

// 1 when the object was drawn or replaced by its frame, 0 for a kind that
// cannot be printed, -1 on a failure that stops printing.
int docPsDrawObject(DocPsPrinter* dpp, DrawingContext* dc, int xShift, int yShift,
                    InsertedObject* io, const ParticuleData* pd, int baseline);
// The size of a picture on the page in twips, scales applied.
void docPsPictureSize(int* wide, int* high, const InsertedObject* io);
int docPsDrawPicture(DocPsPrinter* dpp, const InsertedObject* io, int x, int y);
int docPsDrawBitmapObject(DocPsPrinter* dpp, const InsertedObject* io, const BitmapLayout* bd,
                          const unsigned char* buffer, int x, int y);
// An EPS picture with its bounding box at the object's place (x, y: its
// lower left corner on the page); 0 or -1.
int docPsDrawEpsObject(DocPsPrinter* dpp, const InsertedObject* io, int x, int y);
void docPsDrawObjectFrame(DocPsPrinter* dpp, DrawingContext* dc, int xShift, int yShift,
                          const InsertedObject* io, const ParticuleData* pd, int baseline);
// Decodes a JPEG or PNG picture, or the single bitmap of a metafile (any
// metafile drawn as a bitmap when asked), into the object's bitmap once; 0
// with a bitmap, 1 for a metafile that is no single bitmap, -1 when the
// picture does not decode.
int docPsObjectBitmap(InsertedObject* io, int renderMetafiles);

int docPsDrawShape(const Rect* twipsRect, int page, const void* shape, DrawingContext* dc,
                   void* through);
void docPsWriteShapeProcedures(SioOutputStream* sos);

int docPsDrawTabLeader(DocPsPrinter* dpp, DrawingContext* dc, int xShift, int yShift,
                       const DocTreeItem* para, int part, const ParticuleData* pd, int baseline,
                       int sizeTwips);
void docPsWriteTabLeaderProcedures(SioOutputStream* sos);
