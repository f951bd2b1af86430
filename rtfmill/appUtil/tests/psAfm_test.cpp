// The AFM reader against a real URW font and small hand-made files, encoding
// coverage, string measuring and glyph names.
#include "appUtil/psAfm.h"
#include "appUtil/sioFileio.h"
#include "appUtil/sioMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Feeds AFM text to the reader from installed fonts, from strings in memory and from scratch
// files, then checks the parsed fields, string extents, encodings and written output. Most small
// fonts come from afmWith, which wraps header, glyph and kerning lines, and go through
// readAfmText; FontInfo owns the result. Glyphs are addressed by their index in afiMetrics, which
// code maps, encodings and kerning pairs share. psAfmRead delivers the kerning at once, while
// psAfmReadFile leaves it in the file until psAfmLoadKerning or a measurement with kerning asks
// for it.
const char* const urwDir = "/usr/share/fonts/type1/urw-base35";

// Returns the reader's own result, 0 or -1, so callers can test for refusal as well. The font must
// have been initialised, and it stays the caller's to clean even when reading fails.
int readAfmText(AfmFontInfo* afi, const std::string& text)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    memoryBufferSet(&mb, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    SioInputStream* sis = sioMemoryInputCreate(&mb);
    int res = psAfmRead(sis, afi);
    // The stream was opened on mb, so it is closed before mb is cleaned.
    sioInputClose(sis);
    memoryBufferClean(&mb);
    return res;
}

// The counts 3 and 1 are written whatever lines are passed in. Tests here pass one glyph, four
// glyphs or 41 pairs and still expect success, so the reader must go by the End lines and not by
// the declared counts. An empty kerning argument leaves the whole kerning section out.
std::string afmWith(const std::string& header, const std::string& metrics,
                    const std::string& kerning = "")
{
    std::string s = "StartFontMetrics 4.1\nFontName Test-Font\nFamilyName Test\n" + header;
    s += "StartCharMetrics 3\n" + metrics + "EndCharMetrics\n";
    if (!kerning.empty())
        s += "StartKernData\nStartKernPairs 1\n" + kerning + "EndKernPairs\nEndKernData\n";
    return s + "EndFontMetrics\n";
}

// Holds four glyphs, at index 0 space, 1 A, 2 B and 3 space.alt. Tests below use these indices
// directly, so a change in the order breaks them. The last one has code -1: it is reachable by
// name but not by a character code.
const std::string threeGlyphs = "C 32 ; WX 250 ; N space ; B 0 0 0 0 ;\n"
                                "C 65 ; WX 600 ; N A ; B 10 -20 590 700 ;\n"
                                "C 66 ; WX 500 ; N B ; B 30 0 480 710 ;\n"
                                "C -1 ; WX 300 ; N space.alt ; B 0 0 0 0 ;\n";
// The second line carries two pairs parted by a semicolon. No string measured with these pairs
// puts A directly before B, so the -5 must not appear in any expected sum.
const std::string threeKerns = "KPX A space -40\nKPX space B -30 ; KPX A B -5\n";

// Ties init and clean to scope, so a font is released even when an ASSERT leaves the test early or
// a read fails halfway.
struct FontInfo
{
    AfmFontInfo afi;
    FontInfo() { afmFontInfoInit(&afi); }
    ~FontInfo() { afmFontInfoClean(&afi); }
};
} // namespace

