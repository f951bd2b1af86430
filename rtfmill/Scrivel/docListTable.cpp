// Styles and lists of a document: list definitions, overrides, the numbers
// of list paragraphs and the labels made from a level's text.
#include "Scrivel/docBuf.h"
#include "Scrivel/docTreeDump.h"

#include "Scrivel/docCodepage.h"
#include "appUtil/appLog.h"
#include "appUtil/appUnit.h"

#include <algorithm>
#include <cstdio>

// Turns the list a paragraph names into numbers and label text. A paragraph holds an index into
// bdListOverrides, the override leads to a list, and the two are merged into effective levels
// whose start numbers, styles and text make the label. Number trees, one for each override, take
// the list paragraphs in document order: one set belongs to the body, another is cached for the
// tree last asked about. The trees must be built after the overrides are complete, because they
// are sized by the override table and share its indices. Override 0 means that a paragraph is in
// no list.
void docStyleInit(DocumentStyle* ds)
{
    ds->dsStyleNumber = -1;
    ds->dsLevel = -1;
    ds->dsBasedOn = -1;
    ds->dsNext = -1;
    ds->dsName.clear();
    ds->dsLink = -1;
    ds->dsAdditive = ds->dsAutoUpdate = ds->dsHidden = 0;
    ds->dsLocked = ds->dsSemiHidden = ds->dsPersonal = 0;
    docParaPropertiesInit(&ds->dsParaProperties);
    textAttributeInit(&ds->dsTextAttribute);
    propMaskClear(&ds->dsTextMask);
    propMaskClear(&ds->dsParaMask);
}

// A fresh level counts from 1 in style 0, which is plain decimal. Its text is empty, and
// docListLevelFormatText refuses such a level, so text must be set before a label can be made.
void docListLevelInit(ListLevel* dll)
{
    dll->dllStartAt = 1;
    dll->dllNumberStyle = 0;
    dll->dllJustification = 0;
    dll->dllFollow = 0;
    dll->dllIsLegal = 0;
    dll->dllNoRestart = 0;
    dll->dllPictureNumber = 255;
    dll->dllFBias = 0;
    dll->dllTemplateID = -1;
    dll->dllOld = dll->dllPrev = dll->dllPrevSpace = 0;
    dll->dllIndent = dll->dllSpace = 0;
    dll->dllText.clear();
    dll->dllNumbers.clear();
    dll->dllLeftIndent = 0;
    dll->dllFirstIndent = 0;
    dll->dllTabStops.tslTabStops.clear();
    textAttributeInit(&dll->dllTextAttribute);
    propMaskClear(&dll->dllTextAttributeMask);
}

// A fresh list has no levels, and docListEffectiveLevel fails on it until at least one is added.
void docListInit(DocumentList* dl)
{
    dl->dlListID = -1;
    dl->dlListTemplateID = -1;
    dl->dlListHybrid = 1;
    dl->dlRestartPerSection = 0;
    dl->dlListName.clear();
    dl->dlListStyleID = -1;
    dl->dlListStyleName.clear();
    dl->dlLevels.clear();
}

// List ID -1 marks an override that stands for no list: docListOverrideLookup refuses it. Index -1
// means that the list has not been looked up yet.
void docListOverrideInit(ListOverride* lo)
{
    lo->loListID = -1;
    lo->loListIndex = -1;
    lo->loOverrideCount = 0;
    lo->loLevels.clear();
    // Position -1 means no paragraph yet. The first one raises it to 0, so with start number 5 it
    // is numbered 0 + 5 = 5.
    for (int& p : lo->loPositions)
        p = -1;
}

