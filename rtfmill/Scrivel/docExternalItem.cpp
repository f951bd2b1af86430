// Headers, footers, note separators and notes: the trees beside the body, the
// header or footer a page shows, and the numbering and lookup of notes.
#include "Scrivel/docBuf.h"
#include "Scrivel/docTreeDump.h"

#include "appUtil/appLog.h"

#include <new>

// Manages the trees that stand beside the body and finds, for a place in the document, the tree
// that belongs there. Headers and footers hang off a body section, notes off the document's note
// list and separators off the document; a tree scope (kind, section number, note index) leads from
// a tree's root back to its owner. An external item owns its tree, and a null root means that
// there is none. Notes are looked up by paragraph number and offset in the body, and are numbered
// from 0 in list order; formatting adds the rest.
void externalItemInit(ExternalItem* ei)
{
    ei->eiItem = nullptr;
    ei->eiPageFormattedFor = -1;
    ei->eiUsedY0 = ei->eiUsedY1 = 0;
    ei->eiReservedY0 = ei->eiReservedY1 = 0;
    ei->eiPageSelectedUpon = -1;
}

// Frees the tree and resets the item to its empty state, so that it can be filled again and no
// pointer to the freed tree stays behind.
void externalItemClean(ExternalItem* ei)
{
    docItemFree(ei->eiItem);
    externalItemInit(ei);
}

// The kind doubles as an index: the header and footer kinds are consecutive from DOCinSECT_HEADER,
// in the order of the section's array. A new kind between them must get its place in that array as
// well. Null for another kind or for an item that is no section.
ExternalItem* docSectExternalItem(DocTreeItem* sectBi, int which)
{
    if (which < DOCinSECT_HEADER || which > DOCinRIGHT_FOOTER || !sectBi ||
        sectBi->biLevel != DOClevSECT)
    {
        APP_LOG(which);
        return nullptr;
    }
    return &sectBi->biSectExternalItems[which - DOCinSECT_HEADER];
}

// Indexes the document's separators in the same way, by the distance of the kind from DOCinFTNSEP.
ExternalItem* docNoteSeparatorItem(DocBuffer* bd, int which)
{
    if (which < DOCinFTNSEP || which > DOCinAFTNCN)
    {
        APP_LOG(which);
        return nullptr;
    }
    return &bd->bdSeparators[which - DOCinFTNSEP];
}

// Null for a number out of range, so that a section number kept in a scope or a note can be tried
// without a check by the caller.
static DocTreeItem* docBodySection(DocBuffer* bd, int sectNr)
{
    if (sectNr < 0 || sectNr >= static_cast<int>(bd->bdItem.biChildren.size()))
        return nullptr;
    DocTreeItem* sectBi = bd->bdItem.biChildren[sectNr];
    return sectBi->biLevel == DOClevSECT ? sectBi : nullptr;
}

