// PCX, PNM, WAP and X bitmaps, the metafile wrapper and reading by extension.
#include "appUtil/sioMemory.h"
#include "bitmap/bmformats.h"
#include "bitmap/bmio.h"
#include "bmTestUtil.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{
int readAs(const std::string& name, const std::string& bytes, TestBitmap& out, int* fileType)
{
    std::string file = tempPath(name);
    writeFile(file, bytes);
    CaptureStderr();
    int r = bmReadFileByExtension(file.c_str(), &out.buffer, &out.bd, fileType);
    GetCapturedStderr();
    return r;
}

std::string pcxHeader(int bits, int wide, int high, int bytesLine)
{
    std::string h(128, '\0');
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = static_cast<char>(bits);
    h[8] = static_cast<char>(wide - 1);
    h[10] = static_cast<char>(high - 1);
    h[65] = 1;
    h[66] = static_cast<char>(bytesLine);
    return h;
}
} // namespace

TEST(Pnm, TextAndRawVariants)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        int type;
        int encoding;
        std::vector<int> pixels;
    } cases[] = {
        {"t.pbm", "P1\n3 1\n1 0 1\n", 1, BMcoBLACKWHITE, {0xA0}},
        {"t.pgm", "P2\n2 1\n# comment\n15\n15 7\n", 2, BMcoWHITEBLACK, {255, 119}},
        {"t2.pgm", "P2 2\n# between width and height\n1 15 15 7\n", 2, BMcoWHITEBLACK, {255, 119}},
        {"t.ppm", "P3 1 1 255 1 2 3", 3, BMcoRGB, {1, 2, 3}},
        {"r.pbm", std::string("P4 9 1\n\xff\x80", 9), 4, BMcoBLACKWHITE, {0xff, 0x80}},
        {"r.pgm", "P5 2 1 65535\nab", 5, BMcoWHITEBLACK, {'a', 'b'}},
        {"r.ppm", "P6 1 1 255\nxyz", 6, BMcoRGB, {'x', 'y', 'z'}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestBitmap t;
        int fileType = -1;
        ASSERT_EQ(0, readAs(c.name, c.bytes, t, &fileType));
        EXPECT_EQ(c.type, bitmapFileTypeTable[fileType].bftPrivateType);
        EXPECT_EQ(c.encoding, t.bd.bdColorEncoding);
        EXPECT_EQ(c.pixels, std::vector<int>(t.buffer, t.buffer + c.pixels.size()));
    }
    struct
    {
        const char* name;
        std::string bytes;
    } bad[] = {{"a.pgm", "P2 2 1 0 1 1"},   {"b.ppm", "P7 1 1 255 abc"}, {"c.pbm", "P1 3 1 1 x"},
               {"d.pgm", "P5 65500 65500 255\n"}, {"e.ppm", "P6 4 4 255\nshort"},
               {"f.pgm", "P2 1 1\n# unterminated"}};
    for (const auto& b : bad)
    {
        SCOPED_TRACE(b.name);
        TestBitmap t;
        int fileType;
        EXPECT_EQ(-1, readAs(b.name, b.bytes, t, &fileType));
        EXPECT_EQ(nullptr, t.buffer);
    }
}

TEST(Pcx, RunsAcrossLinesAndPalette)
{
    // 1-bit, 9 x 2, lines of 2 bytes: a run of three 0xAA crosses into line 2.
    std::string one = pcxHeader(1, 9, 2, 2) + std::string("\x55\xC3\xAA", 3);
    TestBitmap t;
    int fileType;
    ASSERT_EQ(0, readAs("one.pcx", one, t, &fileType));
    EXPECT_EQ(21, fileType);
    EXPECT_EQ(BMcoWHITEBLACK, t.bd.bdColorEncoding);
    EXPECT_EQ((std::vector<int>{0x55, 0xAA, 0xAA, 0xAA}), std::vector<int>(t.buffer, t.buffer + 4));

    // 8-bit, 3 x 1, line of 4 bytes (one dropped), then the 769-byte palette.
    std::string eight = pcxHeader(8, 3, 1, 4) + std::string("\x01\x02\xC2\x05", 4);
    eight += '\x0c';
    for (int i = 0; i < 256; i++)
        eight += std::string{static_cast<char>(i), 0, static_cast<char>(255 - i)};
    TestBitmap e;
    ASSERT_EQ(0, readAs("eight.pcx", eight, e, &fileType));
    EXPECT_EQ(BMcoRGB8PALETTE, e.bd.bdColorEncoding);
    EXPECT_EQ((std::vector<int>{1, 2, 5}), std::vector<int>(e.buffer, e.buffer + 3));
    EXPECT_EQ(253, e.bd.bdRGB8Palette[2].rgb8Blue);

    TestBitmap four;
    EXPECT_EQ(-1, readAs("four.pcx", pcxHeader(4, 3, 1, 2) + "ab", four, &fileType));
}

