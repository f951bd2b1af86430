#include "docLayout/docDraw.h"
#include "docLayout/docLayoutShapes.h"

#include "Scrivel/docShape.h"
#include "Scrivel/docTreeDump.h"

#include "appUtil/appLog.h"

#include <algorithm>
#include <cstring>
#include <new>

void docInitDrawingContext(DrawingContext* dc)
{
    memset(dc, 0, sizeof *dc);
    textAttributeInit(&dc->dcCurrentTextAttribute);
    dc->dcFirstPage = -1;
    dc->dcLastPage = -1;
}

static bool pageDrawn(const DrawingContext* dc, int page)
{
    return (dc->dcFirstPage < 0 || page >= dc->dcFirstPage) &&
           (dc->dcLastPage < 0 || page <= dc->dcLastPage);
}

// Pixel y of a position moved by a page shift and a y shift.
static int pixelY(const DrawingContext* dc, const PagePosition* lp, int pageShift, int yShift)
{
    PagePosition moved = *lp;
    moved.lpPage += pageShift;
    moved.lpPageYTwips += yShift;
    return docPositionPixelY(&moved, dc->dcDrawingData);
}

// With a clip rectangle: whether the extent from top to below lies wholly
// above or below it.
static bool outsideClip(const DrawingContext* dc, const PagePosition* top,
                        const PagePosition* below, int pageShift, int yShift)
{
    if (!dc->dcClipRect)
        return false;
    int y0 = std::min(dc->dcClipRect->rectY0, dc->dcClipRect->rectY1);
    int y1 = std::max(dc->dcClipRect->rectY0, dc->dcClipRect->rectY1);
    return pixelY(dc, below, pageShift, yShift) < y0 || pixelY(dc, top, pageShift, yShift) > y1;
}

// With a clip rectangle: whether a band of a page lies wholly outside it.
static bool bandOutsideClip(const DrawingContext* dc, int page, int y0, int y1)
{
    PagePosition top{y0, page, 0, 0}, below{y1, page, 0, 0};
    return outsideClip(dc, &top, &below, 0, 0);
}

static bool belowClip(const DrawingContext* dc, const PagePosition* top, int pageShift, int yShift)
{
    return dc->dcClipRect && pixelY(dc, top, pageShift, yShift) >
                                 std::max(dc->dcClipRect->rectY0, dc->dcClipRect->rectY1);
}

// The extent of an item for the clip: to its below position, for a table
// row to its lowest cell bottom.
static const PagePosition* itemBottom(const DocTreeItem* bi)
{
    if (bi->biLevel == DOClevROW && bi->biRowProperties->rpIsTableRow &&
        docComparePagePositions(&ROW_BELOW_ALL_CELLS(bi), &bi->biBelowPosition) > 0)
        return &ROW_BELOW_ALL_CELLS(bi);
    return &bi->biBelowPosition;
}

// With a selection: whether an item of the selection's tree lies before its
// first item (after its last); items of other trees are drawn whole.
static bool selectionApplies(const DrawingContext* dc, const DocTreeItem* bi)
{
    const DocSelection* ds = dc->dcSelection;
    return ds && ds->dsBegin.dpBi && ds->dsEnd.dpBi && treeScopeSameAsItem(&ds->dsScope, bi) == 1;
}

static bool beforeSelection(const DrawingContext* dc, const DocTreeItem* bi)
{
    return selectionApplies(dc, bi) && docItemOrder(bi, dc->dcSelection->dsBegin.dpBi) < 0;
}

static bool afterSelection(const DrawingContext* dc, const DocTreeItem* bi)
{
    return selectionApplies(dc, bi) && docItemOrder(bi, dc->dcSelection->dsEnd.dpBi) > 0;
}

// Whether a line of a paragraph is drawn under the selection: every line of
// the paragraphs inside it; in its first paragraph the lines that end after
// its start, in its last the lines that begin before its end.
static bool lineInSelection(const DrawingContext* dc, const DocTreeItem* para, int line)
{
    if (!selectionApplies(dc, para))
        return true;
    const DocSelection* ds = dc->dcSelection;
    const TextLine* tl = &para->biParaLines[line];
    bool lastLine = line + 1 >= static_cast<int>(para->biParaLines.size());
    if (para == ds->dsBegin.dpBi && tl->tlStroff + tl->tlStrlen <= ds->dsBegin.dpStroff &&
        !lastLine)
        return false;
    if (para == ds->dsEnd.dpBi && tl->tlStroff > ds->dsEnd.dpStroff)
        return false;
    return true;
}

static int drawFootnotesForPage(int page, void* through, DrawingContext* dc);
static int drawDocumentPages(DocBuffer* bd, void* through, DrawingContext* dc);
static int drawEndnotes(int sectNumber, void* through, DrawingContext* dc, PagePosition* lpHere);
static int drawToPage(DocTreeItem* prevBi, DocTreeItem* bi, void* through, PagePosition* lp,
                      DrawingContext* dc, int page);
static int drawShapesOnPage(DocTreeItem* tree, int page, void* through, DrawingContext* dc);
static int drawChildren(DrawingContext* dc, DocTreeItem* bi, void* through, int pageShift,
                        int yShift, PagePosition* lpHere);
static int drawTableHeader(DocTreeItem* row, const PagePosition* lp, void* through,
                           DrawingContext* dc, PagePosition* lpHere);

// The body section whose page an item is drawn on: its own for the body,
// for endnotes and their separator the section they follow.
static DocTreeItem* bodySectionOf(DocTreeItem* bi, DocBuffer* bd)
{
    DocTreeItem* sect = docItemSection(bi);
    if (!sect || sect->biInExternalItem == DOCinBODY)
        return sect;
    if (sect->biInExternalItem != DOCinENDNOTE && sect->biInExternalItem != DOCinAFTNSEP)
        return nullptr;
    std::vector<DocTreeItem*>& sects = bd->bdItem.biChildren;
    if (sects.empty())
        return nullptr;
    while (sect->biParent)
        sect = docItemSection(sect->biParent);
    int note = sect->biSectTreeScope.ssNoteIndex;
    if (sect->biInExternalItem == DOCinENDNOTE && note >= 0 &&
        note < static_cast<int>(bd->bdNotes.size()))
    {
        int n = bd->bdNotes[note].dnSectNr;
        if (n >= 0 && n < static_cast<int>(sects.size()))
            return sects[n];
    }
    return sects.back();
}