// Resolves a scope to its item, its root and the body section it belongs to. The body has no
// external item, and separators have no body section: those come back null. A return of 0 does not
// promise a tree, as the root is null when the item is still empty. On failure the three results
// are not set.
int docScopeExternalItem(ExternalItem** pEi, DocTreeItem** pRoot, DocTreeItem** pBodySect,
                         DocBuffer* bd, const TreeScope* ss)
{
    int kind = ss->ssInExternalItem;
    if (kind == DOCinBODY)
    {
        *pEi = nullptr;
        *pRoot = &bd->bdItem;
        *pBodySect = nullptr;
        return 0;
    }
    if (kind >= DOCinSECT_HEADER && kind <= DOCinRIGHT_FOOTER)
    {
        DocTreeItem* bodySectBi = docBodySection(bd, ss->ssSectNr);
        if (!bodySectBi)
        {
            APP_LOG(ss->ssSectNr);
            return -1;
        }
        ExternalItem* ei = docSectExternalItem(bodySectBi, kind);
        *pEi = ei;
        *pRoot = ei->eiItem;
        *pBodySect = bodySectBi;
        return 0;
    }
    if (kind == DOCinFOOTNOTE || kind == DOCinENDNOTE)
    {
        // A note's scope gives its index in the note list; the section comes from the note itself,
        // not from the scope.
        int noteIndex = ss->ssNoteIndex;
        if (noteIndex < 0 || noteIndex >= static_cast<int>(bd->bdNotes.size()))
        {
            APP_LOG(noteIndex);
            return -1;
        }
        DocNote* dn = &bd->bdNotes[noteIndex];
        DocTreeItem* bodySectBi = docBodySection(bd, dn->dnSectNr);
        if (!bodySectBi)
        {
            APP_LOG(dn->dnSectNr);
            return -1;
        }
        *pEi = &dn->dnExternalItem;
        *pRoot = dn->dnExternalItem.eiItem;
        *pBodySect = bodySectBi;
        return 0;
    }
    if (kind >= DOCinFTNSEP && kind <= DOCinAFTNCN)
    {
        ExternalItem* ei = docNoteSeparatorItem(bd, kind);
        *pEi = ei;
        *pRoot = ei->eiItem;
        *pBodySect = nullptr;
        return 0;
    }
    APP_LOG(ss->ssInExternalItem);
    return -1;
}

// Goes from any item up to its section and uses the scope stored there. For an item in the body
// the external item is null and the section is its own.
int docItemExternalItem(ExternalItem** pEi, DocTreeItem** pBodySect, DocBuffer* bd,
                        DocTreeItem* bi)
{
    DocTreeItem* sectBi = docItemSection(bi);
    if (!sectBi)
    {
        APP_LOG(bi);
        return -1;
    }
    if (sectBi->biInExternalItem == DOCinBODY)
    {
        *pEi = nullptr;
        *pBodySect = sectBi;
        return 0;
    }
    DocTreeItem* root = nullptr;
    return docScopeExternalItem(pEi, &root, pBodySect, bd, &sectBi->biSectTreeScope);
}

// Blank means that nothing would be drawn. A missing tree is blank, and so is one whose first and
// last positions cannot be found.
void docHeaderFooterIsBlank(int* pIsBlank, const ExternalItem* ei)
{
    *pIsBlank = 1;
    if (!ei || !ei->eiItem)
        return;
    DocumentPosition first, last;
    if (docItemStartPosition(&first, ei->eiItem) || docItemEndPosition(&last, ei->eiItem))
    {
        APP_LOG(1);
        return;
    }
    // Different start and end positions mean that there is text or more than one paragraph.
    if (first.dpBi != last.dpBi || first.dpStroff != last.dpStroff)
    {
        *pIsBlank = 0;
        return;
    }
    // One empty paragraph is left. It still shows when it is in a table or has a visible border or
    // a shading colour.
    const ParaProperties* pp = &first.dpBi->biParaProperties;
    if (pp->ppInTable || docBorderIsVisible(&pp->ppTopBorder) ||
        docBorderIsVisible(&pp->ppBottomBorder) || docBorderIsVisible(&pp->ppLeftBorder) ||
        docBorderIsVisible(&pp->ppRightBorder) || docBorderIsVisible(&pp->ppBetweenBorder) ||
        docBorderIsVisible(&pp->ppBarBorder) || pp->ppShading.spBackColor != 0 ||
        pp->ppShading.spForeColor != 0)
        *pIsBlank = 0;
}

