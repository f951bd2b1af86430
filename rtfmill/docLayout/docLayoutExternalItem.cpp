// Headers, footers, separators and notes in layout: measured while the body
// is laid out, laid out again for the page they are drawn on (their page
// number fields change), and endnotes after the body.
#include "docLayout/docLayout.h"

#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docFieldKind.h"
#include "Scrivel/docTreeDump.h"
#include "appUtil/appLog.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

static int layoutTreeAt(DocTreeItem* root, int page, int y0, LayoutJob* parentJob, int* endY)
{
    LayoutJob lj = *parentJob;
    lj.ljChangedRect = nullptr;
    lj.ljPosition.lpPage = page;
    lj.ljPosition.lpPageYTwips = y0;
    lj.ljPosition.lpColumn = 0;
    lj.ljPosition.lpAtTopOfColumn = 1;
    PageFrame bf;
    pageFrameInit(&bf);
    docPageFrameForItem(&bf, root, lj.ljDocument, page, 0);
    bf.bfY0Twips = y0;
    bf.bfLowestTwips = y0;
    if (docLayoutItemImplementation(root, &bf, &lj))
        return -1;
    *endY = lj.ljPosition.lpPageYTwips;
    return 0;
}

int docMeasureExternalItem(ExternalItem* ei, const PageGeometry* dg, LayoutJob* lj)
{
    ei->eiPageFormattedFor = -1;
    DocTreeItem* root = ei->eiItem;
    if (!root || root->biChildren.empty())
        return 0;
    docSectMarkTableRows(root);
    PageGeometry* rg = &root->biSectProperties->spGeometry;
    rg->dgPageWideTwips = dg->dgPageWideTwips;
    rg->dgLeftMarginTwips = dg->dgLeftMarginTwips;
    rg->dgRightMarginTwips = dg->dgRightMarginTwips;
    rg->dgGutterTwips = dg->dgGutterTwips;
    int kind = root->biInExternalItem;
    // A gutter at the top moves the header down with the text on the pages
    // that have it: the reserved extents leave it out.
    int h = dg->dgHeaderPositionTwips;
    int e = h;
    if (layoutTreeAt(root, root->biTopPosition.lpPage, h, lj, &e))
        return -1;
    int pageHigh = dg->dgPageHighTwips;
    int fd = dg->dgFooterPositionTwips;
    if (kind >= DOCinSECT_HEADER && kind < DOCinSECT_FOOTER)
    {
        ei->eiUsedY0 = h;
        ei->eiUsedY1 = e;
        ei->eiReservedY0 = h;
        ei->eiReservedY1 = std::max(dg->dgTopMarginTwips, e);
    }
    else if (kind >= DOCinSECT_FOOTER && kind <= DOCinRIGHT_FOOTER)
    {
        ei->eiUsedY0 = pageHigh - fd - (e - h);
        ei->eiUsedY1 = pageHigh - fd;
        ei->eiReservedY0 = std::min(ei->eiUsedY0, pageHigh - dg->dgBottomMarginTwips);
        ei->eiReservedY1 = pageHigh - fd;
    }
    else if (kind >= DOCinFOOTNOTE && kind <= DOCinAFTNCN)
    {
        ei->eiUsedY0 = h;
        ei->eiUsedY1 = e;
    }
    else
    {
        APP_LOG(docExternalKindStr(kind));
        return -1;
    }
    return 0;
}

