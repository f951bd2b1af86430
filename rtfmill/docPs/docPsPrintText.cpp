// The text of a line: runs of text in their faces (and what the faces cannot
// show through the CID font), underline and strikethrough, tab leaders,
// pictures, bookmarks, note references and hyperlinks, note separators.
#include "docPs/docPsPrint.h"

#include "docLayout/docLayoutKeptLines.h"
#include "docLayout/docLayoutMeasure.h"

#include "Scrivel/docHtmlWrite.h"
#include "Scrivel/docTreeDump.h"
#include "appUtil/appLog.h"
#include "appUtil/psAfm.h"
#include "appUtil/utilPsCid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
struct LineContext
{
    DocPsPrinter* dpp;
    DrawingContext* dc;
    DocTreeItem* para;
    const ParticuleData* pd;
    int xShift, yShift;
    int baseline, lineTop, lineHeight;
    int end; // past the line's last particule
};

// The size text is shown at, as the font selection makes it.
int textSizeTwips(const TextAttribute* ta)
{
    int size = 10 * ta->taFontSizeHalfPoints;
    if (ta->taSuperSub == TEXTvaSUPERSCRIPT || ta->taSuperSub == TEXTvaSUBSCRIPT)
        size = (6 * size) / 10;
    if (ta->taSmallCaps)
        size = (8 * size) / 10;
    return size;
}

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

// Small capitals: capitals (and everything but lower-case letters) at the
// full size, lower-case letters as capitals at the reduced size.
int showSmallCaps(DocPsPrinter* dpp, DrawingContext* dc, const TextAttribute* ta,
                  const std::string& text, int x, int y)
{
    TextAttribute full = *ta;
    full.taSmallCaps = 0;
    const AfmFontInfo* afi = docPsFaceOfAttribute(dpp, ta)->dpfFontInfo;
    size_t at = 0;
    while (at < text.size())
    {
        bool reduced = isLower(text[at]);
        size_t end = at;
        while (end < text.size() && isLower(text[end]) == reduced)
            end++;
        std::string piece = text.substr(at, end - at);
        if (reduced)
            for (char& c : piece)
                c = static_cast<char>(c - 'a' + 'A');
        const TextAttribute* shown = reduced ? ta : &full;
        if (docPsShowText(dpp, dc, shown, piece.data(), static_cast<int>(piece.size()), x, y))
            return -1;
        x += docLayoutMeasureText(nullptr, piece.data(), static_cast<int>(piece.size()),
                                  textSizeTwips(shown), afi);
        at = end;
    }
    return 0;
}

// The baseline shift of superscript and subscript text.
int superSubShift(const TextAttribute* ta, const AfmFontInfo* afi)
{
    if (!afi || (ta->taSuperSub != TEXTvaSUPERSCRIPT && ta->taSuperSub != TEXTvaSUBSCRIPT))
        return 0;
    long s = 10L * ta->taFontSizeHalfPoints;
    long a = ta->taSuperSub == TEXTvaSUPERSCRIPT ? afi->afiAscender : afi->afiDescender;
    // Some metrics files give neither (the URW faces write 0): the capitals'
    // height and the bottom of the font's box stand in for them.
    if (a == 0)
        a = ta->taSuperSub == TEXTvaSUPERSCRIPT ? afi->afiCapHeight : afi->afiFontBBox[1];
    return static_cast<int>((a * ((6 * s) / 10) + 500) / 1000 - (a * s + 500) / 1000);
}

