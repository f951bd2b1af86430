// CID-keyed fonts for the text that the 8-bit encodings cannot show. Each
// noted TrueType font becomes a CIDFontType 2 whose CIDs are the glyphs of a
// subset of the font, numbered densely; the Type 0 font over it maps 2-byte
// codes to CIDs through Identity-H, so a run is shown as a string of its
// glyphs' new numbers.
#include "appUtil/utilPsCid.h"

#include "appUtil/appLog.h"
#include "appUtil/psTtf.h"
#include "appUtil/sioFileio.h"
#include "appUtil/sioFilters.h"
#include "appUtil/utilJenkinsHash.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Glyph numbers per line of a shown string: 128 hexadecimal digits.
const int CID_GLYPHS_PER_LINE = 32;

struct CidFont
{
    std::string file;
    int index = 0;
    TrueTypeFont ttf;
    const TrueTypeCmapSubtable* cmap = nullptr;
    // The glyph of a character: those of the Basic Multilingual Plane, nearly
    // all text, in an array made at the first look-up (-1: not looked up yet).
    std::vector<int> glyphOfBmp;
    std::unordered_map<unsigned long, unsigned> glyphOfCode;
    std::vector<char> used;  // by glyph number in the font
    std::string cidFontName; // the CIDFont
    std::string fontName;    // the Type 0 font over it
    // Once the subset is made, the glyphs are fixed.
    bool frozen = false;
    bool subsetFailed = false;
    TrueTypeSubset subset;
    std::vector<int> cidOfGlyph;
    std::vector<unsigned long> codeOfGlyph; // the first character shown with a glyph; 0: none
    std::set<unsigned long> lateLogged; // characters noted after the subset was made

    CidFont() { psTtfInit(&ttf); }
    ~CidFont() { psTtfClean(&ttf); }
    CidFont(const CidFont&) = delete;
    CidFont& operator=(const CidFont&) = delete;
};

// One code point from UTF-8 at *pos, moving *pos past it; a byte that does
// not start a well-formed sequence gives U+FFFD and is passed over alone.
unsigned long utf8Next(const unsigned char* s, int length, int* pos)
{
    unsigned c = s[*pos];
    int n = c < 0x80             ? 1
            : (c & 0xe0) == 0xc0 ? 2
            : (c & 0xf0) == 0xe0 ? 3
            : (c & 0xf8) == 0xf0 ? 4
                                 : 0;
    if (n == 0 || n > length - *pos)
    {
        (*pos)++;
        return c < 0x80 ? c : 0xfffd;
    }
    unsigned long u = n == 1 ? c : c & (0x7f >> n);
    for (int i = 1; i < n; i++)
    {
        if ((s[*pos + i] & 0xc0) != 0x80)
        {
            (*pos)++;
            return 0xfffd;
        }
        u = (u << 6) | (s[*pos + i] & 0x3f);
    }
    *pos += n;
    return u;
}

// The font's glyph for a character; the missing glyph (0) when it has none,
// which the log says once per character.
unsigned glyphOf(CidFont* cf, unsigned long code)
{
    int* slot = nullptr;
    if (code < 0x10000)
    {
        if (cf->glyphOfBmp.empty())
            cf->glyphOfBmp.assign(0x10000, -1);
        slot = &cf->glyphOfBmp[code];
        if (*slot >= 0)
            return static_cast<unsigned>(*slot);
    }
    else
    {
        auto found = cf->glyphOfCode.find(code);
        if (found != cf->glyphOfCode.end())
            return found->second;
    }
    unsigned g = psTtfCmapGlyph(&cf->ttf, cf->cmap, code);
    if (g == 0)
    {
        unsigned long character = code;
        APP_LOG(cf->file.c_str(), character);
    }
    if (slot)
        *slot = static_cast<int>(g);
    else
        cf->glyphOfCode.emplace(code, g);
    return g;
}

// Calls f with the glyph of each character of the run that is shown.
template <typename F> void forEachGlyph(CidFont* cf, const char* utf8, int length, F f)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    int pos = 0;
    while (utf8 && pos < length)
    {
        unsigned long code = utf8Next(s, length, &pos);
        if (code < 0x20 || code == 0x7f)
            continue;
        f(code, glyphOf(cf, code));
    }
}

