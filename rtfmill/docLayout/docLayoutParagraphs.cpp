// Paragraphs on pages: lines placed under each other, the page-full test,
// the keep and widow rules, and the move to the next page.
#include "docLayout/docLayout.h"
#include "docLayout/docLayoutShapes.h"

#include "appUtil/appLog.h"
#include "appUtil/utilClampTwips.h"
#include "Scrivel/docTreeDump.h"

#include <algorithm>
#include <cstring>

void docParagraphLayoutJobInit(ParagraphLayoutJob* plj)
{
    memset(plj, 0, sizeof *plj);
}

void docParagraphLayoutJobStart(ParagraphLayoutJob* plj, int para, int part, int line, int upto,
                                const PagePosition* lp)
{
    plj->pljPos.plpProgress = LayoutProgress{para, part, line};
    plj->pljPos.plpPosition = *lp;
    plj->pljParaUpto = upto;
    memset(&plj->pljPos0, 0, sizeof plj->pljPos0);
}

void docCommitNotesReservation(ParaGeometry* pg, PageFrame* bf, const NotesReservation* nr)
{
    NotesReservation* fr = &bf->bfNotesReservation;
    if (nr->nrFootnoteCount <= 0)
        return;
    // The page's footnotes are placed from the first of them on: a line laid
    // out again after the widow rule pulled an earlier one over may bring a
    // lower note than the page had.
    if (fr->nrDfFirstFootnote < 0 || nr->nrDfFirstFootnote < fr->nrDfFirstFootnote)
        fr->nrDfFirstFootnote = nr->nrDfFirstFootnote;
    if (fr->nrSepHeight == 0)
        fr->nrSepHeight = nr->nrSepHeight;
    fr->nrFootnoteCount += nr->nrFootnoteCount;
    fr->nrFootnoteHeight += nr->nrFootnoteHeight;
    int room = bf->bfY1Twips - fr->nrFootnoteHeight - fr->nrSepHeight;
    if (room < pg->pgBottomLimitTwips)
        pg->pgBottomLimitTwips = room;
    if (room < pg->pgRowLimitTwips)
        pg->pgRowLimitTwips = room;
}

void docLayoutCellGeometry(LayoutGeometryHook hook, DocTreeItem* cell, ParaGeometry* pg,
                           int rowLimit, int rowHeightLimit, PageFrame* bf, ParagraphLayoutJob* plj,
                           DrawingData* dd)
{
    int para = plj->pljPos.plpProgress.pspPara;
    if (para < 0 || para >= static_cast<int>(cell->biChildren.size()))
        return;
    docLayoutParaGeometry(pg, bf, rowLimit, rowHeightLimit, cell->biChildren[para]);
    if (hook)
        hook(pg, dd, cell->biChildren[para]);
}