TEST(PsAfm, ReadsUrwSansMetricsAndKerning)
{
    FontInfo f;
    SioInputStream* sis = sioFileInputCreate((std::string(urwDir) + "/NimbusSans-Regular.afm").c_str());
    ASSERT_NE(sis, nullptr) << "fonts-urw-base35 is needed";
    ASSERT_EQ(psAfmRead(sis, &f.afi), 0);
    sioInputClose(sis);
    // A reference, not a copy: the encodings set further down through f.afi are visible through
    // it.
    const AfmFontInfo& afi = f.afi;
    EXPECT_STREQ(afi.afiFontName, "NimbusSans-Regular");
    EXPECT_STREQ(afi.afiFamilyName, "Nimbus Sans");
    EXPECT_STREQ(afi.afiWeight, "Regular");
    EXPECT_STREQ(afi.afiEncodingScheme, "AdobeStandardEncoding");
    EXPECT_EQ(afi.afiFontBBox[0], -210);
    EXPECT_EQ(afi.afiFontBBox[1], -299);
    EXPECT_EQ(afi.afiFontBBox[2], 1032);
    EXPECT_EQ(afi.afiFontBBox[3], 1075);
    EXPECT_EQ(afi.afiCapHeight, 729);
    EXPECT_EQ(afi.afiXHeight, 524);
    EXPECT_EQ(afi.afiUnderlinePosition, -151);
    EXPECT_EQ(afi.afiIsFixedPitch, 0);
    EXPECT_EQ(afi.afiMetricCount, 855);
    // The code map gives an index into afiMetrics. A negative value means no glyph, hence the
    // check before it is used as an index.
    int a = afi.afiCodeMap['A'];
    ASSERT_GE(a, 0);
    EXPECT_STREQ(afi.afiMetrics[a].acmN, "A");
    EXPECT_EQ(afi.afiMetrics[a].acmWX, 667);
    EXPECT_EQ(afi.afiMetrics[a].acmBBox[3], 729);
    int t = afi.afiCodeMap['T'];
    // Without this flag a missing A-T pair would pass unnoticed, because the loop would simply end
    // without comparing anything.
    bool found = false;
    for (int k = 0; k < afi.afiMetrics[a].acmKernPairCount; k++)
        if (afi.afiMetrics[a].acmKernPairs[k].akpSecond == t)
        {
            EXPECT_EQ(afi.afiMetrics[a].acmKernPairs[k].akpXAdjust, -93);
            found = true;
        }
    EXPECT_TRUE(found);

    ASSERT_EQ(psFontSetEncodings(&f.afi, 0), 0);
    EXPECT_TRUE(afi.afiEncodings[ENCODINGpsISO_8859_1].pecSupported);
    EXPECT_TRUE(afi.afiEncodings[ENCODINGpsISO_8859_15].pecSupported);
    EXPECT_TRUE(afi.afiEncodings[ENCODINGpsADOBE_CYRILLIC].pecSupported);
    EXPECT_FALSE(afi.afiEncodings[ENCODINGpsADOBE_DINGBATS].pecSupported);
    // 0xC0 is Agrave in ISO 8859-1 but has no place in the font's own AdobeStandardEncoding, so
    // the glyph has to be found by its name.
    EXPECT_EQ(afi.afiEncodings[ENCODINGpsISO_8859_1].pecCodeToGlyph[0xC0],
              psFontFindGlyph(&afi, "Agrave"));

    // "AV" at 24 points with kerning: 667 - 71 + 667 units; the ink ends at
    // the V's right edge.
    Rect r;
    const unsigned char av[] = {'A', 'V'};
    // 24 points are 480 twips. With kerning the advance is 1263 units, and 1263 * 480 / 1000 =
    // 606.24 gives 606; without it 1334 units give 640.32, so 640. The height 729 becomes 349.92
    // and rounds to 350.
    EXPECT_EQ(psCalculateStringExtents(&r, av, 2, 480, 1, ENCODINGpsISO_8859_1, &afi), 606);
    EXPECT_EQ(r.rectX1, 596);
    EXPECT_EQ(r.rectY1, 350);
    EXPECT_EQ(psCalculateStringExtents(&r, av, 2, 480, 0, ENCODINGpsISO_8859_1, &afi), 640);
}

