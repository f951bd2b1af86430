// Recalculating field results.
#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docTreeDump.h"

#include "Scrivel/docShape.h"

#include "Scrivel/docFieldKind.h"
#include "Scrivel/docPageField.h"
#include "appUtil/appLog.h"
#include "appUtil/appUnit.h"

#include <cstdlib>

#include <cstring>
#include <ctime>
#include <new>
#include <vector>

// Computes the text of fields and writes it into the paragraphs that hold them. A walk over a tree
// finds field starts, picks the kinds whose table entry matches the mask and calls their handler,
// which makes the new text, compares it with the old and replaces the result between the field's
// start and end. A replacement moves note offsets and particules, and drops the paragraph's lines.
// The functions that make a text give 1 for a new text, 0 to keep the old one and -1 on failure.
// Page numbers count from 0 inside.
static int docFormatNumber(std::string& out, int n, int style)
{
    char scratch[64];
    switch (style)
    {
    // Letters: 1 gives lower case, 2 upper case. A number that cannot be written so is a failure;
    // there is no fallback to digits as for Roman numerals.
    case 1: case 2:
        if (formatBase26(scratch, sizeof scratch, n, style == 2))
        {
            APP_LOG(n);
            return -1;
        }
        break;
    case 3: case 4:
        // Roman numerals have no 0, no negative numbers and no very large
        // ones: those are written in digits.
        if (formatRoman(scratch, sizeof scratch, n, style == 4))
            snprintf(scratch, sizeof scratch, "%d", n);
        break;
    case 0:
        snprintf(scratch, sizeof scratch, "%d", n);
        break;
    // An unknown style still gives a readable number: 7 becomes (7).
    default:
        APP_LOG(style);
        snprintf(scratch, sizeof scratch, "(%d)", n);
        break;
    }
    out = scratch;
    return 0;
}

// Turns a note's number, counted from 0, into its mark. The start value counts when the numbering
// is continuous: note 2 with start 5 gives 2 + 5 - 1, then + 1, so 7. With a restart per page or
// section the start value is not used, and note 2 gives 3.
int docFormatNoteNumber(std::string& out, const DocumentProperties* dp, int noteNumber, int kind)
{
    int start, restart, style;
    if (kind == DOCinFOOTNOTE)
    {
        start = dp->dpFootnoteStart;
        restart = dp->dpFootnoteRestart;
        style = dp->dpFootnoteNumberStyle;
    }
    else if (kind == DOCinENDNOTE)
    {
        start = dp->dpEndnoteStart;
        restart = dp->dpEndnoteRestart;
        style = dp->dpEndnoteNumberStyle;
    }
    else
        return -1;
    int n = noteNumber;
    if (restart == DOCnrCONTINUOUS)
        n += start - 1;
    return docFormatNumber(out, n + 1, style);
}

// The number shown on a page, in the style of the section given. The style is taken from that
// section even when an earlier one sets the count.
int docFormatPageNumber(std::string& out, const DocBuffer* bd, const DocTreeItem* sectBi, int page)
{
    const DocumentProperties* dp = &bd->bdProperties;
    const SectProperties* sp = sectBi->biSectProperties.get();
    // Pages count on from the nearest section at or before this one that
    // restarts the numbering, else from the document's start.
    int n = dp->dpStartPageNumber + page;
    const DocTreeItem* parent = sectBi->biParent;
    for (int i = sectBi->biNumberInParent; parent && i >= 0; i--)
    {
        if (i >= static_cast<int>(parent->biChildren.size()))
        {
            APP_LOG(i, parent->biChildren.size());
            break;
        }
        const DocTreeItem* from = parent->biChildren[i];
        if (from->biSectProperties->spRestartPageNumbers)
        {
            // A section that starts on page 4 and restarts at 1 shows 1 + 6 - 4 = 3 on page 6.
            n = from->biSectProperties->spStartPageNumber + page - from->biTopPosition.lpPage;
            break;
        }
    }
    // Page number styles: decimal, upper and lower Roman, upper and lower letters.
    static const int styles[] = {0, 4, 3, 2, 1};
    // The table turns the section's style into the numbering of docFormatNumber; a value outside
    // it falls back to decimal.
    int style = sp->spPageNumberStyle >= 0 && sp->spPageNumberStyle <= 4 ? styles[sp->spPageNumberStyle] : 0;
    return docFormatNumber(out, n, style);
}