int docLayoutSectHeadersFooters(DocTreeItem* sect, LayoutJob* lj)
{
    const PageGeometry* dg = &sect->biSectProperties->spGeometry;
    const int count = DOCinRIGHT_FOOTER - DOCinSECT_HEADER + 1;
    // An absent header or footer reserves exactly the margins.
    for (int i = 0; i < count; i++)
    {
        ExternalItem* ei = &sect->biSectExternalItems[i];
        if (i + DOCinSECT_HEADER < DOCinSECT_FOOTER)
        {
            ei->eiReservedY0 = dg->dgHeaderPositionTwips;
            ei->eiReservedY1 = dg->dgTopMarginTwips;
        }
        else
        {
            ei->eiReservedY0 = dg->dgPageHighTwips - dg->dgBottomMarginTwips;
            ei->eiReservedY1 = dg->dgPageHighTwips - dg->dgFooterPositionTwips;
        }
    }
    // Headers in the order section, first, left, right; then the footers.
    for (int i = 0; i < count; i++)
    {
        ExternalItem* ei = &sect->biSectExternalItems[i];
        if (!ei->eiItem)
            continue;
        ei->eiItem->biTopPosition.lpPage = lj->ljPosition.lpPage;
        if (docMeasureExternalItem(ei, dg, lj))
        {
            APP_LOG_FAIL();
            return -1;
        }
    }
    return 0;
}

void docResetExternalItemPages(DocBuffer* bd)
{
    for (ExternalItem& ei : bd->bdSeparators)
        ei.eiPageFormattedFor = -1;
    for (DocTreeItem* sect : bd->bdItem.biChildren)
        for (ExternalItem& ei : sect->biSectExternalItems)
            ei.eiPageFormattedFor = -1;
}

static void forgetLines(DocTreeItem* bi)
{
    bi->biParaLines.clear();
    for (DocTreeItem* child : bi->biChildren)
        forgetLines(child);
}

// Page numbers and the other fields that depend on the page, computed for
// the body section the tree is shown in; a tree whose fields changed is laid
// out anew.
static int recalculateForPage(DocTreeItem* root, int page, DocBuffer* bd, DocTreeItem* bodySect)
{
    int changed = 0;
    const int mask = FIELDdoDOC_FORMATTED | FIELDdoPAGE_NUMBER | FIELDdoDOC_COMPLETE;
    if (docRecalculateTreeFieldsFor(&changed, bd, root, bodySect, mask, page))
    {
        APP_LOG(page);
        return -1;
    }
    if (changed)
        forgetLines(root);
    return 0;
}

int docLayoutExternalItemForPage(ExternalItem* ei, int page, int y0, DocBuffer* bd,
                                 DocTreeItem* bodySect, DrawingData* dd)
{
    DocTreeItem* root = ei->eiItem;
    if (ei->eiPageFormattedFor == page || !root)
        return 0;
    if (recalculateForPage(root, page, bd, bodySect))
        return -1;
    LayoutJob lj;
    docLayoutJobInit(&lj);
    lj.ljDocument = bd;
    lj.ljGeometry = dd;
    lj.ljChangedItem = &bd->bdItem;
    int e = y0;
    if (layoutTreeAt(root, page, y0, &lj, &e))
    {
        APP_LOG(page);
        return -1;
    }
    ei->eiPageFormattedFor = page;
    ei->eiUsedY0 = y0;
    ei->eiUsedY1 = e;
    return 0;
}

