#include "docLayout/docLayout.h"

#include "appUtil/appLog.h"

#include <cstring>

void notesReservationInit(NotesReservation* nr)
{
    nr->nrFirstFootnote = -1;
    nr->nrFootnoteCount = 0;
    nr->nrFtnsepHeight = 0;
    nr->nrFootnoteHeight = 0;
}

void pageFrameInit(PageFrame* bf)
{
    memset(bf, 0, sizeof *bf);
    notesReservationInit(&bf->bfNotesReservation);
}

void drawingDataInit(DrawingData* dd)
{
    memset(dd, 0, sizeof *dd);
}

void docSectGeometry(SectGeometry* sg, const DocTreeItem* sect, const DocBuffer* bd)
{
    const SectProperties* sp = sect ? &sect->biSectProperties : nullptr;
    if (sp && sp->spPageWideTwips > 0)
    {
        sg->sgPageWideTwips = sp->spPageWideTwips;
        sg->sgPageHighTwips = sp->spPageHighTwips;
        sg->sgLeftMarginTwips = sp->spLeftMarginTwips;
        sg->sgRightMarginTwips = sp->spRightMarginTwips;
        sg->sgTopMarginTwips = sp->spTopMarginTwips;
        sg->sgBottomMarginTwips = sp->spBottomMarginTwips;
    }
    else
    {
        const DocumentProperties* dp = &bd->bdProperties;
        sg->sgPageWideTwips = dp->dpPageWideTwips;
        sg->sgPageHighTwips = dp->dpPageHighTwips;
        sg->sgLeftMarginTwips = dp->dpLeftMarginTwips;
        sg->sgRightMarginTwips = dp->dpRightMarginTwips;
        sg->sgTopMarginTwips = dp->dpTopMarginTwips;
        sg->sgBottomMarginTwips = dp->dpBottomMarginTwips;
    }
    sg->sgHeaderDistanceTwips = sp && sp->spHeaderDistanceTwips > 0 ? sp->spHeaderDistanceTwips : 720;
    sg->sgFooterDistanceTwips = sp && sp->spFooterDistanceTwips > 0 ? sp->spFooterDistanceTwips : 720;
}

int docComparePagePositions(const PagePosition* a, const PagePosition* b)
{
    if (a->lpPage != b->lpPage)
        return a->lpPage < b->lpPage ? -1 : 1;
    if (a->lpPageYTwips != b->lpPageYTwips)
        return a->lpPageYTwips < b->lpPageYTwips ? -1 : 1;
    return 0;
}

