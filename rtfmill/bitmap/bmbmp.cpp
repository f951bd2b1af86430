/*
 * Reads and writes device-independent bitmaps, either bare in a stream or wrapped as BMP files,
 * and single-picture icon files. Reading goes through readDibHeader and layoutFromHeader, then a
 * row decoder fills a malloc'd buffer; writing builds the whole image in memory before any output
 * is opened. Files hold rows bottom-up and colours as blue, green, red, while buffers hold rows
 * top-down and red first, so both directions flip. The readers set the caller's layout and buffer
 * only on success, and the caller then owns the buffer and any palette.
 */
#include "bitmap/bmbmp.h"
#include "appUtil/appLog.h"
#include "appUtil/sioEndian.h"
#include "appUtil/sioFileio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// The letters B and M at the start of the file, as le16 reads them: 0x42 is the low byte and 0x4D
// the high one.
#define BMP_ID 0x4D42

namespace
{
uint32_t le32(const unsigned char* p)
{
    // Assembled byte by byte, so neither the host's byte order nor alignment matters. The top byte
    // is widened to unsigned first, since shifting 0x80 or more by 24 would run into an int's sign
    // bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
unsigned le16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}

// The header fields in host form, whichever header size the file used. After readDibHeader,
// colorsUsed holds the number of palette entries read, not the raw field.
struct DibHeader
{
    long size;
    long wide;
    long high;
    int planes;
    int bitsPerPixel;
    long compression;
    long xPerMeter, yPerMeter;
    long colorsUsed;
};

// Reads the information header and the palette; the bytes consumed or -1.
long readDibHeader(DibHeader* h, RGB8Color** palette, SioInputStream* sis)
{
    // Large enough for the longest header accepted below, and used again for the palette entries.
    unsigned char b[64];
    if (sioInputReadBytes(sis, b, 4) != 4)
    {
        APP_LOG(sis);
        return -1;
    }
    h->size = le32(b);
    // The size selects the layout: 12 bytes is the old short header with 16-bit sides and neither
    // compression nor resolution, while 40 and 64 agree in the fields used here.
    if (h->size != 12 && h->size != 40 && h->size != 64)
    {
        APP_LOG(h->size);
        return -1;
    }
    if (sioInputReadBytes(sis, b + 4, static_cast<int>(h->size - 4)) != h->size - 4)
    {
        APP_LOG(sis);
        return -1;
    }
    if (h->size == 12)
    {
        // The cast keeps the sign, so 0xFFFF becomes -1 and the size check below refuses it.
        h->wide = static_cast<int16_t>(le16(b + 4));
        h->high = static_cast<int16_t>(le16(b + 6));
        h->planes = le16(b + 8);
        h->bitsPerPixel = le16(b + 10);
        h->compression = 0;
        // The short header has no resolution; 2834 pixels per metre is about 72 per inch.
        h->xPerMeter = h->yPerMeter = 2834;
        h->colorsUsed = 0;
    }
    else
    {
        h->wide = static_cast<int32_t>(le32(b + 4));
        h->high = static_cast<int32_t>(le32(b + 8));
        h->planes = le16(b + 12);
        h->bitsPerPixel = le16(b + 14);
        h->compression = le32(b + 16);
        h->xPerMeter = static_cast<int32_t>(le32(b + 24));
        h->yPerMeter = static_cast<int32_t>(le32(b + 28));
        h->colorsUsed = le32(b + 32);
    }
    long consumed = h->size;
    int bits = h->bitsPerPixel;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    {
        APP_LOG(bits);
        return -1;
    }
    if (h->planes != 1)
    {
        APP_LOG(h->planes);
        return -1;
    }
    // Negative widths and heights (top-down bitmaps) are refused.
    if (bmCheckPictureSize(h->wide, h->high, bits))
        return -1;
    // A zero count means a full table for the depth, so 4 bits give 16 colours. As a result,
    // pictures of up to 8 bits always end up with a palette.
    long colors = h->colorsUsed;
    if (colors == 0 && bits <= 8)
        colors = 1L << bits;
    // Checked before the count sizes an allocation, and it also keeps the table no longer than a
    // pixel index can reach.
    if (colors > 256 || (bits <= 8 && colors > (1L << bits)))
    {
        APP_LOG(colors);
        return -1;
    }
    *palette = nullptr;
    if (colors > 0)
    {
        // Entries after the short header have three bytes, the others four, with the last one
        // ignored. The bytes come as blue, green, red, hence the reversed order when they are
        // stored.
        int entry = h->size == 12 ? 3 : 4;
        *palette = static_cast<RGB8Color*>(malloc(colors * sizeof(RGB8Color)));
        if (!*palette)
        {
            APP_LOG(palette);
            return -1;
        }
        for (long i = 0; i < colors; i++)
        {
            if (sioInputReadBytes(sis, b, entry) != entry)
            {
                APP_LOG(sis);
                free(*palette);
                *palette = nullptr;
                return -1;
            }
            (*palette)[i] = RGB8Color{b[2], b[1], b[0], 255};
        }
        // The entries count as consumed even when the table is dropped just below, because the
        // stream has moved past them.
        consumed += colors * entry;
        // A true-colour picture's colour list is only advice for displays.
        if (bits >= 24)
        {
            free(*palette);
            *palette = nullptr;
        }
    }
    h->colorsUsed = colors;
    return consumed;
}

// Turns the header into a layout and hands the palette over to it, so bmLayoutClean frees the
// palette from then on. With alpha, a palette pixel gets as many alpha bits as index bits. For
// direct colour the bits per pixel are left for bmCalculateSizes.
void layoutFromHeader(BitmapLayout* bd, const DibHeader* h, RGB8Color* palette, bool alpha)
{
    bd->bdPixelsWide = static_cast<uint32_t>(h->wide);
    bd->bdPixelsHigh = static_cast<uint32_t>(h->high);
    bd->bdBitsPerSample = 8;
    bd->bdHasAlpha = alpha;
    if (!palette)
        bd->bdColorEncoding = BMcoRGB;
    else
    {
        bd->bdColorEncoding = BMcoRGB8PALETTE;
        bd->bdColorCount = static_cast<int>(h->colorsUsed);
        bd->bdBitsPerPixel = alpha ? 2 * h->bitsPerPixel : h->bitsPerPixel;
        bd->bdRGB8Palette = palette;
    }
    // Below 500 pixels per metre, about 13 per inch, the resolution is taken as not given and the
    // picture is measured in pixels. This also covers the zeros that bmpResolution writes for
    // pixel units.
    if (h->xPerMeter < 500 || h->yPerMeter <= 0)
    {
        bd->bdUnit = BMunitPIXEL;
        bd->bdXResolution = bd->bdYResolution = 1;
    }
    else
    {
        bd->bdUnit = BMunitM;
        bd->bdXResolution = static_cast<int>(h->xPerMeter);
        bd->bdYResolution = static_cast<int>(h->yPerMeter);
    }
}

// Uncompressed rows, bottom-up, each padded to 4 bytes. Bytes consumed or -1.
long readRows(unsigned char* buffer, const BitmapLayout* bd, int bits, SioInputStream* sis)
{
    // Rows in the file are rounded up to 32 bits: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes for 15 bytes of pixels.
    long fileRow = ((static_cast<long>(bits) * bd->bdPixelsWide + 31) / 32) * 4;
    std::vector<unsigned char> row(fileRow);
    // The first row in the file is the bottom one, so the target row counts down to 0.
    for (long r = static_cast<long>(bd->bdPixelsHigh) - 1; r >= 0; r--)
    {
        if (sioInputReadBytes(sis, row.data(), static_cast<int>(fileRow)) != fileRow)
        {
            APP_LOG(r);
            return -1;
        }
        unsigned char* to = buffer + r * bd->bdBytesPerRow;
        if (bits == 24 || bits == 32)
        {
            // Three or four bytes per pixel in the file, always three in the buffer; the fourth
            // byte of a 32-bit pixel is dropped.
            int step = bits / 8;
            for (uint32_t i = 0; i < bd->bdPixelsWide; i++)
            {
                to[3 * i] = row[step * i + 2];
                to[3 * i + 1] = row[step * i + 1];
                to[3 * i + 2] = row[step * i];
            }
        }
        else
            memcpy(to, row.data(), bd->bdBytesPerRow);
    }
    return fileRow * bd->bdPixelsHigh;
}

// Sets one palette index, with y counted from the bottom row as in the file. At 4 bits an even x
// takes the high nibble and an odd x the low one, and the neighbour is kept: x = 5 changes the low
// nibble of byte 2.
void putPixel(unsigned char* buffer, const BitmapLayout* bd, long x, long y, int bits, int value)
{
    if (x < 0 || y < 0 || x >= static_cast<long>(bd->bdPixelsWide) ||
        y >= static_cast<long>(bd->bdPixelsHigh))
        return;
    unsigned char* row = buffer + (bd->bdPixelsHigh - 1 - y) * bd->bdBytesPerRow;
    if (bits == 8)
        row[x] = static_cast<unsigned char>(value);
    else if (x % 2 == 0)
        row[x / 2] = static_cast<unsigned char>((row[x / 2] & 0x0f) | (value << 4));
    else
        row[x / 2] = static_cast<unsigned char>((row[x / 2] & 0xf0) | (value & 15));
}

// RLE8 and RLE4 rows; pixels placed outside the picture are dropped.
long readRle(unsigned char* buffer, const BitmapLayout* bd, int bits, SioInputStream* sis)
{
    long x = 0, y = 0, consumed = 0;
    // Run-length data may skip pixels or stop early; those pixels keep index 0 instead of stray
    // memory.
    memset(buffer, 0, bd->bdBufferLength);
    for (;;)
    {
        int count = sioInputGetCharacter(sis);
        int value = sioInputGetCharacter(sis);
        if (count < 0 || value < 0)
            return consumed; // a picture cut short keeps what arrived
        consumed += 2;
        if (count > 0)
        {
            // In RLE4 the value holds two pixels that alternate: count 5 with value 0x12 gives 1,
            // 2, 1, 2, 1.
            for (int i = 0; i < count; i++, x++)
                putPixel(buffer, bd, x, y, bits,
                         bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 15));
            continue;
        }
        // A zero count makes the second byte a command: 0 ends the row, 1 ends the picture, 2
        // moves the position by the next two bytes, and 3 or more announces that many literal
        // pixels.
        if (value == 0)
        {
            x = 0;
            y++;
            continue;
        }
        if (value == 1)
            return consumed;
        if (value == 2)
        {
            int dx = sioInputGetCharacter(sis);
            int dy = sioInputGetCharacter(sis);
            if (dx < 0 || dy < 0)
                return consumed;
            consumed += 2;
            x += dx;
            y += dy;
            continue;
        }
        // RLE4 literals pack two pixels to a byte, rounded up: 5 pixels take 3 bytes.
        int bytes = bits == 8 ? value : (value + 1) / 2;
        int c = 0;
        for (int i = 0; i < bytes; i++)
        {
            c = sioInputGetCharacter(sis);
            if (c < 0)
                return consumed;
            consumed++;
            if (bits == 8)
                putPixel(buffer, bd, x++, y, bits, c);
            else
            {
                putPixel(buffer, bd, x++, y, bits, c >> 4);
                // With an odd pixel count the low nibble of the last byte is filler and must not
                // move x.
                if (2 * i + 1 < value)
                    putPixel(buffer, bd, x++, y, bits, c & 15);
            }
        }
        // Literals are padded to an even number of bytes; leaving the filler unread would shift
        // all the pairs after it.
        if (bytes % 2)
        {
            sioInputGetCharacter(sis);
            consumed++;
        }
        // The position never moves back down, so once it is above the top row nothing later can
        // land in the picture.
        if (y >= static_cast<long>(bd->bdPixelsHigh))
            return consumed;
    }
}

