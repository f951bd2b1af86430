/*
 * Appends bytes, integers and texts to one block, with m_length as both the write position and the
 * end of the data. A write first asks Reserve for the room it needs and writes nothing when that
 * is refused. The text and block writers check or convert their input and then pass it to
 * WriteBytes. m_owns tells whether the block is the stream's to delete, so growing, Reset and Free
 * consult it first.
 */
#include "kiln/umd/MByteOutputStream.h"

#include "platform/codepage/CodePage.h"

#include <climits>
#include <cstring>

CMByteOutputStream::CMByteOutputStream()
{
    Allocate(128);
}

CMByteOutputStream::CMByteOutputStream(int size)
{
    Allocate(size < 128 ? 128 : size);
}

CMByteOutputStream::CMByteOutputStream(unsigned char* block, int size)
    : m_capacity(block && size > 0 ? size : 0), m_buffer(block), m_owns(false)
{
}

CMByteOutputStream::~CMByteOutputStream()
{
    Free();
}

void CMByteOutputStream::Allocate(int size)
{
    // The trailing () zeroes the block, so a gap that Seek or WriteUInt32BEAt leaves in a fresh
    // block holds zeros.
    m_buffer = new unsigned char[size]();
    m_capacity = size;
    m_length = 0;
    m_owns = true;
}

bool CMByteOutputStream::Reserve(int n)
{
    // Compared by subtraction, since m_length + n could overflow an int.
    if (n < 0 || n > INT_MAX - m_length)
        return false;
    const int need = m_length + n;
    if (m_capacity >= need)
        return true;
    // A borrowed block belongs to the caller: replacing it would free or leak
    // memory the stream does not own.
    if (!m_owns && m_buffer)
        return false;
    // Half as much again plus 256, rounded down to a multiple of 256: a need of 129 gives 449 and
    // so 256. The result stays above the need, or at the INT_MAX cap, which the need cannot
    // exceed.
    long long grown = (static_cast<long long>(need) + need / 2 + 256) / 256 * 256;
    if (grown > INT_MAX)
        grown = INT_MAX;
    auto* block = new unsigned char[grown]();
    // Copies the whole capacity and not just m_length bytes, because after a Seek backwards there
    // may be data behind the write position.
    if (m_buffer && m_capacity > 0)
        std::memcpy(block, m_buffer, m_capacity);
    delete[] m_buffer;
    m_buffer = block;
    m_capacity = static_cast<int>(grown);
    m_owns = true;
    return true;
}

void CMByteOutputStream::WriteByte(int value)
{
    if (!Reserve(1))
        return;
    m_buffer[m_length++] = static_cast<unsigned char>(value & 0xFF);
}

