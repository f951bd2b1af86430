// The table of every control word the RTF reader knows, and its lookup.
#pragma once

// What a word sets or does.
enum RtfWordClass
{
    RTFwcTEXT, // text attributes
    RTFwcPN_TEXT, // numbering text attributes
    RTFwcPN, // old paragraph numbering
    RTFwcREADER, // read by the reader itself
    RTFwcCHAR_SHADING, // character shading
    RTFwcPARA, // paragraph properties
    RTFwcIGNORED, // frames and old drawing objects, accepted and ignored
    RTFwcCELL, // cells
    RTFwcROW, // rows
    RTFwcDOCUMENT, // document properties
    RTFwcSECT, // sections
    RTFwcSTYLE, // styles
    RTFwcLIST_LEVEL, // list levels
    RTFwcLIST, // lists
    RTFwcOVERRIDE, // list overrides
    RTFwcOVERRIDE_LEVEL, // override levels
    RTFwcTAB_STOP, // tab stops
    RTFwcFONT, // fonts
    RTFwcPICTURE, // pictures
    RTFwcOBJECT, // embedded objects
    RTFwcSPECIAL_CHARACTER, // special characters
    RTFwcSPECIAL_PARTICULE, // tabs and breaks
    RTFwcFIELD, // words that make fields
    RTFwcSHAPE, // shapes
};

// The word is held in the row, so that the table needs no relocating when
// the program starts.
struct RtfPropertyWord
{
    char rcwWord[20];
    int rcwClass;
};

#define RTF_PROPERTY_WORD_COUNT 846

// The rows, ended by a row without word.
extern const RtfPropertyWord docRtfPropertyWords[];

// The row of a word (exact, case-sensitive), or NULL.
const RtfPropertyWord* docRtfLookupPropertyWord(const char* word);
// 0 when the hash finds every row of the table at its own place, else -1.
int docRtfCheckWordHash();
