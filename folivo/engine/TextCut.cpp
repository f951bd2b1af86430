#include "folivo/engine/TextCut.h"

#include "folivo/engine/BookEngine.h"

namespace engine
{

// The byte count, at most `count`, that ends on a whole character of the
// encoding, for bytes that begin on one.
size_t WholeCharacterCut(std::string_view bytes, size_t count, int encoding)
{
    if (encoding == kEncodingAnsi)
    {
        // GB18030: a lead byte 0x81..0xFE takes the byte after it, and when
        // that is a digit, two more (a four-byte character).
        size_t i = 0;
        while (i < count)
        {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            size_t width = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
            if (width == 2 && i + 1 < bytes.size() && bytes[i + 1] >= '0' && bytes[i + 1] <= '9')
                width = 4;
            if (i + width > count)
                break;
            i += width;
        }
        return i;
    }
    if (encoding == kEncodingUtf8)
    {
        size_t lead = count;
        for (size_t back = 0; back < 4 && lead > 0; ++back)
        {
            --lead;
            const unsigned char c = static_cast<unsigned char>(bytes[lead]);
            if ((c & 0xC0) != 0x80)
            {
                const size_t width = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
                return lead + width <= count ? count : lead;
            }
        }
        return count;
    }
    size_t even = count & ~size_t(1);
    if (even >= 2)
    {
        const bool be = encoding == kEncodingUtf16Be;
        const unsigned char hi = static_cast<unsigned char>(bytes[even - (be ? 2 : 1)]);
        if (hi >= 0xD8 && hi <= 0xDB) // a high surrogate whose partner was cut off
            even -= 2;
    }
    return even;
}

} // namespace engine
