// PNG: the IHDR chunk and, before the image data, a pHYs chunk in pixels per
// metre. JPEG: the frame header (SOFn) and the JFIF segment's density.
#include "bitmap/bmownsize.h"

namespace
{
unsigned long be32(const unsigned char* p)
{
    // The first byte is widened before the shift, because a byte of 0x80 or more moved up 24 bits
    // would overflow a signed int.
    return (static_cast<unsigned long>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

unsigned be16(const unsigned char* p)
{
    return (p[0] << 8) | p[1];
}

int pngSize(int* wide, int* high, double* xPerInch, double* yPerInch, const unsigned char* b,
            long count)
{
    // The signature, then IHDR: length, type, width, height.
    if (count < 24 || be32(b + 12) != 0x49484452UL)
        return -1;
    // The 24 bytes asked for above end exactly behind the height, so both reads stay inside the
    // data.
    unsigned long w = be32(b + 16), h = be32(b + 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFFUL || h > 0x7FFFFFFFUL)
        return -1;
    *wide = static_cast<int>(w);
    *high = static_cast<int>(h);
    // The walk starts at IHDR, right after the signature, and steps over it like any other chunk.
    long at = 8;
    while (at + 12 <= count)
    {
        unsigned long length = be32(b + at);
        unsigned long type = be32(b + at + 4);
        // A chunk longer than what is left ends the search, not the call: the pixel size is known
        // by then and the resolution stays 0. The loop condition keeps the subtraction from going
        // negative.
        if (type == 0x49444154UL || length > static_cast<unsigned long>(count - at - 12))
            break; // IDAT: pHYs comes before it
        // The ninth data byte must be 1, the metre. 3780 pixels per metre become 3780 * 0.0254 =
        // 96.012 per inch.
        if (type == 0x70485973UL && length >= 9 && b[at + 16] == 1)
        {
            *xPerInch = be32(b + at + 8) * 0.0254;
            *yPerInch = be32(b + at + 12) * 0.0254;
            break;
        }
        at += 12 + static_cast<long>(length);
    }
    return 0;
}

int jpegSize(int* wide, int* high, double* xPerInch, double* yPerInch, const unsigned char* b,
             long count)
{
    long at = 2;
    while (at + 4 <= count)
    {
        if (b[at] != 0xFF)
            return -1;
        unsigned marker = b[at + 1];
        // Extra 0xFF bytes may pad a marker, so one is skipped and the next is tried as its start.
        if (marker == 0xFF)
        {
            at++;
            continue;
        }
        // These markers stand alone, with no length field to read.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
        {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return -1; // the image data before any frame header
        // The length counts its own two bytes but not the marker, hence the 2 added when bounding
        // and stepping.
        long length = be16(b + at + 2);
        if (length < 2 || at + 2 + length > count)
            return -1;
        const unsigned char* s = b + at + 4;
        if (marker == 0xE0 && length >= 14 && s[0] == 'J' && s[1] == 'F' && s[2] == 'I' &&
            s[3] == 'F' && s[4] == 0)
        {
            // Unit 2 is per centimetre: 118 becomes 299.72 per inch. With other units the numbers
            // give only a ratio, so 0 is reported.
            double unit = s[7] == 1 ? 1 : s[7] == 2 ? 2.54 : 0;
            *xPerInch = be16(s + 8) * unit;
            *yPerInch = be16(s + 10) * unit;
        }
        // Every SOFn but the DHT (C4), JPG (C8) and DAC (CC) markers.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC)
        {
            // Seven bytes are the length, the precision byte, the height and the width. The walk
            // ends here, so a density counts only if its segment came earlier.
            if (length < 7)
                return -1;
            *high = static_cast<int>(be16(s + 1));
            *wide = static_cast<int>(be16(s + 3));
            return *wide > 0 && *high > 0 ? 0 : -1;
        }
        at += 2 + length;
    }
    return -1;
}
} // namespace

int bmOwnPixelSize(int* wide, int* high, double* xPerInch, double* yPerInch,
                   const unsigned char* bytes, long count)
{
    *xPerInch = *yPerInch = 0;
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (count >= 8)
    {
        bool isPng = true;
        for (int i = 0; i < 8; i++)
            isPng = isPng && bytes[i] == png[i];
        if (isPng)
            return pngSize(wide, high, xPerInch, yPerInch, bytes, count);
    }
    if (count >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        return jpegSize(wide, high, xPerInch, yPerInch, bytes, count);
    return -1;
}