namespace
{

bool keepsWithNext(const DocTreeItem* para)
{
    return para->biLevel == DOClevPARA && para->biParaProperties.ppKeepWithNext;
}

// Whether the line is the first of a section of several columns that a
// paragraph kept with the next one (a heading) leads into. Where that line
// fits at a page's foot only without the extra of its multiple spacing, the
// office suite moves heading and section on; other lines in columns, like
// those of a page, may let that extra run past the foot.
bool headingLeadsIntoColumns(const TextLine* tl, DocTreeItem* para)
{
    DocTreeItem* sect = docItemSection(para);
    if (tl->tlStroff != 0 || !sect || !sect->biParent || sect->biNumberInParent == 0 ||
        docSectColumnCount(sect) < 2)
        return false;
    for (const DocTreeItem* bi = para; bi != sect; bi = bi->biParent)
        if (bi->biNumberInParent != 0)
            return false;
    const DocTreeItem* before = sect->biParent->biChildren[sect->biNumberInParent - 1];
    while (before->biLevel != DOClevPARA && !before->biChildren.empty())
        before = before->biChildren.back();
    return keepsWithNext(before);
}

// How low a line reaches on its page. A line needs room for its line gap
// too, as in the office programs: one whose ink alone would fit above the
// notes or the margin goes to the next page. The extra of multiple spacing
// may run past the bottom of the page or column, except where a heading
// leads into a section of columns.
int lineBottom(const TextLine* tl, DocTreeItem* para, const ParaGeometry* pg)
{
    int room = tl->tlLineStride;
    const ParaProperties* pp = &para->biParaProperties;
    if (pp->ppLineSpacingIsMultiple && pp->ppLineSpacingTwips != 0 &&
        !headingLeadsIntoColumns(tl, para))
        room = utilClampTwips(static_cast<double>(room) * 240 / std::abs(pp->ppLineSpacingTwips));
    int bottom = tl->tlTopPosition.lpPageYTwips + std::max<int>(tl->tlLineHeightTwips, room);
    return std::max(bottom, docLayoutLineShapesBottom(tl, para, pg));
}

// Whether an exact row height ends the paragraph's room above the page's.
bool cutByRowHeightLimit(const ParaGeometry* pg)
{
    return pg->pgRowHeightLimitTwips >= 0 && pg->pgRowLimitTwips < pg->pgBottomLimitTwips;
}

// Whether the line fits; 1 when it does not (the position then lies below
// the bottom limit), 0 when it does (the position is after the line).
int lineFits(PagePosition* lp, const TextLine* tl, DocTreeItem* para, const ParaGeometry* pg,
             const PageFrame* bf, int* lowest, int lastPart, const NotesReservation* nr)
{
    int extra = 0;
    if (lastPart && para->biParaProperties.ppInTable && para->biParent &&
        para->biNumberInParent + 1 == static_cast<int>(para->biParent->biChildren.size()))
    {
        for (const DocTreeItem* bi = para; bi && bi->biLevel != DOClevROW; bi = bi->biParent)
            extra += LAYOUT_BOTTOM_INSET(bi);
    }
    int top = tl->tlTopPosition.lpPageYTwips;
    // A first line counts the paragraph's room above it (space before, a cell's
    // padding): when the two are taller than the frame, no page has room for
    // them and the line stands where it is.
    int roomAbove = tl->tlFirstParticule == 0 ? LAYOUT_TOP_INSET(para) : 0;
    int bottom = lineBottom(tl, para, pg);
    *lowest = std::max(*lowest, bottom);
    if (pg->pgMayContinue)
    {
        // The footnotes this line brings, and their separator when the page has none yet.
        int notes = nr->nrFootnoteHeight;
        if (bf->bfNotesReservation.nrDfFirstFootnote < 0)
            notes += nr->nrSepHeight;
        int pageLimit = pg->pgBottomLimitTwips - notes;
        int limit = std::min(pg->pgRowLimitTwips, pg->pgBottomLimitTwips) - notes;
        int own = bottom + extra - (top - roomAbove);
        if (bottom + extra > limit && own < pg->pgFrameHeightTwips &&
            (pg->pgRowHeightLimitTwips < 0 || own < pg->pgRowHeightLimitTwips))
        {
            // Room on the page but not in a row of exact height: the row
            // cuts its cell's text off at its bottom. Else the page is full.
            if (cutByRowHeightLimit(pg) && bottom + extra <= pageLimit)
                lp->lpPageYTwips = pg->pgRowLimitTwips;
            else
                lp->lpPageYTwips = pg->pgBottomLimitTwips + 1;
            lp->lpAtTopOfColumn = 0;
            return 1;
        }
    }
    lp->lpPageYTwips = top + tl->tlLineStride;
    if (lastPart)
        lp->lpPageYTwips += LAYOUT_BOTTOM_INSET(para);
    lp->lpAtTopOfColumn = 0;
    return 0;
}

} // namespace

int docParaKeepsSpaceBeforeAtTop(const DocTreeItem* para)
{
    if (para->biParaProperties.ppBreakBefore)
        return 1;
    const DocTreeItem* parent = para->biParent;
    int n = para->biNumberInParent;
    if (parent && n > 0)
    {
        const DocTreeItem* prev = parent->biChildren[n - 1];
        return prev->biLevel == DOClevPARA && !prev->biParaParticules.empty() &&
               prev->biParaParticules.back().tpKind == DOCkindPAGEBREAK;
    }
    // The first of its section: first at every level up to the section.
    for (const DocTreeItem* bi = para; bi->biParent; bi = bi->biParent)
    {
        if (bi->biNumberInParent != 0)
            return 0;
        if (bi->biParent->biLevel == DOClevSECT)
            return 1;
    }
    return 0;
}

