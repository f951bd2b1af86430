// Round trips and refusals of the JPEG, BMP/DIB/ICO and GIF codecs.
#include "appUtil/sioMemory.h"
#include "bitmap/bmbmp.h"
#include "bitmap/bmgif.h"
#include "bitmap/bmjpeg.h"
#include "bmTestUtil.h"

#include <cmath>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{
// Needs three bytes a pixel. Red follows the column and green the row in steps of 4, which fits a
// byte up to 64 pixels a side (4 * 63 = 252). The smooth change keeps the loss of JPEG small, and
// a swapped row, column or channel still shows.
void fillGradient(TestBitmap& t)
{
    for (uint32_t y = 0; y < t.bd.bdPixelsHigh; y++)
        for (uint32_t x = 0; x < t.bd.bdPixelsWide; x++)
        {
            unsigned char* p = t.row(y) + 3 * x;
            p[0] = static_cast<unsigned char>(4 * x);
            p[1] = static_cast<unsigned char>(4 * y);
            p[2] = 128;
        }
}

// Runs a stream reader over bytes held in memory and leaves layout and pixels in the caller's
// bitmap. The reader's result is handed on as it is, since success differs: the tests expect 0
// from the JPEG and GIF readers but a positive value from the DIB reader.
int readMemory(int (*reader)(BitmapLayout*, unsigned char**, SioInputStream*), const std::string& bytes,
               TestBitmap& out)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    memoryBufferSet(&mb, reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    SioInputStream* sis = sioMemoryInputCreate(&mb);
    int r = reader(&out.bd, &out.buffer, sis);
    // The stream works on the memory buffer, so it is closed before the buffer is released.
    sioInputClose(sis);
    memoryBufferClean(&mb);
    return r;
}

// Counterpart of readMemory: collects what a stream writer puts out. A caller that wants the
// writer's own result passes a pointer for it; otherwise the result is dropped.
std::string writeMemory(int (*writer)(const BitmapLayout*, const unsigned char*, SioOutputStream*),
                        const TestBitmap& t, int* result = nullptr)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    SioOutputStream* sos = sioMemoryOutputCreate(&mb);
    int r = writer(&t.bd, t.buffer, sos);
    sioOutputClose(sos);
    if (result)
        *result = r;
    // The length is given because the data holds zero bytes, and the copy is made before the
    // memory buffer is released.
    std::string s(reinterpret_cast<char*>(mb.mbBytes), mb.mbSize);
    memoryBufferClean(&mb);
    return s;
}
} // namespace

TEST(Jpeg, RoundTripKeepsPixelsAndDensity)
{
    TestBitmap t;
    t.make(48, 32, BMcoRGB);
    fillGradient(t);
    t.bd.bdUnit = BMunitM;
    // 3780 per metre is 37.8 per centimetre. The file holds whole numbers, so it becomes 38 and
    // reads back as 3800.
    t.bd.bdXResolution = t.bd.bdYResolution = 3780;
    std::string file = tempPath("round.jpg");
    ASSERT_EQ(0, bmJpegWriteFile(file.c_str(), t.buffer, &t.bd, 1));
    std::string bytes = readFile(file);
    // JFIF density: unit 2 (per centimetre), 38 x 38.
    ASSERT_GT(bytes.size(), 20u);
    // The density unit follows the SOI marker (2 bytes), the APP0 marker (2), its length (2), the
    // JFIF name with its zero (5) and the version (2), which makes offset 13. The horizontal
    // density is the big-endian pair at 14 and 15.
    EXPECT_EQ(2, bytes[13]);
    EXPECT_EQ(38, bytes[15]);

    TestBitmap back;
    int type = 0;
    ASSERT_EQ(0, bmJpegReadFile(file.c_str(), &back.buffer, &back.bd, &type));
    EXPECT_EQ(1, type);
    EXPECT_EQ(48u, back.bd.bdPixelsWide);
    EXPECT_EQ(BMcoRGB, back.bd.bdColorEncoding);
    EXPECT_EQ(BMunitM, back.bd.bdUnit);
    EXPECT_EQ(3800, back.bd.bdXResolution);
    // JPEG is lossy, so the mean difference per byte is compared and not the bytes themselves.
    double error = 0;
    for (uint32_t i = 0; i < t.bd.bdBufferLength; i++)
        error += std::abs(t.buffer[i] - back.buffer[i]);
    EXPECT_LT(error / t.bd.bdBufferLength, 4.0);
}

