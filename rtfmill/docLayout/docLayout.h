// Page layout: the layout job that walks a document tree and gives every item
// its place on the pages, the page frame and paragraph geometry, the line
// layout and the placement of lines, rows, notes, headers and footers.
// Lengths are twips. Layout is not re-entrant: it shares scratch buffers.
#pragma once

#include "Scrivel/docBuf.h"
#include "Scrivel/docPageFrame.h"
#include "appUtil/psAfm.h"
#include "appUtil/utilGeometry.h"
#include "appUtil/utilPsFontFamily.h"

class DocLayoutKeptLines;

// What layout and drawing share with the printer: the magnification and page
// step of a screen view (both 0 on paper), the sheet, paper and body
// rectangles in pixels, the fonts that text is measured with, and where the
// layout keeps the lines' positions for a single drawing (or null).
struct DrawingData
{
    double ddMagnification;
    int ddPageStepPixels;
    Rect ddSheetRect;
    Rect ddPaperRect;
    Rect ddBodyRect;
    int ddBottomMarginPixels;
    int ddPageGapPixels; // between two pages
    const PostScriptFontList* ddFontList;
    DocLayoutKeptLines* ddKeptLines;
};

void drawingDataInit(DrawingData* dd);
// The page rectangles, in pixels of the magnification, of a page of the
// geometry; the page step is the page's height and the gap. Printing works
// at magnification 0, so they stay 0 there.
void appDrawingDataSetGeometry(DrawingData* dd, const PageGeometry* dg);

// Per particule of the paragraph being laid out.
struct ParticuleData
{
    int pdX0Twips;
    int pdWidthTwips;
    int pdDecimalWidthTwips;
    int pdVisibleWidthTwips;
    int pdTabKind;
    int pdTabNumber;
    int pdTabPositionTwips;
    const AfmFontInfo* pdFaceInfo;
    int pdJustifyWeight;
    int pdJustifyShift;
};

// The scratch particule data, grown to at least count entries; NULL on failure.
ParticuleData* docLayoutParticuleData(int count);

struct LayoutJob;
struct ParagraphLayoutContext;

typedef int (*LayoutLineHook)(const TextLine* tl, DocTreeItem* para, DocBuffer* bd, int part,
                              int count, DrawingData* dd, void* hookData, ParaGeometry* pg,
                              const ParticuleData* pd);
typedef int (*LayoutRowHook)(DocTreeItem* row, DrawingData* dd, DocBuffer* bd);
typedef int (*LayoutParaStartHook)(DocTreeItem* para, const ParaGeometry* pg, DrawingData* dd,
                                   void* hookData, DocBuffer* bd);
typedef void (*LayoutGeometryHook)(ParaGeometry* pg, DrawingData* dd, DocTreeItem* para);
typedef int (*LayoutStartParagraph)(DocBuffer* bd, DocTreeItem* para, DrawingData* dd);
typedef void (*LayoutParagraphDone)(int* changed, DocTreeItem* para, const PagePosition* lp,
                                    DrawingData* dd, Rect* changedRect);

struct LayoutHooks
{
    LayoutLineHook lhLine;
    LayoutRowHook lhRow;
    LayoutParaStartHook lhParaStart;
    LayoutGeometryHook lhGeometry;
};

struct LayoutJob
{
    Rect* ljChangedRect;
    DrawingData* ljGeometry;
    DocBuffer* ljDocument;
    DocTreeItem* ljChangedItem;
    void* ljHookData;
    PagePosition ljPosition;
    LayoutHooks ljStartHooks;
    LayoutHooks ljReflowHooks;
};

void docLayoutJobInit(LayoutJob* lj);

struct LayoutProgress
{
    int pspPara;
    int pspPart;
    int pspLine;
};

struct ParagraphLayoutPosition
{
    LayoutProgress plpProgress;
    PagePosition plpPosition;
};

struct ParagraphLayoutJob
{
    int pljParaUpto;
    ParagraphLayoutPosition pljPos;
    ParaGeometry pljGeometry;
    ParagraphLayoutPosition pljPos0;
};

void docParagraphLayoutJobInit(ParagraphLayoutJob* plj);
void docParagraphLayoutJobStart(ParagraphLayoutJob* plj, int para, int part, int line, int upto,
                                const PagePosition* lp);