TEST(PsAfm, RefusesWhatItCannotRead)
{
    // Each text is well formed apart from the one thing named. The value True is refused although
    // true is accepted elsewhere in this file, so case counts. The two texts cut short declare the
    // right number of entries and fail for their missing End lines alone.
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"unknown keyword", afmWith("MetricsSets 0\n", threeGlyphs)},
        {"mapping scheme", afmWith("MappingScheme 3\n", threeGlyphs)},
        {"vertical metrics", afmWith("IsFixedV true\n", threeGlyphs)},
        {"direction", afmWith("StartDirection 1\n", threeGlyphs)},
        {"char width", afmWith("CharWidth 500 0\n", threeGlyphs)},
        {"fixed pitch True", afmWith("IsFixedPitch True\n", threeGlyphs)},
        {"short bounding box", afmWith("FontBBox 1 2 3\n", threeGlyphs)},
        {"bounding box with trailing text", afmWith("FontBBox 1 2 3 4 x\n", threeGlyphs)},
        {"cap height not a number", afmWith("CapHeight tall\n", threeGlyphs)},
        {"infinite width", afmWith("", "C 65 ; WX inf ; N A ;\n")},
        {"unknown metric key", afmWith("", "C 65 ; QX 5 ; N A ;\n")},
        {"metric group without ;", afmWith("", "C 65 ; WX 5 N A ;\n")},
        {"metric key without value", afmWith("", "C 65 ; WX ;\n")},
        {"kerning with unknown glyph", afmWith("", threeGlyphs, "KPX A Z -40\n")},
        {"kerning without value", afmWith("", threeGlyphs, "KPX A B\n")},
        {"kerning not KPX", afmWith("", threeGlyphs, "KPY A B 4\n")},
        {"metrics cut short", "StartFontMetrics 4.1\nStartCharMetrics 1\nC 65 ; WX 5 ; N A ;\n"},
        {"kerning cut short", "StartFontMetrics 4.1\nStartCharMetrics 1\nC 65 ; WX 5 ; N A ;\n"
                              "EndCharMetrics\nStartKernPairs 1\nKPX A A 5\n"},
        {"text after EndCharMetrics", afmWith("", threeGlyphs + "EndCharMetrics x\n")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new font for each case, so nothing left by a failed read can influence the next one.
        FontInfo f;
        EXPECT_EQ(readAfmText(&f.afi, c.text), -1);
    }
}

TEST(PsAfm, ReadsNumbersInEveryFormStrtodTakes)
{
    // CapHeight is an int, so fractions are cut towards zero: 12.9 gives 12 and -12.9 gives -12.
    // Values beyond one thousand million in either direction are held at that limit, which fits an
    // int, instead of overflowing. Leading zeros do not count as size: the twenty digits ending in
    // 42 are still 42.
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        {"718", 718},
        {"+12", 12},
        {"-7", -7},
        {"0x1F", 31},
        {"1e2", 100},
        {"12.9", 12},
        {"-12.9", -12},
        {"00000000000000000042", 42},
        {"1234567890123456789", 1000000000},
        {"-999999999999", -1000000000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        FontInfo f;
        ASSERT_EQ(readAfmText(&f.afi, afmWith(std::string("CapHeight ") + c.text + "\n", threeGlyphs)), 0);
        EXPECT_EQ(f.afi.afiCapHeight, c.value);
    }
    FontInfo f;
    // Numbers in one line may be parted by several spaces or a tab and may mix forms; 1e3 becomes
    // 1000.
    ASSERT_EQ(readAfmText(&f.afi, afmWith("FontBBox  -166\t-225  1e3 +931\nItalicAngle -0\n", threeGlyphs)), 0);
    EXPECT_EQ(f.afi.afiFontBBox[0], -166);
    EXPECT_EQ(f.afi.afiFontBBox[1], -225);
    EXPECT_EQ(f.afi.afiFontBBox[2], 1000);
    EXPECT_EQ(f.afi.afiFontBBox[3], 931);
    // Minus zero compares equal to zero, so only the sign bit shows that the sign was kept.
    EXPECT_TRUE(std::signbit(f.afi.afiItalicAngle));
}

TEST(PsAfm, KeepsEveryKerningPairOfAGlyphInFileOrder)
{
    // A's pairs outgrow several allocations, and B's come between them.
    std::string kerning;
    // Even turns pair A with space and odd turns with B, each with the adjustment -i, so the value
    // reveals the pair's place in the file. The same two pairs come back twenty times each and are
    // all expected: repeats are neither merged nor overwritten.
    for (int i = 0; i < 40; i++)
    {
        kerning += "KPX A " + std::string(i % 2 ? "B" : "space") + " " + std::to_string(-i) + "\n";
        // Placed after A's pair number 20, so A's list has to go on growing after another glyph
        // has received a pair.
        if (i == 20)
            kerning += "KPX B A 7\n";
    }
    FontInfo f;
    ASSERT_EQ(readAfmText(&f.afi, afmWith("", threeGlyphs, kerning)), 0);
    const AfmCharMetric& a = f.afi.afiMetrics[1];
    ASSERT_EQ(a.acmKernPairCount, 40);
    for (int i = 0; i < 40; i++)
    {
        // Index 2 is B and index 0 is space, following the order of threeGlyphs.
        EXPECT_EQ(a.acmKernPairs[i].akpSecond, i % 2 ? 2 : 0) << i;
        EXPECT_EQ(a.acmKernPairs[i].akpXAdjust, -i) << i;
    }
    const AfmCharMetric& b = f.afi.afiMetrics[2];
    ASSERT_EQ(b.acmKernPairCount, 1);
    EXPECT_EQ(b.acmKernPairs[0].akpSecond, 1);
    EXPECT_EQ(b.acmKernPairs[0].akpXAdjust, 7);
}

