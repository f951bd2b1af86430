// Pictures of the kinds that reach the page through a metafile or a bitmap
// of their own, printed by "Rtfmill getps" and rendered by Ghostscript: a
// palette picture with a transparent colour prints with that colour white,
// as on the page of the office suite.
#include "docPsTestUtil.h"

#include "bitmap/bmpng.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>

using namespace pstest;

namespace
{
struct PixelBox
{
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1, count = 0;
};

// The pixels of the page that the pick takes, inside the rectangle from
// (x0, y0) to (x1, y1), ends included.
template <typename Pick>
PixelBox pixelBox(const std::filesystem::path& file, Pick pick, int x0 = 0, int y0 = 0,
                  int x1 = INT_MAX, int y1 = INT_MAX)
{
    PixelBox box;
    std::string png = layouttest::readFile(file);
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* pixels = nullptr;
    EXPECT_EQ(bmPngReadBytes(&bd, &pixels, reinterpret_cast<const unsigned char*>(png.data()),
                             static_cast<long>(png.size())),
              0);
    for (int y = std::max(y0, 0); pixels && y <= y1 && y < static_cast<int>(bd.bdPixelsHigh); y++)
        for (int x = std::max(x0, 0); x <= x1 && x < static_cast<int>(bd.bdPixelsWide); x++)
            if (pick(pixels + y * bd.bdBytesPerRow + 3 * x))
            {
                box.x0 = std::min<int>(box.x0, static_cast<int>(x));
                box.y0 = std::min<int>(box.y0, static_cast<int>(y));
                box.x1 = std::max<int>(box.x1, static_cast<int>(x));
                box.y1 = std::max<int>(box.y1, static_cast<int>(y));
                box.count++;
            }
    free(pixels);
    bmLayoutClean(&bd);
    return box;
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes)
    {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
} // namespace

// The pictures are 40 x 20 pixels: red on the left half, blue on the next
// quarter, the last quarter transparent.
TEST(DocPsPictureKinds, PalettePicturesWithATransparentColourPrintOnWhite)
{
    struct Case
    {
        const char* what;
        std::string picture; // the RTF of the paragraph's picture
    } cases[] = {
        {"a GIF file", "{\\field{\\*\\fldinst INCLUDEPICTURE transparent.gif}{\\fldrslt none}}"},
        {"a PNG file", "{\\field{\\*\\fldinst INCLUDEPICTURE transparent.png}{\\fldrslt none}}"},
        {"a PNG in the document",
         "{\\pict\\pngblip\\picw40\\pich20\\picwgoal600\\pichgoal300 " +
             hex(layouttest::readFile(layouttest::testData("transparent.png"))) + "}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::path folder = testfolder::FreshTestDir("picturekinds");
        for (const char* name : {"transparent.gif", "transparent.png"})
            std::filesystem::copy_file(layouttest::testData(name), folder / name);
        std::ofstream(folder / "html_doc.rtf")
            << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}\\paperw12240\\paperh15840"
               "\\margl1440\\margr1440\\margt1440\\margb1440\\pard Above.\\par\\pard "
            << c.picture << "\\par\\pard Below.\\par}";
        ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>/dev/null", folder);
        ASSERT_EQ(r.status, 0) << r.out;
        ShellRun gs = renderWithGhostscript(folder / "ps.ps", "png16m", (folder / "p%d.png").string(), 144);
        ASSERT_EQ(gs.status, 0) << gs.out;
        PixelBox red = pixelBox(folder / "p1.png", [](const unsigned char* p)
                                { return p[0] > 200 && p[1] < 60 && p[2] < 60; });
        PixelBox blue = pixelBox(folder / "p1.png", [](const unsigned char* p)
                                 { return p[0] < 60 && p[1] < 60 && p[2] > 200; });
        ASSERT_GE(red.x1, 0) << "no picture on the page";
        ASSERT_GE(blue.x1, 0);
        // Whatever size the picture takes: red a square, blue half as wide
        // right after it.
        int side = red.x1 - red.x0 + 1, quarter = blue.x1 - blue.x0 + 1;
        EXPECT_GE(side, 20);
        EXPECT_NEAR(red.y1 - red.y0 + 1, side, 2);
        EXPECT_NEAR(2 * quarter, side, 3);
        EXPECT_NEAR(blue.x0, red.x1 + 1, 2);
        // The transparent quarter is white, not black or grey.
        PixelBox inked = pixelBox(
            folder / "p1.png", [](const unsigned char* p) { return p[0] < 240 || p[1] < 240 || p[2] < 240; },
            blue.x1 + 3, red.y0 + 2, blue.x1 + quarter - 2, red.y1 - 2);
        EXPECT_EQ(inked.count, 0) << "ink where the picture is transparent";
        ShellRun text = renderWithGhostscript(folder / "ps.ps", "txtwrite", "-", 72);
        EXPECT_EQ(text.out.find("transparent"), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("Below."), std::string::npos) << text.out;
        std::filesystem::remove_all(folder);
    }
}
