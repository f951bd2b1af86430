// Font metrics records: encodings a font can show, glyph synonyms, measuring
// strings and writing the font's /FontInfo dictionary.
#include "appUtil/appLog.h"
#include "appUtil/psAfm.h"
#include "appUtil/psGlyphTables.h"
#include "appUtil/utilCharsetMaps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// Works out which glyph of a font each byte selects in each PostScript encoding, then measures
// byte strings with those glyph numbers. psFontSetEncodings hashes the font's glyph names once and
// runs coverage over the encoding rows, leaving code maps and support flags in the record;
// psCalculateStringExtents reads these, so it has to come later. Encoding names and their synonyms
// sit in static tables shared between fonts. A record starts with afmFontInfoInit, owns its
// strings and metrics, and ends with afmFontInfoClean.
void afmCharMetricInit(AfmCharMetric* acm)
{
    memset(acm, 0, sizeof *acm);
    acm->acmC = -1;
}

// Overwrites the record without freeing, so one that already owns memory must go through
// afmFontInfoClean instead.
void afmFontInfoInit(AfmFontInfo* afi)
{
    memset(afi, 0, sizeof *afi);
    // No glyph is -1 here, since the 0 that memset leaves is a valid glyph index.
    for (int e = 0; e < ENCODINGps_COUNT; e++)
        for (int c = 0; c < 256; c++)
            afi->afiEncodings[e].pecCodeToGlyph[c] = -1;
    for (int c = 0; c < 256; c++)
        afi->afiCodeMap[c] = -1;
}

// The code maps keep their indices after this; psCalculateStringExtents checks them against
// afiMetricCount, which is why the count must drop to 0 together with the pointer.
void afmFontInfoDropGlyphs(AfmFontInfo* afi)
{
    for (int i = 0; i < afi->afiMetricCount; i++)
    {
        free(afi->afiMetrics[i].acmN);
        free(afi->afiMetrics[i].acmKernPairs);
    }
    free(afi->afiMetrics);
    afi->afiMetrics = nullptr;
    afi->afiMetricCount = 0;
}

void afmFontInfoClean(AfmFontInfo* afi)
{
    char** texts[] = {&afi->afiFontName, &afi->afiFullName,       &afi->afiNotice,
                      &afi->afiVersion,  &afi->afiFamilyName,     &afi->afiWeight,
                      &afi->afiWidth,    &afi->afiEncodingScheme, &afi->afiCharacterSet,
                      &afi->afiVendor,   &afi->afiSpare};
    for (char** t : texts)
        free(*t);
    afmFontInfoDropGlyphs(afi);
    // afiKeptGlyphs is not freed: psAfmCacheRead points it into a mapped file that stays mapped.
    free(afi->afiKerningFile);
    free(afi->afiKerningOffsets);
    // Leaves an empty record with null pointers, so it can be filled again and a second clean does
    // no harm.
    afmFontInfoInit(afi);
}

namespace
{
// The glyphs of a font by name, for the coverage of the 9 encodings that the
// catalog works out for every font at each start: an open-addressing table
// of views of the names the font holds, the first glyph of a name winning.
class GlyphIndex
{
public:
    explicit GlyphIndex(const AfmFontInfo* afi)
    {
        // The size is a power of two at least twice the glyph count, so that a mask can replace
        // the modulo and at least half the slots stay empty. With 315 glyphs it doubles from 16 to
        // 1024, the first size not below 630.
        size_t size = 16;
        while (size < 2 * static_cast<size_t>(afi->afiMetricCount))
            size *= 2;
        slots_.assign(size, Slot());
        mask_ = size - 1;
        for (int i = 0; i < afi->afiMetricCount; i++)
        {
            const char* name = afi->afiMetrics[i].acmN;
            if (!name)
                continue;
            size_t length = strlen(name);
            // Linear probing: a taken slot sends the search to the next one, and the mask wraps it
            // from the last slot to the first.
            for (size_t at = hash(name, length) & mask_;; at = (at + 1) & mask_)
            {
                Slot& slot = slots_[at];
                if (slot.glyph < 0)
                {
                    slot = Slot{name, static_cast<unsigned>(length), i};
                    break;
                }
                if (slot.length == length && !memcmp(slot.name, name, length))
                    break;
            }
        }
    }

