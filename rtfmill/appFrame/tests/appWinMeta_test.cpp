/*
 * Exercises extraction of a single bitmap from a Windows metafile and rendering of a whole
 * metafile to pixels. Inputs are either built in memory, by wrapping a small palette bitmap with
 * the library's writer and then patching record bytes, or read from the test data folder. The
 * helpers feed these bytes through memory streams or buffers into a Picture, which owns the result
 * and releases it. For extraction the tests expect 0 when a bitmap came out, 1 when the metafile
 * was read but offers none, and -1 when the data is malformed.
 */
#include "appFrame/appWinMeta.h"
#include "appUtil/sioMemory.h"
#include "bitmap/bmformats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{
// Owns one result: the destructor releases the pixels with free(), so the buffer must be null or
// come from the malloc family. It is passed by reference throughout, since a copy would release
// the same buffer twice.
struct Picture
{
    BitmapLayout bd;
    unsigned char* buffer = nullptr;
    Picture() { bmLayoutInit(&bd); }
    ~Picture()
    {
        free(buffer);
        bmLayoutClean(&bd);
    }
};

// The explicit length matters because metafile bytes contain zeros, at which a plain C string
// would end.
std::string bytesOf(const MemoryBuffer& mb)
{
    return std::string(reinterpret_cast<const char*>(mb.mbBytes), mb.mbSize);
}

// Runs the stream version of the extraction and hands back its result code unchanged, so that
// tests can tell 1 from -1.
int extract(const std::string& wmf, Picture& out)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    memoryBufferSet(&mb, reinterpret_cast<const unsigned char*>(wmf.data()),
                    static_cast<int>(wmf.size()));
    SioInputStream* sis = sioMemoryInputCreate(&mb);
    // Cases that are meant to fail may log; capturing standard error and dropping the text keeps
    // those lines out of the test output.
    CaptureStderr();
    int r = wmfExtractBitmap(&out.bd, &out.buffer, sis);
    GetCapturedStderr();
    // The stream reads from mb, so it is closed before the buffer is cleaned.
    sioInputClose(sis);
    memoryBufferClean(&mb);
    return r;
}

// A palette bitmap wrapped as a metafile with the library's own writer.
std::string wrapped(unsigned char fill, uint32_t wide = 16, uint32_t high = 16)
{
    BitmapLayout bd;
    bmLayoutInit(&bd);
    bd.bdPixelsWide = wide;
    bd.bdPixelsHigh = high;
    bd.bdBitsPerSample = 8;
    // Four bits per pixel address exactly the 16 palette entries set up below.
    bd.bdBitsPerPixel = 4;
    bd.bdColorEncoding = BMcoRGB8PALETTE;
    bd.bdColorCount = 16;
    bd.bdUnit = BMunitPIXEL;
    bd.bdXResolution = bd.bdYResolution = 1;
    bd.bdRGB8Palette = static_cast<RGB8Color*>(calloc(16, sizeof(RGB8Color)));
    for (int i = 0; i < 16; i++)
        bd.bdRGB8Palette[i] = {static_cast<unsigned char>(16 * i), 0, 0, 255};
    bmCalculateSizes(&bd);
    std::vector<unsigned char> pixels(bd.bdBufferLength);
    // Each byte depends on the fill and its position, modulo 256, so a shifted or swapped buffer
    // shows up in a comparison, and bitmaps with different fills differ from their first byte on.
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = static_cast<unsigned char>(fill + i);
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    SioOutputStream* sos = sioMemoryOutputCreate(&mb);
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(0, bmWriteWmfStream(&bd, pixels.data(), sos));
    sioOutputClose(sos);
    std::string s = bytesOf(mb);
    memoryBufferClean(&mb);
    bmLayoutClean(&bd);
    return s;
}

// A file that can't be opened gives an empty string and no error, so callers that depend on the
// contents have to check for that.
std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string testdata(const char* name)
{
    return std::string(getenv("FOLIVO_TESTDATA")) + "/" + name;
}
} // namespace

