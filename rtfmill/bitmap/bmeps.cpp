// Bitmaps as PostScript image operators and as EPS files.
#include "bitmap/bmeps.h"

#include "appUtil/appLog.h"
#include "appUtil/sioFileio.h"
#include "appUtil/sioFilters.h"
#include "appUtil/utilPs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Hexadecimal data lines hold this many characters.
const int HEX_LINE_WIDTH = 72;

// For interpreters without colorimage: show the colour data as grey.
const char* const colorImageProcedure[] = {
    "\t/bwproc {",
    "\t    rgbproc",
    "\t    dup length 3 idiv string 0 3 0",
    "\t    5 -1 roll {",
    "\t\tadd 2 1 roll 1 sub dup 0 eq {",
    "\t\t    pop 3 idiv",
    "\t\t    3 -1 roll",
    "\t\t    dup 4 -1 roll",
    "\t\t    dup 3 1 roll",
    "\t\t    5 -1 roll put",
    "\t\t    1 add 3 0",
    "\t\t} { 2 1 roll } ifelse",
    "\t    } forall",
    "\t    pop pop pop",
    "\t} def",
    "\t/colorimage where {pop} {",
    "\t    /colorimage {pop pop /rgbproc exch def {bwproc} image} bind def",
    "\t} ifelse",
};

// PostScript images take at most 12 bits per component, so 16-bit samples are announced as 12;
// bmPsWriteImageRows packs them to match.
int samplesBits(const BitmapLayout* bd)
{
    return bd->bdBitsPerSample > 12 ? 12 : bd->bdBitsPerSample;
}

// An RGB bitmap with alpha goes out as red, green and blue only.
int directBitsPerPixel(const BitmapLayout* bd)
{
    if (bd->bdColorEncoding == BMcoRGB && bd->bdHasAlpha)
        return 3 * bd->bdBitsPerSample;
    // Counts the packed size, not the stored one: 16-bit RGB takes 3 * 12 = 36 bits per pixel.
    if (bd->bdBitsPerSample == 16)
        return bd->bdSamplesPerPixel * 12;
    return bd->bdBitsPerPixel;
}

// Maps the unit square to the image with y reversed: the top edge, y = 1, goes to -h + h = 0, the
// first row. Rows can thus be sent top first.
void writeMatrix(SioOutputStream* sos, int w, int h)
{
    sioOutputPrintf(sos, "[ %u 0 0 -%u 0 %u ]\n", w, h, h);
}

// Points per pixel, taking the resolution as pixels per unit: 300 per inch gives 72 / 300 = 0.24,
// and a metre holds 2834.65 points. Without a positive resolution a pixel counts as one point.
double unitFactor(const BitmapLayout* bd, int resolution)
{
    switch (bd->bdUnit)
    {
    case BMunitM:
        return resolution > 0 ? 2834.65 / resolution : 1.0;
    case BMunitINCH:
        return resolution > 0 ? 72.0 / resolution : 1.0;
    case BMunitPOINT:
        return resolution > 0 ? 1.0 / resolution : 1.0;
    case BMunitPIXEL:
        return 1.0;
    default:
        APP_LOG(bd->bdUnit);
        return 1.0;
    }
}

void putRgb(std::vector<unsigned char>& out, const RGB8Color& c)
{
    out.push_back(c.rgb8Red);
    out.push_back(c.rgb8Green);
    out.push_back(c.rgb8Blue);
}

// The palette colour of an index, black for an index past the palette.
const RGB8Color& paletteColor(const BitmapLayout* bd, int index)
{
    // Static because the function returns a reference, which must outlive the call.
    static const RGB8Color black = {0, 0, 0, 255};
    if (!bd->bdRGB8Palette || index >= bd->bdColorCount)
        return black;
    return bd->bdRGB8Palette[index];
}
} // namespace