static int docHeaderFooterForPage(ExternalItem** pEi, int* pIsBlank, DocTreeItem* sectBi, int page,
                                  const DocumentProperties* dp, int first, int left, int right,
                                  int plain)
{
    // Pages count from 0, so with facing pages an even number is a right-hand page: page 0 takes
    // the right header, page 1 the left. The title page goes before that choice, whichever side it
    // is on.
    int which;
    if (page == sectBi->biTopPosition.lpPage && sectBi->biSectProperties->spHasTitlePage)
        which = first;
    else if (dp->dpHasFacingPages)
        which = page % 2 == 0 ? right : left;
    else
        which = plain;
    ExternalItem* ei = docSectExternalItem(sectBi, which);
    // A body section without a header (footer) of this kind shows the one
    // of the section before it, as the office programs do.
    DocTreeItem* body = sectBi->biParent;
    // Goes back one section at a time until an item has a tree. Section 3 without one tries 2, 1
    // and 0; when none has a tree, the empty item of section 0 is what the caller gets. The kind
    // stays the one chosen for the asking section.
    for (int n = sectBi->biNumberInParent - 1;
         ei && !ei->eiItem && sectBi->biInExternalItem == DOCinBODY && body && n >= 0; n--)
        ei = docSectExternalItem(body->biChildren[n], which);
    if (pEi)
        *pEi = ei;
    if (pIsBlank)
        docHeaderFooterIsBlank(pIsBlank, ei);
    return which;
}

int docHeaderForPage(ExternalItem** pEi, int* pIsBlank, DocTreeItem* sectBi, int page,
                     const DocumentProperties* dp)
{
    return docHeaderFooterForPage(pEi, pIsBlank, sectBi, page, dp, DOCinFIRST_HEADER,
                                  DOCinLEFT_HEADER, DOCinRIGHT_HEADER, DOCinSECT_HEADER);
}

int docFooterForPage(ExternalItem** pEi, int* pIsBlank, DocTreeItem* sectBi, int page,
                     const DocumentProperties* dp)
{
    return docHeaderFooterForPage(pEi, pIsBlank, sectBi, page, dp, DOCinFIRST_FOOTER,
                                  DOCinLEFT_FOOTER, DOCinRIGHT_FOOTER, DOCinSECT_FOOTER);
}

// Gives the first page of the section on which a header or footer of this kind is due, or -1 when
// the kind is not used there. The page may lie beyond the section's end: *pReached tells whether
// the section gets that far. It reads the section's top and bottom positions, so the section must
// have been laid out.
int docSectHeaderFooterFirstPage(int* pReached, DocTreeItem* sectBi, int which,
                                 const DocumentProperties* dp)
{
    *pReached = 0;
    int a = sectBi->biTopPosition.lpPage;
    int last = sectBi->biBelowPosition.lpPage;
    DocTreeItem* parent = sectBi->biParent;
    int previousEnd = -1;
    if (parent && sectBi->biNumberInParent > 0)
        previousEnd = parent->biChildren[sectBi->biNumberInParent - 1]->biBelowPosition.lpPage;
    // A section that ends on the page where the one before it ends has no page of its own to show
    // a header or footer on.
    if (previousEnd >= 0 && previousEnd >= last && sectBi->biNumberInParent > 0)
        return -1;
    if (which <= DOCinBODY || which > DOCinRIGHT_FOOTER)
    {
        APP_LOG(which);
        return -1;
    }
    int title = sectBi->biSectProperties->spHasTitlePage;
    int facing = dp->dpHasFacingPages;
    int page;
    switch (which)
    {
    case DOCinFIRST_HEADER: case DOCinFIRST_FOOTER:
        if (!title)
            return -1;
        // The first page began with the section before it: the page is given, but *pReached stays
        // 0.
        if (sectBi->biNumberInParent > 0 && previousEnd >= a)
            return a;
        page = a;
        break;
    case DOCinLEFT_HEADER: case DOCinLEFT_FOOTER:
        if (!facing)
            return -1;
        // Left pages have odd numbers. From an even page the next one is the first left page: 4
        // gives 5. From an odd page it is that page, unless the title page takes it: 5 gives 5, or
        // 7 with a title page.
        page = a % 2 == 0 ? a + 1 : title ? a + 2 : a;
        break;
    case DOCinRIGHT_HEADER: case DOCinRIGHT_FOOTER:
        if (!facing)
            return -1;
        // The mirror case, for even numbers: 5 gives 6, and 4 gives 4, or 6 with a title page.
        page = a % 2 == 1 ? a + 1 : title ? a + 2 : a;
        break;
    default:
        if (facing)
            return -1;
        page = title ? a + 1 : a;
        break;
    }
    *pReached = last >= page;
    return page;
}