// A page after the text that holds endnotes only: it has no header or footer.
static bool endnotesOnly(const DrawingContext* dc, int page)
{
    const DocBuffer* bd = dc->dcDocument;
    if (bd->bdProperties.dpEndnotePosition == 0 || bd->bdItem.biChildren.empty())
        return false;
    return page > bd->bdItem.biChildren.back()->biBelowPosition.lpPage;
}

int docDrawToNextPage(DocTreeItem* prevBi, DrawingContext* dc, PagePosition* lp,
                      DocTreeItem* nextBi, void* through)
{
    int page = lp->lpPage;
    bool drawn = dc->dcFirstPage < 0 || page >= dc->dcFirstPage;
    DocTreeItem* sect = prevBi ? bodySectionOf(prevBi, dc->dcDocument) : nullptr;
    if (drawn)
    {
        if (dc->dcDrawHeadersFooters && sect && drawFootnotesForPage(page, through, dc))
        {
            APP_LOG(lp->lpPage);
            return -1;
        }
        if (dc->dcDrawHeadersFooters && sect && !dc->dcDrawExternalItemsAtPageEnd &&
            !endnotesOnly(dc, page) && docDrawPageFooter(sect, through, dc, page))
        {
            APP_LOG(lp->lpPage);
            return -1;
        }
        if (sect && drawShapesOnPage(sect->biParent ? sect->biParent : sect, page, through, dc))
            APP_LOG_FAIL();
        if (dc->dcFinishPage && dc->dcFinishPage(through, dc, sect, page, 0))
        {
            APP_LOG_FAIL();
            return -1;
        }
    }
    if (dc->dcLastPage >= 0 && page + 1 > dc->dcLastPage)
        return 0;
    lp->lpPage++;
    if (!nextBi)
        return 0;
    DocTreeItem* nextSect = bodySectionOf(nextBi, dc->dcDocument);
    if (!nextSect)
        nextSect = docItemSection(nextBi);
    PageFrame bf;
    pageFrameInit(&bf);
    docPageFrameForItem(&bf, nextBi, dc->dcDocument, lp->lpPage, 0);
    lp->lpPageYTwips = bf.bfY0Twips;
    lp->lpAtTopOfColumn = 1;
    if (pageDrawn(dc, lp->lpPage) && (dc->dcFirstPage < 0 || lp->lpPage > dc->dcFirstPage))
    {
        if (dc->dcStartPage &&
            dc->dcStartPage(through, &nextSect->biSectProperties->spGeometry, dc, lp->lpPage))
        {
            APP_LOG(lp->lpPage);
            return -1;
        }
        if (dc->dcDrawHeadersFooters && !dc->dcDrawExternalItemsAtPageEnd && nextSect &&
            nextSect->biInExternalItem == DOCinBODY && !endnotesOnly(dc, lp->lpPage) &&
            docDrawPageHeader(nextSect, through, dc, lp->lpPage))
        {
            APP_LOG(lp->lpPage);
            return -1;
        }
        // Endnotes going on on this page: the continuation separator on top.
        ExternalItem* sepc = &dc->dcDocument->bdSeparators[DOCinAFTNSEPC - DOCinFTNSEP];
        if (dc->dcEndnotesContinue && nextBi->biInExternalItem == DOCinENDNOTE && sepc->eiItem &&
            !sepc->eiItem->biChildren.empty())
        {
            PagePosition here = *lp;
            if (docLayoutExternalItemForPage(sepc, lp->lpPage, bf.bfY0Twips, dc->dcDocument,
                                             nullptr, dc->dcDrawingData) ||
                drawChildren(dc, sepc->eiItem, through, 0, 0, &here))
                APP_LOG(lp->lpPage);
        }
    }
    return 0;
}

// The footnotes referred to from a page, under their separator.
static int drawFootnotesForPage(int page, void* through, DrawingContext* dc)
{
    DocBuffer* bd = dc->dcDocument;
    bool first = true;
    const std::vector<int>* byPage = nullptr;
    if (dc->dcFootnotesByPage)
    {
        static const std::vector<int> none;
        byPage = page >= 0 && page < static_cast<int>(dc->dcFootnotesByPage->size())
                     ? &(*dc->dcFootnotesByPage)[page]
                     : &none;
    }
    size_t count = byPage ? byPage->size() : bd->bdNotes.size();
    for (size_t i = 0; i < count; i++)
    {
        DocNote& dn = bd->bdNotes[byPage ? (*byPage)[i] : i];
        if (dn.dnIsEndnote || !dn.dnExternalItem.eiItem || dn.dnReferringPage != page)
            continue;
        DocTreeItem* root = dn.dnExternalItem.eiItem;
        if (root->biChildren.empty() || dn.dnExternalItem.eiPageFormattedFor != page)
        {
            APP_LOG(page, dn.dnReferringPage);
            continue;
        }
        ExternalItem* sep = &bd->bdSeparators[0];
        if (first && sep->eiItem && !sep->eiItem->biChildren.empty())
        {
            int height = sep->eiUsedY1 - sep->eiUsedY0;
            int y = dn.dnExternalItem.eiUsedY0 - height;
            PagePosition lp = root->biTopPosition;
            if (docLayoutExternalItemForPage(sep, page, y, bd, nullptr, dc->dcDrawingData) ||
                drawChildren(dc, sep->eiItem, through, 0, 0, &lp))
                APP_LOG(page);
        }
        first = false;
        PagePosition lp = root->biTopPosition;
        if (drawChildren(dc, root, through, 0, 0, &lp))
            return -1;
    }
    return 0;
}

