// Font information from a TrueType font, and the font written into PostScript
// output as a Type 42 font.
#include "appUtil/appLog.h"
#include "appUtil/psTtf.h"
#include "appUtil/sioFilters.h"
#include "appUtil/utilMatchFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The longest string PostScript accepts is 65535 bytes; each carries one byte
// of padding.
#define T42_MAX_STRING 65528
// This limit and the one above count data bytes before padding. The first piece of glyf may hold
// 65534 bytes: padded to an even length it gets one more byte, which makes 65535. 65533 bytes get
// two and end at the same length.
#define T42_FIRST_GLYF_PIECE 65534
// A hostile cmap may overlap its segments; real ones cover at most every code.
#define TTF_MAX_CMAP_CODES (1L << 20)

namespace
{
// The standard Macintosh glyph order of the post table, the names held in the
// rows (nothing to relocate when the program starts).
const char macGlyphNames[258][17] = {".notdef",
                                     ".null",
                                     "nonmarkingreturn",
                                     "space",
                                     "exclam",
                                     "quotedbl",
                                     "numbersign",
                                     "dollar",
                                     "percent",
                                     "ampersand",
                                     "quotesingle",
                                     "parenleft",
                                     "parenright",
                                     "asterisk",
                                     "plus",
                                     "comma",
                                     "hyphen",
                                     "period",
                                     "slash",
                                     "zero",
                                     "one",
                                     "two",
                                     "three",
                                     "four",
                                     "five",
                                     "six",
                                     "seven",
                                     "eight",
                                     "nine",
                                     "colon",
                                     "semicolon",
                                     "less",
                                     "equal",
                                     "greater",
                                     "question",
                                     "at",
                                     "A",
                                     "B",
                                     "C",
                                     "D",
                                     "E",
                                     "F",
                                     "G",
                                     "H",
                                     "I",
                                     "J",
                                     "K",
                                     "L",
                                     "M",
                                     "N",
                                     "O",
                                     "P",
                                     "Q",
                                     "R",
                                     "S",
                                     "T",
                                     "U",
                                     "V",
                                     "W",
                                     "X",
                                     "Y",
                                     "Z",
                                     "bracketleft",
                                     "backslash",
                                     "bracketright",
                                     "asciicircum",
                                     "underscore",
                                     "grave",
                                     "a",
                                     "b",
                                     "c",
                                     "d",
                                     "e",
                                     "f",
                                     "g",
                                     "h",
                                     "i",
                                     "j",
                                     "k",
                                     "l",
                                     "m",
                                     "n",
                                     "o",
                                     "p",
                                     "q",
                                     "r",
                                     "s",
                                     "t",
                                     "u",
                                     "v",
                                     "w",
                                     "x",
                                     "y",
                                     "z",
                                     "braceleft",
                                     "bar",
                                     "braceright",
                                     "asciitilde",
                                     "Adieresis",
                                     "Aring",
                                     "Ccedilla",
                                     "Eacute",
                                     "Ntilde",
                                     "Odieresis",
                                     "Udieresis",
                                     "aacute",
                                     "agrave",
                                     "acircumflex",
                                     "adieresis",
                                     "atilde",
                                     "aring",
                                     "ccedilla",
                                     "eacute",
                                     "egrave",
                                     "ecircumflex",
                                     "edieresis",
                                     "iacute",
                                     "igrave",
                                     "icircumflex",
                                     "idieresis",
                                     "ntilde",
                                     "oacute",
                                     "ograve",
                                     "ocircumflex",
                                     "odieresis",
                                     "otilde",
                                     "uacute",
                                     "ugrave",
                                     "ucircumflex",
                                     "udieresis",
                                     "dagger",
                                     "degree",
                                     "cent",
                                     "sterling",
                                     "section",
                                     "bullet",
                                     "paragraph",
                                     "germandbls",
                                     "registered",
                                     "copyright",
                                     "trademark",
                                     "acute",
                                     "dieresis",
                                     "notequal",
                                     "AE",
                                     "Oslash",
                                     "infinity",
                                     "plusminus",
                                     "lessequal",
                                     "greaterequal",
                                     "yen",
                                     "mu",
                                     "partialdiff",
                                     "summation",
                                     "product",
                                     "pi",
                                     "integral",
                                     "ordfeminine",
                                     "ordmasculine",
                                     "Omega",
                                     "ae",
                                     "oslash",
                                     "questiondown",
                                     "exclamdown",
                                     "logicalnot",
                                     "radical",
                                     "florin",
                                     "approxequal",
                                     "Delta",
                                     "guillemotleft",
                                     "guillemotright",
                                     "ellipsis",
                                     "nonbreakingspace",
                                     "Agrave",
                                     "Atilde",
                                     "Otilde",
                                     "OE",
                                     "oe",
                                     "endash",
                                     "emdash",
                                     "quotedblleft",
                                     "quotedblright",
                                     "quoteleft",
                                     "quoteright",
                                     "divide",
                                     "lozenge",
                                     "ydieresis",
                                     "Ydieresis",
                                     "fraction",
                                     "currency",
                                     "guilsinglleft",
                                     "guilsinglright",
                                     "fi",
                                     "fl",
                                     "daggerdbl",
                                     "periodcentered",
                                     "quotesinglbase",
                                     "quotedblbase",
                                     "perthousand",
                                     "Acircumflex",
                                     "Ecircumflex",
                                     "Aacute",
                                     "Edieresis",
                                     "Egrave",
                                     "Iacute",
                                     "Icircumflex",
                                     "Idieresis",
                                     "Igrave",
                                     "Oacute",
                                     "Ocircumflex",
                                     "apple",
                                     "Ograve",
                                     "Uacute",
                                     "Ucircumflex",
                                     "Ugrave",
                                     "dotlessi",
                                     "circumflex",
                                     "tilde",
                                     "macron",
                                     "breve",
                                     "dotaccent",
                                     "ring",
                                     "cedilla",
                                     "hungarumlaut",
                                     "ogonek",
                                     "caron",
                                     "Lslash",
                                     "lslash",
                                     "Scaron",
                                     "scaron",
                                     "Zcaron",
                                     "zcaron",
                                     "brokenbar",
                                     "Eth",
                                     "eth",
                                     "Yacute",
                                     "yacute",
                                     "Thorn",
                                     "thorn",
                                     "minus",
                                     "multiply",
                                     "onesuperior",
                                     "twosuperior",
                                     "threesuperior",
                                     "onehalf",
                                     "onequarter",
                                     "threequarters",
                                     "franc",
                                     "Gbreve",
                                     "gbreve",
                                     "Idotaccent",
                                     "Scedilla",
                                     "scedilla",
                                     "Cacute",
                                     "cacute",
                                     "Ccaron",
                                     "ccaron",
                                     "dcroat"};

// Font units to thousandths of the em, rounded to the nearest integer. With 2048 units per em an
// advance of 1139 gives 556.15, so 556. The constant 1000.0 makes the whole calculation floating
// point, so nothing is truncated or overflows before the rounding. tthtUnitsPerEm must not be
// zero.
int scaled(const TrueTypeFont* ttf, long v)
{
    return static_cast<int>(lround(1000.0 * v / ttf->tthtUnitsPerEm));
}

// Names from the font go into PostScript as names: anything that would end
// or break a name becomes a hyphen.
char* psNameCopy(const char* from)
{
    // The copy belongs to the caller, who frees it. Bytes are replaced one for one, so the length
    // stays the same: "Foo Bar(1)" becomes "Foo-Bar-1-".
    char* s = strdup(from);
    if (!s)
        return nullptr;
    // Bytes from 128 up end as hyphens whether char is signed or not: as negative values they meet
    // the first test, as positive ones the second. The loop stops at the terminating zero, so
    // strchr is not asked about it, which it would find.
    for (char* p = s; *p; p++)
        if (*p <= ' ' || *p >= 127 || strchr("()<>[]{}/%", *p))
            *p = '-';
    return s;
}

// Stores a cleaned copy of the name in the metric. An earlier name is not released, so call this
// only for a glyph that has none yet; the loops over the cmap and post tables test acmN first.
int setGlyphName(AfmCharMetric* acm, const char* name)
{
    acm->acmN = psNameCopy(name);
    if (!acm->acmN)
    {
        APP_LOG(acm->acmN);
        return -1;
    }
    return 0;
}

// The text of a name record as a C string with one byte per character, which the caller frees.
// Null means that memory ran out; a record of length zero gives an empty string.
char* nameText(const TrueTypeNameRecord* ttnr)
{
    std::string s;
    unsigned p = ttnr->ttnrPlatformID, e = ttnr->ttnrEncodingID;
    if (p == 0 || (p == 3 && (e == 0 || e == 1)))
    {
        // These records hold big-endian two-byte units, of which the low byte is kept: 00 41 00 62
        // becomes "Ab". Starting at 1 and testing against the length also drops an odd byte at the
        // end.
        for (unsigned i = 1; i < ttnr->ttnrLength; i += 2)
            s += static_cast<char>(ttnr->ttnrSavedBytes[i]);
    }
    else
    {
        // Platform 1 with encoding 0 is Macintosh Roman, one byte per character. Other encodings
        // are logged but read the same way, so an unusual record does not make the font fail here.
        if (!(p == 1 && e == 0))
            APP_LOG(p, e);
        s.assign(reinterpret_cast<const char*>(ttnr->ttnrSavedBytes), ttnr->ttnrLength);
    }
    // A zero byte would end the text early, since strdup below copies up to the first one. Line
    // breaks become spaces so that the text stays on one line.
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == 0)
            c = ' ';
    return strdup(s.c_str());
}