// The instruction's words after the first: quoted ones without their quotes.
static std::vector<std::string> docFieldArguments(const std::string& instruction)
{
    // For DATE \@ "d MMM yyyy" the result is two words: \@ and d MMM yyyy. Blanks inside quotes
    // stay, so a picture comes out as one word.
    std::vector<std::string> words;
    size_t i = 0;
    int first = 1;
    while (i < instruction.size())
    {
        while (i < instruction.size() && (instruction[i] == ' ' || instruction[i] == '\t'))
            i++;
        if (i >= instruction.size())
            break;
        std::string w;
        if (instruction[i] == '"')
        {
            // A quote that is never closed takes the rest of the instruction.
            size_t e = instruction.find('"', i + 1);
            w = instruction.substr(i + 1, e == std::string::npos ? std::string::npos : e - i - 1);
            i = e == std::string::npos ? instruction.size() : e + 1;
        }
        else
        {
            size_t e = instruction.find_first_of(" \t", i);
            w = instruction.substr(i, e == std::string::npos ? std::string::npos : e - i);
            i = e == std::string::npos ? instruction.size() : e;
        }
        // The first word names the field's kind, which the caller knows already.
        if (!first)
            words.push_back(w);
        first = 0;
    }
    return words;
}

// Gives 1 with the text in out, 0 when the field should keep the result it has, and -1 on failure.
// The page is negative when no page is known; a PAGE field then keeps its result.
int docFieldResultString(std::string& out, DocBuffer* bd, const DocTreeItem* paraBi,
                         const DocField* df, int page)
{
    const DocumentProperties* dp = &bd->bdProperties;
    std::vector<std::string> args = docFieldArguments(df->dfInstruction);
    switch (df->dfKind)
    {
    case DOCfkPAGE:
    {
        const DocTreeItem* sectBi = docItemSection(const_cast<DocTreeItem*>(paraBi));
        // A header's tree may be shown by a later section than the one that owns it. While it is
        // computed for a page, docRecalculateTreeFieldsFor names the section that shows it, and
        // that section's numbering counts.
        if (sectBi && sectBi->biSectHeaderFooterUseForSectBi)
            sectBi = sectBi->biSectHeaderFooterUseForSectBi;
        // Otherwise the scope of the tree gives the body section by number. A number outside the
        // body leaves no section, and the field keeps its result.
        if (sectBi && sectBi->biInExternalItem != DOCinBODY)
        {
            int n = sectBi->biSectTreeScope.ssSectNr;
            sectBi = n >= 0 && n < static_cast<int>(bd->bdItem.biChildren.size())
                         ? bd->bdItem.biChildren[n] : nullptr;
        }
        if (!sectBi || page < 0)
            return 0;
        return docFormatPageNumber(out, bd, sectBi, page) ? -1 : 1;
    }
    case DOCfkNUMPAGES:
        // The last page's number counts from 0: a document that ends on page 4 has 5 pages.
        out = std::to_string(bd->bdItem.biBelowPosition.lpPage + 1);
        return 1;
    case DOCfkSECTION:
        return docSectionFieldString(out, paraBi);
    case DOCfkCREATEDATE: case DOCfkSAVEDATE: case DOCfkPRINTDATE: case DOCfkDATE:
    case DOCfkTIME:
    {
        std::string picture;
        // The date picture is the word after \@. Stepping over it keeps it from being read as a
        // switch itself, and the last \@ wins.
        for (size_t i = 0; i < args.size(); i++)
            if (args[i] == "\\@" && i + 1 < args.size())
                picture = args[++i];
        struct tm now;
        const struct tm* tm = df->dfKind == DOCfkCREATEDATE ? &dp->dpCreateTime
                              : df->dfKind == DOCfkSAVEDATE ? &dp->dpRevisionTime
                              : df->dfKind == DOCfkPRINTDATE ? &dp->dpPrintTime : nullptr;
        // DATE and TIME have no stored time and take the present local time.
        if (!tm)
        {
            time_t t = time(nullptr);
            localtime_r(&t, &now);
            tm = &now;
        }
        // A day of 0 marks a date that was never set, as the days of a month start at 1. Without a
        // date or a picture the old result stays.
        if (tm->tm_mday == 0 || picture.empty())
            return 0;
        if (picture.size() > 50)
        {
            APP_LOG(picture.size());
            return 0;
        }
        char scratch[200];
        if (appFormatDateTime(scratch, sizeof scratch, tm, picture.c_str()) < 0)
            return 0;
        out = scratch;
        return 1;
    }
    case DOCfkAUTHOR: out = dp->dpAuthor; return 1;
    case DOCfkCOMMENTS: case DOCfkDOCCOMM: out = dp->dpComment; return 1;
    case DOCfkKEYWORDS: out = dp->dpKeywords; return 1;
    case DOCfkSUBJECT: out = dp->dpSubject; return 1;
    case DOCfkTITLE: out = dp->dpTitle; return 1;
    case DOCfkFILENAME:
    {
        int full = 0;
        // With \p the whole path is shown, otherwise the part after the last slash.
        for (const std::string& a : args)
            full |= a == "\\p";
        size_t slash = dp->dpFileName.rfind('/');
        out = full || slash == std::string::npos ? dp->dpFileName : dp->dpFileName.substr(slash + 1);
        return 1;
    }
    case DOCfkREF:
        return docRefFieldString(out, bd, df);
    case DOCfkPAGEREF:
        return docPagerefFieldString(out, bd, df);
    case DOCfkSECTIONPAGES:
        return docSectionPagesFieldString(out, paraBi);
    default:
        return 0;
    }
}