namespace
{

// The fields that start in a placed line remember its page (page references
// read it).
void fieldsStartOnPage(DocBuffer* bd, const DocTreeItem* para, int from, int upto, int page)
{
    for (int p = from; p < upto; p++)
    {
        const ParaParticule& tp = para->biParaParticules[p];
        if (tp.tpKind == DOCkindFIELDSTART && tp.tpObjectNumber >= 0 &&
            tp.tpObjectNumber < static_cast<int>(bd->bdFields.size()))
            bd->bdFields[tp.tpObjectNumber].dfPage = page;
    }
}

// One line at particule part: lays it out anew, or reuses the stored line.
// The particules in it, 0 when it does not fit, -1 on failure.
int placeLine(ParagraphLayoutPosition* plp, TextLine* tl, int reuse, PageFrame* bf,
              ParagraphLayoutContext* plc, DocTreeItem* para, ParaGeometry* pg, int* lowest)
{
    int part = plp->plpProgress.pspPart;
    PagePosition lp = plp->plpPosition;
    if (part == 0 && para->biInExternalItem == DOCinBODY)
    {
        int inset = LAYOUT_TOP_INSET(para);
        if (lp.lpAtTopOfColumn && !docParaKeepsSpaceBeforeAtTop(para))
            inset -= para->biParaProperties.ppSpaceBeforeTwips;
        if (inset > 0)
        {
            lp.lpPageYTwips += inset;
            lp.lpAtTopOfColumn = 0;
        }
    }
    else if (part == 0 && LAYOUT_TOP_INSET(para) > 0)
    {
        lp.lpPageYTwips += LAYOUT_TOP_INSET(para);
        lp.lpAtTopOfColumn = 0;
    }
    else if (part > 0 && lp.lpAtTopOfColumn && docParaContinuedTopRoom(para) > 0)
    {
        lp.lpPageYTwips += docParaContinuedTopRoom(para);
        lp.lpAtTopOfColumn = 0;
    }
    // Beside a shape the text wraps around the line is narrower; below one
    // that leaves it no side it moves down. A kept line stands only where
    // no shape reaches.
    ParaGeometry beside;
    const ParaGeometry* linePg =
        docLayoutWrapAroundShapes(&beside, para, part, &lp, pg) ? &beside : pg;
    if (linePg != pg)
        reuse = 0;
    tl->tlTopPosition = lp;
    int accepted;
    ParticuleData* pd = docLayoutParticuleData(static_cast<int>(para->biParaParticules.size()));
    if (!pd)
    {
        APP_LOG(para->biParaParticules.size());
        return -1;
    }
    if (reuse)
        accepted = tl->tlParticuleCount;
    else
    {
        accepted = docLayoutTextLine(
            plc->plcDocument, tl, para, part,
            plc->plcDrawingData ? plc->plcDrawingData->ddFontList : nullptr, pd, linePg);
        if (accepted <= 0)
        {
            APP_LOG(accepted);
            return -1;
        }
        // Where the shapes anchored in the line stand horizontally: as if
        // the line were not narrowed, or a shape would push itself aside.
        int shift = part == 0 ? linePg->pgFirstLineStartTwips - pg->pgFirstLineStartTwips
                              : linePg->pgTextStartTwips - pg->pgTextStartTwips;
        for (int p = part; p < part + accepted; p++)
            if (para->biParaParticules[p].tpKind == DOCkindSHAPE)
                para->biParaParticules[p].tpLayoutData = pd[p].pdX0Twips - shift;
    }
    if (tl->tlHasInkInside)
        *lowest = std::max(*lowest, lp.lpPageYTwips);
    int lastPart = part + accepted >= static_cast<int>(para->biParaParticules.size());
    NotesReservation nr;
    notesReservationInit(&nr);
    if (docCollectFootnotes(&nr, lp.lpPage, lp.lpColumn, plc->plcDocument, para, part,
                            part + accepted))
        return -1;
    if (lineFits(&lp, tl, para, pg, bf, lowest, lastPart, &nr))
    {
        plp->plpPosition = lp;
        return 0;
    }
    docCommitNotesReservation(pg, bf, &nr);
    fieldsStartOnPage(plc->plcDocument, para, part, part + accepted, lp.lpPage);
    // The frame the line was laid out for: a later layout reuses the line
    // while the paragraph's left edge and the frame's width stay.
    tl->tlFrameX0Twips = pg->pgLeftEdgeTwips;
    tl->tlFrameX1Twips = pg->pgLeftEdgeTwips + bf->bfWidthTwips;
    if (!reuse && plc->plcHooks.lhLine)
    {
        int res = plc->plcHooks.lhLine(tl, para, plc->plcDocument, part, accepted,
                                       plc->plcDrawingData, plc->plcHookData, pg, pd);
        if (res < 0)
        {
            APP_LOG(accepted);
            return -1;
        }
    }
    tl->tlLayoutValues[0] = pg->pgHookValues[0];
    tl->tlLayoutValues[1] = pg->pgHookValues[1];
    plp->plpPosition = lp;
    return accepted;
}

} // namespace

