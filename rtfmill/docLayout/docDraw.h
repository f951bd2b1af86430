// Drawing a laid-out document: the walk over the tree in document order that
// tells a back end, through the callbacks of a DrawingContext, what to draw
// on which page. Drawing itself writes nothing.
#pragma once

#include "docLayout/docLayout.h"
#include "appUtil/utilTextAttribute.h"

struct DrawingContext;

// Where the walk for the shapes on a page starts among the children of an
// item: those before it ended on pages already drawn. Children that start
// in page order let the walk end at the first one that starts on a later page.
struct DrawShapeWalk
{
    const DocTreeItem* dswParent;
    int dswPage;
    size_t dswFrom;
    int dswInPageOrder;
};

struct DrawingContext
{
    int dcCurrentFontValid;
    TextAttribute dcCurrentTextAttribute;
    int dcCurrentColorValid;
    RGBColor dcCurrentColor;
    const PostScriptFontList* dcPostScriptFontList;
    DrawingData* dcDrawingData;
    void* dcLayoutHookData;
    DocBuffer* dcDocument;
    const Rect* dcClipRect;          // pixels; NULL: draw everything
    const DocSelection* dcSelection; // NULL: draw everything
    int dcFirstPage;
    int dcLastPage;
    int dcDrawHeadersFooters;
    int dcDrawExternalItemsAtPageEnd;
    int dcDocHasPageHeaders;
    int dcDocHasPageFooters;
    int dcDrawTableGrid;
    DrawShapeWalk dcShapeWalk[DOClevTEXT + 1]; // by level of the item walked

    int (*dcSetColorRgb)(DrawingContext* dc, void* through, int r, int g, int b);
    int (*dcSetFont)(DrawingContext* dc, void* through, int fontArgument, const TextAttribute* ta);
    int (*dcDrawShape)(const Rect* twipsRect, int page, const void* shape, DrawingContext* dc,
                       void* through);
    int (*dcDrawTextLine)(DocTreeItem* para, int line, const ParaGeometry* pg, void* through,
                          DrawingContext* dc, int pageShift, int yShift);
    int (*dcParaTopBorder)(const BorderProperties* bp, const BorderProperties* left,
                           const BorderProperties* right, const ParaGeometry* pg,
                           const PagePosition* lp, void* through, DrawingContext* dc);
    int (*dcParaBottomBorder)(const BorderProperties* bp, const BorderProperties* left,
                              const BorderProperties* right, const ParaGeometry* pg,
                              const PagePosition* lp, void* through, DrawingContext* dc);
    int (*dcParaLeftBorder)(const BorderProperties* bp, const BorderProperties* top,
                            const BorderProperties* bottom, const ParaGeometry* pg,
                            const PagePosition* top_, const PagePosition* bottom_, void* through,
                            DrawingContext* dc);
    int (*dcParaRightBorder)(const BorderProperties* bp, const BorderProperties* top,
                             const BorderProperties* bottom, const ParaGeometry* pg,
                             const PagePosition* top_, const PagePosition* bottom_, void* through,
                             DrawingContext* dc);
    int (*dcParaShading)(const ParaProperties* pp, const BorderProperties* top, void* through,
                         DrawingContext* dc, const ParaGeometry* pg, const PagePosition* top_,
                         const PagePosition* bottom_);
    int (*dcCellTopBorder)(const BorderProperties* bp, const BorderProperties* left,
                           const BorderProperties* right, int asGrid, int x0, int x1, void* through,
                           DrawingContext* dc, const PagePosition* top);
    int (*dcCellBottomBorder)(const BorderProperties* bp, const BorderProperties* left,
                              const BorderProperties* right, int asGrid, int x0, int x1,
                              void* through, DrawingContext* dc, const PagePosition* bottom);
    int (*dcCellLeftBorder)(const BorderProperties* bp, const BorderProperties* top,
                            const BorderProperties* bottom, int asGrid, void* through,
                            DrawingContext* dc, int x0, const PagePosition* top_,
                            const PagePosition* bottom_);
    int (*dcCellRightBorder)(const BorderProperties* bp, const BorderProperties* top,
                             const BorderProperties* bottom, int asGrid, void* through,
                             DrawingContext* dc, int x1, const PagePosition* top_,
                             const PagePosition* bottom_);
    int (*dcCellShading)(const CellProperties* cp, const BorderProperties* top,
                         const BorderProperties* left, const BorderProperties* right, void* through,
                         DrawingContext* dc, int x0, int x1, const PagePosition* top_,
                         const PagePosition* bottom_);
    int (*dcFinishPage)(void* through, DrawingContext* dc, DocTreeItem* sect, int page, int asLast);
    int (*dcStartPage)(void* through, const PageGeometry* dg, DrawingContext* dc, int page);
    LayoutGeometryHook dcGeometryHook;
    int dcEndnotesContinue; // set while a run of endnotes is drawn past its first page
    // While the document's pages are drawn: the footnotes that each page
    // refers to, as numbers in the document's notes; NULL: look through all.
    const std::vector<std::vector<int>>* dcFootnotesByPage;
};

