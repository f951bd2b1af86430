/*
 * Walks a block of bytes from front to back, giving single bytes, integers in either byte order,
 * raw blocks and length-prefixed strings. The reads share m_position, which stays between 0 and
 * m_size, and check the room left before they touch m_data. The length-prefixed ones take their
 * count with ReadUInt16BE and work on the bytes behind it. m_data points at the caller's block or
 * into m_owned, and Free releases only the second kind.
 */
#include "kiln/umd/MByteInputStream.h"

#include <climits>

CMByteInputStream::CMByteInputStream(const unsigned char* data, int size)
    : m_size(data && size > 0 ? size : 0), m_data(data)
{
}

// m_data points into the vector's own block, which stays in place because the stream cannot be
// copied and m_owned is not changed before Free.
CMByteInputStream::CMByteInputStream(std::vector<unsigned char>&& data) : m_owned(std::move(data))
{
    m_data = m_owned.data();
    m_size =
        m_owned.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(m_owned.size());
}

int CMByteInputStream::ReadByte()
{
    if (m_position >= m_size)
        return -1;
    return m_data[m_position++];
}

int CMByteInputStream::PeekByte() const
{
    if (m_position >= m_size)
        return -1;
    return m_data[m_position];
}

uint32_t CMByteInputStream::ReadUInt16LE()
{
    if (Remaining() < 2)
    {
        m_position = m_size;
        return 65535;
    }
    uint32_t v = m_data[m_position] | (m_data[m_position + 1] << 8);
    m_position += 2;
    return v;
}

uint32_t CMByteInputStream::ReadUInt16BE()
{
    if (Remaining() < 2)
    {
        m_position = m_size;
        return 65535;
    }
    uint32_t v = (m_data[m_position] << 8) | m_data[m_position + 1];
    m_position += 2;
    return v;
}

uint32_t CMByteInputStream::ReadUInt32LE()
{
    if (Remaining() < 4)
    {
        m_position = m_size;
        return 65535;
    }
    uint32_t v = 0;
    // Starts with the highest byte; v is unsigned, so shifting up a byte of 0x80 or more does not
    // overflow.
    for (int i = 3; i >= 0; i--)
        v = (v << 8) | m_data[m_position + i];
    m_position += 4;
    return v;
}

uint32_t CMByteInputStream::ReadUInt32BE()
{
    if (Remaining() < 4)
    {
        m_position = m_size;
        return 65535;
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v = (v << 8) | m_data[m_position + i];
    m_position += 4;
    return v;
}

int CMByteInputStream::ReadBytes(std::vector<unsigned char>& block, int n)
{
    if (n < 0 || Remaining() < n)
    {
        block.clear();
        block.shrink_to_fit();
        return 0;
    }
    block.assign(m_data + m_position, m_data + m_position + n);
    m_position += n;
    return n;
}

int CMByteInputStream::Skip(int n)
{
    const int before = m_position;
    // Comparing with the room on either side first keeps m_position + n from overflowing.
    if (n > Remaining())
        m_position = m_size;
    else if (n < -m_position)
        m_position = 0;
    else
        m_position += n;
    return m_position - before;
}

int CMByteInputStream::SkipWithLength()
{
    const int n = static_cast<int>(ReadUInt16BE());
    Skip(n);
    return n;
}

std::optional<std::vector<unsigned char>> CMByteInputStream::ReadBytesWithLength()
{
    // A cut count comes back as 65535 with nothing left, so the test below fails for it as well.
    const int n = static_cast<int>(ReadUInt16BE());
    if (Remaining() < n)
        return std::nullopt;
    std::vector<unsigned char> block(m_data + m_position, m_data + m_position + n);
    block.push_back(0);
    m_position += n;
    return block;
}

std::optional<std::string> CMByteInputStream::ReadUtf8WithLength()
{
    const int n = static_cast<int>(ReadUInt16BE());
    if (Remaining() < n)
        return std::nullopt;
    const unsigned char* p = m_data + m_position;
    const unsigned char* end = p + n;
    std::string out;
    while (p < end)
    {
        const unsigned c = *p++;
        unsigned value;
        if (c == 0 || (c >= 0x80 && c < 0xC0) || c >= 0xF0)
            return std::nullopt;
        if (c < 0x80)
        {
            value = c;
        }
        else if (c < 0xE0)
        {
            if (end - p < 1 || (p[0] & 0xC0) != 0x80)
                return std::nullopt;
            // C3 A9 gives (3 << 6) | 0x29 = 0xE9. The pair C0 80 gives 0, so the result can hold
            // zero bytes.
            value = ((c & 0x1F) << 6) | (p[0] & 0x3F);
            p += 1;
        }
        else
        {
            if (end - p < 2 || (p[0] & 0xC0) != 0x80 || (p[1] & 0xC0) != 0x80)
                return std::nullopt;
            // E4 B8 AD gives 0x4E2D, of which the push below keeps 0x2D.
            value = ((c & 0x0F) << 12) | ((p[0] & 0x3F) << 6) | (p[1] & 0x3F);
            p += 2;
        }
        out.push_back(static_cast<char>(value & 0xFF));
    }
    // Moved only after the whole string is decoded, so a refused one leaves the position just
    // behind its count.
    m_position += n;
    return out;
}

void CMByteInputStream::Free()
{
    if (m_data == m_owned.data())
    {
        m_owned.clear();
        m_owned.shrink_to_fit();
        m_data = nullptr;
        m_size = 0;
        m_position = 0;
    }
}
