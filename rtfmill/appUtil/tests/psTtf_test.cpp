// The TrueType reader and the font information it derives, on DejaVu Sans and
// on copies of it with tables changed.
#include "appUtil/psTtf.h"
#include "psTtfTestUtil.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Holds the tables as read and the font information made from them. The constructor initialises
// both parts, so the destructor can clean them whether load succeeded, stopped at the reading or
// stopped at the conversion.
struct Font
{
    TrueTypeFont ttf;
    AfmFontInfo afi;
    Font()
    {
        psTtfInit(&ttf);
        afmFontInfoInit(&afi);
    }
    ~Font()
    {
        afmFontInfoClean(&afi);
        psTtfClean(&ttf);
    }
    // -1 when reading fails, -2 when converting does, else 0.
    int load(const std::vector<unsigned char>& bytes)
    {
        if (withStream(bytes, [&](SioInputStream* sis) { return psTtfReadFont(&ttf, sis); }))
            return -1;
        // Conversion runs only on a font that was read, so -2 means that the tables were accepted
        // but no font information could be made of them.
        return psTtfFontInfo(&ttf, &afi) ? -2 : 0;
    }
};

std::vector<unsigned char> dejaVu()
{
    std::vector<unsigned char> b = fileBytes(dejaVuSans());
    // An EXPECT and not an ASSERT, since gtest's ASSERT macros return without a value and this
    // function returns one. The bytes are handed back either way.
    EXPECT_GT(b.size(), 100000u) << "fonts-dejavu-core is needed";
    return b;
}

// The kerning between two glyphs of the font, by their names; 0 none.
int kerning(const AfmFontInfo& afi, const char* left, const char* right)
{
    // A name the font lacks gives 0, the same as a pair without kerning, so a test that expects 0
    // does not prove that both glyphs exist.
    int l = psFontFindGlyph(&afi, left), r = psFontFindGlyph(&afi, right);
    if (l < 0 || r < 0)
        return 0;
    // The pairs hang on the left glyph and name the right one by its index. Repeated pairs add up:
    // adjustments of -40 and -10 for the same right glyph would give -50.
    int sum = 0;
    for (int k = 0; k < afi.afiMetrics[l].acmKernPairCount; k++)
        if (afi.afiMetrics[l].acmKernPairs[k].akpSecond == r)
            sum += afi.afiMetrics[l].acmKernPairs[k].akpXAdjust;
    return sum;
}

// Overwrites the four tag bytes in the font's table directory and nothing else. The table's bytes,
// offset and length stay, but a lookup by the old tag no longer finds it. The new tag must be four
// characters long, as memcpy takes exactly four.
void renameTable(std::vector<unsigned char>& b, const char* from, const char* to)
{
    size_t e = tableEntry(b, from);
    ASSERT_NE(e, 0u);
    memcpy(&b[e], to, 4);
}
} // namespace

