/*
 * Keeps a byte string in one heap block. Setting and appending both go through
 * memoryBufferReserve, which resizes the block, before they copy and write the closing zero.
 * memoryBufferInit has to come first, since the block pointer is handed to realloc and free.
 * Emptying keeps the block for reuse; cleaning releases it.
 */
#include "appUtil/utilMemoryBuffer.h"
#include "appUtil/appLog.h"

#include <climits>
#include <cstdlib>
#include <cstring>

void memoryBufferInit(MemoryBuffer* mb)
{
    mb->mbSize = 0;
    mb->mbBytes = nullptr;
}

void memoryBufferClean(MemoryBuffer* mb)
{
    free(mb->mbBytes);
    memoryBufferInit(mb);
}

void memoryBufferEmpty(MemoryBuffer* mb)
{
    mb->mbSize = 0;
    if (mb->mbBytes)
        mb->mbBytes[0] = 0;
}

int memoryBufferReserve(MemoryBuffer* mb, long size)
{
    if (size < 0 || size >= INT_MAX)
    {
        APP_LOG(size);
        return -1;
    }
    // The result goes into its own variable so that the old block and its contents survive a
    // failed realloc.
    unsigned char* fresh = static_cast<unsigned char*>(realloc(mb->mbBytes, size + 1));
    if (!fresh)
    {
        APP_LOG(size, fresh);
        return -1;
    }
    mb->mbBytes = fresh;
    return 0;
}

int memoryBufferSet(MemoryBuffer* mb, const unsigned char* bytes, int count)
{
    if (count < 0)
    {
        APP_LOG(count);
        return -1;
    }
    if (memoryBufferReserve(mb, count) < 0)
        return -1;
    // With a count of 0 bytes is not touched, so it may be null.
    if (count > 0)
        memmove(mb->mbBytes, bytes, count);
    mb->mbBytes[count] = 0;
    mb->mbSize = count;
    return 0;
}

int memoryBufferAppend(MemoryBuffer* mb, const unsigned char* bytes, int count)
{
    if (count < 0)
    {
        APP_LOG(count);
        return -1;
    }
    long size = static_cast<long>(mb->mbSize) + count;
    if (memoryBufferReserve(mb, size) < 0)
        return -1;
    if (count > 0)
        memcpy(mb->mbBytes + mb->mbSize, bytes, count);
    mb->mbSize = static_cast<int>(size);
    mb->mbBytes[size] = 0;
    return 0;
}
