// Shared pieces of the picture-reader fuzz targets.
#pragma once

#include "appUtil/sioMemory.h"
#include "bitmap/bitmap.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Runs a stream reader over the bytes and frees what it made.
template <typename Reader>
void fuzzStreamReader(Reader reader, const uint8_t* data, size_t size)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    memoryBufferSet(&mb, data, static_cast<int>(size));
    SioInputStream* sis = sioMemoryInputCreate(&mb);
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    if (reader(&bd, &buffer, sis) >= 0 && buffer)
    {
        // Touch the whole buffer, so that a short allocation shows.
        unsigned sum = 0;
        for (uint32_t i = 0; i < bd.bdBufferLength; i++)
            sum += buffer[i];
        asm volatile("" : : "r"(sum));
    }
    free(buffer);
    bmLayoutClean(&bd);
    sioInputClose(sis);
    memoryBufferClean(&mb);
}

// Runs a file reader over the bytes written to a private file.
template <typename Reader>
void fuzzFileReader(Reader reader, const char* extension, const uint8_t* data, size_t size)
{
    static std::string name = "/tmp/rtfmill_fuzz_" + std::to_string(getpid()) + "." + extension;
    FILE* f = fopen(name.c_str(), "wb");
    if (!f)
        return;
    fwrite(data, 1, size, f);
    fclose(f);
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    int privateFormat = 0;
    if (reader(name.c_str(), &buffer, &bd, &privateFormat) == 0 && buffer)
    {
        unsigned sum = 0;
        for (uint32_t i = 0; i < bd.bdBufferLength; i++)
            sum += buffer[i];
        asm volatile("" : : "r"(sum));
    }
    free(buffer);
    bmLayoutClean(&bd);
}
