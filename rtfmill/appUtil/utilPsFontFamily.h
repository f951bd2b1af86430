// The families and faces of the PostScript font catalog, as font matching sees
// them. The catalog fills them from the AFM files it reads; the metrics of a
// face stay behind its font information.
#pragma once

#include "appUtil/utilFontEncoding.h"

struct AfmFontInfo;

#define FACE_FLAG_BOLD 0x1
#define FACE_FLAG_ITALIC 0x2

// Whether a font shows a PostScript encoding, and with which glyphs.
struct PsEncodingCoverage
{
    unsigned char pecSupported;    // every glyph of the encoding was found
    unsigned char pecPrivateNames; // some only under another name
    short pecCodeToGlyph[256];     // glyph index per code, -1 none
};

struct PsFontFace
{
    const char* aftStyleName;
    unsigned int aftFlags; // bit 0 bold, bit 1 italic
    AfmFontInfo* aftFontInfo;
    unsigned char aftWidthClass;
    unsigned char aftWeightClass;
    short aftDefaultEncoding;
    char* aftFontSpecificQueryFormat;              // X11 name of a font-specific face, owned
    char* aftXQueryFormats[ENCODINGps_COUNT];      // X11 name per encoding, owned
};

struct PsFontFamily
{
    const char* affFontFamilyName;
    const char* affAfmFamilyName;
    PsFontFace* affFaces;
    short affFaceCount;
    unsigned char affHasFixedFaces;
    unsigned char affHasProportionalFaces;
    unsigned char affFontSpecific;
    short affDefaultEncoding;
    unsigned char affWidthClass;
    PsEncodingCoverage affEncodings[ENCODINGps_COUNT];
};

struct PostScriptFontList
{
    PsFontFamily* psflFamilies;
    int psflFamilyCount;
};

void psFontFaceInit(PsFontFace* aft);
void psFontFamilyInit(PsFontFamily* aff);
