// The layout job: items of every level laid out from a position, and the
// re-flow of what follows an item that changed.
#include "docLayout/docLayout.h"
#include "docLayout/docLayoutShapes.h"

#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docFieldKind.h"
#include "Scrivel/docTreeDump.h"
#include "appUtil/appLog.h"

#include <algorithm>
#include <cstring>
#include <vector>

static std::vector<DocTreeItem*> paragraphsBelow(DocTreeItem* bi)
{
    std::vector<DocTreeItem*> out;
    std::vector<DocTreeItem*> stack{bi};
    while (!stack.empty())
    {
        DocTreeItem* top = stack.back();
        stack.pop_back();
        if (top->biLevel == DOClevPARA)
            out.push_back(top);
        for (auto it = top->biChildren.rbegin(); it != top->biChildren.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

void docLayoutJobInit(LayoutJob* lj)
{
    memset(lj, 0, sizeof *lj);
}

static void widenChanged(Rect* r, const PagePosition* lp, const DrawingData* dd, int below)
{
    if (!r)
        return;
    int y = docPositionPixelY(lp, dd) - (below ? 1 : 0);
    r->rectY0 = std::min(r->rectY0, y);
    r->rectY1 = std::max(r->rectY1, y);
}

void docLayoutStartPosition(PagePosition* lp, const DocTreeItem* bi)
{
    const DocTreeItem* parent = bi->biParent;
    if (parent)
    {
        if (bi->biNumberInParent > 0)
            *lp = parent->biChildren[bi->biNumberInParent - 1]->biBelowPosition;
        else
            *lp = parent->biTopPosition;
        return;
    }
    if (bi->biInExternalItem == DOCinBODY)
        pagePositionInit(lp);
    else
        *lp = bi->biTopPosition;
}

void docSetItemBelowPosition(int* changed, DocTreeItem* bi, const PagePosition* lp, DrawingData* dd,
                             Rect* changedRect)
{
    const PagePosition* old = &bi->biBelowPosition;
    *changed = 0;
    if (old->lpPageYTwips != lp->lpPageYTwips || old->lpPage != lp->lpPage ||
        old->lpColumn != lp->lpColumn)
    {
        const PagePosition* lower = docComparePagePositions(old, lp) < 0 ? old : lp;
        widenChanged(changedRect, lower, dd, 1);
        bi->biBelowPosition = *lp;
        *changed = 1;
    }
}

void docSetItemBelowPositionContinue(int* changed, DocTreeItem* bi, const PagePosition* lp,
                                     DrawingData* dd, Rect* changedRect)
{
    docSetItemBelowPosition(changed, bi, lp, dd, changedRect);
    *changed = 1;
}

void docParaForgetLines(DocTreeItem* paraBi)
{
    paraBi->biParaLines.clear();
}

static void startParagraphNothing(int*, DocTreeItem*, const PagePosition*, DrawingData*, Rect*) {}

static int noStartParagraph(DocBuffer*, DocTreeItem*, DrawingData*)
{
    return 0;
}

void docLayoutContextFromJob(ParagraphLayoutContext* plc, LayoutJob* lj, int reflow)
{
    plc->plcChangedRect = lj->ljChangedRect;
    plc->plcDrawingData = lj->ljGeometry;
    plc->plcDocument = lj->ljDocument;
    plc->plcHookData = lj->ljHookData;
    plc->plcJob = lj;
    if (reflow)
    {
        plc->plcHooks = lj->ljReflowHooks;
        plc->plcStartParagraph = noStartParagraph;
        plc->plcParagraphDone = docSetItemBelowPosition;
    }
    else
    {
        plc->plcHooks = lj->ljStartHooks;
        plc->plcStartParagraph = docLayoutStartParagraph;
        plc->plcParagraphDone = docSetItemBelowPositionContinue;
    }
    (void)startParagraphNothing;
}

// A page whose columns come out even ends them higher up.
static void applyBalance(PageFrame* bf, const PagePosition* lp)
{
    if (bf->bfBalancePage >= 0 && lp->lpPage == bf->bfBalancePage)
        bf->bfY1Twips = std::min(bf->bfY1Twips, bf->bfBalanceY1);
}

int docLayoutColumnTop(const DocTreeItem* sectBi, const PagePosition* lp, const PageFrame* bf)
{
    const PagePosition* top = &sectBi->biTopPosition;
    if (top->lpPage == lp->lpPage && top->lpPageYTwips > bf->bfY0Twips)
        return top->lpPageYTwips;
    return bf->bfY0Twips;
}

void docLayoutSectFirstPage(DocTreeItem* bi, DocBuffer* bd, PagePosition* lp, PageFrame* bf)
{
    DocTreeItem* sect = docItemSection(bi);
    if (!sect)
    {
        APP_LOG(bi);
        return;
    }
    docPageFrameForItem(bf, sect, bd, lp->lpPage, lp->lpColumn);
    applyBalance(bf, lp);
    lp->lpPageYTwips = bf->bfY0Twips;
    lp->lpAtTopOfColumn = 1;
}

void docLayoutToNextPage(DocTreeItem* bi, DocBuffer* bd, PagePosition* lp, PageFrame* bf)
{
    DocTreeItem* sect = docItemSection(bi);
    if (!sect)
    {
        APP_LOG(bi);
        return;
    }
    lp->lpPage++;
    lp->lpColumn = 0;
    docPageFrameForItem(bf, sect, bd, lp->lpPage, lp->lpColumn);
    applyBalance(bf, lp);
    lp->lpPageYTwips = bf->bfY0Twips;
    lp->lpAtTopOfColumn = 1;
    // Endnotes that go on on a new page stand under the continuation separator.
    if (sect->biInExternalItem == DOCinENDNOTE)
    {
        const ExternalItem* sepc = &bd->bdSeparators[DOCinAFTNSEPC - DOCinFTNSEP];
        if (sepc->eiItem && !sepc->eiItem->biChildren.empty())
            lp->lpPageYTwips += std::max(sepc->eiUsedY1 - sepc->eiUsedY0, 0);
    }
}

bool docLayoutNextIsColumn(const DocTreeItem* bi, const PagePosition* lp)
{
    const DocTreeItem* sect = docItemSection(const_cast<DocTreeItem*>(bi));
    return sect && lp->lpColumn + 1 < docSectColumnCount(sect);
}

void docLayoutToNextColumn(DocTreeItem* bi, DocBuffer* bd, PagePosition* lp, PageFrame* bf)
{
    if (!docLayoutNextIsColumn(bi, lp))
    {
        docLayoutToNextPage(bi, bd, lp, bf);
        return;
    }
    DocTreeItem* sect = docItemSection(bi);
    NotesReservation notes = bf->bfNotesReservation;
    int placed = bf->bfFootnotesPlaced;
    lp->lpColumn++;
    docPageFrameForItem(bf, sect, bd, lp->lpPage, lp->lpColumn);
    bf->bfNotesReservation = notes;
    bf->bfFootnotesPlaced = placed;
    applyBalance(bf, lp);
    lp->lpPageYTwips = docLayoutColumnTop(sect, lp, bf);
    // The columns of a section that began lower on the page start where it
    // began: not at the top of the page.
    lp->lpAtTopOfColumn = lp->lpPageYTwips <= bf->bfY0Twips;
}

int docLayoutSectStart(DocTreeItem* sectBi, PageFrame* bf, LayoutJob* lj)
{
    bool first = sectBi->biNumberInParent == 0;
    int kind = sectBi->biSectProperties->spBreakKind;
    if (kind == DOCsbkNONE && !first)
    {
        // Its columns begin under what the page holds so far; the notes
        // reserved on the page stay.
        PageFrame before = *bf;
        lj->ljPosition.lpColumn = 0;
        docPageFrameForItem(bf, sectBi, lj->ljDocument, lj->ljPosition.lpPage, 0);
        bf->bfNotesReservation = before.bfNotesReservation;
        bf->bfFootnotesPlaced = before.bfFootnotesPlaced;
        bf->bfLowestTwips = std::max(bf->bfLowestTwips, before.bfLowestTwips);
        sectBi->biTopPosition = lj->ljPosition;
        return 0;
    }
    if (kind == DOCsbkCOL && !first && docLayoutNextIsColumn(sectBi, &lj->ljPosition))
    {
        // The next column from the top of the page.
        sectBi->biTopPosition.lpPage = -1;
        docLayoutToNextColumn(sectBi, lj->ljDocument, &lj->ljPosition, bf);
        sectBi->biTopPosition = lj->ljPosition;
        return 0;
    }
    if (first)
    {
        lj->ljPosition.lpPage = 0;
        lj->ljPosition.lpColumn = 0;
        lj->ljPosition.lpAtTopOfColumn = 1;
        docLayoutSectFirstPage(sectBi, lj->ljDocument, &lj->ljPosition, bf);
    }
    else
    {
        if (bf->bfNotesReservation.nrFootnoteCount > 0 && !bf->bfFootnotesPlaced)
        {
            PagePosition after;
            if (docLayoutFootnotesOnPage(&after, bf, 0, &lj->ljPosition, lj))
                return -1;
        }
        docLayoutToNextPage(sectBi, lj->ljDocument, &lj->ljPosition, bf);
        if (kind == 3 && lj->ljPosition.lpPage % 2 == 0)
            docLayoutToNextPage(sectBi, lj->ljDocument, &lj->ljPosition, bf);
        if (kind == 4 && lj->ljPosition.lpPage % 2 == 1)
            docLayoutToNextPage(sectBi, lj->ljDocument, &lj->ljPosition, bf);
    }
    sectBi->biTopPosition = lj->ljPosition;
    if (first && sectBi->biParent)
        sectBi->biParent->biTopPosition = lj->ljPosition;
    return 0;
}

// The first and last line of what an item holds, or NULL.
static const TextLine* edgeLine(const DocTreeItem* bi, int last)
{
    if (bi->biLevel == DOClevPARA)
    {
        if (bi->biParaLines.empty())
            return nullptr;
        return last ? &bi->biParaLines.back() : &bi->biParaLines.front();
    }
    int n = static_cast<int>(bi->biChildren.size());
    for (int k = 0; k < n; k++)
    {
        const TextLine* tl = edgeLine(bi->biChildren[last ? n - 1 - k : k], last);
        if (tl)
            return tl;
    }
    return nullptr;
}

// A row of its own paragraphs (not a table row) whose last paragraph keeps
// with the next one.
static bool rowKeepsWithNext(const DocTreeItem* row)
{
    if (row->biLevel != DOClevROW || row->biRowProperties->rpIsTableRow || row->biChildren.empty())
        return false;
    const DocTreeItem* cell = row->biChildren.back();
    if (cell->biChildren.empty())
        return false;
    const DocTreeItem* para = cell->biChildren.back();
    return para->biLevel == DOClevPARA && para->biParaProperties.ppKeepWithNext;
}

// Whether two positions lie in the same column of the same page.
static bool sameColumn(const PagePosition* a, const PagePosition* b)
{
    return a->lpPage == b->lpPage && a->lpColumn == b->lpColumn;
}

// When child i began in a new column or on a new page while the children
// before it keep with it, they go there too: the number of the child to lay
// out again from (ljPosition is then the top of that column), or -1 for none.
static int keepChainStart(DocTreeItem* parent, int i, PageFrame* bf, LayoutJob* lj)
{
    const TextLine* first = edgeLine(parent->biChildren[i], 0);
    if (i == 0 || !first || !rowKeepsWithNext(parent->biChildren[i - 1]))
        return -1;
    const TextLine* before = edgeLine(parent->biChildren[i - 1], 1);
    if (!before || !docLayoutEarlierColumn(&before->tlTopPosition, &first->tlTopPosition))
        return -1;
    int j = i - 1;
    while (j > 0 && rowKeepsWithNext(parent->biChildren[j - 1]))
    {
        const TextLine* prev = edgeLine(parent->biChildren[j - 1], 1);
        const TextLine* top = edgeLine(parent->biChildren[j], 0);
        if (!prev || !top || !sameColumn(&prev->tlTopPosition, &top->tlTopPosition))
            break;
        j--;
    }
    const TextLine* chainTop = edgeLine(parent->biChildren[j], 0);
    // A chain that began its column gains nothing by moving.
    if (!chainTop || chainTop->tlTopPosition.lpAtTopOfColumn ||
        !sameColumn(&chainTop->tlTopPosition, &before->tlTopPosition))
        return -1;
    // The top of the column the child went to: the step to it from the
    // column before.
    PagePosition lp = parent->biChildren[j]->biTopPosition;
    lp.lpPage = first->tlTopPosition.lpPage;
    lp.lpColumn = first->tlTopPosition.lpColumn - 1;
    if (lp.lpColumn < 0)
    {
        lp.lpPage--;
        lp.lpColumn = std::max(docSectColumnCount(docItemSection(parent)) - 1, 0);
    }
    docLayoutToNextColumn(parent, lj->ljDocument, &lp, bf);
    lj->ljPosition = lp;
    for (int k = j; k <= i; k++)
        for (DocTreeItem* para : paragraphsBelow(parent->biChildren[k]))
            docParaForgetLines(para);
    return j;
}

// The end of the section before a continuous section that keeps with what
// follows (a heading) goes along when the section's first lines went to a
// later page: it is laid out again at the top of that page, and the section
// after it.
static int keepWithSectionBefore(DocTreeItem* sectBi, PageFrame* bf, LayoutJob* lj)
{
    DocTreeItem* body = sectBi->biParent;
    int n = sectBi->biNumberInParent;
    if (!body || n == 0 || sectBi->biSectProperties->spBreakKind != DOCsbkNONE ||
        sectBi->biChildren.empty() || body->biChildren[n - 1]->biChildren.empty())
        return 0;
    DocTreeItem* before = body->biChildren[n - 1];
    DocTreeItem* last = before->biChildren.back();
    const TextLine* top = edgeLine(last, 0);
    const TextLine* end = edgeLine(last, 1);
    const TextLine* first = edgeLine(sectBi->biChildren[0], 0);
    if (!rowKeepsWithNext(last) || !top || !end || !first || top->tlTopPosition.lpAtTopOfColumn ||
        first->tlTopPosition.lpPage <= end->tlTopPosition.lpPage)
        return 0;
    PagePosition lp = last->biTopPosition;
    lp.lpPage = first->tlTopPosition.lpPage - 1;
    pageFrameInit(bf);
    docLayoutToNextPage(before, lj->ljDocument, &lp, bf);
    lj->ljPosition = lp;
    for (DocTreeItem* para : paragraphsBelow(last))
        docParaForgetLines(para);
    if (docLayoutItemImplementation(last, bf, lj))
        return -1;
    before->biBelowPosition = lj->ljPosition;
    docPageFrameForItem(bf, sectBi, lj->ljDocument, lj->ljPosition.lpPage, 0);
    sectBi->biTopPosition = lj->ljPosition;
    for (DocTreeItem* child : sectBi->biChildren)
    {
        for (DocTreeItem* para : paragraphsBelow(child))
            docParaForgetLines(para);
        if (docLayoutItemImplementation(child, bf, lj))
            return -1;
    }
    return 0;
}

// How low the children of a section from child `from` on reach on a page:
// the lowest line of its columns with the room after the section's last
// paragraph under it, as the office suite ends a section of columns.
static int lowestOnPage(DocTreeItem* sectBi, int from, int page)
{
    int lowest = -1, lowestLine = -1, after = 0;
    for (int i = from; i < static_cast<int>(sectBi->biChildren.size()); i++)
    {
        DocTreeItem* child = sectBi->biChildren[i];
        if (child->biBelowPosition.lpPage == page)
            lowest = std::max(lowest, child->biBelowPosition.lpPageYTwips);
        for (DocTreeItem* para : paragraphsBelow(child))
        {
            for (const TextLine& tl : para->biParaLines)
                if (tl.tlTopPosition.lpPage == page)
                    lowestLine = std::max(lowestLine, tl.tlTopPosition.lpPageYTwips + tl.tlLineStride);
            after = LAYOUT_BOTTOM_INSET(para);
        }
    }
    if (lowestLine >= 0)
        lowest = std::max(lowest, lowestLine + after);
    return lowest;
}

// The columns of a section that a continuous section follows on the same page
// (or of a continuous section that ends the document) come out even on its
// last page, as the office programs do.
static bool balancesColumns(const DocTreeItem* sectBi)
{
    const DocTreeItem* body = sectBi->biParent;
    if (!body || sectBi->biInExternalItem != DOCinBODY || docSectColumnCount(sectBi) < 2)
        return false;
    int n = sectBi->biNumberInParent;
    if (n + 1 < static_cast<int>(body->biChildren.size()))
        return body->biChildren[n + 1]->biSectProperties->spBreakKind == DOCsbkNONE;
    return sectBi->biSectProperties->spBreakKind == DOCsbkNONE && n > 0;
}

// The footnotes that the lines above child k of a section on its first page
// refer to, in every column: they stay reserved when the child is laid out
// again from there.
static int reserveNotesAbove(PageFrame* bf, DocTreeItem* sectBi, int k, int page, LayoutJob* lj)
{
    std::vector<DocTreeItem*> above;
    std::vector<DocTreeItem*> first = paragraphsBelow(sectBi->biChildren[k]);
    for (DocTreeItem* para = first.empty() ? nullptr : docParagraphBefore(first[0]);
         para && !para->biParaLines.empty() && para->biParaLines.back().tlTopPosition.lpPage == page;
         para = docParagraphBefore(para))
        above.push_back(para);
    for (auto para = above.rbegin(); para != above.rend(); ++para)
        for (const TextLine& tl : (*para)->biParaLines)
            if (tl.tlTopPosition.lpPage == page &&
                docCollectFootnotes(&bf->bfNotesReservation, page, tl.tlTopPosition.lpColumn,
                                    lj->ljDocument, *para, tl.tlFirstParticule,
                                    tl.tlFirstParticule + tl.tlParticuleCount))
                return -1;
    return 0;
}

// Lays the children of a section out again from child k, with its columns
// on page `page` ending at y1 over the footnotes of that page, which take
// `notes` under them: whether they all stayed on that page.
static int layoutColumnsTo(bool* fits, DocTreeItem* sectBi, int k, const PagePosition* start,
                           int page, int y1, int notes, PageFrame* bf, LayoutJob* lj)
{
    lj->ljPosition = *start;
    docPageFrameForItem(bf, sectBi, lj->ljDocument, start->lpPage, start->lpColumn);
    if (notes > 0 && reserveNotesAbove(bf, sectBi, k, start->lpPage, lj))
        return -1;
    // The notes take their room from the frame's bottom: the columns end
    // at y1 once they all stand on the page.
    bf->bfBalancePage = page;
    bf->bfBalanceY1 = y1 + notes;
    if (start->lpPage == page)
        bf->bfY1Twips = std::min(bf->bfY1Twips, bf->bfBalanceY1);
    for (int i = k; i < static_cast<int>(sectBi->biChildren.size()); i++)
    {
        for (DocTreeItem* para : paragraphsBelow(sectBi->biChildren[i]))
            docParaForgetLines(para);
        if (docLayoutItemImplementation(sectBi->biChildren[i], bf, lj))
            return -1;
    }
    *fits = lj->ljPosition.lpPage == page;
    return 0;
}

// Balances the columns of the last page of a section when that is asked
// for; then the position is under the lowest column, in the first. The
// footnotes of the page stay at its foot, under the columns.
static int endColumns(DocTreeItem* sectBi, PageFrame* bf, LayoutJob* lj)
{
    int count = docSectColumnCount(sectBi);
    int n = static_cast<int>(sectBi->biChildren.size());
    if (count < 2 || n == 0)
        return 0;
    int page = lj->ljPosition.lpPage;
    int k = n - 1;
    while (k > 0 && sectBi->biChildren[k - 1]->biBelowPosition.lpPage >= page)
        k--;
    PagePosition start = sectBi->biChildren[k]->biTopPosition;
    if (balancesColumns(sectBi) && start.lpPage >= 0)
    {
        const NotesReservation* nr = &bf->bfNotesReservation;
        int notes = nr->nrFootnoteCount > 0 ? nr->nrFootnoteHeight + nr->nrSepHeight : 0;
        PageFrame probe;
        pageFrameInit(&probe);
        PagePosition at = lj->ljPosition;
        at.lpColumn = 0;
        docPageFrameForItem(&probe, sectBi, lj->ljDocument, page, 0);
        int top = docLayoutColumnTop(sectBi, &at, &probe);
        // The lowest bottom that keeps the text on the page, to a point.
        int fail = top, fit = probe.bfY1Twips - notes;
        while (fit - fail > 20)
        {
            int mid = (fail + fit) / 2;
            bool fits = false;
            if (layoutColumnsTo(&fits, sectBi, k, &start, page, mid, notes, bf, lj))
                return -1;
            (fits ? fit : fail) = mid;
        }
        bool fits = false;
        if (layoutColumnsTo(&fits, sectBi, k, &start, page, fit, notes, bf, lj))
            return -1;
        bf->bfBalancePage = -1;
        NotesReservation kept = bf->bfNotesReservation;
        int placed = bf->bfFootnotesPlaced;
        docPageFrameForItem(bf, sectBi, lj->ljDocument, lj->ljPosition.lpPage, 0);
        bf->bfNotesReservation = kept;
        bf->bfFootnotesPlaced = placed;
    }
    // A section that starts in the next column goes on from the column
    // this one ended in; any other starts below it or on a new page.
    DocTreeItem* body = sectBi->biParent;
    int next = sectBi->biNumberInParent + 1;
    if (body && next < static_cast<int>(body->biChildren.size()) &&
        body->biChildren[next]->biSectProperties->spBreakKind == DOCsbkCOL)
        return 0;
    page = lj->ljPosition.lpPage;
    int lowest = lowestOnPage(sectBi, k, page);
    if (lowest >= 0)
        lj->ljPosition.lpPageYTwips = lowest;
    lj->ljPosition.lpColumn = 0;
    return 0;
}

int docLayoutSection(DocTreeItem* sectBi, PageFrame* bf, LayoutJob* lj)
{
    docSectMarkTableRows(sectBi);
    if (sectBi->biInExternalItem == DOCinBODY &&
        (docLayoutSectHeadersFooters(sectBi, lj) || docMeasureFootnotes(sectBi, lj)))
    {
        APP_LOG_FAIL();
        return -1;
    }
    if (docLayoutSectStart(sectBi, bf, lj))
        return -1;
    // Where each child began, for a shape placed from the page in a later
    // child that the lines of this one must keep clear of; not where a keep
    // chain laid the child out again.
    struct Start
    {
        PageFrame frame;
        PagePosition at;
        bool valid;
    };
    std::vector<Start> starts;
    std::vector<const DocShape*> pageShapes;
    for (int i = 0; i < static_cast<int>(sectBi->biChildren.size()); i++)
    {
        starts.resize(i);
        starts.push_back(Start{*bf, lj->ljPosition, true});
        if (docLayoutItemImplementation(sectBi->biChildren[i], bf, lj))
        {
            APP_LOG(i);
            return -1;
        }
        if (sectBi->biInExternalItem == DOCinBODY)
        {
            int from = keepChainStart(sectBi, i, bf, lj);
            for (int k = from; from >= 0 && k <= i; k++)
            {
                starts[k].valid = false;
                if (docLayoutItemImplementation(sectBi->biChildren[k], bf, lj))
                {
                    APP_LOG(k);
                    return -1;
                }
            }
            int back = docLayoutPageShapeRestart(sectBi, i, lj->ljDocument, &pageShapes);
            if (back >= 0 && starts[back].valid)
            {
                *bf = starts[back].frame;
                lj->ljPosition = starts[back].at;
                i = back - 1;
            }
        }
    }
    if (sectBi->biInExternalItem == DOCinBODY && keepWithSectionBefore(sectBi, bf, lj))
        return -1;
    if (!sectBi->biChildren.empty())
        sectBi->biTopPosition = sectBi->biChildren[0]->biTopPosition;
    if (sectBi->biInExternalItem == DOCinBODY && endColumns(sectBi, bf, lj))
        return -1;
    if (sectBi->biInExternalItem == DOCinBODY && docSectEndnotesFollow(lj->ljDocument, sectBi) &&
        docLayoutEndnotes(sectBi->biNumberInParent, bf, lj))
    {
        APP_LOG(sectBi->biNumberInParent);
        return -1;
    }
    return 0;
}

int docLayoutDocumentItem(LayoutJob* lj, DocTreeItem* docBi, PageFrame* bf)
{
    DocBuffer* bd = lj->ljDocument;
    if (docBi->biInExternalItem == DOCinBODY)
    {
        // The note marks are text: they are measured like any other.
        int changed = 0;
        if (docRecalculateDocumentFields(&changed, bd, FIELDdoCHFTN))
            return -1;
        docLayoutMapNoteReferences(bd);
    }
    for (ExternalItem& sep : bd->bdSeparators)
        if (sep.eiItem && docMeasureExternalItem(&sep, &bd->bdProperties.dpGeometry, lj))
            return -1;
    for (size_t i = 0; i < docBi->biChildren.size(); i++)
        if (docLayoutItemImplementation(docBi->biChildren[i], bf, lj))
        {
            APP_LOG(i);
            return -1;
        }
    if (docBi->biInExternalItem == DOCinBODY && docLayoutEndnotes(-1, bf, lj))
        return -1;
    return 0;
}

// Children laid out one after the other: a root section of an external tree,
// or a row that is not a table row.
static int layoutChildren(DocTreeItem* bi, PageFrame* bf, LayoutJob* lj)
{
    for (DocTreeItem* child : bi->biChildren)
        if (docLayoutItemImplementation(child, bf, lj))
            return -1;
    if (!bi->biChildren.empty())
        bi->biTopPosition = bi->biChildren[0]->biTopPosition;
    return 0;
}

static int layoutCell(DocTreeItem* cell, PageFrame* bf, LayoutJob* lj, ParagraphLayoutContext* plc)
{
    ParagraphLayoutJob plj;
    docParagraphLayoutJobInit(&plj);
    docParagraphLayoutJobStart(&plj, 0, 0, 0, static_cast<int>(cell->biChildren.size()),
                               &lj->ljPosition);
    if (docLayoutParagraphRange(plc, cell, bf, lj, &plj))
        return -1;
    lj->ljPosition = plj.pljPos.plpPosition;
    return 0;
}

int docRelayoutParagraph(LayoutJob* lj, DocTreeItem* paraBi, PageFrame* bf,
                         ParagraphLayoutContext* plc)
{
    ParagraphLayoutJob plj;
    docParagraphLayoutJobInit(&plj);
    int n = paraBi->biNumberInParent;
    docParagraphLayoutJobStart(&plj, n, 0, 0, n + 1, &lj->ljPosition);
    if (docLayoutParagraphRange(plc, paraBi->biParent, bf, lj, &plj))
        return -1;
    lj->ljPosition = plj.pljPos.plpPosition;
    if (paraBi->biParaLines.empty())
    {
        int paraBiBiParaLineCount = 0;
        APP_LOG(paraBiBiParaLineCount);
        return -1;
    }
    return 0;
}

int docLayoutItemImplementation(DocTreeItem* bi, PageFrame* bf, LayoutJob* lj)
{
    ParagraphLayoutContext plc;
    docLayoutContextFromJob(&plc, lj, 0);
    widenChanged(lj->ljChangedRect, &bi->biTopPosition, lj->ljGeometry, 0);
    widenChanged(lj->ljChangedRect, &bi->biBelowPosition, lj->ljGeometry, 1);
    bi->biTopPosition = lj->ljPosition;
    widenChanged(lj->ljChangedRect, &bi->biTopPosition, lj->ljGeometry, 0);
    int res = 0;
    switch (bi->biLevel)
    {
    case DOClevDOC:
        res = docLayoutDocumentItem(lj, bi, bf);
        break;
    case DOClevSECT:
        if (bi->biParent)
            res = docLayoutSection(bi, bf, lj);
        else
            res = layoutChildren(bi, bf, lj);
        break;
    case DOClevROW:
        if (bi->biRowProperties->rpIsTableRow)
            res = docLayoutTableRow(bi, bf, lj, &plc);
        else
            res = layoutChildren(bi, bf, lj);
        break;
    case DOClevCELL:
        res = layoutCell(bi, bf, lj, &plc);
        break;
    case DOClevPARA:
        res = docRelayoutParagraph(lj, bi, bf, &plc);
        break;
    default:
        APP_LOG(docLevelStr(bi->biLevel));
        return -1;
    }
    if (res)
        return -1;
    bi->biBelowPosition = lj->ljPosition;
    widenChanged(lj->ljChangedRect, &bi->biBelowPosition, lj->ljGeometry, 1);
    return 0;
}

int docLayoutMoveParentTop(DocTreeItem* child, DocTreeItem* parent)
{
    PagePosition top = child->biTopPosition;
    top.lpPageYTwips -= LAYOUT_TOP_INSET(parent);
    if (top.lpPageYTwips == parent->biTopPosition.lpPageYTwips &&
        top.lpPage == parent->biTopPosition.lpPage)
        return 0;
    parent->biTopPosition = top;
    return 1;
}

int docLayoutFollowingChildren(DocTreeItem* parent, int from, PageFrame* bf, LayoutJob* lj,
                               ParagraphLayoutContext* plc)
{
    for (int i = from; i < static_cast<int>(parent->biChildren.size()); i++)
    {
        DocTreeItem* child = parent->biChildren[i];
        child->biTopPosition = lj->ljPosition;
        int res = 0;
        switch (child->biLevel)
        {
        case DOClevSECT:
            res = docLayoutSectStart(child, bf, lj);
            for (size_t k = 0; !res && k < child->biChildren.size(); k++)
                res = docLayoutItemImplementation(child->biChildren[k], bf, lj);
            if (!res && child->biInExternalItem == DOCinBODY)
                res = endColumns(child, bf, lj);
            if (!res && child->biInExternalItem == DOCinBODY)
                res = docSectEndnotesFollow(lj->ljDocument, child)
                          ? docLayoutEndnotes(child->biNumberInParent, bf, lj)
                          : 0;
            if (res)
                APP_LOG(child->biNumberInParent);
            break;
        case DOClevROW:
            if (child->biRowProperties->rpIsTableRow)
                res = docLayoutTableRow(child, bf, lj, plc);
            else
                res = layoutChildren(child, bf, lj);
            break;
        case DOClevDOC:
            res = layoutChildren(child, bf, lj);
            break;
        case DOClevCELL:
            res = layoutCell(child, bf, lj, plc);
            break;
        case DOClevPARA:
            if (!child->biParaLines.empty())
                res = docRelayoutParagraph(lj, child, bf, plc);
            break;
        default:
            APP_LOG(docLevelStr(parent->biLevel));
            return -1;
        }
        if (res)
            return -1;
        int changed;
        docSetItemBelowPosition(&changed, child, &lj->ljPosition, lj->ljGeometry,
                                lj->ljChangedRect);
    }
    return 0;
}

int docAdjustParentLayout(DocTreeItem* bi, PageFrame* bf, LayoutJob* lj)
{
    ParagraphLayoutContext plc;
    docLayoutContextFromJob(&plc, lj, 1);
    DocTreeItem* item = bi;
    DocTreeItem* parent = bi->biParent;
    while (parent)
    {
        if (parent->biLevel == DOClevROW && parent->biRowProperties->rpIsTableRow)
        {
            lj->ljPosition = parent->biTopPosition;
            if (docLayoutTableRow(parent, bf, lj, &plc))
                return -1;
        }
        else
        {
            // An item that moved to a new page takes the rows that keep with
            // it along, as the first layout does.
            int chain = parent->biLevel == DOClevSECT && parent->biInExternalItem == DOCinBODY
                            ? keepChainStart(parent, item->biNumberInParent, bf, lj)
                            : -1;
            if (chain >= 0)
            {
                if (docLayoutFollowingChildren(parent, chain, bf, lj, &plc))
                    return -1;
            }
            else if (item->biNumberInParent == 0 && docLayoutMoveParentTop(item, parent))
            {
                // The parent starts elsewhere now: it follows from its first child.
                lj->ljPosition = item->biTopPosition;
                if (docLayoutFollowingChildren(parent, 0, bf, lj, &plc))
                    return -1;
            }
            else if (item->biNumberInParent + 1 >= static_cast<int>(parent->biChildren.size()))
                lj->ljPosition = item->biBelowPosition;
            else if (docLayoutFollowingChildren(parent, item->biNumberInParent + 1, bf, lj, &plc))
                return -1;
            if (parent->biLevel == DOClevSECT && parent->biInExternalItem == DOCinBODY &&
                parent->biParent && docSectEndnotesFollow(lj->ljDocument, parent) &&
                docLayoutEndnotes(parent->biNumberInParent, bf, lj))
                return -1;
            if (parent->biLevel == DOClevDOC && parent->biInExternalItem == DOCinBODY &&
                docLayoutEndnotes(-1, bf, lj))
                return -1;
        }
        int changed;
        docSetItemBelowPosition(&changed, parent, &lj->ljPosition, lj->ljGeometry,
                                lj->ljChangedRect);
        if (!changed)
            break;
        item = parent;
        parent = parent->biParent;
    }
    if (bi->biInExternalItem == DOCinBODY && bf->bfNotesReservation.nrFootnoteCount > 0 &&
        !bf->bfFootnotesPlaced)
    {
        PagePosition after;
        if (docLayoutFootnotesOnPage(&after, bf, 0, &lj->ljPosition, lj))
            return -1;
    }
    if (parent)
        return 0;
    // The climb reached the root of the tree.
    if (item->biInExternalItem == DOCinBODY)
    {
        docLayoutSetDocumentBottom(lj);
        return 0;
    }
    if (item->biInExternalItem == DOCinSHPTXT)
        return 0;
    if (item->biLevel != DOClevSECT)
    {
        APP_LOG(docLevelStr(item->biLevel), docLevelStr(DOClevSECT));
        return -1;
    }
    if (item->biInExternalItem < DOCinSECT_HEADER || item->biInExternalItem > DOCinAFTNCN)
    {
        APP_LOG(item->biInExternalItem);
        return 0;
    }
    if (lj->ljChangedItem && lj->ljChangedItem->biInExternalItem != DOCinBODY)
        return docLayoutAfterExternalItem(item, lj);
    return 0;
}

int docLayoutItemAndParents(DocTreeItem* bi, LayoutJob* lj)
{
    PageFrame bf;
    pageFrameInit(&bf);
    if (bi->biLevel != DOClevDOC && docLayoutStartFrame(&bf, bi, lj))
    {
        APP_LOG_FAIL();
        return -1;
    }
    if (docLayoutItemImplementation(bi, &bf, lj))
    {
        APP_LOG_FAIL();
        return -1;
    }
    if (docAdjustParentLayout(bi, &bf, lj))
    {
        APP_LOG_FAIL();
        return -1;
    }
    return 0;
}

int docLayoutDocument(DocBuffer* bd, DrawingData* dd)
{
    LayoutJob lj;
    docLayoutJobInit(&lj);
    lj.ljDocument = bd;
    lj.ljGeometry = dd;
    lj.ljChangedItem = &bd->bdItem;
    docLayoutStartPosition(&lj.ljPosition, &bd->bdItem);
    return docLayoutItemAndParents(&bd->bdItem, &lj);
}

int docLayoutPageCount(const DocBuffer* bd)
{
    const DocTreeItem* body = &bd->bdItem;
    if (body->biChildren.empty())
        return 0;
    return body->biBelowPosition.lpPage + 1;
}