// The endnotes of a section (-1: of the document, those of the sections
// that do not end with their own) under the endnote separator, which stands
// right above the first of them.
static int drawEndnotes(int sectNumber, void* through, DrawingContext* dc, PagePosition* lpHere)
{
    DocBuffer* bd = dc->dcDocument;
    const auto& sections = bd->bdItem.biChildren;
    bool first = true;
    int from, past;
    docSectionNotes(&from, &past, bd, sectNumber);
    for (int n = from; n < past; n++)
    {
        DocNote& dn = bd->bdNotes[n];
        DocTreeItem* root = dn.dnExternalItem.eiItem;
        if (!dn.dnIsEndnote || !root || root->biChildren.empty() ||
            (sectNumber >= 0 && dn.dnSectNr != sectNumber))
            continue;
        if (sectNumber < 0 && dn.dnSectNr >= 0 && dn.dnSectNr < static_cast<int>(sections.size()) &&
            docSectEndnotesFollow(bd, sections[dn.dnSectNr]))
            continue;
        int page = root->biTopPosition.lpPage;
        if (dc->dcLastPage >= 0 && page > dc->dcLastPage)
            break;
        if (first)
            dc->dcEndnotesContinue = 0;
        // The last page of text ends with its own section's footer.
        DocTreeItem* before =
            first && sectNumber < 0 && !bd->bdItem.biChildren.empty() ? bd->bdItem.biChildren.back()
                                                                       : root;
        if (drawToPage(before, root, through, lpHere, dc, page))
        {
            dc->dcEndnotesContinue = 0;
            return -1;
        }
        ExternalItem* sep = &bd->bdSeparators[DOCinAFTNSEP - DOCinFTNSEP];
        if (first && sep->eiItem && !sep->eiItem->biChildren.empty() && pageDrawn(dc, page))
        {
            int y = root->biTopPosition.lpPageYTwips - (sep->eiUsedY1 - sep->eiUsedY0);
            sep->eiPageFormattedFor = -1;
            PagePosition lp = *lpHere;
            if (!bandOutsideClip(dc, page, y, root->biTopPosition.lpPageYTwips) &&
                (docLayoutExternalItemForPage(sep, page, y, bd, nullptr, dc->dcDrawingData) ||
                 drawChildren(dc, sep->eiItem, through, 0, 0, &lp)))
                APP_LOG(sectNumber);
        }
        first = false;
        // Past the first endnote's page, pages open with the continuation separator.
        dc->dcEndnotesContinue = 1;
        if (drawChildren(dc, root, through, 0, 0, lpHere))
        {
            dc->dcEndnotesContinue = 0;
            APP_LOG_FAIL();
            return -1;
        }
    }
    dc->dcEndnotesContinue = 0;
    return 0;
}

// Whether an item reaches onto a page.
static bool reachesPage(const DocTreeItem* bi, int page)
{
    return bi->biTopPosition.lpPage <= page && bi->biBelowPosition.lpPage >= page;
}

// The shapes anchored in the lines of a tree on a page, and their text boxes;
// the tree reaches onto the page.
static int drawShapesInItem(DocTreeItem* bi, int page, void* through, DrawingContext* dc)
{
    int res = 0;
    // Most children of a long section are on other pages: those of the pages
    // drawn before are passed over once, and those after the page not at all.
    const std::vector<DocTreeItem*>& children = bi->biChildren;
    DrawShapeWalk* walk = bi->biLevel >= 0 && bi->biLevel <= DOClevTEXT
                              ? &dc->dcShapeWalk[bi->biLevel]
                              : nullptr;
    size_t from = 0;
    int inPageOrder = 0;
    if (walk && walk->dswParent == bi && walk->dswPage <= page)
    {
        from = walk->dswFrom;
        inPageOrder = walk->dswInPageOrder;
    }
    else
    {
        inPageOrder = 1;
        for (size_t i = 1; i < children.size() && inPageOrder; i++)
            inPageOrder = children[i - 1]->biTopPosition.lpPage <= children[i]->biTopPosition.lpPage;
    }
    while (from < children.size() && children[from]->biBelowPosition.lpPage < page)
        from++;
    if (walk)
        *walk = DrawShapeWalk{bi, page, from, inPageOrder};
    for (size_t i = from; i < children.size(); i++)
    {
        DocTreeItem* child = children[i];
        if (inPageOrder && child->biTopPosition.lpPage > page)
            break;
        if (reachesPage(child, page) && drawShapesInItem(child, page, through, dc))
            res = -1;
    }
    if (bi->biLevel != DOClevPARA || bi->biParaShapes.empty())
        return res;
    ParaGeometry pg;
    int column = -1;
    for (const TextLine& tl : bi->biParaLines)
    {
        if (tl.tlTopPosition.lpPage != page)
            continue;
        // A shape placed from the column stands in the column of its line.
        if (tl.tlTopPosition.lpColumn != column)
        {
            column = tl.tlTopPosition.lpColumn;
            PageFrame bf;
            pageFrameInit(&bf);
            docPageFrameForItem(&bf, bi, dc->dcDocument, page, column);
            docLayoutParaGeometry(&pg, &bf, -1, -1, bi);
        }
        for (int p = tl.tlFirstParticule; p < tl.tlFirstParticule + tl.tlParticuleCount; p++)
        {
            const DocShape* ds = docParticuleShape(bi, p);
            if (!ds)
                continue;
            Rect rect;
            if (ds->dsInLine)
                docShapeInLinePosition(&rect, ds, &tl, bi->biParaParticules[p].tpLayoutData);
            else
                docShapePosition(&rect, ds, bi, &tl.tlTopPosition, &pg,
                                 bi->biParaParticules[p].tpLayoutData);
            // A shape that fails does not keep the others from being drawn.
            if (docDrawShapeItem(&rect, page, ds, dc, through))
            {
                APP_LOG(p);
                res = -1;
            }
        }
    }
    return res;
}

static int drawShapesOnPage(DocTreeItem* tree, int page, void* through, DrawingContext* dc)
{
    if (!dc->dcDrawShape)
    {
        const char* dcDrawShape = "(none)";
        APP_LOG(dcDrawShape);
        return 0;
    }
    return reachesPage(tree, page) ? drawShapesInItem(tree, page, through, dc) : 0;
}

static int drawToPage(DocTreeItem* prevBi, DocTreeItem* bi, void* through, PagePosition* lp,
                      DrawingContext* dc, int page)
{
    long rounds = 0;
    while (lp->lpPage < page && (dc->dcLastPage < 0 || lp->lpPage < dc->dcLastPage))
    {
        if (++rounds > 10000000)
            return -1;
        if (docDrawToNextPage(prevBi, dc, lp, bi, through))
        {
            APP_LOG(docLevelStr(bi->biLevel));
            return -1;
        }
        // Pages left blank before the item are already the item's.
        prevBi = bi;
    }
    return 0;
}

static void decorationBorders(const DocTreeItem* para, const BorderProperties** top,
                              const BorderProperties** bottom)
{
    *top = PARA_DRAWS_TOP_BORDER(para) ? &para->biParaProperties.ppTopBorder : nullptr;
    *bottom = PARA_DRAWS_BOTTOM_BORDER(para) ? &para->biParaProperties.ppBottomBorder : nullptr;
}