// Resolves an override number to the override and its list, or gives -1 and leaves both results
// unset. The pointers lead into the document's vectors, so adding an override or a list can leave
// them dangling.
int docListOverrideLookup(ListOverride** plo, DocumentList** pdl, DocBuffer* bd, int ls)
{
    if (ls <= 0 || ls >= static_cast<int>(bd->bdListOverrides.size()))
    {
        APP_LOG(ls, bd->bdListOverrides.size());
        return -1;
    }
    ListOverride* lo = &bd->bdListOverrides[ls];
    if (lo->loListID == -1)
    {
        APP_LOG(ls, lo->loListID);
        return -1;
    }
    // The list is searched by ID once and its index is kept in the override. Code that moves lists
    // within bdLists must reset that index to -1. Where two lists share an ID, the first is taken.
    if (lo->loListIndex < 0)
    {
        for (size_t i = 0; i < bd->bdLists.size(); i++)
            if (bd->bdLists[i].dlListID == lo->loListID)
            {
                lo->loListIndex = static_cast<int>(i);
                break;
            }
        if (lo->loListIndex < 0)
        {
            APP_LOG(lo->loListID);
            return -1;
        }
    }
    *plo = lo;
    *pdl = &bd->bdLists[lo->loListIndex];
    return 0;
}

// Level i of a list as the override makes it, and its start number; NULL
// past the list's levels.
static const ListLevel* docListOverriddenLevel(int* pStart, int i, const DocumentList* dl,
                                               const ListOverride* lo)
{
    // *pStart is left alone here, so callers must not read it after a null result.
    if (i >= static_cast<int>(dl->dlLevels.size()))
        return nullptr;
    const ListLevel* dll = &dl->dlLevels[i];
    int start = dll->dllStartAt;
    if (i < static_cast<int>(lo->loLevels.size()))
    {
        const ListOverrideLevel* lol = &lo->loLevels[i];
        // A start override alone keeps the list's own format: a level starting at 1 with an
        // override of 5 looks the same but begins at 5.
        if (lol->lolOverrideStartAt)
            start = lol->lolLevel.dllStartAt;
        if (lol->lolOverrideFormat)
        {
            // A format override replaces the whole level, its start number included, even where
            // the start flag is not set.
            dll = &lol->lolLevel;
            start = dll->dllStartAt;
        }
    }
    *pStart = start;
    return dll;
}

// Makes the flags that docListNumberParagraph takes. Levels the list does not have get 0, so they
// start again as usual.
void docListNoRestartLevels(int noRestart[DLmaxLEVELS], const DocumentList* dl,
                            const ListOverride* lo)
{
    for (int i = 0; i < DLmaxLEVELS; i++)
    {
        int start;
        const ListLevel* dll = docListOverriddenLevel(&start, i, dl, lo);
        noRestart[i] = dll && dll->dllNoRestart;
    }
}

// Fills the start numbers and styles of all levels, not just ilvl, because a label such as "2.1"
// also shows the levels above. Fails when ilvl is no level of the list.
int docListEffectiveLevel(int startAt[DLmaxLEVELS], int style[DLmaxLEVELS], const ListLevel** level,
                          int ilvl, const DocumentList* dl, const ListOverride* lo)
{
    int count = static_cast<int>(dl->dlLevels.size());
    if (count < 1 || count > DLmaxLEVELS)
    {
        APP_LOG(count);
        return -1;
    }
    const ListLevel* found = nullptr;
    for (int i = 0; i < DLmaxLEVELS; i++)
    {
        // Levels the list lacks keep these defaults, so the arrays can be read at any index below
        // DLmaxLEVELS.
        startAt[i] = 1;
        style[i] = 0;
        int start = 1;
        const ListLevel* dll = docListOverriddenLevel(&start, i, dl, lo);
        if (!dll)
            continue;
        startAt[i] = start;
        style[i] = dll->dllNumberStyle;
        if (i == ilvl)
            found = dll;
    }
    if (!found)
    {
        APP_LOG(ilvl, count);
        return -1;
    }
    *level = found;
    return 0;
}