struct ParagraphLayoutContext
{
    Rect* plcChangedRect;
    DrawingData* plcDrawingData;
    DocBuffer* plcDocument;
    void* plcHookData;
    LayoutHooks plcHooks;
    LayoutStartParagraph plcStartParagraph;
    LayoutParagraphDone plcParagraphDone;
    LayoutJob* plcJob; // the job this pass belongs to
};

// ---- positions, frames and geometry (docLayoutUtil)

// low becomes other when other lies later; the column of low stays.
void docLayoutPushPosition(PagePosition* low, const PagePosition* other);
void docLayoutPushPositionShifted(PagePosition* low, const PagePosition* other, int pageShift,
                                  int yShift);
// <0, 0, >0 as a lies before, at or after b (page, then y).
int docComparePagePositions(const PagePosition* a, const PagePosition* b);
// Whether a lies in a column before that of b: on an earlier page, or in an
// earlier column of the same page.
bool docLayoutEarlierColumn(const PagePosition* a, const PagePosition* b);
int docPositionPixelY(const PagePosition* lp, const DrawingData* dd);
// How many pen widths a border of a style is across: a line of more than one
// stroke is a pen wide for each stroke and each gap between them.
int docBorderPenWidths(int style);
// The room a border takes across its line in twips: 0 when it draws nothing.
int docBorderThickness(const BorderProperties* bp);
// A paragraph's geometry in its frame, its text kept inside its left and
// right borders and their spacing.
void docLayoutParaGeometry(ParaGeometry* pg, const PageFrame* bf, int rowLimit, int rowHeightLimit,
                           const DocTreeItem* para);
// The header (footer) tree a section shows on a page, when it has one.
ExternalItem* docLayoutHeaderFooterOnPage(DocTreeItem* sect, const DocBuffer* bd, int page,
                                          int footer);

// The layout values of items: the top and bottom insets of every item; a
// paragraph's ascent, descent (<= 0), leading and whether it draws its top
// and bottom border.
#define LAYOUT_TOP_INSET(bi) ((bi)->biLayoutValues[0])
#define LAYOUT_BOTTOM_INSET(bi) ((bi)->biLayoutValues[1])
#define PARA_ASCENT(bi) ((bi)->biParaLayoutValues[0])
#define PARA_DESCENT(bi) ((bi)->biParaLayoutValues[1])
#define PARA_LEADING(bi) ((bi)->biParaLayoutValues[2])
#define PARA_DRAWS_TOP_BORDER(bi) ((bi)->biParaLayoutValues[3])
#define PARA_DRAWS_BOTTOM_BORDER(bi) ((bi)->biParaLayoutValues[4])
// A row's lowest cell bottom, and where a repeated header row stands above it.
#define ROW_BELOW_ALL_CELLS(bi) ((bi)->biRowHeaderPositions[0])
#define ROW_ABOVE_HEADER(bi) ((bi)->biRowHeaderPositions[1])

// ---- the layout job (docLayout, docLayoutSect)

void docLayoutStartPosition(PagePosition* lp, const DocTreeItem* bi);
int docLayoutItemAndParents(DocTreeItem* bi, LayoutJob* lj);
int docLayoutItemImplementation(DocTreeItem* bi, PageFrame* bf, LayoutJob* lj);
int docAdjustParentLayout(DocTreeItem* bi, PageFrame* bf, LayoutJob* lj);
int docLayoutDocumentItem(LayoutJob* lj, DocTreeItem* docBi, PageFrame* bf);
int docLayoutSection(DocTreeItem* sectBi, PageFrame* bf, LayoutJob* lj);
int docLayoutSectStart(DocTreeItem* sectBi, PageFrame* bf, LayoutJob* lj);
void docLayoutSectFirstPage(DocTreeItem* bi, DocBuffer* bd, PagePosition* lp, PageFrame* bf);
void docLayoutToNextPage(DocTreeItem* bi, DocBuffer* bd, PagePosition* lp, PageFrame* bf);
// On to the top of the next column of the item's section on the same page, or
// to the next page after the last column. The footnotes reserved on the page
// stay reserved in the next column.
void docLayoutToNextColumn(DocTreeItem* bi, DocBuffer* bd, PagePosition* lp, PageFrame* bf);
// Whether docLayoutToNextColumn would stay on the page of lp.
bool docLayoutNextIsColumn(const DocTreeItem* bi, const PagePosition* lp);
// Where the columns of a section begin on the page of lp: where the section
// began when that was on this page, else the top of the frame.
int docLayoutColumnTop(const DocTreeItem* sectBi, const PagePosition* lp, const PageFrame* bf);
int docRelayoutParagraph(LayoutJob* lj, DocTreeItem* paraBi, PageFrame* bf,
                         ParagraphLayoutContext* plc);