namespace
{

// The note that each note-mark field of the body refers to, found by the
// place of the mark in its paragraph; and, by paragraph, the notes whose
// reference is no such field (a mark of their own text).
std::vector<int> noteOfField;
std::unordered_map<const DocTreeItem*, std::vector<int>> notesWithoutField;

bool isNoteMark(const ParaParticule& tp, const DocBuffer* bd)
{
    return tp.tpKind == DOCkindFIELDSTART && tp.tpObjectNumber >= 0 &&
           tp.tpObjectNumber < static_cast<int>(bd->bdFields.size()) &&
           bd->bdFields[tp.tpObjectNumber].dfKind == DOCfkCHFTN;
}

void mapNoteMarks(DocTreeItem* bi, DocBuffer* bd, std::vector<char>& matched)
{
    if (bi->biLevel == DOClevPARA)
    {
        int paraNr = -1;
        for (const ParaParticule& tp : bi->biParaParticules)
        {
            if (!isNoteMark(tp, bd))
                continue;
            DocNote* dn = nullptr;
            int n = docParagraphNote(&dn, bd, bi, tp.tpStroff);
            if (n < 0)
            {
                // A mark without its note: it reserves nothing.
                paraNr = docNumberOfParagraph(bi);
                int noteIndex = n;
                APP_LOG(paraNr, tp.tpStroff, noteIndex);
                continue;
            }
            noteOfField[tp.tpObjectNumber] = n;
            matched[n] = 1;
        }
    }
    for (DocTreeItem* child : bi->biChildren)
        mapNoteMarks(child, bd, matched);
}

// The body paragraphs of notes that no mark field claimed.
void mapNotesWithoutField(DocTreeItem* bi, DocBuffer* bd, const std::vector<char>& matched)
{
    if (bi->biLevel == DOClevPARA)
    {
        int paraNr = docNumberOfParagraph(bi);
        for (size_t n = 0; n < bd->bdNotes.size(); n++)
            if (!matched[n] && bd->bdNotes[n].dnParaNr == paraNr)
                notesWithoutField[bi].push_back(static_cast<int>(n));
    }
    for (DocTreeItem* child : bi->biChildren)
        mapNotesWithoutField(child, bd, matched);
}

int heightOf(const ExternalItem* ei)
{
    return ei->eiItem ? ei->eiUsedY1 - ei->eiUsedY0 : 0;
}

} // namespace

// A document without a footnote separator separates its footnotes by nothing.
int docLayoutSeparatorHeight(const DocBuffer* bd)
{
    const ExternalItem* sep = &bd->bdSeparators[0];
    return sep->eiItem && !sep->eiItem->biChildren.empty() ? heightOf(sep) : 0;
}

void docLayoutMapNoteReferences(DocBuffer* bd)
{
    noteOfField.assign(bd->bdFields.size(), -1);
    notesWithoutField.clear();
    std::vector<char> matched(bd->bdNotes.size(), 0);
    mapNoteMarks(&bd->bdItem, bd, matched);
    bool all = true;
    for (size_t n = 0; n < matched.size(); n++)
        all = all && (matched[n] || bd->bdNotes[n].dnParaNr < 0);
    if (!all)
        mapNotesWithoutField(&bd->bdItem, bd, matched);
}

int docNoteOfParticule(const DocBuffer* bd, const ParaParticule* tp)
{
    if (tp->tpKind != DOCkindFIELDSTART || tp->tpObjectNumber < 0 ||
        tp->tpObjectNumber >= static_cast<int>(noteOfField.size()) ||
        tp->tpObjectNumber >= static_cast<int>(bd->bdFields.size()))
        return -1;
    return noteOfField[tp->tpObjectNumber];
}

int docMeasureFootnotes(DocTreeItem* sect, LayoutJob* lj)
{
    // Only the section's own notes: the notes of earlier sections keep the
    // place they were given on their pages.
    const PageGeometry* dg = &sect->biSectProperties->spGeometry;
    int sectNr = sect->biNumberInParent;
    std::vector<DocNote>& notes = lj->ljDocument->bdNotes;
    auto measure = [&](DocNote& dn) {
        return !dn.dnIsEndnote && dn.dnExternalItem.eiItem &&
               docMeasureExternalItem(&dn.dnExternalItem, dg, lj);
    };
    // The notes of the first section, and those that no section refers to.
    if (sectNr == 0)
    {
        for (DocNote& dn : notes)
            if (dn.dnSectNr <= 0 && measure(dn))
                return -1;
        return 0;
    }
    // The others lie together, in the order of the sections.
    int from, past;
    docSectionNotes(&from, &past, lj->ljDocument, sectNr);
    for (int n = from; n < past; n++)
        if (notes[n].dnSectNr == sectNr && measure(notes[n]))
            return -1;
    return 0;
}

