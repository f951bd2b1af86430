/*
 * Holds two linked tables, one of RTF character sets and one of PostScript encodings, and the
 * searches over them. Both are built together on the first call and shared from then on, so the
 * pointers handed out stay valid and must not be freed. A character set leads through its mappings
 * to encoding numbers, which are row positions in the other table. The searches are linear, and a
 * miss gives NULL or -1.
 */
#include "appUtil/utilFontEncoding.h"
#include "appUtil/appLog.h"
#include "appUtil/utilCharsetMaps.h"

#include <cstring>
#include <string>

namespace
{
// The byte maps between windows-1252 and Latin 1 / Latin 9 as the printer has
// always used them.
void buildLatinMaps(unsigned char to1[256], unsigned char from1[256], unsigned char to15[256],
                    unsigned char from15[256])
{
    // Start from maps that leave each byte as it is, so that only the exceptions need listing;
    // this has to come before them.
    for (int b = 0; b < 256; b++)
        to1[b] = from1[b] = to15[b] = from15[b] = static_cast<unsigned char>(b);
    const int same[][2] = {{128, 164}, {130, 96}, {132, 34}, {147, 34}, {148, 34}, {136, 94},
                           {139, 171}, {146, 39}, {149, 183}, {152, 126}, {155, 187}, {131, 215},
                           {133, 215}, {134, 215}, {135, 215}, {137, 215}, {153, 215}, {164, 215}};
    // Several bytes may share one target, so the maps are no exact inverses: 132, 147 and 148 all
    // become 34, but 34 comes back as 34.
    for (const auto& p : same)
        to1[p[0]] = to15[p[0]] = static_cast<unsigned char>(p[1]);
    for (int b : {138, 140, 154, 156, 159})
        to1[b] = 164;
    to1[150] = to1[151] = 173;
    const int latin9[][2] = {{138, 166}, {140, 188}, {150, 45}, {151, 45},
                             {154, 168}, {156, 189}, {159, 190}};
    for (const auto& p : latin9)
        to15[p[0]] = static_cast<unsigned char>(p[1]);
    from1[128] = 164;
    const int back9[][2] = {{164, 128}, {166, 138}, {168, 154}, {180, 90},
                            {184, 122}, {188, 140}, {189, 156}, {190, 159}};
    for (const auto& p : back9)
        from15[p[0]] = static_cast<unsigned char>(p[1]);
}

// The rows point into arrays of the same object. A copy would still point at the original's
// mappings and byte maps, so the object is kept in one place and passed by reference.
struct Tables
{
    unsigned char m1252to1[256], m1from1252[256], m1252to15[256], m15from1252[256];
    OfficeCharsetMapping latin1[2], latin2[1], symbol[2], cyrillic[1], none[1], greek[1],
        turkish[1], baltic[1], macRoman[2], ding[1];
    OfficeCharset charsets[CHARSETidx_COUNT];
    PsEncodingRow encodings[ENCODINGps_COUNT];