int docDrawParagraph(DrawingContext* dc, DocTreeItem* para, void* through, int pageShift,
                     int yShift, PagePosition* lpHere)
{
    int lineCount = static_cast<int>(para->biParaLines.size());
    if (lineCount == 0)
        return 0;
    // The paragraph's extent in the column (and on the page, whose margins
    // may change sides) of the line drawn.
    ParaGeometry pg;
    int geometryPage = -1, geometryColumn = -1;
    auto geometryFor = [&](const PagePosition* lp)
    {
        if (lp->lpPage == geometryPage && lp->lpColumn == geometryColumn)
            return;
        geometryPage = lp->lpPage;
        geometryColumn = lp->lpColumn;
        PageFrame bf;
        pageFrameInit(&bf);
        docPageFrameForItem(&bf, para, dc->dcDocument, lp->lpPage, lp->lpColumn);
        docLayoutParaGeometry(&pg, &bf, -1, -1, para);
        if (dc->dcGeometryHook)
            dc->dcGeometryHook(&pg, dc->dcDrawingData, para);
    };
    geometryFor(&para->biParaLines[0].tlTopPosition);
    const BorderProperties *top, *bottom;
    decorationBorders(para, &top, &bottom);
    const ParaProperties* pp = &para->biParaProperties;
    PagePosition shadeTop = para->biTopPosition;
    shadeTop.lpPage += pageShift;
    shadeTop.lpPageYTwips += yShift;
    if (!para->biTopPosition.lpAtTopOfColumn || docParaKeepsSpaceBeforeAtTop(para))
        shadeTop.lpPageYTwips += pp->ppSpaceBeforeTwips;
    int line = 0;
    while (line < lineCount)
    {
        int page = para->biParaLines[line].tlTopPosition.lpPage + pageShift;
        if (drawToPage(para, para, through, lpHere, dc, page))
            return -1;
        if (dc->dcLastPage >= 0 && page > dc->dcLastPage)
            break;
        int upto = line;
        PagePosition shadeBelow = shadeTop;
        shadeBelow.lpPageYTwips = 0;
        while (upto < lineCount && para->biParaLines[upto].tlTopPosition.lpPage + pageShift == page)
        {
            const TextLine* tl = &para->biParaLines[upto];
            int bottomY = tl->tlTopPosition.lpPageYTwips + yShift + tl->tlLineStride;
            shadeBelow.lpPageYTwips = std::max(shadeBelow.lpPageYTwips, bottomY);
            upto++;
        }
        if (upto >= lineCount)
            shadeBelow.lpPageYTwips =
                para->biBelowPosition.lpPageYTwips + yShift - pp->ppSpaceAfterTwips;
        shadeBelow.lpPage = page;
        bool continued = shadeTop.lpPage != page;
        if (continued)
        {
            shadeTop.lpPage = page;
            shadeTop.lpPageYTwips = para->biParaLines[line].tlTopPosition.lpPageYTwips + yShift -
                                    docParaContinuedTopRoom(para);
        }
        bool drawn = pageDrawn(dc, page);
        geometryFor(&para->biParaLines[line].tlTopPosition);
        if (drawn)
        {
            if (dc->dcParaShading &&
                dc->dcParaShading(pp, top, through, dc, &pg, &shadeTop, &shadeBelow))
                return -1;
            if (dc->dcParaLeftBorder && dc->dcParaLeftBorder(&pp->ppLeftBorder, top, bottom, &pg,
                                                             &shadeTop, &shadeBelow, through, dc))
                return -1;
            if (dc->dcParaRightBorder && dc->dcParaRightBorder(&pp->ppRightBorder, top, bottom, &pg,
                                                               &shadeTop, &shadeBelow, through, dc))
                return -1;
        }
        for (int l = line; l < upto && drawn; l++)
        {
            const TextLine* tl = &para->biParaLines[l];
            geometryFor(&tl->tlTopPosition);
            PagePosition lineBottom = tl->tlTopPosition;
            lineBottom.lpPageYTwips += tl->tlLineStride;
            if (outsideClip(dc, &tl->tlTopPosition, &lineBottom, pageShift, yShift) ||
                !lineInSelection(dc, para, l))
                continue;
            if ((tl->tlFirstParticule == 0 || (continued && l == line)) && top &&
                dc->dcParaTopBorder)
            {
                PagePosition lp = shadeTop;
                if (dc->dcParaTopBorder(top, &pp->ppLeftBorder, &pp->ppRightBorder, &pg, &lp,
                                        through, dc))
                    return -1;
            }
            int done = tl->tlParticuleCount;
            if (dc->dcDrawTextLine)
            {
                // The line was laid out narrower beside a shape the text
                // wraps around: it is drawn in the same room.
                ParaGeometry beside;
                PagePosition at = tl->tlTopPosition;
                const ParaGeometry* linePg =
                    docLayoutWrapAroundShapes(&beside, para, tl->tlFirstParticule, &at, &pg)
                        ? &beside
                        : &pg;
                done = dc->dcDrawTextLine(para, l, linePg, through, dc, pageShift, yShift);
                if (done <= 0)
                {
                    int accepted = done;
                    APP_LOG(accepted);
                    return -1;
                }
            }
            if (tl->tlFirstParticule + done >= static_cast<int>(para->biParaParticules.size()) &&
                bottom && dc->dcParaBottomBorder)
            {
                PagePosition lp = para->biBelowPosition;
                lp.lpPage += pageShift;
                lp.lpPageYTwips += yShift;
                if (dc->dcParaBottomBorder(bottom, &pp->ppLeftBorder, &pp->ppRightBorder, &pg, &lp,
                                           through, dc))
                    return -1;
            }
        }
        line = upto;
    }
    return 0;
}

static int drawRow(DocTreeItem* row, void* through, DrawingContext* dc, int pageShift, int yShift,
                   PagePosition* lpHere);

static int drawTableHeader(DocTreeItem* row, const PagePosition* lp, void* through,
                           DrawingContext* dc, PagePosition* lpHere)
{
    if (row->biRowTableHeaderRow < 0 || !row->biParent)
    {
        APP_LOG(row->biRowTableHeaderRow);
        return -1;
    }
    DocTreeItem* header = row->biParent->biChildren[row->biRowTableHeaderRow];
    int pageShift = lp->lpPage - header->biTopPosition.lpPage;
    int yShift = lp->lpPageYTwips - header->biTopPosition.lpPageYTwips;
    return drawRow(header, through, dc, pageShift, yShift, lpHere);
}

