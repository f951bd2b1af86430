// Where text may go on a page: the text area of a page for the tree an item
// lies in, the horizontal extent of a paragraph in it, and keeping the lower
// of two page positions.
#pragma once

#include "Scrivel/docBuf.h"

// The footnotes reserved at the foot of a page.
struct NotesReservation
{
    int nrDfFirstFootnote; // the first footnote's index; -1: none
    int nrFootnoteCount;
    int nrFootnoteSectBi; // unused by the frame; kept for the layout
    int nrSepHeight; // the separator's height
    int nrFootnoteHeight; // the notes' total height
};

void notesReservationInit(NotesReservation* nr);

struct PageFrame
{
    int bfX0Twips, bfX1Twips; // left and right edges of the text area
    int bfMarginX0Twips; // the left margin of the page, whatever column the frame is
    int bfY0Twips, bfY1Twips; // top and bottom of the text area
    int bfLowestTwips; // lowest y used on the page so far
    int bfWidthTwips;
    int bfFootnotesPlaced;
    NotesReservation bfNotesReservation;
    // The columns of page bfBalancePage end at bfBalanceY1, where they come
    // out even; -1: no page is balanced. Kept when the frame moves on.
    int bfBalancePage;
    int bfBalanceY1;
};

void pageFrameInit(PageFrame* bf);

struct ParaGeometry
{
    int pgLeftEdgeTwips; // of the column, or of the cell's content
    int pgTextStartTwips; // left edge + left indent
    int pgFirstLineStartTwips; // text start + first-line indent
    int pgRightEdgeTwips; // of the column, or of the cell's content
    int pgRightLimitTwips; // right edge - right indent
    int pgBottomLimitTwips; // frame bottom less the reserved notes
    int pgRowLimitTwips; // the bottom limit, or an exact-height row's bottom
    int pgHookValues[2]; // left for the geometry hook; 0
    int pgFrameHeightTwips;
    int pgRowHeightLimitTwips; // the exact height of the row, or -1
    int pgMayContinue; // a line that does not fit goes on to the next page
    Rect pgFrameRect;
    int pgMarginX0Twips; // the left margin of the page
    // A band the line's text skips (a shape it wraps around on both sides):
    // words that would reach into it go on after it; none when x1 <= x0.
    int pgHoleX0Twips, pgHoleX1Twips;
};

// The room a row leaves around each of its cells (trspd): side 0 left,
// 1 right, 2 top, 3 bottom; only spacing given in twips counts.
int docRowCellSpacing(const RowProperties* rp, int side);
// The left edge of a cell of a row standing in a width (of the text area),
// from the left of that width: the right edge of the cell before it; the
// first cell starts after the room the row leaves empty before it (trwWidthB,
// in twips or percent). A centred or right-aligned row moves as a whole.
int docRowCellLeft(const RowProperties* rp, int col, int wide);
// The right edge of the cell at col (which must exist), likewise.
int docRowCellRight(const RowProperties* rp, int col, int wide);

// Whether the endnotes of a body section follow its text (all sections', or
// this one's), rather than the document's.
bool docSectEndnotesFollow(const DocBuffer* bd, const DocTreeItem* sectBi);
// The room the gutter takes above the top margin (and the header) of a page
// (from 0) when it lies at the top of that page, else 0. The headers' reserved
// extents leave it out: it is added for each page.
int docPageGutterAtTop(const PageGeometry* dg, const DocumentProperties* dp, int page);
// The left and right margins of a page (from 0) of a section's geometry: the
// gutter on the inner side unless it lies at the top, and with mirrored
// margins the inner and outer margins change sides on even pages.
void docPageMargins(int* left, int* right, const PageGeometry* dg, const DocumentProperties* dp,
                    int page);
// The text columns of a body section (1 for any other tree).
int docSectColumnCount(const DocTreeItem* sectBi);
// The edges of a column of a section's text area from left to right.
void docSectColumnEdges(int* x0, int* x1, const SectProperties* sp, int left, int right,
                        int column);

// The frame of the page part the item lies in: of its column in the body.
void docPageFrameForItem(PageFrame* bf, DocTreeItem* bi, DocBuffer* bd, int page, int column);
// The geometry of a paragraph in a frame; -1 for both limits: none.
void docParaGeometry(ParaGeometry* pg, const PageFrame* bf, int rowLimit, int rowHeightLimit,
                     const DocTreeItem* paraBi);
// low becomes other when other lies later.
void docLayoutPushPosition(PagePosition* low, const PagePosition* other);
void docLayoutPushPositionShifted(PagePosition* low, const PagePosition* other, int pageShift,
                                  int yShift);
