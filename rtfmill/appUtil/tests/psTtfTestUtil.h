// A TrueType font's bytes for the tests, with helpers to find and patch its
// tables.
#pragma once

#include "appUtil/sioMemory.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline const char* dejaVuSans()
{
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// A file that cannot be opened gives an empty vector and no error, so callers check the size.
inline std::vector<unsigned char> fileBytes(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

// Reads big-endian, as TrueType stores its numbers: bytes 01 02 give 258. There is no range check;
// the caller must know that both bytes exist.
inline unsigned be16(const std::vector<unsigned char>& b, size_t at)
{
    return (b[at] << 8) | b[at + 1];
}

inline uint32_t be32(const std::vector<unsigned char>& b, size_t at)
{
    return (uint32_t(be16(b, at)) << 16) | be16(b, at + 2);
}

inline void put16(std::vector<unsigned char>& b, size_t at, unsigned v)
{
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

inline void put32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xffff);
}

// The offset of the table's directory entry, or 0.
inline size_t tableEntry(const std::vector<unsigned char>& b, const char* tag)
{
    // The number of tables is at byte 4 and the 16-byte entries start at byte 12, so 0 can never
    // be a real entry.
    for (unsigned i = 0; i < be16(b, 4); i++)
        if (!memcmp(&b[12 + 16 * i], tag, 4))
            return 12 + 16 * i;
    return 0;
}

inline size_t tableOffset(const std::vector<unsigned char>& b, const char* tag)
{
    size_t e = tableEntry(b, tag);
    return e ? be32(b, e + 8) : 0;
}

// Runs a reader over the bytes through a memory stream.
template <typename F> auto withStream(const std::vector<unsigned char>& bytes, F f)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    memoryBufferSet(&mb, bytes.data(), static_cast<int>(bytes.size()));
    SioInputStream* sis = sioMemoryInputCreate(&mb);
    // The result is returned after the stream is closed and the buffer cleaned, so it must not
    // refer to either.
    auto r = f(sis);
    sioInputClose(sis);
    memoryBufferClean(&mb);
    return r;
}
