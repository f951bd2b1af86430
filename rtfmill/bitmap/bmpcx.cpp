/*
 * Reads a run-length coded PCX file with one plane of 1 or 8 bits per pixel. The header gives the
 * layout, the layout sizes the buffer, the runs fill it row by row, and for 8 bits the palette is
 * then fetched from the end of the file. Every failure breaks out to one shared cleanup. The
 * outputs are set only on success, and the caller then owns the buffer and the palette.
 */
#include "appUtil/appLog.h"
#include "bitmap/bmformats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int bmReadPcxFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bdOut,
                  int* privateFormat)
{
    FILE* f = fopen(filename, "rb");
    if (!f)
    {
        APP_LOG(filename);
        return -1;
    }
    unsigned char h[128];
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    int rval = -1;
    do
    {
        if (fread(h, 1, 128, f) != 128)
        {
            APP_LOG(filename);
            break;
        }
        // The first byte marks the format and the third says that the data is run-length coded,
        // the only coding handled below.
        if (h[0] != 10 || h[2] != 1)
        {
            APP_LOG(filename, h[0], h[2]);
            break;
        }
        int bitsPixelPlane = h[3];
        // Numbers are stored low byte first. The bounds are inclusive, so 0 to 639 is 640 pixels
        // wide.
        long xmin = h[4] | (h[5] << 8), ymin = h[6] | (h[7] << 8);
        long xmax = h[8] | (h[9] << 8), ymax = h[10] | (h[11] << 8);
        int planes = h[65];
        long bytesLinePlane = h[66] | (h[67] << 8);
        long wide = xmax - xmin + 1, high = ymax - ymin + 1;
        // Bounds in the wrong order would give a negative size, which would turn huge as unsigned;
        // it becomes 0 instead.
        bd.bdPixelsWide = static_cast<uint32_t>(wide > 0 ? wide : 0);
        bd.bdPixelsHigh = static_cast<uint32_t>(high > 0 ? high : 0);
        bd.bdUnit = BMunitPIXEL;
        bd.bdXResolution = bd.bdYResolution = 1;
        if (bitsPixelPlane == 1 && planes == 1)
        {
            bd.bdBitsPerSample = 1;
            bd.bdColorEncoding = BMcoWHITEBLACK;
        }
        else if (bitsPixelPlane == 8 && planes == 1)
        {
            bd.bdBitsPerSample = 8;
            bd.bdBitsPerPixel = 8;
            bd.bdColorEncoding = BMcoRGB8PALETTE;
            bd.bdColorCount = 256;
        }
        else
        {
            APP_LOG(bitsPixelPlane, planes);
            APP_LOG(filename);
            break;
        }
        if (bmCalculateSizes(&bd))
            break;
        // Lines in the file may be padded beyond the row, but a shorter line could not fill it.
        if (bytesLinePlane < static_cast<long>(bd.bdBytesPerRow))
        {
            APP_LOG(bytesLinePlane);
            break;
        }
        if (bd.bdColorEncoding == BMcoRGB8PALETTE)
        {
            bd.bdRGB8Palette = static_cast<RGB8Color*>(malloc(256 * sizeof(RGB8Color)));
            if (!bd.bdRGB8Palette)
            {
                APP_LOG(bd.bdRGB8Palette);
                break;
            }
        }
        // The extra byte keeps an empty picture from asking for zero bytes, for which calloc may
        // return null.
        buffer = static_cast<unsigned char*>(calloc(bd.bdBufferLength + 1, 1));
        if (!buffer)
        {
            APP_LOG(bd.bdBufferLength, buffer);
            break;
        }
        // These live outside the row loop so that the rest of a run survives into the next line.
        int count = 0, value = 0;
        bool ok = true;
        for (uint32_t row = 0; row < bd.bdPixelsHigh && ok; row++)
        {
            unsigned char* to = buffer + row * bd.bdBytesPerRow;
            for (long ret = 0; ret < bytesLinePlane; ret++)
            {
                // A run may carry over from one line into the next.
                if (count == 0)
                {
                    int c = getc(f);
                    if (c == EOF)
                    {
                        APP_LOG(filename);
                        ok = false;
                        break;
                    }
                    // A byte with both top bits set is a run length in its low six bits: 0xC5 0x07
                    // stands for five bytes of 7. A pixel value of 192 or more therefore has to be
                    // stored as a run too.
                    if (c >= 192)
                    {
                        count = c & 63;
                        value = getc(f);
                        if (value == EOF)
                        {
                            APP_LOG(filename);
                            ok = false;
                            break;
                        }
                        if (count == 0)
                            continue;
                    }
                    else
                    {
                        count = 1;
                        value = c;
                    }
                }
                count--;
                // Padding bytes are used up but not stored, which keeps the next line in step.
                if (ret < static_cast<long>(bd.bdBytesPerRow))
                    to[ret] = static_cast<unsigned char>(value);
            }
        }
        if (!ok)
            break;
        if (bd.bdColorEncoding == BMcoRGB8PALETTE)
        {
            unsigned char pal[769];
            // The palette is the last 769 bytes: a marker byte of 12, then 256 red, green and blue
            // triples. Seeking is harmless now, as the pixels have been read.
            if (fseek(f, -769, SEEK_END) || fread(pal, 1, 769, f) != 769 || pal[0] != 12)
            {
                APP_LOG(filename);
                break;
            }
            for (int i = 0; i < 256; i++)
                bd.bdRGB8Palette[i] = RGB8Color{pal[1 + 3 * i], pal[2 + 3 * i], pal[3 + 3 * i], 255};
        }
        rval = 0;
    } while (false);
    fclose(f);
    if (rval)
    {
        // The buffer may still be null here, which free accepts.
        free(buffer);
        bmLayoutClean(&bd);
        return -1;
    }
    *bdOut = bd;
    *pBuffer = buffer;
    *privateFormat = 0;
    return 0;
}