// A new note is a footnote that is not yet placed on a page or column (-1). The autoNumber flag is
// also its first number, until docRenumberNotes sets the real one.
void noteInit(DocNote* dn, int autoNumber, int sectNr, int paraNr, int stroff)
{
    dn->dnIsEndnote = 0;
    dn->dnReferenced = 0;
    externalItemInit(&dn->dnExternalItem);
    dn->dnNoteNumber = autoNumber;
    dn->dnReferringPage = -1;
    dn->dnReferringColumn = -1;
    dn->dnSectNr = sectNr;
    dn->dnParaNr = paraNr;
    dn->dnStroff = stroff;
    dn->dnExternalItemKind = DOCinFOOTNOTE;
    dn->dnAutoNumber = autoNumber;
}

// The index of the first note at or after the position, which is also where a new note goes in.
// This relies on the list being in order of paragraph, then offset. With notes at offsets 5 and 9
// of paragraph 3, offset 7 gives index 1 and *pFound 0; offset 9 gives 1 and *pFound 1. Past the
// last note it is the list's size.
int docFindNoteIndex(const DocBuffer* bd, int stroff, int paraNr, int* pFound)
{
    *pFound = 0;
    int n = static_cast<int>(bd->bdNotes.size());
    for (int i = 0; i < n; i++)
    {
        const DocNote* dn = &bd->bdNotes[i];
        // A negative paragraph number marks an entry without a place in the body; the searches and
        // the numbering here pass over it.
        if (dn->dnParaNr < 0)
            continue;
        if (dn->dnParaNr > paraNr || (dn->dnParaNr == paraNr && dn->dnStroff >= stroff))
        {
            *pFound = dn->dnParaNr == paraNr && dn->dnStroff == stroff;
            return i;
        }
    }
    return n;
}

// Gives the index of a note and sets *pDn, or gives -1 and leaves *pDn alone. In the body the
// paragraph and offset must match exactly; inside a note the offset is not used, as the whole tree
// belongs to one note. The pointer goes into the note list, so adding or removing notes makes it
// invalid.
int docParagraphNote(DocNote** pDn, DocBuffer* bd, DocTreeItem* paraBi, int stroff)
{
    if (paraBi->biLevel != DOClevPARA)
    {
        APP_LOG(docLevelStr(paraBi->biLevel), docExternalKindStr(paraBi->biInExternalItem));
        return -1;
    }
    if (paraBi->biInExternalItem == DOCinBODY)
    {
        int paraNr = docNumberOfParagraph(paraBi);
        for (size_t i = 0; i < bd->bdNotes.size(); i++)
            if (bd->bdNotes[i].dnParaNr == paraNr && bd->bdNotes[i].dnStroff == stroff)
            {
                *pDn = &bd->bdNotes[i];
                return static_cast<int>(i);
            }
        return -1;
    }
    if (paraBi->biInExternalItem == DOCinFOOTNOTE || paraBi->biInExternalItem == DOCinENDNOTE)
    {
        // Climbs through enclosing sections to the root, since the root holds the scope with the
        // note's index.
        DocTreeItem* noteSectBi = docItemSection(paraBi);
        while (noteSectBi && noteSectBi->biParent)
            noteSectBi = docItemSection(noteSectBi->biParent);
        if (!noteSectBi)
        {
            APP_LOG(noteSectBi);
            return -1;
        }
        int i = noteSectBi->biSectTreeScope.ssNoteIndex;
        if (i < 0 || i >= static_cast<int>(bd->bdNotes.size()))
            return -1;
        *pDn = &bd->bdNotes[i];
        return i;
    }
    return -1;
}