TEST(PsTtf, ReadsDejaVuSans)
{
    Font f;
    ASSERT_EQ(f.load(dejaVu()), 0);
    const AfmFontInfo& afi = f.afi;
    EXPECT_STREQ(afi.afiFontName, "DejaVuSans");
    EXPECT_STREQ(afi.afiFamilyName, "DejaVu Sans");
    EXPECT_STREQ(afi.afiFullName, "DejaVu Sans");
    EXPECT_STREQ(afi.afiWeight, "Book");
    EXPECT_EQ(afi.afiWidth, nullptr);
    EXPECT_STREQ(afi.afiVendor, "PfEd");
    EXPECT_STREQ(afi.afiEncodingScheme, "ISOLatin1Encoding");
    EXPECT_EQ(afi.afiItalicAngle, 0);
    EXPECT_EQ(afi.afiIsFixedPitch, 0);
    // The font has 2048 units per em and the metrics use 1000, so -40 becomes -19.53 and rounds to
    // -20.
    EXPECT_EQ(afi.afiUnderlinePosition, std::lround(-40 * 1000.0 / 2048));
    // There is one metric per glyph, so a glyph's number is also its index in afiMetrics. The code
    // map lookups below rely on that.
    EXPECT_EQ(static_cast<unsigned>(afi.afiMetricCount), f.ttf.ttfGlyphCount);
    EXPECT_STREQ(afi.afiMetrics[0].acmN, ".notdef");

    int a = afi.afiCodeMap['A'];
    // Index 0 is .notdef, so a mapped letter must lie above it. The ASSERT also keeps a bad index
    // from being used on the next lines.
    ASSERT_GT(a, 0);
    EXPECT_STREQ(afi.afiMetrics[a].acmN, "A");
    EXPECT_EQ(afi.afiMetrics[a].acmC, 'A');
    // The advance width of A is 1401 units, and 1401 * 1000 / 2048 = 684.08, which rounds to 684.
    EXPECT_EQ(afi.afiMetrics[a].acmWX, std::lround(1401 * 1000.0 / 2048));
    // The cap height is the top edge of the box of A; element 3 of acmBBox is that upper edge.
    EXPECT_EQ(afi.afiCapHeight, afi.afiMetrics[a].acmBBox[3]);
    EXPECT_GT(afi.afiXHeight, 0);
    EXPECT_LT(afi.afiXHeight, afi.afiCapHeight);
    // Glyphs beyond Latin 1 are named by their Unicode values.
    EXPECT_GE(psFontFindGlyph(&afi, "afii10017"), 0);
    EXPECT_TRUE(afi.afiEncodings[ENCODINGpsADOBE_CYRILLIC].pecSupported);
    // The space has no outline, so no box of its neighbour.
    int space = afi.afiCodeMap[' '];
    ASSERT_GE(space, 0);
    EXPECT_EQ(afi.afiMetrics[space].acmBBox[3], 0);
    // Kerning: A before V moves closer.
    int v = afi.afiCodeMap['V'];
    bool kerned = false;
    for (int k = 0; k < afi.afiMetrics[a].acmKernPairCount; k++)
        if (afi.afiMetrics[a].acmKernPairs[k].akpSecond == v)
            kerned = afi.afiMetrics[a].acmKernPairs[k].akpXAdjust < 0;
    EXPECT_TRUE(kerned);
}