TEST(WmfExtract, SingleBitmapComesBackUnchanged)
{
    std::string wmf = wrapped(3);
    Picture p;
    ASSERT_EQ(0, extract(wmf, p));
    EXPECT_EQ(16u, p.bd.bdPixelsWide);
    EXPECT_EQ(BMcoRGB8PALETTE, p.bd.bdColorEncoding);
    EXPECT_EQ(4, p.bd.bdBitsPerPixel);
    EXPECT_EQ(16, p.bd.bdColorCount);
    // Byte i was written as 3 + i modulo 256; the cast repeats that wrap for the expected value.
    for (uint32_t i = 0; i < p.bd.bdBufferLength; i++)
        ASSERT_EQ(static_cast<unsigned char>(3 + i), p.buffer[i]) << i;
}

TEST(WmfExtract, LaterBitmapWinsAndOriginsAreSkipped)
{
    // Two bitmap records: the body of a second metafile's record 5 spliced in.
    std::string a = wrapped(1), b = wrapped(7);
    // The four records in front have fixed sizes, so the bitmap record starts at byte 52 of any
    // metafile made by wrapped().
    size_t record5 = 18 + 6 + 8 + 10 + 10; // header, save, map mode, origin, extent
    // What remains after taking off the 52 bytes in front and the two closing records of 8 and 6
    // bytes is the bitmap record itself.
    size_t record5Size = a.size() - 18 - 6 - 8 - 10 - 10 - 8 - 6;
    // The order is a's start with its bitmap, then b's bitmap, then a's closing records. A first
    // pixel byte of 7 therefore proves that the second record won; the first would give 1.
    std::string two = a.substr(0, record5 + record5Size) + b.substr(record5, record5Size) +
                      a.substr(record5 + record5Size);
    Picture p;
    ASSERT_EQ(0, extract(two, p));
    EXPECT_EQ(7, p.buffer[0]);

    // A source origin of (1, 0) passes the record over: no bitmap is left.
    std::string offset = a;
    // Past the 6 bytes of record size and function come a 4-byte raster operation and three 16-bit
    // values: source height, width and y. The source x follows, low byte first, so writing 1 here
    // makes it 1.
    offset[record5 + 6 + 4 + 6] = 1; // source x
    Picture none;
    EXPECT_EQ(1, extract(offset, none));
    EXPECT_EQ(nullptr, none.buffer);
}

