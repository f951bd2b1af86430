// Fonts of TrueType collections, characters through the cmap, subsets of a
// font and their sfnts strings, each checked against FreeType's reading of
// the same installed fonts.
#include "appUtil/psTtf.h"
#include "psTtfTestUtil.h"
#include "sioTestUtil.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <set>

namespace
{
// A plain font file whose Unicode cmap has format 4. The collection below it has format 12, so
// between them the two cover both kinds of lookup.
const char* const SONG = "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf";
const char* const ZENHEI = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// A font read for one test. A constructor has no result to return, so the outcome of the read is
// kept in res for the test to check. The destructor cleans ttf, so the object is used in place and
// not copied.
struct Font
{
    TrueTypeFont ttf;
    int res = -1;
    Font(const char* file, int index)
    {
        // Comes before the read so that the destructor has an initialised font to clean even when
        // the read fails.
        psTtfInit(&ttf);
        std::vector<unsigned char> bytes = fileBytes(file);
        EXPECT_GT(bytes.size(), 1000u) << file << " is installed by scripts/install-deps";
        // The bytes and the stream are gone when the constructor ends, so whatever the tests use
        // later must have been taken into ttf by this call.
        res = withStream(bytes,
                         [&](SioInputStream* sis) { return psTtfReadFontIndex(&ttf, sis, index); });
    }
    Font(const std::vector<unsigned char>& bytes, int index)
    {
        psTtfInit(&ttf);
        res = withStream(bytes,
                         [&](SioInputStream* sis) { return psTtfReadFontIndex(&ttf, sis, index); });
    }
    ~Font() { psTtfClean(&ttf); }
};

// Holds the library for one test. Faces from open() are released by the caller; FT_Done_FreeType()
// discards those still open when a failed assertion leaves the test early.
struct FreeType
{
    FT_Library lib = nullptr;
    FreeType() { EXPECT_EQ(FT_Init_FreeType(&lib), 0); }
    ~FreeType() { FT_Done_FreeType(lib); }
    FT_Face open(const char* file, int index)
    {
        // Stays null if the file cannot be opened, which is why callers assert the result before
        // using it.
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Face(lib, file, index, &face), 0) << file << " " << index;
        return face;
    }
};

std::string postScriptName(const TrueTypeFont* ttf)
{
    // The name is allocated for the caller, so it is copied into a string and freed here; a font
    // without a name gives an empty string.
    char* name = psTtfPostScriptName(ttf);
    std::string s = name ? name : "";
    free(name);
    return s;
}
} // namespace

TEST(PsTtfCollection, ReadsEachFontOfACollectionByIndex)
{
    FreeType ft;
    FT_Face first = ft.open(ZENHEI, 0);
    ASSERT_TRUE(first);
    ASSERT_GE(first->num_faces, 2);
    std::set<std::string> names;
    for (int index = 0; index < first->num_faces; index++)
    {
        SCOPED_TRACE(index);
        Font font(ZENHEI, index);
        ASSERT_EQ(font.res, 0);
        FT_Face face = ft.open(ZENHEI, index);
        ASSERT_TRUE(face);
        EXPECT_EQ(postScriptName(&font.ttf), FT_Get_Postscript_Name(face));
        EXPECT_EQ(font.ttf.ttfGlyphCount, static_cast<unsigned>(face->num_glyphs));
        names.insert(postScriptName(&font.ttf));
        FT_Done_Face(face);
    }
    // As many different names as fonts: an index that was ignored would read the same font again
    // and leave the set smaller.
    EXPECT_EQ(names.size(), static_cast<size_t>(first->num_faces));
    // Taken before the face is released, as the checks below still need the number.
    int count = static_cast<int>(first->num_faces);
    FT_Done_Face(first);

    // No such font in the collection; a plain font file holds font 0 only.
    EXPECT_EQ(Font(ZENHEI, count).res, -1);
    EXPECT_EQ(Font(ZENHEI, -1).res, -1);
    EXPECT_EQ(Font(SONG, 1).res, -1);
    EXPECT_EQ(Font(SONG, 0).res, 0);
}

