/*
 * Reads an X bitmap, which is C source text with size defines and an array of hex values, into a
 * one-bit layout and buffer, and writes such a picture back as text. Reading takes two loops over
 * one stream: the first goes line by line, collects the size and stops at the array declaration,
 * and the second goes on from there character by character. Both directions reverse the bits of a
 * byte, because the file keeps the leftmost pixel in the lowest bit and the buffer in the highest.
 */
#include "appUtil/appLog.h"
#include "bitmap/bmformats.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Bit i moves to bit 7 - i, so 0x01 gives 0x80 and 0x34 gives 0x2c. Bits above the low eight are
// ignored.
static unsigned char reverseBits(unsigned v)
{
    unsigned r = 0;
    for (int i = 0; i < 8; i++)
        if (v & (1u << i))
            r |= 0x80u >> i;
    return static_cast<unsigned char>(r);
}

static bool endsWith(const std::string& s, const char* tail)
{
    size_t n = strlen(tail);
    return s.size() >= n && !s.compare(s.size() - n, n, tail);
}

int bmReadXbmFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bdOut,
                  int* privateFormat)
{
    FILE* f = fopen(filename, "r");
    if (!f)
    {
        APP_LOG(filename);
        return -1;
    }
    long ww = -1, hh = -1;
    int valueBytes = 0;
    char line[256];
    while (fgets(line, sizeof line, f))
    {
        // fgets cuts a line at 255 characters and would hand over the rest as a line of its own,
        // so long lines are refused.
        if (strlen(line) >= 254)
        {
            APP_LOG(filename);
            fclose(f);
            return -1;
        }
        char name[256];
        int value;
        if (sscanf(line, "#define %255s %d", name, &value) == 2)
        {
            // The name before the last underscore is free: both "IMAGE_width" and a bare "width"
            // set the width.
            std::string n = name;
            size_t underscore = n.rfind('_');
            std::string tail = underscore == std::string::npos ? n : n.substr(underscore + 1);
            if (tail == "width")
                ww = value;
            else if (tail == "height")
                hh = value;
            continue;
        }
        // The assignments inside the conditions are nonzero, so they record the value size without
        // changing the outcome of the match.
        if ((sscanf(line, "static short %255s = {", name) == 1 && (valueBytes = 2)) ||
            (sscanf(line, "static unsigned char %255s = {", name) == 1 && (valueBytes = 1)) ||
            (sscanf(line, "static char %255s = {", name) == 1 && (valueBytes = 1)))
        {
            if (endsWith(name, "bits[]"))
                break;
            // An array with another name must not count as the data if the file ends without a
            // matching one.
            valueBytes = 0;
        }
    }
    if (!valueBytes)
    {
        int bits = 0;
        APP_LOG(bits);
        fclose(f);
        return -1;
    }
    BitmapLayout bd;
    bmLayoutInit(&bd);
    bd.bdPixelsWide = static_cast<uint32_t>(ww);
    bd.bdPixelsHigh = static_cast<uint32_t>(hh);
    bd.bdBitsPerSample = 1;
    bd.bdColorEncoding = BMcoBLACKWHITE;
    bd.bdUnit = BMunitPIXEL;
    bd.bdXResolution = bd.bdYResolution = 1;
    // A missing define leaves -1 and is refused here, before the row and buffer lengths are used.
    if (ww <= 0 || hh <= 0 || bmCalculateSizes(&bd))
    {
        APP_LOG(ww, hh);
        fclose(f);
        return -1;
    }
    unsigned char* buffer = static_cast<unsigned char*>(calloc(bd.bdBufferLength + 2, 1));
    if (!buffer)
    {
        fclose(f);
        return -1;
    }
    // 16-bit values fill rows in whole values: a row ending inside a value drops its last byte.
    long fileRow = valueBytes == 2 ? ((ww + 15) / 16) * 2 : bd.bdBytesPerRow;
    long total = fileRow * hh;
    long stored = 0;
    unsigned long value = 0;
    int digits = 0;
    bool inHex = false;
    // The loop ends by the count of stored bytes, not at the closing brace; a file with too few
    // values runs into EOF and fails.
    for (int c; stored < total;)
    {
        c = getc(f);
        if (c == EOF)
        {
            APP_LOG(value);
            free(buffer);
            fclose(f);
            return -1;
        }
        bool separator = c == ' ' || c == '\t' || c == '\n' || c == ',' || c == '}';
        if (c == 'x' || c == 'X')
        {
            inHex = true;
            value = 0;
            digits = 0;
            continue;
        }
        if (inHex && isxdigit(c))
        {
            value = (value << 4) | static_cast<unsigned long>(isdigit(c) ? c - '0' : (tolower(c) - 'a' + 10));
            digits++;
            continue;
        }
        if (separator && digits > 0)
        {
            // The low byte of a 16-bit value holds the pixels further left: 0x1234 is stored as
            // 0x2c, then 0x48.
            for (int b = 0; b < valueBytes && stored < total; b++, stored++)
            {
                long row = stored / fileRow, col = stored % fileRow;
                if (col < static_cast<long>(bd.bdBytesPerRow))
                    buffer[row * bd.bdBytesPerRow + col] = reverseBits((value >> (8 * b)) & 0xff);
            }
            digits = 0;
            inHex = false;
        }
    }
    fclose(f);
    *bdOut = bd;
    *pBuffer = buffer;
    *privateFormat = 11;
    return 0;
}

int bmXbmCanWrite(const BitmapLayout* bd, int privateFormat)
{
    return privateFormat == 11 && bd->bdBitsPerPixel == 1 ? 0 : -1;
}

int bmWriteXbmFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd, int)
{
    FILE* f = fopen(filename, "w");
    if (!f)
    {
        APP_LOG(filename);
        return -1;
    }
    fprintf(f, "#define %s_width %d\n", "IMAGE", static_cast<int>(bd->bdPixelsWide));
    fprintf(f, "#define %s_height %d\n", "IMAGE", static_cast<int>(bd->bdPixelsHigh));
    fprintf(f, "static unsigned char %s_bits[] = {", "IMAGE");
    for (uint32_t i = 0; i < bd->bdBufferLength; i++)
    {
        unsigned v = buffer[i];
        // A set bit in the file is black, so white-black samples are inverted first.
        if (bd->bdColorEncoding == BMcoWHITEBLACK)
            v = 255 - v;
        fprintf(f, "%s0x%02x", i == 0 ? "\n   " : i % 12 == 0 ? ",\n   " : ", ", reverseBits(v));
    }
    fprintf(f, "};\n");
    // Buffered text may reach the disk as late as fclose, so its failure counts as a failed write.
    return fclose(f) ? -1 : 0;
}
