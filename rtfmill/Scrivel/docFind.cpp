// The find machinery over all the trees of a document, and the bookmark
// search built on it.
#include "Scrivel/docFind.h"
#include "Scrivel/docTreeDump.h"

#include "appUtil/appLog.h"

#include <cstring>
#include <vector>

// Runs a find function over paragraphs until one reports a hit, first within a tree and then over
// the document's trees in a ring. docFindInDocument lists the trees with findTrees, hands them to
// docFindInTree and turns the range left in the DocFind into a selection. The find function
// answers 0 for a hit, a positive value to go on and a negative one to fail. docFindBookmark is
// such a search, with findBookmarkInParagraph as its function.
void docFindInit(DocFind* df)
{
    docInitDocumentPosition(&df->dfFoundBegin);
    docInitDocumentPosition(&df->dfFoundEnd);
    df->dfPage = -1;
}

int docFindInTree(DocFind* df, DocBuffer* bd, const DocumentPosition* from, DocFindFunction find,
                  void* through)
{
    DocTreeItem* bi = from->dpBi;
    if (!bi || bi->biLevel != DOClevPARA)
    {
        APP_LOG(docLevelStr(bi ? bi->biLevel : -1), docLevelStr(DOClevPARA));
        return -1;
    }
    DocumentPosition at = *from;
    for (;;)
    {
        int ret = find(df, bi, bd, &at, through);
        if (ret == 0)
            return 0;
        if (ret < 0)
        {
            APP_LOG(ret);
            return ret;
        }
        bi = docParagraphAfter(bi);
        if (!bi)
            return 1;
        // Only the first paragraph is entered at the caller's offset; later ones are searched from
        // their beginning.
        at.dpBi = bi;
        at.dpStroff = 0;
    }
}

namespace
{
// The headers and footers in the order they are searched.
const int findHeaderFooters[] = {DOCinFIRST_HEADER, DOCinFIRST_FOOTER, DOCinSECT_HEADER,
                                 DOCinSECT_FOOTER,  DOCinLEFT_HEADER,  DOCinLEFT_FOOTER,
                                 DOCinRIGHT_HEADER, DOCinRIGHT_FOOTER};

struct FindTree
{
    ExternalItem* ftItem; // NULL for the body
    DocTreeItem* ftRoot;
    int ftPage;
};

// Puts the body first, then the headers and footers of each section, the notes and the two
// separators. The entries point into the document itself, so notes and sections must not be added
// or removed while the list is in use.
void findTrees(std::vector<FindTree>* trees, DocBuffer* bd)
{
    trees->push_back({nullptr, &bd->bdItem, -1});
    for (DocTreeItem* sectBi : bd->bdItem.biChildren)
        for (int kind : findHeaderFooters)
        {
            ExternalItem* ei = docSectExternalItem(sectBi, kind);
            int reached = 0;
            if (!ei || !ei->eiItem)
                continue;
            int page = docSectHeaderFooterFirstPage(&reached, sectBi, kind, &bd->bdProperties);
            if (page >= 0 && reached)
                trees->push_back({ei, ei->eiItem, page});
        }
    int footnotePage = -1, haveEndnote = 0;
    for (DocNote& dn : bd->bdNotes)
    {
        if (dn.dnParaNr < 0)
            continue;
        // Keeps the page of the first footnote that has one. The footnote separator is listed with
        // that page, and left out when no footnote has a page.
        if (dn.dnExternalItemKind == DOCinFOOTNOTE && dn.dnReferringPage >= 0 && footnotePage < 0)
            footnotePage = dn.dnReferringPage;
        if (dn.dnExternalItemKind == DOCinENDNOTE)
            haveEndnote = 1;
        if (dn.dnExternalItem.eiItem)
            trees->push_back({&dn.dnExternalItem, dn.dnExternalItem.eiItem, dn.dnReferringPage});
    }
    ExternalItem* sep = docNoteSeparatorItem(bd, DOCinFTNSEP);
    if (sep && sep->eiItem && footnotePage >= 0)
        trees->push_back({sep, sep->eiItem, footnotePage});
    sep = docNoteSeparatorItem(bd, DOCinAFTNSEP);
    if (sep && sep->eiItem && haveEndnote)
        trees->push_back({sep, sep->eiItem, sep->eiItem->biTopPosition.lpPage});
}

DocTreeItem* treeRoot(DocTreeItem* bi)
{
    while (bi->biParent)
        bi = bi->biParent;
    return bi;
}
} // namespace

