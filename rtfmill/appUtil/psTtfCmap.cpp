// Looking characters up in a TrueType font: the Unicode subtable of its cmap
// (format 12 for the whole of Unicode, format 4 for the basic plane) and the
// glyph of a code point through it. Every read is checked against the bytes
// of the cmap table.
#include "appUtil/psTtf.h"

#include <cstring>

namespace
{
// Reads a big-endian number: bytes 01 02 give 258. Comparing size with what is left, rather than
// adding it to the offset, cannot wrap around. A read outside the table gives 0.
unsigned long be(const TrueTypeTableEntry* cmap, unsigned long at, int size)
{
    if (at > cmap->ttteLength || static_cast<unsigned long>(size) > cmap->ttteLength - at)
        return 0;
    unsigned long v = 0;
    for (int i = 0; i < size; i++)
        v = (v << 8) | cmap->ttteBytes[at + i];
    return v;
}

// Platform 0 is accepted with any encoding ID; platform 3 needs 10 for the full range or 1 for the
// basic plane.
bool isUnicode(const TrueTypeCmapSubtable* ttcr, bool full)
{
    if (ttcr->ttcrPlatformID == 0)
        return true;
    return ttcr->ttcrPlatformID == 3 && ttcr->ttcrEncodingID == (full ? 10u : 1u);
}

unsigned format4Glyph(const TrueTypeTableEntry* cmap, const TrueTypeCmapSubtable* ttcr,
                      unsigned long code)
{
    if (code > 0xffff)
        return 0;
    unsigned segCount = ttcr->ttcr4SegCountX2 / 2;
    unsigned long endAt = ttcr->ttcr4EndCodeOffset;
    // The four arrays follow one another, with two bytes of padding after the end codes. With 3
    // segments, the starts lie 8 bytes after the ends, the deltas 14 and the range offsets 20.
    unsigned long startAt = endAt + 2UL * segCount + 2;
    unsigned long deltaAt = startAt + 2UL * segCount;
    unsigned long rangeAt = deltaAt + 2UL * segCount;
    // The first segment whose end is not below the code.
    unsigned lo = 0, hi = segCount;
    // The halving relies on the end codes being in ascending order.
    while (lo < hi)
    {
        unsigned mid = (lo + hi) / 2;
        if (be(cmap, endAt + 2UL * mid, 2) < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= segCount)
        return 0;
    unsigned long start = be(cmap, startAt + 2UL * lo, 2);
    if (start > code)
        return 0;
    unsigned long delta = be(cmap, deltaAt + 2UL * lo, 2);
    unsigned long rangeOffset = be(cmap, rangeAt + 2UL * lo, 2);
    // The sum wraps at 65536, which lets a delta act as negative: 0x41 + 0xFFE0 is 0x10021, glyph
    // 0x21.
    if (rangeOffset == 0)
        return static_cast<unsigned>((code + delta) & 0xffff);
    // The range offset counts from the position of its own entry, not from the start of the table.
    // A stored 0 means no glyph, so the delta must not be added to it.
    unsigned long g = be(cmap, rangeAt + 2UL * lo + rangeOffset + 2UL * (code - start), 2);
    return g ? static_cast<unsigned>((g + delta) & 0xffff) : 0;
}

unsigned format12Glyph(const TrueTypeTableEntry* cmap, const TrueTypeCmapSubtable* ttcr,
                       unsigned long code)
{
    unsigned long at = ttcr->ttcr12GroupsOffset;
    // The first group whose end is not below the code.
    unsigned long lo = 0, hi = ttcr->ttcr12GroupCount;
    while (lo < hi)
    {
        unsigned long mid = lo + (hi - lo) / 2;
        // A group takes 12 bytes: first code, last code and first glyph, four bytes each.
        if (be(cmap, at + 12 * mid + 4, 4) < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= ttcr->ttcr12GroupCount)
        return 0;
    unsigned long start = be(cmap, at + 12 * lo, 4);
    if (start > code)
        return 0;
    // Glyphs run on with the codes: in a group from 0x1F600 with first glyph 500, 0x1F603 gives
    // 503.
    unsigned long g = be(cmap, at + 12 * lo + 8, 4) + (code - start);
    return g > 0xffff ? 0 : static_cast<unsigned>(g);
}
} // namespace

const TrueTypeTableEntry* psTtfTable(const TrueTypeFont* ttf, const char* tag)
{
    for (unsigned i = 0; i < ttf->ttfTableCount; i++)
        if (!strcmp(ttf->ttfTables[i].ttteTag, tag))
            return &ttf->ttfTables[i];
    return nullptr;
}

const TrueTypeCmapSubtable* psTtfUnicodeCmap(const TrueTypeFont* ttf)
{
    // Format 12 comes first because format 4 cannot reach codes above U+FFFF.
    for (unsigned format : {12u, 4u})
        for (unsigned i = 0; i < ttf->ttctEncodingRecordCount; i++)
        {
            const TrueTypeCmapSubtable* ttcr = &ttf->ttctEncodingRecords[i];
            if (ttcr->ttcrFormat == format && isUnicode(ttcr, format == 12))
                return ttcr;
        }
    return nullptr;
}

unsigned psTtfCmapGlyph(const TrueTypeFont* ttf, const TrueTypeCmapSubtable* ttcr,
                        unsigned long code)
{
    const TrueTypeTableEntry* cmap = psTtfTable(ttf, "cmap");
    // The bytes are NULL when the table was left in the file, and every code then gives 0.
    if (!cmap || !cmap->ttteBytes || !ttcr)
        return 0;
    unsigned g = 0;
    if (ttcr->ttcrFormat == 4)
        g = format4Glyph(cmap, ttcr, code);
    else if (ttcr->ttcrFormat == 12)
        g = format12Glyph(cmap, ttcr, code);
    // A damaged cmap can name glyphs that the font lacks; they become 0 so that callers can index
    // by glyph number.
    return g < ttf->ttfGlyphCount ? g : 0;
}