// Replaces all that stands between a field's start and end by one run of plain text, or by nothing
// when the text is empty. The string, the note offsets and the particule offsets must move
// together, so a caller must not stop between them. Particules inside the old result, those of
// nested fields too, are removed. Pointers into the particules are not valid afterwards; the index
// of the field's start is.
int docFieldReplaceContents(DocBuffer* bd, DocTreeItem* paraBi, int flsIndex,
                            const std::string& text)
{
    std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    if (flsIndex < 0 || flsIndex >= static_cast<int>(parts.size()) ||
        parts[flsIndex].tpKind != DOCkindFIELDSTART)
    {
        APP_LOG(flsIndex);
        return -1;
    }
    int field = parts[flsIndex].tpObjectNumber;
    // The end must carry the same field number, so that the end of a nested field is passed over.
    int fle = flsIndex + 1;
    while (fle < static_cast<int>(parts.size()) &&
           !(parts[fle].tpKind == DOCkindFIELDEND && parts[fle].tpObjectNumber == field))
        fle++;
    if (fle >= static_cast<int>(parts.size()))
    {
        APP_LOG(field);
        return -1;
    }
    int from = parts[flsIndex].tpStroff;
    int upto = parts[fle].tpStroff;
    // The new text takes the look of the old result's first particule, or that of the field start
    // when there was no result.
    int attr = fle > flsIndex + 1 ? parts[flsIndex + 1].tpTextAttrNr : parts[flsIndex].tpTextAttrNr;
    int shift = 0;
    // The shift is the change in length: 12 replaced by 105 gives 1, and later offsets go up by 1.
    if (docParaStringReplace(&shift, paraBi, from, upto, text.data(), static_cast<int>(text.size())))
        return -1;
    // Notes are referred to by offset: those after the result move with it,
    // but a note mark refers to its own note by its start.
    if (shift != 0 && !bd->bdNotes.empty() && paraBi->biInExternalItem == DOCinBODY)
    {
        int paraNr = docNumberOfParagraph(paraBi);
        // A mark with an empty result has its start and end at one offset, so the search from the
        // end finds the mark's own note. Moving that note would part it from its field start.
        int isMark = bd->bdFields[field].dfKind == DOCfkCHFTN;
        int found = 0;
        for (size_t i = docFindNoteIndex(bd, upto, paraNr, &found); i < bd->bdNotes.size(); i++)
        {
            DocNote& dn = bd->bdNotes[i];
            // The notes are in paragraph order, so nothing after this belongs to the paragraph.
            if (dn.dnParaNr > paraNr)
                break;
            if (dn.dnParaNr == paraNr && !(isMark && dn.dnStroff == from))
                dn.dnStroff += shift;
        }
    }
    // The start and end stay; after this the end stands right behind the start.
    parts.erase(parts.begin() + flsIndex + 1, parts.begin() + fle);
    fle = flsIndex + 1;
    if (!text.empty() &&
        !docInsertParticule(paraBi, fle, from, static_cast<int>(text.size()), DOCkindTEXT, attr))
        return -1;
    if (!text.empty())
        fle++;
    // The shift begins at the field's end. The new run is left out, since it was made with its
    // final offset.
    docShiftParticuleOffsets(bd, paraBi, fle, static_cast<int>(parts.size()), shift);
    return 0;
}