int docFindInDocument(DocSelection* ds, const DocumentPosition* from, DocBuffer* bd,
                      DocFindFunction find, void* through)
{
    std::vector<FindTree> trees;
    findTrees(&trees, bd);
    DocumentPosition at;
    size_t start = 0;
    if (from && from->dpBi)
    {
        at = *from;
        DocTreeItem* root = treeRoot(from->dpBi);
        for (size_t i = 0; i < trees.size(); i++)
            if (trees[i].ftRoot == root)
                start = i;
        if (trees[start].ftRoot != root)
        {
            // A tree the search does not visit: it is looked at first,
            // then every tree of the order from the body on.
            APP_LOG(docExternalKindStr(root->biInExternalItem));
        }
    }
    else if (docItemStartPosition(&at, &bd->bdItem))
        return 1;
    DocFind df;
    docFindInit(&df);
    // The starting tree uses the page recorded in its item, which a hit writes back below; trees
    // entered later use ftPage.
    df.dfPage = trees[start].ftItem ? trees[start].ftItem->eiPageSelectedUpon : -1;
    size_t current = start;
    int startSeen = 0;
    for (;;)
    {
        int ret = docFindInTree(&df, bd, &at, find, through);
        if (ret < 0)
            return ret;
        if (ret == 0)
            break;
        // The starting tree is searched twice: from the given position on, then whole at the end
        // of the round, which finds hits before that position. With four trees and a start at 2
        // the order is 2, 3, 0, 1, 2.
        if (current == start)
        {
            if (startSeen)
                return 1;
            startSeen = 1;
        }
        // The next tree that holds a paragraph; the starting tree comes
        // round again from its start.
        for (;;)
        {
            current = (current + 1) % trees.size();
            if (!docItemStartPosition(&at, trees[current].ftRoot))
                break;
            // Reached when the starting tree has no start position either; without this test the
            // loop would not end if no tree had one.
            if (current == start)
                return 1;
        }
        df.dfPage = trees[current].ftPage;
    }
    docSetRangeSelection(ds, &df.dfFoundBegin, &df.dfFoundEnd, 1, -1, -1);
    if (current < trees.size() && trees[current].ftItem)
        trees[current].ftItem->eiPageSelectedUpon = df.dfPage;
    return 0;
}

namespace
{
// The search hands this on as an untyped pointer. The length travels with the name, so the name
// needs no terminating zero.
struct BookmarkWanted
{
    const char* bwName;
    int bwLength;
};

int findBookmarkInParagraph(DocFind* df, DocTreeItem* paraBi, DocBuffer* bd,
                            const DocumentPosition* from, void* through)
{
    const BookmarkWanted* bw = static_cast<const BookmarkWanted*>(through);
    int part = 0;
    if (docFindParticuleOfPosition(&part, paraBi, from->dpStroff, 1) < 0)
    {
        APP_LOG(from->dpStroff);
        return -1;
    }
    const std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    // Field marks at the position itself are part of what follows it.
    while (part > 0 && part <= static_cast<int>(parts.size()) && parts[part - 1].tpStrlen == 0 &&
           parts[part - 1].tpStroff >= from->dpStroff)
        part--;
    int field = -1, begin = -1;
    for (size_t i = part; i < parts.size(); i++)
    {
        const ParaParticule* tp = &parts[i];
        if (tp->tpObjectNumber < 0 || tp->tpObjectNumber >= static_cast<int>(bd->bdFields.size()))
            continue;
        const DocField* fd = &bd->bdFields[tp->tpObjectNumber];
        if (tp->tpKind == DOCkindFIELDSTART && fd->dfKind == DOCfkBOOKMARK &&
            static_cast<int>(fd->dfInstruction.size()) == bw->bwLength &&
            memcmp(fd->dfInstruction.data(), bw->bwName, bw->bwLength) == 0)
        {
            // A second start of the same name before the first one's end replaces it, so the range
            // runs from the later start to that field's own end.
            if (field >= 0)
                APP_LOG(tp->tpObjectNumber);
            field = tp->tpObjectNumber;
            begin = tp->tpStroff;
        }
        else if (tp->tpKind == DOCkindFIELDEND && field >= 0 && tp->tpObjectNumber == field)
        {
            df->dfFoundBegin.dpBi = paraBi;
            df->dfFoundBegin.dpStroff = begin;
            df->dfFoundEnd.dpBi = paraBi;
            df->dfFoundEnd.dpStroff = tp->tpStroff;
            return 0;
        }
    }
    // A start whose end is not in this paragraph is no hit, since field and begin are not carried
    // into the next one.
    return 1;
}
} // namespace

// Searches from the start of the body and selects the first match. Names are compared byte by
// byte, so case matters. Returns 0 when found, 1 when not, negative on failure.
int docFindBookmark(DocSelection* ds, DocBuffer* bd, const char* name, int nameLength)
{
    BookmarkWanted bw = {name, nameLength};
    return docFindInDocument(ds, nullptr, bd, findBookmarkInParagraph, &bw);
}
