// A bitmap as a Windows metafile: one stretch-blit of a device-independent
// bitmap over the whole picture. The metafile is built in memory, so its sizes
// are known before anything is written and no seek is needed.
#include "appUtil/appLog.h"
#include "appUtil/sioFileio.h"
#include "appUtil/utilMemoryBuffer.h"
#include "appUtil/sioMemory.h"
#include "bitmap/bmbmp.h"
#include "bitmap/bmformats.h"

#include <vector>

namespace
{
// Low byte first, and put32 sends its low half first, as metafiles are little-endian.
void put16(std::vector<unsigned char>& v, unsigned x)
{
    v.push_back(static_cast<unsigned char>(x));
    v.push_back(static_cast<unsigned char>(x >> 8));
}
void put32(std::vector<unsigned char>& v, uint32_t x)
{
    put16(v, x & 0xffff);
    put16(v, x >> 16);
}

int makeWmf(std::vector<unsigned char>& out, const BitmapLayout* bd, const unsigned char* buffer,
            bool placeable)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    SioOutputStream* sos = sioMemoryOutputCreate(&mb);
    // The bitmap goes to memory first because its byte count is needed in the header. The stream
    // is closed before mb is read, and a failed close counts as a failure.
    int done = sos ? bmWriteDibStream(bd, buffer, sos) : -1;
    if (sos && sioOutputClose(sos))
        done = -1;
    // Metafile sizes count 16-bit words, so an odd byte count could not be stated.
    if (done < 0 || done % 2)
    {
        APP_LOG(done);
        memoryBufferClean(&mb);
        return -1;
    }
    // The sizes are written to 16-bit fields, where a larger value would turn negative when read
    // as signed.
    if (bd->bdPixelsWide > 32767 || bd->bdPixelsHigh > 32767)
    {
        APP_LOG(bd->bdPixelsWide, bd->bdPixelsHigh);
        memoryBufferClean(&mb);
        return -1;
    }
    // The blit record has 13 words before the bitmap: 3 for length and function, 2 for the raster
    // operation, 8 for coordinates. 104 bitmap bytes make it 65 words.
    uint32_t record5 = 13 + done / 2;
    if (placeable)
    {
        int wide, high;
        bmSizeInTwips(&wide, &high, bd);
        put32(out, 0x9AC6CDD7u);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, wide & 0xffff);
        put16(out, high & 0xffff);
        put16(out, 1440);
        put32(out, 0);
        // The checksum is the exclusive or of the ten words before it; the constant ones are
        // already folded into 0x52B1.
        put16(out, (wide ^ high ^ 0x52B1) & 0xffff);
    }
    put16(out, 1);
    put16(out, 9);
    put16(out, 0x0300);
    // Everything but the bitmap takes 92 bytes, 18 of header and 74 of records. The placeable
    // header is not counted, so adding or changing a record means changing this number.
    put32(out, (92 + done) / 2);
    put16(out, 0);
    // This field holds the longest record, which is at least the 5 words of the window records
    // below.
    put32(out, record5 > 5 ? record5 : 5);
    put16(out, 0);
    put32(out, 3), put16(out, 0x001E);
    // Each record opens with its own length in words, itself included: here 2 for the length, 1
    // for the function, 1 for the argument.
    put32(out, 4), put16(out, 0x0103), put16(out, 8);
    put32(out, 5), put16(out, 0x020B), put16(out, 0), put16(out, 0);
    put32(out, 5), put16(out, 0x020C), put16(out, bd->bdPixelsHigh), put16(out, bd->bdPixelsWide);
    put32(out, record5), put16(out, 0x0B41), put32(out, 0x00CC0020u);
    put16(out, bd->bdPixelsHigh), put16(out, bd->bdPixelsWide), put16(out, 0), put16(out, 0);
    put16(out, bd->bdPixelsHigh), put16(out, bd->bdPixelsWide), put16(out, 0), put16(out, 0);
    out.insert(out.end(), mb.mbBytes, mb.mbBytes + done);
    put32(out, 4), put16(out, 0x0127), put16(out, 0xFFFF);
    // A record of three words with function 0 ends the metafile.
    put32(out, 3), put16(out, 0);
    memoryBufferClean(&mb);
    return 0;
}
} // namespace

int bmWriteWmfStream(const BitmapLayout* bd, const unsigned char* buffer, SioOutputStream* sos)
{
    std::vector<unsigned char> wmf;
    // A stream gets the bare metafile, without the placeable header that the file version has.
    if (makeWmf(wmf, bd, buffer, false))
        return -1;
    return sioOutputWriteBytes(sos, wmf.data(), static_cast<int>(wmf.size())) ==
                   static_cast<int>(wmf.size())
               ? 0
               : -1;
}

int bmWriteWmfFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd, int)
{
    std::vector<unsigned char> wmf;
    // Building first means that a failure here creates no file.
    if (makeWmf(wmf, bd, buffer, true))
    {
        APP_LOG(filename);
        return -1;
    }
    SioOutputStream* sos = sioFileOutputCreate(filename);
    if (!sos)
    {
        APP_LOG(filename);
        return -1;
    }
    sioOutputWriteBytes(sos, wmf.data(), static_cast<int>(wmf.size()));
    return sioOutputClose(sos);
}

int bmWmfCanWrite(const BitmapLayout*, int)
{
    // Each layout is accepted here; the size limit shows only when makeWmf runs.
    return 0;
}