// Appends to out and does not clear it. When a Roman or letter number cannot be made, out is
// unchanged, since the text is added after the switch.
int docListLevelFormatNumber(std::string& out, int value, int style)
{
    char buf[64];
    switch (style)
    {
    case 0:
        snprintf(buf, sizeof buf, "%d", value);
        break;
    case 1:
    case 2:
        if (formatRoman(buf, sizeof buf - 1, value, style == 1))
            return -1;
        break;
    case 3:
    case 4:
        // Letters have no zero, so 0 is shown as a plus sign instead of failing.
        if (value == 0)
            snprintf(buf, sizeof buf, "+");
        else if (formatBase26(buf, sizeof buf - 1, value, style == 3))
            return -1;
        break;
    case 22:
        // At least two digits: 7 gives "07", 12 stays "12".
        snprintf(buf, sizeof buf, "%02d", value);
        break;
    case 23:
        // A bullet: the middle dot is written and the value plays no part.
        docAppendUtf8(out, 0xB7);
        return 0;
    // The level shows no number; the other characters of its text still appear in the label.
    case 255:
        return 0;
    default:
        // A style not handled above still gives a readable label: 4 becomes "(4)".
        snprintf(buf, sizeof buf, "(%d)", value);
        break;
    }
    out += buf;
    return 0;
}

// Copies the level's text and puts a number at each position listed in dllNumbers. With text {3,
// '(', 0, ')'}, positions {2} and numbers[0] = 4, it copies "(", reads level 0 at position 2,
// writes "4", then copies ")", which gives "(4)".
int docListLevelFormatText(std::string& out, int ilvl, const int numbers[DLmaxLEVELS],
                           const int style[DLmaxLEVELS], const ListLevel* level)
{
    const std::vector<uint32_t>& text = level->dllText;
    if (text.empty())
    {
        APP_LOG(text.size());
        return -1;
    }
    // The first value counts the characters after it.
    size_t end = std::min<size_t>(text[0], text.size() - 1) + 1;
    // Positions count from 1 because entry 0 holds the length. A length larger than the text was
    // cut to what is there, so end stays within the vector.
    size_t at = 1;
    for (unsigned char p : level->dllNumbers)
    {
        // Positions must rise and lie within the text; a repeated one fails because at has already
        // passed it. What was appended before the failure stays in out.
        if (p < at || p >= end)
        {
            APP_LOG(p, at, end);
            return -1;
        }
        for (; at < p; at++)
            docAppendUtf8(out, text[at]);
        uint32_t k = text[p];
        // A label can show its own level and those above it, not a deeper one. This also bounds k
        // before it indexes numbers and style.
        if (k > static_cast<uint32_t>(ilvl))
        {
            APP_LOG(k, ilvl);
            return -1;
        }
        // Legal numbering shows the levels above in Arabic figures.
        int kStyle = level->dllIsLegal && k < static_cast<uint32_t>(ilvl) ? 0 : style[k];
        if (docListLevelFormatNumber(out, numbers[k], kStyle))
        {
            APP_LOG(k);
            return -1;
        }
        at = p + 1;
    }
    for (; at < end; at++)
        docAppendUtf8(out, text[at]);
    return 0;
}

// Moves the override's counters on by one paragraph, so it must be called once for each paragraph,
// in document order. With all starts at 1, paragraphs at levels 0, 1, 1, 0, 1 get 1, 1.1, 1.2, 2
// and 2.1.
int docListNumberParagraph(int numbers[DLmaxLEVELS], ListOverride* lo, const int startAt[DLmaxLEVELS],
                           int ilvl, const int noRestart[DLmaxLEVELS])
{
    if (ilvl < 0 || ilvl >= DLmaxLEVELS)
    {
        APP_LOG(ilvl);
        return -1;
    }
    // A paragraph follows its siblings at its level; the levels above it
    // that have no paragraph yet stand at their first number, and the
    // levels below it start again, unless they count on.
    for (int k = 0; k < DLmaxLEVELS; k++)
    {
        // A level skipped this way counts as used: if a list opens at level 1, the next paragraph
        // at level 0 moves from position 0 to 1 and is numbered 2.
        if (k < ilvl && lo->loPositions[k] < 0)
            lo->loPositions[k] = 0;
        else if (k == ilvl)
            lo->loPositions[k]++;
        else if (k > ilvl && !(noRestart && noRestart[k]))
            lo->loPositions[k] = -1;
        // Positions count from 0 and the start number is added here. Deeper levels report their
        // start number whatever their position is.
        numbers[k] = k <= ilvl ? lo->loPositions[k] + startAt[k] : startAt[k];
    }
    return 0;
}

