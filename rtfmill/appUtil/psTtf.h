// TrueType fonts for PostScript output: the font file's tables, the font
// information derived from them (the same record an AFM file gives), and the
// font written as a Type 42 font whose sfnts array carries the tables.
#pragma once

#include "appUtil/psAfm.h"
#include "appUtil/sioGeneral.h"

struct TrueTypeTableEntry
{
    char ttteTag[5];
    unsigned long ttteChecksum;
    unsigned long ttteOffset;
    unsigned long ttteLength;
    unsigned char* ttteBytes; // owned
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
    TrueTypeHorizontalMetric* ttfHorizontalMetrics;
    unsigned ttfHorizontalMetricCount;
    TrueTypeGlyph* ttfGlyphs;
    unsigned ttfGlyphCount;
};

void psTtfInit(TrueTypeFont* ttf);
void psTtfClean(TrueTypeFont* ttf);
int psTtfReadFont(TrueTypeFont* ttf, SioInputStream* sis);
int psTtfFontInfo(TrueTypeFont* ttf, AfmFontInfo* afi);
int psTtfWriteFont(const AfmFontInfo* afi, SioOutputStream* sos, TrueTypeFont* ttf);
// Reads the font file and writes it as a Type 42 font; 0 or -1.
int psTtfWriteType42(SioOutputStream* sos, const char* fontFileName, SioInputStream* sis);