// Header, palette and rows of a device-independent bitmap. Bytes consumed or -1.
long readDib(BitmapLayout* bdOut, unsigned char** pBuffer, SioInputStream* sis, long skipToData,
             bool squeezeAny)
{
    DibHeader h;
    RGB8Color* palette = nullptr;
    long done = readDibHeader(&h, &palette, sis);
    if (done < 0)
        return -1;
    // skipToData counts from the start of the information header. When it is larger than what has
    // been read, the bytes between palette and pixels are passed over; otherwise the rows follow
    // directly.
    if (skipToData > done)
    {
        for (long i = done; i < skipToData; i++)
            if (sioInputGetCharacter(sis) < 0)
            {
                APP_LOG(done);
                free(palette);
                return -1;
            }
        done = skipToData;
    }
    BitmapLayout bd;
    bmLayoutInit(&bd);
    // From here the palette belongs to bd, so the later error paths release it through
    // bmLayoutClean and no longer with free.
    layoutFromHeader(&bd, &h, palette, false);
    if (bd.bdColorEncoding == BMcoRGB && h.bitsPerPixel != 24 && h.bitsPerPixel != 32)
    {
        APP_LOG(h.bitsPerPixel);
        return -1;
    }
    if (bmCalculateSizes(&bd))
    {
        bmLayoutClean(&bd);
        return -1;
    }
    unsigned char* buffer = static_cast<unsigned char*>(malloc(bd.bdBufferLength + 3));
    if (!buffer)
    {
        APP_LOG(bd.bdBufferLength);
        bmLayoutClean(&bd);
        return -1;
    }
    long rows;
    // Compression 0 is plain rows, 1 is RLE8 and 2 is RLE4. The run-length forms are accepted only
    // with their own depth, since putPixel writes by that depth.
    if (h.compression == 0)
        rows = readRows(buffer, &bd, h.bitsPerPixel, sis);
    else if ((h.compression == 1 && h.bitsPerPixel == 8) || (h.compression == 2 && h.bitsPerPixel == 4))
        rows = readRle(buffer, &bd, h.bitsPerPixel, sis);
    else
    {
        long compression = h.compression;
        APP_LOG(compression);
        rows = -1;
    }
    if (rows < 0)
    {
        free(buffer);
        bmLayoutClean(&bd);
        return -1;
    }
    if (bd.bdColorEncoding == BMcoRGB8PALETTE && (squeezeAny || h.colorsUsed > 0) &&
        !bmSqueezeBlackWhite(&bd, bd.bdRGB8Palette, buffer))
        bd.bdRGB8Palette = nullptr;
    *bdOut = bd;
    *pBuffer = buffer;
    return done + rows;
}
} // namespace