    Tables()
    {
        buildLatinMaps(m1252to1, m1from1252, m1252to15, m15from1252);

        // The first mapping is the preferred one, so ISO 8859-15 comes before ISO 8859-1 here.
        latin1[0] = {ENCODINGpsISO_8859_15, m1252to15, m15from1252};
        latin1[1] = {ENCODINGpsISO_8859_1, m1252to1, m1from1252};
        latin2[0] = {ENCODINGpsISO_8859_2, utilMap1250to2, utilMap2from1250};
        symbol[0] = {ENCODINGpsADOBE_SYMBOL, nullptr, nullptr};
        symbol[1] = {ENCODINGpsADOBE_DINGBATS, nullptr, nullptr};
        cyrillic[0] = {ENCODINGpsADOBE_CYRILLIC, utilMap1251to5, utilMap5from1251};
        // Charsets without an encoding share this single entry instead of an empty list, so
        // whoever walks the mappings must check for -1 before using it as a row number.
        none[0] = {-1, nullptr, nullptr};
        greek[0] = {ENCODINGpsISO_8859_7, utilMap1253to7, utilMap7from1253};
        turkish[0] = {ENCODINGpsISO_8859_9, utilMap1254to9, utilMap9from1254};
        baltic[0] = {ENCODINGpsISO_8859_13, utilMap1257to13, utilMap13from1257};
        macRoman[0] = {ENCODINGpsISO_8859_15, utilMapMacTo15, utilMap15FromMac};
        macRoman[1] = {ENCODINGpsISO_8859_1, utilMapMacTo1, utilMap1FromMac};
        ding[0] = {ENCODINGpsADOBE_DINGBATS, nullptr, nullptr};

        // The row position is the charset index that fonts and families store, so reordering rows
        // changes what those numbers mean. The count before each mapping array must equal that
        // array's length, since nothing else tells where the list ends.
        charsets[0] = {0, -1, 1252, nullptr, "encodingLatin1", "Latin 1", 2, latin1};
        charsets[1] = {238, -1, 1250, " CE", "encodingLatin2", "Latin 2", 1, latin2};
        charsets[2] = {2, -1, 65535, nullptr, "encodingSymbol", "Symbol", 2, symbol};
        charsets[3] = {204, -1, 1251, " Cyr", "encodingCyrillic", "Cyrillic", 1, cyrillic};
        charsets[4] = {1, -1, -1, nullptr, "encodingDefault", "Default", 1, none};
        charsets[5] = {161, -1, 1253, " Greek", "encodingLatin7", "Greek", 1, greek};
        charsets[6] = {162, -1, 1254, " Tur", "encodingLatin9", "Turkish", 1, turkish};
        charsets[7] = {186, -1, 1257, " Baltic", "encodingLatin13", "Baltic", 1, baltic};
        charsets[8] = {77, 0, 10000, nullptr, "encodingMacRoman", "MacRoman", 2, macRoman};
        charsets[9] = {256, 0, 10000, nullptr, "encodingMacRoman256", "MacRoman256", 1, none};
        charsets[10] = {134, 134, 936, " cn", "encodingSong", "song", 1, none};

        // Rows must stand in the order of enum PsEncoding, because its values are used as
        // positions: ENCODINGpsISO_8859_15 is 8 and finds the last row.
        encodings[0] = {"-iso1", "Enc-iso1", 0, 1252, "iso8859", "1", m1252to1, m1from1252, 0, nullptr};
        encodings[1] = {"-iso2", "Enc-iso2", 238, 1250, "iso8859", "2", utilMap1250to2, utilMap2from1250, 0, nullptr};
        encodings[2] = {"-symb", "Enc-symb", 2, -1, "adobe", "fontspecific", nullptr, nullptr, 0, nullptr};
        encodings[3] = {"-cyr", "Enc-cyr", 204, 1251, "iso8859", "5", utilMap1251to5, utilMap5from1251, 0, nullptr};
        encodings[4] = {"-ding", "Enc-ding", 1, -1, "urw", "fontspecific", nullptr, nullptr, 1, ding};
        encodings[5] = {"-iso7", "Enc-iso7", 161, 1253, "iso8859", "7", utilMap1253to7, utilMap7from1253, 0, nullptr};
        encodings[6] = {"-iso9", "Enc-iso9", 162, 1254, "iso8859", "9", utilMap1254to9, utilMap9from1254, 0, nullptr};
        encodings[7] = {"-iso13", "Enc-iso13", 186, 1257, "iso8859", "13", utilMap1257to13, utilMap13from1257, 0, nullptr};
        encodings[8] = {"-iso15", "Enc-iso15", 0, 1252, "iso8859", "15", m1252to15, m15from1252, 0, nullptr};
    }
};

const Tables& tables()
{
    // A static local is initialised once, even when several threads make the first call together.
    static const Tables t;
    return t;
}
} // namespace

const OfficeCharset* utilCharsetTable()
{
    return tables().charsets;
}

const PsEncodingRow* utilPsEncodingTable()
{
    return tables().encodings;
}