// The first record with this name ID whose bytes were kept, whatever its platform or language. The
// result points into the font's own array, so it must not be freed and is valid only as long as
// the font is.
const TrueTypeNameRecord* nameRecord(const TrueTypeFont* ttf, unsigned id)
{
    for (unsigned i = 0; i < ttf->ttntRecordCount; i++)
        if (ttf->ttntRecords[i].ttnrNameID == id && ttf->ttntRecords[i].ttnrSavedBytes)
            return &ttf->ttntRecords[i];
    return nullptr;
}

// Tags are compared in full, trailing space included: the control value table is found as "cvt "
// and not as "cvt". The result points into the font's table array.
const TrueTypeTableEntry* tableOf(const TrueTypeFont* ttf, const char* tag)
{
    for (unsigned i = 0; i < ttf->ttfTableCount; i++)
        if (!strcmp(ttf->ttfTables[i].ttteTag, tag))
            return &ttf->ttfTables[i];
    return nullptr;
}

// A big-endian 16-bit value at a byte offset from the start of the cmap table. An offset past the
// end reads as 0, which nameFromCmap takes for the missing glyph when it looks up a glyph number,
// so a truncated table names fewer glyphs instead of being read beyond its end.
unsigned cmapU16(const TrueTypeTableEntry* cmap, unsigned long at)
{
    if (at + 2 > cmap->ttteLength)
        return 0;
    return (cmap->ttteBytes[at] << 8) | cmap->ttteBytes[at + 1];
}