TEST(Jpeg, GreyPaletteAlphaAndRefusals)
{
    TestBitmap pal;
    pal.make(16, 4, BMcoRGB8PALETTE, 1, 2);
    pal.bd.bdRGB8Palette[0] = {0, 0, 0, 255};
    pal.bd.bdRGB8Palette[1] = {255, 0, 0, 255};
    // With every bit set, each one-bit pixel takes palette entry 1, the red one. JPEG has no
    // palettes, so the picture reads back as RGB, and the limits below leave room for its loss.
    memset(pal.buffer, 0xFF, pal.bd.bdBufferLength);
    int r = -1;
    std::string jpeg = writeMemory(bmJpegWriteStream, pal, &r);
    ASSERT_EQ(0, r);
    TestBitmap back;
    ASSERT_EQ(0, readMemory(bmJpegReadStream, jpeg, back));
    EXPECT_EQ(BMcoRGB, back.bd.bdColorEncoding);
    EXPECT_GT(back.buffer[0], 200);
    EXPECT_LT(back.buffer[1], 50);

    TestBitmap alpha;
    alpha.bd.bdHasAlpha = 1;
    alpha.make(8, 8, BMcoRGB);
    std::string jpegAlpha = writeMemory(bmJpegWriteStream, alpha, &r); // all transparent
    ASSERT_EQ(0, r);
    TestBitmap white;
    ASSERT_EQ(0, readMemory(bmJpegReadStream, jpegAlpha, white));
    // JPEG has no alpha channel either: transparent pixels are written as white.
    EXPECT_GT(white.buffer[0], 250);

    TestBitmap deep;
    deep.bd.bdBitsPerSample = 16;
    deep.bd.bdColorEncoding = BMcoRGB;
    // The check looks at the layout alone, so no pixels are made. Sixteen bits per sample are
    // refused.
    EXPECT_EQ(-1, bmJpegCanWrite(&deep.bd, 0));

    // The failing reads may write log lines to stderr; the capture keeps them out of the test
    // output until GetCapturedStderr ends it.
    CaptureStderr();
    TestBitmap none;
    EXPECT_EQ(-1, readMemory(bmJpegReadStream, "", none));
    EXPECT_EQ(nullptr, none.buffer);
    // The first four bytes are a proper start (SOI, APP0), so the reader has to fail on what comes
    // after them.
    EXPECT_EQ(-1, readMemory(bmJpegReadStream, "\xFF\xD8\xFF\xE0garbage", none));
    // A stream that ends inside the data keeps what was decoded.
    TestBitmap big;
    big.make(64, 64, BMcoRGB);
    fillGradient(big);
    std::string whole = writeMemory(bmJpegWriteStream, big, &r);
    TestBitmap cut;
    EXPECT_EQ(0, readMemory(bmJpegReadStream, whole.substr(0, whole.size() - 100), cut));
    EXPECT_EQ(64u, cut.bd.bdPixelsHigh);
    GetCapturedStderr();
}