// With a selection, the cells whose paragraphs are drawn: those between its
// first and last item, in its columns (a bound of -1 is none).
static bool cellInSelection(const DrawingContext* dc, const DocTreeItem* cell)
{
    if (!selectionApplies(dc, cell))
        return true;
    const DocSelection* ds = dc->dcSelection;
    int c = cell->biNumberInParent;
    if (beforeSelection(dc, cell) || afterSelection(dc, cell))
        return false;
    return !(ds->dsCol0 >= 0 && c < ds->dsCol0) && !(ds->dsCol1 >= 0 && c > ds->dsCol1);
}

// A cell without a shading of its own shows its row's, unless it says it
// has none (\\clshdrawnil).
static const CellProperties* docDrawShadedCell(CellProperties* scratch, const CellProperties* cp,
                                               const RowProperties* rp)
{
    const ShadingProperties* own = &cp->cpShading;
    const ShadingProperties* rs = &rp->rpShading;
    bool ownNone = !own->spBackColor && !own->spForeColor && !own->spLevel && !own->spPattern;
    bool rowAny = rs->spBackColor || rs->spForeColor || rs->spLevel || rs->spPattern;
    if (!ownNone || !rowAny || cp->cpNoShading)
        return cp;
    *scratch = *cp;
    scratch->cpShading = *rs;
    return scratch;
}

// The row that holds the first cell of the vertically merged group that
// cell c of a row is merged into; NULL when the table has none above it.
static const DocTreeItem* mergedGroupTop(const DocTreeItem* row, int c)
{
    const DocTreeItem* parent = row->biParent;
    for (int r = row->biNumberInParent - 1; parent && r >= 0 && r >= row->biRowTableFirst; r--)
    {
        const DocTreeItem* up = parent->biChildren[r];
        if (up->biLevel != DOClevROW || c >= static_cast<int>(up->biRowProperties->rpCells.size()))
            return nullptr;
        if (!up->biRowProperties->rpCells[c].cpMergedWithAbove)
            return up;
    }
    return nullptr;
}

// Whether cell c of the row, merged with the cell above, goes on with a
// group that began on an earlier page: no row of the group above it has a
// part on the row's page, so it draws the group there.
static const DocTreeItem* mergedGroupGoingOn(const DocTreeItem* row, int c, int page)
{
    int r = row->biNumberInParent;
    if (!row->biParent || r <= row->biRowTableFirst || r <= 0 ||
        row->biParent->biChildren[r - 1]->biBelowPosition.lpPage >= page)
        return nullptr;
    return mergedGroupTop(row, c);
}

// The backgrounds and borders of a row's cells on one page, from top to
// bottom. Each edge is drawn by one cell: a horizontal edge by the cell above
// when its bottom border draws, else by the cell below; a vertical edge by
// the cell on its left when its right border draws, else by the cell on its
// right. atTop: the part starts a page (the row's own top border stands above
// it); continues: the row goes on on the next page (its own bottom border
// closes the part). With the grid asked for, an edge without a border is
// drawn as a grid line by the cell that would draw its border.
static int drawCellBorders(DocTreeItem* row, void* through, DrawingContext* dc,
                           const PagePosition* top, const PagePosition* bottom, int atTop,
                           int continues)
{
    const RowProperties* rp = row->biRowProperties.get();
    // The row stands in its column on this page.
    PageFrame bf;
    pageFrameInit(&bf);
    docPageFrameForItem(&bf, row, dc->dcDocument, top->lpPage,
                        top->lpPage == row->biTopPosition.lpPage ? row->biTopPosition.lpColumn
                                                                 : bottom->lpColumn);
    int left = bf.bfX0Twips;
    int wide = bf.bfWidthTwips;
    int grid = dc->dcDrawTableGrid;
    bool cellAbove =
        !atTop && row->biRowTableFirst >= 0 && row->biNumberInParent > row->biRowTableFirst;
    int count = static_cast<int>(std::min(rp->rpCells.size(), row->biChildren.size()));
    for (int c = 0; c < count; c++)
    {
        const CellProperties* cp = &rp->rpCells[c];
        // A merged group that goes on from an earlier page is drawn by its
        // first row on this page, with the look of its first cell.
        const DocTreeItem* groupTop = nullptr;
        if (cp->cpMergedWithAbove && !cp->cpMergedWithLeft)
        {
            groupTop = mergedGroupGoingOn(row, c, top->lpPage);
            if (!groupTop)
                continue;
            cp = &groupTop->biRowProperties->rpCells[c];
        }
        if (cp->cpMergedWithLeft || (cp->cpMergedWithAbove && !groupTop))
            continue;
        int x0 = left + docRowCellLeft(rp, c, wide);
        int last = c;
        while (last + 1 < static_cast<int>(rp->rpCells.size()) &&
               rp->rpCells[last + 1].cpMergedWithLeft)
            last++;
        int x1 = left + docRowCellRight(rp, last, wide);
        // A vertically merged group ends in its last row: its background and
        // its lower border are there.
        PagePosition cellBottom = *bottom;
        const DocTreeItem* lowRow = row;
        if (cp->cpFirstInMergedColumn && row->biParent && !continues)
        {
            DocTreeItem* parent = row->biParent;
            for (int r = row->biNumberInParent + 1; r < row->biRowTablePast; r++)
            {
                DocTreeItem* below = parent->biChildren[r];
                if (c >= static_cast<int>(below->biRowProperties->rpCells.size()) ||
                    !below->biRowProperties->rpCells[c].cpMergedWithAbove)
                    break;
                lowRow = below;
                if (below->biBelowPosition.lpPage == bottom->lpPage)
                    cellBottom = below->biBelowPosition;
            }
        }
        const BorderProperties *upper, *lower;
        int fromAbove, belowDraws;
        docCellUpperBorder(&upper, &fromAbove, row, c, atTop);
        docCellLowerBorder(&lower, &belowDraws, lowRow, c, continues && lowRow == row);
        const BorderProperties* prevRight = c > 0 ? &rp->rpCells[c - 1].cpRightBorder : nullptr;
        bool prevDraws = prevRight && docBorderIsVisible(prevRight);
        const BorderProperties* leftEdge = prevDraws ? prevRight : &cp->cpLeftBorder;
        const BorderProperties* ownRight = &rp->rpCells[last].cpRightBorder;
        const BorderProperties* nextLeft = last + 1 < static_cast<int>(rp->rpCells.size())
                                               ? &rp->rpCells[last + 1].cpLeftBorder
                                               : nullptr;
        bool nextDraws = !docBorderIsVisible(ownRight) && nextLeft && docBorderIsVisible(nextLeft);
        const BorderProperties* rightEdge = nextDraws ? nextLeft : ownRight;

        CellProperties scratch;
        const CellProperties* shaded = docDrawShadedCell(&scratch, cp, rp);
        if (dc->dcCellShading && dc->dcCellShading(shaded, upper, leftEdge, rightEdge, through, dc,
                                                   x0, x1, top, &cellBottom))
        {
            APP_LOG_FAIL();
            return -1;
        }
        int asGrid = -1; // -1: not drawn
        if (!fromAbove && docBorderIsVisible(upper))
            asGrid = 0;
        else if (grid && !fromAbove && !cellAbove)
            asGrid = 1;
        if (asGrid >= 0 && dc->dcCellTopBorder &&
            dc->dcCellTopBorder(upper, leftEdge, rightEdge, asGrid, x0, x1, through, dc, top))
        {
            APP_LOG_FAIL();
            return -1;
        }
        asGrid = -1;
        if (!prevDraws && docBorderIsVisible(&cp->cpLeftBorder))
            asGrid = 0;
        else if (grid && c == 0)
            asGrid = 1;
        if (asGrid >= 0 && dc->dcCellLeftBorder &&
            dc->dcCellLeftBorder(leftEdge, upper, lower, asGrid, through, dc, x0, top, &cellBottom))
        {
            APP_LOG_FAIL();
            return -1;
        }
        asGrid = -1;
        if (docBorderIsVisible(ownRight))
            asGrid = 0;
        else if (grid && !nextDraws)
            asGrid = 1;
        if (asGrid >= 0 && dc->dcCellRightBorder &&
            dc->dcCellRightBorder(ownRight, upper, lower, asGrid, through, dc, x1, top,
                                  &cellBottom))
        {
            APP_LOG_FAIL();
            return -1;
        }
        asGrid = -1;
        if (docBorderIsVisible(lower))
            asGrid = 0;
        else if (grid && !belowDraws)
            asGrid = 1;
        if (asGrid >= 0 && dc->dcCellBottomBorder &&
            dc->dcCellBottomBorder(lower, leftEdge, rightEdge, asGrid, x0, x1, through, dc,
                                   &cellBottom))
        {
            APP_LOG_FAIL();
            return -1;
        }
    }
    return 0;
}