// Consecutive particules with the property make one filled rectangle each.
void decorate(LineContext* lc, int from, int count, int underline)
{
    DocBuffer* bd = lc->dpp->dppDocument;
    int p = from;
    while (p < from + count)
    {
        TextAttribute ta;
        docGetTextAttribute(&ta, bd, lc->para->biParaParticules[p].tpTextAttrNr);
        if (!(underline ? ta.taTextIsUnderlined : ta.taHasStrikethrough))
        {
            p++;
            continue;
        }
        int last = p;
        while (last + 1 < from + count)
        {
            TextAttribute next;
            docGetTextAttribute(&next, bd, lc->para->biParaParticules[last + 1].tpTextAttrNr);
            if (!(underline ? next.taTextIsUnderlined : next.taHasStrikethrough))
                break;
            last++;
        }
        const AfmFontInfo* afi = lc->pd[p].pdFaceInfo;
        if (!afi)
            afi = docPsFaceOfAttribute(lc->dpp, &ta)->dpfFontInfo;
        double s = textSizeTwips(&ta);
        double thickness = afi ? (s * afi->afiUnderlineThickness + 500) / 1000 : s / 20;
        int top;
        if (underline)
            top = lc->yShift + lc->baseline -
                  static_cast<int>(afi ? (s * afi->afiUnderlinePosition + 500) / 1000 : -s / 10);
        else if (!afi || afi->afiXHeight < 2)
            top = lc->yShift + lc->baseline - static_cast<int>(s) / 4;
        else
            top = lc->yShift + lc->baseline -
                  (static_cast<int>(s) * afi->afiXHeight / 2 + 500) / 1000;
        int x0 = lc->pd[p].pdX0Twips;
        int x1 = lc->pd[last].pdX0Twips + lc->pd[last].pdWidthTwips;
        docDrawSetColorNumber(lc->dc, lc->dpp, ta.taTextColorNumber);
        psRectFill(&lc->dpp->dppState, lc->xShift + x0, top, x1 - x0,
                   std::max(1, static_cast<int>(thickness)));
        p = last + 1;
    }
}

void decorateBoth(LineContext* lc, int from, int count)
{
    decorate(lc, from, count, 1);
    decorate(lc, from, count, 0);
}

// The run from a text particule, shown; *decorated tells whether it is
// underlined or struck through (the whole run is: it has one attribute).
int showRun(LineContext* lc, int part, int* drawn, bool* decorated)
{
    DocPsPrinter* dpp = lc->dpp;
    // The layout measures words with their kerning, which show leaves out:
    // words of Latin text each stand where the layout put them, so that
    // the difference never adds up along a line. A run of other text is
    // shown whole.
    auto hasLatin = [lc, part](int length)
    {
        const char* bytes =
            lc->para->biParaString.data() + lc->para->biParaParticules[part].tpStroff;
        return std::any_of(bytes, bytes + length,
                           [](char b) { return b > ' ' && static_cast<unsigned char>(b) < 0x80; });
    };
    int length, count;
    TextAttribute ta;
    docDrawTextSpan(&length, &count, &ta, dpp->dppDocument, lc->para, part, lc->end - part, 1);
    if (!hasLatin(length))
    {
        // The run has the first particule's attribute: only its extent is new.
        // It ends where the line skips the room of a shape it wraps around.
        int joined = 1;
        while (part + joined < lc->end &&
               lc->pd[part + joined].pdX0Twips <=
                   lc->pd[part + joined - 1].pdX0Twips + lc->pd[part + joined - 1].pdWidthTwips)
            joined++;
        int runLength, runCount;
        docDrawTextSpan(&runLength, &runCount, &ta, dpp->dppDocument, lc->para, part, joined, 0);
        if (!hasLatin(runLength))
        {
            length = runLength;
            count = runCount;
        }
    }
    *drawn = count;
    *decorated = ta.taTextIsUnderlined || ta.taHasStrikethrough;
    if (length <= 0)
        return 0;
    std::string text = lc->para->biParaString.substr(lc->para->biParaParticules[part].tpStroff,
                                                     static_cast<size_t>(length));
    const DocPsFace* face = docPsFaceOfAttribute(dpp, &ta);
    int x = lc->xShift + lc->pd[part].pdX0Twips;
    int y = lc->yShift + lc->baseline + superSubShift(&ta, face->dpfFontInfo);
    if (ta.taSmallCaps && !ta.taCapitals)
        return showSmallCaps(dpp, lc->dc, &ta, text, x, y);
    if (ta.taCapitals)
        for (char& c : text)
            if (isLower(c))
                c = static_cast<char>(c - 'a' + 'A');
    return docPsShowText(dpp, lc->dc, &ta, text.data(), static_cast<int>(text.size()), x, y,
                         docLayoutPunctuationAt(docLayoutCjkPunctuation(dpp->dppDocument, &ta),
                                                lc->para->biParaString,
                                                lc->para->biParaParticules[part].tpStroff, length));
}

