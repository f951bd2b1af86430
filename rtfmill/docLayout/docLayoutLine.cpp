// Paragraph metrics and the layout of one line: words, tabs, alignment and
// justification.
#include "docLayout/docLayout.h"
#include "docLayout/docLayoutMeasure.h"
#include "docLayout/docLayoutShapes.h"
#include "Scrivel/docShape.h"
#include "Scrivel/docTreeDump.h"

#include "appUtil/appLog.h"
#include "appUtil/utilClampTwips.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{

std::vector<ParticuleData> particuleScratch;
std::vector<int> attributeCounters;

int sizeOfAttribute(const TextAttribute* ta)
{
    int half = ta->taFontSizeHalfPoints > 0 ? ta->taFontSizeHalfPoints : 24;
    return ta->taSuperSub ? 6 * half : 10 * half;
}

// Asked for every two characters of Chinese text: a switch finds the marks
// in a few tests.
bool isClosing(unsigned c)
{
    switch (c)
    {
    case 0xFF0C: case 0x3002: case 0x3001: case 0xFF1B: case 0xFF1A: case 0xFF1F:
    case 0xFF01: case 0xFF09: case 0x300D: case 0x300F: case 0x300B: case 0x201D:
    case 0x2019: case 0xFF0E: case 0x3009: case 0x3011: case 0x2026:
        return true;
    default:
        return false;
    }
}

bool isOpening(unsigned c)
{
    switch (c)
    {
    case 0xFF08: case 0x300C: case 0x300E: case 0x300A:
    case 0x201C: case 0x2018: case 0x3008: case 0x3010:
        return true;
    default:
        return false;
    }
}

bool isSpace(unsigned c)
{
    return c == ' ' || c == 0x3000;
}

} // namespace

ParticuleData* docLayoutParticuleData(int count)
{
    if (count < 1)
        count = 1;
    if (static_cast<int>(particuleScratch.size()) < count)
        particuleScratch.resize(count);
    return particuleScratch.data();
}

int docLayoutMayBreakBetweenAny(unsigned a, unsigned b)
{
    if (isClosing(b) || isOpening(a))
        return 0;
    if (isSpace(a) && !isSpace(b))
        return 1;
    if (isSpace(b))
        return 0;
    return docLayoutIsCjk(a) || docLayoutIsCjk(b);
}

int docLayoutSplitParticules(DocTreeItem* para)
{
    const std::string& s = para->biParaString;
    const std::vector<ParaParticule>& parts = para->biParaParticules;
    // Made at the first run that splits: most runs of Latin text are words
    // already, and a paragraph of them is left as it is. Shared by all
    // paragraphs: each keeps one block of the size it needs, not the
    // growing steps of one of its own.
    static std::vector<ParaParticule> split;
    split.clear();
    bool splitting = false;
    for (size_t i = 0; i < parts.size(); i++)
    {
        const ParaParticule& tp = parts[i];
        if (tp.tpKind != DOCkindTEXT || tp.tpStrlen < 2)
        {
            if (splitting)
                split.push_back(tp);
            continue;
        }
        int end = tp.tpStroff + tp.tpStrlen;
        if (end > static_cast<int>(s.size()))
        {
            APP_LOG(tp.tpStroff, tp.tpStrlen);
            return -1;
        }
        int start = tp.tpStroff;
        int pos = tp.tpStroff;
        unsigned previous = docUtf8Next(s.data(), end, &pos);
        while (pos < end)
        {
            // After an ASCII letter that is not a space, the ASCII letters
            // that are not spaces allow no break either: skip them.
            if (previous < 0x80 && previous != ' ')
            {
                int skipped = pos;
                while (pos < end && static_cast<unsigned char>(s[pos]) < 0x80 && s[pos] != ' ')
                    pos++;
                if (pos > skipped)
                    previous = static_cast<unsigned char>(s[pos - 1]);
                if (pos >= end)
                    break;
            }
            int at = pos;
            unsigned c = docUtf8Next(s.data(), end, &pos);
            if (docLayoutMayBreakBetween(previous, c))
            {
                if (!splitting)
                {
                    split.reserve(parts.size());
                    split.assign(parts.begin(), parts.begin() + i);
                    splitting = true;
                }
                ParaParticule piece = tp;
                piece.tpStroff = start;
                piece.tpStrlen = at - start;
                split.push_back(piece);
                start = at;
            }
            previous = c;
        }
        if (splitting)
        {
            ParaParticule piece = tp;
            piece.tpStroff = start;
            piece.tpStrlen = end - start;
            split.push_back(piece);
        }
    }
    if (splitting)
        para->biParaParticules.assign(split.begin(), split.end());
    else if (para->biParaParticules.capacity() > para->biParaParticules.size())
        para->biParaParticules.shrink_to_fit(); // as read: grown in steps
    return 0;
}

// The top (bottom) padding of the cell a table paragraph is in: the row's
// when given in twips, replaced by the cell's own when that is.
static int cellPadding(const DocTreeItem* para, int bottom)
{
    const DocTreeItem* cell = para->biParent;
    const DocTreeItem* row = cell ? cell->biParent : nullptr;
    if (!row || row->biLevel != DOClevROW)
        return 0;
    const RowProperties* rp = row->biRowProperties.get();
    int padding = 0;
    int rowUnit = bottom ? rp->rpBottomCellPaddingUnit : rp->rpTopCellPaddingUnit;
    if (rowUnit == TRautoTWIPS)
        padding = bottom ? rp->rpBottomCellPadding : rp->rpTopCellPadding;
    else if (rowUnit != TRautoNONE)
        APP_LOG(rowUnit);
    int c = cell->biNumberInParent;
    if (c >= 0 && c < static_cast<int>(rp->rpCells.size()))
    {
        const CellProperties* cp = &rp->rpCells[c];
        int cellUnit = bottom ? cp->cpBottomPaddingUnit : cp->cpTopPaddingUnit;
        if (cellUnit == TRautoTWIPS)
            padding = bottom ? cp->cpBottomPadding : cp->cpTopPadding;
        else if (cellUnit != TRautoNONE)
            APP_LOG(cellUnit);
    }
    return padding;
}

