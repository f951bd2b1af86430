/*
 * Makes control characters visible. ShownConsoleLine first replays the cursor moves of a line,
 * then passes the result to PrintableText for the controls that are left.
 */
#include "platform/text/Printable.h"

namespace plat
{

namespace
{

bool IsControl(wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

std::wstring PrintableText(std::wstring_view text)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
    {
        if (!IsControl(c))
        {
            out += c;
            continue;
        }
        // Two digits are enough, as IsControl accepts nothing above 0x9F.
        const unsigned value = static_cast<unsigned>(c);
        out += L"\\x";
        out += kHex[(value >> 4) & 0xF];
        out += kHex[value & 0xF];
    }
    return out;
}

std::wstring ShownConsoleLine(std::wstring_view line)
{
    std::wstring shown;
    size_t column = 0;
    for (wchar_t c : line)
    {
        if (c == L'\b')
        {
            // Only the position moves; the old character stays until something overwrites it.
            if (column > 0)
                --column;
            continue;
        }
        if (c == L'\r')
        {
            column = 0;
            continue;
        }
        if (c == L'\n')
            continue;
        // The column never passes the end of shown, so appending writes at the column: in
        // "50%\rdone", "don" overwrites and "e" is appended.
        if (column < shown.size())
            shown[column] = c;
        else
            shown += c;
        ++column;
    }
    const size_t end = shown.find_last_not_of(L" \t");
    shown.resize(end == std::wstring::npos ? 0 : end + 1);
    return PrintableText(shown);
}

} // namespace plat