// Six capital letters that tell this subset from another of the same font.
std::string subsetTag(const CidFont* cf, int number)
{
    std::string key = cf->file + '\n' + std::to_string(cf->index) + '\n' + std::to_string(number);
    UtilUint32 h = utilJenkinsHash(reinterpret_cast<const unsigned char*>(key.data()),
                                   static_cast<UtilUint32>(key.size()), 0);
    std::string tag;
    for (int i = 0; i < 6; i++)
    {
        tag += static_cast<char>('A' + h % 26);
        h /= 26;
    }
    return tag;
}

CidFont* loadFont(const char* file, int index)
{
    auto cf = std::make_unique<CidFont>();
    cf->file = file;
    cf->index = index;
    int res = psTtfReadFontFileParts(&cf->ttf, file, index,
                                     PS_TTF_NAMES | PS_TTF_CMAP | PS_TTF_OUTLINES);
    if (res)
    {
        APP_LOG(file, index, res);
        return nullptr;
    }
    cf->cmap = psTtfUnicodeCmap(&cf->ttf);
    static const char* const needed[] = {"head", "hhea", "maxp", "hmtx", "loca", "glyf"};
    for (const char* tag : needed)
        if (!psTtfTable(&cf->ttf, tag))
        {
            APP_LOG(file, index, tag);
            return nullptr;
        }
    if (!cf->cmap || cf->ttf.ttfGlyphCount == 0 || cf->ttf.ttfHorizontalMetricCount == 0)
    {
        APP_LOG(file, index, cf->cmap, cf->ttf.ttfGlyphCount);
        return nullptr;
    }
    cf->used.assign(cf->ttf.ttfGlyphCount, 0);
    cf->used[0] = 1;
    cf->codeOfGlyph.assign(cf->ttf.ttfGlyphCount, 0);
    return cf.release();
}

// Makes the subset of the glyphs noted so far; later characters that need
// other glyphs show the missing glyph.
void freeze(CidFont* cf)
{
    if (cf->frozen)
        return;
    cf->frozen = true;
    std::vector<unsigned> glyphs;
    for (unsigned g = 0; g < cf->used.size(); g++)
        if (cf->used[g])
            glyphs.push_back(g);
    cf->cidOfGlyph.assign(cf->ttf.ttfGlyphCount, -1);
    if (psTtfMakeSubset(&cf->subset, &cf->ttf, glyphs))
    {
        APP_LOG(cf->file.c_str(), glyphs.size());
        cf->subsetFailed = true;
        return;
    }
    for (unsigned cid = 0; cid < cf->subset.ttsGlyphs.size(); cid++)
        cf->cidOfGlyph[cf->subset.ttsGlyphs[cid]] = static_cast<int>(cid);
}

unsigned cidOf(CidFont* cf, unsigned long code, unsigned g)
{
    int cid = g < cf->cidOfGlyph.size() ? cf->cidOfGlyph[g] : -1;
    if (cid >= 0)
        return static_cast<unsigned>(cid);
    if (cf->lateLogged.insert(code).second)
    {
        unsigned long character = code;
        APP_LOG(cf->file.c_str(), character, g);
    }
    return 0;
}

int writeHexBytes(SioOutputStream* sos, const unsigned char* bytes, unsigned long count)
{
    SioOutputStream* sosHex = sioHexOutputCreate(sos, 72, 1);
    if (!sosHex)
    {
        APP_LOG(sosHex);
        return -1;
    }
    int rval = 0;
    if (sioOutputWriteBytes(sosHex, bytes, static_cast<int>(count)) != static_cast<int>(count))
    {
        APP_LOG(count);
        rval = -1;
    }
    if (sioOutputClose(sosHex))
        rval = -1;
    return rval;
}

// CID n is glyph n of the subset: a string of 2-byte glyph numbers, cut
// into strings at most as long as PostScript allows.
int writeIdentityCidMap(SioOutputStream* sos, unsigned count)
{
    std::vector<unsigned char> map(2UL * count);
    for (unsigned cid = 0; cid < count; cid++)
    {
        map[2 * cid] = static_cast<unsigned char>(cid >> 8);
        map[2 * cid + 1] = static_cast<unsigned char>(cid);
    }
    sioOutputPutString("/CIDMap [\n", sos);
    for (unsigned long at = 0; at < map.size(); at += PS_SFNTS_MAX_PIECE)
    {
        unsigned long n = std::min<unsigned long>(map.size() - at, PS_SFNTS_MAX_PIECE);
        sioOutputPutString("<\n", sos);
        if (writeHexBytes(sos, map.data() + at, n))
            return -1;
        sioOutputPutString(">\n", sos);
    }
    sioOutputPutString("] def\n", sos);
    return 0;
}