TEST(Wbmp, WriteReadAndHeaders)
{
    TestBitmap t;
    t.make(200, 2, BMcoWHITEBLACK, 1);
    for (uint32_t i = 0; i < t.bd.bdBufferLength; i++)
        t.buffer[i] = static_cast<unsigned char>(i * 37);
    std::string file = tempPath("w.wbmp");
    ASSERT_EQ(0, bmWriteWbmpFile(file.c_str(), t.buffer, &t.bd, 0));
    std::string bytes = readFile(file);
    EXPECT_EQ(std::string("\x00\x00\x81\x48\x02", 5), bytes.substr(0, 5));
    TestBitmap back;
    int fileType;
    ASSERT_EQ(0, readAs("back.wbmp", bytes, back, &fileType));
    EXPECT_EQ(0, memcmp(t.buffer, back.buffer, t.bd.bdBufferLength));
    TestBitmap ext;
    EXPECT_EQ(-1, readAs("ext.wbmp", std::string("\x00\x80\x01\x01\x00", 5), ext, &fileType));
}

TEST(Xbm, WriteReadAndShortValues)
{
    TestBitmap t;
    t.make(16, 2, BMcoBLACKWHITE, 1);
    const unsigned char bits[4] = {0x80, 0x01, 0xF0, 0x0F};
    memcpy(t.buffer, bits, 4);
    std::string file = tempPath("x.xbm");
    ASSERT_EQ(0, bmWriteXbmFile(file.c_str(), t.buffer, &t.bd, 11));
    EXPECT_EQ("#define IMAGE_width 16\n#define IMAGE_height 2\n"
              "static unsigned char IMAGE_bits[] = {\n   0x01, 0x80, 0x0f, 0xf0};\n",
              readFile(file));
    TestBitmap back;
    int fileType;
    ASSERT_EQ(0, readAs("back.xbm", readFile(file), back, &fileType));
    EXPECT_EQ(9, fileType);
    EXPECT_EQ(0, memcmp(bits, back.buffer, 4));

    TestBitmap shorts;
    ASSERT_EQ(0, readAs("s.xbm",
                        "#define s_width 8\n#define s_height 2\nstatic short s_bits[] = {\n"
                        " 0x0001, 0x0080 };\n",
                        shorts, &fileType));
    EXPECT_EQ(1u, shorts.bd.bdBytesPerRow);
    EXPECT_EQ((std::vector<int>{0x80, 0x01}), std::vector<int>(shorts.buffer, shorts.buffer + 2));
    TestBitmap none;
    EXPECT_EQ(-1, readAs("none.xbm", "#define a_width 8\n", none, &fileType));
}

TEST(WmfWrap, PlaceableHeaderAndRecords)
{
    TestBitmap t;
    t.make(96, 96, BMcoRGB8PALETTE, 4, 16);
    std::string file = tempPath("w.wmf");
    ASSERT_EQ(0, bmWriteWmfFile(file.c_str(), t.buffer, &t.bd, 0));
    std::string wmf = readFile(file);
    auto u16 = [&wmf](size_t o) { return static_cast<unsigned char>(wmf[o]) | (static_cast<unsigned char>(wmf[o + 1]) << 8); };
    EXPECT_EQ(0xCDD7, u16(0));
    EXPECT_EQ(1440, u16(10));
    EXPECT_EQ(1440, u16(12));
    EXPECT_EQ(0x52B1, u16(20));
    size_t dib = wmf.size() - 22 - 92;
    EXPECT_EQ(0u, dib % 2);
    EXPECT_EQ(2u, static_cast<unsigned char>(wmf[22 + 78 + 16])); // RLE4
    EXPECT_EQ((92 + dib) / 2, static_cast<size_t>(u16(22 + 6) | (u16(22 + 8) << 16)));
    EXPECT_EQ(0x0B41, u16(22 + 52 + 4));
}

TEST(ReadByExtension, RowsAndFileTypes)
{
    TestBitmap t;
    int fileType;
    EXPECT_EQ(-1, readAs("pic.JPG", "x", t, &fileType));
    EXPECT_EQ(-1, readAs("pic.png", "x", t, &fileType));
    EXPECT_EQ(-1, readAs("noextension", "x", t, &fileType));
}

TEST(ReadByExtension, FilesWrittenByImageMagick)
{
    // Small files made once with ImageMagick and checked in (also the fuzz seeds).
    struct
    {
        const char* name;
        uint32_t wide, high;
        int fileType;
    } cases[] = {{"dib_fuzz/small.bmp", 16, 12, 3},  {"dib_fuzz/rle.bmp", 16, 12, 3},
                 {"dib_fuzz/icon.ico", 16, 16, 10},  {"gif_fuzz/interlaced.gif", 16, 12, 4},
                 {"jpeg_fuzz/small.jpg", 16, 12, 1}, {"pcxpnm_fuzz/small.pcx", 16, 12, 21},
                 {"pcxpnm_fuzz/text.pgm", 8, 6, 23}, {"pcxpnm_fuzz/raw.ppm", 8, 6, 28},
                 {"pcxpnm_fuzz/small.wbmp", 16, 8, 29}, {"xbm_fuzz/small.xbm", 16, 8, 9}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string file = std::string(getenv("FOLIVO_TESTDATA")) + "/fuzz/" + c.name;
        TestBitmap t;
        int fileType = -1;
        CaptureStderr();
        int r = bmReadFileByExtension(file.c_str(), &t.buffer, &t.bd, &fileType);
        GetCapturedStderr();
        ASSERT_EQ(0, r);
        EXPECT_EQ(c.fileType, fileType);
        EXPECT_EQ(c.wide, t.bd.bdPixelsWide);
        EXPECT_EQ(c.high, t.bd.bdPixelsHigh);
    }
}
