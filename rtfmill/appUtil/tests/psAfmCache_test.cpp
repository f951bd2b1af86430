// The AFM fonts kept between runs: what is read back is what was read from
// the files, and only for the same directory and files.
#include "appUtil/psAfmCache.h"
#include "appUtil/sioMemory.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Builds three fonts from AFM files, writes them with their source stamps to a cache file, and
// reads them back. readFonts makes the reference fonts, expectSameFont compares them field by
// field with the kept ones, and freeFonts releases either list. The order matters: psAfmCacheRead
// returns fonts whose glyph count is still 0, and psAfmLoadGlyphs must run before the glyphs can
// be compared. The other tests damage the waiting glyph data, the stamps, the directory or the
// cache bytes and check what is refused.
const char* const urwDir = "/usr/share/fonts/type1/urw-base35";

// Fonts as the catalog reads them: Times Roman with its kerning left in the
// file, Helvetica with its kerning read, and the symbol font.
std::vector<AfmFontInfo*> readFonts()
{
    std::vector<AfmFontInfo*> fonts;
    for (const char* name : {"NimbusRoman-Regular", "NimbusSans-Regular", "StandardSymbolsPS"})
    {
        // Allocated with malloc because freeFonts ends with free. Fonts from psAfmCacheRead go
        // through freeFonts too, so they need the same kind of allocation.
        AfmFontInfo* afi = static_cast<AfmFontInfo*>(malloc(sizeof(AfmFontInfo)));
        afmFontInfoInit(afi);
        const std::string file = std::string(urwDir) + "/" + name + ".afm";
        EXPECT_EQ(psAfmReadFile(file.c_str(), afi), 0) << file;
        // The size is tested before push_back, so 1 means the second font, NimbusSans. The other
        // two keep whatever kerning psAfmReadFile left waiting in the file.
        if (fonts.size() == 1)
        {
            EXPECT_EQ(psAfmLoadKerning(afi), 0);
        }
        psFontSetEncodings(afi, 0);
        fonts.push_back(afi);
    }
    return fonts;
}

void freeFonts(std::vector<AfmFontInfo*>& fonts)
{
    for (AfmFontInfo* afi : fonts)
    {
        // Clean comes first, since it works on the struct that free then gives back.
        afmFontInfoClean(afi);
        free(afi);
    }
    fonts.clear();
}

void expectSameText(const char* a, const char* b)
{
    // With a null on either side the pointers themselves are compared, so null matches null but
    // not an empty string.
    if (!a || !b)
    {
        EXPECT_EQ(a, b);
    }
    else
    {
        EXPECT_STREQ(a, b);
    }
}

// The counts are checked with ASSERT because the loops index both fonts by the count of a; a
// mismatch returns from this helper before the shorter array is overrun. That return does not stop
// the calling test.
void expectSameFont(const AfmFontInfo& a, const AfmFontInfo& b)
{
    // Pointers to members let one loop apply the same null-aware comparison to each text field.
    for (auto text : {&AfmFontInfo::afiFontName, &AfmFontInfo::afiFullName, &AfmFontInfo::afiNotice,
                      &AfmFontInfo::afiVersion, &AfmFontInfo::afiFamilyName, &AfmFontInfo::afiWeight,
                      &AfmFontInfo::afiWidth, &AfmFontInfo::afiEncodingScheme,
                      &AfmFontInfo::afiCharacterSet, &AfmFontInfo::afiVendor, &AfmFontInfo::afiSpare})
        expectSameText(a.*text, b.*text);
    EXPECT_EQ(a.afiItalicAngle, b.afiItalicAngle);
    EXPECT_EQ(a.afiTanItalicAngle, b.afiTanItalicAngle);
    EXPECT_EQ(a.afiIsFixedPitch, b.afiIsFixedPitch);
    EXPECT_EQ(memcmp(a.afiFontBBox, b.afiFontBBox, sizeof a.afiFontBBox), 0);
    EXPECT_EQ(a.afiUnderlinePosition, b.afiUnderlinePosition);
    EXPECT_EQ(a.afiUnderlineThickness, b.afiUnderlineThickness);
    EXPECT_EQ(a.afiCapHeight, b.afiCapHeight);
    EXPECT_EQ(a.afiXHeight, b.afiXHeight);
    EXPECT_EQ(a.afiAscender, b.afiAscender);
    EXPECT_EQ(a.afiDescender, b.afiDescender);
    ASSERT_EQ(a.afiMetricCount, b.afiMetricCount);
    for (int i = 0; i < a.afiMetricCount; i++)
    {
        const AfmCharMetric& x = a.afiMetrics[i];
        const AfmCharMetric& y = b.afiMetrics[i];
        EXPECT_EQ(x.acmC, y.acmC);
        EXPECT_EQ(x.acmWX, y.acmWX);
        EXPECT_EQ(memcmp(x.acmBBox, y.acmBBox, sizeof x.acmBBox), 0);
        expectSameText(x.acmN, y.acmN);
        ASSERT_EQ(x.acmKernPairCount, y.acmKernPairCount);
        for (int k = 0; k < x.acmKernPairCount; k++)
        {
            // akpSecond is a glyph's index in afiMetrics, not a character code, so it agrees only
            // if the glyphs also keep their order.
            EXPECT_EQ(x.acmKernPairs[k].akpSecond, y.acmKernPairs[k].akpSecond);
            EXPECT_EQ(x.acmKernPairs[k].akpXAdjust, y.acmKernPairs[k].akpXAdjust);
        }
    }
    EXPECT_EQ(a.afiFontSpecific, b.afiFontSpecific);
    EXPECT_EQ(memcmp(a.afiEncodings, b.afiEncodings, sizeof a.afiEncodings), 0);
    EXPECT_EQ(memcmp(a.afiCodeMap, b.afiCodeMap, sizeof a.afiCodeMap), 0);
    expectSameText(a.afiKerningFile, b.afiKerningFile);
    ASSERT_EQ(a.afiKerningOffsetCount, b.afiKerningOffsetCount);
    for (int k = 0; k < a.afiKerningOffsetCount; k++)
        EXPECT_EQ(a.afiKerningOffsets[k], b.afiKerningOffsets[k]);
}
} // namespace

