/*
 * Converts to UTF-8 first and then judges each byte alone, so one character may give several
 * escapes: U+00E4 becomes "%C3%A4". A "%" in the text is escaped only when alsoEscaped names it.
 */
#include "platform/text/PercentEncode.h"

#include "platform/codepage/CodePage.h"

namespace plat
{

std::string PercentEncodeNonAscii(std::wstring_view text, std::string_view alsoEscaped)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : WideToUtf8(text))
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || alsoEscaped.find(c) != std::string_view::npos)
        {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
        else
            out += c;
    }
    return out;
}

} // namespace plat
