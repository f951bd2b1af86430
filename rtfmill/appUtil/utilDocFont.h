// The fonts of a document, numbered as the document numbers them, grouped into
// families of one name in several character sets.
#pragma once

#include "appUtil/utilFontEncoding.h"

#define FONTlenPANOSE 20
// Font numbers from a document size the font array; larger ones are refused.
#define FONT_MAX_NUMBER 32767

struct DocFont
{
    char* dfFamilyStyle;
    char* dfName;
    char* dfAltName;
    short dfDocFontNumber;
    short dfFamilyNumber;
    short dfCharset;
    short dfCharsetIndex;
    short dfCodepage;
    short dfPsFamilyNumber;
    short dfPsFaceNumber[4];
    unsigned char dfPitch;
    unsigned char dfFromDocument;
    char dfPanose[FONTlenPANOSE + 1];
    const OfficeCharsetMapping* dfOfficeCharsetMapping;
};

struct DocFontFamily
{
    char* dffFamilyName;
    int dffFontForCharset[CHARSETidx_COUNT];
};

// The families by name, so that a font finds its family without a walk over
// them all: a table of thousands of fonts reads in time in proportion to it.
struct DocFontFamilyIndex;

struct DocFontList
{
    int dflFontCount;
    DocFont* dflFonts;
    int dflFontsAllocated; // slots of dflFonts, used or not
    int dflFamilyCount;
    DocFontFamily* dflFamilies;
    int dflFamiliesAllocated;
    DocFontFamilyIndex* dflFamilyIndex; // made with the first family
};

void docFontInit(DocFont* df);
void docFontClean(DocFont* df);
int docFontSetName(DocFont* df, const char* name);
int docFontSetAltName(DocFont* df, const char* name);
int docFontSetFamilyWord(DocFont* df, int styleInt);
const char* docFontFamilyWord(int styleInt);
int docFontCopy(DocFont* to, const DocFont* from);

void docFontListInit(DocFontList* dfl);
void docFontListClean(DocFontList* dfl);
DocFont* docFontListInsert(DocFontList* dfl, int n, const DocFont* df);
// Whether the list holds a font numbered n.
inline bool docFontListHasFont(const DocFontList* dfl, int n)
{
    return n >= 0 && n < dfl->dflFontCount && dfl->dflFonts[n].dfDocFontNumber == n;
}
int docFontListFindOrAdd(DocFontList* dfl, const char* name, int charset);
int docFontListMerge(DocFontList* dfl, const DocFont* df);
int docFontListAddToFamily(DocFontList* dfl, DocFont* df, int charset);
