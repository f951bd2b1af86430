// Headers, footers, separators and notes in layout: measured while the body
// is laid out, laid out again for the page they are drawn on (their page
// number fields change), and endnotes after the body.
#include "docLayout/docLayout.h"

#include "appUtil/appLog.h"

#include <algorithm>
#include <cctype>
#include <string>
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

int docMeasureExternalItem(DocTreeItem* root, const SectGeometry* sg, LayoutJob* lj)
{
    ExternalItemLayout* ei = &root->biExternalLayout;
    ei->eiPageFormattedFor = -1;
    if (root->biChildren.empty())
        return 0;
    docMarkTableRows(root);
    root->biSectProperties.spPageWideTwips = sg->sgPageWideTwips;
    root->biSectProperties.spPageHighTwips = sg->sgPageHighTwips;
    root->biSectProperties.spLeftMarginTwips = sg->sgLeftMarginTwips;
    root->biSectProperties.spRightMarginTwips = sg->sgRightMarginTwips;
    root->biSectProperties.spTopMarginTwips = sg->sgTopMarginTwips;
    root->biSectProperties.spBottomMarginTwips = sg->sgBottomMarginTwips;
    int kind = root->biInExternalItem;
    int h = sg->sgHeaderDistanceTwips;
    if (kind >= DOCinSECT_HEADER && kind <= DOCinRIGHT_FOOTER)
    {
        // Measured in a frame as tall as the page.
        ei->eiY0ReservedTwips = h;
        ei->eiY1ReservedTwips = sg->sgPageHighTwips;
    }
    int e = h;
    if (layoutTreeAt(root, root->biTopPosition.lpPage, h, lj, &e))
        return -1;
    int pageHigh = sg->sgPageHighTwips;
    int fd = sg->sgFooterDistanceTwips;
    if (kind >= DOCinSECT_HEADER && kind < DOCinSECT_FOOTER)
    {
        ei->eiY0UsedTwips = h;
        ei->eiY1UsedTwips = e;
        ei->eiY0ReservedTwips = h;
        ei->eiY1ReservedTwips = std::max(sg->sgTopMarginTwips, e);
    }
    else if (kind >= DOCinSECT_FOOTER && kind <= DOCinRIGHT_FOOTER)
    {
        ei->eiY0UsedTwips = pageHigh - fd - (e - h);
        ei->eiY1UsedTwips = pageHigh - fd;
        ei->eiY0ReservedTwips = std::min(ei->eiY0UsedTwips, pageHigh - sg->sgBottomMarginTwips);
        ei->eiY1ReservedTwips = pageHigh - fd;
    }
    else if (kind >= DOCinFOOTNOTE && kind <= DOCinAFTNCN)
    {
        ei->eiY0UsedTwips = h;
        ei->eiY1UsedTwips = e;
    }
    else
    {
        APP_LOG(kind);
        return -1;
    }
    return 0;
}

int docLayoutSectHeadersFooters(DocTreeItem* sect, LayoutJob* lj)
{
    SectGeometry sg;
    docSectGeometry(&sg, sect, lj->ljDocument);
    for (size_t i = 0; i < sect->biSectHeadersFooters.size(); i++)
    {
        DocTreeItem* root = sect->biSectHeadersFooters[i];
        if (!root)
            continue;
        ExternalItemLayout* ei = &root->biExternalLayout;
        if (i < 4)
        {
            ei->eiY0ReservedTwips = sg.sgHeaderDistanceTwips;
            ei->eiY1ReservedTwips = sg.sgTopMarginTwips;
        }
        else
        {
            ei->eiY0ReservedTwips = sg.sgPageHighTwips - sg.sgBottomMarginTwips;
            ei->eiY1ReservedTwips = sg.sgPageHighTwips - sg.sgFooterDistanceTwips;
        }
        root->biTopPosition.lpPage = lj->ljPosition.lpPage;
        int savedY0 = ei->eiY0ReservedTwips, savedY1 = ei->eiY1ReservedTwips;
        if (docMeasureExternalItem(root, &sg, lj))
        {
            APP_LOG_FAIL();
            return -1;
        }
        if (root->biChildren.empty())
        {
            ei->eiY0ReservedTwips = savedY0;
            ei->eiY1ReservedTwips = savedY1;
        }
    }
    return 0;
}

