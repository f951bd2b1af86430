// Places, tree scopes and selections; walking the tree in order, comparing
// items, splitting items, and finding the lines of an item on a page.
#include "Scrivel/docBuf.h"
#include "Scrivel/docTreeDump.h"

#include "appUtil/appLog.h"

#include <algorithm>
#include <new>

// Finds its way in the document tree through parent links, child lists and each item's number in
// its parent. Walking and comparing rely on those numbers, which is why splitting an item
// renumbers the children on both sides. The scope of a tree is stored on its sections, so
// questions about an item's scope climb to the section first. The searches for lines on a page
// read the top and below positions stored in items and lines, so these have to be up to date
// before the searches are used.
void pagePositionInit(PagePosition* lp)
{
    *lp = PagePosition{0, 0, 0, 0};
}

void docInitDocumentPosition(DocumentPosition* dp)
{
    dp->dpBi = nullptr;
    dp->dpStroff = 0;
}

void paraNumberPositionInit(ParaNumberPosition* pnp)
{
    pnp->pnpParaNr = -1;
    pnp->pnpStroff = -1;
}

// Moves a position for an edit at stroff in paragraph paraNr; positions in other paragraphs or
// before stroff stay. The flag decides about one lying exactly at stroff.
static void shiftPosition(ParaNumberPosition* pnp, int paraNr, int stroff, int shift, bool at)
{
    if (pnp->pnpParaNr != paraNr || pnp->pnpStroff < stroff || (!at && pnp->pnpStroff == stroff))
        return;
    // When text is removed, a position inside the removed stretch ends up at its start: 12 with a
    // shift of -5 at 10 would be 7 and becomes 10.
    pnp->pnpStroff = std::max(pnp->pnpStroff + shift, stroff);
}

// A position exactly at stroff stays: after 3 bytes are inserted at 10, one at 10 is still at 10.
void docShiftPositionAfter(ParaNumberPosition* pnp, int paraNr, int stroff, int shift)
{
    shiftPosition(pnp, paraNr, stroff, shift, false);
}

// A position exactly at stroff moves along: after 3 bytes are inserted at 10, one at 10 is at 13.
void docShiftPositionFrom(ParaNumberPosition* pnp, int paraNr, int stroff, int shift)
{
    shiftPosition(pnp, paraNr, stroff, shift, true);
}

void treeScopeInit(TreeScope* ss)
{
    *ss = TreeScope{0, -1, -1};
}

// Headers and footers are told apart by section, notes and shape texts by index; for the body and
// the separators the kind is enough. An unknown kind gives -1, so a caller must compare with 1
// rather than test for nonzero.
int treeScopeSame(const TreeScope* ssTo, const TreeScope* ssFrom)
{
    if (ssTo->ssInExternalItem != ssFrom->ssInExternalItem)
        return 0;
    int kind = ssTo->ssInExternalItem;
    if (kind == DOCinBODY || (kind >= DOCinFTNSEP && kind <= DOCinAFTNCN))
        return 1;
    if (kind >= DOCinSECT_HEADER && kind <= DOCinRIGHT_FOOTER)
        return ssTo->ssSectNr == ssFrom->ssSectNr;
    if (kind == DOCinFOOTNOTE || kind == DOCinENDNOTE || kind == DOCinSHPTXT)
        return ssTo->ssNoteIndex == ssFrom->ssNoteIndex;
    APP_LOG(ssTo->ssInExternalItem, ssFrom->ssInExternalItem);
    return -1;
}

void docSelectionInit(DocSelection* ds)
{
    treeScopeInit(&ds->dsScope);
    docInitDocumentPosition(&ds->dsBegin);
    docInitDocumentPosition(&ds->dsEnd);
    docInitDocumentPosition(&ds->dsAnchor);
    ds->dsCol0 = ds->dsCol1 = -1;
    ds->dsDirection = 0;
}

DocTreeItem* docItemSection(DocTreeItem* bi)
{
    while (bi && bi->biLevel != DOClevSECT)
        bi = bi->biParent;
    return bi;
}

// The search starts at the parent, so for a row it gives the row around it, not the row itself.
DocTreeItem* docItemRow(DocTreeItem* bi)
{
    bi = bi ? bi->biParent : nullptr;
    while (bi && bi->biLevel != DOClevROW)
        bi = bi->biParent;
    return bi;
}

// The cast only allows the shared climb to be used; nothing in the tree is changed. Without a
// section above the item, ss is left as it was.
int docItemTreeScope(TreeScope* ss, const DocTreeItem* bi)
{
    const DocTreeItem* sectBi = docItemSection(const_cast<DocTreeItem*>(bi));
    if (!sectBi)
    {
        APP_LOG(sectBi);
        return -1;
    }
    *ss = sectBi->biSectTreeScope;
    return 0;
}