// Rows streamed one at a time give the same bytes as the whole frame, both
// ways, and a side that stops the stream fails it.
TEST(Jpeg, RowsStreamedMatchTheWholeFrame)
{
    TestBitmap t;
    t.make(40, 24, BMcoRGB);
    fillGradient(t);
    const std::string whole = writeMemory(bmJpegWriteStream, t);

    // The row callbacks get their state through a void pointer, because a lambda that captures
    // nothing is what converts to a plain function pointer. With stopAt at -1 no row matches, and
    // the whole picture is supplied.
    struct Source
    {
        TestBitmap* t;
        int stopAt;
    } source{&t, -1};
    auto produce = [](void* through, int y) -> const unsigned char*
    {
        Source* s = static_cast<Source*>(through);
        return y == s->stopAt ? nullptr : s->t->row(static_cast<uint32_t>(y));
    };
    // Uses source as it stands at the time of the call, so setting stopAt between two calls
    // changes what the second one does.
    auto encode = [&](std::string& bytes)
    {
        MemoryBuffer mb;
        memoryBufferInit(&mb);
        SioOutputStream* sos = sioMemoryOutputCreate(&mb);
        const int r = bmJpegWriteRows(&t.bd, produce, &source, sos);
        sioOutputClose(sos);
        bytes.assign(reinterpret_cast<char*>(mb.mbBytes), mb.mbSize);
        memoryBufferClean(&mb);
        return r;
    };
    std::string streamed;
    ASSERT_EQ(0, encode(streamed));
    EXPECT_EQ(whole, streamed);
    // Row 10 comes back as a null pointer, and the writer must report that as a failure.
    source.stopAt = 10;
    EXPECT_EQ(-1, encode(streamed));

    TestBitmap frame;
    ASSERT_EQ(0, readMemory(bmJpegReadStream, whole, frame));
    struct Sink
    {
        std::string pixels;
        int rows = 0;
        int stopAt = -1;
    };
    // Accepts a row if it is the next one expected, counting from 0, so a skipped, repeated or
    // misplaced row stops the decoding just as stopAt does.
    auto consume = [](void* through, const BitmapLayout* bd, int y, const unsigned char* row)
    {
        Sink* s = static_cast<Sink*>(through);
        if (y != s->rows || y == s->stopAt)
            return -1;
        s->rows++;
        s->pixels.append(reinterpret_cast<const char*>(row), bd->bdBytesPerRow);
        return 0;
    };
    auto decode = [&](Sink& sink, BitmapLayout& bd)
    {
        MemoryBuffer mb;
        memoryBufferInit(&mb);
        memoryBufferSet(&mb, reinterpret_cast<const unsigned char*>(whole.data()),
                        static_cast<int>(whole.size()));
        SioInputStream* sis = sioMemoryInputCreate(&mb);
        const int r = bmJpegReadRows(&bd, sis, consume, &sink);
        sioInputClose(sis);
        memoryBufferClean(&mb);
        return r;
    };
    Sink all;
    BitmapLayout bd;
    bmLayoutInit(&bd);
    ASSERT_EQ(0, decode(all, bd));
    EXPECT_EQ(24, all.rows);
    EXPECT_EQ(frame.bd.bdPixelsWide, bd.bdPixelsWide);
    // The rows joined end to end equal the frame's buffer, which also shows that their order is
    // top to bottom as in the frame.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(frame.buffer), frame.bd.bdBufferLength),
              all.pixels);
    bmLayoutClean(&bd);
    // The sink takes rows 0 to 4 and refuses row 5. The layout is cleaned and set up again between
    // the two decodes, so that nothing of the first is left in it.
    Sink stopped;
    stopped.stopAt = 5;
    bmLayoutInit(&bd);
    EXPECT_EQ(-1, decode(stopped, bd));
    bmLayoutClean(&bd);
}