    // Must probe in the same order as the constructor. An empty slot proves the name absent,
    // because insertion would have used it; the table is never full, so the loop ends.
    int find(const char* name) const
    {
        size_t length = strlen(name);
        for (size_t at = hash(name, length) & mask_;; at = (at + 1) & mask_)
        {
            const Slot& slot = slots_[at];
            if (slot.glyph < 0)
                return -1;
            if (slot.length == length && !memcmp(slot.name, name, length))
                return slot.glyph;
        }
    }

private:
    struct Slot
    {
        // Points into the font's metrics, so an index must not outlive them or be used after
        // afmFontInfoDropGlyphs.
        const char* name = nullptr;
        unsigned length = 0;
        // A negative glyph marks the slot as empty.
        int glyph = -1;
    };

    // FNV-1a: glyph names are short.
    static size_t hash(const char* s, size_t length)
    {
        size_t h = 14695981039346656037ULL;
        for (size_t i = 0; i < length; i++)
            h = (h ^ static_cast<unsigned char>(s[i])) * 1099511628211ULL;
        // Folds high bits into the low ones, as the mask keeps nothing but the low bits.
        return h ^ (h >> 29);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

int findGlyph(const GlyphIndex& index, const char* name)
{
    return index.find(name);
}

// The synonyms of a name: a run of the synonym table.
struct SynonymRun
{
    const PsGlyphSynonym* from;
    const PsGlyphSynonym* to;
};

// Relies on psGlyphSynonyms being sorted by name in strcmp order, which also puts the entries of
// one name next to each other. A name without synonyms gives an empty run, for which findSynonym
// returns -1.
SynonymRun synonymsOf(const char* name)
{
    const PsGlyphSynonym* end = psGlyphSynonyms + psGlyphSynonymCount;
    const PsGlyphSynonym* p = std::lower_bound(psGlyphSynonyms, end, name,
                                               [](const PsGlyphSynonym& s, const char* n)
                                               { return strcmp(psGlyphName(s.pgsName), n) < 0; });
    const PsGlyphSynonym* q = p;
    while (q < end && !strcmp(psGlyphName(q->pgsName), name))
        q++;
    return {p, q};
}

// The first synonym that the font has wins, so the order within a run is an order of preference.
int findSynonym(const GlyphIndex& index, SynonymRun run)
{
    for (const PsGlyphSynonym* p = run.from; p < run.to; p++)
    {
        int g = findGlyph(index, psGlyphName(p->pgsSynonym));
        if (g >= 0)
            return g;
    }
    return -1;
}

int findSynonym(const GlyphIndex& index, const char* name)
{
    return findSynonym(index, synonymsOf(name));
}

// The synonyms of each glyph of each encoding, the same for every font:
// looked up once instead of once per font.
SynonymRun encodingSynonyms(int encoding, int c, const char* name)
{
    // The cache is keyed by encoding and code alone; name is read just on the first call for a
    // pair, so it must be the name that this encoding gives to this code.
    static SynonymRun runs[ENCODINGps_COUNT][256];
    static bool found[ENCODINGps_COUNT][256];
    if (!found[encoding][c])
    {
        runs[encoding][c] = synonymsOf(name);
        found[encoding][c] = true;
    }
    return runs[encoding][c];
}

// Fills the whole map even when glyphs are missing, leaving -1 at their codes and at codes the
// encoding does not name. A glyph counts as missing when neither its name nor a synonym is in the
// font; a single one makes the result 1.
int coverage(unsigned char* privateNames, short codeToGlyph[256], const AfmFontInfo* afi,
             const GlyphIndex& index, int encoding, int verbose)
{
    const char* const* names = psEncodingGlyphNames(encoding);
    if (!names)
    {
        APP_LOG(encoding);
        return -1;
    }
    int missing = 0;
    // Each code is entered at most once, so 256 entries are enough.
    int missingCodes[256];
    *privateNames = 0;
    for (int c = 0; c < 256; c++)
    {
        codeToGlyph[c] = -1;
        if (!names[c])
            continue;
        int g = findGlyph(index, names[c]);
        if (g < 0)
        {
            *privateNames = 1;
            g = findSynonym(index, encodingSynonyms(encoding, c, names[c]));
        }
        if (g < 0)
        {
            missingCodes[missing++] = c;
            continue;
        }
        codeToGlyph[c] = static_cast<short>(g);
    }
    if (verbose && missing > 0)
    {
        const PsEncodingRow* row = &utilPsEncodingTable()[encoding];
        appLog("FONT %s encoding %s-%s %3d glyphs miss.\n", afi->afiFontName ? afi->afiFontName : "",
               row->x11Registry, row->x11Encoding, missing);
        // A long list would bury the log, so above 20 missing glyphs just the total is logged.
        if (missing <= 20)
            for (int i = 0; i < missing; i++)
                appLog("    %s-%s @%4d=0x%02x NO %s\n", row->x11Registry, row->x11Encoding,
                       missingCodes[i], missingCodes[i], names[missingCodes[i]]);
    }
    return missing > 0 ? 1 : 0;
}

// The bytes of a single-byte character set as Unicode values, 0 where none.
void decodeCharset(int unicode[256], const char* set)
{
    // Zeroing first means that an unlisted character set yields no characters, and EncodingNames
    // then gives its codes no names.
    for (int b = 0; b < 256; b++)
        unicode[b] = 0;
    for (const UtilIsoCharset& iso : utilIsoCharsets)
        if (!strcmp(iso.name, set))
            for (int b = 0; b < 256; b++)
                unicode[b] = static_cast<int>(iso.unicode[b]);
}

// The glyph names of one encoding's codes.
struct EncodingNames
{
    // Holds copies of the names, as psGlyphNameOfUnicode may return a buffer that its next call
    // overwrites. The pointers in names lead into these strings, so the object must stay where it
    // was built.
    std::string texts[256];
    const char* names[256];

    explicit EncodingNames(int e)
    {
        static const char* const sets[ENCODINGps_COUNT] = {
            "ISO-8859-1", "ISO-8859-2", nullptr,       "ISO-8859-5", nullptr,
            "ISO-8859-7", "ISO-8859-9", "ISO-8859-13", "ISO-8859-15"};
        if (e == ENCODINGpsADOBE_SYMBOL || e == ENCODINGpsADOBE_DINGBATS)
        {
            const char(*fixed)[PS_ENCODING_NAME_SIZE] =
                e == ENCODINGpsADOBE_SYMBOL ? psSymbolEncodingNames : psDingbatEncodingNames;
            // An empty entry in the fixed tables means that the code has no glyph; callers expect
            // NULL for that.
            for (int c = 0; c < 256; c++)
                names[c] = fixed[c][0] ? fixed[c] : nullptr;
            return;
        }
        int unicode[256];
        decodeCharset(unicode, sets[e]);
        // Greek as PostScript fonts have it: without the euro, drachma and
        // ypogegrammeni that later editions of the character set added.
        if (e == ENCODINGpsISO_8859_7)
            unicode[0xA4] = unicode[0xA5] = unicode[0xAA] = 0;
        for (int c = 0; c < 256; c++)
        {
            // Control characters have no glyph.
            if (unicode[c] < 32 || (unicode[c] >= 127 && unicode[c] < 160))
            {
                names[c] = nullptr;
                continue;
            }
            texts[c] = psGlyphNameOfUnicode(unicode[c]);
            names[c] = texts[c].c_str();
        }
    }
};

// Turns thousandths of the font size into twips. The 500 rounds a positive result to the nearest:
// at 240 twips a width of 722 gives 173780 / 1000 = 173. The product is formed in long long so
// that large metrics do not overflow an int.
long long scaled(long long size, long long value)
{
    return (size * value + 500) / 1000;
}

// The bounds lie just inside the range of a 32-bit int, so extreme metrics saturate instead of
// wrapping round.
int clampInt(long long v)
{
    return v > 2000000000LL ? 2000000000 : v < -2000000000LL ? -2000000000 : static_cast<int>(v);
}

// Writes a text as a PostScript string body, escaping what would end or
// break the string.
void putPsString(SioOutputStream* sos, const char* s)
{
    for (; *s; s++)
    {
        // Unsigned, so that bytes from 128 up do not turn negative; they are written as three
        // octal digits, 0xE9 as \351. The fixed three digits keep a digit that follows in the text
        // from being read as part of the escape.
        unsigned char c = static_cast<unsigned char>(*s);
        if (c == '(' || c == ')' || c == '\\')
            sioOutputPrintf(sos, "\\%c", c);
        else if (c < 32 || c >= 127)
            sioOutputPrintf(sos, "\\%03o", c);
        else
            sioOutputPutCharacter(c, sos);
    }
}
} // namespace

const char* const* psEncodingGlyphNames(int encoding)
{
    if (encoding < 0 || encoding >= ENCODINGps_COUNT)
        return nullptr;
    // Each made when first asked for: a document prints in one or two.
    static const EncodingNames* rows[ENCODINGps_COUNT];
    // One flag for each row, so that simultaneous first callers build a row once. Rows are never
    // freed, which keeps the returned names valid for the rest of the process.
    static std::once_flag made[ENCODINGps_COUNT];
    std::call_once(made[encoding], [encoding] { rows[encoding] = new EncodingNames(encoding); });
    return rows[encoding]->names;
}

const char* psGlyphNameOfUnicode(int unicode)
{
    const PsUnicodeGlyphName* end = psUnicodeGlyphNames + psUnicodeGlyphNameCount;
    // The binary search needs psUnicodeGlyphNames in ascending order of Unicode value.
    const PsUnicodeGlyphName* p = std::lower_bound(
        psUnicodeGlyphNames, end, unicode,
        [](const PsUnicodeGlyphName& g, int u) { return g.pugUnicode < u; });
    if (p < end && p->pugUnicode == unicode)
        return psGlyphName(p->pugName);
    static char scratch[20];
    // A value without a listed name gets at least four hex digits, for instance 0x4e2d becomes
    // uni4e2d. The mask limits it to six digits, which fit the buffer.
    snprintf(scratch, sizeof scratch, "uni%04x", static_cast<unsigned>(unicode) & 0xffffffu);
    return scratch;
}

// A plain scan in which the first glyph of a name wins, as it does in GlyphIndex; it builds no
// table, which suits a single lookup.
int psFontFindGlyph(const AfmFontInfo* afi, const char* glyphName)
{
    for (int i = 0; i < afi->afiMetricCount; i++)
        if (afi->afiMetrics[i].acmN && !strcmp(afi->afiMetrics[i].acmN, glyphName))
            return i;
    return -1;
}

// Tries the synonyms alone, not glyphName itself, and builds a whole index for one lookup.
int psFontFindGlyphSynonym(const AfmFontInfo* afi, const char* glyphName)
{
    GlyphIndex index(afi);
    return findSynonym(index, glyphName);
}

int psFontEncodingCoverage(unsigned char* privateNames, short codeToGlyph[256],
                           const AfmFontInfo* afi, int encoding, int verbose)
{
    GlyphIndex index(afi);
    return coverage(privateNames, codeToGlyph, afi, index, encoding, verbose);
}

int psFontSetEncodings(AfmFontInfo* afi, int verbose)
{
    GlyphIndex index(afi);
    int supported = 0;
    for (int e = 0; e < ENCODINGps_COUNT; e++)
    {
        PsEncodingCoverage* pec = &afi->afiEncodings[e];
        int res = coverage(&pec->pecPrivateNames, pec->pecCodeToGlyph, afi, index, e, 0);
        // Supported means complete: one missing glyph leaves the flag off, though the map is still
        // filled.
        pec->pecSupported = res == 0;
        supported += pec->pecSupported;
    }
    if (supported > 0)
        return 0;
    if (verbose)
    {
        // Repeats the coverage with logging on, so that missing glyphs are reported just for fonts
        // that support no encoding at all.
        for (int e = 0; e < ENCODINGps_COUNT; e++)
        {
            PsEncodingCoverage* pec = &afi->afiEncodings[e];
            coverage(&pec->pecPrivateNames, pec->pecCodeToGlyph, afi, index, e, 1);
        }
    }
    return 1;
}

// Adds up in thousandths and scales once at the end, so rounding errors do not build up along the
// string. On -1 the extents are left untouched.
int psCalculateStringExtents(Rect* extents, const unsigned char* bytes, int length, int twipsSize,
                             int withKerning, int encoding, const AfmFontInfo* afi)
{
    const short* map = afi->afiCodeMap;
    if (encoding >= ENCODINGps_COUNT)
    {
        int ENCODINGps_COUNT_ = ENCODINGps_COUNT;
        APP_LOG(afi->afiFullName, encoding, ENCODINGps_COUNT_);
        return -1;
    }
    // The pairs may still be in the AFM file; without this call they would be absent and the text
    // measured unkerned.
    if (withKerning)
        psAfmLoadKerning(afi);
    if (encoding >= 0)
    {
        if (!afi->afiEncodings[encoding].pecSupported)
        {
            int supported = 0;
            int ENCODINGps_COUNT_ = ENCODINGps_COUNT;
            APP_LOG(afi->afiFullName, encoding, ENCODINGps_COUNT_, supported);
            int e;
            // Falls back to the first encoding the font supports, so the bytes are then read by
            // that encoding's map and not by the one asked for.
            for (e = 0; e < ENCODINGps_COUNT; e++)
                if (afi->afiEncodings[e].pecSupported)
                    break;
            if (e >= ENCODINGps_COUNT)
            {
                APP_LOG(ENCODINGps_COUNT_);
                return -1;
            }
            encoding = e;
        }
        map = afi->afiEncodings[encoding].pecCodeToGlyph;
    }
    long long advance = 0, right = 0, top = 0, bottom = 0;
    for (int i = 0; i < length; i++)
    {
        int c = bytes[i];
        int g = map[c];
        // A byte without a usable glyph is measured as a space; the call fails when the space has
        // none either.
        if (g < 0 || g >= afi->afiMetricCount)
            g = map[' '];
        if (g < 0 || g >= afi->afiMetricCount)
        {
            APP_LOG(c);
            return -1;
        }
        const AfmCharMetric* acm = &afi->afiMetrics[g];
        // Spaces advance but do not extend the ink. Two glyphs of width 500 with a right edge at
        // 480, then a space of 250, give right 980 and advance 1250, which is 235 and 300 twips at
        // size 240.
        if (c != ' ')
            right = advance + acm->acmBBox[2];
        // Top and bottom start from 0, so the box always includes the baseline.
        top = std::max<long long>(top, acm->acmBBox[3]);
        bottom = std::min<long long>(bottom, acm->acmBBox[1]);
        advance += acm->acmWX;
        if (withKerning && i + 1 < length)
        {
            // Looks up the next glyph with the same fallback to the space, so that the pair
            // matches what the next round measures. The adjustment moves the following glyph and
            // leaves the right edge just noted as it is.
            int next = map[bytes[i + 1]];
            if (next < 0 || next >= afi->afiMetricCount)
                next = map[' '];
            for (int k = 0; next >= 0 && k < acm->acmKernPairCount; k++)
                if (acm->acmKernPairs[k].akpSecond == next)
                {
                    advance += acm->acmKernPairs[k].akpXAdjust;
                    break;
                }
        }
    }
    extents->rectX0 = 0;
    extents->rectY0 = clampInt(scaled(twipsSize, bottom));
    extents->rectX1 = clampInt(scaled(twipsSize, right));
    extents->rectY1 = clampInt(scaled(twipsSize, top));
    return clampInt(scaled(twipsSize, advance));
}

// Writes at most five strings and four other entries, within the 10 that the dictionary is created
// for; a new key has to respect that number.
int psWriteFontInfo(SioOutputStream* sos, const AfmFontInfo* afi)
{
    sioOutputPrintf(sos, "/FontInfo 10 dict dup begin\n");
    const struct
    {
        const char* key;
        const char* value;
    } texts[] = {{"FamilyName", afi->afiFamilyName},
                 {"FullName", afi->afiFullName},
                 {"Notice", afi->afiNotice},
                 {"Weight", afi->afiWeight},
                 {"Version", afi->afiVersion}};
    for (const auto& t : texts)
    {
        // Strings that the font lacks are left out instead of being written empty.
        if (!t.value)
            continue;
        sioOutputPrintf(sos, "/%s (", t.key);
        putPsString(sos, t.value);
        sioOutputPrintf(sos, ") readonly def\n");
    }
    sioOutputPrintf(sos, "/ItalicAngle %g def\n", afi->afiItalicAngle);
    sioOutputPrintf(sos, "/isFixedPitch %s def\n", afi->afiIsFixedPitch ? "true" : "false");
    sioOutputPrintf(sos, "/UnderlinePosition %g def\n", afi->afiUnderlinePosition);
    sioOutputPrintf(sos, "/UnderlineThickness %g def\n", afi->afiUnderlineThickness);
    sioOutputPrintf(sos, "end readonly def\n");
    // Write errors are looked at once here, through the stream's error field, and not after each
    // call.
    return sos->sosError ? -1 : 0;
}