static int drawRow(DocTreeItem* row, void* through, DrawingContext* dc, int pageShift, int yShift,
                   PagePosition* lpHere)
{
    if (row->biRowPrecededByHeader && pageShift == 0 && yShift == 0 &&
        drawTableHeader(row, &ROW_ABOVE_HEADER(row), through, dc, lpHere))
    {
        APP_LOG(row->biRowPrecededByHeader);
        return -1;
    }
    int first = row->biTopPosition.lpPage + pageShift;
    int last = row->biBelowPosition.lpPage + pageShift;
    for (int page = first; page <= last; page++)
    {
        if (drawToPage(row, row, through, lpHere, dc, page))
            return -1;
        if (dc->dcLastPage >= 0 && page > dc->dcLastPage)
            break;
        if (page > first && pageShift == 0 && !row->biRowProperties->rpIsTableHeader &&
            row->biRowTableHeaderRow >= 0)
        {
            // The header repeated at the top of a continuation page.
            PageFrame bf;
            pageFrameInit(&bf);
            docPageFrameForItem(&bf, row, dc->dcDocument, page, 0);
            PagePosition at{bf.bfY0Twips, page, 0, 1};
            if (drawTableHeader(row, &at, through, dc, lpHere))
                return -1;
        }
        if (!pageDrawn(dc, page))
            continue;
        PagePosition top = row->biTopPosition;
        top.lpPage += pageShift;
        top.lpPageYTwips += yShift;
        if (page != top.lpPage)
        {
            PageFrame bf;
            pageFrameInit(&bf);
            docPageFrameForItem(&bf, row, dc->dcDocument, page, 0);
            top = PagePosition{bf.bfY0Twips, page, 0, 1};
            if (row->biRowTableHeaderRow >= 0 && pageShift == 0 &&
                !row->biRowProperties->rpIsTableHeader)
            {
                DocTreeItem* header = row->biParent->biChildren[row->biRowTableHeaderRow];
                top.lpPageYTwips +=
                    header->biBelowPosition.lpPageYTwips - header->biTopPosition.lpPageYTwips;
            }
        }
        PagePosition bottom = row->biBelowPosition;
        bottom.lpPage += pageShift;
        bottom.lpPageYTwips += yShift;
        if (page != bottom.lpPage)
        {
            // The lowest line of the row's cells on this page.
            bottom = top;
            for (DocTreeItem* cell : row->biChildren)
                for (DocTreeItem* para : cell->biChildren)
                    for (const TextLine& tl : para->biParaLines)
                        if (tl.tlTopPosition.lpPage + pageShift == page)
                            bottom.lpPageYTwips =
                                std::max(bottom.lpPageYTwips,
                                         tl.tlTopPosition.lpPageYTwips + yShift + tl.tlLineStride);
        }
        int atTop = page != row->biTopPosition.lpPage + pageShift ||
                    (row->biTopPosition.lpAtTopOfColumn && !row->biRowPrecededByHeader);
        int continues = page < row->biBelowPosition.lpPage + pageShift;
        if (drawCellBorders(row, through, dc, &top, &bottom, atTop, continues))
            return -1;
        for (DocTreeItem* cell : row->biChildren)
            for (DocTreeItem* child : cell->biChildren)
            {
                if (!cellInSelection(dc, cell))
                    break;
                // Only what lies on this page: paragraphs and nested rows.
                int keepFirst = dc->dcFirstPage, keepLast = dc->dcLastPage;
                dc->dcFirstPage = page;
                dc->dcLastPage = page;
                PagePosition here = *lpHere;
                int res = 0;
                if (child->biLevel == DOClevPARA)
                    res = docDrawParagraph(dc, child, through, pageShift, yShift, &here);
                else if (child->biLevel == DOClevROW)
                    res = drawRow(child, through, dc, pageShift, yShift, &here);
                dc->dcFirstPage = keepFirst;
                dc->dcLastPage = keepLast;
                if (res)
                    return -1;
            }
    }
    return 0;
}

