// The RTF character sets the converter knows and the PostScript encodings it
// can print with; each character set lists the encodings that can show it, in
// order of preference, with byte maps between the two.
#pragma once

#define ENCODINGps_COUNT 9
#define CHARSETidx_COUNT 11
#define FONTcharsetDEFAULT 1

enum PsEncoding
{
    ENCODINGpsISO_8859_1 = 0,
    ENCODINGpsISO_8859_2,
    ENCODINGpsADOBE_SYMBOL,
    ENCODINGpsADOBE_CYRILLIC,
    ENCODINGpsADOBE_DINGBATS,
    ENCODINGpsISO_8859_7,
    ENCODINGpsISO_8859_9,
    ENCODINGpsISO_8859_13,
    ENCODINGpsISO_8859_15,
};

struct OfficeCharsetMapping
{
    int ocmPsFontEncoding;         // -1: none
    const unsigned char* ocmToPs;  // code page byte to encoding byte, or NULL
    const unsigned char* ocmFromPs; // and back, or NULL
};

struct OfficeCharset
{
    short ocOfficeCharset;
    short ocOfficeMapping; // -1: none
    int ocCodepage;
    const char* ocOfficeFontnameSuffix; // NULL: none
    const char* ocEncodingIdentifier;
    const char* ocLabel;
    int ocMappingCount;
    const OfficeCharsetMapping* ocMappings;
};

struct PsEncodingRow
{
    const char* fontNameSuffix;
    const char* vectorName;
    short rtfCharset;
    int codepage;
    const char* x11Registry;
    const char* x11Encoding;
    const unsigned char* fromCodepage; // NULL for symb and ding
    const unsigned char* toCodepage;
    int mappingCount;                  // a list of its own (ding only)
    const OfficeCharsetMapping* mappings;
};

// Built at first use; the byte maps of the runtime library's character set
// converter are generated at build time (utilCharsetMaps.h).
const OfficeCharset* utilCharsetTable();
const PsEncodingRow* utilPsEncodingTable();

const OfficeCharset* utilCharsetIndex(int* charsetIndex, int charset);
const OfficeCharset* utilCharsetRow(int charsetIndex);
const OfficeCharset* utilCharsetOfNameSuffix(int* charsetIndex, const char* fontName);
int utilEncodingOfX11Name(const char* x11name);
int utilEncodingOfCodepage(int codepage);
int utilCodepageOfEncoding(int encoding);