void docResetExternalItemPages(DocBuffer* bd)
{
    for (DocTreeItem* sep : bd->bdSeparators)
        if (sep)
            sep->biExternalLayout.eiPageFormattedFor = -1;
    for (DocTreeItem* sect : bd->bdItem.biChildren)
        for (DocTreeItem* hf : sect->biSectHeadersFooters)
            if (hf)
                hf->biExternalLayout.eiPageFormattedFor = -1;
}

// Page-number fields show the page's number (from 1): the text between the
// field's start and its end becomes the number.
static void recalculatePageFields(DocTreeItem* bi, const DocBuffer* bd, int page)
{
    for (DocTreeItem* child : bi->biChildren)
        recalculatePageFields(child, bd, page);
    if (bi->biLevel != DOClevPARA)
        return;
    std::vector<ParaParticule>& tps = bi->biParaParticules;
    for (size_t i = 0; i < tps.size(); i++)
    {
        if (tps[i].tpKind != DOCkindFIELDSTART)
            continue;
        int f = tps[i].tpObjectNumber;
        if (f < 0 || f >= static_cast<int>(bd->bdFields.size()))
            continue;
        std::string inst = bd->bdFields[f].dfInstruction;
        size_t b = inst.find_first_not_of(' ');
        if (b == std::string::npos)
            continue;
        std::string word = inst.substr(b, inst.find(' ', b) == std::string::npos ? std::string::npos
                                                                                  : inst.find(' ', b) - b);
        for (char& c : word)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        if (word != "PAGE")
            continue;
        size_t end = i + 1;
        int depth = 0;
        for (; end < tps.size(); end++)
        {
            if (tps[end].tpKind == DOCkindFIELDSTART)
                depth++;
            else if (tps[end].tpKind == DOCkindFIELDEND && depth-- == 0)
                break;
        }
        if (end >= tps.size())
            continue;
        std::string number = std::to_string(page + 1);
        int from = tps[i].tpStroff + tps[i].tpStrlen;
        int to = tps[end].tpStroff;
        int attr = i + 1 < end ? tps[i + 1].tpTextAttrNr : tps[i].tpTextAttrNr;
        bi->biParaString.replace(from, to - from, number);
        int delta = static_cast<int>(number.size()) - (to - from);
        ParaParticule tp = tps[i];
        tp.tpKind = DOCkindTEXT;
        tp.tpStroff = from;
        tp.tpStrlen = static_cast<int>(number.size());
        tp.tpTextAttrNr = attr;
        tp.tpObjectNumber = -1;
        tps.erase(tps.begin() + i + 1, tps.begin() + end);
        tps.insert(tps.begin() + i + 1, tp);
        for (size_t k = i + 2; k < tps.size(); k++)
            tps[k].tpStroff += delta;
        bi->biParaLines.clear();
    }
}

int docLayoutExternalItemForPage(DocTreeItem* root, int page, int y0, DocBuffer* bd,
                                 DocTreeItem* bodySect, DrawingData* dd)
{
    (void)bodySect;
    ExternalItemLayout* ei = &root->biExternalLayout;
    if (ei->eiPageFormattedFor == page)
        return 0;
    recalculatePageFields(root, bd, page);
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
    ei->eiY0UsedTwips = y0;
    ei->eiY1UsedTwips = e;
    return 0;
}

namespace
{

// The note that each note-mark field of the body refers to: the k-th mark in
// the body refers to the k-th note, as the reader appends them.
std::vector<int> noteOfField;

void mapNoteMarks(const DocTreeItem* bi, const DocBuffer* bd, int* k)
{
    for (const ParaParticule& tp : bi->biParaParticules)
    {
        if (tp.tpKind != DOCkindFIELDSTART || tp.tpObjectNumber < 0 ||
            tp.tpObjectNumber >= static_cast<int>(bd->bdFields.size()) ||
            bd->bdFields[tp.tpObjectNumber].dfKind != DOCfkCHFTN)
            continue;
        if (*k < static_cast<int>(bd->bdNotes.size()))
            noteOfField[tp.tpObjectNumber] = (*k)++;
    }
    for (const DocTreeItem* child : bi->biChildren)
        mapNoteMarks(child, bd, k);
}

int heightOf(const DocTreeItem* root)
{
    return root ? root->biExternalLayout.eiY1UsedTwips - root->biExternalLayout.eiY0UsedTwips : 0;
}

// The footnote separator's height; a document without one separates its
// footnotes by nothing.
int separatorHeight(const DocBuffer* bd)
{
    const DocTreeItem* sep = bd->bdSeparators[0];
    return sep && !sep->biChildren.empty() ? heightOf(sep) : 0;
}

} // namespace