TEST(PsTtfCollection, DamagedCollectionHeadersFail)
{
    std::vector<unsigned char> font = fileBytes(dejaVuSans());
    ASSERT_GT(font.size(), 1000u);
    // A collection of the one font: its header, one offset, the font moved
    // behind them with its table offsets moved along.
    std::vector<unsigned char> ttc(16, 0);
    memcpy(ttc.data(), "ttcf", 4);
    put32(ttc, 4, 0x00010000);
    put32(ttc, 8, 1);
    put32(ttc, 12, 16);
    ttc.insert(ttc.end(), font.begin(), font.end());
    // Table offsets count from the start of the file, so each grows by the 16 bytes put in front.
    // The directory entries start 12 bytes into the font, are 16 bytes long and hold the offset at
    // byte 8.
    for (unsigned i = 0; i < be16(font, 4); i++)
        put32(ttc, 16 + 12 + 16 * i + 8, be32(font, 12 + 16 * i + 8) + 16);
    // The undamaged collection has to be readable, or the failures below would prove nothing about
    // the values patched in.
    EXPECT_EQ(Font(ttc, 0).res, 0);

    struct Case
    {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"no fonts", 8, 0},
        {"a directory inside the header", 12, 8},
        {"a directory past the end", 12, 0x7fffffff},
        {"a huge font count with a short file", 8, 0xffffffff},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bad = ttc;
        put32(bad, c.at, c.value);
        // For the huge count the index is 70000, which lies below the count, so comparing the two
        // is not enough to refuse it. The other cases ask for font 0.
        EXPECT_EQ(Font(bad, c.value == 0xffffffff ? 70000 : 0).res, -1);
    }
    // Cut short inside the offsets.
    EXPECT_EQ(Font(std::vector<unsigned char>(ttc.begin(), ttc.begin() + 14), 0).res, -1);
}

// Every character FreeType finds in a font has the same glyph through our
// cmap lookup (format 12 where the font has one, else format 4), and
// characters the font lacks give glyph 0.
TEST(PsTtfCmap, GlyphsOfCharactersAsFreeTypeFindsThem)
{
    FreeType ft;
    struct Case
    {
        const char* file;
        int index;
        unsigned format;
    } cases[] = {{SONG, 0, 4},
                 {ZENHEI, 0, 12},
                 {ZENHEI, 1, 12},
                 {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, 12}};
    // Set once a character beyond 16 bits was compared, so the test cannot pass without having
    // tried one.
    bool sawSupplementary = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.index));
        Font font(c.file, c.index);
        ASSERT_EQ(font.res, 0);
        const TrueTypeCmapSubtable* cmap = psTtfUnicodeCmap(&font.ttf);
        ASSERT_TRUE(cmap);
        EXPECT_EQ(cmap->ttcrFormat, c.format);
        FT_Face face = ft.open(c.file, c.index);
        ASSERT_TRUE(face);
        // Makes FreeType look characters up in its Unicode charmap, the counterpart of the cmap
        // chosen above.
        ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
        FT_UInt g;
        int checked = 0, wrong = 0;
        // FreeType reports the end of the characters by setting the glyph to 0.
        for (FT_ULong code = FT_Get_First_Char(face, &g); g != 0;
             code = FT_Get_Next_Char(face, code, &g))
        {
            checked++;
            // Mismatches are counted rather than reported one by one, as a broken lookup would
            // otherwise print thousands of failures.
            wrong += psTtfCmapGlyph(&font.ttf, cmap, code) != g;
            sawSupplementary = sawSupplementary || code > 0xffff;
        }
        // Guards against a loop that ended early, where no mismatches would mean nothing.
        EXPECT_GT(checked, 200);
        EXPECT_EQ(wrong, 0);
        // Codes at the edges: a noncharacter near the top of the 16-bit range, one near the end of
        // Unicode, the first value past Unicode, and the largest 32-bit value.
        for (unsigned long code : {0x10fffdUL, 0xfffeUL, 0x110000UL, 0xffffffffUL})
            EXPECT_EQ(psTtfCmapGlyph(&font.ttf, cmap, code), FT_Get_Char_Index(face, code)) << code;
        FT_Done_Face(face);
    }
    EXPECT_TRUE(sawSupplementary) << "no font with characters beyond U+FFFF was checked";
}