// Reads a bitmap that has no file header, with the rows straight after the palette. The byte count
// returned lets a caller that embeds the bitmap in a larger record keep its place.
int bmReadDibStream(BitmapLayout* bd, unsigned char** pBuffer, SioInputStream* sis)
{
    long done = readDib(bd, pBuffer, sis, 0, true);
    if (done < 0)
    {
        APP_LOG(done);
        return -1;
    }
    return static_cast<int>(done);
}

int bmReadBmpFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                  int* privateFormat)
{
    SioInputStream* sis = sioFileInputCreate(filename);
    if (!sis)
    {
        APP_LOG(filename, sis);
        return -1;
    }
    unsigned char fh[14];
    int rval = -1;
    if (sioInputReadBytes(sis, fh, 14) == 14 && le16(fh) == BMP_ID)
    {
        // For a 24-bit file without a colour list the offset is 54, so 40 is passed on, which is
        // just the header's length, and nothing is skipped.
        long offset = le32(fh + 10);
        // The data offset counts from the file start; the DIB reader counts
        // from the information header.
        long done = readDib(bd, pBuffer, sis, offset > 14 ? offset - 14 : 0, false);
        if (done >= 0)
        {
            unsigned char b[4];
            *privateFormat = 40;
            rval = 0;
            (void)b;
        }
    }
    else
        APP_LOG(le16(fh), BMP_ID);
    sioInputClose(sis);
    return rval;
}

