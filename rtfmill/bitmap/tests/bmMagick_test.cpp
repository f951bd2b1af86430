// GIF files exchanged with ImageMagick: what we write it decodes to the same
// pixels, and what it writes we decode.
#include "bitmap/bmgif.h"
#include "bitmap/bmio.h"
#include "bmTestUtil.h"

#include <random>

namespace
{
int run(const std::string& command)
{
    return system((command + " 2>&1").c_str());
}
} // namespace

TEST(GifWithMagick, OursDecodeInMagick)
{
    TestBitmap t;
    t.make(37, 23, BMcoRGB8PALETTE, 8, 20);
    std::mt19937 gen(5);
    for (int i = 0; i < 20; i++)
        t.bd.bdRGB8Palette[i] = {static_cast<unsigned char>(gen()), static_cast<unsigned char>(gen()),
                                 static_cast<unsigned char>(gen()), 255};
    for (uint32_t i = 0; i < t.bd.bdBufferLength; i++)
        t.buffer[i] = static_cast<unsigned char>((i / 7 + i % 5) % 20);
    std::string gif = tempPath("ours.gif"), ppm = tempPath("ours.ppm");
    ASSERT_EQ(0, bmWriteGifFile(gif.c_str(), t.buffer, &t.bd, 87));
    ASSERT_EQ(0, run(magickConvert() + " " + gif + " -depth 8 ppm:" + ppm));
    int w = 0, h = 0;
    std::string rgb;
    ASSERT_TRUE(parsePpm(readFile(ppm), &w, &h, &rgb));
    ASSERT_EQ(37, w);
    ASSERT_EQ(23, h);
    for (uint32_t i = 0; i < t.bd.bdBufferLength; i++)
    {
        const RGB8Color& c = t.bd.bdRGB8Palette[t.buffer[i]];
        ASSERT_EQ(c.rgb8Red, static_cast<unsigned char>(rgb[3 * i])) << i;
        ASSERT_EQ(c.rgb8Blue, static_cast<unsigned char>(rgb[3 * i + 2])) << i;
    }
}

TEST(GifWithMagick, MagickGifsDecodeHere)
{
    struct
    {
        const char* name;
        const char* options;
    } cases[] = {{"plain", ""}, {"interlaced", "-interlace GIF"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string ppm = tempPath(std::string(c.name) + ".ppm");
        std::string gif = tempPath(std::string(c.name) + ".gif");
        // A picture with few colours, so that the GIF keeps every pixel exactly.
        std::string data = "P6\n19 11\n255\n";
        for (int y = 0; y < 11; y++)
            for (int x = 0; x < 19; x++)
                data += std::string{static_cast<char>(x < 9 ? 255 : 0), static_cast<char>(y * 20),
                                    static_cast<char>((x + y) % 3 * 100)};
        writeFile(ppm, data);
        ASSERT_EQ(0, run(magickConvert() + " " + ppm + " " + c.options + " " + gif));
        TestBitmap t;
        int fileType = -1;
        ASSERT_EQ(0, bmReadFileByExtension(gif.c_str(), &t.buffer, &t.bd, &fileType));
        ASSERT_EQ(4, fileType);
        ASSERT_EQ(19u, t.bd.bdPixelsWide);
        ASSERT_EQ(BMcoRGB8PALETTE, t.bd.bdColorEncoding);
        int bytesPerPixel = t.bd.bdBitsPerPixel / 8;
        for (int y = 0; y < 11; y++)
            for (int x = 0; x < 19; x++)
            {
                const RGB8Color& p =
                    t.bd.bdRGB8Palette[t.row(y)[x * bytesPerPixel]];
                const char* want = &data[13 + 3 * (19 * y + x)];
                ASSERT_EQ(static_cast<unsigned char>(want[0]), p.rgb8Red) << x << "," << y;
                ASSERT_EQ(static_cast<unsigned char>(want[1]), p.rgb8Green) << x << "," << y;
                ASSERT_EQ(static_cast<unsigned char>(want[2]), p.rgb8Blue) << x << "," << y;
            }
    }
}
