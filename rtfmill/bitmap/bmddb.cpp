// Device-dependent Windows bitmaps: rows of pixels without a header of their
// own, top row first; what they are made of comes from outside (an RTF
// picture's words). They become 8-bit RGB bitmaps.
#include "bitmap/bmbmp.h"

#include "appUtil/appLog.h"

#include <cstdlib>

namespace
{
// The colours of a 16-colour display, in the order its pixel values take.
const unsigned char vgaColors[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// The colours of a 256-colour display: its twenty fixed colours, the first
// ten at the start and the last ten at the end, and between them a cube of
// six steps of red, green and blue (red slowest) and twenty greys.
void displayColor(unsigned char* rgb, int index)
{
    static const unsigned char fixedColors[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    if (index < 10 || index >= 246)
    {
        const unsigned char* c = fixedColors[index < 10 ? index : index - 236];
        rgb[0] = c[0];
        rgb[1] = c[1];
        rgb[2] = c[2];
    }
    else if (index < 226)
    {
        int cube = index - 10;
        rgb[0] = static_cast<unsigned char>(cube / 36 * 51);
        rgb[1] = static_cast<unsigned char>(cube / 6 % 6 * 51);
        rgb[2] = static_cast<unsigned char>(cube % 6 * 51);
    }
    else
        rgb[0] = rgb[1] = rgb[2] = static_cast<unsigned char>((index - 225) * 255 / 21);
}

void pixelOf(unsigned char* rgb, const unsigned char* row, int x, int bitsPerPixel)
{
    switch (bitsPerPixel)
    {
    case 1:
    {
        // A monochrome bitmap: 0 is black, 1 white.
        unsigned char v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
        rgb[0] = rgb[1] = rgb[2] = v;
        return;
    }
    case 4:
    {
        int index = x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
        rgb[0] = vgaColors[index][0];
        rgb[1] = vgaColors[index][1];
        rgb[2] = vgaColors[index][2];
        return;
    }
    case 8:
        displayColor(rgb, row[x]);
        return;
    case 16:
    {
        // Five bits of each, red highest; little-endian words.
        unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        rgb[0] = static_cast<unsigned char>(((v >> 10) & 0x1F) * 255 / 31);
        rgb[1] = static_cast<unsigned char>(((v >> 5) & 0x1F) * 255 / 31);
        rgb[2] = static_cast<unsigned char>((v & 0x1F) * 255 / 31);
        return;
    }
    default:
    {
        // 24 or 32 bits: blue, green, red (and a byte that is not used).
        const unsigned char* p = row + static_cast<size_t>(x) * (bitsPerPixel / 8);
        rgb[0] = p[2];
        rgb[1] = p[1];
        rgb[2] = p[0];
        return;
    }
    }
}
} // namespace

int bmReadDdbBytes(BitmapLayout* bd, unsigned char** pBuffer, const unsigned char* bytes,
                   long count, int wide, int high, int bytesPerRow, int bitsPerPixel, int planes)
{
    // An 8-bit bitmap's values index the palette of the display that made
    // it, which is not known here: the colours a 256-colour display starts
    // with stand in for it.
    if (planes > 1 || (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 &&
                       bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32))
    {
        APP_LOG(bitsPerPixel, planes);
        return -1;
    }
    if (wide < 1 || high < 1 || bmCheckPictureSize(wide, high, 24))
    {
        APP_LOG(wide, high);
        return -1;
    }
    // Rows are whole 16-bit words.
    long least = (static_cast<long>(wide) * bitsPerPixel + 15) / 16 * 2;
    if (bytesPerRow <= 0)
        bytesPerRow = static_cast<int>(least);
    if (bytesPerRow < (static_cast<long>(wide) * bitsPerPixel + 7) / 8 ||
        static_cast<long>(bytesPerRow) * high > count)
    {
        APP_LOG(bytesPerRow, count);
        return -1;
    }
    // The rows end the data; a header before them (the bitmap record some
    // writers put first) is passed over.
    const unsigned char* rows = bytes + (count - static_cast<long>(bytesPerRow) * high);
    BitmapLayout made;
    bmLayoutInit(&made);
    made.bdPixelsWide = static_cast<uint32_t>(wide);
    made.bdPixelsHigh = static_cast<uint32_t>(high);
    made.bdBitsPerSample = 8;
    made.bdColorEncoding = BMcoRGB;
    made.bdUnit = BMunitPIXEL;
    made.bdXResolution = made.bdYResolution = 1;
    if (bmCalculateSizes(&made))
        return -1;
    unsigned char* buffer = static_cast<unsigned char*>(malloc(made.bdBufferLength));
    if (!buffer)
    {
        APP_LOG(made.bdBufferLength);
        return -1;
    }
    for (int y = 0; y < high; y++)
    {
        const unsigned char* row = rows + static_cast<size_t>(y) * bytesPerRow;
        unsigned char* to = buffer + static_cast<size_t>(y) * made.bdBytesPerRow;
        for (int x = 0; x < wide; x++)
            pixelOf(to + 3 * x, row, x, bitsPerPixel);
    }
    *bd = made;
    *pBuffer = buffer;
    return 0;
}