// The notes referred to from particules [fromPart, uptoPart) of a body
// paragraph, in the order of the notes; -1 when the range is no range of it.
static int notesOfParticules(std::vector<int>* notes, DocBuffer* bd, DocTreeItem* para,
                             int fromPart, int uptoPart)
{
    if (uptoPart > static_cast<int>(para->biParaParticules.size()))
    {
        APP_LOG(uptoPart, para->biParaParticules.size());
        return -1;
    }
    if (para->biInExternalItem != DOCinBODY || fromPart >= uptoPart)
        return 0;
    // By their mark fields, or by the place of their reference in the text.
    for (int p = fromPart; p < uptoPart; p++)
    {
        int n = docNoteOfParticule(bd, &para->biParaParticules[p]);
        if (n >= 0)
            notes->push_back(n);
    }
    auto others = notesWithoutField.find(para);
    if (others != notesWithoutField.end())
    {
        const std::vector<ParaParticule>& tps = para->biParaParticules;
        // A reference stands right after its mark: with the line that holds
        // the mark.
        int from = tps[fromPart].tpStroff;
        int upto = uptoPart < static_cast<int>(tps.size())
                       ? tps[uptoPart].tpStroff
                       : static_cast<int>(para->biParaString.size());
        for (int n : others->second)
        {
            int at = bd->bdNotes[n].dnStroff;
            if ((at > from || fromPart == 0) && at <= upto)
                notes->push_back(n);
        }
    }
    // The page's footnotes are placed from the first of them on.
    std::sort(notes->begin(), notes->end());
    return 0;
}

int docCollectFootnotes(NotesReservation* nr, int page, int column, DocBuffer* bd,
                        DocTreeItem* para, int fromPart, int uptoPart)
{
    std::vector<int> notes;
    if (notesOfParticules(&notes, bd, para, fromPart, uptoPart))
        return -1;
    for (int n : notes)
    {
        DocNote* dn = &bd->bdNotes[n];
        dn->dnReferringPage = page;
        dn->dnReferringColumn = column;
        if (dn->dnIsEndnote || !dn->dnExternalItem.eiItem)
            continue;
        if (nr->nrDfFirstFootnote < 0)
        {
            nr->nrDfFirstFootnote = n;
            nr->nrSepHeight = docLayoutSeparatorHeight(bd);
        }
        nr->nrFootnoteCount++;
        nr->nrFootnoteHeight += heightOf(&dn->dnExternalItem);
    }
    return 0;
}

int docWithdrawFootnotes(NotesReservation* nr, DocBuffer* bd, DocTreeItem* para, int fromPart,
                         int uptoPart)
{
    std::vector<int> notes;
    if (notesOfParticules(&notes, bd, para, fromPart, uptoPart))
        return -1;
    for (int n : notes)
    {
        DocNote* dn = &bd->bdNotes[n];
        // Placed on no page until its line is laid out again.
        dn->dnReferringPage = -1;
        if (dn->dnIsEndnote || !dn->dnExternalItem.eiItem)
            continue;
        nr->nrFootnoteCount--;
        nr->nrFootnoteHeight -= heightOf(&dn->dnExternalItem);
    }
    if (nr->nrFootnoteCount <= 0)
        notesReservationInit(nr);
    return 0;
}