// Identity-H maps each 2-byte code to the CID of the same number. Every
// CID-capable interpreter should have it; one that does not gets it here.
void writeIdentityCmap(SioOutputStream* sos)
{
    sioOutputPutString("/Identity-H /CMap resourcestatus\n"
                       "{ pop pop }\n"
                       "{\n"
                       "/CIDInit /ProcSet findresource begin\n"
                       "12 dict begin\n"
                       "begincmap\n"
                       "/CIDSystemInfo 3 dict dup begin\n"
                       "  /Registry (Adobe) def\n"
                       "  /Ordering (Identity) def\n"
                       "  /Supplement 0 def\n"
                       "end def\n"
                       "/CMapName /Identity-H def\n"
                       "/CMapVersion 1.000 def\n"
                       "/CMapType 1 def\n"
                       "/WMode 0 def\n"
                       "1 begincodespacerange\n"
                       "<0000> <FFFF>\n"
                       "endcodespacerange\n",
                       sos);
    // At most 100 ranges to a block.
    for (int block = 0; block < 256; block += 100)
    {
        int n = std::min(100, 256 - block);
        sioOutputPrintf(sos, "%d begincidrange\n", n);
        for (int hi = block; hi < block + n; hi++)
            sioOutputPrintf(sos, "<%02X00> <%02XFF> %d\n", hi, hi, hi * 256);
        sioOutputPutString("endcidrange\n", sos);
    }
    sioOutputPutString("endcmap\n"
                       "CMapName currentdict /CMap defineresource pop\n"
                       "end\n"
                       "end\n"
                       "} ifelse\n\n",
                       sos);
}

