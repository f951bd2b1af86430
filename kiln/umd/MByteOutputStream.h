// A growable block of bytes in memory that the UMD writer builds a whole file
// in. Integers go in little-endian (the UMD layout) or big-endian (the
// length-prefixed strings), as each operation's name says.
//
// Thread rules: one stream belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class CMByteOutputStream
{
public:
    // 128 zeroed bytes, owned.
    CMByteOutputStream();
    // max(size, 128) zeroed bytes, owned.
    explicit CMByteOutputStream(int size);
    // Writes into the caller's block of `size` bytes. Such a stream never grows:
    // a write that does not fit writes nothing.
    CMByteOutputStream(unsigned char* block, int size);
    // Frees an owned block (Free does the same earlier).
    ~CMByteOutputStream();

    CMByteOutputStream(const CMByteOutputStream&) = delete;
    CMByteOutputStream& operator=(const CMByteOutputStream&) = delete;

    // Makes room for n more bytes behind the write position. False only for a
    // borrowed block that is too small.
    bool Reserve(int n);

    void WriteByte(int value);
    void WriteUInt16LE(unsigned value);
    void WriteUInt16BE(unsigned value);
    void WriteUInt32LE(uint32_t value);
    void WriteUInt32BE(uint32_t value);
    // Writes 4 big-endian bytes at `position` without moving the end of the
    // data backwards; returns position + 4 (-1 for a negative position or a
    // block that cannot hold them).
    int WriteUInt32BEAt(uint32_t value, int position);
    // count 0: the bytes up to the terminating zero byte.
    void WriteBytes(const void* bytes, int count);
    void WriteBlock(const std::vector<unsigned char>& block);
    void WriteCText(const char* text);
    // A 16-bit big-endian byte count, then the bytes; a text of more than 65535
    // bytes is refused.
    void WriteCTextWithLength(const char* text);
    // UTF-16LE code units; characters outside the BMP become surrogate pairs.
    void WriteWideText(std::wstring_view text);
    // ANSI (CP936) text as modified UTF-8 of its UTF-16 code units (0 as C0 80,
    // surrogates not combined). Returns the bytes appended; a text of more than
    // 65535 bytes is refused with 0.
    int WriteUtf8(const char* ansiText);

    // Length 0; a block smaller than n is replaced by n zeroed bytes.
    void Reset(int n);
    void Seek(int position);
    int Tell() const { return m_length; }
    // A copy of the bytes written so far.
    std::vector<unsigned char> CopyOut() const;
    const unsigned char* Data() const { return m_buffer; }
    int Capacity() const { return m_capacity; }
    void Free();

private:
    void Allocate(int size);

    int m_capacity = 0;
    int m_length = 0;
    unsigned char* m_buffer = nullptr;
    bool m_owns = false;
};