void docInitDrawingContext(DrawingContext* dc);

// Draws an item and what it holds; the printer calls it with the body root
// after starting the first page, and finishes the last page itself.
int docDrawItem(DocTreeItem* bi, void* through, DrawingContext* dc);
int docDrawToNextPage(DocTreeItem* prevBi, DrawingContext* dc, PagePosition* lp,
                      DocTreeItem* nextBi, void* through);
int docDrawParagraph(DrawingContext* dc, DocTreeItem* para, void* through, int pageShift,
                     int yShift, PagePosition* lpHere);
int docDrawPageHeader(DocTreeItem* sect, void* through, DrawingContext* dc, int page);
int docDrawPageFooter(DocTreeItem* sect, void* through, DrawingContext* dc, int page);
// The header and the footer of a body section's page, when drawing leaves
// them to the end of the page (dcDrawExternalItemsAtPageEnd); 0 or -1.
int docDrawPageHeaderFooter(DocTreeItem* sect, void* through, DrawingContext* dc, int page);

struct DocShape;

// Draws a shape in its rectangle (twips) on a page: a group child by child,
// each in its place mapped from the group's own coordinates (a flipped group
// mirrors its children: their rectangles come reversed); any other shape
// through dcDrawShape, which applies the shape's own rotation and flips
// (docShapeAffine), then the text of its text box. 0, or -1 when a shape
// failed (the others are drawn all the same).
int docDrawShapeItem(const Rect* rect, int page, const DocShape* ds, DrawingContext* dc,
                     void* through);
// A rectangle in twips on a page as pixels of the drawing data.
void docShapeRectPixels(Rect* pixels, const DrawingContext* dc, const Rect* twips, int page);
// The fill (line) colour of a shape sent to the back end: *drawn 1 when the
// shape has a fill (a line); -1 for a fill other than solid or shaded (a line
// other than solid), which the back end cannot show.
int docDrawShapeSetFill(int* drawn, const DocShape* ds, DrawingContext* dc, void* through);
int docDrawShapeSetLine(int* drawn, const DocShape* ds, DrawingContext* dc, void* through);

// The utilities the back end uses.
void docDrawSetColorRgb(DrawingContext* dc, void* through, int r, int g, int b);
void docDrawSetColorNumber(DrawingContext* dc, void* through, int colorNumber);
void docDrawSetFont(DrawingContext* dc, void* through, int fontArgument, const TextAttribute* ta);
// From particule part, the run of text particules with the same attribute
// (one at a time for a justified paragraph or when asked): its length
// without trailing spaces, its particule count and its attribute; 0.
int docDrawTextSpan(int* length, int* count, TextAttribute* ta, const DocBuffer* bd,
                    const DocTreeItem* para, int part, int available, int oneAtATime);

// Draws the whole body: starts page 0, walks the tree and finishes the last
// page; 0 or -1.
int docDrawDocumentPages(DocBuffer* bd, void* through, DrawingContext* dc);