// The note index that a note reference field refers to, or -1.
int noteOfReference(const DocBuffer* bd, const DocTreeItem* para, int part)
{
    int noteIndex = docNoteOfParticule(bd, &para->biParaParticules[part]);
    if (noteIndex < 0)
    {
        int cnt = part;
        APP_LOG(cnt, noteIndex);
    }
    return noteIndex;
}

void startField(LineContext* lc, int part)
{
    DocPsPrinter* dpp = lc->dpp;
    PrintingState* ps = &dpp->dppState;
    DocBuffer* bd = dpp->dppDocument;
    const ParaParticule* tp = &lc->para->biParaParticules[part];
    if (tp->tpObjectNumber < 0 || tp->tpObjectNumber >= static_cast<int>(bd->bdFields.size()))
        return;
    const DocField* df = &bd->bdFields[tp->tpObjectNumber];
    int x0 = lc->xShift + lc->pd[part].pdX0Twips;
    switch (df->dfKind)
    {
    case DOCfkBOOKMARK:
        if (!df->dfInstruction.empty())
            psDestination(ps, lc->lineTop, df->dfInstruction.data(),
                          static_cast<int>(df->dfInstruction.size()));
        break;
    case DOCfkCHFTN:
    {
        int noteIndex =
            lc->para->biInExternalItem == DOCinBODY ? noteOfReference(bd, lc->para, part) : -1;
        if (lc->para->biInExternalItem != DOCinBODY)
        {
            // The mark at the start of a note: the note that holds this paragraph.
            DocNote* dn = nullptr;
            noteIndex = docParagraphNote(&dn, bd, lc->para, tp->tpStroff);
        }
        char ref[32], def[32];
        snprintf(ref, sizeof ref, "_NREF_%d", noteIndex + 1);
        snprintf(def, sizeof def, "_NDEF_%d", noteIndex + 1);
        int inBody = lc->para->biInExternalItem == DOCinBODY;
        const char* here = inBody ? ref : def;
        const char* there = inBody ? def : ref;
        psDestination(ps, lc->lineTop, here, static_cast<int>(strlen(here)));
        dpp->dppLinkFile.clear();
        psStartLink(ps, nullptr, 0, there, static_cast<int>(strlen(there)), 1);
        ps->psLinkX0 = x0;
        break;
    }
    case DOCfkHYPERLINK:
    {
        if (docFieldGetHyperlink(dpp->dppLinkFile, dpp->dppLinkMark, df->dfInstruction))
            break;
        psStartLink(ps, dpp->dppLinkFile.empty() ? nullptr : dpp->dppLinkFile.data(),
                    static_cast<int>(dpp->dppLinkFile.size()),
                    dpp->dppLinkMark.empty() ? nullptr : dpp->dppLinkMark.data(),
                    static_cast<int>(dpp->dppLinkMark.size()), 0);
        ps->psLinkX0 = x0;
        break;
    }
    default:
        break;
    }
}