// The label of a body list paragraph from its place in its list's number
// tree: 1 with the text and what follows the number (0 a tab, 1 a blank, 2
// nothing), 0 when the paragraph keeps the label it has, -1 on failure.
static int docListtextResult(std::string& out, int* pFollow, const ListLevel** pLevel,
                             DocBuffer* bd, const DocTreeItem* paraBi)
{
    const ParaProperties* pp = &paraBi->biParaProperties;
    // Override 0 or less means that the paragraph is in no list.
    if (pp->ppListOverride <= 0)
    {
        APP_LOG(pp->ppListOverride);
        return 0;
    }
    ListOverride* lo;
    ListNumberTreeNode* tree;
    DocumentList* dl;
    const ListLevel* level;
    int startAt[DLmaxLEVELS], style[DLmaxLEVELS], numbers[DLmaxLEVELS];
    int ilvl = pp->ppListLevel;
    int paraNr = -1;
    if (docListOverrideLookup(&lo, &tree, &dl, bd, pp->ppListOverride))
    {
        APP_LOG(pp->ppListOverride, ilvl);
        return 0;
    }
    // In the body the paragraph's number comes from counts kept for the tree, and the number tree
    // found above is used as it is.
    if (paraBi->biInExternalItem == DOCinBODY)
        paraNr = docParagraphNumberFromCounts(paraBi);
    else
    {
        // Another tree numbers its lists in number trees of its own.
        std::vector<ListNumberTreeNode>* trees;
        if (docListNumberTreesOfTree(&trees, &paraNr, bd, paraBi))
            return 0;
        // The trees are indexed by override number, so the number must lie within them.
        if (pp->ppListOverride >= static_cast<int>(trees->size()))
            return 0;
        tree = &(*trees)[pp->ppListOverride];
    }
    int noRestart[DLmaxLEVELS];
    docListNoRestartLevels(noRestart, dl, lo);
    // The order matters: the effective level fills the start values and styles, then the plain
    // numbers are read, and the running numbers work on that same array, minding the levels that
    // do not restart.
    if (docListEffectiveLevel(startAt, style, &level, ilvl, dl, lo) ||
        docListNumberTreeGetNumbers(numbers, tree, ilvl, paraNr) ||
        docListNumberTreeRunningNumbers(numbers, tree, ilvl, paraNr, noRestart))
    {
        APP_LOG(pp->ppListOverride, ilvl);
        return 0;
    }
    // The tree holds counts, and the start value is added at each level: count 2 in a level that
    // starts at 5 shows 7.
    for (int i = 0; i < DLmaxLEVELS; i++)
        numbers[i] += startAt[i];
    if (docListtextString(out, style, numbers, level, ilvl))
    {
        APP_LOG(ilvl);
        return 0;
    }
    *pFollow = level->dllFollow;
    *pLevel = level;
    return 1;
}

