#include "docLayout/docLayoutMeasure.h"
#include "docLayout/docLayoutFontAnswers.h"
#include "docLayout/docLayoutFontconfig.h"
#include "docLayout/docLayoutFontconfigFaces.h"

#include "appUtil/appLog.h"
#include "appUtil/psFontCatalog.h"
#include "appUtil/psSymbolFonts.h"
#include "appUtil/psTtf.h"
#include "appUtil/sioFileio.h"
#include "appUtil/utilCharTable.h"
#include "appUtil/utilMatchFont.h"
#include "appUtil/utilPsCid.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <vector>

unsigned docUtf8NextMultiByte(const char* s, int length, int* pos)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s) + *pos;
    int left = length - *pos;
    unsigned c = p[0];
    int n = c < 0x80             ? 1
            : (c & 0xE0) == 0xC0 ? 2
            : (c & 0xF0) == 0xE0 ? 3
            : (c & 0xF8) == 0xF0 ? 4
                                 : 0;
    if (n == 0 || n > left)
    {
        (*pos)++;
        return c < 0x80 ? c : 0xFFFD;
    }
    unsigned u = n == 1 ? c : c & (0x7F >> n);
    for (int i = 1; i < n; i++)
    {
        if ((p[i] & 0xC0) != 0x80)
        {
            (*pos)++;
            return 0xFFFD;
        }
        u = (u << 6) | (p[i] & 0x3F);
    }
    *pos += n;
    return u;
}

unsigned docUtf8BeforeMultiByte(const char* s, int end)
{
    int start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
        start--;
    if (start < 0)
        return 0;
    int pos = start;
    return docUtf8Next(s, end, &pos);
}