// Names glyphs through a format 4 subtable: by Unicode, or, for a symbol
// font, as win<code> with the code's low byte as their character code.
int nameFromCmap(const TrueTypeFont* ttf, AfmFontInfo* afi, const TrueTypeCmapSubtable* ttcr,
                 bool symbol)
{
    // The segment arrays are read straight from the table's bytes. All offsets below count from
    // the start of the cmap table, not from that of the subtable.
    const TrueTypeTableEntry* cmap = tableOf(ttf, "cmap");
    unsigned segCount = ttcr->ttcr4SegCountX2 / 2;
    unsigned long endAt = ttcr->ttcr4EndCodeOffset;
    // Four parallel arrays of two-byte values follow each other, with one unused word after the
    // end codes, hence the extra 2. With three segments and end codes at 40, the start codes are
    // at 48, the deltas at 54 and the range offsets at 60.
    unsigned long startAt = endAt + 2UL * segCount + 2;
    unsigned long deltaAt = startAt + 2UL * segCount;
    unsigned long rangeAt = deltaAt + 2UL * segCount;
    long done = 0;
    // The last segment is left out: in format 4 it is the terminator for code 0xffff. Writing the
    // test as seg + 1 < segCount also keeps a count of zero from wrapping around.
    for (unsigned seg = 0; seg + 1 < segCount; seg++)
    {
        unsigned end = cmapU16(cmap, endAt + 2UL * seg);
        unsigned start = cmapU16(cmap, startAt + 2UL * seg);
        unsigned delta = cmapU16(cmap, deltaAt + 2UL * seg);
        unsigned rangeOffset = cmapU16(cmap, rangeAt + 2UL * seg);
        // The code is held in an unsigned int, wider than 16 bits, so a segment that ends at
        // 0xffff still ends the loop. A segment whose start lies above its end names nothing.
        for (unsigned code = start; code <= end; code++)
        {
            // The count runs over all segments together. One segment can span 65536 codes and
            // there can be thousands of segments, so a limit per segment would not bound the time
            // spent here.
            if (++done > TTF_MAX_CMAP_CODES)
            {
                APP_LOG(done);
                return -1;
            }
            unsigned g;
            // Without a range offset the glyph number is the code plus the delta modulo 65536,
            // which is how a delta moves downwards: code 0x41 with delta 0xffe3 gives 0x10024, so
            // glyph 0x24.
            if (rangeOffset == 0)
                g = (code + delta) & 0xffff;
            else
            {
                // A range offset counts from its own place in the array, not from the start of the
                // subtable. With the array at 60, segment 1, a range offset of 4 and the third
                // code of the segment, the glyph number is read at 60 + 2 + 4 + 4 = 70.
                unsigned long at = rangeAt + 2UL * seg + rangeOffset + 2UL * (code - start);
                g = cmapU16(cmap, at);
                // Zero stands for the missing glyph and must stay zero: adding the delta would
                // turn it into some unrelated glyph.
                if (g != 0)
                    g = (g + delta) & 0xffff;
            }
            // This keeps g within afiMetrics, which has one entry for each glyph of the font. A
            // number out of range fails the whole font; the code is not just skipped.
            if (g >= ttf->ttfGlyphCount)
            {
                APP_LOG(g, ttf->ttfGlyphCount);
                return -1;
            }
            AfmCharMetric* acm = &afi->afiMetrics[g];
            // The first code that reaches a glyph names it. If codes 0x20 and 0xa0 of one segment
            // share a glyph, it is named for 0x20. Glyphs 0 and 1 have names before this runs, so
            // codes that lead to them change nothing.
            if (acm->acmN)
                continue;
            if (symbol)
            {
                // Codes have at most four hex digits, so the name takes eight bytes with its
                // terminator. Code 0xf041 gives the name "winf041" and the character code 0x41.
                char name[16];
                snprintf(name, sizeof name, "win%04x", code);
                if (setGlyphName(acm, name))
                    return -1;
                acm->acmC = code & 0xff;
                // The cast keeps the value, as psTtfFontInfo refuses fonts of more than 32767
                // glyphs before it gets here. When two glyphs' codes share a low byte, the later
                // one takes the place in the code map.
                afi->afiCodeMap[code & 0xff] = static_cast<short>(g);
            }
            else if (setGlyphName(acm, psGlyphNameOfUnicode(code)))
                return -1;
        }
    }
    return 0;
}

// The upper edge of the named glyph's bounding box, in thousandths of the em; 0 when the font has
// no glyph of that name. It finds glyphs by name, so it is of use only after they have been named.
int glyphTop(const AfmFontInfo* afi, const char* name)
{
    int g = psFontFindGlyph(afi, name);
    return g < 0 ? 0 : afi->afiMetrics[g].acmBBox[3];
}

// Writes count bytes and then pad zero bytes as hex digits through a filter on top of sos. The
// brackets around the string are the caller's, and sos stays in use after the filter is closed.
// The count must fit an int.
int writeHex(SioOutputStream* sos, const unsigned char* bytes, unsigned long count, unsigned pad)
{
    SioOutputStream* sosHex = sioHexOutputCreate(sos, 72, 1);
    if (!sosHex)
    {
        APP_LOG(sosHex);
        return -1;
    }
    // The size of this array bounds pad. The callers here ask for at most 4: three bytes to reach
    // a multiple of four and the extra one.
    static const unsigned char zeros[8] = {0};
    int rval = 0;
    if (count > 0 &&
        sioOutputWriteBytes(sosHex, bytes, static_cast<int>(count)) != static_cast<int>(count))
    {
        APP_LOG(count);
        rval = -1;
    }
    if (pad > 0 && sioOutputWriteBytes(sosHex, zeros, pad) != static_cast<int>(pad))
    {
        APP_LOG(pad);
        rval = -1;
    }
    // The filter is closed after a failed write too, so it is not leaked, and an error in closing
    // it counts as a failed write.
    if (sioOutputClose(sosHex))
        rval = -1;
    return rval;
}

// Stores the value big-endian and moves the caller's pointer past it, so that successive calls
// fill a header from front to back. The caller provides the room; nothing is checked here.
void putU16(unsigned char*& p, unsigned v)
{
    *p++ = static_cast<unsigned char>(v >> 8);
    *p++ = static_cast<unsigned char>(v);
}

// The high half goes first, which together with putU16 gives the big-endian order of a font file.
// Bits above the 32nd are dropped where unsigned long is wider.
void putU32(unsigned char*& p, unsigned long v)
{
    putU16(p, (v >> 16) & 0xffff);
    putU16(p, v & 0xffff);
}

// Writes part of a table as one string of the sfnts array and moves filePos, the position in the
// font that the interpreter puts together from the strings. The last byte of a string is padding
// that the interpreter drops, so it does not count in filePos.
int writeString(SioOutputStream* sos, const TrueTypeTableEntry* ttte, unsigned long from,
                unsigned long count, unsigned long* filePos, int padTo)
{
    // The fill up to a multiple of padTo, plus the byte that is dropped. Ten bytes padded to 4 get
    // 2 + 1 = 3 zeros and move filePos by 12; twelve bytes get 1 and also move it by 12. An empty
    // table becomes a string of a single zero byte and moves it by nothing.
    unsigned pad = static_cast<unsigned>((padTo - count % padTo) % padTo) + 1;
    // A PostScript comment for whoever reads the output. It shows the position before this string
    // is added.
    sioOutputPrintf(sos, "%% %s %ld bytes @%lu\n", ttte->ttteTag, static_cast<long>(count),
                    *filePos);
    sioOutputPutString("<\n", sos);
    if (writeHex(sos, ttte->ttteBytes + from, count, pad))
        return -1;
    sioOutputPutString(">\n", sos);
    *filePos += count + pad - 1;
    // The results of the print calls above are not looked at one by one; the stream's error flag
    // tells whether one of them failed.
    return sos->sosError ? -1 : 0;
}

