// Chinese (and any other) text that the 8-bit encodings of the PostScript
// faces cannot show: printed through CID-keyed fonts, each a CIDFontType 2
// subset of an installed TrueType font (or one font of a TrueType collection)
// holding only the glyphs the document uses, under a Type 0 font with the
// Identity-H CMap. A document notes its runs first, defines the fonts in its
// set-up, then selects them and shows its runs on the pages.
#pragma once

#include "appUtil/utilPs.h"

struct PsCidFontSet;

PsCidFontSet* psCidFontSetCreate();
void psCidFontSetFree(PsCidFontSet* set);

// Notes the characters of a UTF-8 run that will be shown in the TrueType font
// `file` (font `index` of a collection; 0 for a plain font file). Returns the
// number of the CID font to use for the run, or -1 when the file cannot be
// read as a TrueType font (or, once the fonts are defined, is not one of them).
int psCidNoteText(PsCidFontSet* set, const char* file, int index, const char* utf8, int length);

// Writes every noted font as a subset CIDFontType 2 with its Type 0 font (in
// the document's set-up, before the first page). Returns 0, or -1 when a font
// could not be written.
int psCidDefineFonts(PrintingState* ps, PsCidFontSet* set);

// Selects CID font `font` at `sizeTwips`, in the page's coordinates as
// psSelectFont does. The CJK fonts have no italic face: slanted, the glyphs
// lean to the right by PS_CID_SLANT_PERCENT of their height, as office
// programs slant them.
#define PS_CID_SLANT_PERCENT 21
void psCidSelectFont(PrintingState* ps, const PsCidFontSet* set, int font, int sizeTwips,
                     int slanted = 0);

// Shows a UTF-8 run at x, y in the selected CID font `font`. A character the
// font does not hold shows as its missing glyph, and the log says so once per
// character.
void psCidShowAt(PrintingState* ps, PsCidFontSet* set, int font, const char* utf8, int length,
                 int x, int y);

// Strokes the outlines of a UTF-8 run at x, y in the selected CID font with
// lines `lineWidth` wide: shown first, the run prints bolder, and text read
// back from the page holds it once.
void psCidStrokeAt(PrintingState* ps, PsCidFontSet* set, int font, const char* utf8, int length,
                   int x, int y, int lineWidth);

// The PostScript name of the Type 0 font of CID font `font` (known once the
// font is noted), for the document's font comments; NULL for no such font.
const char* psCidFontName(const PsCidFontSet* set, int font);

// The document font that Song Ti ("宋体") text prints with.
#define PS_CID_SONG_FACE "NSimSun-GBK-EUC-H"

// Whether text in the document font named `faceName` (UTF-8, or NULL) with
// the RTF character set `charset` prints through a CID font whatever its
// characters: a Chinese character set (134 GB2312, 136 Big5) or the Song Ti
// face. 1 or 0.
int psCidFaceWantsCid(const char* faceName, int charset);

// Whether a document font is a Chinese, Japanese or Korean one: one of those
// character sets, a name in their script, or the name of a family of theirs
// (SimSun, Microsoft YaHei, Noto Serif CJK SC, WenQuanYi Zen Hei ...). 1 or 0.
int psCidFontIsEastAsian(const char* faceName, int charset);
