// Editing a paragraph's runs and lines: inserting, deleting and redividing
// particules, shifting their offsets, finding the particule of an offset.
#include "Scrivel/docBuf.h"
#include "Scrivel/docTreeDump.h"

#include "appUtil/appLog.h"

#include <new>

namespace
{
// A particule as it is made: a text run of no attribute, nothing laid out.
constexpr ParaParticule kNewParticule{.tpStroff = 0,
                                      .tpStrlen = 0,
                                      .tpKind = DOCkindTEXT,
                                      .tpObjectNumber = -1,
                                      .tpTextAttrNr = -1,
                                      .tpLayoutData = 0};
} // namespace

void textLineInit(TextLine* tl)
{
    *tl = TextLine{};
}

// An index outside the lines, such as -1, appends. The returned pointer leads into the vector and
// holds only until lines are next inserted or removed.
TextLine* docParaInsertLine(DocTreeItem* paraBi, int index)
{
    std::vector<TextLine>& lines = paraBi->biParaLines;
    if (index < 0 || index > static_cast<int>(lines.size()))
        index = static_cast<int>(lines.size());
    try
    {
        TextLine tl;
        textLineInit(&tl);
        lines.insert(lines.begin() + index, tl);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(lines.size());
        return nullptr;
    }
    return &lines[index];
}

// Adds only the particule: the paragraph's string and the offsets of the particules after it stay
// as they are, so a caller that also changes the text has to shift those itself. The object number
// stays -1 until the caller sets one.
ParaParticule* docInsertParticule(DocTreeItem* paraBi, int index, int stroff, int strlen,
                                  int kind, int textAttrNr)
{
    ParaParticule* tp = docParaMakeParticules(paraBi, index, 1);
    if (!tp)
    {
        APP_LOG(tp);
        return nullptr;
    }
    tp->tpStroff = stroff;
    tp->tpStrlen = strlen;
    tp->tpKind = kind;
    tp->tpTextAttrNr = textAttrNr;
    return tp;
}

// A range that runs past the end is cut to what exists: with 5 particules, first 3 and count 4
// removes the last 2. The text they covered stays in the string.
void docDeleteParticules(DocTreeItem* paraBi, int first, int count)
{
    int n = static_cast<int>(paraBi->biParaParticules.size());
    if (first > n)
    {
        APP_LOG(first, n);
        first = n;
    }
    if (first + count > n)
    {
        APP_LOG(first + count);
        count = n - first;
    }
    if (count <= 0)
    {
        APP_LOG(count);
        return;
    }
    paraBi->biParaParticules.erase(paraBi->biParaParticules.begin() + first,
                                   paraBi->biParaParticules.begin() + first + count);
}

// Moves the particules from the first index up to, but not including, the second. A note in the
// body also keeps its own offset in dnStroff, which has to move by the same amount; without a
// document buffer only the particules move.
void docShiftParticuleOffsets(DocBuffer* bd, DocTreeItem* paraBi, int from, int upto, int shift)
{
    std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    if (upto > static_cast<int>(parts.size()))
        upto = static_cast<int>(parts.size());
    for (int i = from; i < upto; i++)
    {
        ParaParticule* tp = &parts[i];
        if (tp->tpKind == DOCkindNOTE && bd)
        {
            // The note is looked up by the offset the particule still has, so this has to come
            // before tpStroff is shifted.
            DocNote* dn = nullptr;
            if (docParagraphNote(&dn, bd, paraBi, tp->tpStroff) < 0)
                APP_LOG(tp->tpStroff);
            else if (paraBi->biInExternalItem == DOCinBODY)
                dn->dnStroff += shift;
        }
        tp->tpStroff += shift;
    }
}

// Cuts a stretch of the string into words, each with the spaces after it, and returns how many
// particules that made. "ab  cd" at offset 0 gives one particule of 4 bytes at 0 and one of 2 at
// 4; spaces at the very start form a particule of their own. The first ones overwrite the existing
// particules from index on, as many as reuse allows, and the rest are inserted. If the result is
// less than reuse, the old particules left over are still there for the caller to delete.
int docRedivideStringInParticules(DocTreeItem* paraBi, int stroff, int len, int index, int reuse,
                                  int textAttrNr)
{
    const std::string& s = paraBi->biParaString;
    int end = stroff + len;
    if (stroff < 0 || end > static_cast<int>(s.size()))
    {
        APP_LOG(stroff, len);
        return -1;
    }
    int count = 0;
    int at = stroff;
    while (at < end)
    {
        int from = at;
        while (at < end && s[at] != ' ')
            at++;
        while (at < end && s[at] == ' ')
            at++;
        if (count < reuse)
        {
            // Every field is set anew, so the old object number and layout data do not survive in
            // a reused particule.
            ParaParticule* tp = &paraBi->biParaParticules[index + count];
            *tp = ParaParticule{.tpStroff = from,
                                .tpStrlen = at - from,
                                .tpKind = DOCkindTEXT,
                                .tpObjectNumber = -1,
                                .tpTextAttrNr = textAttrNr,
                                .tpLayoutData = 0};
        }
        else if (!docInsertParticule(paraBi, index + count, from, at - from, DOCkindTEXT, textAttrNr))
            return -1;
        count++;
    }
    return count;
}

