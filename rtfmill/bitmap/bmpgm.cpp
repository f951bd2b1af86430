/*
 * Reads the six PNM kinds, P1 to P6, into 1-bit, 8-bit grey or 8-bit RGB rows. One number scanner
 * serves the header of all kinds and the pixel values of the plain ones (P1 to P3), while the raw
 * ones (P4 to P6) are taken in a single read. Failures break out to one exit that closes the file
 * and frees the buffer, and the outputs are set only on success.
 */
#include "appUtil/appLog.h"
#include "bitmap/bmformats.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// A decimal number after white space and comments; -1 on failure.
long readNumber(FILE* f)
{
    int c = getc(f);
    // It loops because a comment may be followed by more white space or another comment.
    for (;;)
    {
        while (c != EOF && isspace(c))
            c = getc(f);
        if (c != '#')
            break;
        while (c != EOF && c != '\n')
            c = getc(f);
        if (c == EOF)
        {
            APP_LOG(c);
            return -1;
        }
    }
    if (c == EOF || !isdigit(c))
    {
        APP_LOG_CHAR(c);
        return -1;
    }
    long v = 0;
    while (c != EOF && isdigit(c))
    {
        // Further digits are read but dropped once the value has nine digits, so it stays at
        // 999999999 or below and fits a 32-bit long.
        if (v < 100000000)
            v = 10 * v + (c - '0');
        c = getc(f);
    }
    // The character that ended the number goes back, so the raw kinds can count on exactly one
    // separator still standing before their data.
    if (c != EOF)
        ungetc(c, f);
    return v;
}
} // namespace

int bmReadPnmFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bdOut,
                  int* privateFormat)
{
    FILE* f = fopen(filename, "rb");
    if (!f)
    {
        APP_LOG(filename, f);
        return -1;
    }
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    int rval = -1;
    do
    {
        int c = getc(f);
        int digit = getc(f);
        if (c != 'P' || digit < '1' || digit > '6')
        {
            APP_LOG_CHAR(c == 'P' ? digit : c);
            break;
        }
        digit -= '0';
        long wide = readNumber(f);
        long high = readNumber(f);
        if (wide < 0 || high < 0)
        {
            APP_LOG_FAIL();
            break;
        }
        long maxval = 1;
        // The two bitmap kinds have no maximum in their header; reading one would swallow pixel
        // data.
        if (digit != 1 && digit != 4)
        {
            maxval = readNumber(f);
            // A zero maximum would divide by zero when scaling.
            if (maxval <= 0)
            {
                APP_LOG(maxval);
                break;
            }
        }
        bd.bdPixelsWide = static_cast<uint32_t>(wide);
        bd.bdPixelsHigh = static_cast<uint32_t>(high);
        bd.bdUnit = BMunitPIXEL;
        bd.bdXResolution = bd.bdYResolution = 1;
        switch (digit)
        {
        case 1:
        case 4:
            // In these kinds a 1 bit is black, so bits go into the buffer without inversion.
            bd.bdColorEncoding = BMcoBLACKWHITE;
            bd.bdBitsPerSample = 1;
            break;
        case 2:
        case 5:
            bd.bdColorEncoding = BMcoWHITEBLACK;
            bd.bdBitsPerSample = 8;
            break;
        default:
            bd.bdColorEncoding = BMcoRGB;
            bd.bdBitsPerSample = 8;
            break;
        }
        if (bmCalculateSizes(&bd))
            break;
        // The buffer must start zeroed, as P1 only ever sets bits. The extra byte avoids a
        // zero-sized request for an empty picture.
        buffer = static_cast<unsigned char*>(calloc(bd.bdBufferLength + 1, 1));
        if (!buffer)
        {
            APP_LOG(buffer);
            break;
        }
        bool ok = true;
        if (digit == 1)
        {
            for (uint32_t row = 0; row < bd.bdPixelsHigh && ok; row++)
                for (uint32_t col = 0; col < bd.bdPixelsWide; col++)
                {
                    long v = readNumber(f);
                    if (v < 0)
                    {
                        APP_LOG(row, col);
                        ok = false;
                        break;
                    }
                    // The leftmost pixel is the top bit: column 10 lands in byte 1 with mask 0x20.
                    if (v)
                        buffer[row * bd.bdBytesPerRow + col / 8] |= 0x80 >> (col % 8);
                }
        }
        else if (digit == 2 || digit == 3)
        {
            // Here col counts bytes of the whole buffer, not columns: each sample takes one byte,
            // and P3 has three to a pixel.
            for (uint32_t col = 0; col < bd.bdBufferLength; col++)
            {
                long v = readNumber(f);
                if (v < 0)
                {
                    APP_LOG(col);
                    ok = false;
                    break;
                }
                // A sample above the stated maximum is clamped, since scaling it would pass 255
                // and wrap in the byte.
                if (v > maxval)
                    v = maxval;
                // With a maximum of 15, a sample of 7 becomes 7 * 255 / 15 = 119.
                buffer[col] = static_cast<unsigned char>(v * 255 / maxval);
            }
        }
        else
        {
            // Drops the one separator that readNumber put back; a data byte that looks like white
            // space must not be skipped.
            getc(f);
            if (fread(buffer, 1, bd.bdBufferLength, f) != bd.bdBufferLength)
            {
                APP_LOG(bd.bdBufferLength);
                ok = false;
            }
        }
        if (!ok)
            break;
        *privateFormat = digit;
        rval = 0;
    } while (false);
    fclose(f);
    if (rval)
    {
        free(buffer);
        return -1;
    }
    *bdOut = bd;
    *pBuffer = buffer;
    return 0;
}