int docDrawItem(DocTreeItem* bi, void* through, DrawingContext* dc)
{
    PagePosition lpHere = bi->biTopPosition;
    if (outsideClip(dc, &bi->biTopPosition, itemBottom(bi), 0, 0))
        return 0;
    if (beforeSelection(dc, bi) || afterSelection(dc, bi))
        return 0;
    if (dc->dcFirstPage >= 0 && bi->biBelowPosition.lpPage < dc->dcFirstPage)
        return 0;
    if (dc->dcLastPage >= 0 && bi->biTopPosition.lpPage > dc->dcLastPage)
        return 0;
    switch (bi->biLevel)
    {
    case DOClevDOC:
    case DOClevSECT:
    case DOClevCELL:
        return drawChildren(dc, bi, through, 0, 0, &lpHere);
    case DOClevROW:
        if (bi->biRowProperties->rpIsTableRow)
            return drawRow(bi, through, dc, 0, 0, &lpHere);
        return drawChildren(dc, bi, through, 0, 0, &lpHere);
    case DOClevPARA:
        return docDrawParagraph(dc, bi, through, 0, 0, &lpHere);
    default:
        APP_LOG(docLevelStr(bi->biLevel));
        return -1;
    }
}

// Walks the children, carrying the page the walk is on.
static int drawChildren(DrawingContext* dc, DocTreeItem* bi, void* through, int pageShift,
                        int yShift, PagePosition* lpHere)
{
    for (size_t i = 0; i < bi->biChildren.size(); i++)
    {
        DocTreeItem* child = bi->biChildren[i];
        if (belowClip(dc, &child->biTopPosition, pageShift, yShift))
        {
            // A row below the clip whose repeated header stands in it.
            const PagePosition* header = &ROW_ABOVE_HEADER(child);
            if (child->biLevel == DOClevROW && child->biRowPrecededByHeader &&
                !outsideClip(dc, header, header, pageShift, yShift) &&
                (drawToPage(child, child, through, lpHere, dc, header->lpPage + pageShift) ||
                 drawTableHeader(child, header, through, dc, lpHere)))
            {
                APP_LOG(child->biRowPrecededByHeader);
                return -1;
            }
            break;
        }
        if (afterSelection(dc, child))
            break;
        if (dc->dcLastPage >= 0 && child->biTopPosition.lpPage + pageShift > dc->dcLastPage)
            break;
        if (dc->dcFirstPage >= 0 && child->biBelowPosition.lpPage + pageShift < dc->dcFirstPage)
            continue;
        // The page being ended is the previous child's: its section's
        // footer, not the next section's.
        DocTreeItem* prev = i > 0 ? bi->biChildren[i - 1] : child;
        if (drawToPage(prev, child, through, lpHere, dc, child->biTopPosition.lpPage + pageShift))
        {
            APP_LOG(docLevelStr(child->biLevel));
            return -1;
        }
        if (outsideClip(dc, &child->biTopPosition, itemBottom(child), pageShift, yShift) ||
            beforeSelection(dc, child))
            continue;
        int res = 0;
        switch (child->biLevel)
        {
        case DOClevSECT:
            res = drawChildren(dc, child, through, pageShift, yShift, lpHere);
            if (!res && child->biInExternalItem == DOCinBODY &&
                docSectEndnotesFollow(dc->dcDocument, child))
                res = drawEndnotes(child->biNumberInParent, through, dc, lpHere);
            break;
        case DOClevCELL:
            res = drawChildren(dc, child, through, pageShift, yShift, lpHere);
            break;
        case DOClevROW:
            if (child->biRowProperties->rpIsTableRow)
                res = drawRow(child, through, dc, pageShift, yShift, lpHere);
            else
                res = drawChildren(dc, child, through, pageShift, yShift, lpHere);
            break;
        case DOClevPARA:
            res = docDrawParagraph(dc, child, through, pageShift, yShift, lpHere);
            break;
        default:
            APP_LOG(docLevelStr(child->biLevel));
            return -1;
        }
        if (res)
        {
            APP_LOG(i);
            return -1;
        }
    }
    return 0;
}

static int drawExternalTree(DrawingContext* dc, ExternalItem* ei, DocTreeItem* sect, void* through,
                            int page)
{
    int y0 = ei->eiUsedY0;
    int kind = ei->eiItem->biInExternalItem;
    // A header stands lower on the pages with a gutter at the top.
    if (kind >= DOCinSECT_HEADER && kind < DOCinSECT_FOOTER)
        y0 = ei->eiReservedY0 + docPageGutterAtTop(&sect->biSectProperties->spGeometry,
                                                   &dc->dcDocument->bdProperties, page);
    if (bandOutsideClip(dc, page, y0, y0 + ei->eiUsedY1 - ei->eiUsedY0))
        return 0;
    if (docLayoutExternalItemForPage(ei, page, y0, dc->dcDocument, sect, dc->dcDrawingData))
    {
        APP_LOG_FAIL();
        return -1;
    }
    PagePosition lpHere = ei->eiItem->biTopPosition;
    return drawChildren(dc, ei->eiItem, through, 0, 0, &lpHere);
}

int docDrawPageHeader(DocTreeItem* sect, void* through, DrawingContext* dc, int page)
{
    ExternalItem* ei = docLayoutHeaderFooterOnPage(sect, dc->dcDocument, page, 0);
    if (!ei)
        return 0;
    if (drawExternalTree(dc, ei, sect, through, page))
    {
        APP_LOG(page);
        return 1;
    }
    return 0;
}

int docDrawPageFooter(DocTreeItem* sect, void* through, DrawingContext* dc, int page)
{
    ExternalItem* ei = docLayoutHeaderFooterOnPage(sect, dc->dcDocument, page, 1);
    if (!ei)
        return 0;
    if (drawExternalTree(dc, ei, sect, through, page))
    {
        APP_LOG(page);
        return 1;
    }
    return 0;
}

