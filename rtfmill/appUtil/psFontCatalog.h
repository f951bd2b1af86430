// The PostScript fonts the printer knows: the AFM files of one directory,
// read once per process and grouped into families of faces; the font map
// (PostScript names to font files and aliases, in the form of a Ghostscript
// Fontmap) and the Type 1 map (X11 font names of the faces, in the form of an
// X11 fonts.dir file).
#pragma once

#include "appUtil/psAfm.h"
#include "appUtil/utilPsFontFamily.h"

// Where Debian keeps the URW metrics and the font map that names their font
// files, for callers that have no directories of their own.
#define PS_AFM_DIRECTORY_DEFAULT "/usr/share/fonts/type1/urw-base35"
#define PS_FONTMAP_FILE_DEFAULT "/etc/ghostscript/fontmap.d/10fonts-urw-base35.conf"

struct FontmapEntry
{
    char* feFrom;   // PostScript name
    char* feTo;     // file name, or another PostScript name
    int feToIsName; // 1: feTo is an alias
};

// The catalog, built on the first call that finds fonts; later calls hand out
// the same families.
int utilPsFontCatalogLoad(PostScriptFontList* psfl, const char* afmDirectory);
int utilPsFontCatalogAddFile(const char* fileName);
// The catalog's name of a family that a free clone of a standard font names
// (the URW families go by the standard names: "URW Bookman" is "ITC
// Bookman"), or NULL.
const char* psFontCatalogStandardFamily(const char* family);
void psFontFaceFill(const AfmFontInfo* afi, PsFontFace* aft);
// The font of a face, ready to measure and print with (its glyphs read).
AfmFontInfo* psFontFaceInfo(const PsFontFace* aft);
int psFontFamilyFill(PsFontFamily* aff, AfmFontInfo** fonts, int count);

// Installed TrueType faces (font indexes[i] of files[i]; 0 for a plain font
// file) as one more family of the catalog, measured with their own metrics and
// embedded in the PostScript: the family's number in psfl, the same number for
// the same faces asked again, or -1 when none of them can be read.
int utilPsFontCatalogAddTrueTypeFamily(PostScriptFontList* psfl, const char* const* files,
                                       const int* indexes, int count);
// The TrueType file (and *index in it) a face of the catalog was read from, or
// NULL for a face of the AFM files.
const char* psFontTrueTypeFile(const AfmFontInfo* afi, int* index);

// The font map, read at most once per process.
int utilFontmapRead(const char* fileName);
const char* utilFontmapFile(const char* psName);

int utilT1EntriesRead(const char* fileName, int useFontmap, const PostScriptFontList* psfl);
int utilT1EntriesAdd(PsFontFace* aft, int x11Length, const char* x11Name);
// Splits a fonts.dir line into its first field (cut off in the line) and the
// X11 name; 0, 1 for a count line, -1 for a bad line.
int utilX11FontLine(char* line, int* x11Offset, int* x11Length, int lineNumber);