void docLayoutPushPosition(PagePosition* low, const PagePosition* other)
{
    if (other->lpPage > low->lpPage ||
        (other->lpPage == low->lpPage && other->lpPageYTwips > low->lpPageYTwips))
    {
        low->lpPageYTwips = other->lpPageYTwips;
        low->lpPage = other->lpPage;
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

DocTreeItem* docGetSectItem(DocTreeItem* bi)
{
    while (bi && bi->biLevel != DOClevSECT)
        bi = bi->biParent;
    return bi;
}

int docPositionPixelY(const PagePosition* lp, const DrawingData* dd)
{
    if (!dd)
        return 0;
    return static_cast<int>(lp->lpPageYTwips * dd->ddMagnification +
                            static_cast<double>(lp->lpPage) * dd->ddPageStepPixels);
}

DocTreeItem* docHeaderForPage(DocTreeItem* sect, const DocBuffer* bd, int page, int footer)
{
    (void)bd;
    if (!sect)
        return nullptr;
    int base = footer ? 4 : 0;
    int index = base;
    if (sect->biSectProperties.spHasTitlePage && page == sect->biTopPosition.lpPage)
        index = base + 1;
    if (index >= static_cast<int>(sect->biSectHeadersFooters.size()))
        return nullptr;
    DocTreeItem* root = sect->biSectHeadersFooters[index];
    if (!root || root->biChildren.empty())
        return nullptr;
    return root;
}

// The body section whose headers and footers a header or footer tree belongs to.
static DocTreeItem* bodySectionOf(DocTreeItem* root, const DocBuffer* bd)
{
    const DocTreeItem* body = &bd->bdItem;
    for (DocTreeItem* sect : body->biChildren)
        for (DocTreeItem* hf : sect->biSectHeadersFooters)
            if (hf == root)
                return sect;
    return nullptr;
}

void docPageFrameForItem(PageFrame* bf, DocTreeItem* bi, const DocBuffer* bd, int page, int column)
{
    DocTreeItem* sect = docGetSectItem(bi);
    if (!sect)
    {
        APP_LOG(bi);
        return;
    }
    SectGeometry sg;
    docSectGeometry(&sg, sect, bd);
    bf->bfX0Twips = sg.sgLeftMarginTwips;
    bf->bfX1Twips = sg.sgPageWideTwips - sg.sgRightMarginTwips;
    // A page narrower than its margins still gets a frame of one twip.
    if (bf->bfX1Twips <= bf->bfX0Twips)
        bf->bfX1Twips = bf->bfX0Twips + 1;
    bf->bfWidthTwips = bf->bfX1Twips - bf->bfX0Twips;
    notesReservationInit(&bf->bfNotesReservation);
    bf->bfFootnotesPlaced = 0;

    int kind = sect->biInExternalItem;
    if (kind >= DOCinSECT_HEADER && kind <= DOCinRIGHT_FOOTER)
    {
        if (column != 0)
            APP_LOG(column);
        DocTreeItem* root = sect;
        while (root->biParent)
            root = docGetSectItem(root->biParent);
        const ExternalItemLayout* ei = &root->biExternalLayout;
        bf->bfY0Twips = ei->eiY0ReservedTwips;
        bf->bfY1Twips = ei->eiY1ReservedTwips;
        (void)bodySectionOf;
    }
    else if (kind == DOCinSHPTXT)
    {
        bf->bfY0Twips = sg.sgTopMarginTwips;
        bf->bfY1Twips = sg.sgPageHighTwips - sg.sgBottomMarginTwips;
    }
    else if (kind >= DOCinBODY && kind <= DOCinAFTNCN)
    {
        DocTreeItem* bodySect = sect;
        if (kind != DOCinBODY)
            bodySect = bd->bdItem.biChildren.empty() ? nullptr : bd->bdItem.biChildren[0];
        DocTreeItem* header = docHeaderForPage(bodySect, bd, page, 0);
        DocTreeItem* footer = docHeaderForPage(bodySect, bd, page, 1);
        bf->bfY0Twips = header ? header->biExternalLayout.eiY1ReservedTwips : sg.sgTopMarginTwips;
        bf->bfY1Twips = footer ? footer->biExternalLayout.eiY0ReservedTwips
                               : sg.sgPageHighTwips - sg.sgBottomMarginTwips;
    }
    else
    {
        APP_LOG(sect->biInExternalItem);
        return;
    }
    // A page shorter than its margins: keep one twip of text area so that
    // every line goes on a page of its own and layout still ends.
    if (bf->bfY1Twips <= bf->bfY0Twips)
        bf->bfY1Twips = bf->bfY0Twips + 1;
    bf->bfLowestTwips = bf->bfY0Twips;
}

void docParaGeometry(ParaGeometry* pg, const PageFrame* bf, int rowLimit, int rowHeightLimit,
                     const DocTreeItem* para)
{
    memset(pg, 0, sizeof *pg);
    pg->pgLeftEdgeTwips = bf->bfX0Twips;
    pg->pgRightEdgeTwips = bf->bfX1Twips;
    pg->pgFrameRect.rectX0 = bf->bfX0Twips;
    pg->pgFrameRect.rectX1 = bf->bfX1Twips;
    pg->pgFrameRect.rectY0 = bf->bfY0Twips;
    pg->pgFrameRect.rectY1 = bf->bfY1Twips;
    pg->pgFrameHeightTwips = bf->bfY1Twips - bf->bfY0Twips;
    pg->pgRowHeightLimitTwips = rowHeightLimit;
    pg->pgBottomLimitTwips = bf->bfY1Twips - bf->bfNotesReservation.nrFootnoteHeight -
                             bf->bfNotesReservation.nrFtnsepHeight;
    pg->pgRowLimitTwips = pg->pgBottomLimitTwips;
    if (rowLimit > 0 && rowLimit < pg->pgBottomLimitTwips)
        pg->pgRowLimitTwips = rowLimit;

    const ParaProperties* pp = &para->biParaProperties;
    const DocTreeItem* cell = para->biParent;
    const DocTreeItem* row = cell ? cell->biParent : nullptr;
    if (pp->ppInTable && row && row->biLevel == DOClevROW)
    {
        const RowProperties* rp = &row->biRowProperties;
        int c = cell->biNumberInParent;
        int cellCount = static_cast<int>(rp->rpCells.size());
        int padding = rp->rpHalfGapWidthTwips;
        if (c >= 0 && c < cellCount)
        {
            int last = c;
            while (last + 1 < cellCount && rp->rpCells[last + 1].cpMergedWithLeft)
                last++;
            pg->pgRightEdgeTwips = bf->bfX0Twips + rp->rpCells[last].cpRightBoundaryTwips;
            pg->pgLeftEdgeTwips += c > 0 ? rp->rpCells[c - 1].cpRightBoundaryTwips : rp->rpLeftIndentTwips;
        }
        else
        {
            int rowBiCellCount = cellCount;
            APP_LOG(c, rowBiCellCount);
        }
        pg->pgLeftEdgeTwips += padding;
        pg->pgRightEdgeTwips -= padding;
    }
    pg->pgTextStartTwips = pg->pgLeftEdgeTwips + pp->ppLeftIndentTwips;
    pg->pgFirstLineStartTwips = pg->pgTextStartTwips + pp->ppFirstIndentTwips;
    pg->pgRightLimitTwips = pg->pgRightEdgeTwips - pp->ppRightIndentTwips;
    int kind = para->biInExternalItem;
    pg->pgMayContinue = kind == DOCinBODY || kind == DOCinENDNOTE || kind == DOCinFTNSEP + 3;
}