// The mark of the note a note-mark field stands for: in the body the note
// referred to where the field starts, in a note its own.
int docNoteMarkText(std::string& out, DocBuffer* bd, DocTreeItem* paraBi, int flsStroff)
{
    if (paraBi->biInExternalItem != DOCinBODY && paraBi->biInExternalItem != DOCinFOOTNOTE &&
        paraBi->biInExternalItem != DOCinENDNOTE)
    {
        APP_LOG(docExternalKindStr(paraBi->biInExternalItem));
        return 0;
    }
    DocNote* dn = nullptr;
    // In the body flsStroff must be the offset stored in the note, which is why
    // docFieldReplaceContents keeps a mark's own note at its field start.
    if (docParagraphNote(&dn, bd, paraBi, flsStroff) < 0)
    {
        APP_LOG(flsStroff);
        return 0;
    }
    if (docFormatNoteNumber(out, &bd->bdProperties, dn->dnNoteNumber, dn->dnExternalItemKind))
    {
        APP_LOG(dn->dnExternalItemKind);
        return 0;
    }
    return 1;
}

// The particules of a field's result: from the first after its start up to
// its end.
static void docResultParticules(int* pFirst, int* pPast, const DocTreeItem* paraBi, int fls)
{
    const std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    int field = parts[fls].tpObjectNumber;
    // When the field has no end in this paragraph, *pPast is the number of particules. A caller
    // that reads the end particule must check for that first.
    int fle = fls + 1;
    while (fle < static_cast<int>(parts.size()) &&
           !(parts[fle].tpKind == DOCkindFIELDEND && parts[fle].tpObjectNumber == field))
        fle++;
    *pFirst = fls + 1;
    *pPast = fle;
}

// The label takes the look its level gives the number; the tab or blank
// after it is never underlined or struck through.
static int docListtextAttributes(DocBuffer* bd, DocTreeItem* paraBi, int fls,
                                 const ListLevel* level)
{
    // A level that sets no attributes leaves the label as it is.
    if (propMaskIsEmpty(&level->dllTextAttributeMask))
        return 0;
    int first, past;
    docResultParticules(&first, &past, paraBi, fls);
    std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    // A label of "1. " is one run of 3: it is cut to 2, and a run of 1 is put in behind it for the
    // blank. A run of a single character needs no cut.
    if (level->dllFollow == 1 && past > first && parts[past - 1].tpKind == DOCkindTEXT &&
        parts[past - 1].tpStrlen > 1)
    {
        // The blank becomes a run of its own.
        ParaParticule* run = &parts[past - 1];
        run->tpStrlen--;
        if (!docInsertParticule(paraBi, past, run->tpStroff + run->tpStrlen, 1, DOCkindTEXT,
                                run->tpTextAttrNr))
            return -1;
        past++;
    }
    // The index of the tab or blank after the number; it equals past when nothing follows, and the
    // second change of attributes then covers an empty range.
    int separator = past;
    if (past > first && (parts[past - 1].tpKind == DOCkindTAB ||
                         (level->dllFollow == 1 && parts[past - 1].tpStrlen == 1 &&
                          paraBi->biParaString[parts[past - 1].tpStroff] == ' ')))
        separator = past - 1;
    if (docChangeParticuleAttributes(nullptr, bd, paraBi, first, separator,
                                     &level->dllTextAttribute, &level->dllTextAttributeMask))
        return -1;
    // The separator gets the level's attributes less these two, so that it still has the number's
    // font and size.
    PropertyMask mask = level->dllTextAttributeMask;
    PropertyMask without;
    propMaskClear(&without);
    for (int prop = 0; prop < TAprop_COUNT; prop++)
        if (propMaskIsSet(&mask, prop) && prop != TAprop_TEXTUNDERLINED &&
            prop != TAprop_STRIKETHROUGH)
            propMaskAdd(&without, prop);
    return docChangeParticuleAttributes(nullptr, bd, paraBi, separator, past,
                                        &level->dllTextAttribute, &without);
}

// A label followed by a tab ends in a tab run of its own.
static int docListtextTab(DocTreeItem* paraBi, int fls)
{
    // The label's text has its tab as the last character, so the string stays as it is: "1." and a
    // tab, one run of 3, becomes a text run of 2 and a tab run of 1. This counts on the result
    // being a single run, as docFieldReplaceContents leaves it.
    ParaParticule* run = &paraBi->biParaParticules[fls + 1];
    run->tpStrlen--;
    int attr = run->tpTextAttrNr;
    int at = run->tpStroff + run->tpStrlen;
    int tab = fls + 2;
    // A label that is a tab and nothing else would leave an empty text run, so that run goes. Its
    // attribute and offset were read before, as the pointer does not survive the erase.
    if (run->tpStrlen == 0)
    {
        paraBi->biParaParticules.erase(paraBi->biParaParticules.begin() + fls + 1);
        tab = fls + 1;
    }
    ParaParticule* tabTp = docInsertParticule(paraBi, tab, at, 1, DOCkindTAB, attr);
    if (!tabTp)
        return -1;
    tabTp->tpObjectNumber = -1;
    return 0;
}