TEST(Bmp, TwentyFourBitRoundTrip)
{
    TestBitmap t;
    t.make(5, 3, BMcoRGB);
    fillGradient(t);
    std::string file = tempPath("rgb.bmp");
    // The last argument is the private format. Here it is 40, the size of the info header, and the
    // reader reports the same number as the type.
    ASSERT_EQ(0, bmWriteBmpFile(file.c_str(), t.buffer, &t.bd, 40));
    std::string bytes = readFile(file);
    // 14 bytes of file header, 40 of info header and 3 rows of 16 bytes make 102.
    EXPECT_EQ(14u + 40 + 3 * 16, bytes.size()); // rows of 15 bytes padded to 16
    EXPECT_EQ('B', bytes[0]);
    TestBitmap back;
    int type = 0;
    ASSERT_EQ(0, bmReadBmpFile(file.c_str(), &back.buffer, &back.bd, &type));
    EXPECT_EQ(40, type);
    EXPECT_EQ(BMcoRGB, back.bd.bdColorEncoding);
    EXPECT_EQ(BMunitM, back.bd.bdUnit);
    // The format is lossless, so the bytes must match exactly, with the row padding gone again.
    EXPECT_EQ(0, memcmp(t.buffer, back.buffer, t.bd.bdBufferLength));
}

// A palette picture with a transparent colour (as a GIF reads: an index and
// an alpha byte a pixel) has no transparency in a device-independent bitmap:
// it is written with 8 bits a pixel, the transparent pixels white: the
// palette's own white, else one added to it, else (a full palette of 256
// colours) the lightest one.
TEST(Bmp, TransparentPalettePixelsAreWrittenWhite)
{
    // With three colours and no white, a fourth is added. With white at entry 2 the count stays 3.
    // With 256 there is no room for another, and the transparent pixels take the grey of 250.
    struct Case
    {
        int colors;
        bool ownWhite; // entry 2 white
        int written;   // colours in the written palette
        int shown;     // the red of the transparent pixels
    } cases[] = {{3, false, 4, 255}, {3, true, 3, 255}, {256, false, 256, 250}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.colors) + (c.ownWhite ? " with white" : ""));
        TestBitmap t;
        t.make(4, 2, BMcoRGB8PALETTE, 16, c.colors);
        t.bd.bdHasAlpha = 1;
        // Red stays below 200, so the grey put in the last entry below is the lightest colour
        // unless white is set as well.
        for (int i = 0; i < c.colors; i++)
            t.bd.bdRGB8Palette[i] = {static_cast<unsigned char>(i % 200), 0, 0, 255};
        t.bd.bdRGB8Palette[c.colors - 1] = {250, 250, 250, 255};
        // With three colours, entry 2 is also the last entry, so this replaces the grey just set.
        if (c.ownWhite)
            t.bd.bdRGB8Palette[2] = {255, 255, 255, 255};
        for (uint32_t y = 0; y < 2; y++)
            for (uint32_t x = 0; x < 4; x++)
            {
                // Column 1 has index 0 and the others index 1. The transparent column shares its
                // index with opaque ones, so its white can come from the alpha byte alone.
                t.row(y)[2 * x] = static_cast<unsigned char>(x == 1 ? 0 : 1);
                t.row(y)[2 * x + 1] = x == 3 ? 0 : 255; // the last column transparent
            }
        std::string file = tempPath("transparent.bmp");
        ASSERT_EQ(0, bmWriteBmpFile(file.c_str(), t.buffer, &t.bd, 40));
        TestBitmap back;
        int type = 0;
        ASSERT_EQ(0, bmReadBmpFile(file.c_str(), &back.buffer, &back.bd, &type));
        ASSERT_EQ(BMcoRGB8PALETTE, back.bd.bdColorEncoding);
        // The alpha byte is gone: a pixel is one index byte again, which is why the checks below
        // use the column as the offset.
        EXPECT_EQ(8, back.bd.bdBitsPerPixel);
        EXPECT_EQ(0, back.bd.bdHasAlpha);
        EXPECT_EQ(c.written, back.bd.bdColorCount);
        for (uint32_t y = 0; y < 2; y++)
        {
            const RGB8Color* p = back.bd.bdRGB8Palette;
            EXPECT_EQ(1, p[back.row(y)[0]].rgb8Red);
            EXPECT_EQ(0, p[back.row(y)[1]].rgb8Red);
            const RGB8Color& shown = p[back.row(y)[3]];
            EXPECT_EQ(c.shown, shown.rgb8Red);
            // Equal red and blue tell white or grey from the reds of the palette.
            EXPECT_EQ(shown.rgb8Red, shown.rgb8Blue);
        }
    }
}

