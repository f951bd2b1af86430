// Recalculating field results.
#include "Scrivel/docFieldCalculate.h"

#include "Scrivel/docFieldKind.h"
#include "appUtil/appLog.h"
#include "appUtil/appUnit.h"

#include <cstring>
#include <ctime>
#include <new>
#include <vector>

static int docFormatNumber(std::string& out, int n, int style)
{
    char scratch[64];
    switch (style)
    {
    case 1: case 2:
        if (formatBase26(scratch, sizeof scratch, n, style == 2))
        {
            APP_LOG(n);
            return -1;
        }
        break;
    case 3: case 4:
        if (formatRoman(scratch, sizeof scratch, n, style == 4))
            snprintf(scratch, sizeof scratch, style == 3 ? "NRLC:%d" : "NRUC:%d", n);
        break;
    case 0:
        snprintf(scratch, sizeof scratch, "%d", n);
        break;
    default:
        APP_LOG(style);
        snprintf(scratch, sizeof scratch, "(%d)", n);
        break;
    }
    out = scratch;
    return 0;
}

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

int docFormatPageNumber(std::string& out, const DocBuffer* bd, const DocTreeItem* sectBi, int page)
{
    const DocumentProperties* dp = &bd->bdProperties;
    const SectProperties* sp = &sectBi->biSectProperties;
    int n = dp->dpStartPageNumber + page;
    if (sp->spRestartPageNumbers)
        n = sp->spStartPageNumber + page - sectBi->biTopPosition.lpPage;
    // Page number styles: decimal, upper and lower Roman, upper and lower letters.
    static const int styles[] = {0, 4, 3, 2, 1};
    int style = sp->spPageNumberStyle >= 0 && sp->spPageNumberStyle <= 4 ? styles[sp->spPageNumberStyle] : 0;
    return docFormatNumber(out, n, style);
}

// The instruction's words after the first: quoted ones without their quotes.
static std::vector<std::string> docFieldArguments(const std::string& instruction)
{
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
        if (!first)
            words.push_back(w);
        first = 0;
    }
    return words;
}

// The text of the bookmark with that name, when its two marks share a paragraph.
static int docBookmarkText(std::string& out, const DocTreeItem* bi, const DocBuffer* bd,
                           const std::string& name)
{
    if (bi->biLevel == DOClevPARA)
    {
        int begin = -1, field = -1;
        for (const ParaParticule& tp : bi->biParaParticules)
        {
            if (tp.tpKind == DOCkindFIELDSTART && tp.tpObjectNumber >= 0 &&
                tp.tpObjectNumber < static_cast<int>(bd->bdFields.size()) &&
                bd->bdFields[tp.tpObjectNumber].dfKind == DOCfkBOOKMARK &&
                bd->bdFields[tp.tpObjectNumber].dfInstruction == name)
            {
                begin = tp.tpStroff;
                field = tp.tpObjectNumber;
            }
            else if (tp.tpKind == DOCkindFIELDEND && field >= 0 && tp.tpObjectNumber == field)
            {
                out = bi->biParaString.substr(begin, tp.tpStroff - begin);
                return 1;
            }
        }
        return 0;
    }
    for (const DocTreeItem* child : bi->biChildren)
        if (docBookmarkText(out, child, bd, name))
            return 1;
    return 0;
}

// The mark of a note: in the body, the note referred to from the place of the
// mark's field start; in a note, the note itself. 1, or 0 without a note.
static int docNoteMarkText(std::string& out, const DocBuffer* bd, const DocTreeItem* paraBi,
                           const DocField* df)
{
    DocBuffer* doc = const_cast<DocBuffer*>(bd);
    DocTreeItem* para = const_cast<DocTreeItem*>(paraBi);
    int stroff = 0;
    if (paraBi->biInExternalItem == DOCinBODY)
    {
        int field = static_cast<int>(df - bd->bdFields.data());
        stroff = -1;
        for (const ParaParticule& tp : paraBi->biParaParticules)
            if (tp.tpKind == DOCkindFIELDSTART && tp.tpObjectNumber == field)
            {
                stroff = tp.tpStroff;
                break;
            }
        if (stroff < 0)
            return 0;
    }
    else if (paraBi->biInExternalItem != DOCinFOOTNOTE &&
             paraBi->biInExternalItem != DOCinENDNOTE)
        return 0;
    DocNote* dn = nullptr;
    if (docParagraphNote(&dn, doc, para, stroff) < 0)
    {
        int paraNr = docNumberOfParagraph(paraBi);
        APP_LOG(paraNr, stroff);
        return 0;
    }
    if (docFormatNoteNumber(out, &bd->bdProperties, dn->dnNoteNumber, dn->dnExternalItemKind))
    {
        APP_LOG(dn->dnExternalItemKind);
        return 0;
    }
    return 1;
}

