// Measuring text for layout: a character the bound PostScript face has a
// glyph for is measured with the face's AFM metrics (kerning included);
// Chinese and every other character the face cannot show are measured with
// the CJK TrueType font that fontconfig chooses (advance widths from its
// hmtx table), full width for ideographs when no such font is installed.
#pragma once

#include "Scrivel/docBuf.h"
#include "Scrivel/docCodepage.h"
#include "appUtil/psAfm.h"
#include "appUtil/utilGeometry.h"
#include "appUtil/utilPsFontFamily.h"

#include <string>
#include <vector>

// The line that holds the rule above the notes, as the office suite keeps it
// on its pages: a half point rule with a millimetre (57 twips) above and
// below it. The rule is drawn in its middle.
constexpr int DOC_NOTE_RULE_TWIPS = 10;
constexpr int DOC_NOTE_RULE_ROOM_TWIPS = 57 + DOC_NOTE_RULE_TWIPS + 57;

// Line metrics in thousandths of a size: ascent, descent (<= 0), line gap.
struct DocLineMetrics
{
    int ascent, descent, gap;
};

// The face a text attribute is drawn with: the face bound to its document
// font, else the face of the catalog's serif family that has the attribute's
// weight and slant. NULL when the catalog is empty.
const AfmFontInfo* docLayoutFaceOfAttribute(const DocBuffer* bd, const PostScriptFontList* psfl,
                                            const TextAttribute* ta);

// How text sets the punctuation Chinese text shares with Latin text
// (docIsCjkPunctuation): as Latin text does, in the CJK font (text of an East
// Asian font), or in the CJK font where it follows a Chinese character, as
// the office suite sets it in text of any other font (and as the reader
// gives it the font of a double-byte run). With DOC_PUNCT_AFTER_CJK,
// DOC_PUNCT_FOLLOWS_CJK says that the text itself follows one.
constexpr int DOC_PUNCT_LATIN = 0;
constexpr int DOC_PUNCT_CJK = 1;
constexpr int DOC_PUNCT_AFTER_CJK = 2;
constexpr int DOC_PUNCT_FOLLOWS_CJK = 4;

// Whether the character is set as Chinese punctuation in text of that way;
// *afterCjk, which starts as whether the text follows a Chinese character,
// goes along with the text.
inline bool docPunctuationIsCjk(int punctuation, unsigned c, bool* afterCjk)
{
    bool cjk = docIsCjkPunctuation(c) &&
               ((punctuation & 3) == DOC_PUNCT_CJK ||
                ((punctuation & 3) == DOC_PUNCT_AFTER_CJK && *afterCjk));
    *afterCjk = cjk || docIsCjkCharacter(c);
    return cjk;
}

// The advance width in twips of UTF-8 text at a size in twips; the ink
// rectangle (x relative to the start, y up from the baseline) goes to *ink
// when it is not NULL. -1 for text that is not UTF-8.
// The punctuation Chinese text shares with Latin text is measured in the
// CJK font where `punctuation` sets it so (DOC_PUNCT_...).
int docLayoutMeasureText(Rect* ink, const char* text, int length, int sizeTwips,
                         const AfmFontInfo* afi, int punctuation = DOC_PUNCT_LATIN);
// The same, and in *keptAdvance the advance of the first `kept` bytes alone
// (a word without the spaces it may leave in the margin), in one pass; in
// *scripts, when it is not NULL, what the characters bring into a line
// (docLayoutScriptOf).
// The Chinese characters are as tall as cjkLine gives, when it is not NULL.
int docLayoutMeasureTextKept(Rect* ink, int* keptAdvance, int kept, const char* text, int length,
                             int sizeTwips, const AfmFontInfo* afi, unsigned* scripts = nullptr,
                             int punctuation = DOC_PUNCT_LATIN,
                             const DocLineMetrics* cjkLine = nullptr);
// The line metrics of the installed CJK face that prints the Chinese of text
// of the attribute, when its document font (an East Asian one) names such a
// face (its bold face for bold text when it has one): a line is as tall as
// the faces on it make it. NULL for other text, whose Chinese is as tall as
// the office suite's Chinese font (docLayoutCjkLineMetrics).
const DocLineMetrics* docLayoutCjkFaceLineMetrics(const DocBuffer* bd, const TextAttribute* ta);

// How text of the attribute sets that punctuation: DOC_PUNCT_CJK in an East
// Asian font (psCidFontIsEastAsian), else DOC_PUNCT_AFTER_CJK.
int docLayoutCjkPunctuation(const DocBuffer* bd, const TextAttribute* ta);
// The way of the `length` bytes of a paragraph's text at `offset` in text of
// that attribute's way: whether they follow a Chinese character, and
// DOC_PUNCT_LATIN for text without that punctuation.
int docLayoutPunctuationAt(int punctuation, const std::string& paragraph, int offset, int length);

