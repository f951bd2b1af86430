// DejaVu Sans written as a Type 42 font and shown by Ghostscript: the text
// comes back, the ink lies where the font's metrics say, and a glyph from a
// late piece of the split glyf table draws.
#include "appUtil/psTtf.h"
#include "psTtfTestUtil.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
std::string runGs(const std::string& device, const fs::path& ps)
{
    std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=" + device + " -sOutputFile=- '" +
                      ps.string() + "' 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r"))
    {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::vector<std::vector<double>> boundingBoxes(const std::string& gsOut)
{
    std::vector<std::vector<double>> boxes;
    std::regex re(R"(%%HiResBoundingBox: ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+))");
    for (std::sregex_iterator i(gsOut.begin(), gsOut.end(), re), end; i != end; ++i)
        boxes.push_back({std::stod((*i)[1]), std::stod((*i)[2]), std::stod((*i)[3]), std::stod((*i)[4])});
    return boxes;
}
} // namespace

TEST(PsType42, GhostscriptShowsTheEmbeddedFont)
{
    std::vector<unsigned char> bytes = fileBytes(dejaVuSans());
    ASSERT_GT(bytes.size(), 100000u) << "fonts-dejavu-core is needed";

    // The font's own reading, to choose a glyph far into the glyf table and
    // to measure the string.
    TrueTypeFont ttf;
    AfmFontInfo afi;
    psTtfInit(&ttf);
    afmFontInfoInit(&afi);
    ASSERT_EQ(withStream(bytes, [&](SioInputStream* sis) { return psTtfReadFont(&ttf, sis); }), 0);
    ASSERT_EQ(psTtfFontInfo(&ttf, &afi), 0);
    std::string lateGlyph;
    for (unsigned g = ttf.ttfGlyphCount / 2; g < ttf.ttfGlyphCount && lateGlyph.empty(); g++)
        if (psTtfGlyph(&ttf, g).ttgNumberOfContours > 0 && ttf.ttfLocations[g] > 4 * 65536 &&
            afi.afiMetrics[g].acmN && afi.afiMetrics[g].acmBBox[3] > 300)
            lateGlyph = afi.afiMetrics[g].acmN;
    ASSERT_FALSE(lateGlyph.empty());
    const unsigned char text[] = "AVWay";
    Rect extents;
    psCalculateStringExtents(&extents, text, 5, 800, 0, -1, &afi);
    unsigned long glyfLength = 0;
    for (unsigned i = 0; i < ttf.ttfTableCount; i++)
        if (!strcmp(ttf.ttfTables[i].ttteTag, "glyf"))
            glyfLength = ttf.ttfTables[i].ttteLength;
    std::vector<unsigned long> locations(ttf.ttfLocations, ttf.ttfLocations + ttf.ttfLocationCount);
    afmFontInfoClean(&afi);
    psTtfClean(&ttf);

    MemoryBuffer mb;
    memoryBufferInit(&mb);
    SioOutputStream* sos = sioMemoryOutputCreate(&mb);
    int res = withStream(bytes, [&](SioInputStream* sis) { return psTtfWriteType42(sos, dejaVuSans(), sis); });
    sioOutputClose(sos);
    ASSERT_EQ(res, 0);
    std::string font(reinterpret_cast<const char*>(mb.mbBytes), mb.mbSize);
    memoryBufferClean(&mb);

    EXPECT_EQ(font.rfind("%!PS-TrueTypeFont-65536-", 0), 0u);
    EXPECT_NE(font.find("  /FontName /DejaVuSans def\n"), std::string::npos);
    EXPECT_NE(font.find("   dup 65 /A put\n"), std::string::npos);
    // Both the space and the no-break space show the space glyph.
    EXPECT_NE(font.find("   dup 32 /space put\n"), std::string::npos);
    EXPECT_NE(font.find("   dup 160 /space put\n"), std::string::npos);

    // The glyf table goes in strings that end at glyph boundaries and cover it.
    std::regex piece(R"(% glyf (\d+) bytes @(\d+)\n)");
    unsigned long covered = 0;
    int pieces = 0;
    for (std::sregex_iterator i(font.begin(), font.end(), piece), end; i != end; ++i)
    {
        unsigned long n = std::stoul((*i)[1]);
        EXPECT_LE(n, 65534u);
        covered += n;
        EXPECT_TRUE(std::find(locations.begin(), locations.end(), covered) != locations.end() ||
                    covered == glyfLength);
        pieces++;
    }
    EXPECT_EQ(covered, glyfLength);
    EXPECT_GT(pieces, 3);

    const fs::path dir = testfolder::FreshTestDir();
    fs::path ps = dir / "type42.ps";
    {
        std::ofstream f(ps);
        f << "%!PS-Adobe-3.0\n"
          << font << "/DejaVuSans findfont 40 scalefont setfont\n"
          << "50 700 moveto (AVWay) show\nshowpage\n"
          << "/DejaVuSans findfont 40 scalefont setfont\n"
          << "100 400 moveto /" << lateGlyph << " glyphshow\nshowpage\n";
    }
    std::string text2 = runGs("txtwrite", ps);
    EXPECT_NE(text2.find("AVWay"), std::string::npos) << text2;
    std::string bbox = runGs("bbox", ps);
    std::vector<std::vector<double>> boxes = boundingBoxes(bbox);
    ASSERT_EQ(boxes.size(), 2u) << bbox;
    // The ink of the string ends where the metrics put it (twips to points).
    EXPECT_NEAR(boxes[0][2], 50 + extents.rectX1 / 20.0, 1.5) << bbox;
    EXPECT_NEAR(boxes[0][3], 700 + extents.rectY1 / 20.0, 1.5) << bbox;
    // The late glyph draws ink above its origin.
    EXPECT_GT(boxes[1][3], 405) << lateGlyph << "\n" << bbox;
    EXPECT_GE(boxes[1][0], 95) << bbox;
    fs::remove_all(dir);
}
