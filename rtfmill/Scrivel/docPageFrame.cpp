// The text area of a page and the horizontal extent of a paragraph in it.
#include "Scrivel/docPageFrame.h"
#include "Scrivel/docTreeDump.h"

#include "appUtil/appLog.h"

#include <algorithm>

void notesReservationInit(NotesReservation* nr)
{
    *nr = NotesReservation{-1, 0, -1, 0, 0};
}

void pageFrameInit(PageFrame* bf)
{
    *bf = PageFrame{};
    notesReservationInit(&bf->bfNotesReservation);
    bf->bfBalancePage = -1;
}

bool docSectEndnotesFollow(const DocBuffer* bd, const DocTreeItem* sectBi)
{
    return bd->bdProperties.dpEndnotePosition == 0 ||
           (sectBi && sectBi->biSectProperties->spEndnotePosition == 0);
}

int docPageGutterAtTop(const PageGeometry* dg, const DocumentProperties* dp, int page)
{
    if (!dp || !dp->dpGutterAtTop)
        return 0;
    // With mirrored margins the office suite keeps the top gutter on the
    // right-hand pages only (page 0 is one).
    if (dp->dpMirrorMargins && page % 2 == 1)
        return 0;
    return dg->dgGutterTwips;
}

void docPageMargins(int* left, int* right, const PageGeometry* dg, const DocumentProperties* dp,
                    int page)
{
    if (dp && dp->dpGutterAtTop)
    {
        *left = dg->dgLeftMarginTwips;
        *right = dg->dgRightMarginTwips;
        if (dp->dpMirrorMargins && page % 2 == 1)
            std::swap(*left, *right);
        return;
    }
    // Pages count from 0: page 0 is a right-hand page, its inner side left.
    if (dp && dp->dpMirrorMargins && page % 2 == 1)
    {
        *left = dg->dgRightMarginTwips;
        *right = dg->dgLeftMarginTwips + dg->dgGutterTwips;
        return;
    }
    *left = dg->dgLeftMarginTwips + dg->dgGutterTwips;
    *right = dg->dgRightMarginTwips;
}

int docSectColumnCount(const DocTreeItem* sectBi)
{
    if (!sectBi || sectBi->biInExternalItem != DOCinBODY)
        return 1;
    return std::max(sectBi->biSectProperties->spColumnCount, 1);
}

// Columns of their own widths when every column has one.
static bool ownColumnWidths(const SectProperties* sp)
{
    if (static_cast<int>(sp->spColumns.size()) < sp->spColumnCount)
        return false;
    for (int c = 0; c < sp->spColumnCount; c++)
        if (sp->spColumns[c].scWidthTwips <= 0)
            return false;
    return true;
}

void docSectColumnEdges(int* x0, int* x1, const SectProperties* sp, int left, int right,
                        int column)
{
    int count = sp->spColumnCount;
    *x0 = left;
    *x1 = right;
    if (count <= 1)
        return;
    column = std::clamp(column, 0, count - 1);
    if (ownColumnWidths(sp))
    {
        // The widths and gaps share the text width in their proportions:
        // the office suite writes them for the page without its gutter, and
        // reads them back as parts of whatever width the page has.
        long long total = 0, before = 0;
        for (int c = 0; c < count; c++)
        {
            if (c == column)
                before = total;
            total += sp->spColumns[c].scWidthTwips +
                     (c + 1 < count ? std::max(sp->spColumns[c].scSpaceRightTwips, 0) : 0);
        }
        const long long room = right - left;
        *x0 = left + static_cast<int>(before * room / total);
        *x1 = left + static_cast<int>((before + sp->spColumns[column].scWidthTwips) * room / total);
        return;
    }
    int gap = sp->spColumnSpacingTwips;
    int wide = (right - left - (count - 1) * gap) / count;
    if (wide <= 0)
        return; // no room for the columns: the text takes the width
    *x0 = left + column * (wide + gap);
    *x1 = *x0 + wide;
}

