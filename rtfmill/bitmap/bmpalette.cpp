/*
 * Makes grey palettes and unpacks rows of 1 to 16 bits per pixel, either to RGB or RGBA bytes
 * through a palette or to one index byte per pixel. Pixels are packed from the high bits down, and
 * where there is alpha, it sits below or behind the index. Indexes are not checked against a
 * colour count, so a palette must have an entry for each value the index bits can hold.
 */
#include "appUtil/appLog.h"
#include "bitmap/bitmap.h"

// The caller's palette needs room for 1 << bits entries, up to 256.
int bmMakeGrayPalette(const BitmapLayout* bd, int* colorCount, RGB8Color* palette)
{
    if (bd->bdColorEncoding != BMcoBLACKWHITE && bd->bdColorEncoding != BMcoWHITEBLACK)
    {
        APP_LOG(bd->bdColorEncoding);
        return -1;
    }
    int bits = bd->bdBitsPerPixel;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8)
    {
        APP_LOG(bd->bdColorEncoding, bd->bdBitsPerPixel);
        return -1;
    }
    int n = 1 << bits;
    for (int i = 0; i < n; i++)
    {
        // Levels are spread evenly from 0 to 255: with 2 bits they are 0, 85, 170 and 255.
        int level = i * 255 / (n - 1);
        // BMcoWHITEBLACK rises from black at index 0; the other encoding fills the same levels
        // from the far end, so index 0 is white.
        RGB8Color& c = palette[bd->bdColorEncoding == BMcoWHITEBLACK ? i : n - 1 - i];
        c.rgb8Red = c.rgb8Green = c.rgb8Blue = static_cast<unsigned char>(level);
        c.rgb8Alpha = 255;
    }
    *colorCount = n;
    return 0;
}

int bmExpandPaletteRow(unsigned char* to, const unsigned char* from, int pixels, int bitsPerPixel,
                       const RGB8Color* palette, int hasAlpha)
{
    int width = hasAlpha ? 4 : 3;
    if (!hasAlpha && bitsPerPixel == 16)
    {
        APP_LOG(bitsPerPixel, hasAlpha);
        return -1;
    }
    if (hasAlpha && (bitsPerPixel == 4 || bitsPerPixel == 1))
    {
        APP_LOG(hasAlpha);
        return -1;
    }
    if (bitsPerPixel != 1 && bitsPerPixel != 2 && bitsPerPixel != 4 && bitsPerPixel != 8 &&
        bitsPerPixel != 16)
    {
        APP_LOG(bitsPerPixel);
        return -1;
    }
    // From the last pixel to the first, so that the target may be the source.
    for (int k = pixels - 1; k >= 0; k--)
    {
        int index, alpha = 255;
        // Index and alpha are both read before anything is written, which pixel 0 needs when
        // source and target are the same row.
        switch (bitsPerPixel)
        {
        case 1:
            index = (from[k / 8] >> (7 - k % 8)) & 1;
            break;
        case 2:
        {
            // With alpha, the high bit is the index and the low bit is opacity: 3 gives index 1
            // opaque, 2 gives index 1 transparent.
            int v = (from[k / 4] >> (6 - 2 * (k % 4))) & 3;
            index = hasAlpha ? v >> 1 : v;
            alpha = hasAlpha ? (v & 1) * 255 : 255;
            break;
        }
        case 4:
            index = (from[k / 2] >> (k % 2 ? 0 : 4)) & 15;
            break;
        case 8:
            index = hasAlpha ? from[k] >> 4 : from[k];
            // Multiplying by 17 stretches 0..15 to 0..255, so 0x5F gives index 5 with alpha 255.
            alpha = hasAlpha ? (from[k] & 15) * 17 : 255;
            break;
        default:
            index = from[2 * k];
            alpha = from[2 * k + 1];
            break;
        }
        const RGB8Color& c = palette[index];
        unsigned char* p = to + width * k;
        p[0] = c.rgb8Red;
        p[1] = c.rgb8Green;
        p[2] = c.rgb8Blue;
        if (hasAlpha)
            p[3] = static_cast<unsigned char>(alpha);
    }
    return 0;
}

int bmUnpackRowToIndexes(unsigned char* to, const unsigned char* from, const BitmapLayout* bd,
                         int transparentColor, int removeAlpha)
{
    // When alpha is removed, a pixel with alpha 0 becomes transparentColor and one with any other
    // alpha keeps its index as if opaque.
    bool alpha = removeAlpha && (bd->bdHasAlpha || bd->bdBitsPerPixel == 16);
    int n = static_cast<int>(bd->bdPixelsWide);
    switch (bd->bdBitsPerPixel)
    {
    case 1:
        if (alpha)
        {
            APP_LOG(bd->bdBitsPerPixel, bd->bdHasAlpha);
            return -1;
        }
        // This runs forward, so the target must not be the source here: writing pixel 0 would
        // destroy the bits of pixels 1 to 7.
        for (int k = 0; k < n; k++)
            to[k] = (from[k / 8] >> (7 - k % 8)) & 1;
        return 0;
    case 2:
        for (int k = 0; k < n; k++)
        {
            int v = (from[k / 4] >> (6 - 2 * (k % 4))) & 3;
            to[k] = static_cast<unsigned char>(!alpha ? v : (v & 1) ? v >> 1 : transparentColor);
        }
        return 0;
    case 4:
        for (int k = 0; k < n; k++)
        {
            int v = (from[k / 2] >> (k % 2 ? 0 : 4)) & 15;
            // Two index bits stand above two alpha bits: 11 (binary 1011) gives index 2, while 8
            // (binary 1000) gives transparentColor.
            to[k] = static_cast<unsigned char>(!alpha ? v : (v & 3) ? v >> 2 : transparentColor);
        }
        return 0;
    case 8:
        for (int k = 0; k < n; k++)
            to[k] = static_cast<unsigned char>(!alpha ? from[k]
                                               : (from[k] & 15) ? from[k] >> 4
                                                                : transparentColor);
        return 0;
    case 16:
        if (!removeAlpha)
        {
            APP_LOG(removeAlpha);
            return -1;
        }
        for (int k = 0; k < n; k++)
            to[k] = static_cast<unsigned char>(from[2 * k + 1] ? from[2 * k] : transparentColor);
        return 0;
    default:
        APP_LOG(bd->bdBitsPerPixel);
        return -1;
    }
}
