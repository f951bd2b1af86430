/*
 * Translates between the codes of two symbol encodings and Unicode characters, and finds glyphs by
 * them. A font name yields an encoding, and the encoding picks one of two constant tables of 256
 * characters. Going from code to character indexes the table, while going back searches it. The
 * glyph lookup builds on that search, then takes the code through the face's own encoding.
 */
#include "appUtil/psSymbolFonts.h"
#include "appUtil/psAfm.h"
#include "appUtil/psGlyphTables.h"
#include "appUtil/utilFontEncoding.h"

#include <initializer_list>
#include <strings.h>

int psSymbolFontEncoding(const char* fontName)
{
    static const struct
    {
        const char* name;
        int encoding;
    } fonts[] = {
        {"Symbol", ENCODINGpsADOBE_SYMBOL},
        {"Standard Symbols PS", ENCODINGpsADOBE_SYMBOL},
        {"Standard Symbols L", ENCODINGpsADOBE_SYMBOL},
        {"StandardSymbolsPS", ENCODINGpsADOBE_SYMBOL},
        {"ZapfDingbats", ENCODINGpsADOBE_DINGBATS},
        {"Zapf Dingbats", ENCODINGpsADOBE_DINGBATS},
        {"ITC Zapf Dingbats", ENCODINGpsADOBE_DINGBATS},
        {"Dingbats", ENCODINGpsADOBE_DINGBATS},
        {"D050000L", ENCODINGpsADOBE_DINGBATS},
    };
    if (!fontName)
        return -1;
    // The whole name has to match, apart from case.
    for (const auto& f : fonts)
        if (!strcasecmp(fontName, f.name))
            return f.encoding;
    return -1;
}

unsigned psSymbolFontCharacter(int encoding, unsigned c)
{
    const unsigned short* table = encoding == ENCODINGpsADOBE_SYMBOL     ? psSymbolEncodingUnicode
                                  : encoding == ENCODINGpsADOBE_DINGBATS ? psDingbatEncodingUnicode
                                                                         : nullptr;
    // U+F061 becomes code 0x61, entry 97. Without an entry the caller gets back c itself, not the
    // reduced code.
    unsigned code = c >= 0xF020 && c <= 0xF0FF ? c - 0xF000 : c;
    if (!table || code < 32 || code > 255 || !table[code])
        return c;
    return table[code];
}

int psSymbolEncodingCode(int encoding, unsigned c)
{
    const unsigned short* table = encoding == ENCODINGpsADOBE_SYMBOL     ? psSymbolEncodingUnicode
                                  : encoding == ENCODINGpsADOBE_DINGBATS ? psDingbatEncodingUnicode
                                                                         : nullptr;
    // Zero marks unused table entries, so a search for it would find a code that has no character.
    if (!table || c <= 32 || c > 0xFFFF)
        return -1;
    for (int code = 33; code < 256; code++)
        if (table[code] == c)
            return code;
    return -1;
}

int psSymbolFaceGlyph(const AfmFontInfo* afi, unsigned c)
{
    for (int encoding : {ENCODINGpsADOBE_SYMBOL, ENCODINGpsADOBE_DINGBATS})
    {
        if (!afi->afiEncodings[encoding].pecSupported)
            continue;
        int code = psSymbolEncodingCode(encoding, c);
        // A negative index means that the face lacks the glyph, and the next encoding is tried.
        if (code >= 0 && afi->afiEncodings[encoding].pecCodeToGlyph[code] >= 0)
            return afi->afiEncodings[encoding].pecCodeToGlyph[code];
    }
    return -1;
}