int treeScopeSameAsItem(const TreeScope* ss, const DocTreeItem* bi)
{
    TreeScope other;
    if (docItemTreeScope(&other, bi))
        return -1;
    return treeScopeSame(ss, &other);
}

// Begin, end and anchor all become the one position. The selection is cleared first, so dp must
// not point into ds. For a position without an item the scope keeps its initial value.
void docSetIBarSelection(DocSelection* ds, const DocumentPosition* dp)
{
    docSelectionInit(ds);
    if (dp->dpBi)
        docItemTreeScope(&ds->dsScope, dp->dpBi);
    ds->dsBegin = ds->dsEnd = ds->dsAnchor = *dp;
}

void docSetRangeSelection(DocSelection* ds, const DocumentPosition* begin,
                          const DocumentPosition* end, int direction, int col0, int col1)
{
    docSelectionInit(ds);
    if (begin->dpBi)
        docItemTreeScope(&ds->dsScope, begin->dpBi);
    ds->dsBegin = *begin;
    ds->dsEnd = *end;
    ds->dsDirection = direction;
    ds->dsCol0 = col0;
    ds->dsCol1 = col1;
    // A backward selection is anchored at its end, any other at its beginning.
    ds->dsAnchor = direction < 0 ? *end : *begin;
}

// Gives the next or previous item of a level in document order, or null at the end of the tree. It
// climbs to the nearest ancestor with a sibling on that side, then goes down along the near edge
// of that sibling. A branch that ends above the wanted level is passed over by another round.
// Starting below the wanted level also works: siblings are passed one by one until the climb
// reaches that level.
static DocTreeItem* docNextInOrder(DocTreeItem* bi, int level, int forward)
{
    for (;;)
    {
        // Up until an ancestor has a next (previous) child.
        while (bi->biParent)
        {
            DocTreeItem* parent = bi->biParent;
            int n = bi->biNumberInParent + (forward ? 1 : -1);
            if (n >= 0 && n < static_cast<int>(parent->biChildren.size()))
            {
                bi = parent->biChildren[n];
                break;
            }
            bi = parent;
        }
        // The inner loop leaves either at a sibling, which has a parent, or at the root, where
        // nothing more follows.
        if (!bi->biParent)
            return nullptr;
        while (bi->biLevel < level && !bi->biChildren.empty())
            bi = forward ? bi->biChildren.front() : bi->biChildren.back();
        if (bi->biLevel == level)
            return bi;
    }
}

DocTreeItem* docItemAfter(DocTreeItem* bi, int level)
{
    return bi ? docNextInOrder(bi, level, 1) : nullptr;
}

DocTreeItem* docItemBefore(DocTreeItem* bi, int level)
{
    return bi ? docNextInOrder(bi, level, 0) : nullptr;
}

DocTreeItem* docParagraphBefore(DocTreeItem* bi)
{
    return docItemBefore(bi, DOClevPARA);
}

// Follows the first child only: if that branch ends before a paragraph, the result is -1 even when
// a later sibling has one, and dp is not set.
int docItemStartPosition(DocumentPosition* dp, DocTreeItem* bi)
{
    while (bi && bi->biLevel != DOClevPARA && !bi->biChildren.empty())
        bi = bi->biChildren.front();
    if (!bi || bi->biLevel != DOClevPARA)
        return -1;
    dp->dpBi = bi;
    dp->dpStroff = 0;
    return 0;
}

// The offset is the length of the string, one past its last byte.
int docItemEndPosition(DocumentPosition* dp, DocTreeItem* bi)
{
    while (bi && bi->biLevel != DOClevPARA && !bi->biChildren.empty())
        bi = bi->biChildren.back();
    if (!bi || bi->biLevel != DOClevPARA)
        return -1;
    dp->dpBi = bi;
    dp->dpStroff = static_cast<int>(bi->biParaString.size());
    return 0;
}

// The deeper item is first raised to the level of the other, so an item and its own ancestor
// compare as 0. Both then climb in step until they share a parent, whose child numbers decide.
// Items of different trees also give 0, with a log entry, so 0 does not prove that they are the
// same.
int docItemOrder(const DocTreeItem* bi1, const DocTreeItem* bi2)
{
    while (bi1->biLevel > bi2->biLevel && bi1->biParent)
        bi1 = bi1->biParent;
    while (bi2->biLevel > bi1->biLevel && bi2->biParent)
        bi2 = bi2->biParent;
    if (bi1 == bi2)
        return 0;
    while (bi1->biParent != bi2->biParent)
    {
        if (!bi1->biParent || !bi2->biParent)
        {
            APP_LOG(bi1->biParent, bi2->biParent);
            return 0;
        }
        bi1 = bi1->biParent;
        bi2 = bi2->biParent;
    }
    if (!bi1->biParent)
    {
        APP_LOG(bi1->biParent, bi2->biParent);
        return 0;
    }
    return bi1->biNumberInParent < bi2->biNumberInParent ? -1
           : bi1->biNumberInParent > bi2->biNumberInParent ? 1 : 0;
}

