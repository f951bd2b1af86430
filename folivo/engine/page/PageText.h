// Small text helpers of the page jobs (internal to the page folder).
#pragma once

#include <cwctype>
#include <string>
#include <string_view>
#include "platform/text/TextParts.h"

namespace pagetext
{

// Replaces every occurrence of `from` (left to right, not overlapping); an
// empty `from` changes nothing.
inline void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to)
{
    if (from.empty())
        return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::wstring::npos)
    {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

using plat::Lower;

// Position of `what` in `text`, ignoring letter case.
inline size_t FindNoCase(std::wstring_view text, std::wstring_view what, size_t from = 0)
{
    return Lower(text).find(Lower(what), from);
}

inline bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == Lower(prefix);
}

inline bool IsWebAddress(std::wstring_view text)
{
    return StartsWithNoCase(text, L"http://") || StartsWithNoCase(text, L"https://");
}

} // namespace pagetext