// The glyf table in strings that end at glyph boundaries.
int writeGlyfPieces(SioOutputStream* sos, const TrueTypeFont* ttf, const TrueTypeTableEntry* ttte,
                    unsigned long* filePos)
{
    // start is a byte offset in the table and glyph the number of the glyph located there; they
    // move together. limit is the offset that the next string may reach, also counted from the
    // start of the table and not from start.
    unsigned long start = 0;
    unsigned glyph = 0;
    unsigned long limit = T42_FIRST_GLYF_PIECE;
    while (start < ttte->ttteLength)
    {
        // The rest fits in one string, so there is no need to look for a boundary. It is padded to
        // 4 because the next table's offset was rounded up that way in the directory.
        if (ttte->ttteLength - start <= T42_MAX_STRING)
            return writeString(sos, ttte, start, ttte->ttteLength - start, filePos, 4);
        // Takes in as many glyphs as end within the limit. With boundaries at 65000, 66000 and
        // 130000 in a table of 150000 bytes, the first string ends at 65000, the limit becomes
        // 130528, the second ends at 130000 and the remaining 20000 bytes form the last. A
        // location smaller than the one before it stops the search.
        unsigned next = glyph;
        while (next + 1 < ttf->ttfLocationCount && ttf->ttfLocations[next + 1] <= limit &&
               ttf->ttfLocations[next + 1] >= ttf->ttfLocations[next])
            next++;
        unsigned long end = ttf->ttfLocations[next];
        if (next == glyph || end <= start || end > ttte->ttteLength)
        {
            // A glyph longer than a string, or glyph locations out of order.
            APP_LOG(glyph, start, end);
            return -1;
        }
        // Glyphs that lie at even offsets need no fill at a padding of 2, just the byte that is
        // dropped. The strings then join without a gap, which the locations in loca depend on.
        if (writeString(sos, ttte, start, end - start, filePos, 2))
            return -1;
        start = end;
        glyph = next;
        limit = end + T42_MAX_STRING;
    }
    return 0;
}

// Writes the sfnts array: a table directory in a string of its own, then the chosen tables. The
// font is not const because the offset each table gets is kept in its ttteSaveOffset between the
// two steps.
int writeSfnts(SioOutputStream* sos, TrueTypeFont* ttf)
{
    // The tables a Type 42 interpreter may use. Others, such as cmap, name and post, are left out:
    // characters reach their glyphs through Encoding and CharStrings, which psTtfWriteFont writes.
    static const char* const wanted[] = {"head", "hhea", "hmtx", "loca", "prep", "fpgm",
                                         "vhea", "glyf", "cvt ", "maxp", "vmtx"};
    unsigned n = 0;
    // The tables are counted first because the offsets depend on the size of the directory. A save
    // offset of 0 marks a table that is not written; no chosen table can have it, as the directory
    // comes before them.
    for (unsigned i = 0; i < ttf->ttfTableCount; i++)
    {
        ttf->ttfTables[i].ttteSaveOffset = 0;
        for (const char* w : wanted)
            if (!strcmp(ttf->ttfTables[i].ttteTag, w))
                n++;
    }
    // The file header takes 12 bytes and each directory entry 16, so with nine tables the first
    // one starts at 156.
    unsigned long offset = 12 + 16UL * n;
    // The string serves as a zero-filled byte buffer. The writes through p below fill it exactly:
    // 12 bytes here and 16 for each chosen table, so the choice in the loop below must match the
    // count made above.
    std::string header(12 + 16 * n, 0);
    unsigned char* p = reinterpret_cast<unsigned char*>(header.data());
    putU32(p, ttf->ttfVersion);
    putU16(p, n);
    putU16(p, ttf->ttfSearchRange);
    putU16(p, ttf->ttfEntrySelector);
    putU16(p, ttf->ttfRangeShift);
    for (unsigned i = 0; i < ttf->ttfTableCount; i++)
    {
        TrueTypeTableEntry* ttte = &ttf->ttfTables[i];
        bool chosen = false;
        for (const char* w : wanted)
            chosen = chosen || !strcmp(ttte->ttteTag, w);
        if (!chosen)
            continue;
        ttte->ttteSaveOffset = offset;
        memcpy(p, ttte->ttteTag, 4);
        p += 4;
        // The table's bytes are written unchanged, so the checksum the font holds for it goes
        // along as it is.
        putU32(p, ttte->ttteChecksum);
        putU32(p, offset);
        putU32(p, ttte->ttteLength);
        // Tables start on 4-byte boundaries: one of 10 bytes moves the offset by 12. The directory
        // keeps the true length. writeString must pad in the same way, or the positions drift
        // apart.
        offset += (ttte->ttteLength + 3) & ~3UL;
    }
    sioOutputPutString("/sfnts[\n<\n", sos);
    // The directory has a length that is a multiple of 4, so it needs no fill, just the one byte
    // that the interpreter drops.
    if (writeHex(sos, reinterpret_cast<const unsigned char*>(header.data()), header.size(), 1))
        return -1;
    sioOutputPutString(">\n", sos);

    // The position runs through this loop in the same table order as the offsets were given out
    // above. Changing the order in one loop means changing it in the other.
    unsigned long filePos = 12 + 16UL * n;
    for (unsigned i = 0; i < ttf->ttfTableCount; i++)
    {
        TrueTypeTableEntry* ttte = &ttf->ttfTables[i];
        if (!ttte->ttteSaveOffset)
            continue;
        // Checks that the strings written so far add up to the offset in the directory. Otherwise
        // the interpreter would look for this table in the wrong place, so the font fails.
        if (ttte->ttteSaveOffset != filePos)
        {
            APP_LOG(filePos, ttte->ttteSaveOffset);
            return -1;
        }
        if (ttte->ttteLength <= T42_MAX_STRING)
        {
            if (writeString(sos, ttte, 0, ttte->ttteLength, &filePos, 4))
                return -1;
        }
        else if (!strcmp(ttte->ttteTag, "glyf"))
        {
            if (writeGlyfPieces(sos, ttf, ttte, &filePos))
                return -1;
        }
        else
        {
            // Only glyf has boundaries that writeGlyfPieces knows how to cut at, so another table
            // that is too long fails the font. A loca table of four-byte entries gets there with
            // 16382 glyphs: 4 * 16383 is 65532.
            APP_LOG(ttte->ttteTag, ttte->ttteLength);
            return -1;
        }
    }
    sioOutputPutString("]def\n", sos);
    return sos->sosError ? -1 : 0;
}
} // namespace