// The position in the last column of its page: the next step goes on to a new page.
static void toLastColumn(PagePosition* lp, DocTreeItem* para)
{
    lp->lpColumn = std::max(lp->lpColumn, docSectColumnCount(docItemSection(para)) - 1);
}

int docLayoutParagraphLines(ParagraphLayoutPosition* plp, PageFrame* bf,
                            ParagraphLayoutContext* plc, DocTreeItem* para, ParaGeometry* pg)
{
    int n = static_cast<int>(para->biParaParticules.size());
    int lowest = bf->bfLowestTwips;
    int placed = 0;
    int line = plp->plpProgress.pspLine;
    while (plp->plpProgress.pspPart < n)
    {
        int part = plp->plpProgress.pspPart;
        TextLine tl;
        textLineInit(&tl);
        int reuse = 0;
        if (line < static_cast<int>(para->biParaLines.size()))
        {
            const TextLine* old = &para->biParaLines[line];
            // A line beside a shape the text wraps around depends on where
            // the paragraph stands: it is laid out again.
            if (para->biParaShapes.empty() && old->tlFirstParticule == part &&
                old->tlParticuleCount > 0 &&
                part + old->tlParticuleCount <= n &&
                old->tlStroff == para->biParaParticules[part].tpStroff &&
                old->tlFrameX0Twips == pg->pgLeftEdgeTwips &&
                old->tlFrameX1Twips == pg->pgLeftEdgeTwips + bf->bfWidthTwips)
            {
                tl = *old;
                reuse = 1;
            }
        }
        int accepted = placeLine(plp, &tl, reuse, bf, plc, para, pg, &lowest);
        if (accepted < 0)
            return -1;
        if (accepted == 0)
            break;
        if (line < static_cast<int>(para->biParaLines.size()))
            para->biParaLines[line] = tl;
        else
            para->biParaLines.push_back(tl);
        bf->bfLowestTwips = std::max(bf->bfLowestTwips, lowest);
        line++;
        placed += accepted;
        plp->plpProgress.pspPart += accepted;
        plp->plpProgress.pspLine = line;
        if (tl.tlHasPageBreak)
        {
            plp->plpPosition.lpPageYTwips = pg->pgBottomLimitTwips + 1;
            plp->plpPosition.lpAtTopOfColumn = 0;
            // A page break leaves the columns still free on the page empty.
            const ParaParticule& last = para->biParaParticules[part + accepted - 1];
            if (last.tpKind == DOCkindPAGEBREAK)
                toLastColumn(&plp->plpPosition, para);
            break;
        }
    }
    if (plp->plpProgress.pspPart >= n)
        para->biParaLines.resize(line);
    return placed;
}

int docLayoutStartParagraphInFrame(ParagraphLayoutPosition* plp, DocTreeItem* para,
                                   ParagraphLayoutContext* plc, int* needsNewPage, int rowLimit,
                                   int rowHeightLimit, PageFrame* bf, ParaGeometry* pg)
{
    *needsNewPage = 0;
    if (!docItemSection(para))
    {
        DocTreeItem* sectBi = nullptr;
        APP_LOG(sectBi);
        return -1;
    }
    const ParaProperties* pp = &para->biParaProperties;
    if (para->biInExternalItem == DOCinBODY && !pp->ppInTable && pp->ppBreakBefore &&
        !plp->plpPosition.lpAtTopOfColumn)
    {
        *needsNewPage = 1;
        toLastColumn(&plp->plpPosition, para);
        return 0;
    }
    docLayoutParaGeometry(pg, bf, rowLimit, rowHeightLimit, para);
    if (plc->plcHooks.lhGeometry)
        plc->plcHooks.lhGeometry(pg, plc->plcDrawingData, para);
    if (plc->plcStartParagraph &&
        plc->plcStartParagraph(plc->plcDocument, para, plc->plcDrawingData))
    {
        APP_LOG_FAIL();
        return -1;
    }
    if (plc->plcHooks.lhParaStart && plc->plcHooks.lhParaStart(para, pg, plc->plcDrawingData,
                                                               plc->plcHookData, plc->plcDocument))
    {
        APP_LOG_FAIL();
        return -1;
    }
    return 0;
}