// Changes the string only. The caller gets the change in length, for example 2 when 3 bytes give
// way to 5, and has to bring the particule offsets in line with it. On failure pShift is not set.
int docParaStringReplace(int* pShift, DocTreeItem* paraBi, int from, int upto, const char* bytes,
                         int n)
{
    if (paraBi->biLevel != DOClevPARA)
    {
        APP_LOG(docLevelStr(paraBi->biLevel));
        return -1;
    }
    int len = static_cast<int>(paraBi->biParaString.size());
    if (from < 0 || upto < from || upto > len || n < 0)
    {
        APP_LOG(from, upto, len);
        return -1;
    }
    try
    {
        paraBi->biParaString.replace(from, upto - from, bytes, n);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(len, n);
        return -1;
    }
    *pShift = n - (upto - from);
    return 0;
}

// An offset on the border of two particules belongs to the earlier one, unless preferNext is set.
// With particules covering 0 to 4 and 4 to 6, offset 4 gives index 0, or 1 with preferNext. That
// choice also steps over empty particules ending at the offset, but stops at the last particule.
// An offset beyond the last one, or a paragraph without particules, fails.
int docFindParticuleOfPosition(int* pPart, const DocTreeItem* paraBi, int stroff, int preferNext)
{
    const std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    int n = static_cast<int>(parts.size());
    int part = 0;
    while (part < n && parts[part].tpStroff + parts[part].tpStrlen < stroff)
        part++;
    if (part >= n)
    {
        APP_LOG(stroff, paraBi->biParaString.size(), part, n);
        docDebugDumpItem(0, paraBi);
        return -1;
    }
    if (preferNext)
        while (part < n - 1 && parts[part].tpStroff + parts[part].tpStrlen == stroff)
            part++;
    *pPart = part;
    return 0;
}

// Applies the masked attributes to the particules from the first index up to, but not including,
// the second. What changed is added to pChanged, which is not cleared here, so the caller has to
// start it empty or accumulate over several calls. If a number cannot be had for an attribute, the
// particules before that one keep their new values.
int docChangeParticuleAttributes(PropertyMask* pChanged, DocBuffer* bd, DocTreeItem* paraBi,
                                 int from, int upto, const TextAttribute* ta,
                                 const PropertyMask* mask)
{
    std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    if (from < 0 || upto > static_cast<int>(parts.size()))
    {
        APP_LOG(from, upto, parts.size());
        return -1;
    }
    for (int i = from; i < upto; i++)
    {
        ParaParticule* tp = &parts[i];
        TextAttribute cur;
        docGetTextAttribute(&cur, bd, tp->tpTextAttrNr);
        PropertyMask changed;
        propMaskClear(&changed);
        textAttributeUpdate(&changed, &cur, ta, mask);
        // A particule without an attribute number goes on even when nothing changed, so that it
        // gets a number.
        if (propMaskIsEmpty(&changed) && tp->tpTextAttrNr >= 0)
            continue;
        int n = docTextAttributeNumber(bd, &cur);
        if (n < 0)
        {
            APP_LOG(n);
            return -1;
        }
        tp->tpTextAttrNr = n;
        if (pChanged)
            propMaskOr(pChanged, pChanged, &changed);
    }
    return 0;
}

// Makes room for n more bytes without changing the text; a negative n counts as 0. At a length of
// 100, 10 more bytes ask for 161; at 101, for 112.
int docParaStringReserve(DocTreeItem* paraBi, int n)
{
    if (paraBi->biLevel != DOClevPARA)
    {
        APP_LOG(docLevelStr(paraBi->biLevel), docLevelStr(DOClevPARA));
        return -1;
    }
    size_t len = paraBi->biParaString.size();
    // Spare room now and then, so that text appended a little at a time
    // does not move the string each time.
    size_t want = len + static_cast<size_t>(n < 0 ? 0 : n) + 1 + (len % 50 == 0 ? 50 : 0);
    try
    {
        if (paraBi->biParaString.capacity() < want)
            paraBi->biParaString.reserve(want);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(len, n);
        return -1;
    }
    return 0;
}

// Inserts n blank text particules and returns the first of them. An index outside the vector
// appends. The insertion may move the whole vector, so pointers to particules taken earlier must
// not be used afterwards.
ParaParticule* docParaMakeParticules(DocTreeItem* paraBi, int index, int n)
{
    std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    if (index < 0 || index > static_cast<int>(parts.size()))
        index = static_cast<int>(parts.size());
    if (n <= 0)
    {
        APP_LOG(n);
        return nullptr;
    }
    try
    {
        parts.insert(parts.begin() + index, static_cast<size_t>(n), kNewParticule);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(parts.size(), n);
        return nullptr;
    }
    return &parts[index];
}

