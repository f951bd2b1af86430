// Cutting a rectangle out of a bitmap, whatever its bits per pixel.
#include "bitmap/bitmap.h"

#include "appUtil/appLog.h"

#include <cstdlib>
#include <cstring>

// Replaces *pBuffer, which must come from malloc or calloc, by the rectangle's pixels and returns
// 0. On -1 both the old buffer and *bd are unchanged, because all work is done on the copy and the
// new buffer first.
int bmCropBitmap(BitmapLayout* bd, unsigned char** pBuffer, int x0, int y0, int wide, int high)
{
    // Both operands are non-negative ints here, so their unsigned sum is at most 2^32 - 2 and
    // cannot wrap.
    if (x0 < 0 || y0 < 0 || wide < 1 || high < 1 ||
        static_cast<uint32_t>(x0) + static_cast<uint32_t>(wide) > bd->bdPixelsWide ||
        static_cast<uint32_t>(y0) + static_cast<uint32_t>(high) > bd->bdPixelsHigh)
    {
        APP_LOG(x0, y0, wide, high);
        return -1;
    }
    BitmapLayout cut = *bd;
    cut.bdPixelsWide = static_cast<uint32_t>(wide);
    cut.bdPixelsHigh = static_cast<uint32_t>(high);
    if (bmCalculateSizes(&cut))
        return -1;
    // The buffer must start zeroed, as the bit loop below only sets bits and never clears them.
    unsigned char* fresh = static_cast<unsigned char*>(calloc(cut.bdBufferLength, 1));
    if (!fresh)
    {
        APP_LOG(cut.bdBufferLength);
        return -1;
    }
    const int bits = bd->bdBitsPerPixel;
    for (int row = 0; row < high; row++)
    {
        const unsigned char* from = *pBuffer + static_cast<size_t>(y0 + row) * bd->bdBytesPerRow;
        unsigned char* to = fresh + static_cast<size_t>(row) * cut.bdBytesPerRow;
        if (bits % 8 == 0)
        {
            memcpy(to, from + static_cast<size_t>(x0) * (bits / 8),
                   static_cast<size_t>(wide) * (bits / 8));
            continue;
        }
        // Pixels smaller than a byte, first pixel in the high bits.
        size_t first = static_cast<size_t>(x0) * bits;
        // With 4 bits and x0 = 1, first is 4, so output bit 0 comes from mask 0x08 of the row's
        // first byte.
        for (size_t bit = 0; bit < static_cast<size_t>(wide) * bits; bit++)
            if (from[(first + bit) / 8] & (0x80 >> ((first + bit) % 8)))
                to[bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
    }
    // The palette stays the bitmap's; only the pixels and sizes change.
    free(*pBuffer);
    *pBuffer = fresh;
    bd->bdPixelsWide = cut.bdPixelsWide;
    bd->bdPixelsHigh = cut.bdPixelsHigh;
    bd->bdBytesPerRow = cut.bdBytesPerRow;
    bd->bdBufferLength = cut.bdBufferLength;
    return 0;
}