namespace
{
// The kerning pairs of a font, glyph by glyph, as (second, adjustment).
std::vector<std::vector<std::pair<int, int>>> kerningOf(const AfmFontInfo& afi)
{
    // One list per glyph, empty for a glyph without pairs, so comparing two results also catches a
    // pair that was attached to the wrong glyph.
    std::vector<std::vector<std::pair<int, int>>> pairs(afi.afiMetricCount);
    for (int g = 0; g < afi.afiMetricCount; g++)
        for (int k = 0; k < afi.afiMetrics[g].acmKernPairCount; k++)
            pairs[g].emplace_back(afi.afiMetrics[g].acmKernPairs[k].akpSecond,
                                  afi.afiMetrics[g].acmKernPairs[k].akpXAdjust);
    return pairs;
}

std::string writeScratch(const std::string& name, const std::string& text)
{
    std::string path = testing::TempDir() + "/" + name;
    // Binary mode keeps the CR LF and LF line ends exactly as given. The temporary stream closes
    // at the end of the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}
} // namespace

// Read from a file, the pairs wait there until their first use and are then
// the same as those of a reading in one go: the URW fonts, and files whose
// pair sections come after a line longer than the reader's, with CR LF line
// ends, or twice.
TEST(PsAfm, ReadsKerningFromTheFileAtItsFirstUse)
{
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(urwDir))
        if (e.path().extension() == ".afm")
            files.push_back(e.path());
    // Checked before the scratch files are added, since they would change the number.
    ASSERT_EQ(files.size(), 35u) << "fonts-urw-base35 is needed";
    std::string crlf = afmWith("", threeGlyphs, threeKerns);
    // After the insertion the line feed stands at at + 1, so stepping by 2 lands behind it. In
    // "a\nb" it is found at 1, moves to 2, and the search goes on at 3; a smaller step would find
    // the same line feed again and never finish.
    for (size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2)
        crlf.insert(at, "\r");
    std::string twice = afmWith("", threeGlyphs, threeKerns);
    // The second section stands after EndKernData, without a StartKernData of its own, and adds a
    // B-A pair that the first section lacks.
    twice.insert(twice.find("EndFontMetrics"), "StartKernPairs 1\nKPX B A 7\nEndKernPairs\n");
    // "Comment " and 248 letters make 256 characters. A reader that splits the line there finds
    // the rest starting with Comment, a keyword it knows, and so does not refuse the file. The
    // kerning behind this line must still be found at its right place.
    files.push_back(writeScratch("afm-long-comment.afm",
                                 afmWith("Comment " + std::string(248, 'x') + "Comment read as a line of its own\n", threeGlyphs,
                                         threeKerns)));
    files.push_back(writeScratch("afm-crlf.afm", crlf));
    files.push_back(writeScratch("afm-twice.afm", twice));

    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        // The same file goes through both ways of reading: eager has its pairs after psAfmRead,
        // lazy gets them from psAfmLoadKerning.
        FontInfo eager, lazy;
        SioInputStream* sis = sioFileInputCreate(file.c_str());
        ASSERT_NE(sis, nullptr);
        ASSERT_EQ(psAfmRead(sis, &eager.afi), 0);
        sioInputClose(sis);
        ASSERT_EQ(psAfmReadFile(file.c_str(), &lazy.afi), 0);
        ASSERT_EQ(lazy.afi.afiMetricCount, eager.afi.afiMetricCount);
        EXPECT_EQ(psAfmLoadKerning(&lazy.afi), 0);
        EXPECT_EQ(kerningOf(lazy.afi), kerningOf(eager.afi));
        // A null file name marks that no kerning is waiting any more.
        EXPECT_EQ(lazy.afi.afiKerningFile, nullptr);
    }

    // Measuring with kerning reads the pairs first.
    FontInfo measured;
    // files.back() is the file with two pair sections. No call to psAfmLoadKerning is made here,
    // so the pairs can only come from the measurement itself.
    ASSERT_EQ(psAfmReadFile(files.back().c_str(), &measured.afi), 0);
    Rect r;
    const unsigned char asb[] = {'A', ' ', 'B', 'A'};
    // The sum is 1887. Its +7 is the B-A pair of the second section and the -40 and -30 come from
    // the first, so both sections must have been loaded.
    EXPECT_EQ(psCalculateStringExtents(&r, asb, 4, 1000, 1, -1, &measured.afi),
              600 - 40 + 250 - 30 + 500 + 7 + 600);
}

