// Bitmaps as PostScript images and EPS files: the operators and data that are
// written, and what Ghostscript paints from them.
#include "appUtil/sioMemory.h"
#include "bitmap/bmeps.h"
#include "bmTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Returns the PostScript for a range of columns over the full height. It checks with EXPECT,
// because ASSERT cannot be used in a function that returns a value.
std::string drawn(const TestBitmap& t, int firstColumn, int columns, int useFilters,
                  int useIndexed)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    SioOutputStream* sos = sioMemoryOutputCreate(&mb);
    EXPECT_EQ(bmPsDrawImage(sos, 1, 1, 0, 0, firstColumn, 0, columns,
                            static_cast<int>(t.bd.bdPixelsHigh), useFilters, useIndexed, &t.bd,
                            t.buffer),
              0);
    sioOutputClose(sos);
    std::string out(reinterpret_cast<const char*>(mb.mbBytes), mb.mbSize);
    memoryBufferClean(&mb);
    return out;
}

// The hexadecimal data between the operator and the end of the image.
std::string hexData(const std::string& ps, const std::string& after)
{
    // Takes the first place where the operator text occurs, so the caller passes it with its line
    // end to land on the first digit.
    size_t from = ps.find(after);
    size_t to = ps.find("end grestore");
    EXPECT_NE(from, std::string::npos);
    std::string hex = ps.substr(from + after.size(), to - from - after.size());
    // Line breaks carry no data; without them a test can compare the digits alone.
    hex.erase(std::remove(hex.begin(), hex.end(), '\n'), hex.end());
    return hex;
}

// Renders an EPS file at 72 dpi and returns its pixels.
std::string renderEps(const std::string& eps, int* wide, int* high)
{
    // The picture is written beside the EPS file and removed once it is parsed.
    std::string ppm = eps + ".ppm";
    std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=ppmraw "
                      "-sOutputFile='" + ppm + "' '" + eps + "' 2>&1";
    EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
    std::string data = readFile(ppm);
    // Ghostscript writes a comment line after the magic number.
    size_t comment = data.find("\n#");
    // The comment can stand only right after "P6", at offset 2. The limit matters because the
    // pixel data may hold the same two bytes by chance. The erased part runs from the # through
    // its line end.
    if (comment != std::string::npos && comment < 3)
        data.erase(comment + 1, data.find('\n', comment + 1) - comment);
    std::string rgb;
    EXPECT_TRUE(parsePpm(data, wide, high, &rgb));
    remove(ppm.c_str());
    return rgb;
}
} // namespace