// Each case changes its own copy of the font and names the result load must give; a check, where
// there is one, looks at the information from a font expected to load. Damage to the tables needed
// for reading gives -1, a font without a usable PostScript name -2, and damaged kerning data is
// still expected to load with 0.
TEST(PsTtf, ChangedFontsReadAsTheyShould)
{
    // Both offsets are taken from the unchanged font. They hold for the copies too, because the
    // changes that use them overwrite bytes in place and move no table.
    const size_t post = tableOffset(dejaVu(), "post");
    const size_t name = tableOffset(dejaVu(), "name");
    const struct
    {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> change;
        int result;
        std::function<void(const AfmFontInfo&)> check;
    } cases[] = {
        {"no kerning",
         [](auto& b)
         {
             // Kerning can come from either table, so both must be hidden before the font counts
             // as having none.
             renameTable(b, "kern", "xern");
             renameTable(b, "GPOS", "XPOS");
         },
         0,
         [](const AfmFontInfo& afi)
         {
             for (int g = 0; g < afi.afiMetricCount; g++)
                 ASSERT_EQ(afi.afiMetrics[g].acmKernPairCount, 0);
         }},
        // Many fonts kern only in their GPOS table, which shapers apply
        // before a kern table.
        {"kerning only in GPOS", [](auto& b) { renameTable(b, "kern", "xern"); }, 0,
         [](const AfmFontInfo& afi) { EXPECT_LT(kerning(afi, "A", "V"), 0); }},
        {"kerning only in the kern table", [](auto& b) { renameTable(b, "GPOS", "XPOS"); }, 0,
         [](const AfmFontInfo& afi) { EXPECT_LT(kerning(afi, "A", "V"), 0); }},
        {"GPOS lookups out of the table",
         [](auto& b)
         {
             // The 16-bit value at offset 8 of GPOS is the offset of its lookup list. The kern
             // table is hidden as well, so that the expected 0 shows that GPOS gave nothing and no
             // other table stood in for it.
             put16(b, tableOffset(b, "GPOS") + 8, 0xfff0);
             renameTable(b, "kern", "xern");
         },
         0, [](const AfmFontInfo& afi) { EXPECT_EQ(kerning(afi, "A", "V"), 0); }},
        {"GPOS subtables out of the table",
         [](auto& b)
         {
             // Follows the table down to its subtable offsets. The lookup list is a count and then
             // 16-bit offsets from the list's start; in each lookup the subtable count is at 4 and
             // the offsets start at 6. The offsets written are 0xfff0, 0xffee and so on, a
             // different one for each subtable of a lookup.
             size_t gpos = tableOffset(b, "GPOS");
             size_t lookups = gpos + be16(b, gpos + 8);
             for (unsigned l = 0; l < be16(b, lookups); l++)
             {
                 size_t lookup = lookups + be16(b, lookups + 2 + 2 * l);
                 for (unsigned s = 0; s < be16(b, lookup + 4); s++)
                     put16(b, lookup + 6 + 2 * s, 0xfff0 - 2 * s);
             }
         },
         0, nullptr},
        {"no OS/2 table", [](auto& b) { renameTable(b, "OS/2", "OS/3"); }, 0,
         [](const AfmFontInfo& afi) { EXPECT_EQ(afi.afiVendor, nullptr); }},
        {"italic", [&](auto& b) { put32(b, post + 4, 0xfff38000); }, 0,
         [](const AfmFontInfo& afi)
         {
             // The angle is stored as 16.16 fixed point: 0xfff38000 is -0x000c8000, and 0x000c8000
             // / 65536 = 12.5. In the next case 0x000007ae is 1966 / 65536, about 0.03 degrees,
             // which must come out as exactly 0.
             EXPECT_DOUBLE_EQ(afi.afiItalicAngle, -12.5);
             EXPECT_DOUBLE_EQ(afi.afiTanItalicAngle, tan(-12.5 * M_PI / 180));
         }},
        {"nearly upright", [&](auto& b) { put32(b, post + 4, 0x000007ae); }, 0,
         [](const AfmFontInfo& afi) { EXPECT_EQ(afi.afiItalicAngle, 0); }},
        {"symbol cmap",
         [](auto& b)
         {
             size_t cmap = tableOffset(b, "cmap");
             for (unsigned i = 0; i < be16(b, cmap + 2); i++)
             {
                 // The encoding records start 4 bytes into cmap and take 8 bytes each, with the
                 // platform at 0 and the encoding at 2. Platform 0 is Unicode; platform 3 with
                 // encoding 0 is a Windows symbol font.
                 size_t rec = cmap + 4 + 8 * i;
                 if (be16(b, rec) == 0)
                     put16(b, rec, 2); // not Unicode any more
                 else if (be16(b, rec) == 3)
                     put16(b, rec + 2, 0);
             }
         },
         0,
         [](const AfmFontInfo& afi)
         {
             // Without a Unicode map the glyph's name is made from its code in four hex digits, so
             // code 0x41 gives win0041 and not A.
             int g = psFontFindGlyph(&afi, "win0041");
             ASSERT_GE(g, 0);
             EXPECT_EQ(afi.afiMetrics[g].acmC, 0x41);
             EXPECT_STREQ(afi.afiEncodingScheme, "FontSpecific");
         }},
        {"no PostScript name",
         [&](auto& b)
         {
             // The name records start at offset 6 and take 12 bytes each, with the name's id at 6.
             // Id 6 is the PostScript name; as id 7 the string is still there but no longer serves
             // as the font's name.
             for (unsigned i = 0; i < be16(b, name + 2); i++)
                 if (be16(b, name + 6 + 12 * i + 6) == 6)
                     put16(b, name + 6 + 12 * i + 6, 7);
         },
         -2, nullptr},
        {"name strings out of the table",
         [&](auto& b)
         {
             // Offset 10 of a name record places its string. With every string moved away the
             // tables still read, and it is the conversion that fails for want of a name.
             for (unsigned i = 0; i < be16(b, name + 2); i++)
                 put16(b, name + 6 + 12 * i + 10, 0xfff0);
         },
         -2, nullptr},
        {"cut short", [](auto& b) { b.resize(b.size() / 2); }, -1, nullptr},
        {"header only", [](auto& b) { b.resize(12); }, -1, nullptr},
        {"too many tables", [](auto& b) { put16(b, 4, 0xffff); }, -1, nullptr},
        {"huge table", [](auto& b) { put32(b, tableEntry(b, "glyf") + 12, 0x7fffffff); }, -1,
         nullptr},
        {"overlapping tables",
         [](auto& b) { put32(b, tableEntry(b, "head") + 8, tableOffset(b, "glyf") + 8); }, -1,
         nullptr},
        {"no glyf table", [](auto& b) { renameTable(b, "glyf", "glyx"); }, -1, nullptr},
        {"bad loca format", [](auto& b) { put16(b, tableOffset(b, "head") + 50, 7); }, -1, nullptr},
        {"more long metrics than the table holds",
         [](auto& b) { put16(b, tableOffset(b, "hhea") + 34, 0xffff); }, -1, nullptr},
        {"zero units per em", [](auto& b) { put16(b, tableOffset(b, "head") + 18, 0); }, -1,
         nullptr},
        {"post names out of range", [&](auto& b) { put16(b, post + 32 + 2 * 5, 0xffff); }, -1,
         nullptr},
        {"huge kern pair count", [](auto& b) { put16(b, tableOffset(b, "kern") + 10, 0xffff); }, 0,
         nullptr},
    };
    // The cases that alter a directory entry count on its layout of 16 bytes: the tag, a checksum,
    // the table's offset at 8 and its length at 12. A file cut to 12 bytes keeps the header that
    // announces the tables but none of their entries.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> b = dejaVu();
        c.change(b);
        // Made anew for each case, so that nothing carries over and the destructor also runs after
        // each kind of failure.
        Font f;
        EXPECT_EQ(f.load(b), c.result);
        if (c.check && c.result == 0)
            c.check(f.afi);
    }
}