// A pair section that turns out unreadable at its first use leaves the font
// without any kerning rather than with part of it; a section without its end
// still refuses the file at once.
TEST(PsAfm, DropsKerningThatCannotBeReadLater)
{
    FontInfo f;
    // The good pair comes first and the one with the unknown glyph Z second, so the loader has
    // already accepted a pair when it fails.
    std::string bad = writeScratch(
        "afm-bad-pair.afm", afmWith("", threeGlyphs, "KPX A space -40\nKPX A Z -3\n"));
    // Succeeds because the pairs are not examined yet; the same bad pair makes psAfmRead refuse a
    // text at once.
    ASSERT_EQ(psAfmReadFile(bad.c_str(), &f.afi), 0);
    EXPECT_EQ(psAfmLoadKerning(&f.afi), -1);
    // Zero for A as well: the pair accepted before the failure is taken back.
    for (int g = 0; g < f.afi.afiMetricCount; g++)
        EXPECT_EQ(f.afi.afiMetrics[g].acmKernPairCount, 0) << g;
    EXPECT_EQ(psAfmLoadKerning(&f.afi), 0); // tried once

    FontInfo cut;
    std::string open = writeScratch("afm-open-pairs.afm",
                                    "StartFontMetrics 4.1\nStartCharMetrics 1\nC 65 ; WX 5 ; N A ;\n"
                                    "EndCharMetrics\nStartKernPairs 1\nKPX A A 5\n");
    EXPECT_EQ(psAfmReadFile(open.c_str(), &cut.afi), -1);
    FontInfo missing;
    EXPECT_EQ(psAfmReadFile("/nonexistent/x.afm", &missing.afi), -1);
}

