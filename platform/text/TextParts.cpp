/*
 * Trims, lowers, compares and splits text. The narrow and wide forms of trimming and ASCII
 * lowering share one template each, while the comparisons lower both sides character by character
 * and make no copies. Splitting returns strings of its own, so its pieces may outlive the text.
 */
#include "platform/text/TextParts.h"

#include <algorithm>
#include <cwctype>

namespace plat
{
namespace
{

template <class Char>
std::basic_string_view<Char> TrimAny(std::basic_string_view<Char> text,
                                     std::basic_string_view<Char> set)
{
    const size_t first = text.find_first_not_of(set);
    // A text made up of the set alone gives an empty view that does not point into the text.
    if (first == text.npos)
        return {};
    return text.substr(first, text.find_last_not_of(set) - first + 1);
}

template <class Char>
std::basic_string<Char> LowerAsciiAny(std::basic_string_view<Char> text)
{
    std::basic_string<Char> out(text);
    // Where char is signed, bytes above 0x7F are negative and fail the range test, so UTF-8 passes
    // through unchanged.
    for (Char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<Char>(c - 'A' + 'a');
    return out;
}

} // namespace

std::wstring_view TrimView(std::wstring_view text, std::wstring_view set)
{
    // The view is valid only as long as the caller's characters are.
    return TrimAny(text, set);
}

std::wstring Trim(std::wstring_view text, std::wstring_view set)
{
    return std::wstring(TrimAny(text, set));
}

std::string Trim(std::string_view text, std::string_view set)
{
    return std::string(TrimAny(text, set));
}

std::wstring Lower(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
    // With equal lengths, a prefix match covers the whole text.
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    // Also keeps text[i] in range in the loop below.
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(text[i]) != std::towlower(prefix[i]))
            return false;
    return true;
}

bool LessNoCase(std::wstring_view a, std::wstring_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        const wint_t x = std::towlower(a[i]);
        const wint_t y = std::towlower(b[i]);
        // The first difference decides. "AB" and "abc" have none in their common two characters,
        // so the lengths do: 2 < 3.
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

std::wstring LowerAscii(std::wstring_view text)
{
    return LowerAsciiAny(text);
}

std::string LowerAscii(std::string_view text)
{
    return LowerAsciiAny(text);
}

std::vector<std::wstring> Split(std::wstring_view text, std::wstring_view separator)
{
    std::vector<std::wstring> pieces;
    // An empty separator would be found at start every time without moving it on, and the loop
    // would not end.
    if (separator.empty())
    {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != text.npos; start = at + separator.size())
        pieces.emplace_back(text.substr(start, at - start));
    // The rest after the last separator, empty when the text ends with one; this is the extra
    // piece beyond the number of separators.
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::vector<std::wstring> SplitNonEmpty(std::wstring_view text, std::wstring_view separator)
{
    std::vector<std::wstring> pieces = Split(text, separator);
    // An empty text comes from Split as one empty piece, so here it gives no pieces at all.
    std::erase_if(pieces, [](const std::wstring& piece) { return piece.empty(); });
    return pieces;
}

} // namespace plat