// Paragraphs reach a list through an override, so a list that has none gets one. Existing
// overrides keep their index, because additions go to the end.
int docCompleteListOverrides(DocBuffer* bd)
{
    for (size_t i = 0; i < bd->bdLists.size(); i++)
    {
        int used = 0;
        for (const ListOverride& lo : bd->bdListOverrides)
            if (lo.loListID != -1 && lo.loListID == bd->bdLists[i].dlListID)
                used = 1;
        if (used)
            continue;
        if (bd->bdListOverrides.size() >= DOC_MAX_LISTS)
        {
            // No paragraph can name an override past the table's end anyway.
            APP_LOG(bd->bdListOverrides.size(), DOC_MAX_LISTS);
            return 0;
        }
        ListOverride lo;
        docListOverrideInit(&lo);
        lo.loListID = bd->bdLists[i].dlListID;
        lo.loListIndex = static_cast<int>(i);
        // Index 0 means no list, so an empty table first gets an unused entry and the first real
        // override lands at 1.
        if (bd->bdListOverrides.empty())
        {
            ListOverride unused;
            docListOverrideInit(&unused);
            bd->bdListOverrides.push_back(unused);
        }
        bd->bdListOverrides.push_back(lo);
    }
    return 0;
}

// As the lookup above, with the override's number tree as well. It fails for an override added
// after the trees were built, because the trees are then fewer than the overrides.
int docListOverrideLookup(ListOverride** plo, ListNumberTreeNode** pTree, DocumentList** pdl,
                          DocBuffer* bd, int ls)
{
    if (ls < 0 || ls >= static_cast<int>(bd->bdListNumberTrees.size()))
    {
        APP_LOG(ls, bd->bdListOverrides.size(), bd->bdListNumberTrees.size());
        return -1;
    }
    if (docListOverrideLookup(plo, pdl, bd, ls))
        return -1;
    *pTree = &bd->bdListNumberTrees[ls];
    return 0;
}

// Enters the list paragraphs under an item into the trees in document order;
// *pParaNr counts the paragraphs passed; numbers, when given, gets each list
// paragraph's number.
static int docListEnterParagraphs(std::vector<ListNumberTreeNode>* trees,
                                  std::unordered_map<const DocTreeItem*, int>* numbers,
                                  DocBuffer* bd, const DocTreeItem* bi, int* pParaNr)
{
    // Children are visited in order and share one counter, which makes the numbers follow the
    // document.
    if (bi->biLevel != DOClevPARA)
    {
        for (const DocTreeItem* child : bi->biChildren)
            if (docListEnterParagraphs(trees, numbers, bd, child, pParaNr))
                return -1;
        return 0;
    }
    // Paragraphs outside lists are counted too, and the first is 1. closeObjects counts the same
    // way when it takes paragraphs out of the trees, so the two must stay in step.
    int paraNr = ++*pParaNr;
    const ParaProperties* pp = &bi->biParaProperties;
    ListOverride* lo;
    DocumentList* dl;
    if (pp->ppListOverride <= 0 || pp->ppListOverride >= static_cast<int>(trees->size()))
        return 0;
    // A paragraph that names a list the document lacks is in no tree.
    if (docListOverrideLookup(&lo, &dl, bd, pp->ppListOverride))
        return 0;
    // A level out of range is entered at the nearest valid one, so the paragraph still takes part
    // in the numbering.
    int ilvl = std::min(std::max(pp->ppListLevel, 0), DLmaxLEVELS - 1);
    if (docListNumberTreeInsertParagraph(&(*trees)[pp->ppListOverride], ilvl, paraNr))
        return -1;
    if (numbers)
    {
        try
        {
            (*numbers)[bi] = paraNr;
        }
        catch (const std::bad_alloc&)
        {
            APP_LOG(paraNr);
            return -1;
        }
    }
    return 0;
}

