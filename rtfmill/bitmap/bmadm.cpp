/*
 * Sets up, checks and measures BitmapLayout records. A caller initialises a layout, fills in the
 * size, encoding and sample depth, and then has bmCalculateSizes derive the row and buffer
 * lengths, which first passes the picture through bmCheckPictureSize. The palette is the one thing
 * a layout owns, and bmLayoutClean releases it.
 */
#include "appUtil/appLog.h"
#include "bitmap/bitmap.h"

#include <cstdlib>

void bmLayoutInit(BitmapLayout* bd)
{
    bd->bdBufferLength = 0;
    bd->bdBytesPerRow = 0;
    bd->bdPixelsWide = 0;
    bd->bdPixelsHigh = 0;
    bd->bdBitsPerSample = 0;
    bd->bdSamplesPerPixel = 0;
    bd->bdBitsPerPixel = 0;
    bd->bdXResolution = 0;
    bd->bdYResolution = 0;
    bd->bdUnit = BMunitUNSET;
    bd->bdColorEncoding = BMcoUNSET;
    bd->bdHasAlpha = 0;
    bd->bdColorCount = 0;
    bd->bdRGB8Palette = nullptr;
}

// The palette is freed only while the encoding is still the palette one, so the encoding must not
// be changed before cleaning. Nulling the pointer makes a second call harmless.
void bmLayoutClean(BitmapLayout* bd)
{
    if (bd->bdColorEncoding == BMcoRGB8PALETTE && bd->bdRGB8Palette)
        free(bd->bdRGB8Palette);
    bd->bdRGB8Palette = nullptr;
}

int bmCheckPictureSize(long wide, long high, long bitsPerPixel)
{
    if (wide <= 0 || high <= 0 || wide > BM_MAX_SIDE || high > BM_MAX_SIDE || bitsPerPixel <= 0 ||
        bitsPerPixel > 64)
    {
        APP_LOG(wide, high, bitsPerPixel);
        return -1;
    }
    // Bits are rounded up to whole bytes per row before multiplying: 10 pixels of 1 bit take 2
    // bytes a row, so 3 rows take 6 bytes, not 4.
    long bytes = (wide * bitsPerPixel + 7) / 8 * high;
    if (bytes > BM_MAX_BUFFER)
    {
        APP_LOG(bytes, BM_MAX_BUFFER);
        return -1;
    }
    return 0;
}

int bmCalculateSizes(BitmapLayout* bd)
{
    switch (bd->bdColorEncoding)
    {
    case BMcoBLACKWHITE:
    case BMcoWHITEBLACK:
        bd->bdSamplesPerPixel = bd->bdHasAlpha ? 2 : 1;
        bd->bdBitsPerPixel = bd->bdBitsPerSample * bd->bdSamplesPerPixel;
        break;
    case BMcoRGB:
        bd->bdSamplesPerPixel = bd->bdHasAlpha ? 4 : 3;
        bd->bdBitsPerPixel = bd->bdBitsPerSample * bd->bdSamplesPerPixel;
        break;
    // The samples describe a palette colour, not a stored pixel, so bdBitsPerPixel cannot be
    // derived here and must be set by the caller.
    case BMcoRGB8PALETTE:
        bd->bdSamplesPerPixel = bd->bdHasAlpha ? 4 : 3;
        break;
    default:
        APP_LOG(bd->bdColorEncoding);
        return -1;
    }
    if (bmCheckPictureSize(bd->bdPixelsWide, bd->bdPixelsHigh, bd->bdBitsPerPixel))
        return -1;
    bd->bdBytesPerRow = (static_cast<uint32_t>(bd->bdBitsPerPixel) * bd->bdPixelsWide + 7) / 8;
    bd->bdBufferLength = bd->bdPixelsHigh * bd->bdBytesPerRow;
    return 0;
}

// There are 1440 twips to an inch and 20 to a point, so 300 pixels at 100 per inch give 4320.
// Without a usable resolution or unit, one pixel counts as 20 twips.
static int twipsOf(uint32_t pixels, int resolution, int unit)
{
    switch (unit)
    {
    case BMunitM:
        if (resolution <= 0)
            return 20 * static_cast<int>(pixels);
        return static_cast<int>((56692.913385826772 * pixels) / resolution);
    case BMunitINCH:
        return resolution > 0 ? static_cast<int>(1440L * pixels / resolution)
                              : 20 * static_cast<int>(pixels);
    case BMunitPOINT:
        return resolution > 0 ? static_cast<int>(20L * pixels / resolution)
                              : 20 * static_cast<int>(pixels);
    default:
        return 20 * static_cast<int>(pixels);
    }
}

void bmSizeInTwips(int* wide, int* high, const BitmapLayout* bd)
{
    if (bd->bdUnit > BMunitPIXEL)
        APP_LOG(bd->bdUnit);
    // A zero resolution would divide by zero: such a picture counts in pixels.
    *wide = twipsOf(bd->bdPixelsWide, bd->bdXResolution, bd->bdUnit);
    *high = twipsOf(bd->bdPixelsHigh, bd->bdYResolution, bd->bdUnit);
}