namespace
{
// Converts the resolution to pixels per metre, as the header stores it. An inch counts as 40 to
// the metre, a rounding of 39.37, so 96 per inch becomes 3840. For points the factor is 72 /
// 0.0254.
int bmpResolution(long* x, long* y, const BitmapLayout* bd)
{
    switch (bd->bdUnit)
    {
    case BMunitM:
        *x = bd->bdXResolution;
        *y = bd->bdYResolution;
        return 0;
    case BMunitINCH:
        *x = 40L * bd->bdXResolution;
        *y = 40L * bd->bdYResolution;
        return 0;
    case BMunitPOINT:
        *x = static_cast<long>(2834.65 * bd->bdXResolution);
        *y = static_cast<long>(2834.65 * bd->bdYResolution);
        return 0;
    case BMunitPIXEL:
        *x = *y = 0;
        return 0;
    default:
        APP_LOG(bd->bdUnit);
        return -1;
    }
}

void put32(std::vector<unsigned char>& v, uint32_t x)
{
    // Lowest byte first, whatever the host's byte order.
    for (int i = 0; i < 4; i++)
        v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}
void put16(std::vector<unsigned char>& v, unsigned x)
{
    v.push_back(static_cast<unsigned char>(x));
    v.push_back(static_cast<unsigned char>(x >> 8));
}

// One row run-length coded. The units are pixel bytes (RLE8) or bytes of two
// pixels (RLE4, the last one holding one pixel when the width is odd).
void encodeRleRow(std::vector<unsigned char>& out, const unsigned char* u, long n, bool four,
                  long pixels)
{
    // Counts in the output are pixels while the loop walks units, so this tells how many pixels a
    // unit stands for.
    auto unitPixels = [&](long i) { return four ? (i == n - 1 && pixels % 2 ? 1 : 2) : 1; };
    // A count must fit in a byte. For RLE4 it also stays even, so that a split run continues on a
    // whole byte: 300 equal pixels become 254 and 46.
    const long maxRun = four ? 254 : 255;
    long i = 0;
    while (i < n)
    {
        long r = 1;
        while (i + r < n && u[i + r] == u[i])
            r++;
        if (r >= 2)
        {
            long p = 0;
            for (long k = i; k < i + r; k++)
                p += unitPixels(k);
            while (p > 0)
            {
                long c = std::min(p, maxRun);
                out.push_back(static_cast<unsigned char>(c));
                out.push_back(u[i]);
                p -= c;
            }
            i += r;
            continue;
        }
        // The literal stretch ends where the next pair of equal units starts: for 1 2 3 3 it
        // covers 1 2, and the 3s become a run on the next pass. Unit i differs from its successor
        // or is the last, so j moves at least one step.
        long j = i;
        while (j < n && !(j + 1 < n && u[j] == u[j + 1]))
            j++;
        while (i < j)
        {
            // 127 bytes are 254 pixels in RLE4, so both limits keep the count within a byte.
            long units = std::min(j - i, four ? 127L : 254L);
            long p = 0;
            for (long k = i; k < i + units; k++)
                p += unitPixels(k);
            // After a zero byte the values 0, 1 and 2 are commands, so a literal of fewer than
            // three pixels cannot be written and has to go out as runs.
            if (p < 3)
            {
                // Short literals cost less as runs.
                for (long k = i; k < i + units; k++)
                {
                    out.push_back(static_cast<unsigned char>(unitPixels(k)));
                    out.push_back(u[k]);
                }
            }
            else
            {
                out.push_back(0);
                out.push_back(static_cast<unsigned char>(p));
                out.insert(out.end(), u + i, u + i + units);
                // The filler byte that readRle skips after an odd number of literal bytes.
                if (units % 2)
                    out.push_back(0);
            }
            i += units;
        }
    }
    // Zero, zero marks the end of the row.
    out.push_back(0);
    out.push_back(0);
}

// Declared ahead because makeDib and makeDibOnWhite call each other. The recursion goes one level
// deep, since the flattened layout has its alpha cleared.
int makeDib(std::vector<unsigned char>& out, const BitmapLayout* bd, const unsigned char* buffer);

// A palette picture with transparent pixels (a GIF's transparent colour)
// as an 8-bit one that shows them white, on the white of the page: a
// device-independent bitmap has no transparency.
int makeDibOnWhite(std::vector<unsigned char>& out, const BitmapLayout* bd,
                   const unsigned char* buffer)
{
    if (bd->bdColorCount < 0 || bd->bdColorCount > 256 || !bd->bdRGB8Palette)
    {
        APP_LOG(bd->bdColorCount);
        return -1;
    }
    std::vector<RGB8Color> palette(bd->bdRGB8Palette, bd->bdRGB8Palette + bd->bdColorCount);
    RGB8Color white{255, 255, 255, 255};
    auto isWhite = [](const RGB8Color& c)
    { return c.rgb8Red == 255 && c.rgb8Green == 255 && c.rgb8Blue == 255; };
    // The palette's first white entry, else one added to it.
    int whiteIndex = static_cast<int>(std::find_if(palette.begin(), palette.end(), isWhite) -
                                      palette.begin());
    // An index equal to the size means no white was found. Adding an entry is possible only below
    // 256, the most that an 8-bit index can address.
    if (whiteIndex == static_cast<int>(palette.size()) && whiteIndex < 256)
        palette.push_back(white);
    else if (whiteIndex == static_cast<int>(palette.size()))
    {
        // No room for it: the lightest colour stands in.
        auto light = [](const RGB8Color& c) { return c.rgb8Red + c.rgb8Green + c.rgb8Blue; };
        // Lightness is the plain sum of the three channels, and the first of equals wins.
        whiteIndex = static_cast<int>(
            std::max_element(palette.begin(), palette.end(),
                             [&](const RGB8Color& a, const RGB8Color& b) { return light(a) < light(b); }) -
            palette.begin());
    }
    // A shallow copy whose palette pointer is then aimed at the local vector. It owns nothing and
    // must not be given to bmLayoutClean.
    BitmapLayout flat = *bd;
    flat.bdHasAlpha = 0;
    flat.bdBitsPerPixel = 8;
    flat.bdSamplesPerPixel = 1;
    flat.bdBitsPerSample = 8;
    // One byte per pixel and no padding, so row r starts at r times the width.
    flat.bdBytesPerRow = bd->bdPixelsWide;
    flat.bdBufferLength = bd->bdPixelsWide * bd->bdPixelsHigh;
    flat.bdColorCount = static_cast<int>(palette.size());
    flat.bdRGB8Palette = palette.data();
    std::vector<unsigned char> pixels(flat.bdBufferLength);
    for (uint32_t r = 0; r < bd->bdPixelsHigh; r++)
        if (bmUnpackRowToIndexes(pixels.data() + r * flat.bdBytesPerRow,
                                 buffer + r * bd->bdBytesPerRow, bd, whiteIndex, 1))
            return -1;
    return makeDib(out, &flat, pixels.data());
}

// The whole device-independent bitmap (information header, palette, rows) in memory.
int makeDib(std::vector<unsigned char>& out, const BitmapLayout* bd, const unsigned char* buffer)
{
    long xRes, yRes;
    // The checks that can fail come before the first byte is added to out, so a failed call leaves
    // out as it was.
    if (bmpResolution(&xRes, &yRes, bd))
        return -1;
    if (bmCheckPictureSize(bd->bdPixelsWide, bd->bdPixelsHigh, bd->bdBitsPerPixel))
        return -1;
    int bits;
    std::vector<RGB8Color> palette;
    switch (bd->bdColorEncoding)
    {
    case BMcoRGB:
        if (bd->bdSamplesPerPixel != 3 || bd->bdBitsPerSample != 8)
        {
            APP_LOG(bd->bdSamplesPerPixel, bd->bdBitsPerSample != 8);
            return -1;
        }
        bits = 24;
        break;
    case BMcoRGB8PALETTE:
        // Alpha is dealt with before the depth test, because the stored depth then counts the
        // alpha bits as well.
        if (bd->bdHasAlpha)
            return makeDibOnWhite(out, bd, buffer);
        if (bd->bdBitsPerPixel != 1 && bd->bdBitsPerPixel != 4 && bd->bdBitsPerPixel != 8)
        {
            APP_LOG(bd->bdColorEncoding, bd->bdBitsPerPixel);
            return -1;
        }
        bits = bd->bdBitsPerPixel;
        palette.assign(bd->bdRGB8Palette, bd->bdRGB8Palette + bd->bdColorCount);
        break;
    case BMcoBLACKWHITE:
    case BMcoWHITEBLACK:
    {
        if (bd->bdHasAlpha || (bd->bdBitsPerPixel != 1 && bd->bdBitsPerPixel != 2 &&
                               bd->bdBitsPerPixel != 4 && bd->bdBitsPerPixel != 8))
        {
            APP_LOG(bd->bdColorEncoding);
            return -1;
        }
        bits = bd->bdBitsPerPixel;
        RGB8Color grey[256];
        int count = 0;
        // A bitmap file has no grey encoding, so grey levels are written as indexes into a palette
        // of greys. The same step covers both black-first and white-first pictures.
        if (bmMakeGrayPalette(bd, &count, grey))
            return -1;
        palette.assign(grey, grey + count);
        break;
    }
    default:
        APP_LOG(bd->bdColorEncoding);
        return -1;
    }
    // Grey and palette pictures of 2 to 8 bits are run-length coded; 2-bit rows
    // are first widened to 4-bit nibbles.
    int compression = 0;
    // The widening has to come before the compression is chosen, so that 2-bit pictures are coded
    // as RLE4. Pictures of 1 and 24 bits stay uncompressed.
    if (bits == 2)
        bits = 4;
    if (bits == 4 || bits == 8)
        compression = bits == 8 ? 1 : 2;
    long fileRow = ((static_cast<long>(bits) * bd->bdPixelsWide + 31) / 32) * 4;
    std::vector<unsigned char> rows;
    if (compression)
    {
        std::vector<unsigned char> row;
        // Bytes per row before coding: 5 pixels of 4 bits need 3, the last holding a single pixel.
        long units = bits == 8 ? bd->bdPixelsWide : (bd->bdPixelsWide + 1) / 2;
        for (long r = static_cast<long>(bd->bdPixelsHigh) - 1; r >= 0; r--)
        {
            const unsigned char* from = buffer + r * bd->bdBytesPerRow;
            row.assign(from, from + bd->bdBytesPerRow);
            if (bd->bdBitsPerPixel == 2)
            {
                row.assign(units, 0);
                for (uint32_t x = 0; x < bd->bdPixelsWide; x++)
                {
                    // Four pixels to a byte, the leftmost in the top bits: x = 5 reads byte 1
                    // shifted right by 4, and the value lands in the low nibble of row[2].
                    int v = (from[x / 4] >> (6 - 2 * (x % 4))) & 3;
                    row[x / 2] |= static_cast<unsigned char>(x % 2 ? v : v << 4);
                }
            }
            encodeRleRow(rows, row.data(), units, bits == 4, bd->bdPixelsWide);
        }
        // Zero, one marks the end of the picture.
        rows.push_back(0);
        rows.push_back(1);
    }
    // The 40-byte information header. The positive height says that the rows run bottom-up, which
    // is the order both row loops use.
    put32(out, 40);
    put32(out, bd->bdPixelsWide);
    put32(out, bd->bdPixelsHigh);
    put16(out, 1);
    put16(out, bits);
    put32(out, compression);
    put32(out, static_cast<uint32_t>(compression ? rows.size() : fileRow * bd->bdPixelsHigh));
    put32(out, static_cast<uint32_t>(xRes));
    put32(out, static_cast<uint32_t>(yRes));
    // Colours used, then important colours. The first of them sits at byte 32 of the header, where
    // bmWriteBmpFile reads it back.
    put32(out, static_cast<uint32_t>(palette.size()));
    put32(out, static_cast<uint32_t>(palette.size()));
    for (const RGB8Color& c : palette)
    {
        out.push_back(c.rgb8Blue);
        out.push_back(c.rgb8Green);
        out.push_back(c.rgb8Red);
        out.push_back(0);
    }
    if (compression)
    {
        out.insert(out.end(), rows.begin(), rows.end());
        // The device-independent bitmap of a metafile record keeps an even length.
        if (out.size() % 2)
            out.push_back(0);
        return 0;
    }
    for (long r = static_cast<long>(bd->bdPixelsHigh) - 1; r >= 0; r--)
    {
        const unsigned char* from = buffer + r * bd->bdBytesPerRow;
        size_t start = out.size();
        if (bits == 24)
            for (uint32_t i = 0; i < bd->bdPixelsWide; i++)
            {
                out.push_back(from[3 * i + 2]);
                out.push_back(from[3 * i + 1]);
                out.push_back(from[3 * i]);
            }
        else
            out.insert(out.end(), from, from + bd->bdBytesPerRow);
        // Pads the row with zeros to its 4-byte boundary.
        out.resize(start + fileRow, 0);
    }
    return 0;
}
} // namespace