// One empty number tree per override, and the list paragraphs under root.
static int docListMakeNumberTrees(std::vector<ListNumberTreeNode>* trees,
                                  std::unordered_map<const DocTreeItem*, int>* numbers,
                                  DocBuffer* bd, const DocTreeItem* root)
{
    // The old trees go first, so after a failure the caller is left with empty or partly filled
    // trees, not the former ones.
    docListNumberTreeFree(trees);
    if (numbers)
        numbers->clear();
    if (!bd->bdListOverrides.empty() &&
        docListNumberTreeGrow(trees, static_cast<int>(bd->bdListOverrides.size())))
        return -1;
    int paraNr = 0;
    return docListEnterParagraphs(trees, numbers, bd, root, &paraNr);
}

// docListRestartWhereLabelsSay adds overrides and moves paragraphs to them, so it has to run
// before this; trees built earlier would not match.
int docListNumberTreesFromBody(DocBuffer* bd)
{
    return docListMakeNumberTrees(&bd->bdListNumberTrees, nullptr, bd, &bd->bdItem);
}

// Gives the trees and paragraph number for a paragraph in whatever tree it stands. One root is
// cached at a time, and changes within that tree are not noticed: call docListForgetTreeNumbers
// after them.
int docListNumberTreesOfTree(std::vector<ListNumberTreeNode>** pTrees, int* pParaNr,
                             DocBuffer* bd, const DocTreeItem* paraBi)
{
    const DocTreeItem* root = paraBi;
    while (root->biParent)
        root = root->biParent;
    if (bd->bdLabelTreeRoot != root)
    {
        // Cleared before the rebuild, so that half-made trees are not taken for a valid cache if
        // it fails.
        bd->bdLabelTreeRoot = nullptr;
        if (docListMakeNumberTrees(&bd->bdLabelNumberTrees, &bd->bdLabelParagraphNumbers, bd,
                                   root))
        {
            docListForgetTreeNumbers(bd);
            return -1;
        }
        bd->bdLabelTreeRoot = root;
    }
    auto found = bd->bdLabelParagraphNumbers.find(paraBi);
    // The paragraph is in no list, or in one the document lacks, so it was not entered.
    if (found == bd->bdLabelParagraphNumbers.end())
    {
        APP_LOG(docExternalKindStr(paraBi->biInExternalItem),
                paraBi->biParaProperties.ppListOverride);
        return -1;
    }
    *pTrees = &bd->bdLabelNumberTrees;
    *pParaNr = found->second;
    return 0;
}

// The cache is recognised by the root's address alone. Without this call, a new tree at the
// address of a freed one would get the old numbers.
void docListForgetTreeNumbers(DocBuffer* bd)
{
    bd->bdLabelTreeRoot = nullptr;
    docListNumberTreeFree(&bd->bdLabelNumberTrees);
    bd->bdLabelParagraphNumbers.clear();
}