int docParaTopInset(const DocTreeItem* para)
{
    const ParaProperties* pp = &para->biParaProperties;
    int inset = pp->ppSpaceBeforeTwips;
    if (pp->ppInTable && para->biNumberInParent == 0)
        inset += cellPadding(para, 0);
    if (PARA_DRAWS_TOP_BORDER(para))
        inset += docBorderThickness(&pp->ppTopBorder) + pp->ppTopBorder.bpSpacingTwips;
    return inset;
}

int docParaContinuedTopRoom(const DocTreeItem* para)
{
    const ParaProperties* pp = &para->biParaProperties;
    if (!PARA_DRAWS_TOP_BORDER(para) || pp->ppInTable || para->biInExternalItem != DOCinBODY)
        return 0;
    return docBorderThickness(&pp->ppTopBorder) + pp->ppTopBorder.bpSpacingTwips;
}

int docParaBottomInset(const DocTreeItem* para)
{
    const ParaProperties* pp = &para->biParaProperties;
    int inset = pp->ppSpaceAfterTwips;
    if (pp->ppInTable && para->biParent &&
        para->biNumberInParent + 1 == static_cast<int>(para->biParent->biChildren.size()))
        inset += cellPadding(para, 1);
    if (PARA_DRAWS_BOTTOM_BORDER(para))
        inset += pp->ppBottomBorder.bpSpacingTwips + docBorderThickness(&pp->ppBottomBorder);
    return inset;
}

int docLayoutParaFontMetrics(DocBuffer* bd, const PostScriptFontList* psfl, DocTreeItem* para)
{
    int count = bd->bdTextAttributeList.talCount;
    if (static_cast<int>(attributeCounters.size()) < count)
        attributeCounters.resize(count);
    std::fill(attributeCounters.begin(), attributeCounters.begin() + count, 0);
    for (const ParaParticule& tp : para->biParaParticules)
    {
        if (tp.tpKind != DOCkindTEXT && tp.tpKind != DOCkindTAB && tp.tpKind != DOCkindOBJECT)
            continue;
        int n = tp.tpTextAttrNr - textAttributeNumberOffset;
        if (n < 0 || n >= count)
        {
            int talCount = count;
            APP_LOG(tp.tpTextAttrNr, talCount);
            continue;
        }
        attributeCounters[n] += tp.tpStrlen + 1;
    }
    int best = -1;
    for (int i = 0; i < count; i++)
        if (attributeCounters[i] > 0 &&
            (best < 0 || attributeCounters[i] > attributeCounters[best]))
            best = i;
    int size = 200, ascent = 0, descent = 0, leading = size / 7;
    if (best >= 0)
    {
        TextAttribute ta;
        textAttributeGetByNumber(&ta, &bd->bdTextAttributeList, best);
        const AfmFontInfo* afi = docLayoutFaceOfAttribute(bd, psfl, &ta);
        size = 10 * (ta.taFontSizeHalfPoints > 0 ? ta.taFontSizeHalfPoints : 24);
        int a, d, g;
        if (!docLayoutFaceLineMetrics(&a, &d, &g, afi))
        {
            // The font's own line metrics: a line of it is as tall as in the
            // office programs that wrote the document.
            ascent = (a * size + 500) / 1000;
            descent = -((-d * size + 500) / 1000);
            leading = (g * size + 500) / 1000;
        }
        else
        {
            int top = afi ? afi->afiFontBBox[3] : 900;
            ascent = (top * size + 500) / 1000;
            descent = ascent - size;
            leading = size / 7;
        }
    }
    PARA_ASCENT(para) = ascent;
    PARA_DESCENT(para) = descent;
    PARA_LEADING(para) = leading;

    const ParaProperties* pp = &para->biParaProperties;
    const DocTreeItem* parent = para->biParent;
    int n = para->biNumberInParent;
    const DocTreeItem* prev = parent && n > 0 ? parent->biChildren[n - 1] : nullptr;
    const DocTreeItem* next = parent && n + 1 < static_cast<int>(parent->biChildren.size())
                                  ? parent->biChildren[n + 1]
                                  : nullptr;
    PARA_DRAWS_TOP_BORDER(para) = 0;
    PARA_DRAWS_BOTTOM_BORDER(para) = 0;
    if (docBorderIsVisible(&pp->ppTopBorder) &&
        !(prev && prev->biLevel == DOClevPARA &&
          docBorderIsVisible(&prev->biParaProperties.ppBottomBorder)))
        PARA_DRAWS_TOP_BORDER(para) = 1;
    if (docBorderIsVisible(&pp->ppBottomBorder) &&
        !(next && next->biLevel == DOClevPARA &&
          docBorderIsVisible(&next->biParaProperties.ppTopBorder)))
        PARA_DRAWS_BOTTOM_BORDER(para) = 1;
    LAYOUT_TOP_INSET(para) = docParaTopInset(para);
    LAYOUT_BOTTOM_INSET(para) = docParaBottomInset(para);
    return 0;
}

