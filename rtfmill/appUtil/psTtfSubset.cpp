// A subset of a TrueType font as a font of its own, for embedding only the
// glyphs a document uses: the glyphs are renumbered densely, so loca, hmtx
// and the component references of composite glyphs are rewritten; the other
// tables an interpreter needs are copied with their glyph counts set.
#include "appUtil/appLog.h"
#include "appUtil/psTtf.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Composite glyph flags.
const unsigned ARG_1_AND_2_ARE_WORDS = 0x0001;
const unsigned WE_HAVE_A_SCALE = 0x0008;
const unsigned MORE_COMPONENTS = 0x0020;
const unsigned WE_HAVE_AN_X_AND_Y_SCALE = 0x0040;
const unsigned WE_HAVE_A_TWO_BY_TWO = 0x0080;
// A glyph has at most a few dozen components; more means a damaged glyph.
const int MAX_COMPONENTS = 1024;

unsigned get16(const unsigned char* p)
{
    return (p[0] << 8) | p[1];
}

void set16(unsigned char* p, unsigned v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

void set32(unsigned char* p, unsigned long v)
{
    set16(p, (v >> 16) & 0xffff);
    set16(p + 2, v & 0xffff);
}

// The bytes of a glyph in the glyf table; none for an empty glyph or one
// whose location lies outside the table.
bool glyphBytes(const TrueTypeFont* ttf, const TrueTypeTableEntry* glyf, unsigned g,
                const unsigned char** bytes, unsigned long* length)
{
    *bytes = nullptr;
    *length = 0;
    if (g + 1 >= ttf->ttfLocationCount)
        return false;
    unsigned long from = ttf->ttfLocations[g], to = ttf->ttfLocations[g + 1];
    if (to <= from)
        return true;
    if (to > glyf->ttteLength)
    {
        APP_LOG(g, from, to, glyf->ttteLength);
        return false;
    }
    *bytes = glyf->ttteBytes + from;
    *length = to - from;
    return true;
}

// Calls f with the offset of each component's glyph number in a composite
// glyph; does nothing for a simple glyph.
template <typename F> void forEachComponent(const unsigned char* bytes, unsigned long length, F f)
{
    if (length < 10 || static_cast<short>(get16(bytes)) >= 0)
        return;
    unsigned long at = 10;
    for (int n = 0; n < MAX_COMPONENTS && at + 4 <= length; n++)
    {
        unsigned flags = get16(bytes + at);
        f(at + 2);
        at += 4 + ((flags & ARG_1_AND_2_ARE_WORDS) ? 4 : 2);
        if (flags & WE_HAVE_A_SCALE)
            at += 2;
        else if (flags & WE_HAVE_AN_X_AND_Y_SCALE)
            at += 4;
        else if (flags & WE_HAVE_A_TWO_BY_TWO)
            at += 8;
        if (!(flags & MORE_COMPONENTS))
            return;
    }
}

unsigned long checksum(const std::vector<unsigned char>& b, unsigned long from,
                       unsigned long length)
{
    unsigned long sum = 0;
    for (unsigned long i = 0; i < length; i += 4)
    {
        unsigned long v = 0;
        for (unsigned long k = 0; k < 4; k++)
            v = (v << 8) | (i + k < length ? b[from + i + k] : 0);
        sum = (sum + v) & 0xffffffffUL;
    }
    return sum;
}

struct OutTable
{
    char tag[5];
    std::vector<unsigned char> bytes;
};

// A table copied from the font; false when it is missing or shorter than the
// fields that are set in it.
bool copyTable(OutTable* t, const TrueTypeFont* ttf, const char* tag, unsigned long minLength)
{
    const TrueTypeTableEntry* ttte = psTtfTable(ttf, tag);
    if (!ttte || !ttte->ttteBytes || ttte->ttteLength < minLength)
        return false;
    memcpy(t->tag, tag, 5);
    t->bytes.assign(ttte->ttteBytes, ttte->ttteBytes + ttte->ttteLength);
    return true;
}
} // namespace