void CMByteOutputStream::WriteUInt16LE(unsigned value)
{
    if (!Reserve(2))
        return;
    m_buffer[m_length++] = static_cast<unsigned char>(value & 0xFF);
    m_buffer[m_length++] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void CMByteOutputStream::WriteUInt16BE(unsigned value)
{
    if (!Reserve(2))
        return;
    m_buffer[m_length++] = static_cast<unsigned char>((value >> 8) & 0xFF);
    m_buffer[m_length++] = static_cast<unsigned char>(value & 0xFF);
}

void CMByteOutputStream::WriteUInt32LE(uint32_t value)
{
    if (!Reserve(4))
        return;
    for (int shift = 0; shift < 32; shift += 8)
        m_buffer[m_length++] = static_cast<unsigned char>((value >> shift) & 0xFF);
}

void CMByteOutputStream::WriteUInt32BE(uint32_t value)
{
    if (!Reserve(4))
        return;
    for (int shift = 24; shift >= 0; shift -= 8)
        m_buffer[m_length++] = static_cast<unsigned char>((value >> shift) & 0xFF);
}

int CMByteOutputStream::WriteUInt32BEAt(uint32_t value, int position)
{
    if (position < 0 || position > INT_MAX - 4)
        return -1;
    // With 10 bytes written, position 8 gives an end of 12: Reserve is asked for 2 more and
    // m_length becomes 12. At position 0 four bytes are overwritten and m_length stays 10.
    const int end = position + 4;
    if (end > m_length && !Reserve(end - m_length))
        return -1;
    for (int i = 0; i < 4; i++)
        m_buffer[position + i] = static_cast<unsigned char>((value >> (24 - 8 * i)) & 0xFF);
    if (end > m_length)
        m_length = end;
    return end;
}

void CMByteOutputStream::WriteBytes(const void* bytes, int count)
{
    if (!bytes)
        return;
    if (count == 0)
    {
        size_t n = std::strlen(static_cast<const char*>(bytes));
        if (n > static_cast<size_t>(INT_MAX))
            return;
        count = static_cast<int>(n);
    }
    if (count <= 0 || !Reserve(count))
        return;
    std::memcpy(m_buffer + m_length, bytes, count);
    m_length += count;
}

void CMByteOutputStream::WriteBlock(const std::vector<unsigned char>& block)
{
    // An empty block has to stop here, as a count of 0 would make WriteBytes look for a
    // terminating zero.
    if (block.empty() || block.size() > static_cast<size_t>(INT_MAX))
        return;
    WriteBytes(block.data(), static_cast<int>(block.size()));
}

void CMByteOutputStream::WriteCText(const char* text)
{
    if (text && *text)
        WriteBytes(text, 0);
}

void CMByteOutputStream::WriteCTextWithLength(const char* text)
{
    if (!text)
        return;
    const size_t n = std::strlen(text);
    // Count and text are reserved together, so a text that does not fit leaves no lone count
    // behind.
    if (n > 0xFFFF || !Reserve(static_cast<int>(n) + 2))
        return;
    WriteUInt16BE(static_cast<unsigned>(n));
    if (n > 0)
        WriteBytes(text, static_cast<int>(n));
}

void CMByteOutputStream::WriteWideText(std::wstring_view text)
{
    const std::string bytes = plat::WideToUtf16Bytes(text, false);
    if (bytes.size() > static_cast<size_t>(INT_MAX))
        return;
    if (!bytes.empty())
        WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
}

int CMByteOutputStream::WriteUtf8(const char* ansiText)
{
    if (!ansiText)
        return 0;
    const size_t n = std::strlen(ansiText);
    if (n > 0xFFFF)
        return 0;
    const std::u16string units = plat::WideToUtf16(
        plat::MultiByteToWide(std::string_view(ansiText, n), plat::kCodePageAnsi));
    std::vector<unsigned char> out;
    out.reserve(units.size() * 3);
    for (char16_t c : units)
    {
        if (c >= 1 && c <= 0x7F)
        {
            out.push_back(static_cast<unsigned char>(c));
        }
        else if (c < 0x800)
        {
            out.push_back(static_cast<unsigned char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<unsigned char>(0x80 | (c & 0x3F)));
        }
        else
        {
            // U+4E2D becomes E4 B8 AD. Surrogates take this path one by one, three bytes each.
            out.push_back(static_cast<unsigned char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<unsigned char>(0x80 | (c & 0x3F)));
        }
    }
    const int count = static_cast<int>(out.size());
    if (count == 0 || !Reserve(count))
        return 0;
    WriteBytes(out.data(), count);
    return count;
}

void CMByteOutputStream::Reset(int n)
{
    m_length = 0;
    // A block that is large enough keeps its old bytes and only m_length goes back, so Reset(0)
    // never allocates.
    if (m_capacity >= n)
        return;
    if (m_owns)
        delete[] m_buffer;
    Allocate(n);
}

void CMByteOutputStream::Seek(int position)
{
    if (position < 0)
        position = 0;
    // m_length moves to the position, so seeking back also shortens what CopyOut returns. A
    // position the block cannot reach ends at its capacity.
    if (position > m_capacity && !Reserve(position - m_length))
        position = m_capacity;
    m_length = position;
}

std::vector<unsigned char> CMByteOutputStream::CopyOut() const
{
    if (!m_buffer || m_length <= 0)
        return {};
    return std::vector<unsigned char>(m_buffer, m_buffer + m_length);
}

void CMByteOutputStream::Free()
{
    if (m_owns)
        delete[] m_buffer;
    // Without a block the stream can still be written again: Reserve then allocates a new one.
    m_buffer = nullptr;
    m_owns = false;
    m_capacity = 0;
    m_length = 0;
}