// One particule, or a run of text particules; the number drawn, or -1.
int drawParticule(LineContext* lc, int part)
{
    DocPsPrinter* dpp = lc->dpp;
    PrintingState* ps = &dpp->dppState;
    DocTreeItem* para = lc->para;
    const ParaParticule* tp = &para->biParaParticules[part];
    switch (tp->tpKind)
    {
    case DOCkindTEXT:
    {
        int drawn = 1;
        bool decorated = false;
        if (showRun(lc, part, &drawn, &decorated))
            return -1;
        if (decorated)
            decorateBoth(lc, part, drawn);
        ps->psLinkParticuleCount += drawn;
        return drawn;
    }
    case DOCkindTAB:
    {
        int number = lc->pd[part].pdTabNumber;
        if (number >= 0 &&
            number < static_cast<int>(para->biParaProperties.ppTabStopList.tslTabStops.size()))
        {
            TextAttribute ta;
            docGetTextAttribute(&ta, dpp->dppDocument, tp->tpTextAttrNr);
            if (docPsDrawTabLeader(dpp, lc->dc, lc->xShift, lc->yShift, para, part, lc->pd,
                                   lc->baseline, 10 * ta.taFontSizeHalfPoints))
                APP_LOG_FAIL();
        }
        decorateBoth(lc, part, 1);
        ps->psLinkParticuleCount++;
        return 1;
    }
    case DOCkindOBJECT:
    {
        if (tp->tpObjectNumber < 0 ||
            tp->tpObjectNumber >= static_cast<int>(para->biParaObjects.size()))
        {
            APP_LOG(tp->tpObjectNumber, para->biParaObjects.size());
            return 1;
        }
        int drawn =
            docPsDrawObject(dpp, lc->dc, lc->xShift, lc->yShift,
                            &para->biParaObjects[tp->tpObjectNumber], &lc->pd[part], lc->baseline);
        if (drawn < 1)
            APP_LOG(drawn);
        return drawn < 0 ? -1 : 1;
    }
    case DOCkindFIELDSTART:
        startField(lc, part);
        return 1;
    case DOCkindFIELDEND:
        if (ps->psInsideLink)
        {
            psLinkAnnotation(ps, lc->xShift + lc->pd[part].pdX0Twips,
                             lc->pd[part].pdVisibleWidthTwips, lc->lineTop, lc->lineHeight);
            psEndLink(ps);
        }
        return 1;
    case DOCkindNOTESEP:
    case DOCkindNOTESEPC:
    {
        TextAttribute ta;
        docGetTextAttribute(&ta, dpp->dppDocument, tp->tpTextAttrNr);
        docDrawSetColorNumber(lc->dc, dpp, ta.taTextColorNumber);
        int y = lc->yShift + lc->baseline - (DOC_NOTE_RULE_ROOM_TWIPS + DOC_NOTE_RULE_TWIPS) / 2;
        psRectFill(ps, lc->xShift + lc->pd[part].pdX0Twips, y, 2800, DOC_NOTE_RULE_TWIPS);
        return 1;
    }
    case DOCkindNOTE:
    case DOCkindLINEBREAK:
    case DOCkindPAGEBREAK:
    case DOCkindCOLUMNBREAK:
    case DOCkindSHAPE:
    case DOCkindTC:
    case DOCkindXE:
        return 1;
    default:
        APP_LOG(docKindStr(tp->tpKind));
        return -1;
    }
}
} // namespace

