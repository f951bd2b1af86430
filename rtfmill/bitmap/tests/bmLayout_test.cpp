#include "bmTestUtil.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(BitmapLayout, InitSizesAndTwips)
{
    BitmapLayout bd;
    bmLayoutInit(&bd);
    EXPECT_EQ(BMunitUNSET, bd.bdUnit);
    EXPECT_EQ(BMcoUNSET, bd.bdColorEncoding);
    bd.bdPixelsWide = 10;
    bd.bdPixelsHigh = 4;
    int w, h;
    CaptureStderr();
    bmSizeInTwips(&w, &h, &bd);
    EXPECT_NE("", GetCapturedStderr());
    EXPECT_EQ(200, w);

    struct
    {
        int unit, resolution, pixels, twips;
    } cases[] = {{BMunitINCH, 96, 100, 1500}, {BMunitM, 3780, 100, 1499},
                 {BMunitPOINT, 2, 100, 1000}, {BMunitPIXEL, 1, 100, 2000},
                 {BMunitINCH, 0, 100, 2000}};
    for (const auto& c : cases)
    {
        bd.bdUnit = static_cast<unsigned char>(c.unit);
        bd.bdXResolution = bd.bdYResolution = c.resolution;
        bd.bdPixelsWide = c.pixels;
        bmSizeInTwips(&w, &h, &bd);
        EXPECT_EQ(c.twips, w) << c.unit << " " << c.resolution;
    }

    bd.bdColorEncoding = BMcoRGB;
    bd.bdHasAlpha = 1;
    bd.bdBitsPerSample = 8;
    ASSERT_EQ(0, bmCalculateSizes(&bd));
    EXPECT_EQ(4, bd.bdSamplesPerPixel);
    EXPECT_EQ(32, bd.bdBitsPerPixel);
    bd.bdColorEncoding = BMcoRGB8PALETTE;
    bd.bdHasAlpha = 0;
    bd.bdBitsPerPixel = 1;
    bd.bdPixelsWide = 3;
    ASSERT_EQ(0, bmCalculateSizes(&bd));
    EXPECT_EQ(1, bd.bdBitsPerPixel);
    EXPECT_EQ(1u, bd.bdBytesPerRow);
}

TEST(BitmapLayout, HugeSizesRefusedBeforeAllocation)
{
    BitmapLayout bd;
    bmLayoutInit(&bd);
    bd.bdColorEncoding = BMcoRGB;
    bd.bdBitsPerSample = 8;
    struct
    {
        uint32_t w, h;
    } cases[] = {{65500, 65500}, {16385, 1}, {0, 10}, {16384, 16384}, {0xFFFFFFFFu, 2}};
    CaptureStderr();
    for (const auto& c : cases)
    {
        bd.bdPixelsWide = c.w;
        bd.bdPixelsHigh = c.h;
        EXPECT_EQ(-1, bmCalculateSizes(&bd)) << c.w << "x" << c.h;
    }
    GetCapturedStderr();
    bd.bdPixelsWide = bd.bdPixelsHigh = 8192;
    EXPECT_EQ(0, bmCalculateSizes(&bd)); // 192 MB is under the cap
}

TEST(ColorTable, FindOrAdd)
{
    RGB8Color* colors = nullptr;
    int count = 0;
    RGB8Color red = {255, 0, 0, 255};
    EXPECT_EQ(1, bmColorTableFindOrAdd(&colors, &count, 1, 3, &red));
    EXPECT_EQ(2, count);
    EXPECT_EQ(0, colors[0].rgb8Red);
    EXPECT_EQ(1, bmColorTableFindOrAdd(&colors, &count, 1, 3, &red));
    RGB8Color blue = {0, 0, 255, 255};
    EXPECT_EQ(2, bmColorTableFindOrAdd(&colors, &count, 1, 3, &blue));
    RGB8Color nearBlack = {10, 10, 10, 255};
    CaptureStderr();
    EXPECT_EQ(0, bmColorTableFindOrAdd(&colors, &count, 1, 3, &nearBlack));
    RGB8Color purple = {128, 0, 128, 255}; // 128 from black, red and blue alike
    EXPECT_EQ(0, bmColorTableFindOrAdd(&colors, &count, 1, 3, &purple));
    GetCapturedStderr();
    EXPECT_EQ(3, count);
    free(colors);
}