// Fills afi from the tables read into ttf. The order matters: names come before the encodings, the
// cap height and the ligatures, which look glyphs up by name, and the encodings come before the
// kerning, which is asked for the encoded glyphs. afi must be freshly initialised, as its strings
// are set without releasing earlier ones. After a failure it is partly filled and still has to be
// cleaned by the caller.
int psTtfFontInfo(TrueTypeFont* ttf, AfmFontInfo* afi)
{
    unsigned count = ttf->ttfGlyphCount;
    // The extra entry keeps the size above zero for a font without glyphs: calloc may return null
    // for a size of zero, which would look like a lack of memory.
    afi->afiMetrics = static_cast<AfmCharMetric*>(calloc(count + 1, sizeof(AfmCharMetric)));
    if (!afi->afiMetrics)
    {
        APP_LOG(ttf->ttfGlyphCount, afi->afiMetrics);
        return -1;
    }
    afi->afiMetricCount = static_cast<int>(count);
    // Glyph numbers are kept as short in afiCodeMap, so a larger number would turn negative there
    // and read as no glyph.
    if (count > 32767)
    {
        APP_LOG(count);
        return -1;
    }
    for (unsigned g = 0; g < count; g++)
    {
        AfmCharMetric* acm = &afi->afiMetrics[g];
        const TrueTypeGlyph ttg = psTtfGlyph(ttf, g);
        afmCharMetricInit(acm);
        if (g < ttf->ttfHorizontalMetricCount)
            acm->acmWX = scaled(ttf, ttf->ttfHorizontalMetrics[g].tthmAdvanceWidth);
        else
        {
            unsigned glyphno = g;
            APP_LOG(glyphno, ttf->ttfHorizontalMetricCount);
            acm->acmWX = scaled(ttf, ttg.ttgXMax);
        }
        acm->acmBBox[0] = scaled(ttf, ttg.ttgXMin);
        acm->acmBBox[1] = scaled(ttf, ttg.ttgYMin);
        acm->acmBBox[2] = scaled(ttf, ttg.ttgXMax);
        acm->acmBBox[3] = scaled(ttf, ttg.ttgYMax);
    }

    // These two names are fixed before the cmap is read, and a glyph that has a name keeps it.
    // Glyph 0 has to be .notdef, the name that fills the unused places of the Encoding array.
    if ((count > 0 && setGlyphName(&afi->afiMetrics[0], ".notdef")) ||
        (count > 1 && setGlyphName(&afi->afiMetrics[1], ".null")))
        return -1;
    const TrueTypeCmapSubtable* unicode = nullptr;
    const TrueTypeCmapSubtable* symbol = nullptr;
    // Takes the first format 4 subtable for Unicode: platform 0, or platform 3 with encoding 1.
    // symbol takes the first one of platform 3 whatever its encoding. It may be a Unicode one too,
    // but then unicode is set as well and is preferred below.
    for (unsigned i = 0; i < ttf->ttctEncodingRecordCount; i++)
    {
        const TrueTypeCmapSubtable* ttcr = &ttf->ttctEncodingRecords[i];
        if (ttcr->ttcrFormat != 4)
            continue;
        if (!unicode &&
            (ttcr->ttcrPlatformID == 0 || (ttcr->ttcrPlatformID == 3 && ttcr->ttcrEncodingID == 1)))
            unicode = ttcr;
        if (!symbol && ttcr->ttcrPlatformID == 3)
            symbol = ttcr;
    }
    if (unicode)
    {
        if (nameFromCmap(ttf, afi, unicode, false))
            return -1;
    }
    else if (symbol)
    {
        if (nameFromCmap(ttf, afi, symbol, true))
            return -1;
    }
    else
    {
        // Without a format 4 subtable of either kind the glyphs have no codes to be named by. What
        // the font does offer is logged before giving up.
        for (unsigned i = 0; i < ttf->ttctEncodingRecordCount; i++)
        {
            const TrueTypeCmapSubtable* ttcr = &ttf->ttctEncodingRecords[i];
            APP_LOG(ttcr->ttcrPlatformID, ttcr->ttcrEncodingID, ttcr->ttcrFormat);
        }
        return -1;
    }

    // Format 2.0 of the post table holds a name index for each glyph. It is used for glyphs that
    // no code of the cmap reached, such as ligatures and alternates; names from the cmap stay.
    if (ttf->ttptFormatUpper == 2 && ttf->ttptFormatLower == 0)
    {
        for (unsigned g = 0; g < count; g++)
        {
            if (afi->afiMetrics[g].acmN)
                continue;
            // The post table covers fewer glyphs than the font has. The rest stay without a name,
            // which is no error: psTtfWriteFont leaves such glyphs out of the Encoding and
            // CharStrings.
            if (g >= ttf->ttptIndexCount)
            {
                unsigned glyphno = g;
                APP_LOG(glyphno, ttf->ttptIndexCount);
                break;
            }
            unsigned idx = ttf->ttptIndices[g];
            const char* name;
            // Indices below 258 are places in the standard Macintosh order, higher ones count on
            // into the font's own strings: index 260 is string 2. The subtraction cannot wrap, as
            // smaller values were dealt with first.
            if (idx < 258)
                name = macGlyphNames[idx];
            else if (idx - 258 < ttf->ttptStringCount)
                name = ttf->ttptStrings[idx - 258];
            else
            {
                APP_LOG(idx, ttf->ttptStringCount);
                return -1;
            }
            if (setGlyphName(&afi->afiMetrics[g], name))
                return -1;
        }
    }

    // The first encoding that the font supports, in the order of their numbers, becomes the font's
    // own. It stays -1 when the encodings could not be set or none is supported.
    int supported = -1;
    if (psFontSetEncodings(afi, 0) == 0)
        for (int e = 0; e < ENCODINGps_COUNT && supported < 0; e++)
            if (afi->afiEncodings[e].pecSupported)
                supported = e;
    const char* scheme = "FontSpecific";
    if (supported >= 0)
    {
        const short* map = afi->afiEncodings[supported].pecCodeToGlyph;
        // The whole code map is replaced, negative entries for unused codes included. A glyph
        // without a character code gets the lowest one that shows it: if 32 and 160 both show the
        // space, its own code is 32 while the map keeps both.
        for (int c = 0; c < 256; c++)
        {
            afi->afiCodeMap[c] = map[c];
            if (map[c] >= 0 && afi->afiMetrics[map[c]].acmC < 0)
                afi->afiMetrics[map[c]].acmC = c;
        }
        if (supported == ENCODINGpsISO_8859_1)
            scheme = "ISOLatin1Encoding";
    }
    else
    {
        // No encoding fits. A symbol font got its codes in nameFromCmap and keeps them. With at
        // most two coded glyphs there is as good as nothing to show text by, so the first 256
        // glyphs take their own numbers as codes.
        int coded = 0;
        for (unsigned g = 0; g < count; g++)
            coded += afi->afiMetrics[g].acmC >= 0 && afi->afiMetrics[g].acmC < 256;
        if (coded <= 2)
            for (unsigned g = 0; g < count && g < 256; g++)
            {
                afi->afiMetrics[g].acmC = static_cast<int>(g);
                afi->afiCodeMap[g] = static_cast<short>(g);
            }
    }
    if (!(afi->afiEncodingScheme = strdup(scheme)))
        return -1;

    // Both heights are measured from the letters themselves, and are 0 for a font that lacks the
    // letter, as a symbol font may.
    afi->afiCapHeight = glyphTop(afi, "H");
    afi->afiXHeight = glyphTop(afi, "x");

    // Kerning as text shapers apply it: the GPOS table's pair kerning of
    // the glyphs the encodings show, else the first kern subtable with pairs.
    std::vector<char> encoded(count, 0);
    // Marks the glyphs that any of the encodings shows, not just those of the one chosen above.
    // The range is checked because the glyph number indexes encoded.
    for (int e = 0; e < ENCODINGps_COUNT; e++)
        for (int c = 0; c < 256; c++)
        {
            int g = afi->afiEncodings[e].pecCodeToGlyph[c];
            if (g >= 0 && static_cast<unsigned>(g) < count)
                encoded[g] = 1;
        }
    // Ligatures may have no code in an encoding although text uses them, so they are looked up by
    // name. One that the font lacks is passed over.
    for (const char* ligature : {"ff", "fi", "fl", "ffi", "ffl"})
    {
        int g = psFontFindGlyph(afi, ligature);
        if (g >= 0 && static_cast<unsigned>(g) < count)
            encoded[g] = 1;
    }
    std::vector<TrueTypeKernPair> kerning = psTtfGposKerning(ttf, encoded);
    // The test for an empty list does two things: it skips the kern table when GPOS gave pairs,
    // and it ends the loop at the first subtable that has any, so pairs of several subtables are
    // not mixed.
    for (unsigned s = 0; kerning.empty() && s < ttf->ttktSubtableCount; s++)
    {
        const TrueTypeKernSubtable* ttks = &ttf->ttktKernSubs[s];
        if (ttks->ttksPairs && ttks->ttksPairCount > 0)
            kerning.assign(ttks->ttksPairs, ttks->ttksPairs + ttks->ttksPairCount);
    }
    // Works on runs of pairs with the same left glyph, so that a glyph's array grows once per run:
    // (5,7) (5,9) (8,7) makes a run of two and a run of one. A left glyph that comes back in a
    // later run is added to. A run has at least one pair, so k moves on each time.
    for (size_t k = 0; k < kerning.size();)
    {
        unsigned left = kerning[k].ttkpLeft;
        size_t end = k;
        while (end < kerning.size() && kerning[end].ttkpLeft == left)
            end++;
        if (left < count)
        {
            AfmCharMetric* acm = &afi->afiMetrics[left];
            // realloc of a null pointer allocates, which covers a glyph's first run. The result
            // goes into akp first: after a failure the metric still holds its old array, which can
            // then be released with the rest.
            AfmKerningPair* akp = static_cast<AfmKerningPair*>(realloc(
                acm->acmKernPairs, (acm->acmKernPairCount + (end - k)) * sizeof(AfmKerningPair)));
            if (!akp)
            {
                int n = acm->acmKernPairCount;
                APP_LOG(n, acm->acmKernPairs);
                return -1;
            }
            acm->acmKernPairs = akp;
            // Pairs with a right glyph outside the font are dropped. The array has room for the
            // whole run, so the count may end below its size.
            for (size_t i = k; i < end; i++)
                if (kerning[i].ttkpRight < count)
                {
                    akp[acm->acmKernPairCount].akpSecond = static_cast<int>(kerning[i].ttkpRight);
                    akp[acm->acmKernPairCount].akpXAdjust = scaled(ttf, kerning[i].ttkpValue);
                    acm->acmKernPairCount++;
                }
        }
        k = end;
    }

    const struct
    {
        unsigned id;
        char** field;
    } names[] = {{6, &afi->afiFontName},
                 {4, &afi->afiFullName},
                 {0, &afi->afiNotice},
                 {1, &afi->afiFamilyName},
                 {5, &afi->afiVersion}};
    for (const auto& n : names)
    {
        const TrueTypeNameRecord* ttnr = nameRecord(ttf, n.id);
        if (!ttnr)
        {
            APP_LOG(n.id);
            return -1;
        }
        if (!(*n.field = nameText(ttnr)))
            return -1;
    }
    // The PostScript name is written as a name.
    char* fontName = psNameCopy(afi->afiFontName);
    if (!fontName)
        return -1;
    // The old name is released only after the copy was made, so a lack of memory leaves afi with a
    // name it still owns.
    free(afi->afiFontName);
    afi->afiFontName = fontName;

    // Name 2 is the style, for instance "Bold Italic". The weight and width are cut out of it by
    // the offset and length of the words found: offset 0 and length 4 give "Bold".
    const TrueTypeNameRecord* subfamily = nameRecord(ttf, 2);
    if (!subfamily)
    {
        int recFound = 0;
        APP_LOG(recFound);
        return -1;
    }
    char* style = nameText(subfamily);
    if (!style)
        return -1;
    int cls, offset, length;
    std::string weight, width;
    if (utilWeightClassOfName(&cls, &offset, &length, style))
        weight.assign(style + offset, length);
    if (utilWidthClassOfName(&cls, &offset, &length, style))
        width.assign(style + offset, length);
    // weight and width hold copies of their parts of the text, so it can go before they are used.
    free(style);
    if (weight.empty() && utilWeightClassOfName(&cls, &offset, &length, afi->afiFullName))
        weight.assign(afi->afiFullName + offset, length);
    else if (weight.empty() && utilWidthClassOfName(&cls, &offset, &length, afi->afiFullName))
        weight.assign(afi->afiFullName + offset, length);
    // A weight or width that was not found leaves its field as it was and is no error; only a
    // failed copy is.
    if ((!weight.empty() && !(afi->afiWeight = strdup(weight.c_str()))) ||
        (!width.empty() && !(afi->afiWidth = strdup(width.c_str()))))
    {
        APP_LOG(afi->afiWeight, afi->afiWidth);
        return -1;
    }

    // The angle is a 16.16 fixed-point number in two halves, the upper one signed: -13 and 32768
    // make -13 + 0.5 = -12.5 degrees. Angles within a twentieth of a degree count as upright, so
    // that the tangent below becomes exactly 0.
    double angle = ttf->ttptItalicAngleUpper + ttf->ttptItalicAngleLower / 65536.0;
    if (angle > -0.05 && angle < 0.05)
        angle = 0;
    afi->afiItalicAngle = angle;
    afi->afiTanItalicAngle = tan(angle * M_PI / 180);
    afi->afiIsFixedPitch = ttf->ttptIsFixedPitch != 0;
    afi->afiFontBBox[0] = scaled(ttf, ttf->tthtXMin);
    afi->afiFontBBox[1] = scaled(ttf, ttf->tthtYMin);
    afi->afiFontBBox[2] = scaled(ttf, ttf->tthtXMax);
    afi->afiFontBBox[3] = scaled(ttf, ttf->tthtYMax);
    afi->afiUnderlinePosition = scaled(ttf, ttf->ttptUnderlinePosition);
    afi->afiUnderlineThickness = scaled(ttf, ttf->ttptUnderlineThickness);
    afi->afiAscender = scaled(ttf, ttf->hheaAscender);
    afi->afiDescender = scaled(ttf, ttf->hheaDescender);
    // The vendor is optional: without an OS/2 table or with an empty vendor the field stays as it
    // was.
    if (ttf->os2Present && ttf->os2Vendor[0] && !(afi->afiVendor = strdup(ttf->os2Vendor)))
    {
        APP_LOG(afi->afiVendor);
        return -1;
    }
    return 0;
}