int docPsShowText(DocPsPrinter* dpp, DrawingContext* dc, const TextAttribute* ta, const char* utf8,
                  int length, int x, int y, int punctuation)
{
    PrintingState* ps = &dpp->dppState;
    SioOutputStream* sos = ps->psOutput;
    const DocPsFace* face = docPsFaceOfAttribute(dpp, ta);
    const AfmFontInfo* afi = face->dpfFontInfo;
    int size = textSizeTwips(ta);
    if (punctuation < 0)
        punctuation = docLayoutCjkPunctuation(dpp->dppDocument, ta);
    // Whether the character before the one read follows Chinese text: each
    // piece is measured as the text it continues.
    bool afterCjk = (punctuation & DOC_PUNCT_FOLLOWS_CJK) != 0;
    int cjkPunctuation = punctuation;
    std::string bytes;
    // The glyph of a byte of the face's encoding.
    const short* codeToGlyph = !afi ? nullptr
                               : face->dpfEncoding >= 0 && face->dpfEncoding < ENCODINGps_COUNT
                                   ? afi->afiEncodings[face->dpfEncoding].pecCodeToGlyph
                                   : afi->afiCodeMap;
    // The face's kerning pairs, read now if nothing has measured with it yet:
    // then a glyph's pair count tells, without a lookup, that it kerns with
    // nothing after it, as most glyphs do.
    psAfmLoadKerning(afi);
    auto kerning = [afi](int first, int second)
    {
        return first >= 0 && second >= 0 && first < afi->afiMetricCount &&
                       afi->afiMetrics[first].acmKernPairCount > 0
                   ? docLayoutKerning(afi, first, second)
                   : 0;
    };
    int pos = 0;
    while (pos < length)
    {
        // The longest piece that the face shows, or that it does not show.
        int start = pos;
        cjkPunctuation = (punctuation & 3) | (afterCjk ? DOC_PUNCT_FOLLOWS_CJK : 0);
        int glyph = -1;
        bool shown = true, positioned = false;
        bytes.clear();
        // Bytes in the face's encoding go out as strings; a glyph the face
        // has outside its encoding is shown by its name.
        auto flush = [&]()
        {
            if (bytes.empty() && glyph < 0)
                return;
            if (!positioned)
            {
                docDrawSetFont(dc, dpp, 0, ta);
                docDrawSetColorNumber(dc, dpp, ta->taTextColorNumber);
            }
            if (!bytes.empty())
            {
                if (!positioned)
                    psShowAt(ps, reinterpret_cast<const unsigned char*>(bytes.data()),
                             static_cast<int>(bytes.size()), x, y);
                else
                {
                    psWriteString(sos, reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
                    sioOutputPutString(" show\n", sos);
                }
                positioned = true;
                bytes.clear();
            }
            if (glyph >= 0)
            {
                if (!positioned)
                    sioOutputPrintf(sos, "%d %d moveto ", x, y);
                sioOutputPrintf(sos, "/%s glyphshow\n", afi->afiMetrics[glyph].acmN);
                ps->psLastPageMarked = ps->psPagesPrinted;
                positioned = true;
                glyph = -1;
            }
        };
        // The text was measured with the face's kerning: the second glyph of
        // a pair kerned closer goes where the layout put it (at the kerned
        // width of what comes before it), so that no word runs into the
        // space after it. A pair kerned apart is shown without it: the word
        // ends a little short of its measure, and text read back from the
        // page still finds the space after it.
        int previous = -1;
        auto kern = [&](int g, int at)
        {
            int k = kerning(previous, g);
            previous = g;
            if (k >= 0)
                return;
            int to = x + docLayoutMeasureText(nullptr, utf8 + start, at - start, size, afi,
                                              cjkPunctuation) +
                     static_cast<int>((static_cast<long>(k) * size + (k > 0 ? 500 : -500)) / 1000);
            flush();
            sioOutputPrintf(sos, "%d %d moveto\n", to, y);
        };
        while (pos < length)
        {
            // A run of ASCII in a face that shows it by the characters' own
            // codes goes out as it is (but an f, which may begin a ligature).
            if (shown && face->dpfAsciiAsIs)
            {
                int end = pos;
                const int asciiFrom = pos;
                while (end < length && utf8[end] >= ' ' && utf8[end] < 0x7F && utf8[end] != 'f')
                {
                    int g = codeToGlyph[static_cast<unsigned char>(utf8[end])];
                    if (kerning(previous, g) < 0)
                    {
                        bytes.append(utf8 + pos, static_cast<size_t>(end - pos));
                        pos = end;
                        kern(g, end);
                    }
                    previous = g;
                    end++;
                }
                bytes.append(utf8 + pos, static_cast<size_t>(end - pos));
                pos = end;
                if (end > asciiFrom)
                    afterCjk = false;
                if (pos >= length)
                    break;
            }
            int at = pos;
            const bool afterCjkBefore = afterCjk;
            unsigned c = docUtf8Next(utf8, length, &pos);
            int g = -1;
            int code = docPunctuationIsCjk(punctuation, c, &afterCjk)
                           ? -1
                           : docPsCharacterShown(afi, face->dpfEncoding, c, &g);
            // The layout measured the face's f-ligatures: they are shown, by
            // their names, so that the word is as wide as it was measured.
            int ligatureBytes = 0;
            int ligature = docLayoutLigatureAt(afi, utf8, length, at, &ligatureBytes);
            if (ligature >= 0)
            {
                code = DOCpsBY_NAME;
                g = ligature;
                pos = at + ligatureBytes;
                afterCjk = false;
            }
            bool isShown = code != -1;
            if (at == start)
                shown = isShown;
            else if (isShown != shown)
            {
                pos = at;
                afterCjk = afterCjkBefore;
                break;
            }
            if (code >= 0)
            {
                kern(codeToGlyph[code], at);
                bytes.push_back(static_cast<char>(code));
            }
            else if (code == DOCpsBY_NAME)
            {
                kern(g, at);
                flush();
                glyph = g;
                flush();
            }
            else
                previous = -1;
        }
        if (shown)
            flush();
        else if (dpp->dppCidFont >= 0)
        {
            docDrawSetColorNumber(dc, dpp, ta->taTextColorNumber);
            int index = 0;
            bool boldFace = false;
            const char* file = docPsCjkFontFile(dpp, ta, &index, &boldFace);
            int font = file ? psCidNoteText(dpp->dppCidFonts, file, index, utf8, 0) : -1;
            if (font < 0)
                font = dpp->dppCidFont;
            // The size kept is negative for the slanted font.
            const int sizeKey = ta->taFontIsSlanted ? -size : size;
            if (dpp->dppCidSizeSelected != sizeKey || dpp->dppCidFontSelected != font)
            {
                psCidSelectFont(ps, dpp->dppCidFonts, font, size, ta->taFontIsSlanted);
                dpp->dppCidSizeSelected = sizeKey;
                dpp->dppCidFontSelected = font;
                dc->dcCurrentFontValid = 0;
            }
            psCidShowAt(ps, dpp->dppCidFonts, font, utf8 + start, pos - start, x, y);
            // A CJK font without a bold face: bold strokes the outlines of
            // the shown glyphs, as office programs embolden.
            if (ta->taFontIsBold && !boldFace)
                psCidStrokeAt(ps, dpp->dppCidFonts, font, utf8 + start, pos - start, x, y,
                              std::max(1, size / 30));
        }
        else
        {
            // Neither a face nor a CID font shows them: left out, and counted
            // for the log line at the end of the document.
            int p = start;
            while (p < pos)
            {
                unsigned c = docUtf8Next(utf8, pos, &p);
                if (c != 0x3000)
                    dpp->dppDroppedCharacters++;
            }
        }
        if (pos < length)
            x += docLayoutMeasureText(nullptr, utf8 + start, pos - start, size, afi,
                                      cjkPunctuation);
    }
    return 0;
}

int docPsDrawTextLine(DocTreeItem* para, int line, const ParaGeometry* pg, void* through,
                      DrawingContext* dc, int, int yShift)
{
    DocPsPrinter* dpp = static_cast<DocPsPrinter*>(through);
    const TextLine* tl = &para->biParaLines[line];
    // A line of the document, even an empty one, is something the page carries.
    dpp->dppState.psLastPageMarked = dpp->dppState.psPagesPrinted;
    int count = static_cast<int>(para->biParaParticules.size());
    if (count == 0)
        return 1; // nothing to draw
    ParticuleData* pd = docLayoutParticuleData(count);
    if (!pd)
    {
        APP_LOG(count);
        return -1;
    }
    int accepted = 0;
    if (dc->dcDrawingData && dc->dcDrawingData->ddKeptLines)
        accepted = dc->dcDrawingData->ddKeptLines->find(tl, para, pg, pd);
    if (accepted == 0)
    {
        TextLine again = *tl;
        accepted = docLayoutTextLine(dc->dcDocument, &again, para, tl->tlFirstParticule,
                                     dc->dcPostScriptFontList, pd, pg);
    }
    if (accepted < 1)
    {
        if (tl->tlParticuleCount == 0)
            return 1;
        APP_LOG(accepted);
        return -1;
    }
    if (accepted > tl->tlParticuleCount && tl->tlParticuleCount > 0)
        accepted = tl->tlParticuleCount;
    PrintingState* ps = &dpp->dppState;
    if (ps->psInsideLink)
        ps->psLinkX0 = pd[tl->tlFirstParticule].pdX0Twips;
    LineContext lc{dpp,
                   dc,
                   para,
                   pd,
                   0,
                   yShift,
                   tl->tlTopPosition.lpPageYTwips + tl->tlLineAscentTwips,
                   tl->tlTopPosition.lpPageYTwips + yShift,
                   tl->tlLineHeightTwips,
                   tl->tlFirstParticule + accepted};
    int part = tl->tlFirstParticule;
    int end = tl->tlFirstParticule + accepted;
    while (part < end)
    {
        int drawn = drawParticule(&lc, part);
        if (drawn < 1)
        {
            APP_LOG(drawn);
            return -1;
        }
        part += drawn;
    }
    if (ps->psInsideLink && end > tl->tlFirstParticule)
    {
        const ParticuleData* last = &pd[end - 1];
        psLinkAnnotation(ps, last->pdX0Twips, last->pdVisibleWidthTwips, lc.lineTop, lc.lineHeight);
    }
    // The pages already printed keep no positions: a long document is not
    // held twice over to its end.
    if (dc->dcDrawingData && dc->dcDrawingData->ddKeptLines &&
        static_cast<size_t>(line) + 1 == para->biParaLines.size())
        dc->dcDrawingData->ddKeptLines->release(para);
    return accepted;
}