TEST(WmfExtract, FromBytesOnlyForAMetafileThatDrawsNothingElse)
{
    // The wanted code also settles the buffer: it must be set for 0 and stay null for 1 and -1.
    struct
    {
        const char* name;
        std::string bytes;
        int want;
    } cases[] = {
        {"one bitmap", wrapped(3), 0},
        // A placeable header in front is passed over.
        {"placeable header", std::string("\xD7\xCD\xC6\x9A", 4) + std::string(18, '\0') + wrapped(3), 0},
        // Its bitmap is only part of the drawing: the drawing is no single bitmap.
        {"drawing with a bitmap", readFile(testdata("drawing.wmf")), 1},
        {"empty", "", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Picture p;
        EXPECT_EQ(c.want, wmfExtractBitmapFromBytes(&p.bd, &p.buffer,
                                                    reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                                    static_cast<int>(c.bytes.size())));
        EXPECT_EQ(c.want == 0, p.buffer != nullptr);
    }
}

TEST(WmfExtract, DrawingOnlyAndMalformed)
{
    std::string drawing = readFile(testdata("drawing.wmf"));
    // Stops here if the test data is missing, as the malformed cases below are cut from this
    // drawing.
    ASSERT_FALSE(drawing.empty());
    Picture p;
    // Its one bitmap record matches its source size: that bitmap comes out.
    ASSERT_EQ(0, extract(drawing, p));
    // The same drawing gives 1 in the test of wmfExtractBitmapFromBytes: the stream version takes
    // a bitmap out of a larger drawing, the byte version refuses to.
    EXPECT_EQ(4u, p.bd.bdPixelsWide);
    // Drawing records only: no bitmap.
    const std::string polygonOnly(
        "\x01\x00\x09\x00\x00\x03\x16\x00\x00\x00\x00\x00\x0a\x00\x00\x00\x00\x00" // header
        "\x0a\x00\x00\x00\x24\x03\x03\x00"                                             // polygon, 3 points
        "\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00\x05\x00"
        "\x03\x00\x00\x00\x00\x00", // end
        44);
    // The header gives its sizes in 16-bit words: 22 words are the 44 bytes passed as length, made
    // up of an 18-byte header, a 20-byte polygon and a 6-byte end record.
    Picture drawingOnly;
    EXPECT_EQ(1, extract(polygonOnly, drawingOnly));
    // Each entry breaks the format in one way: no data at all, the last 30 bytes missing, a record
    // claiming 0x7fffffff words, and an end record claiming 4 words instead of 3. All must give -1
    // and leave the buffer null.
    struct
    {
        const char* name;
        std::string bytes;
    } bad[] = {{"empty", ""},
               {"cut", drawing.substr(0, drawing.size() - 30)},
               {"huge record", drawing.substr(0, 18) + std::string("\xff\xff\xff\x7f\x41\x0b", 6)},
               {"bad end size", drawing.substr(0, drawing.size() - 6) + std::string("\x04\0\0\0\0\0", 6)}};
    for (const auto& c : bad)
    {
        SCOPED_TRACE(c.name);
        Picture q;
        EXPECT_EQ(-1, extract(c.bytes, q));
        EXPECT_EQ(nullptr, q.buffer);
    }
}

namespace
{
// Reads a binary PPM with 8 bits per channel; the result is true only if the pixel data is exactly
// 3 bytes per pixel, such as 82944 bytes for 192 x 144.
bool parsePpm(const std::string& data, int* wide, int* high, std::string* rgb)
{
    std::istringstream in(data);
    std::string magic;
    int maxval;
    in >> magic >> *wide >> *high >> maxval;
    // Exactly one whitespace character separates the header from the pixels. Skipping more could
    // swallow pixel bytes that happen to look like blanks.
    in.get();
    *rgb = data.substr(static_cast<size_t>(in.tellg()));
    return magic == "P6" && maxval == 255 && static_cast<long>(rgb->size()) == 3L * *wide * *high;
}

// Feeds the renderer hexadecimal text, so each byte becomes two digits: 0xd7 turns into "d7". The
// picture size is in twips and the scales are in percent.
int render(const std::string& wmf, Picture& p, int twipsWide, int twipsHigh, int xScale = 100,
           int yScale = 100)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type keeps c >> 4 within 0 to 15; a negative char would index before the
    // digits.
    for (unsigned char c : wmf)
    {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    memoryBufferSet(&mb, reinterpret_cast<const unsigned char*>(hex.data()),
                    static_cast<int>(hex.size()));
    CaptureStderr();
    int r = appMetafileToBitmap(&p.bd, &p.buffer, &mb, twipsWide, twipsHigh, xScale, yScale);
    GetCapturedStderr();
    memoryBufferClean(&mb);
    return r;
}
} // namespace

TEST(WmfRender, MatchesTheReferenceRendering)
{
    std::string wmf = readFile(testdata("drawing.wmf"));
    Picture p;
    // 2880 x 2160 twips at 100 %: 192 x 144 pixels.
    ASSERT_EQ(0, render(wmf, p, 2880, 2160));
    // Fatal checks, because the loop below indexes both images as 192 x 144 pixels.
    ASSERT_EQ(192u, p.bd.bdPixelsWide);
    ASSERT_EQ(144u, p.bd.bdPixelsHigh);
    EXPECT_EQ(BMcoRGB, p.bd.bdColorEncoding);
    int w, h;
    std::string reference;
    ASSERT_TRUE(parsePpm(readFile(testdata("drawingReference.ppm")), &w, &h, &reference));
    ASSERT_EQ(192, w);
    ASSERT_EQ(144, h);
    // Edges, antialiasing, the font and the bitmap's smoothing differ between
    // renderers (the reference smooths stretched bitmaps and sizes text by its
    // cell); the shapes, their colours and places must agree.
    long differing = 0;
    for (long i = 0; i < 192L * 144; i++)
    {
        // A pixel is judged by its worst channel: it differs when red, green or blue is off by
        // more than 96. Both sides are unsigned bytes, as a signed 0xff would count as -1.
        int worst = 0;
        for (int s = 0; s < 3; s++)
            worst = std::max(worst, std::abs(p.buffer[3 * i + s] - static_cast<unsigned char>(reference[3 * i + s])));
        if (worst > 96)
            differing++;
    }
    // Fewer than 2764 of the 27648 pixels, a tenth, may differ.
    EXPECT_LT(differing, 192L * 144 * 10 / 100) << differing << " pixels differ";
    // With the variable set, the rendering is saved for viewing. The check above is not fatal, so
    // the image is written even when too many pixels differ.
    if (const char* out = getenv("FOLIVO_TEST_OUTPUT"))
    {
        std::ofstream ppm(std::string(out) + "/wmfRender.ppm", std::ios::binary);
        ppm << "P6\n192 144\n255\n";
        ppm.write(reinterpret_cast<const char*>(p.buffer), 192 * 144 * 3);
    }
    // The triangle's middle is blue, the ellipse's inside white, the checker green or cyan.
    auto at = [&p](int x, int y) { return p.buffer + 3 * (y * 192 + x); };
    // Rows follow each other without padding, three bytes per pixel in the order red, green, blue,
    // so index 2 is blue.
    EXPECT_EQ(255, at(70, 100)[2]);
    EXPECT_EQ(0, at(70, 100)[0]);
    EXPECT_EQ(255, at(145, 60)[0]);
    // Green and cyan both have a strong green channel, so this holds whichever checker square the
    // point falls in.
    EXPECT_GT(at(160, 125)[1], 190);
}

TEST(WmfRender, SizesAndFailures)
{
    std::string wmf = readFile(testdata("drawing.wmf"));
    Picture half;
    // Half of 2880 twips is 1440, one inch, which is 96 pixels; the height is 1440 twips unscaled
    // and gives 96 as well.
    ASSERT_EQ(0, render(wmf, half, 2880, 1440, 50, 100));
    EXPECT_EQ(96u, half.bd.bdPixelsWide);
    EXPECT_EQ(96u, half.bd.bdPixelsHigh);

    // Without a window extent nothing can be mapped: the picture fails.
    std::string noExtent = wmf.substr(0, 18 + 8 + 10) + wmf.substr(18 + 8 + 10 + 10);
    Picture none;
    EXPECT_EQ(-1, render(noExtent, none, 1440, 1440));
    EXPECT_EQ(nullptr, none.buffer);

    // A polygon whose count does not fit its record fails the play.
    std::string polygon = wmf;
    // The function number and the count of 3 points, both low byte first; the length is given
    // because the last byte is zero.
    size_t at = polygon.find(std::string("\x24\x03\x03\x00", 4));
    ASSERT_NE(std::string::npos, at);
    // Raises the count from 3 to 127, far more points than the record has room for.
    polygon[at + 2] = 0x7f;
    Picture bad;
    EXPECT_EQ(-1, render(polygon, bad, 1440, 1440));

    // A huge picture size is capped, not allocated.
    Picture big;
    // 3000000 twips would be 200000 pixels a side at 96 per inch.
    ASSERT_EQ(0, render(wmf, big, 3000000, 3000000));
    EXPECT_EQ(4096u, big.bd.bdPixelsWide);
    EXPECT_LE(big.bd.bdBufferLength, static_cast<uint32_t>(BM_MAX_BUFFER));
}