void docLayoutMapNoteReferences(DocBuffer* bd)
{
    noteOfField.assign(bd->bdFields.size(), -1);
    int k = 0;
    mapNoteMarks(&bd->bdItem, bd, &k);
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
    SectGeometry sg;
    docSectGeometry(&sg, sect, lj->ljDocument);
    for (DocNote& dn : lj->ljDocument->bdNotes)
        if (!dn.dnIsEndnote && dn.dnRoot && docMeasureExternalItem(dn.dnRoot, &sg, lj))
            return -1;
    return 0;
}

int docCollectFootnotes(NotesReservation* nr, int page, int column, DocBuffer* bd,
                        DocTreeItem* para, int fromPart, int uptoPart)
{
    if (uptoPart > static_cast<int>(para->biParaParticules.size()))
    {
        APP_LOG(uptoPart, para->biParaParticules.size());
        return -1;
    }
    if (para->biInExternalItem != DOCinBODY)
        return 0;
    for (int p = fromPart; p < uptoPart; p++)
    {
        int n = docNoteOfParticule(bd, &para->biParaParticules[p]);
        if (n < 0)
            continue;
        DocNote* dn = &bd->bdNotes[n];
        dn->dnReferringPage = page;
        dn->dnReferringColumn = column;
        if (dn->dnIsEndnote || !dn->dnRoot)
            continue;
        if (nr->nrFirstFootnote < 0)
        {
            nr->nrFirstFootnote = n;
            nr->nrFtnsepHeight = separatorHeight(bd);
        }
        nr->nrFootnoteCount++;
        nr->nrFootnoteHeight += heightOf(dn->dnRoot);
    }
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
    int s = separatorHeight(bd);
    // The footnotes of the page, in the order of their references.
    std::vector<DocNote*> notes;
    for (int n = std::max(nr->nrFirstFootnote, 0);
         nr->nrFirstFootnote >= 0 && n < static_cast<int>(bd->bdNotes.size()) &&
         static_cast<int>(notes.size()) < nr->nrFootnoteCount;
         n++)
    {
        DocNote* dn = &bd->bdNotes[n];
        if (!dn->dnIsEndnote && dn->dnRoot && dn->dnReferringPage == page)
            notes.push_back(dn);
    }
    int total = 0;
    for (DocNote* dn : notes)
        total += heightOf(dn->dnRoot);
    int y = belowText ? lp->lpPageYTwips : bf->bfY1Twips - s - total;
    y += s;
    if (bd->bdSeparators[0])
        bd->bdSeparators[0]->biExternalLayout.eiPageFormattedFor = -1;
    for (DocNote* dn : notes)
    {
        DocTreeItem* root = dn->dnRoot;
        if (root->biChildren.empty())
        {
            APP_LOG(root->biChildren.size());
            continue;
        }
        ExternalItemLayout* ei = &root->biExternalLayout;
        int e = y;
        if (layoutTreeAt(root, page, y, lj, &e))
            return -1;
        ei->eiPageFormattedFor = page;
        ei->eiY0UsedTwips = y;
        ei->eiY1UsedTwips = e;
        y = e;
    }
    bf->bfFootnotesPlaced = 1;
    lpOut->lpPageYTwips = y;
    return 0;
}

int docLayoutEndnotes(int sectNumber, PageFrame* bf, LayoutJob* lj)
{
    DocBuffer* bd = lj->ljDocument;
    // Endnotes follow the body's last section.
    int last = static_cast<int>(bd->bdItem.biChildren.size()) - 1;
    if (sectNumber >= 0 && sectNumber != last)
        return 0;
    for (DocNote& dn : bd->bdNotes)
    {
        if (!dn.dnIsEndnote || !dn.dnRoot)
            continue;
        DocTreeItem* root = dn.dnRoot;
        if (root->biChildren.empty())
        {
            APP_LOG(root->biChildren.size());
            continue;
        }
        if (docLayoutItemImplementation(root, bf, lj))
        {
            APP_LOG_FAIL();
            return -1;
        }
        root->biExternalLayout.eiPageFormattedFor = root->biTopPosition.lpPage;
        root->biExternalLayout.eiY0UsedTwips = root->biTopPosition.lpPageYTwips;
        root->biExternalLayout.eiY1UsedTwips = root->biBelowPosition.lpPageYTwips;
    }
    return 0;
}
