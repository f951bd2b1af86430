// Adding and removing notes: the note array stays in the order of the
// references, and the note trees keep naming their own record.
#include "Scrivel/docBuf.h"
#include "Scrivel/docTreeDump.h"

#include "appUtil/appLog.h"

#include <new>

namespace
{

// The note trees name their record by its index: after records moved, each
// tree names its record again.
void renameNoteTrees(DocBuffer* bd, size_t from)
{
    for (size_t i = from; i < bd->bdNotes.size(); i++)
    {
        DocTreeItem* root = bd->bdNotes[i].dnExternalItem.eiItem;
        if (root)
            root->biSectTreeScope.ssNoteIndex = static_cast<int>(i);
    }
}

} // namespace

int docInsertNote(DocNote** pDn, DocBuffer* bd, DocTreeItem* paraBi, int stroff, int autoNumber)
{
    if (!paraBi || paraBi->biLevel != DOClevPARA || paraBi->biInExternalItem != DOCinBODY)
    {
        if (paraBi)
            APP_LOG(docLevelStr(paraBi->biLevel), docExternalKindStr(paraBi->biInExternalItem));
        return -1;
    }
    int paraNr = docNumberOfParagraph(paraBi);
    DocTreeItem* sectBi = docItemSection(paraBi);
    int sectNr = sectBi ? sectBi->biNumberInParent : -1;
    int found = 0;
    int index = docFindNoteIndex(bd, stroff, paraNr, &found);
    if (found)
        APP_LOG(found);
    // Unused records right before the place: the first of them is taken.
    int reuse = index;
    while (reuse > 0 && bd->bdNotes[reuse - 1].dnParaNr < 0)
        reuse--;
    if (reuse < index)
        index = reuse;
    else
    {
        try
        {
            bd->bdNotes.insert(bd->bdNotes.begin() + index, DocNote{});
        }
        catch (const std::bad_alloc&)
        {
            size_t bdNoteCount = bd->bdNotes.size();
            APP_LOG(bdNoteCount);
            return -1;
        }
        renameNoteTrees(bd, index + 1);
    }
    DocNote* dn = &bd->bdNotes[index];
    noteInit(dn, autoNumber, sectNr, paraNr, stroff);
    *pDn = dn;
    return index;
}

int docDeleteNote(DocBuffer* bd, DocTreeItem* paraBi, const ParaParticule* tp)
{
    DocNote* dn = nullptr;
    if (docParagraphNote(&dn, bd, paraBi, tp->tpStroff) < 0)
    {
        APP_LOG(tp->tpStroff);
        return -1;
    }
    // The tree goes with the record: nothing else owns it.
    externalItemClean(&dn->dnExternalItem);
    noteInit(dn, 1, -1, -1, -1);
    dn->dnNoteNumber = 0;
    while (!bd->bdNotes.empty() && bd->bdNotes.back().dnParaNr < 0)
    {
        externalItemClean(&bd->bdNotes.back().dnExternalItem);
        bd->bdNotes.pop_back();
    }
    return 0;
}