void docPageFrameForItem(PageFrame* bf, DocTreeItem* bi, DocBuffer* bd, int page, int column)
{
    DocTreeItem* sectBi = docItemSection(bi);
    if (!sectBi)
    {
        APP_LOG(bi);
        return;
    }
    const PageGeometry* dg = &sectBi->biSectProperties->spGeometry;
    int kind = sectBi->biInExternalItem;
    int left = dg->dgLeftMarginTwips, right = dg->dgRightMarginTwips;
    // A text box has the margins its rectangle gives.
    if (kind != DOCinSHPTXT)
        docPageMargins(&left, &right, dg, &bd->bdProperties, page);
    bf->bfX0Twips = left;
    bf->bfMarginX0Twips = left;
    bf->bfX1Twips = dg->dgPageWideTwips - right;
    if (kind == DOCinBODY)
        docSectColumnEdges(&bf->bfX0Twips, &bf->bfX1Twips, sectBi->biSectProperties.get(),
                           bf->bfX0Twips, bf->bfX1Twips, column);
    bf->bfWidthTwips = bf->bfX1Twips - bf->bfX0Twips;
    notesReservationInit(&bf->bfNotesReservation);
    bf->bfFootnotesPlaced = 0;
    if (kind >= DOCinSECT_HEADER && kind <= DOCinRIGHT_FOOTER)
    {
        if (column != 0)
            APP_LOG(column);
        DocTreeItem* bodySectBi = nullptr;
        int n = sectBi->biSectTreeScope.ssSectNr;
        if (n >= 0 && n < static_cast<int>(bd->bdItem.biChildren.size()))
            bodySectBi = bd->bdItem.biChildren[n];
        const ExternalItem* ei = bodySectBi ? docSectExternalItem(bodySectBi, kind) : nullptr;
        if (ei)
        {
            bf->bfY0Twips = ei->eiReservedY0;
            bf->bfY1Twips = ei->eiReservedY1;
            if (kind < DOCinSECT_FOOTER)
            {
                bf->bfY0Twips += docPageGutterAtTop(dg, &bd->bdProperties, page);
                bf->bfY1Twips += docPageGutterAtTop(dg, &bd->bdProperties, page);
            }
        }
        else
        {
            APP_LOG(sectBi->biSectTreeScope.ssSectNr);
            bf->bfY0Twips = dg->dgTopMarginTwips + docPageGutterAtTop(dg, &bd->bdProperties, page);
            bf->bfY1Twips = dg->dgPageHighTwips - dg->dgBottomMarginTwips;
        }
    }
    else if (kind == DOCinSHPTXT)
    {
        bf->bfY0Twips = dg->dgTopMarginTwips;
        bf->bfY1Twips = dg->dgPageHighTwips - dg->dgBottomMarginTwips;
    }
    else if (kind >= DOCinBODY && kind <= DOCinAFTNCN)
    {
        // Notes and separators take the page of the body section they belong to.
        DocTreeItem* bodySectBi = sectBi;
        if (kind != DOCinBODY)
        {
            ExternalItem* ei = nullptr;
            if (docItemExternalItem(&ei, &bodySectBi, bd, sectBi) || !bodySectBi)
                bodySectBi = bd->bdItem.biChildren.empty() ? nullptr : bd->bdItem.biChildren[0];
        }
        ExternalItem* header = nullptr;
        ExternalItem* footer = nullptr;
        // Endnotes after the text have pages of their own, without header
        // and footer.
        bool endnotePage = (kind == DOCinENDNOTE || kind == DOCinAFTNSEP ||
                            kind == DOCinAFTNSEPC) &&
                           !docSectEndnotesFollow(bd, bodySectBi);
        if (bodySectBi && !endnotePage)
        {
            docHeaderForPage(&header, nullptr, bodySectBi, page, &bd->bdProperties);
            docFooterForPage(&footer, nullptr, bodySectBi, page, &bd->bdProperties);
        }
        bf->bfY0Twips = (header && header->eiItem ? header->eiReservedY1 : dg->dgTopMarginTwips) +
                        docPageGutterAtTop(dg, &bd->bdProperties, page);
        bf->bfY1Twips = footer && footer->eiItem ? footer->eiReservedY0
                                                 : dg->dgPageHighTwips - dg->dgBottomMarginTwips;
    }
    else
    {
        APP_LOG(docExternalKindStr(bi->biInExternalItem));
        return;
    }
    bf->bfLowestTwips = bf->bfY0Twips;
}