// Adds the level's tab stops to the paragraph and returns 1 if one was added, else 0. The loop
// works on copies, so marking a stop as coming from the list leaves the level unchanged.
int docListLevelAddTabStops(const ListLevel* dll, ParaProperties* pp)
{
    int changed = 0;
    std::vector<TabStop>& own = pp->ppTabStopList.tslTabStops;
    for (TabStop ts : dll->dllTabStops.tslTabStops)
    {
        // An equal stop is not added again, so applying a level twice changes nothing the second
        // time, and a stop of the paragraph's own keeps its mark.
        bool same = false;
        for (const TabStop& o : own)
            same = same || (o.tsTwips == ts.tsTwips && o.tsAlignment == ts.tsAlignment &&
                            o.tsLeader == ts.tsLeader);
        if (same)
            continue;
        ts.tsFromList = 1;
        // A paragraph with all the stops it may hold keeps them.
        if (tabStopListInsert(&pp->ppTabStopList, &ts) == 0)
            changed = 1;
    }
    return changed;
}

int docListLevelToParaProperties(const ListLevel* dll, ParaProperties* pp, int* pChanged)
{
    // Compared before the assignments below, after which the indents would be equal in any case.
    int changed = pp->ppLeftIndentTwips != dll->dllLeftIndent ||
                  pp->ppFirstIndentTwips != dll->dllFirstIndent;
    pp->ppLeftIndentTwips = dll->dllLeftIndent;
    pp->ppFirstIndentTwips = dll->dllFirstIndent;
    // The call stands left of the ||: the other way round, changed indents would skip adding the
    // tab stops.
    changed = docListLevelAddTabStops(dll, pp) || changed;
    if (pChanged)
        *pChanged = changed;
    return 0;
}

// A paragraph whose list or level cannot be found keeps its own indents. That is logged but still
// gives 0, so one bad reference does not stop the caller.
int docParaApplyListLevel(DocTreeItem* paraBi, DocBuffer* bd)
{
    ParaProperties* pp = &paraBi->biParaProperties;
    ListOverride* lo;
    DocumentList* dl;
    const ListLevel* dll;
    int startAt[DLmaxLEVELS], style[DLmaxLEVELS];
    if (docListOverrideLookup(&lo, &dl, bd, pp->ppListOverride) ||
        docListEffectiveLevel(startAt, style, &dll, pp->ppListLevel, dl, lo))
    {
        APP_LOG(pp->ppListOverride, pp->ppListLevel);
        return 0;
    }
    return docListLevelToParaProperties(dll, pp, nullptr);
}

int docRemoveParagraphFromList(DocTreeItem* paraBi, DocBuffer* bd)
{
    ParaProperties* pp = &paraBi->biParaProperties;
    int ret = 0;
    // bdListNumberTrees holds body paragraphs alone; for paragraphs elsewhere just the properties
    // are cleared.
    if (paraBi->biInExternalItem == DOCinBODY)
    {
        int paraNr = docNumberOfParagraph(paraBi);
        if (pp->ppListOverride < 0 ||
            pp->ppListOverride >= static_cast<int>(bd->bdListNumberTrees.size()))
        {
            APP_LOG(paraNr, pp->ppListOverride, bd->bdListNumberTrees.size());
            ret = -1;
        }
        else if (docListNumberTreeRemoveParagraph(&bd->bdListNumberTrees[pp->ppListOverride],
                                                  paraNr))
        {
            APP_LOG(paraNr);
            ret = -1;
        }
    }
    // Cleared even after a failure, so the paragraph leaves the list in any case. The tree was
    // chosen by the override, so this has to come last.
    pp->ppListOverride = 0;
    pp->ppListLevel = 0;
    return ret;
}

// Makes the label with its separator, from the styles of docListEffectiveLevel and the numbers of
// docListNumberParagraph. Earlier content of out is replaced.
int docListtextString(std::string& out, const int style[DLmaxLEVELS],
                      const int numbers[DLmaxLEVELS], const ListLevel* level, int ilvl)
{
    out.clear();
    if (docListLevelFormatText(out, ilvl, numbers, style, level))
    {
        APP_LOG(ilvl);
        return -1;
    }
    // Follow values 0 and 1 both become one space, so "3." gives "3. "; with another value the
    // label ends without one.
    if (level->dllFollow == 0 || level->dllFollow == 1)
        out += ' ';
    return 0;
}