// A font read from its file is the font read from a stream of the same bytes:
// the same tables with the same bytes, and the same failures.
TEST(PsTtf, AFileReadsAsItsBytes)
{
    const std::vector<unsigned char> whole = dejaVu();
    const struct
    {
        const char* what;
        size_t keep; // bytes of the font in the file
        int result;
    } cases[] = {
        {"the whole font", whole.size(), 0},
        {"cut short", whole.size() / 2, -1},
        {"header only", 12, -1},
        {"empty", 0, -1},
    };
    testfolder::TempFolder dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> bytes(whole.begin(), whole.begin() + c.keep);
        const std::string file = (dir / "font.ttf").string();
        testfolder::WriteFile(file, std::string(bytes.begin(), bytes.end()));
        // Both are initialised before reading and cleaned afterwards on the failing cases too, so
        // a failed read must leave a structure that can be cleaned.
        TrueTypeFont fromFile, fromStream;
        psTtfInit(&fromFile);
        psTtfInit(&fromStream);
        EXPECT_EQ(psTtfReadFontFile(&fromFile, file.c_str(), 0), c.result);
        EXPECT_EQ(
            withStream(bytes, [&](SioInputStream* sis) { return psTtfReadFont(&fromStream, sis); }),
            c.result);
        if (c.result == 0)
        {
            ASSERT_EQ(fromFile.ttfTableCount, fromStream.ttfTableCount);
            for (unsigned t = 0; t < fromFile.ttfTableCount; t++)
            {
                const TrueTypeTableEntry& a = fromFile.ttfTables[t];
                const TrueTypeTableEntry& b = fromStream.ttfTables[t];
                EXPECT_STREQ(a.ttteTag, b.ttteTag);
                // An ASSERT, because memcmp below reads ttteLength bytes from both sides and would
                // run past the shorter one if they differed.
                ASSERT_EQ(a.ttteLength, b.ttteLength);
                EXPECT_EQ(memcmp(a.ttteBytes, b.ttteBytes, a.ttteLength), 0) << a.ttteTag;
            }
            EXPECT_EQ(fromFile.ttfGlyphCount, fromStream.ttfGlyphCount);
            EXPECT_EQ(fromFile.tthtUnitsPerEm, fromStream.tthtUnitsPerEm);
        }
        psTtfClean(&fromFile);
        psTtfClean(&fromStream);
    }
    TrueTypeFont missing;
    psTtfInit(&missing);
    // A file that cannot be opened gives the same -1 as a damaged one.
    EXPECT_EQ(psTtfReadFontFile(&missing, (dir / "none.ttf").c_str(), 0), -1);
    psTtfClean(&missing);
}

