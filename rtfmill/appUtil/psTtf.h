// TrueType fonts for PostScript output: the font file's tables, the font
// information derived from them (the same record an AFM file gives), and the
// font written as a Type 42 font whose sfnts array carries the tables.
#pragma once

#include "appUtil/psAfm.h"
#include "appUtil/sioGeneral.h"

#include <vector>

struct TrueTypeTableEntry
{
    char ttteTag[5];
    unsigned long ttteChecksum;
    unsigned long ttteOffset;
    unsigned long ttteLength;
    unsigned char* ttteBytes;     // in the font's bytes (ttfData); NULL when left in the file
    unsigned long ttteSaveOffset; // offset in the output font; 0 = not written
};

struct TrueTypeNameRecord
{
    unsigned ttnrPlatformID, ttnrEncodingID, ttnrLanguageID, ttnrNameID;
    unsigned ttnrLength, ttnrOffset;
    unsigned char* ttnrSavedBytes; // owned, zero-terminated; NULL when out of the table
};

struct TrueTypeCmapSubtable
{
    unsigned ttcrPlatformID, ttcrEncodingID;
    unsigned long ttcrOffset;
    unsigned ttcrFormat; // 0xffff: the subtable lies outside its table
    unsigned ttcrLength, ttcrLanguage;
    unsigned char ttcr0GlyphIds[256];
    unsigned ttcr4SegCountX2, ttcr4SearchRange, ttcr4EntrySelector, ttcr4RangeShift;
    unsigned long ttcr4EndCodeOffset; // in the cmap table's bytes
    unsigned ttcr6FirstCode;
    unsigned ttcr6EntryCount;
    unsigned short* ttcr6GlyphIndices; // owned
    unsigned long ttcr12GroupCount;
    unsigned long ttcr12GroupsOffset; // in the cmap table's bytes
};

struct TrueTypeKernPair
{
    unsigned ttkpLeft, ttkpRight;
    int ttkpValue;
};

struct TrueTypeKernSubtable
{
    unsigned ttksVersion, ttksLength, ttksCoverage, ttksPairCount;
    TrueTypeKernPair* ttksPairs; // owned
};

struct TrueTypeHorizontalMetric
{
    unsigned tthmAdvanceWidth;
    int tthmLeftSideBearing;
};

struct TrueTypeGlyph
{
    int ttgNumberOfContours, ttgXMin, ttgYMin, ttgXMax, ttgYMax;
    unsigned long ttgDataOffset;
};

struct TrueTypeFont
{
    // The font file's bytes, malloc'ed: of a font read from its file only
    // the tables asked for are there (psTtfReadFontFileParts).
    unsigned char* ttfData;
    unsigned long ttfDataLength;

    unsigned long ttfVersion;
    unsigned ttfTableCount, ttfSearchRange, ttfEntrySelector, ttfRangeShift;
    TrueTypeTableEntry* ttfTables; // owned, by offset after reading

    unsigned ttntFormat, ttntRecordCount, ttntStringOffset;
    TrueTypeNameRecord* ttntRecords;

    int ttptFormatUpper;
    unsigned ttptFormatLower;
    int ttptItalicAngleUpper;
    unsigned ttptItalicAngleLower;
    int ttptUnderlinePosition, ttptUnderlineThickness;
    unsigned ttptIsFixedPitch;
    unsigned ttptIndexCount;
    unsigned short* ttptIndices;
    unsigned ttptStringCount;
    char** ttptStrings;

    unsigned long tthtVersion, tthtFontRevision;
    unsigned tthtUnitsPerEm;
    int tthtXMin, tthtYMin, tthtXMax, tthtYMax;
    int tthtIndexToLocFormat;

    int hheaAscender, hheaDescender, hheaLineGap;
    int hheaMetricDataFormat;
    unsigned hheaMetricCount;

    unsigned ttctVersion, ttctEncodingRecordCount;
    TrueTypeCmapSubtable* ttctEncodingRecords;

    unsigned ttktVersion, ttktSubtableCount;
    TrueTypeKernSubtable* ttktKernSubs;

    int os2Present;
    unsigned os2Version, os2WeightClass, os2WidthClass;
    char os2Vendor[5];

    unsigned long* ttfLocations;
    unsigned ttfLocationCount;
    // Of a font read for a subset from its file the glyphs stay there until
    // asked for (psTtfReadGlyphs): one byte per glyph, set once it is read,
    // and the file, open meanwhile. NULL when every glyph is in ttfData.
    unsigned char* ttfGlyphsRead;
    int ttfFile;
    TrueTypeHorizontalMetric* ttfHorizontalMetrics;
    unsigned ttfHorizontalMetricCount;
    unsigned ttfGlyphCount;
};

