// The field at the head of a paragraph: the label of a list paragraph, the
// mark at the start of a note.
#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docTreeDump.h"

#include "appUtil/appLog.h"

// Works out which kind of field a paragraph should open with, then finds that field among its
// particules. docFindParaLeadingField gets the kind from docParaLeadingFieldKind and scans for a
// start and end carrying the same field number. It returns 0 with all five results filled, 1 when
// no kind applies or no start is found, and -1 when the field opens but does not close.
int docParaLeadingFieldKind(DocTreeItem* paraBi, DocBuffer* bd)
{
    int inList = paraBi->biParaProperties.ppListOverride > 0;
    if (paraBi->biInExternalItem != DOCinFOOTNOTE && paraBi->biInExternalItem != DOCinENDNOTE)
        return inList ? DOCfkLISTTEXT : -1;
    DocNote* dn = nullptr;
    if (docParagraphNote(&dn, bd, paraBi, 0) < 0 || !dn->dnExternalItem.eiItem)
    {
        APP_LOG(docExternalKindStr(paraBi->biInExternalItem));
        return -1;
    }
    DocumentPosition first;
    if (docItemStartPosition(&first, dn->dnExternalItem.eiItem))
    {
        APP_LOG(dn->dnExternalItem.eiItem);
        return -1;
    }
    if (inList)
        return DOCfkLISTTEXT;
    // The note's mark is expected only in the paragraph where the note's text starts, so later
    // paragraphs of the same note have no leading field.
    return first.dpBi == paraBi ? DOCfkCHFTN : -1;
}

int docFindParaLeadingField(int* pFieldNr, int* pPartBegin, int* pPartEnd, int* pStroffBegin,
                            int* pStroffEnd, DocTreeItem* paraBi, DocBuffer* bd)
{
    int kind = docParaLeadingFieldKind(paraBi, bd);
    if (kind < 0)
        return 1;
    const std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    int field = -1, begin = -1;
    for (int i = 0; i < static_cast<int>(parts.size()); i++)
    {
        const ParaParticule* tp = &parts[i];
        // The object number indexes bdFields below, and plain text runs carry -1, so the range is
        // checked before the kind is looked at.
        if (tp->tpObjectNumber < 0 || tp->tpObjectNumber >= static_cast<int>(bd->bdFields.size()))
            continue;
        // A later start of the same kind replaces one still open, so the end has to match the
        // latest start.
        if (tp->tpKind == DOCkindFIELDSTART && bd->bdFields[tp->tpObjectNumber].dfKind == kind)
        {
            field = tp->tpObjectNumber;
            begin = i;
        }
        else if (tp->tpKind == DOCkindFIELDEND && field >= 0 && tp->tpObjectNumber == field)
        {
            *pFieldNr = field;
            *pPartBegin = begin;
            *pPartEnd = i;
            *pStroffBegin = parts[begin].tpStroff;
            *pStroffEnd = tp->tpStroff;
            return 0;
        }
    }
    if (field >= 0)
    {
        APP_LOG(begin, field);
        return -1;
    }
    return 1;
}