TEST(BmEps, OneBitPicturesPaintTheirBlackOrTheirFirstColour)
{
    TestBitmap grey;
    grey.make(8, 1, BMcoBLACKWHITE, 1);
    grey.row(0)[0] = 0xf0; // black, black, black, black, then white
    std::string ps = drawn(grey, 0, 8, 0, 0);
    // The matrix has a negative height, which puts row 0 at the top. With false, imagemask paints
    // the 0 bits and leaves the 1 bits alone.
    EXPECT_NE(ps.find("0 setgray\n8 1 false\n[ 8 0 0 -1 0 1 ]\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("imagemask\n"), std::string::npos);
    EXPECT_EQ(hexData(ps, "imagemask\n"), "0f"); // inverted: painted where 0

    TestBitmap redWhite;
    redWhite.make(8, 1, BMcoRGB8PALETTE, 1, 2);
    redWhite.bd.bdRGB8Palette[0] = {255, 0, 0, 255};
    redWhite.bd.bdRGB8Palette[1] = {255, 255, 255, 255};
    // The same operator serves two colours: the current colour is that of entry 0, so its 0 bits
    // are painted red.
    ps = drawn(redWhite, 0, 8, 0, 1);
    EXPECT_NE(ps.find("1 0 0 setrgbcolor\n8 1 false\n"), std::string::npos) << ps;
}

TEST(BmEps, ColumnsFromTheMiddleOfAByteAreShifted)
{
    TestBitmap t;
    t.make(16, 1, BMcoWHITEBLACK, 1);
    // White-black bits go out as they are, without the inversion of the test above.
    t.row(0)[0] = 0b10110011;
    t.row(0)[1] = 0b01011111;
    // Columns 3..10: 10011 from the first byte, 010 from the second.
    std::string ps = drawn(t, 3, 8, 0, 0);
    // 10011 and 010 join to 1001 1010, which is 9a.
    EXPECT_EQ(hexData(ps, "imagemask\n"), "9a") << ps;
    // Columns 13..15: the last pixels, padded with zero bits.
    ps = drawn(t, 13, 3, 0, 0);
    // The three pixels are 111, padded to 1110 0000.
    EXPECT_EQ(hexData(ps, "imagemask\n"), "e0") << ps;
}

TEST(BmEps, RgbWithoutFiltersGoesInHexLines)
{
    TestBitmap t;
    t.make(300, 2, BMcoRGB);
    std::string ps = drawn(t, 0, 300, 0, 0);
    // One row is 300 pixels of 3 bytes, and the string read for each row must hold just that.
    EXPECT_NE(ps.find("/line 900 string def\n"), std::string::npos);
    EXPECT_NE(ps.find("\t/bwproc {\n"), std::string::npos);
    EXPECT_NE(ps.find("300 2 8\n[ 300 0 0 -2 0 2 ]\n{ currentfile line readhexstring pop } bind\n"
                      "false 3 colorimage\n"),
              std::string::npos);
    // 11 is the length of the operator name with its line end, so the data starts at the first
    // digit.
    std::string data = ps.substr(ps.find("colorimage\n") + 11);
    data = data.substr(0, data.find("end grestore"));
    size_t lines = 0;
    for (size_t at = 0; at < data.size();)
    {
        size_t nl = data.find('\n', at);
        EXPECT_LE(nl - at, 72u);
        at = nl + 1;
        lines++;
    }
    // Two rows of 900 bytes give 3600 digits, which fill 50 lines of 72. Adding 71 rounds the
    // division up.
    EXPECT_EQ(lines, (2 * 900 * 2 + 71) / 72);
}

TEST(BmEps, PalettesDrawnIndexed)
{
    TestBitmap t;
    t.make(4, 1, BMcoRGB8PALETTE, 4, 16);
    std::string ps = drawn(t, 0, 4, 1, 1);
    // The operand is the highest index, one less than the 16 colours.
    EXPECT_NE(ps.find("[ /Indexed /DeviceRGB 15\n<\n"), std::string::npos);
    size_t entries = 0;
    // The palette was left black, so each of its entries is written as six zeros. Starting again
    // one character further on counts them one by one.
    for (size_t at = ps.find(" 000000\n"); at != std::string::npos; at = ps.find(" 000000\n", at + 1))
        entries++;
    EXPECT_EQ(entries, 16u);
    EXPECT_NE(ps.find("  dup /BitsPerComponent 4 put\n"), std::string::npos);
    // The data is decoded from ASCII85 first and then inflated. The Decode range 0 to 15 maps a
    // four-bit sample to the index of the same value.
    EXPECT_NE(ps.find("  dup /DataSource currentfile /ASCII85Decode filter /FlateDecode filter "
                      "put\n  dup /Decode [ 0 15 ] put\nimage\n"),
              std::string::npos)
        << ps;
    // The mark ~> ends ASCII85 data and has to come before the PostScript that follows.
    EXPECT_NE(ps.find("~>\nend grestore"), std::string::npos);
}

TEST(BmEps, EpsFileBoundingBoxFromTheResolution)
{
    TestBitmap t;
    t.make(300, 200, BMcoRGB);
    t.bd.bdUnit = BMunitM;
    // 3780 per metre is 96 per inch, so 300 x 200 pixels measure 300 * 72 / 96 = 225 by 150
    // points.
    t.bd.bdXResolution = t.bd.bdYResolution = 3780;
    std::string file = tempPath("size.eps");
    ASSERT_EQ(bmWriteEpsFile(file.c_str(), t.buffer, &t.bd, 2), 0);
    std::string eps = readFile(file);
    // Searching backwards from position 0 can match at the very start and nowhere else.
    EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
    EXPECT_NE(eps.find("%%BoundingBox: 0 0 225 150\n"), std::string::npos);
    EXPECT_NE(eps.find("showpage\n%%Trailer\n%%EOF\n"), std::string::npos);
    remove(file.c_str());

    // Three bits per sample are not supported. The earlier file was removed above, so the last
    // check shows that the refused call leaves no file behind.
    t.bd.bdBitsPerSample = 3;
    EXPECT_EQ(bmWriteEpsFile(file.c_str(), t.buffer, &t.bd, 2), -1);
    EXPECT_NE(access(file.c_str(), F_OK), 0);
}

// Every kind of picture, written as an EPS file with and without filters,
// paints the colours it holds.
TEST(BmEps, GhostscriptPaintsTheColours)
{
    struct Kind
    {
        const char* what;
        int encoding, bits, colors;
    } kinds[] = {
        {"rgb", BMcoRGB, 8, 0},
        {"palette 8", BMcoRGB8PALETTE, 8, 3},
        {"palette 4", BMcoRGB8PALETTE, 4, 3},
        {"palette 2", BMcoRGB8PALETTE, 2, 3},
        {"grey 8", BMcoWHITEBLACK, 8, 0},
    };
    const RGB8Color red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
    for (const Kind& k : kinds)
        for (int level = 1; level <= 2; level++)
        {
            SCOPED_TRACE(std::string(k.what) + " level " + std::to_string(level));
            TestBitmap t;
            t.make(24, 8, k.encoding, k.bits, k.colors);
            // One pixel becomes one point, so rendering at 72 dpi gives back 24 x 8 pixels.
            t.bd.bdUnit = BMunitPIXEL;
            std::vector<RGB8Color> expected; // per column third
            for (int x = 0; x < 24; x++)
                for (int y = 0; y < 8; y++)
                {
                    // Columns 0 to 7, 8 to 15 and 16 to 23 get the values 0, 1 and 2: a palette
                    // index, a choice of colour or a grey of 0, 127 or 254.
                    int third = x / 8;
                    unsigned char* row = t.row(y);
                    if (k.encoding == BMcoRGB)
                    {
                        const RGB8Color& c = third == 0 ? red : third == 1 ? green : blue;
                        row[3 * x] = c.rgb8Red;
                        row[3 * x + 1] = c.rgb8Green;
                        row[3 * x + 2] = c.rgb8Blue;
                    }
                    else if (k.encoding == BMcoWHITEBLACK)
                        row[x] = static_cast<unsigned char>(third * 127);
                    else
                    {
                        // Pixels are packed from the high bits down. With 2 bits, pixel 9 starts
                        // at bit 18: byte 2, shifted left by 8 - 2 - 2 = 4.
                        int bit = x * k.bits;
                        row[bit / 8] |= static_cast<unsigned char>(third << (8 - k.bits - bit % 8));
                    }
                }
            if (k.encoding == BMcoRGB8PALETTE)
            {
                t.bd.bdRGB8Palette[0] = red;
                t.bd.bdRGB8Palette[1] = green;
                t.bd.bdRGB8Palette[2] = blue;
            }
            std::string file = tempPath(std::string("paint") + std::to_string(level) + ".eps");
            ASSERT_EQ(bmWriteEpsFile(file.c_str(), t.buffer, &t.bd, level), 0);
            int wide = 0, high = 0;
            std::string rgb = renderEps(file, &wide, &high);
            // After a failure the file is kept, so that it can be looked at.
            if (!HasFailure())
                remove(file.c_str());
            // The size is asserted, since the offsets below would leave the data of a smaller
            // picture.
            ASSERT_EQ(wide, 24);
            ASSERT_EQ(high, 8);
            for (int third = 0; third < 3; third++)
            {
                // Samples row 4 in the middle of each third (columns 4, 12 and 20), away from the
                // borders between colours.
                const unsigned char* p =
                    reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * (4 * 24 + third * 8 + 4);
                if (k.encoding == BMcoWHITEBLACK)
                {
                    // Greys may differ by 2 after rendering; the pure colours below must match
                    // exactly.
                    EXPECT_NEAR(p[0], third * 127, 2) << third;
                    continue;
                }
                const RGB8Color& c = third == 0 ? red : third == 1 ? green : blue;
                EXPECT_EQ(p[0], c.rgb8Red) << third;
                EXPECT_EQ(p[1], c.rgb8Green) << third;
                EXPECT_EQ(p[2], c.rgb8Blue) << third;
            }
        }
}