// Writes the whole font: the dictionary with its encoding, the font information, the tables as
// sfnts strings and the glyph names. afi must come from the same font as ttf, because CharStrings
// gives its metric indices as glyph numbers in the tables.
int psTtfWriteFont(const AfmFontInfo* afi, SioOutputStream* sos, TrueTypeFont* ttf)
{
    sioOutputPrintf(sos, "%%!PS-TrueTypeFont-%lu-%lu\n", ttf->tthtVersion, ttf->tthtFontRevision);
    // The number is the dictionary's capacity. A further key needs a look at it, since a Level 1
    // interpreter does not let a dictionary grow.
    sioOutputPrintf(sos, "11 dict begin\n");
    sioOutputPrintf(sos, "  /FontName /%s def\n", afi->afiFontName);
    sioOutputPrintf(sos, "  /Encoding 256 array\n");
    // A new PostScript array is full of nulls, so each of the 256 places gets .notdef before the
    // codes in use are put over it.
    sioOutputPrintf(sos, "   0 1 255 { 1 index exch /.notdef put } for\n");
    // Every code of the code map, so that a glyph shown at two codes (the
    // space and the no-break space) is shown at both.
    for (int c = 0; c < 256; c++)
    {
        int g = afi->afiCodeMap[c];
        if (g >= 0 && g < afi->afiMetricCount && afi->afiMetrics[g].acmN)
            sioOutputPrintf(sos, "   dup %d /%s put\n", c, afi->afiMetrics[g].acmN);
    }
    sioOutputPrintf(sos, "  readonly def\n");
    sioOutputPrintf(sos, "  /PaintType 0 def\n");
    // The interpreter scales TrueType outlines to an em of 1 by itself, so the matrix is the
    // identity and not the 0.001 of a Type 1 font.
    sioOutputPrintf(sos, "  /FontMatrix [1 0 0 1 0 0] def\n");
    sioOutputPrintf(sos, "  /FontBBox [%d %d %d %d] def\n", afi->afiFontBBox[0],
                    afi->afiFontBBox[1], afi->afiFontBBox[2], afi->afiFontBBox[3]);
    sioOutputPrintf(sos, "  /FontType 42 def\n");
    psWriteFontInfo(sos, afi);
    if (writeSfnts(sos, ttf))
        return -1;
    // The dictionary's size is written before its entries, hence a pass for counting. Its test
    // must stay the same as that of the loop below.
    int named = 0;
    for (int g = 0; g < afi->afiMetricCount; g++)
        named += afi->afiMetrics[g].acmN != nullptr;
    sioOutputPrintf(sos, "/CharStrings %d dict dup begin\n", named);
    for (int g = 0; g < afi->afiMetricCount; g++)
        if (afi->afiMetrics[g].acmN)
            sioOutputPrintf(sos, "  /%s %d def\n", afi->afiMetrics[g].acmN, g);
    sioOutputPrintf(sos, "end readonly def\n");
    // definefont leaves the font on the stack, and the pop takes it off again.
    sioOutputPrintf(sos, "FontName currentdict end definefont pop\n");
    return sos->sosError ? -1 : 0;
}

