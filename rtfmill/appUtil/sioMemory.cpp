/*
 * Connects the general byte streams to a MemoryBuffer by handing them a small state block and
 * read, write, seek and close functions. The state is a pointer to the caller's buffer and a
 * position, so the buffer must outlive the stream. Reading copies from the position up to the
 * buffer's current size; writing overwrites from the position and enlarges the buffer when it
 * passes the end.
 */
#include "appUtil/sioMemory.h"
#include "appUtil/appLog.h"

#include <cstdlib>
#include <cstring>

namespace
{
struct SioMemoryPrivate
{
    MemoryBuffer* smpBuffer;
    int smpPosition;
};

// Delivers what is left when that is less than asked: with size 10, position 8 and max 4 it copies
// 2 bytes. At the end it returns 0.
int sioInMemoryRead(void* voidsmp, unsigned char* buffer, int max)
{
    SioMemoryPrivate* smp = static_cast<SioMemoryPrivate*>(voidsmp);
    const MemoryBuffer* mb = smp->smpBuffer;
    if (smp->smpPosition >= mb->mbSize)
        return 0;
    int n = mb->mbSize - smp->smpPosition;
    if (n > max)
        n = max;
    memcpy(buffer, mb->mbBytes + smp->smpPosition, n);
    smp->smpPosition += n;
    return n;
}

int sioMemoryClose(void* voidsmp)
{
    free(voidsmp);
    return 0;
}

int sioOutMemoryWrite(void* voidsmp, const unsigned char* bytes, int count)
{
    SioMemoryPrivate* smp = static_cast<SioMemoryPrivate*>(voidsmp);
    MemoryBuffer* mb = smp->smpBuffer;
    // Added as long, because the sum of two ints could overflow.
    long end = static_cast<long>(smp->smpPosition) + count;
    if (end > mb->mbSize || !mb->mbBytes)
    {
        if (memoryBufferReserve(mb, end))
        {
            long fresh = 0;
            APP_LOG(smp->smpPosition + count, fresh);
            return -1;
        }
        // A seek past the end leaves a gap of zero bytes.
        if (smp->smpPosition > mb->mbSize)
            memset(mb->mbBytes + mb->mbSize, 0, smp->smpPosition - mb->mbSize);
    }
    memcpy(mb->mbBytes + smp->smpPosition, bytes, count);
    smp->smpPosition = static_cast<int>(end);
    // Writing inside the existing bytes leaves the size alone: size 10, position 4 and 3 bytes end
    // at 7. The closing zero lies one past the size, so the reserve has to leave room for it.
    if (smp->smpPosition > mb->mbSize)
    {
        mb->mbSize = smp->smpPosition;
        mb->mbBytes[mb->mbSize] = 0;
    }
    return count;
}

// Only notes the position, which must fit an int. It may lie past the end; the buffer grows at the
// next write.
int sioOutMemorySeek(void* voidsmp, long position)
{
    SioMemoryPrivate* smp = static_cast<SioMemoryPrivate*>(voidsmp);
    if (position < 0 || position > 0x7fffffffL)
    {
        APP_LOG(position);
        return -1;
    }
    smp->smpPosition = static_cast<int>(position);
    return 0;
}
} // namespace

SioInputStream* sioMemoryInputCreate(const MemoryBuffer* mb)
{
    SioMemoryPrivate* smp = static_cast<SioMemoryPrivate*>(malloc(sizeof(SioMemoryPrivate)));
    if (!smp)
    {
        APP_LOG(smp);
        return nullptr;
    }
    smp->smpBuffer = const_cast<MemoryBuffer*>(mb);
    smp->smpPosition = 0;
    SioInputStream* sis = sioInputCreate(smp, sioInMemoryRead, sioMemoryClose);
    if (!sis)
    {
        free(smp);
        return nullptr;
    }
    return sis;
}

SioOutputStream* sioMemoryOutputCreate(MemoryBuffer* mb)
{
    SioMemoryPrivate* smp = static_cast<SioMemoryPrivate*>(malloc(sizeof(SioMemoryPrivate)));
    if (!smp)
    {
        APP_LOG(smp);
        return nullptr;
    }
    smp->smpBuffer = mb;
    smp->smpPosition = 0;
    SioOutputStream* sos = sioOutputCreate(smp, sioOutMemoryWrite, sioOutMemorySeek, sioMemoryClose);
    if (!sos)
    {
        free(smp);
        return nullptr;
    }
    // Emptied only after the stream exists, so a failed creation leaves the old contents in place.
    if (memoryBufferSet(mb, nullptr, 0))
    {
        sioOutputClose(sos);
        return nullptr;
    }
    return sos;
}