int defineFont(SioOutputStream* sos, CidFont* cf)
{
    freeze(cf);
    if (cf->subsetFailed)
        return -1;
    const TrueTypeFont* ttf = &cf->ttf;
    double em = ttf->tthtUnitsPerEm;
    unsigned count = static_cast<unsigned>(cf->subset.ttsGlyphs.size());
    sioOutputPrintf(sos, "%%%%BeginResource: CIDFont %s\n", cf->cidFontName.c_str());
    sioOutputPutString("20 dict begin\n", sos);
    sioOutputPrintf(sos, "/CIDFontName /%s def\n", cf->cidFontName.c_str());
    sioOutputPutString("/CIDFontType 2 def\n"
                       "/CIDSystemInfo 3 dict dup begin\n"
                       "  /Registry (Adobe) def\n"
                       "  /Ordering (Identity) def\n"
                       "  /Supplement 0 def\n"
                       "end def\n"
                       "/FontType 42 def\n"
                       "/PaintType 0 def\n"
                       "/FontMatrix [1 0 0 1 0 0] def\n",
                       sos);
    sioOutputPrintf(sos, "/FontBBox [%g %g %g %g] def\n", ttf->tthtXMin / em, ttf->tthtYMin / em,
                    ttf->tthtXMax / em, ttf->tthtYMax / em);
    // Which character each glyph shows, as Ghostscript reads it: text
    // taken from the page (and PDF made of it) reads as the characters.
    sioOutputPrintf(sos, "/FontInfo 1 dict dup begin\n/GlyphNames2Unicode %u dict dup begin\n",
                    count + 1);
    for (unsigned cid = 1; cid < count; cid++)
    {
        unsigned glyph = cf->subset.ttsGlyphs[cid];
        unsigned long c = glyph < cf->codeOfGlyph.size() ? cf->codeOfGlyph[glyph] : 0;
        if (!c)
            continue;
        if (c < 0x10000)
            sioOutputPrintf(sos, "%u <%04lX> def\n", cid, c);
        else
            sioOutputPrintf(sos, "%u <%04lX%04lX> def\n", cid, 0xD800 + ((c - 0x10000) >> 10),
                            0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    sioOutputPutString("end def\nend def\n", sos);
    sioOutputPrintf(sos, "/CIDCount %u def\n", count);
    sioOutputPutString("/GDBytes 2 def\n", sos);
    if (writeIdentityCidMap(sos, count))
        return -1;
    sioOutputPutString("/Encoding [] def\n"
                       "/CharStrings 1 dict dup begin /.notdef 0 def end def\n",
                       sos);
    if (psTtfWriteSfntsStrings(sos, cf->subset.ttsBytes.data(), cf->subset.ttsBytes.size(),
                               cf->subset.ttsBreaks))
    {
        APP_LOG(cf->file.c_str(), cf->subset.ttsBytes.size());
        return -1;
    }
    sioOutputPutString("CIDFontName currentdict end /CIDFont defineresource pop\n", sos);
    sioOutputPutString("%%EndResource\n", sos);
    sioOutputPrintf(sos,
                    "/%s << /FontType 0 /FMapType 9 /FontMatrix [1 0 0 1 0 0]\n"
                    "  /FontName /%s /Encoding [0]\n"
                    "  /FDepVector [/%s /CIDFont findresource]\n"
                    "  /CMap /Identity-H /CMap findresource >> definefont pop\n\n",
                    cf->fontName.c_str(), cf->fontName.c_str(), cf->cidFontName.c_str());
    return sos->sosError ? -1 : 0;
}

void markPage(PrintingState* ps)
{
    ps->psLastPageMarked = ps->psPagesPrinted;
}
} // namespace

struct PsCidFontSet
{
    std::vector<std::unique_ptr<CidFont>> fonts;
    std::set<std::pair<std::string, int>> unreadable;
    bool defined = false; // the program has its fonts: no new one can come
};

PsCidFontSet* psCidFontSetCreate()
{
    return new PsCidFontSet;
}

void psCidFontSetFree(PsCidFontSet* set)
{
    delete set;
}

int psCidNoteText(PsCidFontSet* set, const char* file, int index, const char* utf8, int length)
{
    if (!set || !file)
    {
        APP_LOG(set, file);
        return -1;
    }
    int font = -1;
    for (size_t i = 0; i < set->fonts.size() && font < 0; i++)
        if (set->fonts[i]->file == file && set->fonts[i]->index == index)
            font = static_cast<int>(i);
    if (font < 0)
    {
        // A font that failed once is not read again; it was logged then.
        if (set->unreadable.count({file, index}))
            return -1;
        // A font selected but never defined would stop the whole program.
        if (set->defined)
        {
            APP_LOG(file, index, set->defined);
            return -1;
        }
        CidFont* cf = loadFont(file, index);
        if (!cf)
        {
            set->unreadable.insert({file, index});
            return -1;
        }
        font = static_cast<int>(set->fonts.size());
        set->fonts.emplace_back(cf);
        char* psName = psTtfPostScriptName(&cf->ttf);
        cf->cidFontName = subsetTag(cf, font) + "+" +
                          (psName && *psName ? psName : "CidFont" + std::to_string(font));
        free(psName);
        cf->fontName = cf->cidFontName + "-Identity-H";
    }
    CidFont* cf = set->fonts[font].get();
    forEachGlyph(cf, utf8, length,
                 [&](unsigned long code, unsigned g)
                 {
                     if (cf->frozen)
                         cidOf(cf, code, g);
                     else
                     {
                         cf->used[g] = 1;
                         if (!cf->codeOfGlyph[g])
                             cf->codeOfGlyph[g] = code;
                     }
                 });
    return font;
}

int psCidDefineFonts(PrintingState* ps, PsCidFontSet* set)
{
    if (!set || set->fonts.empty())
        return 0;
    set->defined = true;
    SioOutputStream* sos = ps->psOutput;
    writeIdentityCmap(sos);
    int rval = 0;
    for (auto& cf : set->fonts)
        if (defineFont(sos, cf.get()))
        {
            APP_LOG(cf->file.c_str(), cf->index);
            rval = -1;
        }
    return rval;
}

void psCidSelectFont(PrintingState* ps, const PsCidFontSet* set, int font, int sizeTwips,
                     int slanted)
{
    if (!set || font < 0 || font >= static_cast<int>(set->fonts.size()))
    {
        APP_LOG(set, font);
        return;
    }
    if (sizeTwips <= 0)
    {
        APP_LOG(sizeTwips);
        sizeTwips = 1;
    }
    // Page y grows downwards: the glyphs' tops (their y up) go right.
    int lean = slanted ? sizeTwips * PS_CID_SLANT_PERCENT / 100 : 0;
    sioOutputPrintf(ps->psOutput, "/%s [ %d 0 %d %d 0 0 ] selectfont\n",
                    set->fonts[font]->fontName.c_str(), sizeTwips, lean, -sizeTwips);
    markPage(ps);
}

namespace
{
// The run's glyphs as the hex string the font is shown with; empty for none.
std::string cidHex(PsCidFontSet* set, int font, const char* utf8, int length)
{
    if (!set || font < 0 || font >= static_cast<int>(set->fonts.size()))
    {
        APP_LOG(set, font);
        return "";
    }
    CidFont* cf = set->fonts[font].get();
    freeze(cf);
    // At most four digits for each byte of the text, and a line end for each
    // line of glyphs: the string is made as large as that once.
    const size_t bytes = static_cast<size_t>(std::max(length, 0));
    std::string hex(bytes * 4 + bytes / CID_GLYPHS_PER_LINE, '\0');
    char* at = hex.data();
    int shown = 0;
    forEachGlyph(cf, utf8, length,
                 [&](unsigned long code, unsigned g)
                 {
                     // Four upper-case digits by hand: a formatted print per
                     // character was most of the time spent showing text.
                     static const char digits[] = "0123456789ABCDEF";
                     unsigned cid = cidOf(cf, code, g) & 0xffff;
                     if (shown > 0 && shown % CID_GLYPHS_PER_LINE == 0)
                         *at++ = '\n';
                     for (int shift = 12; shift >= 0; shift -= 4)
                         *at++ = digits[(cid >> shift) & 0xf];
                     shown++;
                 });
    hex.resize(static_cast<size_t>(at - hex.data()));
    return hex;
}
} // namespace

void psCidShowAt(PrintingState* ps, PsCidFontSet* set, int font, const char* utf8, int length,
                 int x, int y)
{
    std::string hex = cidHex(set, font, utf8, length);
    if (hex.empty())
        return;
    // Every piece of Chinese text is shown so: written without the formatter.
    SioOutputStream* sos = ps->psOutput;
    sioOutputPutCharacter('<', sos);
    sioOutputWriteBytes(sos, reinterpret_cast<const unsigned char*>(hex.data()),
                        static_cast<int>(hex.size()));
    sioOutputPutString("> ", sos);
    sioOutputPutInteger(x, sos);
    sioOutputPutCharacter(' ', sos);
    sioOutputPutInteger(y, sos);
    sioOutputPutString(" mvs\n", sos);
    markPage(ps);
}

void psCidStrokeAt(PrintingState* ps, PsCidFontSet* set, int font, const char* utf8, int length,
                   int x, int y, int lineWidth)
{
    std::string hex = cidHex(set, font, utf8, length);
    if (hex.empty())
        return;
    sioOutputPrintf(ps->psOutput,
                    "gsave %d setlinewidth 1 setlinejoin %d %d moveto <%s> false charpath "
                    "stroke grestore\n",
                    lineWidth, x, y, hex.c_str());
    markPage(ps);
}

const char* psCidFontName(const PsCidFontSet* set, int font)
{
    if (!set || font < 0 || font >= static_cast<int>(set->fonts.size()))
        return nullptr;
    return set->fonts[font]->fontName.c_str();
}

int psCidFontIsEastAsian(const char* faceName, int charset)
{
    // 128 Shift JIS, 129 Hangul, 130 Johab, 134 GB2312, 136 Big5.
    if (charset == 128 || charset == 129 || charset == 130 || charset == 134 || charset == 136)
        return 1;
    if (!faceName)
        return 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(faceName); *p; p++)
        if (*p >= 0x80)
            return 1;
    for (const char* word : {"CJK", "SimSun", "SimHei", "YaHei", "Song", "Sung", "Hei", "Kai",
                             "Ming", "FangSong", "DengXian", "WenQuanYi", "Mincho", "Batang",
                             "Gulim", "Dotum", "Malgun", "Meiryo", "Han Sans", "Han Serif"})
        if (strstr(faceName, word))
            return 1;
    return 0;
}

int psCidFaceWantsCid(const char* faceName, int charset)
{
    // RTF character sets: 134 GB2312 (simplified), 136 Big5 (traditional).
    if (charset == 134 || charset == 136)
        return 1;
    if (!faceName)
        return 0;
    return !strcmp(faceName, "\xE5\xAE\x8B\xE4\xBD\x93") || !strcmp(faceName, PS_CID_SONG_FACE);
}
