// The families and faces of the PostScript font catalog, as font matching sees
// them. The catalog fills them from the AFM files it reads; the metrics of a
// face stay behind its font information.
#pragma once

#include "appUtil/utilFontEncoding.h"

struct AfmFontInfo;

#define FACE_FLAG_BOLD 0x1
#define FACE_FLAG_ITALIC 0x2

struct PsEncodingCoverage
{
    unsigned char pecSupported;
};

struct PsFontFace
{
    const char* aftStyleName;
    unsigned int aftFlags; // bit 0 bold, bit 1 italic
    AfmFontInfo* aftFontInfo;
    unsigned char aftWidthClass;
    unsigned char aftWeightClass;
    short aftDefaultEncoding;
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