// Turns a charset number from a document into a row and its index: 238 gives index 1. Callers that
// need just the row pass NULL for charsetIndex; on a miss the index is set to -1.
const OfficeCharset* utilCharsetIndex(int* charsetIndex, int charset)
{
    const OfficeCharset* oc = utilCharsetTable();
    for (int i = 0; i < CHARSETidx_COUNT; i++)
    {
        if (oc[i].ocOfficeCharset == charset)
        {
            if (charsetIndex)
                *charsetIndex = i;
            return &oc[i];
        }
    }
    if (charsetIndex)
        *charsetIndex = -1;
    return nullptr;
}

// Takes the row index, not the document's charset number: 2 here is the third row, which happens
// to have charset 2, while 1 is the row of charset 238.
const OfficeCharset* utilCharsetRow(int charsetIdx)
{
    if (charsetIdx < 0 || charsetIdx >= CHARSETidx_COUNT)
    {
        int n = CHARSETidx_COUNT;
        APP_LOG(charsetIdx, n);
        return nullptr;
    }
    return &utilCharsetTable()[charsetIdx];
}

const OfficeCharset* utilCharsetOfNameSuffix(int* charsetIndex, const char* fontName)
{
    size_t nameLength = strlen(fontName);
    const OfficeCharset* oc = utilCharsetTable();
    for (int i = 0; i < CHARSETidx_COUNT; i++)
    {
        const char* suffix = oc[i].ocOfficeFontnameSuffix;
        if (!suffix)
            continue;
        size_t suffixLength = strlen(suffix);
        // The name must be longer than the suffix, so a font called just by a suffix does not
        // match. For Sans CE the comparison starts at offset 4 and finds row 1. Each suffix begins
        // with its only space, so at most one can fit and row order does not matter.
        if (nameLength > suffixLength && !strcmp(fontName + nameLength - suffixLength, suffix))
        {
            if (charsetIndex)
                *charsetIndex = i;
            return &oc[i];
        }
    }
    if (charsetIndex)
        *charsetIndex = -1;
    return nullptr;
}

int utilEncodingOfX11Name(const char* x11name)
{
    // The registry and encoding are the 14th and 15th fields, after the 13th and 14th dash.
    const char* p = x11name;
    // Stops just behind the 13th dash, or at the end of a shorter name, which is then refused.
    // Empty fields count too, since it is the dashes that are counted.
    int dashes = 0;
    while (*p && dashes < 13)
        if (*p++ == '-')
            dashes++;
    const char* registry = p;
    const char* dash = strchr(registry, '-');
    if (dashes < 13 || !dash)
    {
        APP_LOG(x11name);
        return -1;
    }
    std::string reg(registry, dash);
    const char* encoding = dash + 1;
    const PsEncodingRow* rows = utilPsEncodingTable();
    // A name ending in -iso8859-2 gives registry iso8859 and encoding 2, hence row 1. The encoding
    // is all that follows the 14th dash, so further text there prevents a match. A well-formed
    // name with an unknown pair gives -1 without a log entry.
    for (int i = 0; i < ENCODINGps_COUNT; i++)
        if (reg == rows[i].x11Registry && !strcmp(encoding, rows[i].x11Encoding))
            return i;
    return -1;
}

// The first row with the code page wins: 1252 stands in rows 0 and 8, so the answer is 0, ISO
// 8859-1, although charset 0 prefers ISO 8859-15 in its own mappings.
int utilEncodingOfCodepage(int codepage)
{
    const PsEncodingRow* rows = utilPsEncodingTable();
    for (int i = 0; i < ENCODINGps_COUNT; i++)
        if (rows[i].codepage == codepage)
            return i;
    return -1;
}

// The way back is not always the same number: encoding 8 gives 1252, which utilEncodingOfCodepage
// turns into 0.
int utilCodepageOfEncoding(int encoding)
{
    if (encoding < 0 || encoding >= ENCODINGps_COUNT)
    {
        int n = ENCODINGps_COUNT;
        APP_LOG(encoding, n);
        return -1;
    }
    return utilPsEncodingTable()[encoding].codepage;
}