// The bytes one row takes in the PostScript data, before any encoding, or -1 for an encoding it
// does not know. It has to agree with what bmPsWriteImageRows emits, since bmPsDrawImage sizes the
// interpreter's read string with it. Five 16-bit grey columns give (5 * 12 + 7) / 8 = 8 bytes.
int bmPsBytesPerRow(const BitmapLayout* bd, int columns, int useIndexedImages)
{
    long w = columns;
    switch (bd->bdColorEncoding)
    {
    case BMcoBLACKWHITE:
    case BMcoWHITEBLACK:
    case BMcoRGB:
        return static_cast<int>((w * directBitsPerPixel(bd) + 7) / 8);
    case BMcoRGB8PALETTE:
        // One-bit palette images go out as a mask, so they keep one bit per pixel even when
        // indexed images are off.
        if (bd->bdBitsPerPixel == 1)
            return static_cast<int>((w + 7) / 8);
        // Without indexed images each pixel is expanded to three bytes of RGB.
        return static_cast<int>((w * (useIndexedImages ? bd->bdBitsPerPixel : 24) + 7) / 8);
    default:
        APP_LOG(bd->bdColorEncoding);
        return -1;
    }
}

// Writes the operator and its operands, in one of four forms: imagemask for one-bit pixels, image
// for greys, colorimage for RGB and expanded palettes, or a Level 2 image dictionary for indexed
// ones. When dataSource reads from currentfile, the pixel data must follow at once, with nothing
// else written between.
void bmPsWriteImageOperator(SioOutputStream* sos, const BitmapLayout* bd, int columns, int rows,
                            const char* dataSource, int useIndexedImages)
{
    unsigned w = static_cast<unsigned>(columns), h = static_cast<unsigned>(rows);
    int enc = bd->bdColorEncoding;
    if (enc > BMcoRGB8PALETTE)
    {
        APP_LOG(bd->bdColorEncoding);
        return;
    }
    int mask = ((enc == BMcoBLACKWHITE || enc == BMcoWHITEBLACK) && bd->bdBitsPerSample == 1) ||
               (enc == BMcoRGB8PALETTE && bd->bdBitsPerPixel == 1);
    if (mask)
    {
        // The mask paints in the current colour, so palette entry 0 is made current before it;
        // without a two-colour palette, black is used.
        if (enc == BMcoRGB8PALETTE && bd->bdColorCount == 2 && bd->bdRGB8Palette)
        {
            const RGB8Color& c = bd->bdRGB8Palette[0];
            if (c.rgb8Red == c.rgb8Green && c.rgb8Green == c.rgb8Blue)
                sioOutputPrintf(sos, "%g setgray\n", c.rgb8Red / 255.0);
            else
                sioOutputPrintf(sos, "%g %g %g setrgbcolor\n", c.rgb8Red / 255.0,
                                c.rgb8Green / 255.0, c.rgb8Blue / 255.0);
        }
        else
            sioOutputPutString("0 setgray\n", sos);
        sioOutputPrintf(sos, "%u %u", w, h);
        // With polarity false, imagemask paints the 0 bits and leaves the page untouched under the
        // 1 bits. Black-on-white data fits this because bmPsWriteImageRows inverts it.
        sioOutputPutString(" false\n", sos);
        writeMatrix(sos, columns, rows);
        sioOutputPrintf(sos, "%s\n", dataSource);
        sioOutputPutString("imagemask\n", sos);
        return;
    }
    if (enc == BMcoBLACKWHITE || enc == BMcoWHITEBLACK)
    {
        sioOutputPrintf(sos, "%u %u", w, h);
        sioOutputPrintf(sos, " %d\n", samplesBits(bd));
        writeMatrix(sos, columns, rows);
        sioOutputPrintf(sos, "%s\n", dataSource);
        sioOutputPutString("image\n", sos);
        return;
    }
    if (enc == BMcoRGB || !useIndexedImages)
    {
        // Defined ahead of the operator, so that an interpreter lacking colorimage finds a
        // replacement by the time it gets there.
        for (const char* line : colorImageProcedure)
            sioOutputPrintf(sos, "%s\n", line);
        sioOutputPrintf(sos, "%u %u %d\n", w, h, enc == BMcoRGB ? samplesBits(bd) : 8);
        writeMatrix(sos, columns, rows);
        sioOutputPrintf(sos, "%s\n", dataSource);
        // The false says that a single source delivers all three components interleaved, the order
        // in which the row writer puts them out.
        sioOutputPrintf(sos, "false %d colorimage\n", 3);
        return;
    }
    // Indexed wants the highest index, not the count: 16 colours give 15.
    sioOutputPrintf(sos, "[ /Indexed /DeviceRGB %d\n", bd->bdColorCount - 1);
    sioOutputPutString("<\n", sos);
    for (int i = 0; i < bd->bdColorCount; i++)
    {
        const RGB8Color& c = bd->bdRGB8Palette[i];
        sioOutputPrintf(sos, " %02x%02x%02x\n", c.rgb8Red, c.rgb8Green, c.rgb8Blue);
    }
    sioOutputPutString(">\n", sos);
    sioOutputPutString("] setcolorspace\n", sos);
    sioOutputPutString("10 dict\n", sos);
    sioOutputPutString("  dup /ImageType 1 put\n", sos);
    sioOutputPrintf(sos, "  dup /Width %u put\n", w);
    sioOutputPrintf(sos, "  dup /Height %u put\n", h);
    sioOutputPrintf(sos, "  dup /ImageMatrix [ %u 0 0 -%u 0 %u ] put\n", w, h, h);
    sioOutputPrintf(sos, "  dup /BitsPerComponent %d put\n", bd->bdBitsPerPixel);
    sioOutputPrintf(sos, "  dup /DataSource %s put\n", dataSource);
    // Maps samples to themselves so that they serve as palette indexes: 4 bits give [ 0 15 ].
    sioOutputPrintf(sos, "  dup /Decode [ 0 %d ] put\n", (1 << bd->bdBitsPerPixel) - 1);
    sioOutputPutString("image\n", sos);
}