// The first note in list order that passes the filters. A negative page or section number switches
// that filter off, which is how the three functions below share this search.
static int docFirstNote(DocNote** pDn, DocBuffer* bd, int kind, int page, int sectNr)
{
    for (size_t i = 0; i < bd->bdNotes.size(); i++)
    {
        DocNote* dn = &bd->bdNotes[i];
        if (dn->dnParaNr < 0 || dn->dnExternalItemKind != kind)
            continue;
        if (page >= 0 && dn->dnReferringPage != page)
            continue;
        if (sectNr >= 0 && dn->dnSectNr != sectNr)
            continue;
        *pDn = dn;
        return static_cast<int>(i);
    }
    return -1;
}

int docPageFirstNote(DocNote** pDn, DocBuffer* bd, int page, int kind)
{
    return docFirstNote(pDn, bd, kind, page, -1);
}

int docSectFirstNote(DocNote** pDn, DocBuffer* bd, int sectNr, int kind)
{
    return docFirstNote(pDn, bd, kind, -1, sectNr);
}

int docDocumentFirstNote(DocNote** pDn, DocBuffer* bd, int kind)
{
    return docFirstNote(pDn, bd, kind, -1, -1);
}

// Numbers the notes from 0 within each run, with separate counters for footnotes and endnotes.
// *pChanged tells the caller whether the marks in the text have become stale. Restarting on each
// page uses the referring pages, so those must be known from a layout first, and a new layout may
// call for another round.
int docRenumberNotes(int* pChanged, DocBuffer* bd)
{
    const DocumentProperties* dp = &bd->bdProperties;
    int changed = 0;
    int footnote = 0, endnote = 0;
    int prevSect = -1, prevPage = -1;
    for (DocNote& dn : bd->bdNotes)
    {
        if (dn.dnParaNr < 0)
            continue;
        // A note with a mark of its own takes no number and does not advance the counters.
        if (!dn.dnAutoNumber)
        {
            if (dn.dnNoteNumber != 0)
                changed = 1;
            dn.dnNoteNumber = 0;
            continue;
        }
        // Three footnotes on pages 0, 0 and 1, restarted per page, get 0, 1 and 0.
        if ((dp->dpFootnoteRestart == DOCnrPER_SECTION && dn.dnSectNr != prevSect) ||
            (dp->dpFootnoteRestart == DOCnrPER_PAGE && dn.dnReferringPage != prevPage))
            footnote = 0;
        if ((dp->dpEndnoteRestart == DOCnrPER_SECTION && dn.dnSectNr != prevSect) ||
            (dp->dpEndnoteRestart == DOCnrPER_PAGE && dn.dnReferringPage != prevPage))
            endnote = 0;
        int* counter = nullptr;
        if (dn.dnExternalItemKind == DOCinFOOTNOTE)
            counter = &footnote;
        else if (dn.dnExternalItemKind == DOCinENDNOTE)
            counter = &endnote;
        else
            APP_LOG(dn.dnExternalItemKind);
        if (counter)
        {
            if (dn.dnNoteNumber != *counter)
                changed = 1;
            dn.dnNoteNumber = (*counter)++;
        }
        prevSect = dn.dnSectNr;
        prevPage = dn.dnReferringPage;
    }
    *pChanged = changed;
    return 0;
}

// Makes a root section with no parent, which the caller owns. The section properties are copied,
// and the break is set to none because such a tree starts no page. The scope stored in the root is
// what later leads back to the owner.
DocTreeItem* externalItemMake(DocBuffer* bd, const TreeScope* ss, const SectProperties* sp)
{
    (void)bd;
    DocTreeItem* root = new (std::nothrow) DocTreeItem;
    if (!root)
    {
        APP_LOG(root);
        return nullptr;
    }
    docItemInit(root, nullptr, 0, DOClevSECT, ss->ssInExternalItem);
    root->biSectProperties = *sp;
    root->biSectProperties->spBreakKind = DOCsbkNONE;
    root->biSectTreeScope = *ss;
    return root;
}