int docLayoutStartParagraph(DocBuffer* bd, DocTreeItem* para, DrawingData* dd)
{
    if (docLayoutSplitParticules(para))
        return -1;
    return docLayoutParaFontMetrics(bd, dd ? dd->ddFontList : nullptr, para);
}

namespace
{

struct LineState
{
    DocBuffer* bd;
    DocTreeItem* para;
    const PostScriptFontList* psfl;
    ParticuleData* pd;
    const ParaGeometry* pg;
    int x;
    int accepted;
    int words;
    int ascent;  // highest ink
    int descent; // lowest ink (<= 0)
    int hasContent;
    int faceText; // characters measured with a face's metrics (not spaces)
    int cjkText;  // characters measured with the CJK font's
    int noteRule; // holds the rule above the notes
    int boxes;    // holds a picture or a shape standing in the text
    int decimalTabs; // the paragraph has a decimal tab stop to align words on
    int afterHole;   // the first particule after the geometry's hole, or -1
    // The attribute of the last text particule and its face: a line's
    // particules mostly share one.
    int attributeNumber;
    TextAttribute attribute;
    const AfmFontInfo* face;
    int cjkPunctuation; // docLayoutCjkPunctuation of the attribute
    // docLayoutCjkFaceLineMetrics of the attribute, asked for once its text
    // holds Chinese.
    const DocLineMetrics* cjkLine;
    bool cjkLineKnown;
};

// The three bytes before end spell the UTF-8 character.
bool endsWithBytes(std::string_view text, size_t end, const char* utf8)
{
    return end >= 3 && text[end - 3] == utf8[0] && text[end - 2] == utf8[1] &&
           text[end - 1] == utf8[2];
}

// Whether UTF-8 text ends, before byte `end`, with a full-width comma or full
// stop: at the end of a line they hang into the margin, as office programs
// let them, rather than take a character along to the next line.
bool endsWithHangingMark(std::string_view text, size_t end)
{
    for (const char* mark : {"\xE3\x80\x81", "\xE3\x80\x82", "\xEF\xBC\x8C", "\xEF\xBC\x8E"})
        if (endsWithBytes(text, end, mark))
            return true;
    return false;
}

// Notes which fonts set the characters of a run (docLayoutScriptOf).
void noteScripts(LineState* ls, unsigned scripts)
{
    if (scripts & DOC_SCRIPT_FACE)
        ls->faceText = 1;
    if (scripts & DOC_SCRIPT_CJK)
        ls->cjkText = 1;
}

// The same for a run that is not measured as it stands.
unsigned scriptsOfText(std::string_view text)
{
    unsigned scripts = 0;
    int pos = 0;
    while (pos < static_cast<int>(text.size()))
        scripts |= docLayoutScriptOf(docUtf8Next(text.data(), static_cast<int>(text.size()), &pos));
    return scripts;
}

bool wordEndsAfter(const DocTreeItem* para, int p)
{
    const ParaParticule& tp = para->biParaParticules[p];
    const std::string& s = para->biParaString;
    unsigned last = tp.tpStrlen > 0 ? docUtf8Before(s.data(), tp.tpStroff + tp.tpStrlen) : 0;
    if (tp.tpStrlen > 0 && isSpace(last))
        return true;
    if (p + 1 >= static_cast<int>(para->biParaParticules.size()))
        return true;
    const ParaParticule& next = para->biParaParticules[p + 1];
    if (next.tpKind != DOCkindTEXT || next.tpStrlen == 0 || tp.tpStrlen == 0)
        return true;
    int pos = next.tpStroff;
    unsigned b = docUtf8Next(s.data(), next.tpStroff + next.tpStrlen, &pos);
    return docLayoutMayBreakBetween(last, b) != 0;
}

// The advance of the first length bytes of a run's text in its attribute:
// capitals measured in upper case; small capitals with their lower-case
// letters as capitals at 8/10 of the size, unless the face has none of the
// known encodings. The ink goes to *ink when it is not NULL; -1 on failure.
int measureRun(Rect* ink, std::string_view text, int length, int size, const AfmFontInfo* afi,
               const TextAttribute* ta)
{
    if (!ta->taCapitals && ta->taSmallCaps && !(afi && afi->afiFontSpecific))
        return docLayoutSmallCapsWidth(ink, text.data(), length, size, afi);
    if (!ta->taCapitals)
        return docLayoutMeasureText(ink, text.data(), length, size, afi);
    std::string upper;
    std::vector<int> segments;
    docLayoutUpperSegments(upper, segments, text.data(), length);
    return docLayoutMeasureText(ink, upper.data(), static_cast<int>(upper.size()), size, afi);
}

} // namespace

void docLayoutScaleObject(InsertedObject* io, const ParaGeometry* pg)
{
    int ownX = io->ioScaleX > 0 ? io->ioScaleX : 100;
    int ownY = io->ioScaleY > 0 ? io->ioScaleY : 100;
    int room = pg->pgRightLimitTwips - pg->pgTextStartTwips;
    int frameHigh = pg->pgFrameHeightTwips;
    int shownWide, shownHigh; // what cropping leaves of the picture
    docObjectCroppedTwips(&shownWide, &shownHigh, io);
    int wide = utilClampTwips(static_cast<double>(ownX) * shownWide / 100);
    int high = utilClampTwips(static_cast<double>(ownY) * shownHigh / 100);
    if (io->ioScaleXUsed == ownX && io->ioScaleYUsed == ownY && wide <= room && high <= frameHigh)
        return;
    io->ioScaleXUsed = ownX;
    io->ioScaleYUsed = ownY;
    if (shownWide <= 0 || shownHigh <= 0 || room <= 0 || frameHigh <= 0)
        return;
    double factor = std::min(static_cast<double>(frameHigh) / shownHigh,
                             static_cast<double>(room) / shownWide);
    if (factor >= 0.99)
        return;
    int most = std::max(static_cast<int>(factor * 99), 1);
    io->ioScaleXUsed = std::min(io->ioScaleXUsed, most);
    io->ioScaleYUsed = std::min(io->ioScaleYUsed, most);
}