TEST(Bmp, PaletteAndSqueeze)
{
    TestBitmap t;
    t.make(7, 3, BMcoRGB8PALETTE, 8, 3);
    t.bd.bdRGB8Palette[0] = {1, 2, 3, 255};
    t.bd.bdRGB8Palette[1] = {200, 100, 50, 255};
    t.bd.bdRGB8Palette[2] = {9, 9, 9, 255};
    for (uint32_t i = 0; i < t.bd.bdBufferLength; i++)
        t.buffer[i] = i % 3;
    std::string file = tempPath("pal.bmp");
    ASSERT_EQ(0, bmWriteBmpFile(file.c_str(), t.buffer, &t.bd, 40));
    TestBitmap back;
    int type;
    ASSERT_EQ(0, bmReadBmpFile(file.c_str(), &back.buffer, &back.bd, &type));
    EXPECT_EQ(BMcoRGB8PALETTE, back.bd.bdColorEncoding);
    // The count comes back as 3, not as the 256 that eight bits could address.
    EXPECT_EQ(3, back.bd.bdColorCount);
    EXPECT_EQ(200, back.bd.bdRGB8Palette[1].rgb8Red);
    EXPECT_EQ(0, memcmp(t.buffer, back.buffer, t.bd.bdBufferLength));

    TestBitmap bw;
    // Index 0 is white and 1 black, the same meaning the bits have in a black-white picture. So
    // the reader can drop the palette and keep the bits as they are: 0xF0 stays 0xF0.
    bw.make(9, 2, BMcoRGB8PALETTE, 1, 2);
    bw.bd.bdRGB8Palette[0] = {255, 255, 255, 255};
    bw.bd.bdRGB8Palette[1] = {0, 0, 0, 255};
    bw.buffer[0] = 0xF0;
    std::string bwFile = tempPath("bw.bmp");
    ASSERT_EQ(0, bmWriteBmpFile(bwFile.c_str(), bw.buffer, &bw.bd, 40));
    TestBitmap grey;
    ASSERT_EQ(0, bmReadBmpFile(bwFile.c_str(), &grey.buffer, &grey.bd, &type));
    EXPECT_EQ(BMcoBLACKWHITE, grey.bd.bdColorEncoding);
    EXPECT_EQ(nullptr, grey.bd.bdRGB8Palette);
    EXPECT_EQ(0xF0, grey.buffer[0]);
}