void psTtfInit(TrueTypeFont* ttf);
void psTtfClean(TrueTypeFont* ttf);
// Reads a font file; of a TrueType collection (a "ttcf" file) font 0.
int psTtfReadFont(TrueTypeFont* ttf, SioInputStream* sis);
// Reads font `index` of a TrueType collection, or the font of a plain font
// file when `index` is 0; 0 or -1.
int psTtfReadFontIndex(TrueTypeFont* ttf, SioInputStream* sis, int index);
// The same from the file of that name.
int psTtfReadFontFile(TrueTypeFont* ttf, const char* fileName, int index);
// What of a font file is read besides its header, metrics and glyph
// locations (head, hhea, hmtx, loca).
enum : unsigned
{
    PS_TTF_NAMES = 1 << 0,       // the name table
    PS_TTF_GLYPH_NAMES = 1 << 1, // post
    PS_TTF_CMAP = 1 << 2,
    PS_TTF_KERNING = 1 << 3, // kern
    PS_TTF_OS2 = 1 << 4,
    // glyf and what a subset copies: maxp, cvt, fpgm, prep; the glyphs
    // themselves are read as they are asked for (psTtfReadGlyphs).
    PS_TTF_OUTLINES = 1 << 5,
    PS_TTF_ALL = (1 << 6) - 1, // every table, those not named here too
};
// Reads the parts asked for of font `index` of the file; the tables of no
// part asked for stay in the file (their bytes NULL). A subset, a CID font or
// a measure reads what it uses rather than all of a file of megabytes.
int psTtfReadFontFileParts(TrueTypeFont* ttf, const char* fileName, int index, unsigned parts);
// Reads the bytes of the glyphs (< ttfGlyphCount) that are still in the
// file, near ones with one read; 0, or -1 when the file cannot give them.
int psTtfReadGlyphs(const TrueTypeFont* ttf, const std::vector<unsigned>& glyphs);
// The header of glyph g (< ttfGlyphCount) as it lies in the glyf table; all
// zeros but the offset for an empty glyph or one that cannot be read.
TrueTypeGlyph psTtfGlyph(const TrueTypeFont* ttf, unsigned g);
// The table with the tag, or NULL.
const TrueTypeTableEntry* psTtfTable(const TrueTypeFont* ttf, const char* tag);
// The Unicode subtable of the cmap (format 12 before format 4), or NULL.
const TrueTypeCmapSubtable* psTtfUnicodeCmap(const TrueTypeFont* ttf);
// The glyph of a Unicode code point through a cmap subtable of format 4 or
// 12; 0 (the missing glyph) when the font has none for it.
unsigned psTtfCmapGlyph(const TrueTypeFont* ttf, const TrueTypeCmapSubtable* ttcr,
                        unsigned long code);
// The font's PostScript name (name ID 6) as a PostScript name, malloc'ed;
// NULL when the font has none.
char* psTtfPostScriptName(const TrueTypeFont* ttf);
int psTtfFontInfo(TrueTypeFont* ttf, AfmFontInfo* afi);
// The pair kerning of the "kern" feature of the font's GPOS table between
// the glyphs that `wanted` marks (one entry per glyph), in font units, by
// left then right glyph; empty without such kerning.
std::vector<TrueTypeKernPair> psTtfGposKerning(const TrueTypeFont* ttf,
                                               const std::vector<char>& wanted);
int psTtfWriteFont(const AfmFontInfo* afi, SioOutputStream* sos, TrueTypeFont* ttf);
// Reads the font file and writes it as a Type 42 font; 0 or -1.
int psTtfWriteType42(SioOutputStream* sos, const char* fontFileName, SioInputStream* sis);

// Writes font `index` of the file as a Type 42 font of the glyphs asked for
// (and the components of composite ones), named, encoded and measured as the
// font information of the same font gives them; 0 or -1.
int psTtfWriteType42Subset(SioOutputStream* sos, const AfmFontInfo* afi, const char* fileName,
                           int index, const std::vector<unsigned>& glyphs);

// A subset of a font as a TrueType font of its own: the glyphs asked for and
// the components of the composite ones among them, renumbered from 0 in the
// order of their numbers in the font (glyph 0, the missing glyph, is always
// kept); the tables a Type 42 font needs (head, hhea, maxp, hmtx, loca, glyf
// and the hinting tables).
struct TrueTypeSubset
{
    std::vector<unsigned char> ttsBytes;  // the font file's bytes
    std::vector<unsigned> ttsGlyphs;      // new glyph number -> glyph number in the font
    std::vector<unsigned long> ttsBreaks; // where tables and glyphs start, ascending
};

int psTtfMakeSubset(TrueTypeSubset* tts, const TrueTypeFont* ttf,
                    const std::vector<unsigned>& glyphs);

// The longest string that an sfnts array holds: 65535 bytes less the one byte
// of padding that ends each string.
#define PS_SFNTS_MAX_PIECE 65534UL
// Where the strings of an sfnts array end for a font of `length` bytes: each
// ends at one of `breaks` (where a table or a glyph starts) or at the end, and
// holds at most `maxPiece` bytes. Empty when two neighbouring places to end
// lie further apart than that.
std::vector<unsigned long> psTtfSfntsPieces(const std::vector<unsigned long>& breaks,
                                            unsigned long length, unsigned long maxPiece);
// Writes "/sfnts [ ... ] def" for the font's bytes in strings that end at
// the breaks; 0 or -1.
int psTtfWriteSfntsStrings(SioOutputStream* sos, const unsigned char* bytes, unsigned long length,
                           const std::vector<unsigned long>& breaks);