namespace
{

// The room a slanted run keeps free before the line's end for the top of
// its last letter, that leans to the right: a twelfth of the run's line
// height, as the office suite keeps it (a slanted line of Chinese holds a
// character less than an upright one).
int slantRoom(const Rect& ink, int size, const AfmFontInfo* afi)
{
    int height = ink.rectY1 - ink.rectY0;
    if (afi)
        height = std::max(height, (afi->afiAscender - afi->afiDescender) * size / 1000);
    return height / 12;
}

// Lays out one word from particule p at ls->x; the number of particules in
// it, or -1. Where the word's advance ends, without its trailing spaces,
// goes to *advanceRight, and the room a slanted word keeps after that to
// *slantAfter.
int layoutWord(LineState* ls, int p, int* advanceRight, int* slantAfter)
{
    DocTreeItem* para = ls->para;
    const std::string& s = para->biParaString;
    int n = static_cast<int>(para->biParaParticules.size());
    int x = ls->x;
    int count = 0;
    int previousSlant = 0;
    double previousTan = 0;
    int previousSize = 0;
    for (int q = p; q < n; q++)
    {
        const ParaParticule& tp = para->biParaParticules[q];
        if (tp.tpKind != DOCkindTEXT)
            break;
        if (tp.tpTextAttrNr != ls->attributeNumber)
        {
            docGetTextAttribute(&ls->attribute, ls->bd, tp.tpTextAttrNr);
            ls->face = docLayoutFaceOfAttribute(ls->bd, ls->psfl, &ls->attribute);
            ls->cjkPunctuation = docLayoutCjkPunctuation(ls->bd, &ls->attribute);
            ls->cjkLine = nullptr;
            ls->cjkLineKnown = false;
            ls->attributeNumber = tp.tpTextAttrNr;
        }
        const TextAttribute& ta = ls->attribute;
        const AfmFontInfo* afi = ls->face;
        int size = sizeOfAttribute(&ta);
        if (previousSlant && !ta.taFontIsSlanted)
        {
            int smaller = std::min(previousSize, size);
            x += static_cast<int>(smaller * previousTan * -1);
        }
        const std::string_view text(s.data() + tp.tpStroff, tp.tpStrlen);
        // What may hang in the margin at the line's end: trailing spaces, and
        // a full-width space or stop before them.
        size_t kept = text.size();
        while (kept > 0 && text[kept - 1] == ' ')
            kept--;
        if (endsWithBytes(text, kept, "\xE3\x80\x80"))
            kept -= 3; // U+3000
        else if (endsWithHangingMark(text, kept))
            kept -= 3;
        Rect ink;
        // Plain text measures what it keeps, and notes its scripts, in the
        // same pass.
        const bool plain = !ta.taCapitals && !ta.taSmallCaps;
        int advance = 0;
        unsigned scripts = 0;
        const int punctuation =
            docLayoutPunctuationAt(ls->cjkPunctuation, s, tp.tpStroff, tp.tpStrlen);
        int width = plain ? docLayoutMeasureTextKept(&ink, &advance, static_cast<int>(kept),
                                                     text.data(), static_cast<int>(text.size()),
                                                     size, afi, &scripts, punctuation)
                          : measureRun(&ink, text, static_cast<int>(text.size()), size, afi, &ta);
        // Chinese in a CJK face the document names is as tall as that face
        // makes it, not as the office suite's own Chinese font.
        if (plain && (scripts & DOC_SCRIPT_CJK))
        {
            if (!ls->cjkLineKnown)
            {
                ls->cjkLine = docLayoutCjkFaceLineMetrics(ls->bd, &ta);
                ls->cjkLineKnown = true;
            }
            if (ls->cjkLine)
                docLayoutMeasureTextKept(&ink, nullptr, static_cast<int>(text.size()), text.data(),
                                         static_cast<int>(text.size()), size, afi, nullptr,
                                         punctuation, ls->cjkLine);
        }
        if (width < 0)
        {
            APP_LOG(ta.taFontNumber, width);
            return -1;
        }
        // Where the decimal sign stands, for a decimal tab only.
        int decimal = width;
        size_t dot = ls->decimalTabs ? text.size() : 0;
        while (dot > 0 && text[dot - 1] != '.' && text[dot - 1] != ',')
            dot--;
        if (dot > 0)
            decimal = measureRun(nullptr, text, static_cast<int>(dot - 1), size, afi, &ta);
        if (decimal < 0)
        {
            int decWidth = decimal;
            APP_LOG(decWidth);
            return -1;
        }
        ParticuleData* pd = &ls->pd[q];
        pd->pdX0Twips = x;
        pd->pdWidthTwips = width;
        pd->pdVisibleWidthTwips = tp.tpStrlen > 0 ? ink.rectX1 : 0;
        pd->pdDecimalWidthTwips = decimal;
        pd->pdTabKind = -1;
        pd->pdTabNumber = -1;
        pd->pdTabPositionTwips = 0;
        pd->pdFaceInfo = afi;
        pd->pdJustifyWeight = 0;
        pd->pdJustifyShift = 0;
        ls->ascent = std::max(ls->ascent, ink.rectY1);
        ls->descent = std::min(ls->descent, ink.rectY0);
        noteScripts(ls, plain ? scripts : scriptsOfText(text));
        if (!plain)
            advance = kept == text.size()
                          ? width
                          : measureRun(nullptr, text, static_cast<int>(kept), size, afi, &ta);
        *advanceRight = x + advance;
        *slantAfter = ta.taFontIsSlanted ? slantRoom(ink, size, afi) : 0;
        x += width;
        count++;
        previousSlant = ta.taFontIsSlanted;
        previousTan = afi ? afi->afiTanItalicAngle : 0;
        previousSize = size;
        if (wordEndsAfter(para, q))
            break;
    }
    if (count == 0)
    {
        APP_LOG(p);
        return -1;
    }
    ls->x = x;
    return count;
}

void setEmpty(ParticuleData* pd, int x)
{
    memset(pd, 0, sizeof *pd);
    pd->pdX0Twips = x;
    pd->pdTabKind = -1;
    pd->pdTabNumber = -1;
}

// Whether what would run from the line's x to right reaches into the hole
// that the line has not passed yet; then the line goes on after the hole,
// with p its first particule there.
bool skipHole(LineState* ls, int p, int right)
{
    const ParaGeometry* pg = ls->pg;
    if (pg->pgHoleX1Twips <= pg->pgHoleX0Twips || ls->afterHole >= 0 || right <= pg->pgHoleX0Twips)
        return false;
    ls->x = std::max(ls->x, pg->pgHoleX1Twips);
    ls->afterHole = p;
    return true;
}

// A box of its own on the line, a picture or a shape that stands in the
// text: false when the line is full before it.
bool placeBox(LineState* ls, int p, int width, int height, int rightLimit)
{
    skipHole(ls, p, ls->x + width);
    if (ls->x + width >= rightLimit && ls->accepted >= 1)
        return false;
    setEmpty(&ls->pd[p], ls->x);
    ls->pd[p].pdWidthTwips = width;
    ls->pd[p].pdVisibleWidthTwips = width;
    ls->x += width;
    ls->ascent = std::max(ls->ascent, height);
    ls->boxes = 1;
    ls->accepted++;
    ls->hasContent = 1;
    return true;
}

// Fits particules from p to upto; the line result. *done gets the next
// particule not laid out.
int layoutParticules(LineState* ls, int p, int upto, int* done)
{
    DocTreeItem* para = ls->para;
    int rightLimit = ls->pg->pgRightLimitTwips;
    while (p < upto)
    {
        const ParaParticule& tp = para->biParaParticules[p];
        switch (tp.tpKind)
        {
        case DOCkindTEXT:
        {
            if (tp.tpStrlen == 0)
            {
                // An empty run takes no room; an empty paragraph is one of them.
                setEmpty(&ls->pd[p], ls->x);
                p++;
                continue;
            }
            int x0 = ls->x;
            int a0 = ls->ascent, d0 = ls->descent;
            int advanceRight = x0, slantAfter = 0;
            int count = layoutWord(ls, p, &advanceRight, &slantAfter);
            if (count < 0)
                return -1;
            int wordEnd = ls->x;
            ls->x = x0;
            if (skipHole(ls, p, advanceRight))
            {
                ls->ascent = a0;
                ls->descent = d0;
                continue; // the word again, after the hole
            }
            ls->x = wordEnd;
            // A word fits when its advance, trailing spaces left out, stays
            // within the limit: where office programs break the same text.
            if (advanceRight + slantAfter > rightLimit && ls->accepted >= 1)
            {
                ls->x = x0;
                ls->ascent = a0;
                ls->descent = d0;
                *done = p;
                return LINE_RESULT_FULL;
            }
            ls->accepted += count;
            ls->words++;
            ls->hasContent = 1;
            p += count;
            continue;
        }
        case DOCkindTAB:
            *done = p;
            return LINE_RESULT_TAB;
        case DOCkindOBJECT:
        {
            int width = 0, height = 0;
            if (tp.tpObjectNumber >= 0 &&
                tp.tpObjectNumber < static_cast<int>(para->biParaObjects.size()))
            {
                InsertedObject* io = &para->biParaObjects[tp.tpObjectNumber];
                docLayoutScaleObject(io, ls->pg);
                int shownWide, shownHigh;
                docObjectCroppedTwips(&shownWide, &shownHigh, io);
                width = std::max(utilClampTwips(static_cast<double>(io->ioScaleXUsed) * shownWide / 100), 0);
                height = std::max(utilClampTwips(static_cast<double>(io->ioScaleYUsed) * shownHigh / 100), 0);
            }
            if (!placeBox(ls, p, width, height, rightLimit))
            {
                *done = p;
                return LINE_RESULT_FULL;
            }
            p++;
            continue;
        }
        case DOCkindLINEBREAK:
        case DOCkindPAGEBREAK:
        case DOCkindCOLUMNBREAK:
            setEmpty(&ls->pd[p], ls->x);
            ls->accepted++;
            *done = p + 1;
            if (tp.tpKind == DOCkindLINEBREAK || para->biParaProperties.ppInTable)
                return LINE_RESULT_LINE_BREAK;
            return LINE_RESULT_PAGE_BREAK;
        case DOCkindNOTESEP:
        case DOCkindNOTESEPC:
        {
            // The rule above the notes: two inches, in a room of its own
            // that does not grow with the separator's font, as the office
            // suite sets it. A text line there would push the last body
            // line of every page with notes to the next page.
            const int width = 2880;
            if (ls->x + width >= rightLimit && ls->accepted >= 1)
            {
                *done = p;
                return LINE_RESULT_FULL;
            }
            setEmpty(&ls->pd[p], ls->x);
            ls->pd[p].pdWidthTwips = width;
            ls->pd[p].pdVisibleWidthTwips = width;
            ls->ascent = std::max(ls->ascent, DOC_NOTE_RULE_ROOM_TWIPS);
            ls->noteRule = 1;
            ls->x += width;
            ls->accepted++;
            ls->hasContent = 1;
            p++;
            continue;
        }
        case DOCkindSHAPE:
            if (const DocShape* ds = docParticuleShape(para, p); ds && ds->dsInLine)
            {
                // It stands on the baseline and takes its room like a letter.
                if (!placeBox(ls, p, docShapeWidth(ds), docShapeHeight(ds), rightLimit))
                {
                    *done = p;
                    return LINE_RESULT_FULL;
                }
                p++;
                continue;
            }
            [[fallthrough]];
        case DOCkindFIELDSTART:
        case DOCkindFIELDEND:
        case DOCkindNOTE:
        case DOCkindXE:
        case DOCkindTC:
            // Index and contents entries are marks without room of their own.
            setEmpty(&ls->pd[p], ls->x);
            if (tp.tpKind != DOCkindFIELDSTART)
                ls->accepted++;
            p++;
            continue;
        default:
            APP_LOG(docKindStr(tp.tpKind));
            return -1;
        }
    }
    *done = p;
    return LINE_RESULT_PARA_END;
}

// The next tab stop after x: its position, alignment and number (-1 for the
// default interval).
void findTabStop(int* position, int* kind, int* number, const LineState* ls, int x)
{
    const ParaProperties* pp = &ls->para->biParaProperties;
    TabStop ts;
    tabStopInit(&ts);
    int interval = ls->bd->bdProperties.dpTabIntervalTwips;
    if (docTabStopAfter(&ts, position, number, pp, ls->pg->pgLeftEdgeTwips,
                        ls->pg->pgTextStartTwips, interval, x))
    {
        APP_LOG(interval);
        *position = x + 720;
        *number = -1;
    }
    *kind = *number >= 0 ? ts.tsAlignment : DOCtaLEFT;
}

// Moves the chunk [from, upto) after tab particule tab right for its alignment.
void alignTab(LineState* ls, int tab, int from, int upto)
{
    ParticuleData* pdTab = &ls->pd[tab];
    int start = pdTab->pdX0Twips;
    int position = pdTab->pdTabPositionTwips;
    if (upto <= from)
    {
        pdTab->pdWidthTwips = position - start;
        ls->x = std::max(ls->x, position);
        return;
    }
    const ParticuleData* last = &ls->pd[upto - 1];
    int w = last->pdX0Twips + last->pdVisibleWidthTwips - start;
    int shift = 0;
    switch (pdTab->pdTabKind)
    {
    case 0:
        return;
    case 1:
        shift = position - w - start;
        break;
    case 2:
        shift = position - w / 2 - start;
        break;
    case 3:
    {
        int decimalRight = last->pdX0Twips + last->pdVisibleWidthTwips;
        for (int q = upto - 1; q >= from; q--)
            if (ls->pd[q].pdDecimalWidthTwips < ls->pd[q].pdWidthTwips)
            {
                decimalRight = ls->pd[q].pdX0Twips + ls->pd[q].pdDecimalWidthTwips;
                break;
            }
        shift = position - (decimalRight - start) - start;
        break;
    }
    default:
        APP_LOG(pdTab->pdTabKind);
        return;
    }
    if (shift < 0)
        shift = 0;
    for (int q = from; q < upto; q++)
        ls->pd[q].pdX0Twips += shift;
    pdTab->pdWidthTwips = shift;
    ls->x += shift;
}

void justifyLine(LineState* ls, int from, int upto, int right)
{
    DocTreeItem* para = ls->para;
    int left = from;
    for (int q = upto - 2; q >= from; q--)
        if (para->biParaParticules[q].tpKind == DOCkindTAB)
        {
            if (ls->pd[q].pdTabKind != 0)
            {
                APP_LOG(ls->pd[q].pdTabKind);
                return;
            }
            left = q + 1;
            break;
        }
    while (upto > left && para->biParaParticules[upto - 1].tpStrlen == 0)
        upto--;
    if (upto - left <= 1)
        return;
    const ParticuleData* last = &ls->pd[upto - 1];
    int extra = right - (last->pdX0Twips + last->pdVisibleWidthTwips);
    const ParaParticule& lastTp = para->biParaParticules[upto - 1];
    if (extra < 0 && endsWithHangingMark(para->biParaString, lastTp.tpStroff + lastTp.tpStrlen))
        extra = 0; // a mark that hangs in the margin
    if (extra < 0)
    {
        int x1TestLines = last->pdX0Twips + last->pdVisibleWidthTwips;
        APP_LOG(extra, x1TestLines);
        extra = 0;
    }
    long total = 0;
    const std::string& s = para->biParaString;
    for (int q = left; q < upto - 1; q++)
    {
        const ParaParticule& tp = para->biParaParticules[q];
        ParticuleData* pd = &ls->pd[q];
        pd->pdJustifyWeight = 0;
        pd->pdJustifyShift = 0;
        if (tp.tpKind == DOCkindTEXT && tp.tpStrlen > 0 &&
            isSpace(docUtf8Before(s.data(), tp.tpStroff + tp.tpStrlen)))
        {
            pd->pdJustifyWeight = static_cast<int>(
                std::sqrt(std::max(0, pd->pdWidthTwips + ls->pd[q + 1].pdVisibleWidthTwips)));
            total += pd->pdJustifyWeight;
        }
    }
    if (total == 0)
        return;
    int left_over = extra;
    for (int q = left; q < upto - 1; q++)
    {
        ParticuleData* pd = &ls->pd[q];
        int shift = static_cast<int>(static_cast<long>(extra) * pd->pdJustifyWeight / total);
        shift = std::min(shift, left_over);
        pd->pdJustifyShift = shift;
        left_over -= shift;
    }
    for (int q = left; q < upto - 1 && left_over > 0; q++)
        if (ls->pd[q].pdJustifyWeight > 0)
        {
            ls->pd[q].pdJustifyShift++;
            left_over--;
        }
    int moved = 0;
    for (int q = left; q < upto; q++)
    {
        ls->pd[q].pdX0Twips += moved;
        ls->pd[q].pdWidthTwips += ls->pd[q].pdJustifyShift;
        moved += ls->pd[q].pdJustifyShift;
    }
}

// The first line of a list paragraph whose level centres its label, or sets
// it flush right: the label is laid out from the column's left edge and
// moved to centre on (end at) the first-line start; the list-text field's
// start carries the shift. When no tab follows the label, the field's end
// carries the gap to the next tab stop, where the text goes on. *p becomes
// the first particule after what was laid out; 0, or -1.
int layoutListLabel(LineState* ls, int* p)
{
    DocTreeItem* para = ls->para;
    const ParaProperties* pp = &para->biParaProperties;
    const std::vector<ParaParticule>& tps = para->biParaParticules;
    int n = static_cast<int>(tps.size());
    if (pp->ppListOverride <= 0 || n == 0 || tps[0].tpKind != DOCkindFIELDSTART)
        return 0;
    int field = tps[0].tpObjectNumber;
    if (field < 0 || field >= static_cast<int>(ls->bd->bdFields.size()) ||
        ls->bd->bdFields[field].dfKind != DOCfkLISTTEXT)
        return 0;
    ListOverride* lo = nullptr;
    DocumentList* dl = nullptr;
    const ListLevel* level = nullptr;
    int startAt[DLmaxLEVELS], style[DLmaxLEVELS];
    if (docListOverrideLookup(&lo, &dl, ls->bd, pp->ppListOverride))
    {
        APP_LOG(pp->ppListOverride);
        return 0;
    }
    int ilvl = std::min(std::max(pp->ppListLevel, 0), DLmaxLEVELS - 1);
    if (docListEffectiveLevel(startAt, style, &level, ilvl, dl, lo) || !level)
    {
        APP_LOG(pp->ppListLevel);
        return 0;
    }
    int justification = level->dllJustification;
    if (justification == 0)
        return 0;
    if (justification != 1 && justification != 2)
    {
        APP_LOG(justification);
        return 0;
    }
    int end = 1;
    while (end < n && tps[end].tpKind != DOCkindTAB &&
           !(tps[end].tpKind == DOCkindFIELDEND && tps[end].tpObjectNumber == field))
        end++;
    if (end >= n)
        return 0;
    int left = ls->pg->pgLeftEdgeTwips;
    ls->x = left;
    int done = 0;
    int result = layoutParticules(ls, 0, end, &done);
    if (result < 0)
        return -1;
    int right = left;
    for (int q = 1; q < done; q++)
        if (tps[q].tpKind == DOCkindTEXT && tps[q].tpStrlen > 0)
            right = std::max(right, ls->pd[q].pdX0Twips + ls->pd[q].pdVisibleWidthTwips);
    int width = right - left;
    int at = ls->pg->pgFirstLineStartTwips;
    int shift = justification == 1 ? at - width / 2 - left : at - width - left;
    if (shift < 0)
        shift = 0;
    ls->pd[0].pdWidthTwips = shift;
    for (int q = 1; q < done; q++)
        ls->pd[q].pdX0Twips += shift;
    ls->x += shift;
    *p = done;
    if (result == LINE_RESULT_PARA_END && done == end && tps[end].tpKind == DOCkindFIELDEND)
    {
        int position, kind, number;
        findTabStop(&position, &kind, &number, ls, ls->x);
        setEmpty(&ls->pd[end], ls->x);
        ls->pd[end].pdWidthTwips = std::max(position - ls->x, 0);
        ls->x = std::max(position, ls->x);
        ls->accepted++;
        *p = end + 1;
    }
    return 0;
}

// Aligns the particules [from, upto) of a line, or of one piece of it, in
// the room that ends at right.
void alignPiece(LineState* ls, int result, int from, int upto, int right)
{
    const ParticuleData* last = &ls->pd[upto - 1];
    int lineEnd = last->pdX0Twips + last->pdVisibleWidthTwips;
    int shift = 0;
    switch (ls->para->biParaProperties.ppAlignment)
    {
    case DOCiaLEFT:
        break;
    case DOCiaCENTERED:
        shift = (right - lineEnd) / 2;
        break;
    case DOCiaRIGHT:
        shift = right - lineEnd;
        break;
    case DOCiaJUSTIFIED:
        // The piece before a hole is full: it is justified as well.
        if (result == LINE_RESULT_FULL || upto == ls->afterHole)
            justifyLine(ls, from, upto, right);
        break;
    default:
        APP_LOG(ls->para->biParaProperties.ppAlignment);
        break;
    }
    if (shift > 0)
        for (int q = from; q < upto; q++)
            ls->pd[q].pdX0Twips += shift;
}

} // namespace

