// A growable byte buffer that always ends in a zero byte, so that its bytes can
// be used as a string.
#pragma once

struct MemoryBuffer
{
    int mbSize;
    unsigned char* mbBytes; // owned; NULL when nothing was ever stored
};

void memoryBufferInit(MemoryBuffer* mb);
void memoryBufferClean(MemoryBuffer* mb);
void memoryBufferEmpty(MemoryBuffer* mb);
int memoryBufferSet(MemoryBuffer* mb, const unsigned char* bytes, int count);
int memoryBufferAppend(MemoryBuffer* mb, const unsigned char* bytes, int count);
// Makes room for size bytes and the terminating zero; mbSize is not changed.
int memoryBufferReserve(MemoryBuffer* mb, long size);