// Returns the number of bytes written, or -1. Nothing reaches the stream when the bitmap cannot be
// built.
int bmWriteDibStream(const BitmapLayout* bd, const unsigned char* buffer, SioOutputStream* sos)
{
    std::vector<unsigned char> dib;
    if (makeDib(dib, bd, buffer))
        return -1;
    if (sioOutputWriteBytes(sos, dib.data(), static_cast<int>(dib.size())) !=
        static_cast<int>(dib.size()))
        return -1;
    return static_cast<int>(dib.size());
}

int bmWriteBmpFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd, int)
{
    std::vector<unsigned char> dib;
    if (makeDib(dib, bd, buffer))
        return -1;
    // The palette length is taken from the finished header, since makeDib may have added a colour
    // or made up a grey table. With 16 colours the pixel data starts at 14 + 40 + 64 = 118.
    uint32_t paletteBytes = le32(&dib[32]) * 4;
    std::vector<unsigned char> fh;
    put16(fh, BMP_ID);
    put32(fh, static_cast<uint32_t>(14 + dib.size()));
    put32(fh, 0);
    put32(fh, 14 + 40 + paletteBytes);
    SioOutputStream* sos = sioFileOutputCreate(filename);
    if (!sos)
    {
        APP_LOG(filename, sos);
        return -1;
    }
    sioOutputWriteBytes(sos, fh.data(), static_cast<int>(fh.size()));
    sioOutputWriteBytes(sos, dib.data(), static_cast<int>(dib.size()));
    return sioOutputClose(sos);
}