// Both structures are initialised before anything can fail, so the cleaning at the end suits every
// path. A font that cannot be read or described writes nothing to sos; a failure while writing
// leaves part of a font there.
int psTtfWriteType42(SioOutputStream* sos, const char* fontFileName, SioInputStream* sis)
{
    TrueTypeFont ttf;
    AfmFontInfo afi;
    psTtfInit(&ttf);
    afmFontInfoInit(&afi);
    int rval = 0;
    if (psTtfReadFont(&ttf, sis) || psTtfFontInfo(&ttf, &afi))
    {
        APP_LOG(fontFileName);
        rval = -1;
    }
    else if (psTtfWriteFont(&afi, sos, &ttf))
    {
        APP_LOG(fontFileName);
        rval = -1;
    }
    afmFontInfoClean(&afi);
    psTtfClean(&ttf);
    return rval;
}

// The same two steps that give afiFontName in psTtfFontInfo, so both yield the same name, without
// the work of filling an AfmFontInfo. The caller frees it. Null means no record with ID 6 or no
// memory.
char* psTtfPostScriptName(const TrueTypeFont* ttf)
{
    const TrueTypeNameRecord* ttnr = nameRecord(ttf, 6);
    if (!ttnr)
        return nullptr;
    char* text = nameText(ttnr);
    if (!text)
        return nullptr;
    char* name = psNameCopy(text);
    free(text);
    return name;
}