int docPositionOrder(const DocumentPosition* dp1, const DocumentPosition* dp2)
{
    if (dp1->dpBi != dp2->dpBi)
        return docItemOrder(dp1->dpBi, dp2->dpBi);
    return dp1->dpStroff < dp2->dpStroff ? -1 : dp1->dpStroff > dp2->dpStroff ? 1 : 0;
}

// Sections carry the kind a second time in their scope, which is where docItemTreeScope reads it,
// so both are set together. The section number and note index of the scope are left alone.
void docItemSetTreeKind(DocTreeItem* bi, int kind)
{
    bi->biInExternalItem = kind;
    if (bi->biLevel == DOClevSECT)
        bi->biSectTreeScope.ssInExternalItem = kind;
    for (DocTreeItem* child : bi->biChildren)
        docItemSetTreeKind(child, kind);
}

// Splits one item at child n: a new sibling before it takes the first n children.
static DocTreeItem* docSplitOneItem(DocTreeItem* oldBi, int n)
{
    if (oldBi->biLevel == DOClevROW && oldBi->biRowProperties->rpIsTableRow)
    {
        APP_LOG(docLevelStr(oldBi->biLevel), oldBi->biRowProperties->rpIsTableRow);
        return nullptr;
    }
    if (oldBi->biLevel != DOClevSECT && oldBi->biLevel != DOClevROW && oldBi->biLevel != DOClevCELL)
    {
        APP_LOG(docLevelStr(oldBi->biLevel));
        return nullptr;
    }
    DocTreeItem* parent = oldBi->biParent;
    if (!parent)
    {
        APP_LOG(parent);
        return nullptr;
    }
    // The new item takes the old one's place among the siblings, and the old one moves up by one.
    DocTreeItem* newBi = docItemInsertChild(parent, oldBi->biNumberInParent, oldBi->biLevel);
    if (!newBi)
        return nullptr;
    if (oldBi->biLevel == DOClevSECT)
        newBi->biSectProperties = oldBi->biSectProperties;
    if (oldBi->biLevel == DOClevROW)
        newBi->biRowProperties = oldBi->biRowProperties;
    newBi->biChildren.assign(oldBi->biChildren.begin(), oldBi->biChildren.begin() + n);
    oldBi->biChildren.erase(oldBi->biChildren.begin(), oldBi->biChildren.begin() + n);
    // The children that moved still carry the old parent and need the new one, or a climb from
    // them would reach the wrong item.
    for (size_t i = 0; i < newBi->biChildren.size(); i++)
    {
        newBi->biChildren[i]->biParent = newBi;
        newBi->biChildren[i]->biNumberInParent = static_cast<int>(i);
    }
    // The paragraph counts: the new item adds what it took; the old one's
    // children count again from 0. The old item's own count stays.
    if (n > 0)
        newBi->biLeftParagraphs += newBi->biChildren.back()->biLeftParagraphs;
    // A child's biLeftParagraphs covers itself and the siblings before it. Children of 2, 3 and 1
    // paragraphs hold 2, 5 and 6; after a split at 2, the new item adds 5 and the child that stays
    // goes from 6 to 1.
    int before = 0;
    for (size_t i = 0; i < oldBi->biChildren.size(); i++)
    {
        DocTreeItem* child = oldBi->biChildren[i];
        child->biNumberInParent = static_cast<int>(i);
        int own = child->biLevel == DOClevPARA ? 1
                  : child->biChildren.empty()  ? 0
                                               : child->biChildren.back()->biLeftParagraphs;
        before += own;
        child->biLeftParagraphs = before;
    }
    return newBi;
}