int psTtfMakeSubset(TrueTypeSubset* tts, const TrueTypeFont* ttf,
                    const std::vector<unsigned>& glyphs)
{
    const TrueTypeTableEntry* glyf = psTtfTable(ttf, "glyf");
    unsigned count = ttf->ttfGlyphCount;
    if (!glyf || !glyf->ttteBytes || count == 0 || !ttf->ttfLocations ||
        ttf->ttfHorizontalMetricCount == 0)
    {
        APP_LOG(glyf, count, ttf->ttfHorizontalMetricCount);
        return -1;
    }

    // The glyphs asked for with their components, and their components in turn.
    std::vector<char> kept(count, 0);
    std::vector<unsigned> work{0};
    kept[0] = 1;
    for (unsigned g : glyphs)
        if (g < count && !kept[g])
        {
            kept[g] = 1;
            work.push_back(g);
        }
    // Glyphs left in the font's file are read all at once, and the
    // components they turn out to have one by one.
    if (psTtfReadGlyphs(ttf, work))
    {
        APP_LOG(work.size());
        return -1;
    }
    while (!work.empty())
    {
        unsigned g = work.back();
        work.pop_back();
        if (ttf->ttfGlyphsRead && !ttf->ttfGlyphsRead[g] && psTtfReadGlyphs(ttf, {g}))
        {
            APP_LOG(g);
            return -1;
        }
        const unsigned char* bytes;
        unsigned long length;
        glyphBytes(ttf, glyf, g, &bytes, &length);
        forEachComponent(bytes, length,
                         [&](unsigned long at)
                         {
                             unsigned c = get16(bytes + at);
                             if (c < count && !kept[c])
                             {
                                 kept[c] = 1;
                                 work.push_back(c);
                             }
                         });
    }
    tts->ttsGlyphs.clear();
    std::vector<int> newNumber(count, -1);
    for (unsigned g = 0; g < count; g++)
        if (kept[g])
        {
            newNumber[g] = static_cast<int>(tts->ttsGlyphs.size());
            tts->ttsGlyphs.push_back(g);
        }
    unsigned n = static_cast<unsigned>(tts->ttsGlyphs.size());

    // glyf, each glyph on a 4-byte boundary; loca.
    OutTable newGlyf{"glyf", {}};
    std::vector<unsigned long> locations{0};
    for (unsigned g : tts->ttsGlyphs)
    {
        const unsigned char* bytes;
        unsigned long length;
        glyphBytes(ttf, glyf, g, &bytes, &length);
        size_t at = newGlyf.bytes.size();
        if (length > 0)
            newGlyf.bytes.insert(newGlyf.bytes.end(), bytes, bytes + length);
        forEachComponent(bytes, length,
                         [&](unsigned long c)
                         {
                             unsigned old = get16(bytes + c);
                             set16(&newGlyf.bytes[at + c], old < count ? newNumber[old] : 0);
                         });
        newGlyf.bytes.resize((newGlyf.bytes.size() + 3) & ~size_t(3), 0);
        locations.push_back(newGlyf.bytes.size());
    }
    bool shortLoca = newGlyf.bytes.size() <= 2 * 0xffffUL;
    OutTable loca{"loca", {}};
    loca.bytes.resize(locations.size() * (shortLoca ? 2 : 4));
    for (size_t i = 0; i < locations.size(); i++)
    {
        if (shortLoca)
            set16(&loca.bytes[2 * i], static_cast<unsigned>(locations[i] / 2));
        else
            set32(&loca.bytes[4 * i], locations[i]);
    }

    // hmtx: every glyph with its own advance.
    OutTable hmtx{"hmtx", std::vector<unsigned char>(4UL * n)};
    for (unsigned i = 0; i < n; i++)
    {
        unsigned g = std::min(tts->ttsGlyphs[i], ttf->ttfHorizontalMetricCount - 1);
        set16(&hmtx.bytes[4 * i], ttf->ttfHorizontalMetrics[g].tthmAdvanceWidth);
        set16(&hmtx.bytes[4 * i + 2],
              static_cast<unsigned>(ttf->ttfHorizontalMetrics[g].tthmLeftSideBearing) & 0xffff);
    }

    OutTable head, hhea, maxp;
    if (!copyTable(&head, ttf, "head", 54) || !copyTable(&hhea, ttf, "hhea", 36) ||
        !copyTable(&maxp, ttf, "maxp", 6))
    {
        APP_LOG(ttf->ttfTableCount);
        return -1;
    }
    set32(&head.bytes[8], 0); // checkSumAdjustment, set below
    set16(&head.bytes[50], shortLoca ? 0 : 1);
    set16(&hhea.bytes[34], n);
    set16(&maxp.bytes[4], n);

    std::vector<OutTable> tables;
    tables.push_back(std::move(head));
    tables.push_back(std::move(hhea));
    tables.push_back(std::move(maxp));
    tables.push_back(std::move(hmtx));
    tables.push_back(std::move(loca));
    tables.push_back(std::move(newGlyf));
    for (const char* hinting : {"cvt ", "fpgm", "prep"})
    {
        OutTable t;
        if (copyTable(&t, ttf, hinting, 0))
            tables.push_back(std::move(t));
    }
    // The directory is searched by tag.
    std::sort(tables.begin(), tables.end(),
              [](const OutTable& a, const OutTable& b) { return memcmp(a.tag, b.tag, 4) < 0; });

    unsigned tableCount = static_cast<unsigned>(tables.size());
    unsigned selector = 0;
    while ((2u << selector) <= tableCount)
        selector++;
    unsigned searchRange = 16u << selector;
    std::vector<unsigned char>& out = tts->ttsBytes;
    out.assign(12 + 16UL * tableCount, 0);
    set32(&out[0], 0x00010000UL);
    set16(&out[4], tableCount);
    set16(&out[6], searchRange);
    set16(&out[8], selector);
    set16(&out[10], 16 * tableCount - searchRange);
    tts->ttsBreaks.clear();
    unsigned long headAt = 0;
    for (unsigned i = 0; i < tableCount; i++)
    {
        const OutTable& t = tables[i];
        unsigned long at = out.size();
        tts->ttsBreaks.push_back(at);
        if (!memcmp(t.tag, "glyf", 4))
        {
            for (size_t k = 1; k + 1 < locations.size(); k++)
                if (locations[k] > locations[k - 1])
                    tts->ttsBreaks.push_back(at + locations[k]);
        }
        else
        {
            // Only a font of more than 16383 glyphs has an hmtx table longer
            // than a string: it is cut between glyphs' entries.
            for (unsigned long k = PS_SFNTS_MAX_PIECE & ~3UL; k < t.bytes.size();
                 k += PS_SFNTS_MAX_PIECE & ~3UL)
                tts->ttsBreaks.push_back(at + k);
        }
        if (!memcmp(t.tag, "head", 4))
            headAt = at;
        out.insert(out.end(), t.bytes.begin(), t.bytes.end());
        out.resize((out.size() + 3) & ~size_t(3), 0);
        unsigned char* entry = &out[12 + 16 * i];
        memcpy(entry, t.tag, 4);
        set32(entry + 4, checksum(out, at, t.bytes.size()));
        set32(entry + 8, at);
        set32(entry + 12, t.bytes.size());
    }
    set32(&out[headAt + 8], (0xB1B0AFBAUL - checksum(out, 0, out.size())) & 0xffffffffUL);
    std::sort(tts->ttsBreaks.begin(), tts->ttsBreaks.end());
    tts->ttsBreaks.erase(std::unique(tts->ttsBreaks.begin(), tts->ttsBreaks.end()),
                         tts->ttsBreaks.end());
    return 0;
}

std::vector<unsigned long> psTtfSfntsPieces(const std::vector<unsigned long>& breaks,
                                            unsigned long length, unsigned long maxPiece)
{
    std::vector<unsigned long> ends;
    unsigned long start = 0;
    size_t b = 0;
    while (start < length)
    {
        if (length - start <= maxPiece)
        {
            ends.push_back(length);
            break;
        }
        // The furthest place to end that the string can reach.
        unsigned long end = start;
        while (b < breaks.size() && breaks[b] <= start + maxPiece)
        {
            if (breaks[b] > start)
                end = breaks[b];
            b++;
        }
        if (end == start)
        {
            APP_LOG(start, maxPiece);
            return {};
        }
        ends.push_back(end);
        start = end;
    }
    return ends;
}