TEST(PsAfmCache, ReadsBackTheFontsAsTheyWereRead)
{
    std::vector<UtilFileStamp> sources;
    ASSERT_EQ(psAfmCacheSources(&sources, urwDir), 0);
    ASSERT_EQ(sources.size(), 35u) << "fonts-urw-base35 is needed";
    std::vector<AfmFontInfo*> fonts = readFonts();
    // Makes sure the set holds both states, kerning still waiting in the file and kerning already
    // read; otherwise the comparison below would cover one path.
    ASSERT_GT(fonts[0]->afiKerningOffsetCount, 0);
    ASSERT_EQ(fonts[1]->afiKerningFile, nullptr);

    testfolder::TempFolder dir;
    // Nothing here makes the Folivo directory, so the write has to succeed without the test
    // preparing it.
    const std::string cache = (dir / "Folivo" / "fonts").string();
    ASSERT_EQ(psAfmCacheWrite(cache.c_str(), urwDir, sources, fonts), 0);
    std::vector<AfmFontInfo*> kept;
    ASSERT_EQ(psAfmCacheRead(&kept, cache.c_str(), urwDir, sources), 0);
    ASSERT_EQ(kept.size(), fonts.size());
    for (size_t f = 0; f < fonts.size(); f++)
    {
        SCOPED_TRACE(fonts[f]->afiFontName);
        // The glyphs wait in the file until the font is used.
        EXPECT_EQ(kept[f]->afiMetricCount, 0);
        ASSERT_EQ(psAfmLoadGlyphs(kept[f]), 0);
        // Also compares afiKerningFile. It must be null in kept[0], so it must be null in fonts[0]
        // too, although that font's kerning was waiting before: writing the cache has to bring the
        // pairs into the font it was given.
        expectSameFont(*fonts[f], *kept[f]);
    }
    // The kerning that reading left in the AFM file is kept with the glyphs:
    // a later run reads it from the cache, not from the AFM file.
    EXPECT_EQ(kept[0]->afiKerningFile, nullptr);
    // Counted separately because two fonts without any pairs would also compare as equal.
    int pairs = 0;
    for (int g = 0; g < kept[0]->afiMetricCount; g++)
        pairs += kept[0]->afiMetrics[g].acmKernPairCount;
    EXPECT_GT(pairs, 0);
    freeFonts(kept);
    freeFonts(fonts);
}