TEST(PsAfm, MeasuresStringsInTheFontsOwnEncoding)
{
    FontInfo f;
    // The composites section is passed over without error, unlike an unknown keyword, and the
    // kerning after the glyphs is still read.
    ASSERT_EQ(readAfmText(&f.afi, afmWith("IsFixedPitch true\nItalicAngle -12.5\n"
                                          "StartComposites 1\nCC x 1 ; PCC A 0 0 ;\nEndComposites\n",
                                          threeGlyphs, threeKerns)),
              0);
    const AfmFontInfo& afi = f.afi;
    // Four glyphs although the text declares 3.
    ASSERT_EQ(afi.afiMetricCount, 4);
    EXPECT_EQ(afi.afiMetrics[3].acmC, -1);
    EXPECT_STREQ(afi.afiMetrics[3].acmN, "space.alt");
    EXPECT_EQ(afi.afiIsFixedPitch, 1);
    // The tangent of -12.5 degrees, with the sign of the angle kept. It is compared with a
    // tolerance because it is computed.
    EXPECT_NEAR(afi.afiTanItalicAngle, -0.2216946, 1e-6);

    // A, space, B with the A-space and space-B pairs (not A-B); at 1000 twips
    // the units are twips. The ink ends at the B's right edge.
    Rect r;
    const unsigned char asb[] = {'A', ' ', 'B'};
    // The -1 for the encoding selects the font's own codes, those of the C entries. The advance is
    // 1280, while the ink reaches 1260, because B starts at 780 and its box ends at 480, 20 short
    // of its width.
    EXPECT_EQ(psCalculateStringExtents(&r, asb, 3, 1000, 1, -1, &afi), 600 - 40 + 250 - 30 + 500);
    EXPECT_EQ(r.rectX1, 600 - 40 + 250 - 30 + 480);
    EXPECT_EQ(r.rectY1, 710);
    EXPECT_EQ(r.rectY0, -19); // (1000 * -20 + 500) / 1000, truncated

    // A byte without a glyph is measured as a space.
    const unsigned char aq[] = {'A', 'Q'};
    // 600 for A and 250 for the space that stands in for Q. Kerning is off, so no pair enters the
    // sum.
    EXPECT_EQ(psCalculateStringExtents(&r, aq, 2, 1000, 0, -1, &afi), 850);
    // Half a unit rounds up.
    EXPECT_EQ(psCalculateStringExtents(&r, aq, 1, 5, 0, -1, &afi), 3);

    FontInfo noSpace;
    ASSERT_EQ(readAfmText(&noSpace.afi, afmWith("", "C 65 ; WX 600 ; N A ;\n")), 0);
    // Q has no glyph and there is no space to stand in for it, so the whole measurement fails
    // instead of leaving the character out.
    EXPECT_EQ(psCalculateStringExtents(&r, aq, 2, 1000, 0, -1, &noSpace.afi), -1);
    // An encoding the font does not show falls back to one it shows; none: -1.
    EXPECT_EQ(psCalculateStringExtents(&r, aq, 2, 1000, 0, ENCODINGpsISO_8859_1, &noSpace.afi), -1);
    // This test never calls psFontSetEncodings, so no encoding has been established for the font
    // and there is none to fall back to, even though its own codes worked above.
    EXPECT_EQ(psCalculateStringExtents(&r, aq, 2, 1000, 0, 9, &afi), -1);
}

TEST(PsAfm, CoversAnEncodingDirectlyOrThroughSynonyms)
{
    // Two fonts with every glyph of the Cyrillic encoding: one under the
    // encoding's own (AFII) names, one under the Unicode names.
    const char* const* names = psEncodingGlyphNames(ENCODINGpsADOBE_CYRILLIC);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[176], "afii10017");
    std::string own, other;
    // Codes without a glyph have a null name and are skipped. Both texts get their glyphs in the
    // same order and differ in the names alone.
    for (int c = 0; c < 256; c++)
    {
        if (!names[c])
            continue;
        own += "C -1 ; WX 500 ; N " + std::string(names[c]) + " ;\n";
        std::string name = names[c];
        if (name.rfind("afii", 0) == 0)
        {
            char uni[16];
            // The codes 176 to 239 run parallel to U+0410 to U+044F, so 177 becomes uni0411. An
            // afii name outside that range does not fit this formula and is kept, hence the test
            // of c before the new name is used.
            snprintf(uni, sizeof uni, "uni%04X", c - 176 + 0x410);
            if (c >= 176 && c < 240)
                name = uni;
        }
        other += "C -1 ; WX 500 ; N " + name + " ;\n";
    }
    FontInfo a, b;
    ASSERT_EQ(readAfmText(&a.afi, afmWith("", own)), 0);
    ASSERT_EQ(readAfmText(&b.afi, afmWith("", other)), 0);
    EXPECT_EQ(psFontSetEncodings(&a.afi, 0), 0);
    EXPECT_EQ(psFontSetEncodings(&b.afi, 0), 0);
    EXPECT_TRUE(a.afi.afiEncodings[ENCODINGpsADOBE_CYRILLIC].pecSupported);
    // Both fonts count as supporting the encoding; this flag tells whether the encoding's own
    // names were enough (false) or synonyms were needed (true).
    EXPECT_FALSE(a.afi.afiEncodings[ENCODINGpsADOBE_CYRILLIC].pecPrivateNames);
    EXPECT_TRUE(b.afi.afiEncodings[ENCODINGpsADOBE_CYRILLIC].pecSupported);
    EXPECT_TRUE(b.afi.afiEncodings[ENCODINGpsADOBE_CYRILLIC].pecPrivateNames);
    EXPECT_EQ(b.afi.afiEncodings[ENCODINGpsADOBE_CYRILLIC].pecCodeToGlyph[176],
              psFontFindGlyph(&b.afi, "uni0410"));
    // Asking for the AFII name has to lead to the glyph stored under the Unicode name. A name that
    // is unknown altogether gives -1, not a substitute glyph.
    EXPECT_EQ(psFontFindGlyphSynonym(&b.afi, "afii10017"), psFontFindGlyph(&b.afi, "uni0410"));
    EXPECT_EQ(psFontFindGlyphSynonym(&b.afi, "nosuchglyph"), -1);

    // Of two glyphs with one name, the first shows the name's code.
    FontInfo twice;
    // The glyphs are 0 A, 1 space, 2 A, 3 B, 4 space.alt and 5 B. A must therefore map to 0 and B
    // to 3, whether the repeat comes early or late.
    ASSERT_EQ(readAfmText(&twice.afi, afmWith("", "C -1 ; WX 1 ; N A ;\n" + threeGlyphs +
                                                      "C -1 ; WX 2 ; N B ;\n")),
              0);
    psFontSetEncodings(&twice.afi, 0);
    EXPECT_EQ(twice.afi.afiEncodings[ENCODINGpsISO_8859_1].pecCodeToGlyph['A'], 0);
    EXPECT_EQ(twice.afi.afiEncodings[ENCODINGpsISO_8859_1].pecCodeToGlyph['B'], 3);

    // A symbol font supports none of the text encodings.
    FontInfo sym;
    EXPECT_EQ(readAfmText(&sym.afi, afmWith("", "C 97 ; WX 600 ; N alpha ;\n")), 0);
    // Reading this font succeeds; the 1 comes from the encoding step and differs from the 0
    // expected for the fonts above that cover an encoding.
    EXPECT_EQ(psFontSetEncodings(&sym.afi, 1), 1);
}