namespace
{

// The kerning after one glyph: the pairs sorted by the following glyph, the
// adjustments of repeated pairs added up.
struct KernAfter
{
    int second;
    long long adjust;
};

// Characters below this go through a plain array instead of the map.
const unsigned directChars = 0x3000;

// A text measured in thousandths of the size: the advance, where the ink
// ends on the right, and the highest and lowest ink.
struct TextUnits
{
    long long advance = 0, right = 0, top = 0, bottom = 0;
    // The advance of the first keptBytes bytes alone; -1 bytes: not known.
    long long keptAdvance = 0;
    int keptBytes = -1;
    unsigned scripts = 0; // of the characters, docLayoutScriptOf
};

// Looked up by the text itself, without a copy of it for each look-up.
struct TextHash
{
    using is_transparent = void;
    // FNV-1a: words are short, and the library's hash costs more than the
    // rest of a look-up.
    size_t operator()(std::string_view s) const
    {
        size_t h = 14695981039346656037ULL;
        for (unsigned char c : s)
            h = (h ^ c) * 1099511628211ULL;
        return h ^ (h >> 29);
    }
};

// Texts longer than this are seldom measured twice; a document of a few
// words repeated endlessly must not fill the memory.
const int wordMostBytes = 48;
const size_t wordsMostCount = 65536;

// The glyph of each character in one face, looked up once.
struct FaceGlyphs
{
    std::unordered_map<std::string, int> byName;
    std::unordered_map<unsigned, int> byChar;
    UtilCharTable<int, directChars> direct{-2}; // -2: not looked up yet
    std::vector<std::vector<KernAfter>> kerns;  // by glyph, made at the first use
    int ligatures[5] = {-2, -2, -2, -2, -2};    // -2: not looked up yet
    // Words measured before: a line is measured word by word, again when it
    // is printed, and the same words come back all through a document.
    std::unordered_map<std::string, TextUnits, TextHash, std::equal_to<>> words;
};

// Made at the first use, so that a run that measures nothing (a conversion to
// HTML) neither makes nor destroys it.
std::unordered_map<const AfmFontInfo*, FaceGlyphs>& faceGlyphs()
{
    static std::unordered_map<const AfmFontInfo*, FaceGlyphs> faces;
    return faces;
}

// The glyphs of a face, looked up in the faces measured so far, made at the
// first use. The kerning pairs of the face are read here, before anything
// asks whether a glyph has any.
FaceGlyphs* findGlyphsOfFace(const AfmFontInfo* afi)
{
    auto found = faceGlyphs().find(afi);
    if (found == faceGlyphs().end())
    {
        psAfmLoadKerning(afi);
        found = faceGlyphs().emplace(afi, FaceGlyphs()).first;
    }
    return &found->second;
}

// The glyphs of a face; a line measures word after word in one face, so the
// last face is kept at hand, inline.
const AfmFontInfo* lastFace;
FaceGlyphs* lastGlyphs;
inline FaceGlyphs& glyphsOfFace(const AfmFontInfo* afi)
{
    if (afi != lastFace || !lastGlyphs)
    {
        lastGlyphs = findGlyphsOfFace(afi);
        lastFace = afi;
    }
    return *lastGlyphs;
}

int lookUpGlyph(FaceGlyphs& fg, const AfmFontInfo* afi, unsigned c)
{
    if (fg.byName.empty())
    {
        fg.byName.reserve(afi->afiMetricCount);
        for (int i = 0; i < afi->afiMetricCount; i++)
            if (afi->afiMetrics[i].acmN)
                fg.byName.emplace(afi->afiMetrics[i].acmN, i);
        if (fg.byName.empty())
            fg.byName.emplace("", -1);
    }
    auto found = fg.byChar.find(c);
    if (found != fg.byChar.end())
        return found->second;
    int g = -1;
    if (!docLayoutIsCjk(c) && c >= 32)
    {
        auto n = fg.byName.find(psGlyphNameOfUnicode(static_cast<int>(c)));
        if (n != fg.byName.end())
            g = n->second;
        else
            g = psSymbolFaceGlyph(afi, c); // a dingbat's glyph has a name of its own
    }
    fg.byChar.emplace(c, g);
    return g;
}

int glyphOfChar(FaceGlyphs& fg, const AfmFontInfo* afi, unsigned c)
{
    if (c >= directChars)
        return lookUpGlyph(fg, afi, c);
    int& g = fg.direct.at(c);
    if (g == -2)
        g = lookUpGlyph(fg, afi, c);
    return g;
}

// The office suite sets the f-ligatures of a face that has them, so its
// words with "ff" or "fi" are narrower than their letters one by one: the
// longest ligature that starts at pos, with its length in bytes.
int ligatureAt(FaceGlyphs& fg, const char* text, int length, int pos, int* bytes)
{
    static const char* const names[] = {"ffi", "ffl", "ff", "fi", "fl"};
    if (text[pos] != 'f' || fg.byName.empty())
        return -1;
    for (int i = 0; i < 5; i++)
    {
        int n = static_cast<int>(strlen(names[i]));
        if (n > length - pos || memcmp(text + pos, names[i], static_cast<size_t>(n)))
            continue;
        if (fg.ligatures[i] == -2)
        {
            auto found = fg.byName.find(names[i]);
            fg.ligatures[i] = found != fg.byName.end() ? found->second : -1;
        }
        if (fg.ligatures[i] >= 0)
        {
            *bytes = n;
            return fg.ligatures[i];
        }
    }
    return -1;
}

// The kerning between two glyphs: a binary search instead of a walk through
// every pair of the first glyph for each character measured.
long long kernBetween(FaceGlyphs& fg, const AfmFontInfo* afi, int first, int second)
{
    if (fg.kerns.empty())
    {
        fg.kerns.resize(afi->afiMetricCount);
        for (int i = 0; i < afi->afiMetricCount; i++)
        {
            const AfmCharMetric* acm = &afi->afiMetrics[i];
            std::vector<KernAfter>& ka = fg.kerns[i];
            ka.reserve(acm->acmKernPairCount);
            for (int k = 0; k < acm->acmKernPairCount; k++)
                ka.push_back({acm->acmKernPairs[k].akpSecond, acm->acmKernPairs[k].akpXAdjust});
            std::sort(ka.begin(), ka.end(),
                      [](const KernAfter& a, const KernAfter& b) { return a.second < b.second; });
            size_t kept = 0;
            for (size_t k = 0; k < ka.size(); k++)
                if (kept > 0 && ka[kept - 1].second == ka[k].second)
                    ka[kept - 1].adjust += ka[k].adjust;
                else
                    ka[kept++] = ka[k];
            ka.resize(kept);
        }
    }
    const std::vector<KernAfter>& ka = fg.kerns[first];
    auto found = std::lower_bound(ka.begin(), ka.end(), second,
                                  [](const KernAfter& a, int s) { return a.second < s; });
    return found != ka.end() && found->second == second ? found->adjust : 0;
}

// The CJK TrueType font: units per em, the glyph of a character through the
// Unicode cmap (format 4), and the advance widths.
struct CjkFont
{
    bool tried = false;
    bool loaded = false;
    std::string file;
    int index = 0; // of the font in a TrueType collection
    unsigned unitsPerEm = 1000;
    std::vector<unsigned> advances;
    std::vector<unsigned char> cmap; // the table's bytes
    unsigned long subtable = 0;      // offset of the format 4 subtable
    int ascent = 880, descent = -120, gap = 0;
    std::unordered_map<unsigned, int> widths; // thousandths of the size
};

CjkFont cjk;

unsigned be16(const std::vector<unsigned char>& b, unsigned long at)
{
    if (at + 2 > b.size())
        return 0;
    return (b[at] << 8) | b[at + 1];
}

// A font fontconfig offers for Chinese: its file and its index in the file
// (a TrueType collection holds several fonts).
struct CjkCandidate
{
    std::string file;
    int index;
    bool sans = false; // a Hei (gothic) face
};

// Hei faces by the words of their names: 黑 (hei), 等线 (dengxian).
bool nameIsSans(const char* name)
{
    if (!name)
        return false;
    for (const char* word :
         {"Hei", "Sans", "Gothic", "DengXian", "\xE9\xBB\x91", "\xE7\xAD\x89\xE7\xBA\xBF"})
        if (strstr(name, word))
            return true;
    return false;
}

// Song (Ming) faces are what Chinese documents are mostly set in, so they
// come first; otherwise fontconfig's order. Only fonts with TrueType outlines
// can be measured and embedded.
void askCjkCandidates(DocFontAnswer* answer)
{
    std::vector<CjkCandidate> song, other;
    const DocFontconfig* fc = docFontconfig();
    if (!fc)
        return;
    FcPattern* pat =
        fc->FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn:fontformat=TrueType"));
    if (!pat)
        return;
    fc->FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    fc->FcDefaultSubstitute(pat);
    FcResult result;
    FcFontSet* fs = fc->FcFontSort(nullptr, pat, FcFalse, nullptr, &result);
    for (int i = 0; fs && i < fs->nfont; i++)
    {
        FcChar8* file = nullptr;
        FcChar8* format = nullptr;
        FcLangSet* langs = nullptr;
        int index = 0;
        if (fc->FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
            fc->FcPatternGetString(fs->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            strcmp(reinterpret_cast<const char*>(format), "TrueType"))
            continue;
        if (fc->FcPatternGetLangSet(fs->fonts[i], FC_LANG, 0, &langs) != FcResultMatch ||
            fc->FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) ==
                FcLangDifferentLang)
            continue;
        if (fc->FcPatternGetInteger(fs->fonts[i], FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        bool isSong = false;
        FcChar8* family = nullptr;
        for (int f = 0;
             fc->FcPatternGetString(fs->fonts[i], FC_FAMILY, f, &family) == FcResultMatch; f++)
            for (const char* word : {"Song", "Sung", "Ming", "\xE5\xAE\x8B", "\xE6\x98\x8E"})
                isSong = isSong || strstr(reinterpret_cast<const char*>(family), word);
        bool isSans = false;
        for (int f = 0;
             fc->FcPatternGetString(fs->fonts[i], FC_FAMILY, f, &family) == FcResultMatch; f++)
            isSans = isSans || nameIsSans(reinterpret_cast<const char*>(family));
        (isSong ? song : other).push_back({reinterpret_cast<const char*>(file), index, isSans});
    }
    if (fs)
        fc->FcFontSetDestroy(fs);
    fc->FcPatternDestroy(pat);
    song.insert(song.end(), other.begin(), other.end());
    for (const CjkCandidate& c : song)
        answer->push_back({c.file, c.index, c.sans ? 1 : 0});
}

std::vector<CjkCandidate> cjkCandidates()
{
    std::vector<CjkCandidate> candidates;
    for (const DocFontChoice& c :
         docFontconfigAnswer("sort :lang=zh-cn:fontformat=TrueType", askCjkCandidates))
        candidates.push_back({c.file, c.index, c.flags != 0});
    return candidates;
}

// Reads one candidate; false when it cannot be measured with.
bool loadCjkFont(const CjkCandidate& font)
{
    TrueTypeFont ttf;
    psTtfInit(&ttf);
    int res = psTtfReadFontFileParts(&ttf, font.file.c_str(), font.index, PS_TTF_CMAP);
    cjk.advances.clear();
    cjk.cmap.clear();
    cjk.subtable = 0;
    if (!res && ttf.tthtUnitsPerEm > 0)
    {
        cjk.unitsPerEm = ttf.tthtUnitsPerEm;
        cjk.advances.reserve(ttf.ttfHorizontalMetricCount);
        for (unsigned i = 0; i < ttf.ttfHorizontalMetricCount; i++)
            cjk.advances.push_back(ttf.ttfHorizontalMetrics[i].tthmAdvanceWidth);
        cjk.ascent = static_cast<int>(1000L * ttf.hheaAscender / static_cast<long>(cjk.unitsPerEm));
        cjk.descent =
            static_cast<int>(1000L * ttf.hheaDescender / static_cast<long>(cjk.unitsPerEm));
        cjk.gap = static_cast<int>(1000L * std::max(ttf.hheaLineGap, 0) /
                                   static_cast<long>(cjk.unitsPerEm));
        for (unsigned t = 0; t < ttf.ttfTableCount; t++)
        {
            const TrueTypeTableEntry* ttte = &ttf.ttfTables[t];
            if (strcmp(ttte->ttteTag, "cmap") || !ttte->ttteBytes)
                continue;
            cjk.cmap.assign(ttte->ttteBytes, ttte->ttteBytes + ttte->ttteLength);
        }
        for (unsigned i = 0; i < ttf.ttctEncodingRecordCount; i++)
        {
            const TrueTypeCmapSubtable* ttcr = &ttf.ttctEncodingRecords[i];
            if (ttcr->ttcrFormat == 4 && ttcr->ttcrPlatformID == 3 && ttcr->ttcrEncodingID == 1)
                cjk.subtable = ttcr->ttcrOffset;
        }
    }
    psTtfClean(&ttf);
    bool loaded = !cjk.advances.empty() && cjk.subtable > 0;
    if (!loaded)
        APP_LOG(font.file.c_str(), font.index, res);
    return loaded;
}

void officeCjkLineMetrics();

void loadCjk()
{
    cjk.tried = true;
    for (const CjkCandidate& font : cjkCandidates())
        if (loadCjkFont(font))
        {
            cjk.file = font.file;
            cjk.index = font.index;
            cjk.loaded = true;
            officeCjkLineMetrics();
            return;
        }
    const char* file = "(none)";
    APP_LOG(file);
    officeCjkLineMetrics();
}

int cjkGlyph(unsigned c)
{
    if (c > 0xFFFF)
        return 0;
    unsigned long sub = cjk.subtable;
    unsigned segX2 = be16(cjk.cmap, sub + 6);
    unsigned long ends = sub + 14, starts = ends + segX2 + 2, deltas = starts + segX2,
                  ranges = deltas + segX2;
    unsigned lo = 0, hi = segX2 / 2;
    while (lo < hi)
    {
        unsigned mid = (lo + hi) / 2;
        if (be16(cjk.cmap, ends + 2 * mid) < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= segX2 / 2 || be16(cjk.cmap, starts + 2 * lo) > c)
        return 0;
    unsigned delta = be16(cjk.cmap, deltas + 2 * lo);
    unsigned range = be16(cjk.cmap, ranges + 2 * lo);
    if (range == 0)
        return (c + delta) & 0xFFFF;
    unsigned long at = ranges + 2 * lo + range + 2 * (c - be16(cjk.cmap, starts + 2 * lo));
    unsigned g = be16(cjk.cmap, at);
    return g ? (g + delta) & 0xFFFF : 0;
}

// The advance of a character in thousandths of the size.
int cjkWidth(unsigned c)
{
    if (!cjk.tried)
        loadCjk();
    auto found = cjk.widths.find(c);
    if (found != cjk.widths.end())
        return found->second;
    int w = docLayoutIsCjk(c) ? 1000 : 500;
    if (cjk.loaded)
    {
        int g = cjkGlyph(c);
        if (g > 0)
        {
            unsigned adv = cjk.advances[std::min<size_t>(g, cjk.advances.size() - 1)];
            w = static_cast<int>((1000UL * adv + cjk.unitsPerEm / 2) / cjk.unitsPerEm);
        }
    }
    cjk.widths.emplace(c, w);
    return w;
}

// Vertical metrics of one face in thousandths of its size.
struct FaceLineMetrics
{
    bool looked = false;
    int found = -1;
    int ascent = 0, descent = 0, gap = 0;
};

// Made at the first use, as the glyphs of the faces are.
std::unordered_map<const AfmFontInfo*, FaceLineMetrics>& faceLineMetrics()
{
    static std::unordered_map<const AfmFontInfo*, FaceLineMetrics> faces;
    return faces;
}

// The line metrics of an OpenType or TrueType file (font `index` of a
// collection): the typographic values when the font asks for them, else
// those of the horizontal header, else the Windows ones; 0, or -1 when the
// file holds no such tables.
int sfntLineMetrics(FaceLineMetrics* flm, const std::string& file, int index = 0)
{
    // The few bytes wanted are read where they are, each with one call: a
    // seek and a read of a buffer for each entry of the table directory
    // cost more than the rest of the layout of a paragraph.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    auto readAt = [fd](long at, unsigned char* buf, size_t n)
    { return pread(fd, buf, n, at) == static_cast<ssize_t>(n); };
    auto u16 = [](const unsigned char* b) { return (b[0] << 8) | b[1]; };
    auto s16 = [](const unsigned char* b) { return static_cast<short>((b[0] << 8) | b[1]); };
    auto u32 = [](const unsigned char* b)
    { return (static_cast<long>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3]; };
    unsigned char head[12] = {};
    long headAt = -1, hheaAt = -1, os2At = -1;
    long fontAt = 0;
    // A collection: its table of fonts says where font `index` starts.
    if (readAt(0, head, sizeof head) && !memcmp(head, "ttcf", 4))
    {
        unsigned char at[4];
        if (index < 0 || index >= u32(head + 8) || !readAt(12 + 4L * index, at, sizeof at) ||
            !readAt(u32(at), head, sizeof head))
            head[0] = 'x';
        else
            fontAt = u32(at);
    }
    if ((!memcmp(head, "\0\1\0\0", 4) || !memcmp(head, "OTTO", 4) || !memcmp(head, "true", 4)))
    {
        // The directory at once, as far as the file holds it.
        unsigned char directory[16 * 256];
        const ssize_t got = pread(fd, directory, 16 * std::min(u16(head + 4), 256), fontAt + 12);
        const int tables = got > 0 ? static_cast<int>(got / 16) : 0;
        for (int i = 0; i < tables; i++)
        {
            const unsigned char* entry = directory + 16 * i;
            long offset = (static_cast<long>(entry[8]) << 24) | (entry[9] << 16) |
                          (entry[10] << 8) | entry[11];
            if (!memcmp(entry, "head", 4))
                headAt = offset;
            else if (!memcmp(entry, "hhea", 4))
                hheaAt = offset;
            else if (!memcmp(entry, "OS/2", 4))
                os2At = offset;
        }
    }
    unsigned char h[54], hh[10], os2[78];
    bool ok = headAt >= 0 && hheaAt >= 0 && readAt(headAt, h, sizeof h) &&
              readAt(hheaAt, hh, sizeof hh) && u16(h + 18) > 0;
    bool haveOs2 = ok && os2At >= 0 && readAt(os2At, os2, sizeof os2);
    close(fd);
    if (!ok)
        return -1;
    int unitsPerEm = u16(h + 18);
    int ascent = s16(hh + 4), descent = s16(hh + 6), gap = s16(hh + 8);
    if (haveOs2 && (u16(os2 + 62) & 0x80))
    {
        ascent = s16(os2 + 68);
        descent = s16(os2 + 70);
        gap = s16(os2 + 72);
    }
    else if (ascent == 0 && descent == 0 && haveOs2)
    {
        ascent = u16(os2 + 74);
        descent = -u16(os2 + 76);
        gap = 0;
    }
    if (ascent <= 0 || ascent - descent <= 0)
        return -1;
    flm->ascent = (1000 * ascent + unitsPerEm / 2) / unitsPerEm;
    flm->descent = -((1000 * -std::min(descent, 0) + unitsPerEm / 2) / unitsPerEm);
    flm->gap = (1000 * std::max(gap, 0) + unitsPerEm / 2) / unitsPerEm;
    return 0;
}

// The installed OpenType or TrueType files of a face, by its PostScript name.
void askFaceFiles(DocFontAnswer* answer, const char* psName)
{
    const DocFontconfig* fc = docFontconfig();
    if (!fc)
        return;
    FcPattern* pat = fc->FcPatternCreate();
    FcObjectSet* os = fc->FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fs = nullptr;
    if (pat && os)
    {
        fc->FcPatternAddString(pat, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(psName));
        fs = fc->FcFontList(nullptr, pat, os);
    }
    for (int i = 0; fs && i < fs->nfont; i++)
    {
        FcChar8* file = nullptr;
        if (fc->FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            answer->push_back({reinterpret_cast<const char*>(file), 0, 0});
    }
    if (fs)
        fc->FcFontSetDestroy(fs);
    if (os)
        fc->FcObjectSetDestroy(os);
    if (pat)
        fc->FcPatternDestroy(pat);
}

// The line metrics of the installed OpenType or TrueType files of a face,
// found by its PostScript name; 0 or -1.
int installedLineMetrics(FaceLineMetrics* flm, const AfmFontInfo* afi)
{
    if (!afi->afiFontName)
        return -1;
    const std::string name = afi->afiFontName;
    int res = -1;
    for (const DocFontChoice& c :
         docFontconfigAnswer("postscriptname " + name, [&name](DocFontAnswer* answer)
                             { askFaceFiles(answer, name.c_str()); }))
        if (res)
            res = sfntLineMetrics(flm, c.file);
    return res;
}

// The fonts the office programs set Chinese in: fontconfig's choices for the
// language, whatever their outlines.
void askOfficeCjkFonts(DocFontAnswer* answer)
{
    const DocFontconfig* fc = docFontconfig();
    FcPattern* pat =
        fc ? fc->FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn")) : nullptr;
    if (!pat)
        return;
    fc->FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    fc->FcDefaultSubstitute(pat);
    FcResult result;
    FcFontSet* fs = fc->FcFontSort(nullptr, pat, FcFalse, nullptr, &result);
    for (int i = 0; fs && i < fs->nfont; i++)
    {
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        int index = 0;
        if (fc->FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
            fc->FcPatternGetLangSet(fs->fonts[i], FC_LANG, 0, &langs) != FcResultMatch ||
            fc->FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) ==
                FcLangDifferentLang)
            continue;
        if (fc->FcPatternGetInteger(fs->fonts[i], FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        answer->push_back({reinterpret_cast<const char*>(file), index, 0});
    }
    if (fs)
        fc->FcFontSetDestroy(fs);
    fc->FcPatternDestroy(pat);
}

// Chinese lines are as tall as the font the office programs set Chinese in:
// the first of fontconfig's choices for the language whose metrics can be
// read (the font measured and printed with must be TrueType; this one need
// not be).
void officeCjkLineMetrics()
{
    FaceLineMetrics flm;
    bool found = false;
    for (const DocFontChoice& c : docFontconfigAnswer("sort :lang=zh-cn", askOfficeCjkFonts))
        if (!found)
            found = !sfntLineMetrics(&flm, c.file, c.index);
    if (!found)
        return;
    cjk.ascent = flm.ascent;
    cjk.descent = flm.descent;
    cjk.gap = flm.gap;
}

} // namespace

const char* docLayoutCjkFontFile()
{
    if (!cjk.tried)
        loadCjk();
    return cjk.loaded ? cjk.file.c_str() : nullptr;
}

int docLayoutFaceLineMetrics(int* ascent, int* descent, int* gap, const AfmFontInfo* afi)
{
    if (!afi)
        return -1;
    FaceLineMetrics& flm = faceLineMetrics()[afi];
    if (!flm.looked)
    {
        flm.looked = true;
        flm.found = installedLineMetrics(&flm, afi);
    }
    if (flm.found)
        return -1;
    *ascent = flm.ascent;
    *descent = flm.descent;
    *gap = flm.gap;
    return 0;
}

void docLayoutCjkLineMetrics(int* ascent, int* descent, int* gap)
{
    if (!cjk.tried)
        loadCjk();
    *ascent = cjk.ascent;
    *descent = cjk.descent;
    *gap = cjk.gap;
}

int docLayoutCjkNameIsSans(const char* name)
{
    // Asked for every piece of Chinese text that is printed, nearly always
    // with the name asked for before.
    static std::string lastName;
    static bool lastSans = false;
    if (!name)
        return 0;
    if (lastName != name)
    {
        lastName = name;
        lastSans = nameIsSans(name);
    }
    return lastSans;
}

const char* docLayoutCjkSansFontFile(int* index)
{
    static bool tried = false;
    static CjkCandidate sans{"", -1};
    if (!tried)
    {
        tried = true;
        for (const CjkCandidate& font : cjkCandidates())
            if (font.sans)
            {
                sans = font;
                break;
            }
    }
    *index = sans.index;
    return sans.index >= 0 ? sans.file.c_str() : nullptr;
}

int docLayoutCjkFontIndex()
{
    if (!cjk.tried)
        loadCjk();
    return cjk.loaded ? cjk.index : -1;
}

const AfmFontInfo* docLayoutFaceOfAttribute(const DocBuffer* bd, const PostScriptFontList* psfl,
                                            const TextAttribute* ta)
{
    if (!psfl || psfl->psflFamilyCount <= 0)
        return nullptr;
    const DocFontList* dfl = &bd->bdProperties.dpFontList;
    if (ta->taFontNumber >= 0 && ta->taFontNumber < dfl->dflFontCount)
    {
        const DocFont* df = &dfl->dflFonts[ta->taFontNumber];
        if (df->dfPsFamilyNumber >= 0 && df->dfPsFamilyNumber < psfl->psflFamilyCount)
        {
            int encoding;
            const AfmFontInfo* afi = utilAttributePsFace(&encoding, dfl, psfl, ta);
            if (afi)
                return afi;
        }
    }
    // A document font that is not bound prints with the serif family.
    static const char* const serif[] = {"Nimbus Roman", "Times", "NimbusRoman"};
    const PsFontFamily* aff = &psfl->psflFamilies[0];
    for (int i = 0; i < psfl->psflFamilyCount; i++)
    {
        const char* name = psfl->psflFamilies[i].affFontFamilyName;
        for (const char* s : serif)
            if (name && !strcmp(name, s))
                aff = &psfl->psflFamilies[i];
    }
    unsigned want =
        (ta->taFontIsBold ? FACE_FLAG_BOLD : 0) | (ta->taFontIsSlanted ? FACE_FLAG_ITALIC : 0);
    for (int f = 0; f < aff->affFaceCount; f++)
        if (aff->affFaces[f].aftFlags == want)
            return psFontFaceInfo(&aff->affFaces[f]);
    return aff->affFaceCount > 0 ? psFontFaceInfo(&aff->affFaces[0]) : nullptr;
}

namespace
{
// Whether UTF-8 text may hold punctuation that Chinese text shares with
// Latin text: all of it is U+2014 to U+2026, E2 80 xx.
bool holdsSharedPunctuation(const char* text, int length)
{
    for (int i = 0; i + 1 < length; i++)
        if (static_cast<unsigned char>(text[i]) == 0xE2 && static_cast<unsigned char>(text[i + 1]) == 0x80)
            return true;
    return false;
}

TextUnits measureUnits(FaceGlyphs* fg, const AfmFontInfo* afi, const char* text, int length,
                       int kept, int punctuation, const DocLineMetrics* cjkLine = nullptr)
{
    const int cjkAscent = cjkLine ? cjkLine->ascent : cjk.ascent;
    const int cjkDescent = cjkLine ? cjkLine->descent : cjk.descent;
    TextUnits u;
    int previousGlyph = -1;
    int pos = 0;
    bool afterCjk = (punctuation & DOC_PUNCT_FOLLOWS_CJK) != 0;
    while (pos < length)
    {
        int start = pos;
        // What lies before is what the first kept bytes measure alone: the
        // kerning with what follows comes with the next character.
        if (start == kept)
        {
            u.keptAdvance = u.advance;
            u.keptBytes = kept;
        }
        unsigned c = docUtf8Next(text, length, &pos);
        u.scripts |= docLayoutScriptOf(c);
        bool cjkPunctuation = docPunctuationIsCjk(punctuation, c, &afterCjk);
        int g = fg && !cjkPunctuation ? glyphOfChar(*fg, afi, c) : -1;
        int ligatureBytes = 0;
        int ligature = g >= 0 ? ligatureAt(*fg, text, length, start, &ligatureBytes) : -1;
        if (ligature >= 0)
        {
            g = ligature;
            pos = start + ligatureBytes;
        }
        if (g >= 0)
        {
            const AfmCharMetric* acm = &afi->afiMetrics[g];
            if (previousGlyph >= 0 && afi->afiMetrics[previousGlyph].acmKernPairCount > 0)
                u.advance += kernBetween(*fg, afi, previousGlyph, g);
            if (c != ' ')
                u.right = u.advance + acm->acmBBox[2];
            u.top = std::max<long long>(u.top, acm->acmBBox[3]);
            u.bottom = std::min<long long>(u.bottom, acm->acmBBox[1]);
            u.advance += acm->acmWX;
            previousGlyph = g;
            continue;
        }
        previousGlyph = -1;
        if (c < 32 && c != '\t')
            continue;
        int w = cjkWidth(c);
        if (c != ' ' && c != 0x3000)
            u.right = u.advance + w;
        u.top = std::max<long long>(u.top, cjkAscent);
        u.bottom = std::min<long long>(u.bottom, cjkDescent);
        u.advance += w;
    }
    if (kept == length)
    {
        u.keptAdvance = u.advance;
        u.keptBytes = kept;
    }
    return u;
}
} // namespace

int docLayoutKerning(const AfmFontInfo* afi, int first, int second)
{
    if (!afi || first < 0 || second < 0 || first >= afi->afiMetricCount ||
        second >= afi->afiMetricCount)
        return 0;
    FaceGlyphs& fg = glyphsOfFace(afi);
    if (afi->afiMetrics[first].acmKernPairCount <= 0)
        return 0;
    return static_cast<int>(kernBetween(fg, afi, first, second));
}

int docLayoutLigatureOfF(const AfmFontInfo* afi, const char* text, int length, int pos, int* bytes)
{
    FaceGlyphs& fg = glyphsOfFace(afi);
    // As measured: only where the face shows the f itself.
    if (glyphOfChar(fg, afi, 'f') < 0)
        return -1;
    return ligatureAt(fg, text, length, pos, bytes);
}

namespace
{
int twipsOf(long long units, int sizeTwips)
{
    // Rounded to the nearest twip, so that the widths of the words of a line
    // add up to the width of the line as one string.
    return static_cast<int>((units * sizeTwips + (units >= 0 ? 500 : -500)) / 1000);
}
} // namespace

int docLayoutMeasureTextKept(Rect* ink, int* keptAdvance, int kept, const char* text, int length,
                             int sizeTwips, const AfmFontInfo* afi, unsigned* scripts,
                             int punctuation, const DocLineMetrics* cjkLine)
{
    FaceGlyphs* fg = afi ? &glyphsOfFace(afi) : nullptr;
    TextUnits u;
    if ((punctuation & 3) == DOC_PUNCT_AFTER_CJK && !holdsSharedPunctuation(text, length))
        punctuation = DOC_PUNCT_LATIN;
    // The words kept are measured in the face alone.
    if (fg && length > 0 && length <= wordMostBytes && punctuation == DOC_PUNCT_LATIN && !cjkLine)
    {
        std::string_view word(text, length);
        auto found = fg->words.find(word);
        if (found != fg->words.end() && (!keptAdvance || found->second.keptBytes == kept))
            u = found->second;
        else
        {
            u = measureUnits(fg, afi, text, length, kept, punctuation);
            if (found != fg->words.end())
                found->second = u;
            else
            {
                if (fg->words.size() >= wordsMostCount)
                    fg->words.clear();
                fg->words.emplace(word, u);
            }
        }
    }
    else
        u = measureUnits(fg, afi, text, length, kept, punctuation, cjkLine);
    if (ink)
    {
        ink->rectX0 = 0;
        ink->rectX1 = static_cast<int>(u.right * sizeTwips / 1000);
        // Above and below rounded so that they add up to the whole height
        // rounded: the office suite's Chinese lines of 1.448 em are 348
        // twips tall at 12 points, not 278 + 69.
        ink->rectY1 = static_cast<int>((u.top * sizeTwips + 500) / 1000);
        ink->rectY0 = ink->rectY1 - static_cast<int>(((u.top - u.bottom) * sizeTwips + 500) / 1000);
    }
    if (scripts)
        *scripts = u.scripts;
    if (keptAdvance)
    {
        // A character that took bytes on both sides of the end (none that
        // ends a line does): the kept bytes measured alone.
        if (u.keptBytes != kept)
            u.keptAdvance = measureUnits(fg, afi, text, kept, kept, punctuation).advance;
        *keptAdvance = twipsOf(u.keptAdvance, sizeTwips);
    }
    return twipsOf(u.advance, sizeTwips);
}

int docLayoutMeasureText(Rect* ink, const char* text, int length, int sizeTwips,
                         const AfmFontInfo* afi, int punctuation)
{
    return docLayoutMeasureTextKept(ink, nullptr, length, text, length, sizeTwips, afi, nullptr,
                                    punctuation);
}

int docLayoutCjkPunctuation(const DocBuffer* bd, const TextAttribute* ta)
{
    const DocFontList* dfl = &bd->bdProperties.dpFontList;
    if (!docFontListHasFont(dfl, ta->taFontNumber))
        return DOC_PUNCT_AFTER_CJK;
    const DocFont* df = &dfl->dflFonts[ta->taFontNumber];
    return psCidFontIsEastAsian(df->dfName, df->dfCharset) ? DOC_PUNCT_CJK : DOC_PUNCT_AFTER_CJK;
}

const DocLineMetrics* docLayoutCjkFaceLineMetrics(const DocBuffer* bd, const TextAttribute* ta)
{
    const DocFontList* dfl = &bd->bdProperties.dpFontList;
    if (!docFontListHasFont(dfl, ta->taFontNumber))
        return nullptr;
    const DocFont* df = &dfl->dflFonts[ta->taFontNumber];
    if (!psCidFontIsEastAsian(df->dfName, df->dfCharset))
        return nullptr;
    const DocFontChoice* face = nullptr;
    if (ta->taFontIsBold)
        face = docLayoutInstalledCjkFace(df->dfName, true);
    if (!face)
        face = docLayoutInstalledCjkFace(df->dfName, false);
    if (!face)
        return nullptr;
    // Read once a run for each face file.
    static std::map<std::pair<std::string, int>, std::pair<bool, DocLineMetrics>> known;
    auto at = known.find({face->file, face->index});
    if (at == known.end())
    {
        FaceLineMetrics flm;
        bool found = !sfntLineMetrics(&flm, face->file, face->index);
        at = known.emplace(std::make_pair(face->file, face->index),
                           std::make_pair(found, DocLineMetrics{flm.ascent, flm.descent, flm.gap}))
                 .first;
    }
    return at->second.first ? &at->second.second : nullptr;
}

int docLayoutPunctuationAt(int punctuation, const std::string& paragraph, int offset, int length)
{
    if ((punctuation & 3) != DOC_PUNCT_AFTER_CJK)
        return punctuation;
    if (offset < 0 || length <= 0 || offset + length > static_cast<int>(paragraph.size()) ||
        !holdsSharedPunctuation(paragraph.data() + offset, length))
        return DOC_PUNCT_LATIN;
    // The character before: back over its continuation bytes.
    int start = offset;
    while (start > 0 && (static_cast<unsigned char>(paragraph[start - 1]) & 0xC0) == 0x80)
        start--;
    if (start > 0)
        start--;
    if (start == offset)
        return DOC_PUNCT_AFTER_CJK;
    int pos = start;
    unsigned before = docUtf8Next(paragraph.data(), offset, &pos);
    bool follows = docIsCjkCharacter(before) || docIsCjkPunctuation(before);
    return DOC_PUNCT_AFTER_CJK | (follows ? DOC_PUNCT_FOLLOWS_CJK : 0);
}

unsigned docLayoutUpperCase(unsigned c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c < 0xE0)
        return c;
    if (c <= 0xFE)
        return c == 0xF7 ? c : c - 32;
    if (c == 0xFF)
        return 0x178;
    if (c == 0x131)
        return 'I';
    if (c == 0x17F)
        return 'S';
    // Latin Extended-A: capitals and small letters alternate.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c & 1 ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c & 1 ? c : c - 1;
    if (c == 0x3C2)
        return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3CB)
        return c - 32;
    if (c == 0x3AC)
        return 0x386;
    if (c >= 0x3AD && c <= 0x3AF)
        return c - 37;
    if (c == 0x3CC)
        return 0x38C;
    if (c == 0x3CD || c == 0x3CE)
        return c - 63;
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

static void appendUtf8(std::string& out, unsigned c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void docLayoutUpperSegments(std::string& upper, std::vector<int>& segments, const char* text,
                            int length)
{
    upper.clear();
    segments.clear();
    int kept = 0, converted = 0;
    int pos = 0;
    while (pos < length)
    {
        int at = pos;
        unsigned c = docUtf8Next(text, length, &pos);
        unsigned u = docLayoutUpperCase(c);
        if (u == c)
        {
            if (converted > 0)
            {
                segments.push_back(kept);
                segments.push_back(converted);
                kept = converted = 0;
            }
            upper.append(text + at, pos - at);
            kept += pos - at;
            continue;
        }
        size_t before = upper.size();
        appendUtf8(upper, u);
        converted += static_cast<int>(upper.size() - before);
    }
    if (kept > 0 || converted > 0)
    {
        segments.push_back(kept);
        segments.push_back(converted);
    }
}

int docLayoutSmallCapsWidth(Rect* ink, const char* text, int length, int sizeTwips,
                            const AfmFontInfo* afi)
{
    std::string upper;
    std::vector<int> segments;
    docLayoutUpperSegments(upper, segments, text, length);
    Rect all = {0, 0, 0, 0};
    int x = 0;
    int from = 0;
    for (size_t i = 0; i < segments.size(); i++)
    {
        int n = segments[i];
        if (n == 0)
            continue;
        int size = i % 2 ? sizeTwips * 8 / 10 : sizeTwips;
        Rect r;
        int w = docLayoutMeasureText(&r, upper.data() + from, n, size, afi);
        if (w < 0)
            return -1;
        if (r.rectX1 > 0)
            all.rectX1 = x + r.rectX1;
        all.rectY0 = std::min(all.rectY0, r.rectY0);
        all.rectY1 = std::max(all.rectY1, r.rectY1);
        x += w;
        from += n;
    }
    if (ink)
        *ink = all;
    return x;
}