int docLayoutTextLine(DocBuffer* bd, TextLine* tl, DocTreeItem* para, int part,
                      const PostScriptFontList* psfl, ParticuleData* pd, const ParaGeometry* pg)
{
    int n = static_cast<int>(para->biParaParticules.size());
    LineState ls;
    memset(&ls, 0, sizeof ls);
    ls.bd = bd;
    ls.para = para;
    ls.psfl = psfl;
    ls.pd = pd;
    ls.pg = pg;
    ls.attributeNumber = -1;
    ls.afterHole = -1;
    ls.x = part == 0 ? pg->pgFirstLineStartTwips : pg->pgTextStartTwips;
    for (const TabStop& ts : para->biParaProperties.ppTabStopList.tslTabStops)
        ls.decimalTabs = ls.decimalTabs || ts.tsAlignment == DOCtaDECIMAL;

    int p = part;
    int result = LINE_RESULT_PARA_END;
    int pendingTab = -1;
    if (part == 0 && layoutListLabel(&ls, &p))
        return -1;
    while (true)
    {
        int done = p;
        int chunkStart = p;
        result = layoutParticules(&ls, p, n, &done);
        if (result < 0)
            return -1;
        if (pendingTab >= 0)
            alignTab(&ls, pendingTab, chunkStart, done);
        pendingTab = -1;
        p = done;
        if (result != LINE_RESULT_TAB)
            break;
        int position, kind, number;
        findTabStop(&position, &kind, &number, &ls, ls.x);
        if (position > pg->pgRightLimitTwips && ls.accepted >= 1)
        {
            result = LINE_RESULT_FULL;
            break;
        }
        ParticuleData* pdTab = &pd[p];
        setEmpty(pdTab, ls.x);
        TextAttribute ta;
        docGetTextAttribute(&ta, bd, para->biParaParticules[p].tpTextAttrNr);
        pdTab->pdFaceInfo = docLayoutFaceOfAttribute(bd, psfl, &ta);
        pdTab->pdWidthTwips = position - ls.x;
        pdTab->pdTabKind = kind;
        pdTab->pdTabNumber = number;
        pdTab->pdTabPositionTwips = position;
        ls.accepted++;
        ls.hasContent = 1;
        if (kind == 0)
            ls.x = position;
        else
            pendingTab = p;
        p++;
    }
    if (p <= part)
    {
        int accepted = ls.accepted;
        APP_LOG(accepted);
        return -1;
    }
    // A field start at the line's end goes to the next line.
    while (p - part > 1 && para->biParaParticules[p - 1].tpKind == DOCkindFIELDSTART)
        p--;

    const ParaProperties* pp = &para->biParaProperties;
    int paraAscent = PARA_ASCENT(para), paraDescent = PARA_DESCENT(para);
    int leading = PARA_LEADING(para);
    if (ls.cjkText && !ls.faceText)
    {
        // A line of Chinese alone is as tall as the CJK font makes it, as in
        // the office programs: the paragraph's Latin face has no part in it.
        paraAscent = paraDescent = leading = 0;
    }
    if (ls.noteRule && !ls.cjkText && !ls.faceText)
    {
        // Nor has the separator's font a part in the line of the rule alone.
        paraAscent = paraDescent = leading = 0;
    }
    if (ls.boxes && !ls.cjkText && !ls.faceText && ls.ascent >= paraAscent - paraDescent + leading)
    {
        // A picture taller than the text on a line of its own is the line:
        // the office suite puts no descent or gap of the paragraph's font
        // under it, so a chapter's pictures do not push its end a page on.
        paraAscent = paraDescent = leading = 0;
    }
    int ascent = std::max(paraAscent, ls.ascent);
    int height = ascent + std::max(-paraDescent, -ls.descent);
    int stride = ascent + std::max(leading - paraDescent, -ls.descent);
    if (pp->ppLineSpacingTwips != 0 && pp->ppLineSpacingIsMultiple)
    {
        // A multiple of single spacing, in 240ths: 276 is 1.15.
        stride = utilClampTwips(static_cast<double>(stride) * std::abs(pp->ppLineSpacingTwips) / 240);
    }
    else if (pp->ppLineSpacingTwips != 0)
    {
        // Exact and at-least spacing hold for every line, the last one too,
        // and the room a line gains lies above its text, as the office
        // programs lay them out.
        int natural = stride;
        if (pp->ppLineSpacingTwips < 0)
            stride = -pp->ppLineSpacingTwips;
        else
            stride = std::max(stride, pp->ppLineSpacingTwips);
        if (stride > natural)
        {
            ascent += stride - natural;
            height += stride - natural;
        }
    }

    // Each piece of a line that skips a hole is aligned in its own room.
    if (ls.afterHole > part && ls.afterHole < p)
    {
        alignPiece(&ls, result, part, ls.afterHole, pg->pgHoleX0Twips);
        alignPiece(&ls, result, ls.afterHole, p, pg->pgRightLimitTwips);
    }
    else
        alignPiece(&ls, result, part, p, pg->pgRightLimitTwips);

    tl->tlFirstParticule = part;
    tl->tlStroff = para->biParaParticules[part].tpStroff;
    tl->tlParticuleCount = p - part;
    const ParaParticule& lastTp = para->biParaParticules[p - 1];
    tl->tlStrlen = lastTp.tpStroff + lastTp.tpStrlen - tl->tlStroff;
    tl->tlWordCount = ls.words;
    tl->tlLineAscentTwips = ascent;
    tl->tlLineHeightTwips = height;
    tl->tlLineStride = stride;
    tl->tlHasInkInside = ls.hasContent;
    tl->tlHasPageBreak =
        result == LINE_RESULT_PAGE_BREAK && para->biInExternalItem == DOCinBODY && !pp->ppInTable;
    return p - part;
}
