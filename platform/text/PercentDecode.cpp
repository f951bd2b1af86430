/*
 * Reads percent-escapes back in three ways, all built on EscapedByte, which tells whether an
 * escape starts at a position and what its value is. PercentDecodeChars writes each value out as a
 * character, PercentDecodeBytes collects the whole text as bytes and decodes them once at the end,
 * and PercentDecodeNonAscii works through one run of escapes at a time.
 */
#include "platform/text/PercentDecode.h"

#include "platform/codepage/CodePage.h"
#include "platform/text/Numbers.h"

namespace plat
{
namespace
{

// The byte the escape at `at` stands for, or -1 when there is none there.
int EscapedByte(std::wstring_view text, size_t at)
{
    // Both digits must lie inside the text: for "%4" at 0, 2 >= 2 holds and there is no escape.
    if (at + 2 >= text.size() || text[at] != L'%')
        return -1;
    const int high = HexDigitValue(text[at + 1]);
    const int low = HexDigitValue(text[at + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// How many bytes the UTF-8 sequence that `lead` opens takes; 0 for a byte
// that opens none.
size_t Utf8SequenceLength(unsigned char lead)
{
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could open only overlong forms, and
    // bytes above 0xF4 would pass U+10FFFF.
    return lead >= 0xF0 && lead <= 0xF4   ? 4
           : lead >= 0xE0 && lead <= 0xEF ? 3
           : lead >= 0xC2 && lead <= 0xDF ? 2
                                          : 0;
}

} // namespace

std::wstring PercentDecodeChars(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const int value = EscapedByte(text, i);
        if (value >= 0)
        {
            out += static_cast<wchar_t>(value);
            // Together with the loop's own step this passes the three characters of the escape.
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

std::wstring PercentDecodeBytes(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        const int value = EscapedByte(text, i);
        // Zero is left out here, so the "%", "0" and "0" of "%00" are copied one by one.
        if (value > 0)
        {
            bytes.push_back(static_cast<char>(value));
            i += 2;
        }
        else if (c < 0x80)
            bytes.push_back(static_cast<char>(c));
        else
            AppendUtf8(bytes, text.substr(i, 1));
    }
    return DecodeUtf8OrGbk(bytes);
}

std::wstring PercentDecodeNonAscii(std::wstring_view text)
{
    std::wstring out;
    size_t i = 0;
    while (i < text.size())
    {
        std::string bytes;
        size_t j = i;
        // The run ends at the first place with no escape (-1) or with an ASCII one; j then stands
        // just past it.
        for (int b; (b = EscapedByte(text, j)) >= 0x80; j += 3)
            bytes += static_cast<char>(b);
        if (bytes.empty())
        {
            // Passing over all three characters keeps the result from being read again: "%2541"
            // becomes "%41", not "A".
            if (text.substr(i, 3) == L"%25")
            {
                out += L'%';
                i += 3;
            }
            else
                out += text[i++];
            continue;
        }
        // The longest whole characters decode; what does not stays escaped.
        size_t k = 0;
        // k counts bytes, each of which took three characters of the text. For "%E4%B8%AD%B8" the
        // first three bytes make one character, then 0xB8 opens no sequence and is kept as "%B8".
        while (k < bytes.size())
        {
            const size_t length = Utf8SequenceLength(static_cast<unsigned char>(bytes[k]));
            const std::string_view piece = length && k + length <= bytes.size()
                                               ? std::string_view(bytes).substr(k, length)
                                               : std::string_view();
            if (!piece.empty() && IsValidUtf8(piece))
            {
                out += Utf8ToWide(piece);
                k += length;
            }
            else
            {
                // Copied from the text rather than written anew, so the hexadecimal digits keep
                // their letter case.
                out += text.substr(i + 3 * k, 3);
                k++;
            }
        }
        i = j;
    }
    return out;
}

} // namespace plat