TEST(Bmp, RunLengthRows)
{
    // A pair of count and value is a run. A zero count starts a code: 00 00 ends the row, 00 01
    // ends the picture, and 00 n with n of 3 or more starts a literal of n pixels, padded to an
    // even length. Two differing pixels therefore have to be written as runs of one.
    struct Case
    {
        const char* name;
        int bitsPerPixel;
        // The 300 equal pixels exceed the largest count of 255 and split into 255 (ff) and 45
        // (2d).
        std::vector<int> pixels;
        // Given with a length, because the codes contain zero bytes. In the four-bit cases the
        // value byte holds two alternating pixels: 06 12 stands for 1 2 1 2 1 2.
        std::string rows;
    } cases[] = {
        {"runs and a literal", 8, {5, 5, 5, 1, 2, 3, 4, 4},
         std::string("\x03\x05\x00\x03\x01\x02\x03\x00\x02\x04\x00\x00\x00\x01", 14)},
        {"short literal as runs", 8, {1, 2}, std::string("\x01\x01\x01\x02\x00\x00\x00\x01", 8)},
        {"long run", 8, std::vector<int>(300, 9),
         std::string("\xff\x09\x2d\x09\x00\x00\x00\x01", 8)},
        {"four-bit run", 4, {1, 2, 1, 2, 1, 2}, std::string("\x06\x12\x00\x00\x00\x01", 6)},
        {"four-bit run and pair", 4, {3, 3, 3, 3, 3, 1},
         std::string("\x04\x33\x02\x31\x00\x00\x00\x01", 8)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestBitmap t;
        t.make(static_cast<uint32_t>(c.pixels.size()), 1, BMcoRGB8PALETTE, c.bitsPerPixel,
               1 << c.bitsPerPixel);
        for (size_t x = 0; x < c.pixels.size(); x++)
        {
            // A four-bit byte holds two pixels, the left one in the high half.
            if (c.bitsPerPixel == 8)
                t.buffer[x] = static_cast<unsigned char>(c.pixels[x]);
            else
                t.buffer[x / 2] |= static_cast<unsigned char>(c.pixels[x] << (x % 2 ? 0 : 4));
        }
        int r = -1;
        std::string dib = writeMemory(bmWriteDibStream, t, &r);
        // The DIB stream writer returns a positive value on success, unlike the JPEG and GIF
        // writers.
        ASSERT_LT(0, r);
        // The rows follow the 40-byte header and four bytes per palette entry: offset 1064 with
        // 256 colours, 104 with 16.
        size_t rowsAt = 40 + 4 * (1u << c.bitsPerPixel);
        EXPECT_EQ(c.rows, dib.substr(rowsAt, c.rows.size()));
        TestBitmap back;
        ASSERT_LT(0, readMemory(bmReadDibStream, dib, back));
        EXPECT_EQ(0, memcmp(t.buffer, back.buffer, t.bd.bdBufferLength));
    }
}

TEST(Bmp, RleAndHostileHeaders)
{
    // An RLE8 BMP: 4 x 2, row 0 (bottom) a run of 4 twos, row 1 a literal 1 2 3 then skip.
    std::string dib;
    // Appends a number in little-endian order, as the header fields are stored.
    auto u32 = [&dib](uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            dib += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&dib](unsigned v)
    {
        dib += static_cast<char>(v & 0xff);
        dib += static_cast<char>(v >> 8);
    };
    // In order: header size, width, height, planes, bits per pixel, compression (1 is RLE8), image
    // size, two resolutions, colours used and colours important.
    u32(40); u32(4); u32(2); u16(1); u16(8); u32(1); u32(0); u32(0); u32(0); u32(4); u32(4);
    for (int i = 0; i < 4; i++)
        u32(0x00010101u * i);
    dib += std::string("\x04\x02\x00\x00\x00\x03\x01\x02\x03\x00\x00\x00\x00\x01", 14);
    TestBitmap rle;
    ASSERT_LT(0, readMemory(bmReadDibStream, dib, rle));
    // The file starts with the bottom row and the buffer with the top one, so the literal comes
    // first. Its fourth pixel is not covered by the data and reads as 0.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 0, 2, 2, 2, 2}), std::vector<int>(rle.buffer, rle.buffer + 8));

    // The huge case needs 65500 * 65500 * 3 bytes, about 12.9 thousand million, which does not fit
    // in 32 bits.
    struct
    {
        const char* name;
        long wide, high;
        int bits;
    } hostile[] = {{"huge", 65500, 65500, 24}, {"negative width", -5, 5, 24},
                   {"zero height", 5, 0, 8}, {"odd depth", 5, 5, 7}};
    for (const auto& h : hostile)
    {
        SCOPED_TRACE(h.name);
        dib.clear();
        // The cast keeps the two's complement bits, so -5 is stored as 0xfffffffb.
        u32(40); u32(static_cast<uint32_t>(h.wide)); u32(static_cast<uint32_t>(h.high)); u16(1);
        u16(h.bits); u32(0); u32(0); u32(0); u32(0); u32(0); u32(0);
        TestBitmap bad;
        CaptureStderr();
        EXPECT_EQ(-1, readMemory(bmReadDibStream, dib, bad));
        GetCapturedStderr();
        EXPECT_EQ(nullptr, bad.buffer);
    }
}

TEST(Ddb, EightBitValuesTakeTheColoursOfA256ColourDisplay)
{
    // One row: fixed colours at both ends, the colour cube and the greys.
    const unsigned char row[6] = {0x07, 0x09, 0x28, 0x2F, 0xE5, 0xF9};
    const unsigned char want[6][3] = {{192, 192, 192}, {166, 202, 240}, {0, 255, 0},
                                      {51, 0, 51}, {48, 48, 48}, {255, 0, 0}};
    BitmapLayout bd;
    unsigned char* buffer = nullptr;
    ASSERT_EQ(bmReadDdbBytes(&bd, &buffer, row, 6, 6, 1, 6, 8, 1), 0);
    // The result has three bytes a pixel, the colours themselves and not indices.
    for (int x = 0; x < 6; x++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(buffer[3 * x + c], want[x][c]) << x << " " << c;
    // The pixel buffer is separate from the layout, and the caller frees both.
    free(buffer);
    bmLayoutClean(&bd);
}

TEST(Gif, RoundTripsPaletteAndTransparency)
{
    TestBitmap t;
    t.make(13, 7, BMcoRGB8PALETTE, 8, 5);
    for (int i = 0; i < 5; i++)
        t.bd.bdRGB8Palette[i] = {static_cast<unsigned char>(50 * i), 10, 20, 255};
    // Gives 0, 2, 4, 1, 3 over and over: all five indices occur and no two neighbours are equal.
    for (uint32_t i = 0; i < t.bd.bdBufferLength; i++)
        t.buffer[i] = (i * 7) % 5;
    int r = -1;
    std::string gif = writeMemory(bmWriteGifStream, t, &r);
    ASSERT_EQ(0, r);
    EXPECT_EQ("GIF87a", gif.substr(0, 6));
    TestBitmap back;
    ASSERT_EQ(0, readMemory(bmReadGifStream, gif, back));
    EXPECT_EQ(13u, back.bd.bdPixelsWide);
    // A GIF colour table has a power of two entries, so five colours take a table of eight; the
    // reader must still report five.
    EXPECT_EQ(5, back.bd.bdColorCount);
    EXPECT_EQ(0, memcmp(t.buffer, back.buffer, t.bd.bdBufferLength));
    EXPECT_EQ(150, back.bd.bdRGB8Palette[3].rgb8Red);

    // Entry 2 transparent: 16 bits per pixel with alpha on reading.
    t.bd.bdRGB8Palette[2].rgb8Alpha = 0;
    // Transparency needs a graphic control extension, which came with version 89a, so the
    // signature changes.
    gif = writeMemory(bmWriteGifStream, t, &r);
    EXPECT_EQ("GIF89a", gif.substr(0, 6));
    TestBitmap alpha;
    ASSERT_EQ(0, readMemory(bmReadGifStream, gif, alpha));
    EXPECT_EQ(16, alpha.bd.bdBitsPerPixel);
    EXPECT_EQ(0, alpha.bd.bdRGB8Palette[2].rgb8Alpha);
    // Pixel 1 has index 7 % 5 = 2, the transparent entry. With two bytes a pixel its index is at
    // offset 2 and its alpha, 0, at offset 3.
    EXPECT_EQ(t.buffer[1], alpha.buffer[2]);
    EXPECT_EQ(t.buffer[1] == 2 ? 0 : 255, alpha.buffer[3]);

    TestBitmap three;
    three.make(4, 1, BMcoRGB8PALETTE, 8, 3);
    gif = writeMemory(bmWriteGifStream, three, &r);
    ASSERT_EQ(0, r);
    // The mask keeps the flag for a global table and the size field, which holds the number of
    // bits less one: 1 means 2 bits, so 4 entries.
    EXPECT_EQ(0x81, static_cast<unsigned char>(gif[10]) & 0x87); // a 2-bit table
    // The table starts after 6 bytes of signature and 7 of screen descriptor; three entries of 3
    // bytes come before the fourth.
    EXPECT_EQ("\xff\xff\xff", gif.substr(13 + 9, 3));         // its 4th entry white

    TestBitmap rgb;
    rgb.make(2, 2, BMcoRGB);
    EXPECT_EQ(-1, bmGifCanWrite(&rgb.bd, 0));
}

TEST(Gif, MalformedFilesFail)
{
    TestBitmap t;
    t.make(3, 3, BMcoRGB8PALETTE, 8, 4);
    int r;
    std::string gif = writeMemory(bmWriteGifStream, t, &r);
    // The picture has four colours, so header and table take 13 + 12 bytes; the second case keeps
    // just these and adds the end mark. The third case loses the end mark and the last bytes of
    // the image data.
    struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {{"signature 88a", "GIF88a" + gif.substr(6)},
                 {"no image before the end", gif.substr(0, 13 + 12) + ";"},
                 {"cut in the image", gif.substr(0, gif.size() - 4)},
                 {"empty", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestBitmap bad;
        CaptureStderr();
        EXPECT_EQ(-1, readMemory(bmReadGifStream, c.bytes, bad));
        GetCapturedStderr();
        // A failed read must leave no buffer behind, also when it fails after the image has begun.
        EXPECT_EQ(nullptr, bad.buffer);
    }
}

TEST(Icon, WriteReadWithTransparency)
{
    // 16 colours with alpha: 4-bit index in the high nibble, alpha in the low one.
    TestBitmap t;
    t.bd.bdHasAlpha = 1;
    t.make(16, 16, BMcoRGB8PALETTE, 8, 16);
    for (int i = 0; i < 16; i++)
        t.bd.bdRGB8Palette[i] = {static_cast<unsigned char>(15 * i), 0, 0, 255};
    // Every third pixel is transparent, beginning with the first: the bytes start 0x00, 0x1f,
    // 0x2f, 0x30.
    for (uint32_t i = 0; i < t.bd.bdBufferLength; i++)
        t.buffer[i] = static_cast<unsigned char>(((i % 16) << 4) | (i % 3 ? 15 : 0));
    std::string file = tempPath("t.ico");
    ASSERT_EQ(0, bmWriteIcoFile(file.c_str(), t.buffer, &t.bd, 40));
    TestBitmap back;
    int type = 0;
    ASSERT_EQ(0, bmReadIcoFile(file.c_str(), &back.buffer, &back.bd, &type));
    EXPECT_EQ(8, back.bd.bdBitsPerPixel);
    EXPECT_EQ(1, back.bd.bdHasAlpha);
    // Transparent pixels must keep their index too, since whole bytes are compared. ASSERT stops
    // at the first difference instead of reporting hundreds.
    for (uint32_t i = 0; i < t.bd.bdBufferLength; i++)
        ASSERT_EQ(t.buffer[i], back.buffer[i]) << i;

    // Without alpha every pixel stays opaque.
    TestBitmap opaque;
    opaque.make(32, 32, BMcoRGB8PALETTE, 4, 16);
    // Each byte holds two four-bit pixels, 1 and 2. On reading, a pixel gets a byte of its own
    // with full alpha in the low half, hence 0x1F and 0x2F.
    memset(opaque.buffer, 0x12, opaque.bd.bdBufferLength);
    ASSERT_EQ(0, bmWriteIcoFile(file.c_str(), opaque.buffer, &opaque.bd, 40));
    TestBitmap read;
    ASSERT_EQ(0, bmReadIcoFile(file.c_str(), &read.buffer, &read.bd, &type));
    EXPECT_EQ(0x1F, read.buffer[0]);
    EXPECT_EQ(0x2F, read.buffer[1]);
    TestBitmap odd;
    odd.make(20, 16, BMcoRGB8PALETTE, 4, 16);
    // A picture of 20 x 16 is refused, while the 16 x 16 and 32 x 32 ones above are written.
    EXPECT_EQ(-1, bmIcoCanWrite(&odd.bd, 40));
}