int docLayoutFootnotesOnPage(PagePosition* lpOut, PageFrame* bf, int belowText,
                             const PagePosition* lp, LayoutJob* lj)
{
    *lpOut = *lp;
    if (bf->bfFootnotesPlaced)
    {
        APP_LOG(bf->bfFootnotesPlaced);
        return 0;
    }
    const NotesReservation* nr = &bf->bfNotesReservation;
    DocBuffer* bd = lj->ljDocument;
    int page = lp->lpPage;
    int s = docLayoutSeparatorHeight(bd);
    // The footnotes of the page, in the order of their references.
    std::vector<DocNote*> notes;
    for (int n = std::max(nr->nrDfFirstFootnote, 0);
         nr->nrDfFirstFootnote >= 0 && n < static_cast<int>(bd->bdNotes.size()) &&
         static_cast<int>(notes.size()) < nr->nrFootnoteCount;
         n++)
    {
        DocNote* dn = &bd->bdNotes[n];
        if (!dn->dnIsEndnote && dn->dnExternalItem.eiItem && dn->dnReferringPage == page)
            notes.push_back(dn);
    }
    int total = 0;
    for (DocNote* dn : notes)
        total += heightOf(&dn->dnExternalItem);
    // At the foot of the text area, or directly below the page's last line
    // of text (the position passed may lie lower: where a line did not fit).
    int y = bf->bfY1Twips - s - total;
    if (belowText)
        y = lp->lpPageYTwips;
    else if (bd->bdProperties.dpFootnotePosition != DOCfpFOOT_OF_TEXT_AREA)
        y = std::min(lp->lpPageYTwips, bf->bfLowestTwips);
    y += s;
    bd->bdSeparators[0].eiPageFormattedFor = -1;
    for (DocNote* dn : notes)
    {
        DocTreeItem* root = dn->dnExternalItem.eiItem;
        if (root->biChildren.empty())
        {
            APP_LOG(root->biChildren.size());
            continue;
        }
        ExternalItem* ei = &dn->dnExternalItem;
        int e = y;
        if (layoutTreeAt(root, page, y, lj, &e))
            return -1;
        ei->eiPageFormattedFor = page;
        ei->eiUsedY0 = y;
        ei->eiUsedY1 = e;
        y = e;
    }
    bf->bfFootnotesPlaced = 1;
    lpOut->lpPageYTwips = y;
    return 0;
}

int docLayoutEndnotes(int sectNumber, PageFrame* bf, LayoutJob* lj)
{
    DocBuffer* bd = lj->ljDocument;
    // The endnotes of the section (or of the document: those of the sections
    // that do not end with their own), in order.
    std::vector<DocNote*> notes;
    const auto& sections = bd->bdItem.biChildren;
    int from, past;
    docSectionNotes(&from, &past, bd, sectNumber);
    for (int n = from; n < past; n++)
    {
        DocNote& dn = bd->bdNotes[n];
        if (!dn.dnIsEndnote || !dn.dnExternalItem.eiItem)
            continue;
        if (sectNumber >= 0 && dn.dnSectNr != sectNumber)
            continue;
        if (sectNumber < 0 && dn.dnSectNr >= 0 && dn.dnSectNr < static_cast<int>(sections.size()) &&
            docSectEndnotesFollow(bd, sections[dn.dnSectNr]))
            continue;
        if (dn.dnExternalItem.eiItem->biChildren.empty())
        {
            APP_LOG(dn.dnExternalItem.eiItem->biChildren.size());
            continue;
        }
        notes.push_back(&dn);
    }
    if (notes.empty())
        return 0;
    if (sectNumber < 0)
    {
        // After the text, on pages of their own: the footnotes of the last
        // page of text stay at its foot.
        if (bf->bfNotesReservation.nrFootnoteCount > 0 && !bf->bfFootnotesPlaced)
        {
            PagePosition after;
            if (docLayoutFootnotesOnPage(&after, bf, 0, &lj->ljPosition, lj))
                return -1;
        }
        DocTreeItem* first = notes[0]->dnExternalItem.eiItem;
        lj->ljPosition.lpColumn = 0;
        if (!lj->ljPosition.lpAtTopOfColumn)
            lj->ljPosition.lpPage++;
        // Not under the continuation separator: the separator comes first.
        pageFrameInit(bf);
        docPageFrameForItem(bf, first, bd, lj->ljPosition.lpPage, 0);
        lj->ljPosition.lpPageYTwips = bf->bfY0Twips;
        lj->ljPosition.lpAtTopOfColumn = 1;
    }
    // Footnotes reserved on this page stand directly below the text, before
    // the endnotes.
    if (bf->bfNotesReservation.nrFootnoteCount > 0 && !bf->bfFootnotesPlaced)
    {
        PagePosition after;
        if (docLayoutFootnotesOnPage(&after, bf, 1, &lj->ljPosition, lj))
            return -1;
        lj->ljPosition = after;
        lj->ljPosition.lpAtTopOfColumn = 0;
    }
    ExternalItem* sep = &bd->bdSeparators[DOCinAFTNSEP - DOCinFTNSEP];
    bool hasSeparator = sep->eiItem && !sep->eiItem->biChildren.empty();
    // The separator never stays alone at the end of a page: when the first
    // endnote begins on a later page, both are laid out again from there.
    for (int round = 0; round < 2; round++)
    {
        int separatorPage = lj->ljPosition.lpPage;
        if (hasSeparator)
        {
            DocTreeItem* root = sep->eiItem;
            if (docLayoutItemImplementation(root, bf, lj))
            {
                APP_LOG_FAIL();
                return -1;
            }
            separatorPage = root->biTopPosition.lpPage;
            sep->eiUsedY0 = root->biTopPosition.lpPageYTwips;
            sep->eiUsedY1 = root->biBelowPosition.lpPageYTwips;
            sep->eiPageFormattedFor = -1;
        }
        for (DocNote* dn : notes)
        {
            DocTreeItem* root = dn->dnExternalItem.eiItem;
            if (docLayoutItemImplementation(root, bf, lj))
            {
                APP_LOG_FAIL();
                return -1;
            }
            ExternalItem* ei = &dn->dnExternalItem;
            ei->eiPageFormattedFor = root->biTopPosition.lpPage;
            ei->eiUsedY0 = root->biTopPosition.lpPageYTwips;
            ei->eiUsedY1 = root->biBelowPosition.lpPageYTwips;
        }
        DocTreeItem* first = notes[0]->dnExternalItem.eiItem;
        if (!hasSeparator || round > 0 || first->biTopPosition.lpPage <= separatorPage)
            break;
        lj->ljPosition = first->biTopPosition;
        pageFrameInit(bf);
        docPageFrameForItem(bf, first, bd, lj->ljPosition.lpPage, lj->ljPosition.lpColumn);
        // From the top of the page: the separator stands where the
        // continuation separator would have.
        lj->ljPosition.lpPageYTwips = bf->bfY0Twips;
        lj->ljPosition.lpAtTopOfColumn = 1;
    }
    return 0;
}

