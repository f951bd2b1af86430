/*
 * Reads digits by comparing character ranges, so the locale plays no part and bad input shows only
 * in the returned value.
 */
#include "platform/text/Numbers.h"

#include <climits>

namespace plat
{

int HexDigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

int ParseInt(std::wstring_view text)
{
    size_t i = 0;
    // ASCII blanks only, whatever the locale.
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
    {
        value = value * 10 + (text[i] - L'0');
        // Tested after each digit, so the long long cannot overflow however many digits follow.
        // "-2147483648" leaves here too, with INT_MIN as its exact value.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace plat