TEST(PsAfmCache, GlyphsThatCannotBeReadLeaveTheFontWithout)
{
    std::vector<UtilFileStamp> sources;
    ASSERT_EQ(psAfmCacheSources(&sources, urwDir), 0);
    std::vector<AfmFontInfo*> fonts = readFonts();
    testfolder::TempFolder dir;
    const std::string cache = (dir / "fonts").string();
    ASSERT_EQ(psAfmCacheWrite(cache.c_str(), urwDir, sources, fonts), 0);
    std::vector<AfmFontInfo*> kept;
    ASSERT_EQ(psAfmCacheRead(&kept, cache.c_str(), urwDir, sources), 0);
    ASSERT_EQ(kept.size(), fonts.size());
    // Cut short and with bytes left over: neither reads.
    kept[0]->afiKeptGlyphsSize -= 1;
    // Moves the start back by one while the size stays, so the range takes in a foreign byte in
    // front and misses the last byte of the glyphs.
    kept[1]->afiKeptGlyphs -= 1;
    for (AfmFontInfo* afi : {kept[0], kept[1]})
    {
        EXPECT_EQ(psAfmLoadGlyphs(afi), -1);
        EXPECT_EQ(afi->afiMetricCount, 0);
        EXPECT_EQ(afi->afiMetrics, nullptr);
        // The failure is reported once. A later 0 therefore does not mean that the font has
        // glyphs; afiMetricCount tells that.
        EXPECT_EQ(psAfmLoadGlyphs(afi), 0) << "tried once";
    }
    // The third font lies in the same cache file and still loads, so a bad range harms just its
    // own font.
    EXPECT_EQ(psAfmLoadGlyphs(kept[2]), 0);
    EXPECT_EQ(kept[2]->afiMetricCount, fonts[2]->afiMetricCount);
    freeFonts(kept);
    freeFonts(fonts);
}

TEST(PsAfmCache, KeptFontsServeTheSameFilesOnly)
{
    // Invented stamps are enough, as they are compared as data. The times are large on purpose of
    // the check: 1.7e18 is beyond 2^53, about 9.0e15, so a time held as a double would lose the
    // change by one made below.
    const std::vector<UtilFileStamp> written = {
        {"/fonts/a.afm", 1000, 1700000000000000000LL},
        {"/fonts/b.afm", 2000, 1700000000000000001LL},
    };
    const struct
    {
        const char* what;
        // Receives copies of the stamps, the directory and the cache bytes, and alters at most one
        // of them, so a refusal can be traced to a single cause.
        std::function<void(std::vector<UtilFileStamp>&, std::string& dir, std::string& bytes)> change;
        int result;
    } cases[] = {
        {"the same", [](auto&, auto&, auto&) {}, 0},
        {"another directory", [](auto&, auto& d, auto&) { d = "/other"; }, -1},
        {"a file of another size", [](auto& s, auto&, auto&) { s[1].size++; }, -1},
        {"a file of another time", [](auto& s, auto&, auto&) { s[0].modified++; }, -1},
        {"a file more", [](auto& s, auto&, auto&) { s.push_back({"/fonts/c.afm", 1, 1}); }, -1},
        {"a file less", [](auto& s, auto&, auto&) { s.pop_back(); }, -1},
        {"a file renamed", [](auto& s, auto&, auto&) { s[0].path = "/fonts/x.afm"; }, -1},
        {"cut short", [](auto&, auto&, auto& b) { b.resize(b.size() - 9); }, -1},
        {"bytes after the end", [](auto&, auto&, auto& b) { b += "x"; }, -1},
        {"empty", [](auto&, auto&, auto& b) { b.clear(); }, -1},
    };
    std::vector<AfmFontInfo*> fonts = readFonts();
    testfolder::TempFolder folder;
    const std::string cache = (folder / "fonts").string();
    // The directory and stamps do not belong to the fonts passed along; the cache records them as
    // given.
    ASSERT_EQ(psAfmCacheWrite(cache.c_str(), "/fonts", written, fonts), 0);
    const std::string bytes = testfolder::ReadBytes(cache);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<UtilFileStamp> sources = written;
        std::string dir = "/fonts";
        std::string changed = bytes;
        c.change(sources, dir, changed);
        // Rewritten from the intact bytes for each case, so the damage of one case does not reach
        // the next.
        testfolder::WriteFile(cache, changed);
        std::vector<AfmFontInfo*> kept;
        EXPECT_EQ(psAfmCacheRead(&kept, cache.c_str(), dir.c_str(), sources), c.result);
        // A refused cache must leave the list empty, not partly filled.
        EXPECT_EQ(kept.size(), c.result == 0 ? fonts.size() : 0u);
        freeFonts(kept);
    }
    std::vector<AfmFontInfo*> kept;
    // A cache that does not exist gives the same -1 as one that does not match.
    EXPECT_EQ(psAfmCacheRead(&kept, (folder / "none").c_str(), "/fonts", written), -1);
    freeFonts(fonts);
}