// The result of a symbol field shows in the font and size it names.
static int docSymbolResultAttributes(DocBuffer* bd, DocTreeItem* paraBi, int fls,
                                     const DocField* df)
{
    // Parameters that cannot be read are no failure: the result keeps the look it has.
    SymbolFieldParameters sfp;
    if (docSymbolFieldParameters(&sfp, df))
        return 0;
    TextAttribute ta;
    textAttributeInit(&ta);
    PropertyMask mask;
    propMaskClear(&mask);
    if (!sfp.sfpFontName.empty())
    {
        // The font joins the document's font list if it is new there. Its number must fit the
        // attribute's short field, hence the limit.
        int font = docFontListFindOrAdd(&bd->bdProperties.dpFontList, sfp.sfpFontName.c_str(),
                                        FONTcharsetDEFAULT);
        if (font < 0 || font > TA_MAX_PROPERTY_VALUE)
        {
            APP_LOG(font);
            return -1;
        }
        ta.taFontNumber = static_cast<short>(font);
        propMaskAdd(&mask, TAprop_FONT_NUMBER);
    }
    if (!sfp.sfpSize.empty())
    {
        long points = strtol(sfp.sfpSize.c_str(), nullptr, 10);
        // Half the largest value is the limit because the size is stored doubled: 10 points become
        // 20. Text that is no number gives 0 and leaves the size alone.
        if (points > 0 && points <= TA_MAX_PROPERTY_VALUE / 2)
        {
            ta.taFontSizeHalfPoints = static_cast<short>(2 * points);
            propMaskAdd(&mask, TAprop_FONTSIZE);
        }
    }
    if (propMaskIsEmpty(&mask))
        return 0;
    int first, past;
    docResultParticules(&first, &past, paraBi, fls);
    return docChangeParticuleAttributes(nullptr, bd, paraBi, first, past, &ta, &mask);
}

// Computes one field and replaces its result if it differs. The field must have its end in this
// paragraph, as the old text is cut out between the two offsets; docRecalculateParagraph checks
// this. *pChanged is set on a change and is never cleared here.
int docFieldCalculateTextParticules(int* pChanged, DocBuffer* bd, DocTreeItem* paraBi, int fls,
                                    DocField* df, int page)
{
    int first, fle;
    docResultParticules(&first, &fle, paraBi, fls);
    const std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    std::string text;
    int follow = -1;
    const ListLevel* level = nullptr;
    int res;
    switch (df->dfKind)
    {
    case DOCfkLISTTEXT:
        res = docListtextResult(text, &follow, &level, bd, paraBi);
        break;
    case DOCfkCHFTN:
        res = docNoteMarkText(text, bd, paraBi, parts[fls].tpStroff);
        break;
    case DOCfkSYMBOL:
        res = docSymbolFieldString(text, bd, df);
        break;
    default:
        res = docFieldResultString(text, bd, paraBi, df, page);
        break;
    }
    // 0 goes back as success with nothing changed, -1 as a failure.
    if (res <= 0)
        return res;
    // Unchanged results are left alone.
    std::string old =
        paraBi->biParaString.substr(parts[fls].tpStroff, parts[fle].tpStroff - parts[fls].tpStroff);
    // This also saves a new layout: a field that comes out the same does not drop the paragraph's
    // lines. The look is not set again either.
    if (old == text)
        return 0;
    if (docFieldReplaceContents(bd, paraBi, fls, text))
        return -1;
    *pChanged = 1;
    // An empty result has no particule to give a look to.
    if (text.empty())
        return 0;
    switch (df->dfKind)
    {
    case DOCfkLISTTEXT:
        // The tab is split off first, because docListtextAttributes looks for a tab particule to
        // tell the number from what follows it.
        if (follow == 0 && docListtextTab(paraBi, fls))
            return -1;
        return docListtextAttributes(bd, paraBi, fls, level);
    case DOCfkCHFTN:
    {
        // Note marks stand above the line.
        TextAttribute ta;
        textAttributeInit(&ta);
        ta.taSuperSub = TEXTvaSUPERSCRIPT;
        PropertyMask mask;
        propMaskClear(&mask);
        propMaskAdd(&mask, TAprop_SUPERSUB);
        // The replaced result is the one run right after the field start.
        return docChangeParticuleAttributes(nullptr, bd, paraBi, fls + 1, fls + 2, &ta, &mask);
    }
    case DOCfkSYMBOL:
        return docSymbolResultAttributes(bd, paraBi, fls, df);
    default:
        return 0;
    }
}