int docDrawPageHeaderFooter(DocTreeItem* sect, void* through, DrawingContext* dc, int page)
{
    if (!dc->dcDrawHeadersFooters || !sect || sect->biInExternalItem != DOCinBODY ||
        endnotesOnly(dc, page))
        return 0;
    if (dc->dcDocHasPageHeaders && docDrawPageHeader(sect, through, dc, page))
    {
        APP_LOG(dc->dcDocHasPageHeaders, page);
        return -1;
    }
    if (dc->dcDocHasPageFooters && docDrawPageFooter(sect, through, dc, page))
    {
        APP_LOG(dc->dcDocHasPageFooters, page);
        return -1;
    }
    return 0;
}

int docDrawDocumentPages(DocBuffer* bd, void* through, DrawingContext* dc)
{
    // Each page looks up its own footnotes only.
    std::vector<std::vector<int>> footnotesByPage;
    try
    {
        for (size_t n = 0; n < bd->bdNotes.size(); n++)
        {
            const DocNote& dn = bd->bdNotes[n];
            if (dn.dnIsEndnote || !dn.dnExternalItem.eiItem || dn.dnReferringPage < 0)
                continue;
            if (static_cast<size_t>(dn.dnReferringPage) >= footnotesByPage.size())
                footnotesByPage.resize(dn.dnReferringPage + 1);
            footnotesByPage[dn.dnReferringPage].push_back(static_cast<int>(n));
        }
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(footnotesByPage.size());
        return -1;
    }
    dc->dcFootnotesByPage = &footnotesByPage;
    int ret = drawDocumentPages(bd, through, dc);
    dc->dcFootnotesByPage = nullptr;
    return ret;
}

static int drawDocumentPages(DocBuffer* bd, void* through, DrawingContext* dc)
{
    DocTreeItem* body = &bd->bdItem;
    dc->dcDocument = bd;
    docResetExternalItemPages(bd);
    if (body->biChildren.empty())
        return 0;
    DocTreeItem* first = body->biChildren[0];
    int page = dc->dcFirstPage >= 0 ? dc->dcFirstPage : 0;
    if (dc->dcStartPage && dc->dcStartPage(through, &first->biSectProperties->spGeometry, dc, page))
        return -1;
    if (dc->dcDrawHeadersFooters && !dc->dcDrawExternalItemsAtPageEnd &&
        docDrawPageHeader(first, through, dc, page))
        return -1;
    PagePosition lpHere = body->biTopPosition;
    lpHere.lpPage = page;
    if (drawChildren(dc, body, through, 0, 0, &lpHere))
        return -1;
    DocTreeItem* lastSect = body->biChildren.back();
    if (drawEndnotes(-1, through, dc, &lpHere))
        return -1;
    if (dc->dcLastPage >= 0 && lpHere.lpPage > dc->dcLastPage)
        return 0;
    if (dc->dcDrawHeadersFooters && drawFootnotesForPage(lpHere.lpPage, through, dc))
        return -1;
    if (dc->dcDrawHeadersFooters && !dc->dcDrawExternalItemsAtPageEnd &&
        !endnotesOnly(dc, lpHere.lpPage) && docDrawPageFooter(lastSect, through, dc, lpHere.lpPage))
        return -1;
    if (drawShapesOnPage(body, lpHere.lpPage, through, dc))
        APP_LOG_FAIL();
    if (dc->dcFinishPage && dc->dcFinishPage(through, dc, lastSect, lpHere.lpPage, 1))
        return -1;
    return 0;
}

void docDrawSetColorRgb(DrawingContext* dc, void* through, int r, int g, int b)
{
    if (dc->dcCurrentColorValid && dc->dcCurrentColor.r == r && dc->dcCurrentColor.g == g &&
        dc->dcCurrentColor.b == b)
        return;
    if (!dc->dcSetColorRgb || dc->dcSetColorRgb(dc, through, r, g, b))
    {
        APP_LOG(r, g, b);
        dc->dcCurrentColorValid = 0;
        return;
    }
    dc->dcCurrentColor = RGBColor{static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                  static_cast<unsigned char>(b)};
    dc->dcCurrentColorValid = 1;
}

void docDrawSetColorNumber(DrawingContext* dc, void* through, int colorNumber)
{
    const std::vector<RGBColor>& colors = dc->dcDocument->bdProperties.dpColors;
    if (colorNumber > 0 && colorNumber < static_cast<int>(colors.size()))
    {
        const RGBColor& c = colors[colorNumber];
        docDrawSetColorRgb(dc, through, c.r, c.g, c.b);
        return;
    }
    if (colorNumber != 0)
        APP_LOG(colorNumber, colors.size());
    docDrawSetColorRgb(dc, through, 0, 0, 0);
}

void docDrawSetFont(DrawingContext* dc, void* through, int fontArgument, const TextAttribute* ta)
{
    const TextAttribute* cur = &dc->dcCurrentTextAttribute;
    if (dc->dcCurrentFontValid && cur->taFontNumber == ta->taFontNumber &&
        cur->taFontSizeHalfPoints == ta->taFontSizeHalfPoints &&
        cur->taFontIsBold == ta->taFontIsBold && cur->taFontIsSlanted == ta->taFontIsSlanted &&
        cur->taSmallCaps == ta->taSmallCaps && cur->taSuperSub == ta->taSuperSub)
        return;
    if (!dc->dcSetFont || dc->dcSetFont(dc, through, fontArgument, ta))
    {
        APP_LOG_FAIL();
        return;
    }
    dc->dcCurrentTextAttribute = *ta;
    dc->dcCurrentFontValid = 1;
}

int docDrawTextSpan(int* length, int* count, TextAttribute* ta, const DocBuffer* bd,
                    const DocTreeItem* para, int part, int available, int oneAtATime)
{
    const std::vector<ParaParticule>& tps = para->biParaParticules;
    const ParaParticule& first = tps[part];
    int n = 1;
    if (!oneAtATime && para->biParaProperties.ppAlignment != DOCiaJUSTIFIED)
        while (n < available && part + n < static_cast<int>(tps.size()) &&
               tps[part + n].tpKind == DOCkindTEXT &&
               tps[part + n].tpTextAttrNr == first.tpTextAttrNr)
            n++;
    const ParaParticule& last = tps[part + n - 1];
    int len = last.tpStroff + last.tpStrlen - first.tpStroff;
    while (len > 0 && para->biParaString[first.tpStroff + len - 1] == ' ')
        len--;
    *length = len;
    *count = n;
    docGetTextAttribute(ta, bd, first.tpTextAttrNr);
    return 0;
}