// Splits bi before its child n, then each ancestor in turn up to the given level. pNewBi receives
// the item with everything before the cut, pOldBi the one with the rest. If a higher item cannot
// be split, the splits already made below it remain.
int docItemSplit(DocTreeItem** pNewBi, DocTreeItem** pOldBi, DocTreeItem* bi, int n, int level)
{
    DocTreeItem* parentBi = bi;
    // An item at the level above the split is needed to hold both halves. Looking for it first
    // makes an impossible level fail before anything is changed.
    while (parentBi && parentBi->biLevel != level - 1)
        parentBi = parentBi->biParent;
    if (!parentBi)
    {
        APP_LOG(docLevelStr(level), docLevelStr(bi->biLevel));
        return -1;
    }
    // The number of children itself is refused too, so bi keeps at least one child after the cut.
    if (n < 0 || n >= static_cast<int>(bi->biChildren.size()))
    {
        APP_LOG(n, bi->biChildren.size());
        return -1;
    }
    for (;;)
    {
        DocTreeItem* newBi = nullptr;
        int index = bi->biNumberInParent;
        // With n at 0 the cut already lies in front of bi, so below the wanted level no split is
        // needed. At that level one is still made, and the new item then has no children.
        if (n > 0 || bi->biLevel == level)
        {
            newBi = docSplitOneItem(bi, n);
            if (!newBi)
                return -1;
            // The number is read again because the new sibling has pushed bi up by one. Splitting
            // the parent there puts the new sibling on its near side of the cut.
            index = bi->biNumberInParent;
        }
        if (bi->biLevel == level)
        {
            *pNewBi = newBi;
            *pOldBi = bi;
            return 0;
        }
        n = index;
        bi = bi->biParent;
    }
}

// A page and column at or after another: page first, column second.
static int docPagePlaceCompare(const PagePosition* lp, int page, int column)
{
    if (lp->lpPage != page)
        return lp->lpPage < page ? -1 : 1;
    if (lp->lpColumn != column)
        return lp->lpColumn < column ? -1 : 1;
    return 0;
}

// Returns 0 with the line found, 1 when the item has nothing at that page and column, and -1 when
// the search reached a paragraph but none of its lines starts there.
int docFirstLineOnPage(DocumentPosition* dp, int* pLine, int* pPart, DocTreeItem* bi, int page,
                       int column)
{
    while (bi->biLevel != DOClevPARA)
    {
        if (bi->biTopPosition.lpPage > page || bi->biBelowPosition.lpPage < page)
            return 1;
        DocTreeItem* found = nullptr;
        // Children lie in document order, so the first one that does not end before the place is
        // the one to go into.
        for (DocTreeItem* child : bi->biChildren)
            if (docPagePlaceCompare(&child->biBelowPosition, page, column) >= 0)
            {
                found = child;
                break;
            }
        if (!found)
            return 1;
        bi = found;
    }
    for (size_t i = 0; i < bi->biParaLines.size(); i++)
    {
        const TextLine* tl = &bi->biParaLines[i];
        int c = docPagePlaceCompare(&tl->tlTopPosition, page, column);
        if (c < 0)
            continue;
        if (c > 0)
            break;
        dp->dpBi = bi;
        dp->dpStroff = tl->tlStroff;
        *pLine = static_cast<int>(i);
        *pPart = tl->tlFirstParticule;
        return 0;
    }
    APP_LOG(docNumberOfParagraph(bi), page, bi->biParaLines.size());
    return -1;
}

int docBodyFirstLineOnPage(DocumentPosition* dp, int* pLine, int* pPart, DocBuffer* bd, int page,
                           int column)
{
    return docFirstLineOnPage(dp, pLine, pPart, &bd->bdItem, page, column);
}

// The mirror of docFirstLineOnPage, searching from the end and comparing top positions. Here an
// item that does not reach the place is an error: it is logged and gives -1, not 1.
int docLastLineOnPage(DocumentPosition* dp, int* pLine, int* pPart, DocTreeItem* bi, int page,
                      int column)
{
    while (bi->biLevel != DOClevPARA)
    {
        if (bi->biTopPosition.lpPage > page || bi->biBelowPosition.lpPage < page)
        {
            APP_LOG(bi->biBelowPosition.lpPage, page);
            return -1;
        }
        DocTreeItem* found = nullptr;
        // The index is unsigned, so the loop counts from the size down to 1 and subtracts 1 at
        // each use.
        for (size_t i = bi->biChildren.size(); i > 0; i--)
            if (docPagePlaceCompare(&bi->biChildren[i - 1]->biTopPosition, page, column) <= 0)
            {
                found = bi->biChildren[i - 1];
                break;
            }
        if (!found)
        {
            APP_LOG(bi->biTopPosition.lpPage, bi->biBelowPosition.lpPage);
            return -1;
        }
        bi = found;
    }
    for (size_t i = bi->biParaLines.size(); i > 0; i--)
    {
        const TextLine* tl = &bi->biParaLines[i - 1];
        int c = docPagePlaceCompare(&tl->tlTopPosition, page, column);
        if (c > 0)
            continue;
        if (c < 0)
            break;
        dp->dpBi = bi;
        // The position is the end of the line, and the particule is its last one: a line starting
        // at particule 4 with 3 of them gives 6.
        dp->dpStroff = tl->tlStroff + tl->tlStrlen;
        *pLine = static_cast<int>(i - 1);
        *pPart = tl->tlFirstParticule + tl->tlParticuleCount - 1;
        return 0;
    }
    APP_LOG(docNumberOfParagraph(bi), page, bi->biParaLines.size());
    return -1;
}
