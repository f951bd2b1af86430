/*
 * Reads and writes 1-bit WBMP pictures: a type number, a fixed header byte, width and height, then
 * the packed rows. The two multi-byte helpers mirror each other and carry the type and the sizes.
 * The reader takes the rows in one read into a buffer the caller owns on success; the writer
 * checks the layout first and then sends byte after byte.
 */
#include "appUtil/appLog.h"
#include "appUtil/sioFileio.h"
#include "bitmap/bmformats.h"

#include <cstdlib>

namespace
{
// A multi-byte integer: 7 bits a byte, most significant first, bit 7 on all but the last.
int readMultiByte(SioInputStream* sis, long* value)
{
    *value = 0;
    // Five bytes carry 35 bits, enough for a 32-bit size; a longer chain is refused.
    for (int i = 0; i < 5; i++)
    {
        int c = sioInputGetCharacter(sis);
        if (c < 0)
        {
            APP_LOG(c);
            return -1;
        }
        *value = (*value << 7) | (c & 0x7f);
        // A clear top bit ends the number: 0x81 0x20 gives (1 << 7) | 32 = 160.
        if (!(c & 0x80))
            return 0;
    }
    APP_LOG(*value);
    return -1;
}

void writeMultiByte(SioOutputStream* sos, unsigned long v)
{
    unsigned char bytes[5];
    int n = 0;
    // The groups are collected lowest first. The body runs at least once, so 0 still yields one
    // byte.
    do
    {
        bytes[n++] = static_cast<unsigned char>(v & 0x7f);
        v >>= 7;
    } while (v && n < 5);
    // Sending backwards puts the highest group first. n is 0 for the last byte sent, which
    // therefore goes without the continuation bit.
    while (n-- > 0)
        sioOutputPutCharacter(bytes[n] | (n ? 0x80 : 0), sos);
}
} // namespace

int bmReadWbmpFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bdOut,
                   int* privateFormat)
{
    SioInputStream* sis = sioFileInputCreate(filename);
    if (!sis)
    {
        APP_LOG(filename, sis);
        return -1;
    }
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    int rval = -1;
    do
    {
        long typeField, wide, high;
        if (readMultiByte(sis, &typeField))
            break;
        if (typeField != 0)
        {
            APP_LOG(typeField);
            break;
        }
        int fixHeaderField = sioInputGetCharacter(sis);
        // A set top bit would announce further header bytes, which are not parsed here.
        if (fixHeaderField < 0 || (fixHeaderField & 0x80))
        {
            APP_LOG(fixHeaderField);
            break;
        }
        if (readMultiByte(sis, &wide) || readMultiByte(sis, &high))
            break;
        bd.bdPixelsWide = static_cast<uint32_t>(wide);
        bd.bdPixelsHigh = static_cast<uint32_t>(high);
        bd.bdBitsPerSample = 1;
        bd.bdColorEncoding = BMcoWHITEBLACK;
        bd.bdUnit = BMunitPIXEL;
        bd.bdXResolution = bd.bdYResolution = 1;
        if (bmCalculateSizes(&bd))
            break;
        buffer = static_cast<unsigned char*>(malloc(bd.bdBufferLength));
        if (!buffer)
        {
            APP_LOG(buffer);
            break;
        }
        int done = sioInputReadBytes(sis, buffer, static_cast<int>(bd.bdBufferLength));
        // Fewer bytes than the layout needs is a failure, so no partly filled picture is returned.
        if (done != static_cast<int>(bd.bdBufferLength))
        {
            APP_LOG(done, bd.bdBufferLength);
            break;
        }
        rval = 0;
    } while (false);
    sioInputClose(sis);
    if (rval)
    {
        APP_LOG(filename);
        free(buffer);
        return -1;
    }
    *bdOut = bd;
    *pBuffer = buffer;
    *privateFormat = 0;
    return 0;
}

int bmWbmpCanWrite(const BitmapLayout* bd, int privateFormat)
{
    if (privateFormat != 0)
    {
        APP_LOG(privateFormat);
        return -1;
    }
    // This relies on the numeric order of the encodings: each one up to BMcoWHITEBLACK passes.
    return bd->bdColorEncoding <= BMcoWHITEBLACK && bd->bdBitsPerPixel <= 1 ? 0 : -1;
}

int bmWriteWbmpFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                    int privateFormat)
{
    // Checking before the file is created means that a refused layout leaves an existing file
    // untouched.
    if (bmWbmpCanWrite(bd, privateFormat))
        return -1;
    SioOutputStream* sos = sioFileOutputCreate(filename);
    if (!sos)
    {
        APP_LOG(filename, sos);
        return -1;
    }
    writeMultiByte(sos, 0);
    sioOutputPutCharacter(0, sos);
    writeMultiByte(sos, bd->bdPixelsWide);
    writeMultiByte(sos, bd->bdPixelsHigh);
    // The format has 1 for white, so the opposite encoding is inverted: 0xF0 goes out as 0x0F.
    for (uint32_t i = 0; i < bd->bdBufferLength; i++)
        sioOutputPutCharacter(bd->bdColorEncoding == BMcoBLACKWHITE ? 255 - buffer[i] : buffer[i],
                              sos);
    return sioOutputClose(sos);
}