// Lines of the paragraph on the page being filled that are laid out again:
// the footnotes they brought leave the page's reservation (they come back
// with the lines, or go with them to the next page), and the room they took
// returns to the text.
static int withdrawLineNotes(PageFrame* bf, ParaGeometry* pg, ParagraphLayoutContext* plc,
                             DocTreeItem* para, int fromLine, int uptoLine, int page)
{
    NotesReservation* fr = &bf->bfNotesReservation;
    int before = fr->nrFootnoteHeight + fr->nrSepHeight;
    for (int l = fromLine; l < uptoLine && l < static_cast<int>(para->biParaLines.size()); l++)
    {
        const TextLine* tl = &para->biParaLines[l];
        if (tl->tlTopPosition.lpPage == page &&
            docWithdrawFootnotes(fr, plc->plcDocument, para, tl->tlFirstParticule,
                                 tl->tlFirstParticule + tl->tlParticuleCount))
            return -1;
    }
    int room = bf->bfY1Twips - fr->nrFootnoteHeight - fr->nrSepHeight;
    if (room > bf->bfY1Twips - before)
    {
        if (pg->pgRowLimitTwips == pg->pgBottomLimitTwips)
            pg->pgRowLimitTwips = room;
        pg->pgBottomLimitTwips = room;
    }
    return 0;
}

// Sends the paragraph of the progress back to its start.
static void restartParagraph(ParagraphLayoutJob* plj, const PagePosition* lp)
{
    plj->pljPos.plpProgress.pspPart = 0;
    plj->pljPos.plpProgress.pspLine = 0;
    plj->pljPos.plpPosition = *lp;
}

