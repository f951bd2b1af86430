/*
 * Turns bytes into padded Base64 text and back, in groups of three bytes and four digits. Both
 * directions hold a group as one 24-bit number and shift its parts out. Bad text is reported by an
 * empty result, and nothing is kept between calls.
 */
#include "platform/text/Base64.h"

namespace plat
{

namespace
{

// A digit's index is its value. Base64DigitValue repeats this order as ranges, so the two must
// change together.
constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

char Base64Digit(unsigned value)
{
    // The mask keeps the index inside the table: 64 gives "A" again.
    return kDigits[value & 63];
}

int Base64DigitValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

std::string Base64Encode(std::string_view bytes)
{
    std::string text;
    // Rounded up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 digits.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        // Without the cast a signed char such as 0xFF would be negative and set the bits above its
        // own.
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 2]);
        text += kDigits[(value >> 18) & 63];
        text += kDigits[(value >> 12) & 63];
        // A digit without a byte behind it becomes "=". The single byte "a" (0x61) gives the
        // values 24 and 16, so "YQ==".
        text += i + 1 < bytes.size() ? kDigits[(value >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kDigits[value & 63] : '=';
    }
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    int group[4];
    int filled = 0;
    int padding = 0;
    for (char c : text)
    {
        if (c == ' ' || (c >= 7 && c <= 13))
            continue;
        if (padding > 0 && c != '=')
            return std::nullopt; // text after the padding
        if (c == '=')
        {
            // Only in the last two places of a group.
            if (filled < 2)
                return std::nullopt;
            ++padding;
            // The zero only fills the place; the padding count decides below how many bytes are
            // written.
            group[filled++] = 0;
        }
        else
        {
            const int value = Base64DigitValue(c);
            if (value < 0)
                return std::nullopt;
            group[filled++] = value;
        }
        if (filled == 4)
        {
            const unsigned v = static_cast<unsigned>(group[0]) << 18 |
                               static_cast<unsigned>(group[1]) << 12 |
                               static_cast<unsigned>(group[2]) << 6 | static_cast<unsigned>(group[3]);
            bytes += static_cast<char>(v >> 16 & 0xFF);
            if (padding < 2)
                bytes += static_cast<char>(v >> 8 & 0xFF);
            if (padding < 1)
                bytes += static_cast<char>(v & 0xFF);
            filled = 0;
            if (padding > 0)
                padding = 3; // the group that ends the text: nothing may follow
        }
    }
    // The text ended inside a group, as "YQ" does.
    if (filled != 0)
        return std::nullopt;
    return bytes;
}

} // namespace plat