// The f-ligature of the face that text starting at pos is set with (the
// longest of ffi, ffl, ff, fi, fl the face has a glyph for): the glyph's
// index in the face's metrics and its length in *bytes, or -1 when none.
// Text is measured with these glyphs, and must be printed with them.
int docLayoutLigatureOfF(const AfmFontInfo* afi, const char* text, int length, int pos, int* bytes);
// Asked for every character printed: only an f can start a ligature.
inline int docLayoutLigatureAt(const AfmFontInfo* afi, const char* text, int length, int pos,
                               int* bytes)
{
    if (!afi || pos < 0 || pos >= length || text[pos] != 'f')
        return -1;
    return docLayoutLigatureOfF(afi, text, length, pos, bytes);
}

// The kerning text is measured with between two glyphs of a face (indexes in
// its metrics), in thousandths of its size; 0 none.
int docLayoutKerning(const AfmFontInfo* afi, int first, int second);

// The line metrics of a face in thousandths of its size: ascent, descent
// (<= 0) and line gap, from the installed OpenType or TrueType version of the
// same family, weight and slant (the values that office programs set their
// lines by). 0, or -1 when no such font is installed.
int docLayoutFaceLineMetrics(int* ascent, int* descent, int* gap, const AfmFontInfo* afi);
// The same for the CJK font used for measuring (defaults when there is none).
void docLayoutCjkLineMetrics(int* ascent, int* descent, int* gap);

// The capital of a lower-case letter (Latin, Greek, Cyrillic), else c.
unsigned docLayoutUpperCase(unsigned c);
// Small capitals: the UTF-8 text with every lower-case letter in upper case,
// and the stretches of that copy as pairs of byte counts (kept as they were,
// converted): "Abc d" gives "ABC D" and 1, 2, 1, 1.
void docLayoutUpperSegments(std::string& upper, std::vector<int>& segments, const char* text,
                            int length);
// The advance of small-capital text: kept stretches at the size, converted
// ones at 8/10 of it; the ink as docLayoutMeasureText gives it.
int docLayoutSmallCapsWidth(Rect* ink, const char* text, int length, int sizeTwips,
                            const AfmFontInfo* afi);

// The file of the CJK font used for measuring, or NULL when there is none.
const char* docLayoutCjkFontFile();
// A Hei (gothic) CJK TrueType font, for text in a document font of that kind
// (docLayoutCjkNameIsSans): its file and *index in it, or NULL when none is
// installed. Such fonts come without a bold face.
const char* docLayoutCjkSansFontFile(int* index);
// Whether a document font name names a Hei face (黑体, SimHei, YaHei, 等线,
// a Sans or Gothic family). 1 or 0.
int docLayoutCjkNameIsSans(const char* name);
// The number of that font in its file (a TrueType collection holds several;
// 0 for a plain font file), or -1 when there is none.
int docLayoutCjkFontIndex();

// One code point from UTF-8 at *pos (below length), moving *pos past it;
// bad bytes give U+FFFD one byte at a time. Inline for the ASCII bytes and
// the three-byte characters that most text is made of; the rest in
// docUtf8NextMultiByte.
unsigned docUtf8NextMultiByte(const char* s, int length, int* pos);
inline unsigned docUtf8Next(const char* s, int length, int* pos)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s) + *pos;
    unsigned c = p[0];
    if (c < 0x80)
    {
        (*pos)++;
        return c;
    }
    // Three bytes: all of Chinese text.
    if ((c & 0xF0) == 0xE0 && length - *pos >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80)
    {
        *pos += 3;
        return ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    }
    return docUtf8NextMultiByte(s, length, pos);
}
// The code point that ends at byte offset end (exclusive). Inline for an
// ASCII byte, asked for at the end of every word; the rest in
// docUtf8BeforeMultiByte.
unsigned docUtf8BeforeMultiByte(const char* s, int end);
inline unsigned docUtf8Before(const char* s, int end)
{
    if (end > 0 && static_cast<unsigned char>(s[end - 1]) < 0x80)
        return static_cast<unsigned char>(s[end - 1]);
    return docUtf8BeforeMultiByte(s, end);
}
// Characters measured with the CJK font's metrics whatever the face.
inline int docLayoutIsCjk(unsigned c)
{
    return docIsCjkCharacter(c);
}

// Which fonts set the characters of a line: a letter brings the face in, a
// CJK character the CJK font. Digits, spaces and punctuation bring neither:
// they are set in the font of the script around them, as office programs do.
constexpr unsigned DOC_SCRIPT_FACE = 1;
constexpr unsigned DOC_SCRIPT_CJK = 2;
inline unsigned docLayoutScriptOf(unsigned c)
{
    if (docLayoutIsCjk(c))
        return DOC_SCRIPT_CJK;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c >= 0xC0 && c < 0x2000 && c != 0xD7 && c != 0xF7))
        return DOC_SCRIPT_FACE;
    return 0;
}
