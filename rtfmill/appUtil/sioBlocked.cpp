// GIF data sub-blocks: a length byte 1..255, that many data bytes, repeated,
// ended by a length byte 0.
#include "appUtil/appLog.h"
#include "appUtil/sioFilters.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Holds at most one sub-block in the form it has in the data: bisBytes[0] is its length and the
// data follows from index 1. bisOffset is the index of the next byte to deliver, so bisBytes[0] +
// 1 - bisOffset bytes are left. With length 5 and offset 3, two bytes are gone and three remain.
struct BlockedInputStream
{
    SioInputStream* bisLower;
    unsigned char bisBytes[256];
    int bisOffset;
    // 0 while blocks may follow, 1 after the zero length byte, -1 after a failure. Once set it
    // answers each later read, so the lower stream is not read past the terminator.
    int bisEnded;
};

// Delivers first what the last call left over, then whole blocks straight into the caller's
// buffer. A failure returns -1 even when this call has already stored some bytes.
int blockedRead(void* voidbis, unsigned char* buffer, int n)
{
    BlockedInputStream* bis = static_cast<BlockedInputStream*>(voidbis);
    if (bis->bisEnded)
        return bis->bisEnded < 0 ? -1 : 0;
    int done = 0;
    int left = bis->bisBytes[0] + 1 - bis->bisOffset;
    if (left > 0)
    {
        int give = left < n ? left : n;
        memcpy(buffer, bis->bisBytes + bis->bisOffset, give);
        bis->bisOffset += give;
        done += give;
    }
    while (done < n)
    {
        int length = sioInputGetCharacter(bis->bisLower);
        if (length < 0)
        {
            int todo = -1;
            APP_LOG(todo);
            bis->bisEnded = -1;
            return -1;
        }
        if (length == 0)
        {
            bis->bisEnded = 1;
            return done;
        }
        // The block is larger than the space left, so it is read whole into bisBytes and handed
        // out in part. With n = 1024 and blocks of 255, four blocks fill 1020 bytes; the fifth
        // gives 4, sets bisOffset to 5 and leaves 251 for the next call.
        if (n - done < length)
        {
            bis->bisBytes[0] = static_cast<unsigned char>(length);
            int todo = sioInputReadBytes(bis->bisLower, bis->bisBytes + 1, length);
            if (todo != length)
            {
                APP_LOG(todo, length);
                bis->bisEnded = -1;
                return -1;
            }
            int give = n - done;
            memcpy(buffer + done, bis->bisBytes + 1, give);
            bis->bisOffset = 1 + give;
            done += give;
        }
        else
        {
            int todo = sioInputReadBytes(bis->bisLower, buffer + done, length);
            if (todo != length)
            {
                APP_LOG(todo, length);
                bis->bisEnded = -1;
                return -1;
            }
            // Length 0 with offset 1 marks the held block as empty, since 0 + 1 - 1 is 0.
            bis->bisBytes[0] = 0;
            bis->bisOffset = 1;
            done += length;
        }
    }
    return done;
}

int blockedInputClose(void* voidbis)
{
    BlockedInputStream* bis = static_cast<BlockedInputStream*>(voidbis);
    int rval = 0;
    unsigned char scratch[1024];
    // Reads on to the terminator, so that the lower stream then stands just after this run of
    // blocks. Data that breaks off before the zero byte makes the close fail.
    for (;;)
    {
        int n = blockedRead(bis, scratch, sizeof scratch);
        if (n < 0)
        {
            APP_LOG_FAIL();
            rval = -1;
            break;
        }
        if (n == 0)
            break;
    }
    free(bis);
    return rval;
}

struct BlockedOutputStream
{
    // Borrowed: the filter writes to it but leaves closing it to the caller.
    SioOutputStream* bosLower;
    unsigned char bosBytes[256];
};

int blockedFlushBlock(BlockedOutputStream* bos)
{
    // The length byte goes out with the data, hence one more than the count held in bosBytes[0].
    int count = bos->bosBytes[0] + 1;
    if (sioOutputWriteBytes(bos->bosLower, bos->bosBytes, count) != count)
    {
        APP_LOG(bos->bosBytes[0]);
        return -1;
    }
    bos->bosBytes[0] = 0;
    return 0;
}

int blockedWrite(void* voidbos, const unsigned char* bytes, int count)
{
    BlockedOutputStream* bos = static_cast<BlockedOutputStream*>(voidbos);
    for (int i = 0; i < count; i++)
    {
        // bosBytes[0] is both the count of waiting bytes and the index of the last one: with 3
        // waiting, the next byte goes to index 4.
        bos->bosBytes[++bos->bosBytes[0]] = bytes[i];
        // 255 is the largest length one byte can hold; without the flush here the next increment
        // would wrap the count to 0.
        if (bos->bosBytes[0] == 255 && blockedFlushBlock(bos))
            return -1;
    }
    return count;
}

int blockedOutputClose(void* voidbos)
{
    BlockedOutputStream* bos = static_cast<BlockedOutputStream*>(voidbos);
    int rval = 0;
    // An empty block is skipped because its zero length would read as the terminator. 300 bytes
    // thus go out as blocks of 255 and 45, then the 0.
    if (bos->bosBytes[0] > 0 && blockedFlushBlock(bos))
        rval = -1;
    if (sioOutputPutCharacter(0, bos->bosLower))
        rval = -1;
    free(bos);
    return rval;
}
} // namespace

SioInputStream* sioBlockedInputCreate(SioInputStream* lower)
{
    BlockedInputStream* bis =
        static_cast<BlockedInputStream*>(calloc(1, sizeof(BlockedInputStream)));
    if (!bis)
    {
        APP_LOG(bis);
        return nullptr;
    }
    bis->bisLower = lower;
    // Index 0 is the length byte, not data; starting there would make the first read deliver it.
    bis->bisOffset = 1;
    SioInputStream* sis = sioInputCreate(bis, blockedRead, blockedInputClose);
    if (!sis)
        free(bis);
    return sis;
}

SioOutputStream* sioBlockedOutputCreate(SioOutputStream* lower)
{
    BlockedOutputStream* bos =
        static_cast<BlockedOutputStream*>(calloc(1, sizeof(BlockedOutputStream)));
    if (!bos)
    {
        APP_LOG(bos);
        return nullptr;
    }
    bos->bosLower = lower;
    SioOutputStream* sos = sioOutputCreate(bos, blockedWrite, nullptr, blockedOutputClose);
    if (!sos)
        free(bos);
    return sos;
}