// Replaces the item's tree by a new one with a single paragraph. For a header or footer, bi must
// lie in the section that is to own it; for the other kinds noteIndex goes into the scope and bi
// may be null.
DocTreeItem* docExternalItemMakeParagraph(DocBuffer* bd, ExternalItem* ei, DocTreeItem* bi,
                                          int textAttrNr, int noteIndex, int kind)
{
    TreeScope ss{kind, -1, -1};
    if (kind >= DOCinSECT_HEADER && kind <= DOCinRIGHT_FOOTER)
    {
        DocTreeItem* bodyBi = bi ? docItemSection(bi) : nullptr;
        if (!bodyBi)
        {
            APP_LOG(bodyBi);
            return nullptr;
        }
        ss.ssSectNr = bodyBi->biNumberInParent;
    }
    else if (kind >= DOCinFOOTNOTE && kind <= DOCinAFTNCN)
        ss.ssNoteIndex = noteIndex;
    else
    {
        int inExtIt = kind;
        APP_LOG(inExtIt);
        return nullptr;
    }
    SectProperties sp;
    sectPropertiesInit(&sp);
    DocTreeItem* root = externalItemMake(bd, &ss, &sp);
    if (!root)
        return nullptr;
    // The old tree is freed once the new root exists, so running out of memory before this point
    // leaves the item as it was. If the paragraph cannot be made afterwards, the item ends up
    // empty.
    externalItemClean(ei);
    ei->eiItem = root;
    ei->eiPageFormattedFor = ei->eiPageSelectedUpon = -1;
    DocTreeItem* paraBi = docAppendParagraph(root, textAttrNr);
    if (!paraBi)
    {
        APP_LOG(paraBi);
        externalItemClean(ei);
        return nullptr;
    }
    return paraBi;
}

int docMakeNoteSeparator(DocBuffer* bd, int kind)
{
    int partKind = DOCkindNOTESEP;
    if (kind == DOCinFTNSEPC || kind == DOCinAFTNSEPC)
        partKind = DOCkindNOTESEPC;
    else if (kind != DOCinFTNSEP && kind != DOCinAFTNSEP)
        APP_LOG(kind);
    ExternalItem* ei = docNoteSeparatorItem(bd, kind);
    if (!ei)
    {
        APP_LOG(kind, ei);
        return -1;
    }
    // A separator that is already there, perhaps one read from the document, is kept.
    if (ei->eiItem)
        return 0;
    TextAttribute ta;
    textAttributeInit(&ta);
    // Sizes are in half points: 24 is 12 points.
    ta.taFontSizeHalfPoints = 24;
    int attr = docTextAttributeNumber(bd, &ta);
    if (attr < 0)
    {
        APP_LOG(attr);
        return -1;
    }
    DocTreeItem* bi = docExternalItemMakeParagraph(bd, ei, nullptr, attr, -1, kind);
    if (!bi)
    {
        APP_LOG(bi);
        return 0;
    }
    // assign(1, ' ') rather than = " ": GCC 12 warns falsely (-Wrestrict) on
    // the inlined copy of a one-character literal here.
    bi->biParaString.assign(1, ' ');
    // The separator is a particule over one blank: a particule needs text to cover, so its length
    // and the string's must agree. The paragraph's own particules are replaced.
    bi->biParaParticules.assign(1, ParaParticule{.tpStroff = 0,
                                                 .tpStrlen = 1,
                                                 .tpKind = partKind,
                                                 .tpObjectNumber = -1,
                                                 .tpTextAttrNr = attr,
                                                 .tpLayoutData = 0});
    return 0;
}