TEST(PsTtfSubset, SfntsPiecesEndAtBreaks)
{
    // Each piece ends at the furthest break at most maxPiece after its start, and a rest that fits
    // ends at the length. With breaks 0, 4, 8, 12, 16, length 20 and limit 10, the reach from 0 is
    // 10, giving 8; from 8 it is 18, giving 16; the last 4 bytes end at 20. If some stretch has no
    // break in reach the whole result is empty, without the pieces found before it.
    struct Case
    {
        const char* what;
        std::vector<unsigned long> breaks;
        unsigned long length, maxPiece;
        std::vector<unsigned long> ends;
    } cases[] = {
        {"short font in one string", {0, 12}, 10, PS_SFNTS_MAX_PIECE, {10}},
        {"furthest break in reach", {0, 4, 8, 12, 16}, 20, 10, {8, 16, 20}},
        {"a break exactly at the limit; the rest fits", {0, 10, 14, 22}, 24, 10, {10, 14, 24}},
        {"large font",
         {0, 40000, 70000, 80000},
         140000,
         PS_SFNTS_MAX_PIECE,
         {40000, 80000, 140000}},
        {"glyphs every 1000 bytes",
         {},
         200000,
         PS_SFNTS_MAX_PIECE,
         {65000, 130000, 195000, 200000}},
        {"two breaks too far apart", {0, 70000}, 80000, PS_SFNTS_MAX_PIECE, {}},
        {"a last piece too long", {0, 4}, 20, 10, {}},
        {"empty font", {}, 0, 10, {}},
    };
    // Fills the breaks of the case "glyphs every 1000 bytes", found by its place in the table, so
    // a row added before it means changing the index 4.
    for (unsigned long b = 0; b < 200000; b += 1000)
        cases[4].breaks.push_back(b);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(psTtfSfntsPieces(c.breaks, c.length, c.maxPiece), c.ends);
    }
}