// Builds the encoder chain that bmPsWriteImageRows writes to through bpdRows: either Flate into
// base 85 into sos, or hexadecimal into sos. The choice must match the data source named in the
// operator. After success the caller ends with bmPsDataWriterClose; after -1 nothing is left open.
int bmPsDataWriterOpen(BmPsDataWriter* bpd, SioOutputStream* sos, const BitmapLayout*,
                       int useFilters, int useIndexedImages)
{
    // The null pointers tell bmPsDataWriterClose which streams were never opened, which the
    // failure path below relies on.
    memset(bpd, 0, sizeof *bpd);
    bpd->bpdUseFilters = useFilters;
    bpd->bpdUseIndexedImages = useIndexedImages;
    bpd->bpdOutput = sos;
    if (useFilters)
    {
        bpd->bpdBase85 = sioBase85OutputCreate(sos);
        if (!bpd->bpdBase85)
        {
            APP_LOG(bpd->bpdBase85);
            return -1;
        }
        bpd->bpdFlate = sioFlateOutputCreate(bpd->bpdBase85);
        if (!bpd->bpdFlate)
        {
            APP_LOG(bpd->bpdFlate);
            bmPsDataWriterClose(bpd);
            return -1;
        }
        bpd->bpdRows = bpd->bpdFlate;
    }
    else
    {
        bpd->bpdHex = sioHexOutputCreate(sos, HEX_LINE_WIDTH, 1);
        if (!bpd->bpdHex)
        {
            APP_LOG(bpd->bpdHex);
            return -1;
        }
        bpd->bpdRows = bpd->bpdHex;
    }
    return 0;
}

// Closes the encoders but not sos, on which bmPsDrawImage goes on writing. Returns -1 if one fails
// to close, yet still closes the rest; the pointers are nulled, so a second call does nothing.
int bmPsDataWriterClose(BmPsDataWriter* bpd)
{
    int rval = 0;
    // Flate comes before base 85, because closing it pushes its last compressed bytes into the
    // base 85 stream, which must still be open.
    for (SioOutputStream** s : {&bpd->bpdFlate, &bpd->bpdBase85, &bpd->bpdHex})
    {
        if (*s && sioOutputClose(*s))
            rval = -1;
        *s = nullptr;
    }
    bpd->bpdRows = nullptr;
    return rval;
}