// A row's or cell's padding replaces the half gap when given in twips.
static int docCellPadding(int padding, int halfGap, int rowPadding, int rowUnit, int cellPadding,
                          int cellUnit)
{
    padding = halfGap;
    if (rowUnit == TRautoTWIPS)
        padding = rowPadding;
    else if (rowUnit != TRautoNONE)
        APP_LOG(rowUnit);
    if (cellUnit == TRautoTWIPS)
        padding = cellPadding;
    else if (cellUnit != TRautoNONE)
        APP_LOG(cellUnit);
    return padding;
}

int docRowCellSpacing(const RowProperties* rp, int side)
{
    const int value[] = {rp->rpLeftCellSpacing, rp->rpRightCellSpacing, rp->rpTopCellSpacing,
                         rp->rpBottomCellSpacing};
    const int unit[] = {rp->rpLeftCellSpacingUnit, rp->rpRightCellSpacingUnit,
                        rp->rpTopCellSpacingUnit, rp->rpBottomCellSpacingUnit};
    if (side < 0 || side > 3 || unit[side] != TRautoTWIPS)
        return 0;
    return value[side];
}

// Room a row leaves empty before or after its cells: given in twips, or in
// fiftieths of a percent of the width the row stands in.
static int docRowRoom(int value, int unit, int wide)
{
    if (unit == TRautoTWIPS)
        return value;
    if (unit == TRautoPERCENT_50)
        return static_cast<int>(static_cast<long long>(value) * wide / 5000);
    return 0;
}

// How far the row's alignment moves its cells right of where their edges put
// them. The row runs from its left indent to the last cell's right edge and
// the room it leaves after that cell; a right-aligned row ends at the right of
// the width, a centred one stands in its middle.
static int docRowShift(const RowProperties* rp, int wide)
{
    if (rp->rpCells.empty() || rp->rpAlignment == DOCraLEFT)
        return 0;
    int left = rp->rpLeftIndentTwips;
    int right = rp->rpCells.back().cpRightBoundaryTwips +
                docRowRoom(rp->rpWidthAfter, rp->rpWidthAfterUnit, wide);
    if (rp->rpAlignment == DOCraRIGHT)
        return wide - right;
    if (rp->rpAlignment == DOCraCENTRED)
        return (wide - (right - left)) / 2 - left;
    APP_LOG(rp->rpAlignment);
    return 0;
}

int docRowCellLeft(const RowProperties* rp, int col, int wide)
{
    int shift = docRowShift(rp, wide);
    if (col > 0 && col <= static_cast<int>(rp->rpCells.size()))
        return shift + rp->rpCells[col - 1].cpRightBoundaryTwips;
    return shift + rp->rpLeftIndentTwips +
           docRowRoom(rp->rpWidthBefore, rp->rpWidthBeforeUnit, wide);
}

int docRowCellRight(const RowProperties* rp, int col, int wide)
{
    return docRowShift(rp, wide) + rp->rpCells[col].cpRightBoundaryTwips;
}

