/*
 * Converts between bytes and Base64 text. Encoding walks the input in groups of three bytes; both
 * decoders share DecodeLines, which finds the line ends, and DecodeLine, which turns four
 * characters into one to three bytes and hands them to the caller's `emit`. The decoders differ
 * only in which line ends they accept and in how `emit` stores a group. Bytes emitted before a bad
 * character stay in the output, and no error is reported.
 */
#include "kiln/Base64Text.h"

#include "platform/text/Base64.h"

namespace
{

int DigitValue(char c)
{
    return plat::Base64DigitValue(c);
}

// Decodes one line into up to three bytes per group, handing each group's bytes
// to `emit`. False when a character outside the alphabet ends the decoding.
template <class Emit> bool DecodeLine(const std::string& text, size_t begin, size_t end, Emit emit)
{
    // One to three characters left over at the end of a line are ignored, and the line still
    // counts as decoded.
    for (size_t i = begin; i + 4 <= end; i += 4)
    {
        int v0 = DigitValue(text[i]);
        int v1 = DigitValue(text[i + 1]);
        if (v0 < 0 || v1 < 0)
            return false;
        unsigned char group[3];
        // Example: "TWFu" has the values 19, 22, 5 and 46. 19 << 2 | 22 >> 4 is 77, (22 & 15) << 4
        // | 5 >> 2 is 97 and (5 & 3) << 6 | 46 is 110, which spells "Man".
        group[0] = static_cast<unsigned char>(v0 << 2 | v1 >> 4);
        // The fourth character is not looked at here, and decoding goes on after the padding, so
        // joined Base64 pieces decode as well.
        if (text[i + 2] == '=')
        {
            emit(group, 1);
            continue;
        }
        int v2 = DigitValue(text[i + 2]);
        if (v2 < 0)
            return false;
        group[1] = static_cast<unsigned char>((v1 & 0x0F) << 4 | v2 >> 2);
        if (text[i + 3] == '=')
        {
            emit(group, 2);
            continue;
        }
        int v3 = DigitValue(text[i + 3]);
        if (v3 < 0)
            return false;
        group[2] = static_cast<unsigned char>((v2 & 0x03) << 6 | v3);
        emit(group, 3);
    }
    return true;
}

// Splits `text` into lines at CR LF (and at a lone LF when `loneLf`) and
// decodes them in order until one fails.
template <class Emit> void DecodeLines(const std::string& text, bool loneLf, Emit emit)
{
    size_t begin = 0;
    while (begin < text.size())
    {
        size_t end = begin;
        size_t next = text.size();
        for (; end < text.size(); end++)
        {
            // A CR without LF stays part of the line, as does a lone LF when `loneLf` is false;
            // DecodeLine then meets it like other characters.
            if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            {
                next = end + 2;
                break;
            }
            if (loneLf && text[end] == '\n')
            {
                next = end + 1;
                break;
            }
        }
        if (!DecodeLine(text, begin, end, emit))
            return;
        begin = next;
    }
}

} // namespace

char Base64Digit(unsigned value)
{
    return plat::Base64Digit(value);
}

void Base64EncodeText(const unsigned char* bytes, size_t count, std::string& text)
{
    // The output is cleared first, so `bytes` must not point into `text`.
    text.clear();
    for (size_t i = 0; i < count; i += 3)
    {
        unsigned b0 = bytes[i];
        // Missing bytes count as zero: the single byte 77 gives the values 19 and 16, hence
        // "TQ==".
        unsigned b1 = i + 1 < count ? bytes[i + 1] : 0;
        unsigned b2 = i + 2 < count ? bytes[i + 2] : 0;
        text += Base64Digit(b0 >> 2);
        text += Base64Digit((b0 & 0x03) << 4 | b1 >> 4);
        text += i + 1 < count ? Base64Digit((b1 & 0x0F) << 2 | b2 >> 6) : '=';
        text += i + 2 < count ? Base64Digit(b2 & 0x3F) : '=';
        // The break follows a group rather than preceding the next, so 60 input bytes end with CR
        // LF while 57 do not.
        if (i != 0 && i % 57 == 0)
            text += "\r\n";
    }
}

void Base64DecodeToBytes(const std::string& text, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    DecodeLines(text, true,
                [&](const unsigned char* group, int n)
                { bytes.insert(bytes.end(), group, group + n); });
}

void Base64DecodeToText(const std::string& text, std::string& out)
{
    out.clear();
    DecodeLines(text, false,
                [&](const unsigned char* group, int n)
                {
                    // A zero byte drops the rest of its own group only; the next group is appended
                    // again.
                    for (int k = 0; k < n && group[k] != 0; k++)
                        out += static_cast<char>(group[k]);
                });
}