// A font read from its file for some of its parts holds those tables as the
// whole font does (but its glyphs, read when a subset asks for them), and no
// bytes for the others; a collection whose font directory lies far into the
// file reads the same.
TEST(PsTtf, AFileReadsThePartsAskedFor)
{
    const std::vector<unsigned char> plain = dejaVu();
    // The same font as the only one of a collection, its directory past a
    // gap of 40000 bytes: the tables' offsets move with it.
    const uint32_t gap = 40000;
    // A collection header for one font takes 16 bytes: the tag, the version, the number of fonts
    // and one directory offset. The font therefore starts at 16 + 40000 = 40016.
    std::vector<unsigned char> collection(16 + gap + plain.size(), 0);
    memcpy(collection.data(), "ttcf", 4);
    put32(collection, 4, 0x00010000);
    put32(collection, 8, 1);
    put32(collection, 12, 16 + gap);
    std::copy(plain.begin(), plain.end(), collection.begin() + 16 + gap);
    // Table offsets count from the start of the file, not of the font, so each grows by 40016. A
    // table at 1000 in the plain font is at 41016 here.
    for (unsigned i = 0; i < be16(plain, 4); i++)
        put32(collection, 16 + gap + 12 + 16 * i + 8, be32(plain, 12 + 16 * i + 8) + 16 + gap);

    TrueTypeFont whole;
    psTtfInit(&whole);
    ASSERT_EQ(withStream(plain, [&](SioInputStream* sis) { return psTtfReadFont(&whole, sis); }), 0);
    const struct
    {
        const char* what;
        // A reference, so the rows share the two fonts instead of copying them; plain and
        // collection must outlive the array.
        const std::vector<unsigned char>& bytes;
        unsigned parts;
        std::vector<const char*> read;
    } cases[] = {
        {"a subset's tables", plain, PS_TTF_OUTLINES,
         {"head", "hhea", "hmtx", "loca", "glyf", "maxp", "cvt ", "fpgm", "prep"}},
        {"the measures", plain, PS_TTF_CMAP, {"head", "hhea", "hmtx", "loca", "cmap"}},
        {"a CID font's", plain, PS_TTF_NAMES | PS_TTF_CMAP | PS_TTF_OUTLINES,
         {"head", "hhea", "hmtx", "loca", "glyf", "maxp", "cvt ", "fpgm", "prep", "name", "cmap"}},
        {"a collection's font", collection, PS_TTF_CMAP, {"head", "hhea", "hmtx", "loca", "cmap"}},
    };
    testfolder::TempFolder dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string file = (dir / "font.ttf").string();
        testfolder::WriteFile(file, std::string(c.bytes.begin(), c.bytes.end()));
        TrueTypeFont part;
        psTtfInit(&part);
        ASSERT_EQ(psTtfReadFontFileParts(&part, file.c_str(), 0, c.parts), 0);
        // The directory is complete whatever parts were asked for. A table left out keeps its
        // entry, with null for its bytes, so the index t means the same table in both fonts.
        ASSERT_EQ(part.ttfTableCount, whole.ttfTableCount);
        for (unsigned t = 0; t < part.ttfTableCount; t++)
        {
            const TrueTypeTableEntry& a = part.ttfTables[t];
            const TrueTypeTableEntry& b = whole.ttfTables[t];
            SCOPED_TRACE(a.ttteTag);
            ASSERT_STREQ(a.ttteTag, b.ttteTag);
            bool wanted = false;
            for (const char* tag : c.read)
                wanted = wanted || !strcmp(tag, a.ttteTag);
            // Checks both directions: a wanted table must have bytes and any other must have none.
            // For glyf only the pointer counts here, since its contents are not compared.
            ASSERT_EQ(a.ttteBytes != nullptr, wanted);
            // The glyphs wait in the file for the subset that asks for them.
            if (wanted && strcmp(a.ttteTag, "glyf"))
            {
                EXPECT_EQ(memcmp(a.ttteBytes, b.ttteBytes, a.ttteLength), 0);
            }
        }
        // The count must match even for the cases whose list has no maxp table.
        EXPECT_EQ(part.ttfGlyphCount, whole.ttfGlyphCount);
        EXPECT_EQ(part.ttfHorizontalMetricCount, whole.ttfHorizontalMetricCount);
        EXPECT_EQ(part.tthtUnitsPerEm, whole.tthtUnitsPerEm);
        EXPECT_EQ(part.ttctEncodingRecordCount,
                  (c.parts & PS_TTF_CMAP) ? whole.ttctEncodingRecordCount : 0u);
        EXPECT_EQ(part.ttntRecordCount, (c.parts & PS_TTF_NAMES) ? whole.ttntRecordCount : 0u);
        // No case asks for the post table, so none of its glyph names may have been read, though
        // the whole font has them.
        EXPECT_EQ(part.ttptStringCount, 0u);
        EXPECT_EQ(part.ttfGlyphsRead != nullptr, (c.parts & PS_TTF_OUTLINES) != 0);
        psTtfClean(&part);
    }
    psTtfClean(&whole);
}