void docParaGeometry(ParaGeometry* pg, const PageFrame* bf, int rowLimit, int rowHeightLimit,
                     const DocTreeItem* paraBi)
{
    *pg = ParaGeometry{};
    int left = bf->bfX0Twips;
    int right = bf->bfX1Twips;
    pg->pgFrameRect = Rect{bf->bfX0Twips, bf->bfY0Twips, bf->bfX1Twips, bf->bfY1Twips};
    pg->pgMarginX0Twips = bf->bfMarginX0Twips;
    pg->pgFrameHeightTwips = bf->bfY1Twips - bf->bfY0Twips;
    pg->pgRowHeightLimitTwips = rowHeightLimit;
    const NotesReservation* nr = &bf->bfNotesReservation;
    pg->pgBottomLimitTwips = bf->bfY1Twips - nr->nrFootnoteHeight - nr->nrSepHeight;
    pg->pgRowLimitTwips = pg->pgBottomLimitTwips;
    if (rowLimit > 0 && rowLimit < pg->pgBottomLimitTwips)
        pg->pgRowLimitTwips = rowLimit;

    const ParaProperties* pp = &paraBi->biParaProperties;
    const DocTreeItem* cellBi = paraBi->biParent;
    const DocTreeItem* rowBi = cellBi ? cellBi->biParent : nullptr;
    if (pp->ppInTable && rowBi && rowBi->biLevel == DOClevROW)
    {
        const RowProperties* rp = rowBi->biRowProperties.get();
        int col = cellBi->biNumberInParent;
        int count = static_cast<int>(rp->rpCells.size());
        int leftPadding = rp->rpHalfGapWidthTwips, rightPadding = rp->rpHalfGapWidthTwips;
        if (col >= 0 && col < count)
        {
            const CellProperties* cp0 = &rp->rpCells[col];
            leftPadding = docCellPadding(leftPadding, rp->rpHalfGapWidthTwips, rp->rpLeftCellPadding,
                                         rp->rpLeftCellPaddingUnit, cp0->cpLeftPadding,
                                         cp0->cpLeftPaddingUnit);
            rightPadding = docCellPadding(rightPadding, rp->rpHalfGapWidthTwips,
                                          rp->rpRightCellPadding, rp->rpRightCellPaddingUnit,
                                          cp0->cpRightPadding, cp0->cpRightPaddingUnit);
            int last = col;
            if (cp0->cpFirstInMergedRow)
                while (last + 1 < count && rp->rpCells[last + 1].cpMergedWithLeft)
                    last++;
            right = bf->bfX0Twips + docRowCellRight(rp, last, bf->bfWidthTwips);
            left += docRowCellLeft(rp, col, bf->bfWidthTwips);
        }
        else
            APP_LOG(col, count);
        left += leftPadding + docRowCellSpacing(rp, 0);
        right -= rightPadding + docRowCellSpacing(rp, 1);
    }
    pg->pgLeftEdgeTwips = left;
    pg->pgRightEdgeTwips = right;
    pg->pgTextStartTwips = left + pp->ppLeftIndentTwips;
    pg->pgFirstLineStartTwips = pg->pgTextStartTwips + pp->ppFirstIndentTwips;
    pg->pgRightLimitTwips = right - pp->ppRightIndentTwips;
    int kind = paraBi->biInExternalItem;
    pg->pgMayContinue = kind == DOCinBODY || kind == DOCinENDNOTE || kind == DOCinAFTNSEP;
}

void docLayoutPushPosition(PagePosition* low, const PagePosition* other)
{
    if (other->lpPage > low->lpPage ||
        (other->lpPage == low->lpPage && other->lpPageYTwips > low->lpPageYTwips))
    {
        low->lpPage = other->lpPage;
        low->lpPageYTwips = other->lpPageYTwips;
        low->lpAtTopOfColumn = other->lpAtTopOfColumn;
    }
}

void docLayoutPushPositionShifted(PagePosition* low, const PagePosition* other, int pageShift,
                                  int yShift)
{
    PagePosition moved = *other;
    moved.lpPage += pageShift;
    moved.lpPageYTwips += yShift;
    if (yShift != 0)
        moved.lpAtTopOfColumn = 0;
    docLayoutPushPosition(low, &moved);
}