// Writes a complete font file held in memory as the sfnts array. breaks are the ascending offsets
// at which a string may end, such as the ttsBreaks of a subset.
int psTtfWriteSfntsStrings(SioOutputStream* sos, const unsigned char* bytes, unsigned long length,
                           const std::vector<unsigned long>& breaks)
{
    // Each string runs to the last break within reach. With a limit of 100, breaks at 60, 90 and
    // 150 and a length of 180, the strings end at 90 and 180. The list is empty when no break is
    // within reach or there are no bytes; both fail before anything is written.
    std::vector<unsigned long> ends = psTtfSfntsPieces(breaks, length, PS_SFNTS_MAX_PIECE);
    if (ends.empty())
    {
        APP_LOG(length, breaks.size());
        return -1;
    }
    sioOutputPutString("/sfnts [\n", sos);
    unsigned long start = 0;
    for (unsigned long end : ends)
    {
        sioOutputPutString("<\n", sos);
        // Every string ends in a byte of padding.
        if (writeHex(sos, bytes + start, end - start, 1))
            return -1;
        sioOutputPutString(">\n", sos);
        start = end;
    }
    sioOutputPutString("] def\n", sos);
    return sos->sosError ? -1 : 0;
}

// Writes a font with just the glyphs asked for, glyph 0 and the components they need. afi
// describes the full font and keeps its numbering, as do the numbers in glyphs; the tables written
// have the new one.
int psTtfWriteType42Subset(SioOutputStream* sos, const AfmFontInfo* afi, const char* fileName,
                           int index, const std::vector<unsigned>& glyphs)
{
    TrueTypeFont ttf;
    psTtfInit(&ttf);
    TrueTypeSubset subset;
    // Outlines are not all read here: psTtfMakeSubset has the glyphs it keeps read when it needs
    // them. A failure of either call leaves sos untouched.
    if (psTtfReadFontFileParts(&ttf, fileName, index, PS_TTF_OUTLINES) ||
        psTtfMakeSubset(&subset, &ttf, glyphs))
    {
        APP_LOG(fileName, index);
        psTtfClean(&ttf);
        return -1;
    }
    // The subset numbers its glyphs anew: the names go to the new numbers.
    std::vector<int> newNumber(static_cast<size_t>(std::max(afi->afiMetricCount, 0)), -1);
    // Turns the list around: with glyphs 0, 5 and 9 in the subset, newNumber is 0 at 0, 1 at 5, 2
    // at 9 and -1 elsewhere. Glyphs beyond the metrics of afi have no name to write and are passed
    // over.
    for (size_t n = 0; n < subset.ttsGlyphs.size(); n++)
        if (subset.ttsGlyphs[n] < newNumber.size())
            newNumber[subset.ttsGlyphs[n]] = static_cast<int>(n);
    // True for a glyph number of the full font that is in the subset and has a name. Negative
    // numbers, which mark unused codes, are ruled out before they index anything.
    auto kept = [&](int g)
    { return g >= 0 && g < afi->afiMetricCount && newNumber[g] >= 0 && afi->afiMetrics[g].acmN; };

    sioOutputPrintf(sos, "%%!PS-TrueTypeFont-%lu-%lu\n", ttf.tthtVersion, ttf.tthtFontRevision);
    sioOutputPrintf(sos, "12 dict begin\n");
    sioOutputPrintf(sos, "  /FontName /%s def\n", afi->afiFontName);
    sioOutputPrintf(sos, "  /Encoding 256 array\n");
    sioOutputPrintf(sos, "   0 1 255 { 1 index exch /.notdef put } for\n");
    // Codes whose glyph is not in the subset keep the .notdef they were given above.
    for (int c = 0; c < 256; c++)
        if (kept(afi->afiCodeMap[c]))
            sioOutputPrintf(sos, "   dup %d /%s put\n", c,
                            afi->afiMetrics[afi->afiCodeMap[c]].acmN);
    sioOutputPrintf(sos, "  readonly def\n");
    sioOutputPrintf(sos, "  /PaintType 0 def\n");
    sioOutputPrintf(sos, "  /FontMatrix [1 0 0 1 0 0] def\n");
    // In the glyph space of a Type 42 font: the em is 1.
    sioOutputPrintf(sos, "  /FontBBox [%g %g %g %g] def\n", afi->afiFontBBox[0] / 1000.0,
                    afi->afiFontBBox[1] / 1000.0, afi->afiFontBBox[2] / 1000.0,
                    afi->afiFontBBox[3] / 1000.0);
    sioOutputPrintf(sos, "  /FontType 42 def\n");
    psWriteFontInfo(sos, afi);
    int rval = psTtfWriteSfntsStrings(sos, subset.ttsBytes.data(), subset.ttsBytes.size(),
                                      subset.ttsBreaks);
    // The subset holds its own copy of the bytes, so the font can go as soon as its version
    // numbers have been written, ahead of the error check, so that both paths release it.
    psTtfClean(&ttf);
    if (rval)
    {
        APP_LOG(fileName, subset.ttsBytes.size());
        return -1;
    }
    // Starts at 1 for .notdef, which is written in any case; the loops therefore begin at glyph 1.
    // The number is a capacity, so it may exceed the entries written when a later glyph is also
    // called .notdef.
    int named = 1;
    for (int g = 1; g < afi->afiMetricCount; g++)
        named += kept(g);
    sioOutputPrintf(sos, "/CharStrings %d dict dup begin\n", named);
    sioOutputPrintf(sos, "  /.notdef 0 def\n");
    // A second .notdef would replace the entry for glyph 0, so it is left out. The value written
    // is the glyph's place in the subset, not its number in afi.
    for (int g = 1; g < afi->afiMetricCount; g++)
        if (kept(g) && strcmp(afi->afiMetrics[g].acmN, ".notdef"))
            sioOutputPrintf(sos, "  /%s %d def\n", afi->afiMetrics[g].acmN, newNumber[g]);
    sioOutputPrintf(sos, "end readonly def\n");
    sioOutputPrintf(sos, "FontName currentdict end definefont pop\n");
    return sos->sosError ? -1 : 0;
}