// Recalculates the fields of one paragraph. The first failure ends the walk, with earlier fields
// already replaced.
static int docRecalculateParagraph(int* pChanged, DocBuffer* bd, DocTreeItem* paraBi, int mask,
                                   int page)
{
    // Most paragraphs hold no field: straight on to the next field start, in
    // a loop that only reads. A field's result may change the particules.
    const std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    auto nextFieldStart = [&parts](size_t from) {
        while (from < parts.size() && parts[from].tpKind != DOCkindFIELDSTART)
            from++;
        return from;
    };
    // The size is read anew in each round, since a new result may add or remove particules. Those
    // changes lie behind i, so the search can go on from i + 1; it enters the result and thus
    // finds nested fields that are still there.
    for (size_t i = nextFieldStart(0); i < parts.size(); i = nextFieldStart(i + 1))
    {
        const ParaParticule* tp = &parts[i];
        // A field number or kind outside its table is passed over, so that the lookups below stay
        // in range.
        if (tp->tpObjectNumber < 0 || tp->tpObjectNumber >= static_cast<int>(bd->bdFields.size()))
            continue;
        DocField* df = &bd->bdFields[tp->tpObjectNumber];
        if (df->dfKind < 0 || df->dfKind >= DOCfk_COUNT)
            continue;
        const FieldKindInformation* fki = &fieldKindTable[df->dfKind];
        // The mask selects the occasions on which a kind is computed; a kind without a handler is
        // left alone.
        if (!(fki->fkiCalculateWhen & mask) || !fki->fkiCalculateTextParticules)
            continue;
        int first, fle;
        docResultParticules(&first, &fle, paraBi, static_cast<int>(i));
        if (fle >= static_cast<int>(paraBi->biParaParticules.size()))
        {
            // A start without its end is left as it is.
            APP_LOG(docFieldKindStr(df->dfKind), tp->tpObjectNumber);
            continue;
        }
        int changed = 0;
        if (fki->fkiCalculateTextParticules(&changed, bd, paraBi, static_cast<int>(i), df, page))
        {
            APP_LOG(fki->fkiLabel);
            return -1;
        }
        if (changed)
        {
            // Its lines were measured with the old result: the paragraph is
            // laid out anew.
            paraBi->biParaLines.clear();
            *pChanged = 1;
        }
    }
    return 0;
}

// Goes down through the children to the paragraphs and stops at the first failure.
static int docRecalculateItemFields(int* pChanged, DocBuffer* bd, DocTreeItem* bi, int mask,
                                    int page)
{
    if (bi->biLevel == DOClevPARA)
        return docRecalculateParagraph(pChanged, bd, bi, mask, page);
    for (DocTreeItem* child : bi->biChildren)
        if (docRecalculateItemFields(pChanged, bd, child, mask, page))
            return -1;
    return 0;
}

// Recalculates the fields of one tree. Shapes anchored in it have trees of their own, which
// docRecalculateDocumentFields goes through separately.
int docRecalculateTextLevelFields(int* pChanged, DocBuffer* bd, DocTreeItem* tree, int mask,
                                  int page)
{
    // Number trees of another tree are made for one walk: the text of the
    // tree may change before the next.
    docListForgetTreeNumbers(bd);
    int ret = docRecalculateItemFields(pChanged, bd, tree, mask, page);
    docListForgetTreeNumbers(bd);
    return ret;
}