int docFieldResultString(std::string& out, const DocBuffer* bd, const DocTreeItem* paraBi,
                         const DocField* df, int page)
{
    const DocumentProperties* dp = &bd->bdProperties;
    std::vector<std::string> args = docFieldArguments(df->dfInstruction);
    switch (df->dfKind)
    {
    case DOCfkPAGE:
    {
        const DocTreeItem* sectBi = docItemSection(const_cast<DocTreeItem*>(paraBi));
        if (sectBi && sectBi->biSectHeaderFooterUseForSectBi)
            sectBi = sectBi->biSectHeaderFooterUseForSectBi;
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
        out = std::to_string(bd->bdItem.biBelowPosition.lpPage + 1);
        return 1;
    case DOCfkSECTION:
    {
        const DocTreeItem* sectBi = docItemSection(const_cast<DocTreeItem*>(paraBi));
        if (!sectBi || sectBi->biInExternalItem != DOCinBODY)
            return 0;
        out = std::to_string(sectBi->biNumberInParent + 1);
        return 1;
    }
    case DOCfkCREATEDATE: case DOCfkSAVEDATE: case DOCfkPRINTDATE: case DOCfkDATE:
    case DOCfkTIME:
    {
        std::string picture;
        for (size_t i = 0; i < args.size(); i++)
            if (args[i] == "\\@" && i + 1 < args.size())
                picture = args[++i];
        struct tm now;
        const struct tm* tm = df->dfKind == DOCfkCREATEDATE ? &dp->dpCreateTime
                              : df->dfKind == DOCfkSAVEDATE ? &dp->dpRevisionTime
                              : df->dfKind == DOCfkPRINTDATE ? &dp->dpPrintTime : nullptr;
        if (!tm)
        {
            time_t t = time(nullptr);
            localtime_r(&t, &now);
            tm = &now;
        }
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
        for (const std::string& a : args)
            full |= a == "\\p";
        size_t slash = dp->dpFileName.rfind('/');
        out = full || slash == std::string::npos ? dp->dpFileName : dp->dpFileName.substr(slash + 1);
        return 1;
    }
    case DOCfkREF:
        if (args.empty())
            return 0;
        return docBookmarkText(out, &bd->bdItem, bd, args[0]);
    case DOCfkCHFTN:
        return docNoteMarkText(out, bd, paraBi, df);
    default:
        return 0;
    }
}

// Notes are referred to by their offset in a body paragraph: the ones after
// a changed field result move with the text.
static void docShiftNoteReferences(DocBuffer* bd, const DocTreeItem* paraBi, int from, int shift)
{
    if (shift == 0 || paraBi->biInExternalItem != DOCinBODY)
        return;
    for (const ParaParticule& tp : paraBi->biParaParticules)
        if (tp.tpKind == DOCkindNOTE)
            return; // docShiftParticuleOffsets moved them with their particules
    int paraNr = docNumberOfParagraph(paraBi);
    for (DocNote& dn : bd->bdNotes)
        if (dn.dnParaNr == paraNr && dn.dnStroff > from)
            dn.dnStroff += shift;
}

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
    int attr = fle > flsIndex + 1 ? parts[flsIndex + 1].tpTextAttrNr : parts[flsIndex].tpTextAttrNr;
    int shift = 0;
    if (docParaStringReplace(&shift, paraBi, from, upto, text.data(), static_cast<int>(text.size())))
        return -1;
    parts.erase(parts.begin() + flsIndex + 1, parts.begin() + fle);
    fle = flsIndex + 1;
    if (!text.empty() &&
        !docInsertParticule(paraBi, fle, from, static_cast<int>(text.size()), DOCkindTEXT, attr))
        return -1;
    if (!text.empty())
        fle++;
    docShiftParticuleOffsets(bd, paraBi, fle, static_cast<int>(parts.size()), shift);
    docShiftNoteReferences(bd, paraBi, from, shift);
    return 0;
}

static int docRecalculateParagraph(int* pChanged, DocBuffer* bd, DocTreeItem* paraBi, int mask,
                                   int page)
{
    for (size_t i = 0; i < paraBi->biParaParticules.size(); i++)
    {
        const ParaParticule* tp = &paraBi->biParaParticules[i];
        if (tp->tpKind != DOCkindFIELDSTART || tp->tpObjectNumber < 0 ||
            tp->tpObjectNumber >= static_cast<int>(bd->bdFields.size()))
            continue;
        DocField* df = &bd->bdFields[tp->tpObjectNumber];
        if (df->dfKind < 0 || df->dfKind >= DOCfk_COUNT ||
            !(fieldKindTable[df->dfKind].fkiCalculateWhen & mask))
            continue;
        std::string text;
        int res = docFieldResultString(text, bd, paraBi, df, page);
        if (res < 0)
            return -1;
        if (res == 0)
            continue;
        // Unchanged results are left alone.
        size_t fle = i + 1;
        std::string old;
        while (fle < paraBi->biParaParticules.size() &&
               !(paraBi->biParaParticules[fle].tpKind == DOCkindFIELDEND &&
                 paraBi->biParaParticules[fle].tpObjectNumber == tp->tpObjectNumber))
            fle++;
        if (fle < paraBi->biParaParticules.size())
            old = paraBi->biParaString.substr(tp->tpStroff,
                                              paraBi->biParaParticules[fle].tpStroff - tp->tpStroff);
        if (old == text)
            continue;
        if (docFieldReplaceContents(bd, paraBi, static_cast<int>(i), text))
            return -1;
        df->dfPage = page;
        *pChanged = 1;
    }
    return 0;
}

int docRecalculateTextLevelFields(int* pChanged, DocBuffer* bd, DocTreeItem* tree, int mask,
                                  int page)
{
    if (tree->biLevel == DOClevPARA)
        return docRecalculateParagraph(pChanged, bd, tree, mask, page);
    for (DocTreeItem* child : tree->biChildren)
        if (docRecalculateTextLevelFields(pChanged, bd, child, mask, page))
            return -1;
    return 0;
}

int docRecalculateNoteMarks(int* pChanged, DocBuffer* bd)
{
    if (docRecalculateTextLevelFields(pChanged, bd, &bd->bdItem, FIELDdoCHFTN, -1))
        return -1;
    for (DocNote& dn : bd->bdNotes)
        if (dn.dnExternalItem.eiItem &&
            docRecalculateTextLevelFields(pChanged, bd, dn.dnExternalItem.eiItem, FIELDdoCHFTN, -1))
            return -1;
    return 0;
}