// Converts the rectangle row by row into out and sends each row to the encoder, starting every row
// on a byte boundary as PostScript expects. The rectangle is not checked here; bmPsDrawImage does
// that. Returns -1 for a pixel layout without a branch below or for a short write, when earlier
// rows may already have gone out.
int bmPsWriteImageRows(BmPsDataWriter* bpd, int firstColumn, int firstRow, int columns, int rows,
                       const BitmapLayout* bd, const unsigned char* buffer)
{
    int enc = bd->bdColorEncoding;
    int bpp = bd->bdBitsPerPixel;
    // Direct means that stored sample values are sent without a palette lookup or alpha handling,
    // though they may still be inverted, shifted or packed.
    int direct = enc == BMcoBLACKWHITE || enc == BMcoWHITEBLACK ||
                 (enc == BMcoRGB && !bd->bdHasAlpha) ||
                 (enc == BMcoRGB8PALETTE && (bpd->bpdUseIndexedImages || bpp == 1));
    long firstBit = static_cast<long>(firstColumn) * bpp;
    // Where in its byte the first column starts: column 3 at 4 bits per pixel is bit 12, so byte 1
    // and bit 4.
    int originBit = static_cast<int>(firstBit % 8);
    // PostScript takes 0 as black, while this encoding stores black as the high value.
    int invert = enc == BMcoBLACKWHITE;
    std::vector<unsigned char> out;

    for (int row = firstRow; row < firstRow + rows; row++)
    {
        const unsigned char* from = buffer + static_cast<size_t>(row) * bd->bdBytesPerRow;
        out.clear();
        if (direct && bd->bdBitsPerSample == 16)
        {
            const uint16_t* samples = reinterpret_cast<const uint16_t*>(from) +
                                      static_cast<long>(firstColumn) * bd->bdSamplesPerPixel;
            long count = static_cast<long>(columns) * bd->bdSamplesPerPixel;
            // Two samples, cut to their top 12 bits, fill three bytes: 0xABCD and 0x1234 become AB
            // C1 23. An odd last sample takes two bytes, with the low four bits zero, so AB C0.
            for (long i = 0; i < count; i += 2)
            {
                int a = samples[i] >> 4;
                if (invert)
                    a = 4095 - a;
                if (i + 1 < count)
                {
                    int b = samples[i + 1] >> 4;
                    if (invert)
                        b = 4095 - b;
                    out.push_back(static_cast<unsigned char>(a >> 4));
                    out.push_back(static_cast<unsigned char>(((a & 15) << 4) | (b >> 8)));
                    out.push_back(static_cast<unsigned char>(b & 255));
                }
                else
                {
                    out.push_back(static_cast<unsigned char>(a >> 4));
                    out.push_back(static_cast<unsigned char>((a & 15) << 4));
                }
            }
        }
        else if (direct && originBit == 0)
        {
            const unsigned char* p = from + firstBit / 8;
            // Rounded up to whole bytes; spare bits after the last column are sent as stored, and
            // the interpreter skips them as row padding.
            long n = (static_cast<long>(columns) * bpp + 7) / 8;
            out.assign(p, p + n);
            if (invert)
                for (unsigned char& c : out)
                    c = static_cast<unsigned char>(255 - c);
        }
        else if (enc == BMcoRGB && bd->bdHasAlpha)
        {
            if (bd->bdBitsPerSample != 8)
            {
                APP_LOG(bd->bdBitsPerSample);
                return -1;
            }
            const unsigned char* p = from + static_cast<long>(firstColumn) * 4;
            for (int i = 0; i < columns; i++, p += 4)
            {
                // There is no blending: alpha 127 and up keeps the colour, anything lower turns
                // white.
                int opaque = p[3] > 126;
                out.push_back(opaque ? p[0] : 255);
                out.push_back(opaque ? p[1] : 255);
                out.push_back(opaque ? p[2] : 255);
            }
        }
        else if (direct && bpp < 8)
        {
            // The bit string from the first column on, shifted to start a byte.
            const unsigned char* p = from + firstBit / 8;
            long bits = static_cast<long>(columns) * bpp;
            long n = (bits + 7) / 8;
            // Bytes of the row left from p on. It keeps p[i + 1] inside the row: with 13 one-bit
            // pixels from column 3, two bytes are left, so the second output byte gets zeros from
            // the right instead of a third byte.
            long available = (static_cast<long>(bd->bdPixelsWide) * bpp + 7) / 8 - firstBit / 8;
            for (long i = 0; i < n; i++)
            {
                int hi = p[i];
                int lo = i + 1 < available ? p[i + 1] : 0;
                // With originBit 3 the low five bits of one byte move up and the top three of the
                // next fill in. originBit is not 0 here, as that case was taken above.
                unsigned char c = static_cast<unsigned char>((hi << originBit) | (lo >> (8 - originBit)));
                if (invert)
                    c = static_cast<unsigned char>(255 - c);
                out.push_back(c);
            }
            // Clears the padding after the last column, after any inversion: 10 bits leave 2 in
            // the last byte, so the mask is 0xC0.
            if (bits % 8)
                out.back() &= static_cast<unsigned char>(0xff << (8 - bits % 8));
        }
        else if (enc == BMcoRGB8PALETTE && bpp == 8)
        {
            for (int i = 0; i < columns; i++)
                putRgb(out, paletteColor(bd, from[firstColumn + i]));
        }
        else if (enc == BMcoRGB8PALETTE && bpp == 4 && (originBit == 0 || originBit == 4))
        {
            // Even columns sit in the high four bits, odd ones in the low four, so either start
            // works.
            for (long c = firstColumn; c < firstColumn + columns; c++)
            {
                int byte = from[c / 2];
                putRgb(out, paletteColor(bd, c % 2 ? byte & 15 : byte >> 4));
            }
        }
        else if (enc == BMcoRGB8PALETTE && bpp == 2 && originBit == 0)
        {
            // Taken only when the first column is a multiple of 4; the first pixel of a byte is in
            // its top two bits.
            for (long c = firstColumn; c < firstColumn + columns; c++)
            {
                int byte = from[c / 4];
                putRgb(out, paletteColor(bd, (byte >> (6 - 2 * (c % 4))) & 3));
            }
        }
        else
        {
            APP_LOG(direct, bd->bdBitsPerPixel, originBit, bd->bdColorEncoding);
            return -1;
        }
        if (!out.empty() &&
            sioOutputWriteBytes(bpd->bpdRows, out.data(), static_cast<int>(out.size())) !=
                static_cast<int>(out.size()))
            return -1;
    }
    return 0;
}

