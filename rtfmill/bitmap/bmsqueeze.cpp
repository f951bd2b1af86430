/*
 * Turns a picture with a pure black and white palette into packed 1-bit pixels, or 2-bit ones with
 * alpha, inside its own buffer, and replaces the palette by the matching encoding. All refusals
 * come before the first change, so after -1 the picture is still as it was.
 */
#include "appUtil/appLog.h"
#include "bitmap/bitmap.h"

#include <cstdlib>

static bool isGrey(const RGB8Color& c, int level)
{
    return c.rgb8Red == level && c.rgb8Green == level && c.rgb8Blue == level;
}

int bmSqueezeBlackWhite(BitmapLayout* bd, const RGB8Color* palette, unsigned char* buffer)
{
    if (bd->bdColorCount != 2 || !palette)
        return -1;
    bool blackFirst = isGrey(palette[0], 0) && isGrey(palette[1], 255);
    bool whiteFirst = isGrey(palette[0], 255) && isGrey(palette[1], 0);
    if (!blackFirst && !whiteFirst)
        return -1;
    int bitsPerPixel = bd->bdHasAlpha ? 2 : 1;
    int from = bd->bdBitsPerPixel;
    if ((from != 1 && from != 2 && from != 4 && from != 8) || bitsPerPixel > from)
    {
        APP_LOG(bd->bdBitsPerPixel, bitsPerPixel);
        APP_LOG_FAIL();
        return -1;
    }
    uint32_t newRow = (bd->bdPixelsWide * bitsPerPixel + 7) / 8;
    if (from != bitsPerPixel)
    {
        unsigned mask = (1u << bitsPerPixel) - 1;
        for (uint32_t row = 0; row < bd->bdPixelsHigh; row++)
        {
            const unsigned char* src = buffer + row * bd->bdBytesPerRow;
            // Packing in place works because rows and pixels only shrink, so a write never reaches
            // bits not yet read.
            unsigned char* dst = buffer + row * newRow;
            unsigned acc = 0;
            int bits = 0;
            uint32_t out = 0;
            for (uint32_t k = 0; k < bd->bdPixelsWide; k++)
            {
                unsigned v;
                uint32_t bit = k * from;
                // For 4-bit pixels, pixel 3 starts at bit 12: byte 1, shifted by 8 - 4 - 4 = 0.
                v = (src[bit / 8] >> (8 - from - bit % 8)) & ((1u << from) - 1);
                acc = (acc << bitsPerPixel) | (v & mask);
                bits += bitsPerPixel;
                if (bits == 8)
                {
                    dst[out++] = static_cast<unsigned char>(acc);
                    acc = 0;
                    bits = 0;
                }
            }
            // Leftover bits move to the top of the last byte: 101 is stored as 10100000.
            if (bits > 0)
                dst[out++] = static_cast<unsigned char>(acc << (8 - bits));
        }
    }
    // Only the layout's own palette is freed; the caller's palette pointer is then dangling.
    if (bd->bdColorEncoding == BMcoRGB8PALETTE && bd->bdRGB8Palette == palette)
        free(bd->bdRGB8Palette);
    bd->bdBitsPerSample = 1;
    bd->bdSamplesPerPixel = bitsPerPixel;
    bd->bdBitsPerPixel = bitsPerPixel;
    bd->bdBytesPerRow = newRow;
    bd->bdBufferLength = newRow * bd->bdPixelsHigh;
    // Pixel values stay as they are, so the palette order alone picks the encoding.
    bd->bdColorEncoding = blackFirst ? BMcoWHITEBLACK : BMcoBLACKWHITE;
    bd->bdRGB8Palette = nullptr;
    return 0;
}