TEST(Palette, GreyExpandUnpack)
{
    BitmapLayout bd;
    bmLayoutInit(&bd);
    bd.bdColorEncoding = BMcoBLACKWHITE;
    bd.bdBitsPerPixel = 2;
    RGB8Color grey[256];
    int n = 0;
    ASSERT_EQ(0, bmMakeGrayPalette(&bd, &n, grey));
    EXPECT_EQ(4, n);
    EXPECT_EQ(255, grey[0].rgb8Red);
    EXPECT_EQ(170, grey[1].rgb8Red);
    EXPECT_EQ(0, grey[3].rgb8Red);
    bd.bdColorEncoding = BMcoRGB;
    CaptureStderr();
    EXPECT_EQ(-1, bmMakeGrayPalette(&bd, &n, grey));
    GetCapturedStderr();

    // A 1-bit row of three pixels 1 0 1 expands to nine bytes, nothing before.
    RGB8Color pal[2] = {{0, 0, 0, 255}, {255, 128, 1, 255}};
    unsigned char target[12];
    memset(target, 0xEE, sizeof target);
    const unsigned char src[1] = {0xA0};
    ASSERT_EQ(0, bmExpandPaletteRow(target + 1, src, 3, 1, pal, 0));
    EXPECT_EQ(0xEE, target[0]);
    EXPECT_EQ((std::vector<int>{255, 128, 1, 0, 0, 0, 255, 128, 1}),
              std::vector<int>(target + 1, target + 10));
    EXPECT_EQ(0xEE, target[10]);

    // 8 bits with alpha: index nibble and alpha nibble.
    const unsigned char withAlpha[2] = {0x1F, 0x00};
    ASSERT_EQ(0, bmExpandPaletteRow(target, withAlpha, 2, 8, pal, 1));
    EXPECT_EQ(255, target[3]);
    EXPECT_EQ(0, target[7]);
    CaptureStderr();
    EXPECT_EQ(-1, bmExpandPaletteRow(target, withAlpha, 2, 16, pal, 0));
    EXPECT_EQ(-1, bmExpandPaletteRow(target, withAlpha, 2, 3, pal, 0));
    GetCapturedStderr();

    BitmapLayout row;
    bmLayoutInit(&row);
    row.bdPixelsWide = 4;
    row.bdBitsPerPixel = 4;
    row.bdHasAlpha = 1;
    const unsigned char packed[2] = {0x4D, 0x80}; // (1,0) (3,1) (2,0) (0,0)
    unsigned char idx[16];
    ASSERT_EQ(0, bmUnpackRowToIndexes(idx, packed, &row, 9, 1));
    EXPECT_EQ((std::vector<int>{9, 3, 9, 9}), std::vector<int>(idx, idx + 4));
    ASSERT_EQ(0, bmUnpackRowToIndexes(idx, packed, &row, 9, 0));
    EXPECT_EQ((std::vector<int>{4, 13, 8, 0}), std::vector<int>(idx, idx + 4));
}

TEST(Squeeze, OnlyBlackAndWhitePalettes)
{
    TestBitmap redWhite;
    redWhite.make(10, 2, BMcoRGB8PALETTE, 8, 2);
    redWhite.bd.bdRGB8Palette[0] = {255, 0, 0, 255};
    redWhite.bd.bdRGB8Palette[1] = {255, 255, 255, 255};
    EXPECT_EQ(-1, bmSqueezeBlackWhite(&redWhite.bd, redWhite.bd.bdRGB8Palette, redWhite.buffer));
    EXPECT_EQ(8, redWhite.bd.bdBitsPerPixel);

    TestBitmap bw;
    bw.make(10, 2, BMcoRGB8PALETTE, 8, 2);
    bw.bd.bdRGB8Palette[0] = {0, 0, 0, 255};
    bw.bd.bdRGB8Palette[1] = {255, 255, 255, 9};
    for (int x = 0; x < 10; x++)
    {
        bw.row(0)[x] = x % 2;
        bw.row(1)[x] = x < 9;
    }
    ASSERT_EQ(0, bmSqueezeBlackWhite(&bw.bd, bw.bd.bdRGB8Palette, bw.buffer));
    EXPECT_EQ(nullptr, bw.bd.bdRGB8Palette);
    EXPECT_EQ(1, bw.bd.bdBitsPerPixel);
    EXPECT_EQ(2u, bw.bd.bdBytesPerRow);
    EXPECT_EQ(BMcoWHITEBLACK, bw.bd.bdColorEncoding);
    EXPECT_EQ((std::vector<int>{0x55, 0x40, 0xFF, 0x80}), std::vector<int>(bw.buffer, bw.buffer + 4));
}

TEST(Crop, KeepsTheRectangleAtAnyBitsPerPixel)
{
    // Pixel (x, y) of the source is x + 10 * y, cut down to the pixel's bits.
    for (int bits : {1, 4, 8, 24})
    {
        SCOPED_TRACE(bits);
        BitmapLayout bd;
        bmLayoutInit(&bd);
        bd.bdPixelsWide = 10;
        bd.bdPixelsHigh = 3;
        bd.bdBitsPerSample = bits == 24 ? 8 : bits;
        bd.bdColorEncoding = bits == 24 ? BMcoRGB : BMcoBLACKWHITE;
        ASSERT_EQ(bmCalculateSizes(&bd), 0);
        auto value = [bits](int x, int y) {
            return (x + 10 * y) & (bits >= 8 ? 0xFF : (1 << bits) - 1);
        };
        auto get = [bits](const BitmapLayout& b, const unsigned char* buf, int x, int y) {
            const unsigned char* row = buf + y * b.bdBytesPerRow;
            if (bits >= 8)
                return static_cast<int>(row[x * bits / 8]);
            int bit = x * bits;
            return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
        };
        unsigned char* buffer = static_cast<unsigned char*>(calloc(bd.bdBufferLength, 1));
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 10; x++)
            {
                unsigned char* row = buffer + y * bd.bdBytesPerRow;
                if (bits >= 8)
                    row[x * bits / 8] = static_cast<unsigned char>(value(x, y));
                else
                    row[x * bits / 8] |=
                        static_cast<unsigned char>(value(x, y) << (8 - bits - (x * bits) % 8));
            }
        // Outside the bitmap: refused, nothing changes.
        EXPECT_EQ(bmCropBitmap(&bd, &buffer, 6, 0, 5, 1), -1);
        EXPECT_EQ(bd.bdPixelsWide, 10u);
        ASSERT_EQ(bmCropBitmap(&bd, &buffer, 3, 1, 5, 2), 0);
        EXPECT_EQ(bd.bdPixelsWide, 5u);
        EXPECT_EQ(bd.bdPixelsHigh, 2u);
        EXPECT_EQ(bd.bdBytesPerRow, (5u * bits + 7) / 8);
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 5; x++)
                EXPECT_EQ(get(bd, buffer, x, y), value(x + 3, y + 1)) << x << "," << y;
        free(buffer);
        bmLayoutClean(&bd);
    }
}