// A subset holds the glyphs asked for, the missing glyph and the components
// of composite glyphs; FreeType reads it and finds each glyph's outline and
// advance as in the whole font.
TEST(PsTtfSubset, SubsetGlyphsMatchTheWholeFont)
{
    FreeType ft;
    struct Case
    {
        const char* file;
        int index;
        std::vector<unsigned long> chars;
    } cases[] = {
        {SONG, 0, {0x4e2d, 0x6587, 0xff0c, 0x41, 0x3002}},
        // é, Å and ǻ are composites in DejaVu Sans.
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, {0xe9, 0xc5, 0x1fb, 0x20ac}},
        {ZENHEI, 1, {0x6c49, 0x5b57, 0x31}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        Font font(c.file, c.index);
        ASSERT_EQ(font.res, 0);
        const TrueTypeCmapSubtable* cmap = psTtfUnicodeCmap(&font.ttf);
        std::vector<unsigned> glyphs;
        for (unsigned long ch : c.chars)
        {
            glyphs.push_back(psTtfCmapGlyph(&font.ttf, cmap, ch));
            // A character missing from the font would give glyph 0, which is in the subset anyway
            // and would make the checks below pass without testing it.
            ASSERT_NE(glyphs.back(), 0u) << ch;
        }
        TrueTypeSubset tts;
        ASSERT_EQ(psTtfMakeSubset(&tts, &font.ttf, glyphs), 0);
        // One more than asked for because of the missing glyph; components of composites can add
        // further ones.
        ASSERT_GE(tts.ttsGlyphs.size(), glyphs.size() + 1);
        // The list runs from new glyph numbers to old: glyph n of the subset is glyph ttsGlyphs[n]
        // of the whole font. The missing glyph has to stay number 0.
        EXPECT_EQ(tts.ttsGlyphs[0], 0u);
        for (unsigned g : glyphs)
            EXPECT_NE(std::find(tts.ttsGlyphs.begin(), tts.ttsGlyphs.end(), g),
                      tts.ttsGlyphs.end());

        FT_Face whole = ft.open(c.file, c.index);
        FT_Face part = nullptr;
        // FreeType reads from this buffer without copying it, so the subset must outlive the face.
        ASSERT_EQ(FT_New_Memory_Face(ft.lib, tts.ttsBytes.data(),
                                     static_cast<FT_Long>(tts.ttsBytes.size()), 0, &part),
                  0);
        ASSERT_EQ(part->num_glyphs, static_cast<FT_Long>(tts.ttsGlyphs.size()));
        for (unsigned n = 0; n < tts.ttsGlyphs.size(); n++)
        {
            SCOPED_TRACE(n);
            // Unscaled loading gives font units, so no size needs to be set and the numbers of the
            // two fonts can be compared exactly.
            ASSERT_EQ(FT_Load_Glyph(whole, tts.ttsGlyphs[n], FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING),
                      0);
            ASSERT_EQ(FT_Load_Glyph(part, n, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
            // FreeType puts composites together while loading, so matching outlines also show that
            // the component numbers inside them were changed to the subset's.
            EXPECT_EQ(part->glyph->outline.n_points, whole->glyph->outline.n_points);
            EXPECT_EQ(part->glyph->outline.n_contours, whole->glyph->outline.n_contours);
            EXPECT_EQ(part->glyph->metrics.horiAdvance, whole->glyph->metrics.horiAdvance);
            for (int p = 0; p < whole->glyph->outline.n_points; p++)
                EXPECT_EQ(part->glyph->outline.points[p].x, whole->glyph->outline.points[p].x);
        }
        FT_Done_Face(part);
        FT_Done_Face(whole);
    }
}

// A font read from its file for subsets reads its glyphs as the subset asks
// for them (their components after them): the subset is the one of the
// whole font.
TEST(PsTtfSubset, AFontReadForSubsetsGivesTheSameSubset)
{
    const struct
    {
        const char* file;
        int index;
        std::vector<unsigned long> chars;
    } cases[] = {
        // Far apart in the glyf table and next to each other.
        {SONG, 0, {0x4e2d, 0x4e2e, 0x9f99, 0x41, 0x42, 0x3002}},
        // Composites whose components are read after them.
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, {0xe9, 0xc5, 0x1fb, 0x20ac}},
        {ZENHEI, 1, {0x6c49, 0x5b57, 0x31}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        Font whole(c.file, c.index);
        ASSERT_EQ(whole.res, 0);
        TrueTypeFont part;
        psTtfInit(&part);
        // Takes the file's path instead of a stream, as glyphs are fetched later when a subset
        // asks for them.
        ASSERT_EQ(psTtfReadFontFileParts(&part, c.file, c.index, PS_TTF_CMAP | PS_TTF_OUTLINES), 0);
        const TrueTypeCmapSubtable* cmap = psTtfUnicodeCmap(&whole.ttf);
        std::vector<unsigned> glyphs;
        // The glyph numbers come from the whole font and serve both subsets, so a difference below
        // cannot come from the cmap.
        for (unsigned long ch : c.chars)
            glyphs.push_back(psTtfCmapGlyph(&whole.ttf, cmap, ch));
        TrueTypeSubset fromWhole, fromPart;
        ASSERT_EQ(psTtfMakeSubset(&fromWhole, &whole.ttf, glyphs), 0);
        ASSERT_EQ(psTtfMakeSubset(&fromPart, &part, glyphs), 0);
        EXPECT_EQ(fromPart.ttsGlyphs, fromWhole.ttsGlyphs);
        // Compared inside EXPECT_TRUE so that a failure does not print the bytes of two fonts.
        EXPECT_TRUE(fromPart.ttsBytes == fromWhole.ttsBytes);
        EXPECT_EQ(fromPart.ttsBreaks, fromWhole.ttsBreaks);
        // Asserted before the marks are indexed. Every glyph of the subset, components included,
        // must then be marked as read.
        ASSERT_TRUE(part.ttfGlyphsRead);
        for (unsigned g : fromPart.ttsGlyphs)
            EXPECT_TRUE(part.ttfGlyphsRead[g]) << g;
        // This font is not held by the Font helper, so it has to be cleaned by hand.
        psTtfClean(&part);
    }
}

// A subset with a glyf table larger than a string goes into several strings,
// each within the limit and ending where a glyph starts.
TEST(PsTtfSubset, SfntsStringsEndAtGlyphs)
{
    Font font(ZENHEI, 0);
    ASSERT_EQ(font.res, 0);
    const TrueTypeCmapSubtable* cmap = psTtfUnicodeCmap(&font.ttf);
    std::vector<unsigned> glyphs;
    for (unsigned long ch = 0x4e00; ch < 0x4e00 + 1500; ch++)
        glyphs.push_back(psTtfCmapGlyph(&font.ttf, cmap, ch));
    TrueTypeSubset tts;
    ASSERT_EQ(psTtfMakeSubset(&tts, &font.ttf, glyphs), 0);
    // More than three full pieces of data cannot go into three strings, which is what the count of
    // at least four at the end rests on.
    ASSERT_GT(tts.ttsBytes.size(), 3 * PS_SFNTS_MAX_PIECE);

    StringSink sink;
    ASSERT_EQ(
        psTtfWriteSfntsStrings(sink.sos, tts.ttsBytes.data(), tts.ttsBytes.size(), tts.ttsBreaks),
        0);
    std::string out = sink.close();
    std::vector<unsigned char> joined;
    int strings = 0;
    // Reads the output back: everything between "<" and ">" is one hexadecimal string.
    for (size_t open = out.find('<'); open != std::string::npos; open = out.find('<', open + 1))
    {
        size_t close = out.find('>', open);
        ASSERT_NE(close, std::string::npos);
        std::string hex;
        // White space has no meaning inside a PostScript hexadecimal string, so line breaks there
        // are dropped before counting digits.
        for (size_t k = open + 1; k < close; k++)
            if (!isspace(static_cast<unsigned char>(out[k])))
                hex += out[k];
        ASSERT_EQ(hex.size() % 2, 0u);
        size_t n = hex.size() / 2;
        // 65535 bytes is the longest a PostScript string may be, with the padding byte counted in.
        EXPECT_LE(n, 65535u);
        EXPECT_EQ(n % 2, 1u) << "an even piece and one byte of padding";
        EXPECT_EQ(hex.substr(hex.size() - 2), "00");
        // The bytes joined so far are the offset where this string begins, which must be one of
        // the breaks. The first string starts at 0 and needs no check.
        if (strings > 0)
        {
            EXPECT_TRUE(
                std::binary_search(tts.ttsBreaks.begin(), tts.ttsBreaks.end(), joined.size()))
                << joined.size();
        }
        // Stops one byte short of the end to leave out the padding, so that the joined pieces can
        // equal the subset byte for byte.
        for (size_t k = 0; k + 1 < n; k++)
            joined.push_back(
                static_cast<unsigned char>(std::stoi(hex.substr(2 * k, 2), nullptr, 16)));
        strings++;
    }
    EXPECT_GE(strings, 4);
    EXPECT_TRUE(joined == tts.ttsBytes);
}