int docLayoutShapeText(DocTreeItem* textRoot, const Rect* rect, int page, DocBuffer* bd,
                       DrawingData* dd)
{
    // The text box's page: the body's page size with margins that leave the rectangle.
    PageGeometry* dg = &textRoot->biSectProperties->spGeometry;
    if (!bd->bdItem.biChildren.empty())
        *dg = bd->bdItem.biChildren[0]->biSectProperties->spGeometry;
    Rect r;
    rectNormalize(&r, rect);
    dg->dgTopMarginTwips = r.rectY0;
    dg->dgLeftMarginTwips = r.rectX0;
    dg->dgRightMarginTwips = dg->dgPageWideTwips - r.rectX1;
    dg->dgBottomMarginTwips = dg->dgPageHighTwips - r.rectY1;
    // Its fields show the page it stands on, in the numbering of the body
    // section that holds that page.
    DocTreeItem* bodySect = nullptr;
    for (DocTreeItem* sect : bd->bdItem.biChildren)
        if (sect->biBelowPosition.lpPage >= page)
        {
            bodySect = sect;
            break;
        }
    if (recalculateForPage(textRoot, page, bd, bodySect))
        return -1;
    LayoutJob lj;
    docLayoutJobInit(&lj);
    lj.ljDocument = bd;
    lj.ljGeometry = dd;
    lj.ljChangedItem = &bd->bdItem;
    int e = r.rectY0;
    if (layoutTreeAt(textRoot, page, r.rectY0, &lj, &e))
    {
        APP_LOG_FAIL();
        return -1;
    }
    return 0;
}