// Draws the rectangle with its lower left corner at x, y. xScale and yScale are the size of the
// whole drawn image, not of a pixel, because PostScript images fill the unit square. After a late
// failure the PostScript already written stays in sos, unfinished, so the caller must discard it.
int bmPsDrawImage(SioOutputStream* sos, double xScale, double yScale, int x, int y,
                  int firstColumn, int firstRow, int columns, int rows, int useFilters,
                  int useIndexedImages, const BitmapLayout* bd, const unsigned char* buffer)
{
    // Only palette bitmaps can be indexed; clearing the flag here keeps the operator, the row
    // length and the row writer in agreement.
    if (bd->bdColorEncoding != BMcoRGB8PALETTE)
        useIndexedImages = 0;
    if (firstColumn < 0 || firstRow < 0 || columns < 1 || rows < 1 ||
        static_cast<long>(firstColumn) + columns > static_cast<long>(bd->bdPixelsWide) ||
        static_cast<long>(firstRow) + rows > static_cast<long>(bd->bdPixelsHigh))
    {
        APP_LOG(firstColumn, firstRow, columns, rows, bd->bdPixelsWide, bd->bdPixelsHigh);
        return -1;
    }
    // The private dictionary takes the definitions of line and of the colorimage replacement, and
    // the closing end and grestore drop them again.
    sioOutputPrintf(sos, "gsave 10 dict begin %% {> bitmap image\n");
    int translated = x != 0 || y != 0;
    int scaled = xScale != 1 || yScale != 1;
    if (translated)
        sioOutputPrintf(sos, "%d %d translate ", x, y);
    if (scaled)
        sioOutputPrintf(sos, "%f %f scale ", xScale, yScale);
    if (translated || scaled)
        sioOutputPutString("\n", sos);

    // Decoding undoes bmPsDataWriterOpen's chain from the outside in: base 85 first, then Flate.
    const char* source = "currentfile /ASCII85Decode filter /FlateDecode filter";
    if (!useFilters)
    {
        int bytesPerRow = bmPsBytesPerRow(bd, columns, useIndexedImages);
        if (bytesPerRow < 0)
        {
            APP_LOG(bytesPerRow);
            return -1;
        }
        // Each call of the hexadecimal source fills this string once, so its length must be
        // exactly one row.
        sioOutputPrintf(sos, "/line %d string def\n", bytesPerRow);
        source = "{ currentfile line readhexstring pop } bind";
    }
    bmPsWriteImageOperator(sos, bd, columns, rows, source, useIndexedImages);

    BmPsDataWriter bpd;
    if (bmPsDataWriterOpen(&bpd, sos, bd, useFilters, useIndexedImages))
        return -1;
    if (bmPsWriteImageRows(&bpd, firstColumn, firstRow, columns, rows, bd, buffer))
    {
        APP_LOG_FAIL();
        bmPsDataWriterClose(&bpd);
        return -1;
    }
    // Closing flushes what the encoders still hold, which must reach sos before the closing
    // operators do.
    if (bmPsDataWriterClose(&bpd))
        return -1;
    sioOutputPrintf(sos, "end grestore %% }< bitmap image\n");
    return 0;
}