// Lends the root a section and page for the length of one walk, so that a header shared by several
// sections gets the numbers of the one that shows it. Both are reset even when the walk fails;
// left in place, they would steer a later calculation of the same tree.
int docRecalculateTreeFieldsFor(int* pChanged, DocBuffer* bd, DocTreeItem* root,
                                DocTreeItem* sectBi, int mask, int page)
{
    root->biSectHeaderFooterUseForSectBi = sectBi;
    root->biSectHeaderFooterUseForPage = page;
    int ret = docRecalculateTextLevelFields(pChanged, bd, root, mask, page);
    root->biSectHeaderFooterUseForSectBi = nullptr;
    root->biSectHeaderFooterUseForPage = -1;
    return ret;
}

// The fields of an external item's tree, computed for a section and page.
static int docRecalculateExternalItemFields(int* pChanged, DocBuffer* bd, ExternalItem* ei,
                                            DocTreeItem* sectBi, int mask, int page)
{
    if (!ei->eiItem)
        return 0;
    // A flag of its own, so that a change in an earlier tree does not mark this one for a new
    // layout.
    int changed = 0;
    int ret = docRecalculateTreeFieldsFor(&changed, bd, ei->eiItem, sectBi, mask, page);
    if (changed)
    {
        // Laid out again before it is drawn.
        ei->eiPageFormattedFor = -1;
        *pChanged = 1;
    }
    return ret;
}

// Whether the document holds a field of a kind that `mask` recalculates.
static bool docHasFieldsFor(const DocBuffer* bd, int mask)
{
    for (const DocField& df : bd->bdFields)
    {
        if (df.dfKind < 0 || df.dfKind >= DOCfk_COUNT)
            continue;
        const FieldKindInformation* fki = &fieldKindTable[df.dfKind];
        if ((fki->fkiCalculateWhen & mask) && fki->fkiCalculateTextParticules)
            return true;
    }
    return false;
}

// Recalculates the fields of the body, then of headers and footers, notes, separators and shape
// texts. No page is given, so PAGE fields keep their results here and need a call with a page.
// *pChanged is set but never cleared: the caller sets it to 0 first. After a failure, the trees
// already done keep their new results.
int docRecalculateDocumentFields(int* pChanged, DocBuffer* bd, int mask)
{
    // Each tree of the document is walked through, paragraph by paragraph,
    // for the fields; a document with none to recalculate needs no walk.
    if (!docHasFieldsFor(bd, mask))
        return 0;
    if (docRecalculateTextLevelFields(pChanged, bd, &bd->bdItem, mask, -1))
        return -1;
    const std::vector<DocTreeItem*>& sects = bd->bdItem.biChildren;
    for (DocTreeItem* sectBi : sects)
        for (ExternalItem& ei : sectBi->biSectExternalItems)
            if (docRecalculateExternalItemFields(pChanged, bd, &ei, sectBi, mask, -1))
                return -1;
    // Notes without a place in the body, or with a section number outside it, are passed over; the
    // others are computed for the section that refers to them.
    for (DocNote& dn : bd->bdNotes)
        if (dn.dnParaNr >= 0 && dn.dnSectNr >= 0 && dn.dnSectNr < static_cast<int>(sects.size()) &&
            docRecalculateExternalItemFields(pChanged, bd, &dn.dnExternalItem, sects[dn.dnSectNr],
                                             mask, -1))
            return -1;
    // Separators belong to no section, so none is given.
    for (ExternalItem& ei : bd->bdSeparators)
        if (docRecalculateExternalItemFields(pChanged, bd, &ei, nullptr, mask, -1))
            return -1;
    // The texts of shapes, wherever they are anchored.
    std::vector<DocTreeItem*> roots;
    try
    {
        docCollectDocumentTrees(&roots, bd);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(roots.size());
        return -1;
    }
    // The trees collected are filtered to shape texts, as the other kinds had their turn above.
    for (DocTreeItem* root : roots)
        if (root->biInExternalItem == DOCinSHPTXT &&
            docRecalculateTextLevelFields(pChanged, bd, root, mask, -1))
            return -1;
    return 0;
}