TEST(PsAfm, NamesGlyphsOfUnicodeValues)
{
    // Where a glyph name is known, it is used, as with afii10017 for U+0410. Otherwise the name is
    // uni and the hexadecimal value, in lower case and with as many digits as needed: 0x1F600
    // gives uni1f600.
    const struct
    {
        int unicode;
        const char* name;
    } cases[] = {{0x20, "space"}, {0x41, "A"},          {0xC0, "Agrave"},   {0x410, "afii10017"},
                 {0x20AC, "Euro"}, {0x2603, "uni2603"}, {0x266B, "musicalnotedbl"}, {0x1F600, "uni1f600"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.unicode);
        EXPECT_STREQ(psGlyphNameOfUnicode(c.unicode), c.name);
    }
}

TEST(PsAfm, WritesFontInfoWithSafeStrings)
{
    FontInfo f;
    // Copied with strdup because the font owns its strings and the destructor of f cleans them; a
    // literal must not be placed here.
    f.afi.afiFamilyName = strdup("Odd (Family");
    f.afi.afiNotice = strdup("a\\b)");
    f.afi.afiItalicAngle = -12.5;
    f.afi.afiUnderlinePosition = -100;
    f.afi.afiUnderlineThickness = 50;
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    SioOutputStream* sos = sioMemoryOutputCreate(&mb);
    EXPECT_EQ(psWriteFontInfo(sos, &f.afi), 0);
    // Closed before the bytes are looked at, so that the output is finished. The comparison below
    // reads them as a C string.
    sioOutputClose(sos);
    // Parentheses and backslashes get a backslash in front, since a bare one would change where
    // the PostScript string ends or what it says. The name and notice that were set each have a
    // line, while unset texts such as the full name or weight have none.
    EXPECT_STREQ(reinterpret_cast<const char*>(mb.mbBytes),
                 "/FontInfo 10 dict dup begin\n"
                 "/FamilyName (Odd \\(Family) readonly def\n"
                 "/Notice (a\\\\b\\)) readonly def\n"
                 "/ItalicAngle -12.5 def\n"
                 "/isFixedPitch false def\n"
                 "/UnderlinePosition -100 def\n"
                 "/UnderlineThickness 50 def\n"
                 "end readonly def\n");
    memoryBufferClean(&mb);
}
