// Constant glyph-name tables: the glyph name of each Unicode value that the
// Adobe Glyph List names, the other names under which fonts carry the same
// character, and the built-in encodings of the symbol and dingbat fonts.
#pragma once

// The tables hold names as offsets into one text (no pointers, so nothing in
// them is relocated when the program starts).
extern const char psGlyphNameText[];
inline const char* psGlyphName(int at)
{
    return psGlyphNameText + at;
}

struct PsUnicodeGlyphName
{
    int pugUnicode;
    int pugName; // psGlyphName(pugName)
};

struct PsGlyphSynonym
{
    int pgsName;
    int pgsSynonym;
};

// Sorted by value.
extern const PsUnicodeGlyphName psUnicodeGlyphNames[];
extern const int psUnicodeGlyphNameCount;
// Sorted by the first name in byte order.
extern const PsGlyphSynonym psGlyphSynonyms[];
extern const int psGlyphSynonymCount;

// The glyph names of the codes, "" where a code has none.
#define PS_ENCODING_NAME_SIZE 20
extern const char psSymbolEncodingNames[256][PS_ENCODING_NAME_SIZE];
extern const char psDingbatEncodingNames[256][PS_ENCODING_NAME_SIZE];
// The character each code of the two encodings stands for, 0 where a code
// has none.
extern const unsigned short psSymbolEncodingUnicode[256];
extern const unsigned short psDingbatEncodingUnicode[256];