// Returns 0 when the picture can be written as an icon: both sides must be 16, 32 or 64, and the
// colours must fit a palette of 16.
int bmIcoCanWrite(const BitmapLayout* bd, int)
{
    auto sideOk = [](uint32_t s) { return s == 16 || s == 32 || s == 64; };
    if (!sideOk(bd->bdPixelsWide) || !sideOk(bd->bdPixelsHigh))
        return -1;
    if (bd->bdColorEncoding <= BMcoWHITEBLACK && bd->bdBitsPerSample <= 4)
        return 0;
    if (bd->bdColorEncoding == BMcoRGB8PALETTE && bd->bdColorCount <= 16)
        return 0;
    return -1;
}

int bmReadIcoFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bdOut,
                  int* privateFormat)
{
    SioInputStream* sis = sioFileInputCreate(filename);
    if (!sis)
    {
        APP_LOG(filename, sis);
        return -1;
    }
    // The 6-byte directory header and the first 16-byte directory entry. Further pictures in the
    // file are only logged and not read.
    unsigned char head[22];
    int rval = -1;
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    // The loop runs once; a break at this level goes to the shared clean-up below with rval still
    // -1.
    do
    {
        if (sioInputReadBytes(sis, head, 22) != 22 || le16(head) != 0 || le16(head + 2) != 1)
        {
            APP_LOG(le16(head));
            break;
        }
        if (le16(head + 4) != 1)
            APP_LOG(le16(head + 4));
        // Where the entry says its image starts, counted from the beginning of the file; 22 bytes
        // of that are already read.
        long offset = le32(head + 18);
        for (long i = 22; i < offset; i++)
            if (sioInputGetCharacter(sis) < 0)
            {
                APP_LOG(offset);
                break;
            }
        DibHeader h;
        RGB8Color* palette = nullptr;
        if (readDibHeader(&h, &palette, sis) < 0)
            break;
        // An icon's header counts the colour rows and the mask rows together, so a 32 by 32
        // picture says 64. Halving must come before the layout is made.
        h.high /= 2;
        if (bmCheckPictureSize(h.wide, h.high, h.bitsPerPixel))
        {
            // The layout does not own the palette yet, so it has to be freed here by hand.
            free(palette);
            break;
        }
        layoutFromHeader(&bd, &h, palette, true);
        // Room for alpha beside the colour: true colour gets a fourth byte, while palette pixels
        // double to 1 + 1, 4 + 4 or 8 + 8 bits for 2, 16 or 256 colours.
        if (!palette)
        {
            bd.bdBitsPerPixel = 32;
            bd.bdColorEncoding = BMcoRGB;
        }
        else if (h.colorsUsed == 2)
            bd.bdBitsPerPixel = 2;
        else if (h.colorsUsed == 16)
            bd.bdBitsPerPixel = 8;
        else if (h.colorsUsed == 256)
            bd.bdBitsPerPixel = 16;
        else
        {
            APP_LOG(bd.bdColorCount);
            break;
        }
        if (bmCalculateSizes(&bd))
            break;
        // Zeroed because the 2-bit case below puts pixels in with OR.
        buffer = static_cast<unsigned char*>(calloc(bd.bdBufferLength + 3, 1));
        if (!buffer)
            break;
        long w = bd.bdPixelsWide;
        // Rows carry their padding to a multiple of 4 bytes.
        long colourRow = ((h.bitsPerPixel * w + 31) / 32) * 4;
        long maskRow = ((w + 31) / 32) * 4;
        std::vector<unsigned char> colours(colourRow * bd.bdPixelsHigh);
        // One bit per pixel. The whole mask follows the whole colour block, so both are read
        // before any pixel can be put together.
        std::vector<unsigned char> mask(maskRow * bd.bdPixelsHigh);
        if (sioInputReadBytes(sis, colours.data(), static_cast<int>(colours.size())) !=
                static_cast<int>(colours.size()) ||
            sioInputReadBytes(sis, mask.data(), static_cast<int>(mask.size())) !=
                static_cast<int>(mask.size()))
        {
            APP_LOG(colourRow, maskRow);
            break;
        }
        bool ok = true;
        for (uint32_t r = 0; r < bd.bdPixelsHigh && ok; r++)
        {
            const unsigned char* c = &colours[(bd.bdPixelsHigh - 1 - r) * colourRow];
            const unsigned char* m = &mask[(bd.bdPixelsHigh - 1 - r) * maskRow];
            unsigned char* to = buffer + r * bd.bdBytesPerRow;
            for (long x = 0; x < w; x++)
            {
                // A set mask bit means transparent.
                bool opaque = !((m[x / 8] >> (7 - x % 8)) & 1);
                int index = 0;
                if (h.bitsPerPixel <= 8)
                {
                    int bits = h.bitsPerPixel;
                    // Takes the index from the packed row, leftmost pixel in the top bits: at 4
                    // bits, x = 3 reads byte 1 with a shift of 0, its low nibble.
                    index = (c[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1 << bits) - 1);
                    // An index past the end of the palette falls back to entry 0, so that later
                    // lookups stay inside the table.
                    if (index >= bd.bdColorCount)
                        index = 0;
                }
                switch (bd.bdBitsPerPixel)
                {
                case 2:
                    // The index bit sits above the opacity bit, four such pairs to a byte: x = 1
                    // goes to bits 5 and 4.
                    to[x / 4] |= static_cast<unsigned char>(((index << 1) | opaque) << (6 - 2 * (x % 4)));
                    break;
                case 8:
                    to[x] = static_cast<unsigned char>((index << 4) | (opaque ? 15 : 0));
                    break;
                case 16:
                    to[2 * x] = static_cast<unsigned char>(index);
                    to[2 * x + 1] = opaque ? 255 : 0;
                    break;
                case 32:
                {
                    // Alpha comes from the mask alone; the fourth byte of a 32-bit pixel is not
                    // used.
                    int step = h.bitsPerPixel / 8;
                    if (step < 3)
                    {
                        ok = false;
                        break;
                    }
                    to[4 * x] = c[step * x + 2];
                    to[4 * x + 1] = c[step * x + 1];
                    to[4 * x + 2] = c[step * x];
                    to[4 * x + 3] = opaque ? 255 : 0;
                    break;
                }
                }
            }
        }
        if (!ok)
            break;
        if (bd.bdColorEncoding == BMcoRGB8PALETTE &&
            !bmSqueezeBlackWhite(&bd, bd.bdRGB8Palette, buffer))
            bd.bdRGB8Palette = nullptr;
        *privateFormat = static_cast<int>(h.size);
        rval = 0;
    } while (false);
    sioInputClose(sis);
    if (rval)
    {
        free(buffer);
        bmLayoutClean(&bd);
        return -1;
    }
    *bdOut = bd;
    *pBuffer = buffer;
    return 0;
}

int bmWriteIcoFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                   int privateFormat)
{
    if (bmIcoCanWrite(bd, privateFormat))
    {
        APP_LOG(bd->bdPixelsWide, bd->bdPixelsHigh);
        return -1;
    }
    bool alpha = bd->bdHasAlpha != 0;
    // Alpha is handled only in the layout of 4 index bits over 4 alpha bits, which the pixel loop
    // below takes apart.
    if (alpha && bd->bdBitsPerPixel != 8)
    {
        APP_LOG(bd->bdBitsPerPixel);
        return -1;
    }
    std::vector<RGB8Color> palette;
    int bits = alpha ? 4 : bd->bdBitsPerPixel;
    if (bd->bdColorEncoding == BMcoRGB8PALETTE)
        palette.assign(bd->bdRGB8Palette, bd->bdRGB8Palette + bd->bdColorCount);
    else
    {
        RGB8Color grey[256];
        int count = 0;
        if (bmMakeGrayPalette(bd, &count, grey))
            return -1;
        palette.assign(grey, grey + count);
    }
    if (bits != 1 && bits != 4)
        bits = 4; // 2-bit pictures are widened to nibbles
    long w = bd->bdPixelsWide, h = bd->bdPixelsHigh;
    long colourRow = ((bits * w + 31) / 32) * 4;
    long maskRow = ((w + 31) / 32) * 4;
    std::vector<unsigned char> image;
    put32(image, 40);
    put32(image, static_cast<uint32_t>(w));
    // Twice the height, as the mask rows count too; the reader halves it again.
    put32(image, static_cast<uint32_t>(2 * h));
    put16(image, 1);
    put16(image, bits);
    put32(image, 0);
    // For 32 by 32 at 4 bits the rows take 16 and 4 bytes, so this is 20 * 32 = 640.
    put32(image, static_cast<uint32_t>((colourRow + maskRow) * h));
    for (int i = 0; i < 4; i++)
        put32(image, 0);
    for (const RGB8Color& c : palette)
    {
        image.push_back(c.rgb8Blue);
        image.push_back(c.rgb8Green);
        image.push_back(c.rgb8Red);
        image.push_back(0);
    }
    // Collected apart, because the mask has to follow the last colour row.
    std::vector<unsigned char> mask;
    for (long r = h - 1; r >= 0; r--)
    {
        const unsigned char* from = buffer + r * bd->bdBytesPerRow;
        std::vector<unsigned char> colours(colourRow, 0), bitsRow(maskRow, 0);
        for (long x = 0; x < w; x++)
        {
            int index, opaque = 1;
            if (alpha)
            {
                index = from[x] >> 4;
                // The mask has a single bit, so a pixel with even a little opacity counts as
                // opaque.
                opaque = (from[x] & 15) != 0;
            }
            else
            {
                int b = bd->bdBitsPerPixel;
                index = (from[x * b / 8] >> (8 - b - (x * b) % 8)) & ((1 << b) - 1);
            }
            if (bits == 1)
                colours[x / 8] |= static_cast<unsigned char>(index << (7 - x % 8));
            else
                colours[x / 2] |= static_cast<unsigned char>(x % 2 ? index : index << 4);
            // A set mask bit lets the background through.
            if (!opaque)
                bitsRow[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
        image.insert(image.end(), colours.begin(), colours.end());
        mask.insert(mask.end(), bitsRow.begin(), bitsRow.end());
    }
    image.insert(image.end(), mask.begin(), mask.end());
    std::vector<unsigned char> head;
    put16(head, 0);
    put16(head, 1);
    put16(head, 1);
    // Each side has one byte in the directory entry, and the sizes bmIcoCanWrite lets through fit
    // in it.
    head.push_back(static_cast<unsigned char>(w));
    head.push_back(static_cast<unsigned char>(h));
    head.push_back(static_cast<unsigned char>(palette.size() >= 256 ? 0 : palette.size()));
    head.push_back(0);
    put16(head, 0);
    put16(head, 0);
    put32(head, static_cast<uint32_t>(image.size()));
    // The image starts right after the 22 bytes of directory.
    put32(head, 22);
    SioOutputStream* sos = sioFileOutputCreate(filename);
    if (!sos)
    {
        APP_LOG(filename);
        return -1;
    }
    sioOutputWriteBytes(sos, head.data(), static_cast<int>(head.size()));
    sioOutputWriteBytes(sos, image.data(), static_cast<int>(image.size()));
    return sioOutputClose(sos);
}