int docLayoutFollowingChildren(DocTreeItem* parent, int from, PageFrame* bf, LayoutJob* lj,
                               ParagraphLayoutContext* plc);
void docSetItemBelowPosition(int* changed, DocTreeItem* bi, const PagePosition* lp, DrawingData* dd,
                             Rect* changedRect);
void docSetItemBelowPositionContinue(int* changed, DocTreeItem* bi, const PagePosition* lp,
                                     DrawingData* dd, Rect* changedRect);
int docLayoutMoveParentTop(DocTreeItem* child, DocTreeItem* parent);
// The frame of the page where the job's position lies, holding the room of
// the footnotes that the body above the item refers to on that page; 0 or -1.
int docLayoutStartFrame(PageFrame* bf, DocTreeItem* bi, LayoutJob* lj);
// Records the end of the document in the drawing data's rectangles.
void docLayoutSetDocumentBottom(LayoutJob* lj);
// Lays a body item and what follows it out again from where it starts; 0 or -1.
int docLayoutBodyAgain(DocTreeItem* bodyBi, LayoutJob* lj);
// After the root of a header, footer or note was laid out: the body of its
// section again when the tree's bottom moved; 0 or -1.
int docLayoutAfterExternalItem(DocTreeItem* root, LayoutJob* lj);
void docParaForgetLines(DocTreeItem* paraBi);
void docLayoutContextFromJob(ParagraphLayoutContext* plc, LayoutJob* lj, int reflow);
// Lays the whole body of the document out from page 0; 0 or -1.
int docLayoutDocument(DocBuffer* bd, DrawingData* dd);
// The number of pages the body covers after layout.
int docLayoutPageCount(const DocBuffer* bd);

// ---- metrics and lines (docLayoutLine)

#define LINE_RESULT_PARA_END 0
#define LINE_RESULT_TAB 1
#define LINE_RESULT_FULL 2
#define LINE_RESULT_LINE_BREAK 3
#define LINE_RESULT_PAGE_BREAK 4

int docLayoutStartParagraph(DocBuffer* bd, DocTreeItem* para, DrawingData* dd);
// Whether a paragraph at the top of a column keeps its space before: it
// does where the page was begun on purpose (the first paragraph of its
// section, a page break before it or ending the paragraph before), not where
// the text flowed over from the page before. 1 or 0.
int docParaKeepsSpaceBeforeAtTop(const DocTreeItem* para);
int docLayoutParaFontMetrics(DocBuffer* bd, const PostScriptFontList* psfl, DocTreeItem* para);
int docParaTopInset(const DocTreeItem* para);
int docParaBottomInset(const DocTreeItem* para);
// The room above the lines a body paragraph carries on to a new page: its
// top border is drawn there again, above them. 0 without a top border.
int docParaContinuedTopRoom(const DocTreeItem* para);
int docLayoutTextLine(DocBuffer* bd, TextLine* tl, DocTreeItem* para, int part,
                      const PostScriptFontList* psfl, ParticuleData* pd, const ParaGeometry* pg);
// Fits an object into the paragraph's frame: its used scales become its own,
// lowered (by the same factor, never below 1 percent) when it is wider than
// the room beside the text start or taller than the frame.
void docLayoutScaleObject(InsertedObject* io, const ParaGeometry* pg);
// Splits the text runs of a paragraph where a line may break (after spaces;
// between Chinese characters unless the punctuation forbids it); 0 or -1.
int docLayoutSplitParticules(DocTreeItem* para);
// Whether a line may break between the two code points.
int docLayoutMayBreakBetweenAny(unsigned a, unsigned b);
// Asked for every two letters of a paragraph: between ASCII characters only a
// space followed by something else allows a break.
inline int docLayoutMayBreakBetween(unsigned a, unsigned b)
{
    if (a < 0x80 && b < 0x80)
        return a == ' ' && b != ' ';
    return docLayoutMayBreakBetweenAny(a, b);
}