int docLayoutParagraphsInFrame(ParagraphLayoutJob* plj, PageFrame* bf, ParagraphLayoutContext* plc,
                               DocTreeItem* parent, int upto, int rowLimit, int rowHeightLimit)
{
    if (parent->biLevel != DOClevCELL)
    {
        APP_LOG(docLevelStr(parent->biLevel));
        return -1;
    }
    ParagraphLayoutPosition* plp = &plj->pljPos;
    while (plp->plpProgress.pspPara < upto)
    {
        DocTreeItem* para = parent->biChildren[plp->plpProgress.pspPara];
        if (para->biLevel != DOClevPARA)
        {
            // A nested table: its rows are laid out as rows of their own.
            LayoutJob* lj = plc->plcJob;
            LayoutJob copy = *lj;
            copy.ljPosition = plp->plpPosition;
            para->biTopPosition = plp->plpPosition;
            if (docLayoutItemImplementation(para, bf, &copy))
                return -1;
            plp->plpPosition = copy.ljPosition;
            plp->plpProgress = LayoutProgress{plp->plpProgress.pspPara + 1, 0, 0};
            continue;
        }
        PagePosition startPosition = plp->plpPosition;
        if (plp->plpProgress.pspPart == 0)
        {
            int needsNewPage = 0;
            if (docLayoutStartParagraphInFrame(plp, para, plc, &needsNewPage, rowLimit,
                                               rowHeightLimit, bf, &plj->pljGeometry))
                return -1;
            if (needsNewPage)
                return 0;
            para->biTopPosition = plp->plpPosition;
        }
        int atTop = plp->plpPosition.lpAtTopOfColumn;
        int linesBefore = plp->plpProgress.pspLine;
        int placed = docLayoutParagraphLines(plp, bf, plc, para, &plj->pljGeometry);
        if (placed < 0)
            return -1;
        int n = static_cast<int>(para->biParaParticules.size());
        int linesNow = plp->plpProgress.pspLine - linesBefore;
        bool finished = plp->plpProgress.pspPart >= n;
        const ParaProperties* pp = &para->biParaProperties;
        const TextLine* lastLine = plp->plpProgress.pspLine > 0
                                       ? &para->biParaLines[plp->plpProgress.pspLine - 1]
                                       : nullptr;
        bool lastHasBreak = lastLine && lastLine->tlHasPageBreak;
        // Text cut off by an exact row height stays where it is.
        if (!finished && cutByRowHeightLimit(&plj->pljGeometry) &&
            plp->plpPosition.lpPageYTwips == plj->pljGeometry.pgRowLimitTwips)
            return 0;
        bool mayMove = para->biInExternalItem == DOCinBODY || plj->pljGeometry.pgMayContinue;
        // Orphan rule: one line alone at the foot of a page goes along with the rest.
        if (mayMove && pp->ppWidowControl && !atTop && linesBefore == 0 && linesNow == 1 &&
            !finished && !lastHasBreak)
        {
            if (withdrawLineNotes(bf, &plj->pljGeometry, plc, para, 0, linesNow,
                                  startPosition.lpPage))
                return -1;
            restartParagraph(plj, &startPosition);
            return 0;
        }
        // Keep together, keep with next: the paragraph starts on the next page.
        if (mayMove && (pp->ppKeepOnPage || pp->ppKeepWithNext) && !finished && !atTop &&
            linesBefore == 0 && !lastHasBreak)
        {
            if (withdrawLineNotes(bf, &plj->pljGeometry, plc, para, 0, linesNow,
                                  startPosition.lpPage))
                return -1;
            restartParagraph(plj, &startPosition);
            return 0;
        }
        if (!finished)
        {
            if (placed == 0 && atTop)
            {
                // Nothing fits even at the top of a page: give up on the rest.
                plp->plpProgress.pspPart = n;
            }
            else
                return 0;
        }
        // Widow rule: the last line alone at the top of a page or column takes
        // one more with it.
        int lines = static_cast<int>(para->biParaLines.size());
        if (mayMove && pp->ppWidowControl && lines >= 2 && linesNow == 1 && linesBefore > 0)
        {
            const TextLine* before = &para->biParaLines[lines - 2];
            const TextLine* lastTl = &para->biParaLines[lines - 1];
            if (docLayoutEarlierColumn(&before->tlTopPosition, &lastTl->tlTopPosition) &&
                !before->tlTopPosition.lpAtTopOfColumn && !before->tlHasPageBreak)
            {
                PagePosition top = lastTl->tlTopPosition;
                top.lpAtTopOfColumn = 1;
                if (withdrawLineNotes(bf, &plj->pljGeometry, plc, para, lines - 1, lines,
                                      top.lpPage))
                    return -1;
                if (lines == 3)
                {
                    // The whole paragraph moves, and the keep-with-next ones before it.
                    int first = plp->plpProgress.pspPara;
                    while (first > 0 && keepsWithNext(parent->biChildren[first - 1]) &&
                           first - 1 >= plj->pljPos0.plpProgress.pspPara)
                        first--;
                    plp->plpProgress = LayoutProgress{first, 0, 0};
                    plp->plpPosition = top;
                    for (int i = first; i <= plj->pljPos.plpProgress.pspPara; i++)
                        parent->biChildren[i]->biParaLines.clear();
                }
                else
                {
                    plp->plpProgress.pspPart = para->biParaLines[lines - 2].tlFirstParticule;
                    plp->plpProgress.pspLine = lines - 2;
                    plp->plpPosition = top;
                }
                continue;
            }
        }
        int changed = 0;
        plc->plcParagraphDone(&changed, para, &plp->plpPosition, plc->plcDrawingData,
                              plc->plcChangedRect);
        plp->plpProgress = LayoutProgress{plp->plpProgress.pspPara + 1, 0, 0};
    }
    return 0;
}