namespace
{
// The empty text particule of a paragraph without text gives way to the
// first real one.
void dropEmptyPlaceholder(DocTreeItem* paraBi)
{
    std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    if (paraBi->biParaString.empty() && parts.size() == 1 && parts[0].tpKind == DOCkindTEXT &&
        parts[0].tpStrlen == 0)
        parts.clear();
}
// Whether the paragraph's last particule is a word of the attribute that
// ends at stroff without its spaces yet.
bool continuesWord(const DocTreeItem* paraBi, int stroff, int attr)
{
    // The test for 0 also keeps the look at the byte before stroff inside the string.
    if (paraBi->biParaParticules.empty() || stroff == 0)
        return false;
    const ParaParticule& last = paraBi->biParaParticules.back();
    return last.tpKind == DOCkindTEXT && last.tpTextAttrNr == attr && last.tpStrlen > 0 &&
           last.tpStroff + last.tpStrlen == stroff && paraBi->biParaString[stroff - 1] != ' ';
}
} // namespace

// Appends text to the paragraph and covers it with particules of one attribute, a word and its
// spaces in each: "one two " gives two of 4 bytes.
int docSaveParticules(DocBuffer* bd, DocTreeItem* paraBi, const TextAttribute* ta,
                      const unsigned char* byteMap, const char* bytes, int n)
{
    int attr = docTextAttributeNumber(bd, ta);
    if (attr < 0)
    {
        APP_LOG(attr);
        return -1;
    }
    // Besides refusing anything but a paragraph, this gets the room the string needs below. The
    // resize and append stand outside any try block and rely on it.
    if (docParaStringReserve(paraBi, n))
        return -1;
    // Nothing to add: an empty paragraph keeps its empty particule.
    if (n <= 0)
        return 0;
    // Has to run before the text is added, since it recognises the placeholder by the string still
    // being empty.
    dropEmptyPlaceholder(paraBi);
    std::string& text = paraBi->biParaString;
    const int base = static_cast<int>(text.size());
    if (byteMap)
    {
        // The map gives one byte for each byte, so offsets counted in the incoming bytes also hold
        // in the stored text.
        text.resize(base + n);
        for (int i = 0; i < n; i++)
            text[base + i] = static_cast<char>(byteMap[static_cast<unsigned char>(bytes[i])]);
    }
    else
        text.append(bytes, n);
    int at = 0;
    while (at < n)
    {
        // A word and the spaces after it.
        int from = at;
        while (at < n && bytes[at] != ' ')
            at++;
        while (at < n && bytes[at] == ' ')
            at++;
        int stroff = base + from;
        // Text often arrives in pieces of one attribute (a group closed in
        // the middle of a word): the rest of an unfinished word joins it,
        // so that a word is measured, kerned and broken as one.
        if (from == 0 && continuesWord(paraBi, stroff, attr))
        {
            // When "hel" is followed by "lo wo", the particule of 3 bytes grows to 6 and "wo" gets
            // a new one at offset 6.
            paraBi->biParaParticules.back().tpStrlen += at - from;
            continue;
        }
        try
        {
            ParaParticule word = kNewParticule;
            word.tpStroff = stroff;
            word.tpStrlen = at - from;
            word.tpTextAttrNr = attr;
            paraBi->biParaParticules.push_back(word);
        }
        catch (const std::bad_alloc&)
        {
            APP_LOG(paraBi->biParaParticules.size());
            return -1;
        }
    }
    return 0;
}

// Adds a particule that is not text, at the start or the end of the paragraph. It takes one byte
// in the string, so that offsets count it like any other character.
int docSaveSpecialParticule(DocBuffer* bd, DocTreeItem* paraBi, int atStart,
                            const TextAttribute* ta, int kind)
{
    if (paraBi->biLevel != DOClevPARA)
    {
        APP_LOG(docLevelStr(paraBi->biLevel));
        return -1;
    }
    int attr = docTextAttributeNumber(bd, ta);
    if (attr < 0)
    {
        APP_LOG(attr);
        return -1;
    }
    dropEmptyPlaceholder(paraBi);
    int stroff = atStart ? 0 : static_cast<int>(paraBi->biParaString.size());
    int shift = 0;
    char placeholder = kind == DOCkindTAB ? ' ' : '\x01';
    if (docParaStringReplace(&shift, paraBi, stroff, stroff, &placeholder, 1))
        return -1;
    if (!docInsertParticule(paraBi, atStart ? 0 : -1, stroff, 1, kind, attr))
    {
        APP_LOG(paraBi->biParaParticules.size());
        return -1;
    }
    // The new particule keeps offset 0; those after it, from index 1, move up by the byte inserted
    // before them. At the end of the paragraph nothing follows, so no shift is needed.
    if (atStart)
        docShiftParticuleOffsets(bd, paraBi, 1, static_cast<int>(paraBi->biParaParticules.size()),
                                 shift);
    return 0;
}
