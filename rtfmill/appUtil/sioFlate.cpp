// Deflate compression (zlib format) as stream filters, for the Flate-encoded
// image data of PostScript output.
#include "appUtil/appLog.h"
#include "appUtil/sioFilters.h"

#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace
{
// Serves both directions. When reading, buffer holds compressed input from lowerIn; when writing,
// it collects compressed output for lowerOut. The calloc in the create functions also clears the
// allocator fields of zs, which makes zlib use its default ones.
struct FlateStream
{
    z_stream zs;
    SioInputStream* lowerIn;
    SioOutputStream* lowerOut;
    unsigned char buffer[SIOsizBUF];
    // Used by the reader only: 1 after the end of the compressed data, -1 after a failure.
    int ended;
};

int flateRead(void* voidfs, unsigned char* out, int n)
{
    FlateStream* fs = static_cast<FlateStream*>(voidfs);
    if (fs->ended)
        return fs->ended < 0 ? -1 : 0;
    fs->zs.next_out = out;
    fs->zs.avail_out = static_cast<uInt>(n);
    while (fs->zs.avail_out > 0)
    {
        // next_in points into buffer, so it is refilled only once inflate has used up the previous
        // piece; input left over stays in zs for the next call.
        if (fs->zs.avail_in == 0)
        {
            int got = sioInputReadBytes(fs->lowerIn, fs->buffer, SIOsizBUF);
            // inflate has not yet reported the end of the stream, so running out of input here
            // means truncated data and counts as a failure.
            if (got <= 0)
            {
                APP_LOG(got);
                fs->ended = -1;
                return -1;
            }
            fs->zs.next_in = fs->buffer;
            fs->zs.avail_in = static_cast<uInt>(got);
        }
        int res = inflate(&fs->zs, Z_NO_FLUSH);
        if (res == Z_STREAM_END)
        {
            // The lower stream was read in pieces of up to SIOsizBUF bytes, so it may now stand
            // beyond the end of the compressed data.
            fs->ended = 1;
            break;
        }
        if (res != Z_OK)
        {
            APP_LOG(res);
            fs->ended = -1;
            return -1;
        }
    }
    // What was asked for less the space still free: with n = 1024 and avail_out = 1000, 24 bytes
    // were produced.
    return n - static_cast<int>(fs->zs.avail_out);
}

int flateInputClose(void* voidfs)
{
    FlateStream* fs = static_cast<FlateStream*>(voidfs);
    inflateEnd(&fs->zs);
    free(fs);
    return 0;
}

// Runs deflate until it has nothing more to give for the input set in zs, passing each filled
// buffer to lowerOut.
int flateDeflate(FlateStream* fs, int flush)
{
    for (;;)
    {
        fs->zs.next_out = fs->buffer;
        fs->zs.avail_out = SIOsizBUF;
        int res = deflate(&fs->zs, flush);
        // Z_BUF_ERROR is let through: it only says that no progress was possible, as happens when
        // the previous round exactly filled the buffer with the last output.
        if (res == Z_STREAM_ERROR)
        {
            APP_LOG(res);
            return -1;
        }
        int n = SIOsizBUF - static_cast<int>(fs->zs.avail_out);
        if (n > 0 && sioOutputWriteBytes(fs->lowerOut, fs->buffer, n) != n)
            return -1;
        // Without a finish, free space left in the output means that all input was taken. With
        // Z_FINISH only Z_STREAM_END shows that the trailer is out too.
        if (flush == Z_FINISH ? res == Z_STREAM_END : fs->zs.avail_out > 0)
            return 0;
    }
}

int flateWrite(void* voidfs, const unsigned char* bytes, int count)
{
    FlateStream* fs = static_cast<FlateStream*>(voidfs);
    // zlib declares next_in without const by default, but deflate only reads through it.
    // flateDeflate uses up all the input before it succeeds, so the caller's bytes are not needed
    // afterwards.
    fs->zs.next_in = const_cast<unsigned char*>(bytes);
    fs->zs.avail_in = static_cast<uInt>(count);
    if (flateDeflate(fs, Z_NO_FLUSH))
        return -1;
    return count;
}

int flateOutputClose(void* voidfs)
{
    FlateStream* fs = static_cast<FlateStream*>(voidfs);
    fs->zs.next_in = nullptr;
    fs->zs.avail_in = 0;
    // Compressed data is still held inside zlib at this point; the finish writes it with the
    // checksum, and must come before deflateEnd discards it.
    int rval = flateDeflate(fs, Z_FINISH);
    deflateEnd(&fs->zs);
    free(fs);
    return rval;
}
} // namespace

SioInputStream* sioFlateInputCreate(SioInputStream* lower)
{
    FlateStream* fs = static_cast<FlateStream*>(calloc(1, sizeof(FlateStream)));
    if (!fs)
    {
        APP_LOG(fs);
        return nullptr;
    }
    fs->lowerIn = lower;
    if (inflateInit(&fs->zs) != Z_OK)
    {
        APP_LOG(fs->zs.msg);
        free(fs);
        return nullptr;
    }
    SioInputStream* sis = sioInputCreate(fs, flateRead, flateInputClose);
    if (!sis)
    {
        // zlib's own state hangs on zs, so it is released before the struct that contains zs.
        inflateEnd(&fs->zs);
        free(fs);
    }
    return sis;
}

SioOutputStream* sioFlateOutputCreate(SioOutputStream* lower)
{
    FlateStream* fs = static_cast<FlateStream*>(calloc(1, sizeof(FlateStream)));
    if (!fs)
    {
        APP_LOG(fs);
        return nullptr;
    }
    fs->lowerOut = lower;
    if (deflateInit(&fs->zs, Z_DEFAULT_COMPRESSION) != Z_OK)
    {
        APP_LOG(fs->zs.msg);
        free(fs);
        return nullptr;
    }
    // With no seek function, sioOutputSeek fails on this stream.
    SioOutputStream* sos = sioOutputCreate(fs, flateWrite, nullptr, flateOutputClose);
    if (!sos)
    {
        deflateEnd(&fs->zs);
        free(fs);
    }
    return sos;
}