// ---- paragraphs on pages (docLayoutParagraphs, docLayoutLines)

int docLayoutParagraphRange(ParagraphLayoutContext* plc, DocTreeItem* parent, PageFrame* bf,
                            LayoutJob* lj, ParagraphLayoutJob* plj);
int docLayoutParagraphsInFrame(ParagraphLayoutJob* plj, PageFrame* bf, ParagraphLayoutContext* plc,
                               DocTreeItem* parent, int upto, int rowLimit, int rowHeightLimit);
int docLayoutStartParagraphInFrame(ParagraphLayoutPosition* plp, DocTreeItem* para,
                                   ParagraphLayoutContext* plc, int* needsNewPage, int rowLimit,
                                   int rowHeightLimit, PageFrame* bf, ParaGeometry* pg);
int docLayoutParagraphLines(ParagraphLayoutPosition* plp, PageFrame* bf,
                            ParagraphLayoutContext* plc, DocTreeItem* para, ParaGeometry* pg);
void docLayoutFindStartPoint(LayoutProgress* psp0, const LayoutProgress* psp1, int page,
                             DocTreeItem* parent);
void docCommitNotesReservation(ParaGeometry* pg, PageFrame* bf, const NotesReservation* nr);
void docLayoutCellGeometry(LayoutGeometryHook hook, DocTreeItem* cell, ParaGeometry* pg,
                           int rowLimit, int rowHeightLimit, PageFrame* bf, ParagraphLayoutJob* plj,
                           DrawingData* dd);

// ---- table rows (docLayoutRow)

int docLayoutTableRow(DocTreeItem* row, PageFrame* bf, LayoutJob* lj, ParagraphLayoutContext* plc);
void docRowTopInset(DocTreeItem* row, int atTopOfPage);

// ---- notes, headers and footers (docLayoutNotes, docLayoutExternalItem)

int docLayoutSectHeadersFooters(DocTreeItem* sect, LayoutJob* lj);
int docMeasureExternalItem(ExternalItem* ei, const PageGeometry* dg, LayoutJob* lj);
void docResetExternalItemPages(DocBuffer* bd);
int docLayoutExternalItemForPage(ExternalItem* ei, int page, int y0, DocBuffer* bd,
                                 DocTreeItem* bodySect, DrawingData* dd);
int docCollectFootnotes(NotesReservation* nr, int page, int column, DocBuffer* bd,
                        DocTreeItem* para, int fromPart, int uptoPart);
// Takes the footnotes of particules [fromPart, uptoPart) of a paragraph out
// of a reservation they were collected into: their line is laid out again.
// 0 or -1.
int docWithdrawFootnotes(NotesReservation* nr, DocBuffer* bd, DocTreeItem* para, int fromPart,
                         int uptoPart);
int docLayoutFootnotesOnPage(PagePosition* lpOut, PageFrame* bf, int belowText,
                             const PagePosition* lp, LayoutJob* lj);
int docLayoutEndnotes(int sectNumber, PageFrame* bf, LayoutJob* lj);
// The height of the separator above the footnotes of a page.
int docLayoutSeparatorHeight(const DocBuffer* bd);
// Lays the text of a text box out in its rectangle on a page; 0 or -1.
int docLayoutShapeText(DocTreeItem* textRoot, const Rect* rect, int page, DocBuffer* bd,
                       DrawingData* dd);
// Finds the note that each note mark of the body refers to.
void docLayoutMapNoteReferences(DocBuffer* bd);
// The note a particule refers to, or -1.
int docNoteOfParticule(const DocBuffer* bd, const ParaParticule* tp);
// Measures the footnotes with the page of a section; 0 or -1.
int docMeasureFootnotes(DocTreeItem* sect, LayoutJob* lj);
