// A reader over a block of bytes in memory (a UMD file or a character-width
// file read whole). Reads past the end never fault: byte reads give -1, 16- and
// 32-bit reads give 65535 and move the position to the end, and a short
// ReadBytes gives 0 with an empty block. Callers detect a cut-off file through
// these values (or through Remaining()).
//
// Thread rules: one stream belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CMByteInputStream
{
public:
    // Walks the caller's bytes; the stream never frees them.
    CMByteInputStream(const unsigned char* data, int size);
    // Walks bytes it keeps itself until Free or its end.
    explicit CMByteInputStream(std::vector<unsigned char>&& data);
    ~CMByteInputStream() = default;

    CMByteInputStream(const CMByteInputStream&) = delete;
    CMByteInputStream& operator=(const CMByteInputStream&) = delete;

    int ReadByte();
    int PeekByte() const;
    uint32_t ReadUInt16LE();
    uint32_t ReadUInt16BE();
    uint32_t ReadUInt32LE();
    uint32_t ReadUInt32BE();
    // The next n bytes into `block` (replaced); n, or 0 with an empty block and
    // the position unchanged when fewer than n bytes remain.
    int ReadBytes(std::vector<unsigned char>& block, int n);
    // Moves the position by n, clamped to the data; returns how far it moved.
    int Skip(int n);
    // A 16-bit big-endian count, then skips that many bytes; returns the count.
    int SkipWithLength();
    // A 16-bit big-endian count n, then n bytes returned with a zero byte
    // behind them; nothing when fewer than n bytes remain.
    std::optional<std::vector<unsigned char>> ReadBytesWithLength();
    // A 16-bit big-endian count, then that many bytes of modified UTF-8,
    // decoded one byte per character (characters above 255 keep their low byte).
    // Nothing for a stray continuation byte, a zero byte, a lead byte of 0xF0
    // or above, or a sequence cut by the end of the data.
    std::optional<std::string> ReadUtf8WithLength();
    void Free();

    int Size() const { return m_size; }
    int Position() const { return m_position; }
    int Remaining() const { return m_size - m_position; }
    const unsigned char* Data() const { return m_data; }

private:
    int m_size = 0;
    int m_position = 0;
    const unsigned char* m_data = nullptr;
    std::vector<unsigned char> m_owned;
};