void docLayoutFindStartPoint(LayoutProgress* psp0, const LayoutProgress* psp1, int page,
                             DocTreeItem* parent)
{
    int count = static_cast<int>(parent->biChildren.size());
    if (psp1->pspPara >= count)
    {
        *psp0 = *psp1;
        return;
    }
    const DocTreeItem* current = parent->biChildren[psp1->pspPara];
    if (current->biLevel != DOClevPARA)
    {
        *psp0 = *psp1;
        return;
    }
    const ParaProperties* pp = &current->biParaProperties;
    const TextLine* lastPlaced =
        psp1->pspLine > 0 && psp1->pspLine <= static_cast<int>(current->biParaLines.size())
            ? &current->biParaLines[psp1->pspLine - 1]
            : nullptr;
    if ((lastPlaced && lastPlaced->tlHasPageBreak) ||
        (pp->ppKeepOnPage && !pp->ppKeepWithNext && psp1->pspLine >= (pp->ppWidowControl ? 2 : 1)))
    {
        *psp0 = *psp1;
        return;
    }
    // Paragraphs that ended on earlier pages are done with.
    while (psp0->pspPara < psp1->pspPara &&
           parent->biChildren[psp0->pspPara]->biBelowPosition.lpPage < page)
        *psp0 = LayoutProgress{psp0->pspPara + 1, 0, 0};
    for (int i = psp0->pspPara; i < psp1->pspPara; i++)
        if (!keepsWithNext(parent->biChildren[i]))
            *psp0 = LayoutProgress{i + 1, 0, 0};
    if (psp0->pspPara < psp1->pspPara)
        return;
    if (psp0->pspPara > psp1->pspPara)
    {
        APP_LOG(psp0->pspPara, psp1->pspPara);
        *psp0 = *psp1;
        return;
    }
    int n = static_cast<int>(current->biParaParticules.size());
    bool restart = pp->ppKeepOnPage || pp->ppKeepWithNext;
    if (pp->ppWidowControl && psp1->pspLine == 1 && current->biParaLines.size() >= 1 &&
        current->biParaLines[0].tlParticuleCount < n)
        restart = true;
    // A paragraph that began at the top of this page cannot gain by moving.
    if (restart && current->biTopPosition.lpAtTopOfColumn)
        restart = false;
    if (restart)
        *psp0 = LayoutProgress{psp1->pspPara, 0, 0};
    else
        *psp0 = *psp1;
}

int docLayoutParagraphRange(ParagraphLayoutContext* plc, DocTreeItem* parent, PageFrame* bf,
                            LayoutJob* lj, ParagraphLayoutJob* plj)
{
    plj->pljPos0 = plj->pljPos;
    if (docLayoutParagraphsInFrame(plj, bf, plc, parent, plj->pljParaUpto, -1, -1))
        return -1;
    // Each round fills one page; the bound guards against a frame that never
    // takes anything (every line is placed on some page, so it is never hit).
    long rounds = 0;
    const long maxRounds = 4L * 1000 * 1000;
    while (plj->pljPos.plpProgress.pspPara < plj->pljParaUpto)
    {
        if (++rounds > maxRounds)
        {
            APP_LOG(rounds);
            return -1;
        }
        PagePosition here = plj->pljPos.plpPosition;
        bool column = docLayoutNextIsColumn(parent, &here);
        if (!column && bf->bfNotesReservation.nrFootnoteCount > 0 && !bf->bfFootnotesPlaced)
        {
            PagePosition after;
            if (docLayoutFootnotesOnPage(&after, bf, 0, &here, lj))
                return -1;
        }
        LayoutProgress start = plj->pljPos0.plpProgress;
        docLayoutFindStartPoint(&start, &plj->pljPos.plpProgress, here.lpPage, parent);
        docLayoutToNextColumn(parent, lj->ljDocument, &here, bf);
        bool back = start.pspPara < plj->pljPos.plpProgress.pspPara ||
                    (start.pspPara == plj->pljPos.plpProgress.pspPara &&
                     start.pspPart < plj->pljPos.plpProgress.pspPart);
        bool after0 = start.pspPara > plj->pljPos0.plpProgress.pspPara ||
                      (start.pspPara == plj->pljPos0.plpProgress.pspPara &&
                       start.pspPart > plj->pljPos0.plpProgress.pspPart);
        if (back && after0)
            plj->pljPos.plpProgress = start;
        plj->pljPos.plpPosition = here;
        plj->pljPos0 = plj->pljPos;
        if (plj->pljPos.plpProgress.pspPara < plj->pljParaUpto &&
            parent->biChildren[plj->pljPos.plpProgress.pspPara]->biLevel == DOClevPARA)
        {
            docLayoutCellGeometry(plc->plcHooks.lhGeometry, parent, &plj->pljGeometry, -1, -1, bf,
                                  plj, plc->plcDrawingData);
        }
        if (docLayoutParagraphsInFrame(plj, bf, plc, parent, plj->pljParaUpto, -1, -1))
            return -1;
    }
    if (!parent->biChildren.empty())
        parent->biTopPosition = parent->biChildren[0]->biTopPosition;
    return 0;
}