// Here the scales multiply the natural size, unlike in bmPsDrawImage: 600 columns at 300 per inch
// and scale 1 come out 600 * 0.24 = 144 points wide.
int bmPsDrawImageInUnits(SioOutputStream* sos, double xScale, double yScale, int x, int y,
                         int firstColumn, int firstRow, int columns, int rows, int useFilters,
                         int useIndexedImages, const BitmapLayout* bd,
                         const unsigned char* buffer)
{
    double wide = columns * xScale * unitFactor(bd, bd->bdXResolution);
    double high = rows * yScale * unitFactor(bd, bd->bdYResolution);
    return bmPsDrawImage(sos, wide, high, x, y, firstColumn, firstRow, columns, rows, useFilters,
                         useIndexedImages, bd, buffer);
}

// Returns 0 for yes and -1 for no, looking only at the sample size; other unsupported layouts show
// up as a failure while drawing.
int bmEpsCanWrite(const BitmapLayout* bd, int)
{
    switch (bd->bdBitsPerSample)
    {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
        return 0;
    default:
        return -1;
    }
}

// Writes the whole bitmap at its natural size as a one-page EPS file. A privateType above 1
// selects compressed data and indexed palettes, which need PostScript Level 2; otherwise the data
// is plain hexadecimal.
int bmWriteEpsFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                   int privateType)
{
    if (bmEpsCanWrite(bd, privateType))
    {
        APP_LOG(bd->bdBitsPerSample);
        return -1;
    }
    SioOutputStream* sos = sioFileOutputCreate(filename);
    if (!sos)
    {
        APP_LOG(filename, sos);
        return -1;
    }
    double wide = bd->bdPixelsWide * unitFactor(bd, bd->bdXResolution);
    double high = bd->bdPixelsHigh * unitFactor(bd, bd->bdYResolution);
    // Rounded up so that the stated size covers the whole picture: 24.24 points become 25.
    psEpsHeaderComments(sos, "Rtfmill bitmap library", filename, static_cast<int>(std::ceil(wide)),
                        static_cast<int>(std::ceil(high)));
    int level2 = privateType > 1;
    if (bmPsDrawImage(sos, wide, high, 0, 0, 0, 0, static_cast<int>(bd->bdPixelsWide),
                      static_cast<int>(bd->bdPixelsHigh), level2, level2, bd, buffer))
    {
        APP_LOG_FAIL();
        sioOutputClose(sos);
        remove(filename); // no half-written picture is left behind
        return -1;
    }
    sioOutputPutString("showpage\n", sos);
    sioOutputPrintf(sos, "%%%%Trailer\n");
    sioOutputPrintf(sos, "%%%%EOF\n");
    // Buffered output may fail only at this point, so a failed close counts as a failed write and
    // the file is removed.
    if (sioOutputClose(sos))
    {
        APP_LOG(filename);
        remove(filename);
        return -1;
    }
    return 0;
}
