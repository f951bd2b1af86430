// Font metrics of the PostScript fonts the printer can use: names, global
// metrics, per-glyph widths, boxes and kerning, and for each PostScript
// encoding whether the font can show it and which glyph each byte becomes.
// Filled from AFM files (psAfmRead) or from TrueType fonts (psTtf.h). All
// metric values are in thousandths of the font size.
#pragma once

#include "appUtil/sioGeneral.h"
#include "appUtil/utilFontEncoding.h"
#include "appUtil/utilGeometry.h"
#include "appUtil/utilPsFontFamily.h"

#include <cstdint>

struct AfmKerningPair
{
    int akpSecond;  // glyph index of the following glyph
    int akpXAdjust;
};

struct AfmCharMetric
{
    int acmC; // code in the font's own encoding, -1 none
    int acmWX;
    int acmBBox[4]; // llx, lly, urx, ury
    char* acmN;     // glyph name, owned; NULL none
    int acmKernPairCount;
    AfmKerningPair* acmKernPairs; // owned
};

struct AfmFontInfo
{
    char* afiFontName;
    char* afiFullName;
    char* afiNotice;
    char* afiVersion;
    char* afiFamilyName;
    char* afiWeight;
    char* afiWidth; // the width word of the full name, set by the catalog
    double afiItalicAngle;
    double afiTanItalicAngle;
    unsigned char afiIsFixedPitch;
    int afiFontBBox[4];
    double afiUnderlinePosition;
    double afiUnderlineThickness;
    int afiCapHeight;
    int afiXHeight;
    int afiAscender;
    int afiDescender;
    char* afiEncodingScheme;
    char* afiCharacterSet;
    char* afiVendor;
    char* afiSpare;
    int afiMetricCount;
    AfmCharMetric* afiMetrics; // owned, in the order of the file
    int afiFontSpecific;       // supports none of the PostScript encodings
    PsEncodingCoverage afiEncodings[ENCODINGps_COUNT];
    short afiCodeMap[256]; // glyph index of each code of the font's own encoding
    // Kerning pairs left in the file until they are first needed
    // (psAfmLoadKerning): the file, owned, and the byte offset of each of its
    // pair sections. NULL when every pair is in the metrics.
    char* afiKerningFile;
    long* afiKerningOffsets; // owned
    int afiKerningOffsetCount;
    // The glyphs of a font read from the cache (psAfmCache.h) stay in its
    // file until the font is first handed out (psAfmLoadGlyphs): the bytes
    // of their record, NULL when afiMetrics holds them.
    const char* afiKeptGlyphs;
    int64_t afiKeptGlyphsSize;
};

// The ascent and descent of a face in thousandths of its size: its AFM's
// Ascender and Descender, or, where the file gives them as 0 (Debian's URW
// files do), the top and bottom of its font box.
inline int psFaceAscender(const AfmFontInfo* afi)
{
    return afi->afiAscender != 0 ? afi->afiAscender : afi->afiFontBBox[3];
}
inline int psFaceDescender(const AfmFontInfo* afi)
{
    return afi->afiDescender != 0 ? afi->afiDescender : afi->afiFontBBox[1];
}

void afmFontInfoInit(AfmFontInfo* afi);
void afmFontInfoClean(AfmFontInfo* afi);
// Frees the glyph metrics (and their kerning pairs); the font keeps none.
void afmFontInfoDropGlyphs(AfmFontInfo* afi);
void afmCharMetricInit(AfmCharMetric* acm);

// Reads one AFM file; 0, or -1 (the record may be partly filled: clean it).
int psAfmRead(SioInputStream* sis, AfmFontInfo* afi);
// Reads the AFM file of that name as psAfmRead does, but leaves its kerning
// pairs in the file: most fonts of a catalog are never measured with, and
// their pairs are most of the file.
int psAfmReadFile(const char* fileName, AfmFontInfo* afi);
// Reads the kerning pairs that psAfmReadFile left in the file; called before
// any use of acmKernPairs. 0, or -1 when they cannot be read: the font then
// has no kerning (the failure is logged).
int psAfmLoadKerning(const AfmFontInfo* afi);
// Reads the glyphs that the cache left in its file (afiKeptGlyphs); called
// before any use of afiMetrics of a font the catalog hands out. 0, or -1 when
// they cannot be read: the font then has no glyphs (the failure is logged).
int psAfmLoadGlyphs(const AfmFontInfo* afi);

// 0 when the font supports at least one encoding, else 1.
int psFontSetEncodings(AfmFontInfo* afi, int verbose);
// 0 when every glyph of the encoding was found, 1 when some are missing, -1
// for an unusable encoding row.
int psFontEncodingCoverage(unsigned char* privateNames, short codeToGlyph[256],
                           const AfmFontInfo* afi, int encoding, int verbose);
int psFontFindGlyphSynonym(const AfmFontInfo* afi, const char* glyphName);
// The glyph index of a name, -1 none.
int psFontFindGlyph(const AfmFontInfo* afi, const char* glyphName);

// The advance width in twips of the bytes shown in the encoding (-1: the
// font's own), or -1; the ink extents in twips go to *extents.
int psCalculateStringExtents(Rect* extents, const unsigned char* bytes, int length, int twipsSize,
                             int withKerning, int encoding, const AfmFontInfo* afi);

int psWriteFontInfo(SioOutputStream* sos, const AfmFontInfo* afi);

// The glyph name of a Unicode value; "uniXXXX" in a static buffer that the
// next call overwrites when the list has no name for it.
const char* psGlyphNameOfUnicode(int unicode);

// The 256 glyph names of a PostScript encoding row (NULL where none), or NULL
// for a row out of range.
const char* const* psEncodingGlyphNames(int encoding);
