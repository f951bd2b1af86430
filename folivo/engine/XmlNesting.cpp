#include "folivo/engine/XmlNesting.h"

#include <array>
#include <cstring>

namespace
{
// The bytes a start tag's scan stops at outside quoted values, and NUL (a NUL
// inside the text the scan steps over).
constexpr auto kTagStops = []
{
    std::array<bool, 256> stops{};
    stops['"'] = stops['\''] = stops['>'] = stops[0] = true;
    return stops;
}();
} // namespace

namespace
{

// `oneNode`: the scan ends where the node at the text's start ends.
bool Within(std::string_view text, int limit, bool oneNode)
{
    int depth = 0;
    size_t i = 0;
    const size_t n = text.size();
    const char* const s = text.data();
    auto skipPast = [&](const char* end)
    {
        const size_t at = text.find(end, i);
        i = at == std::string_view::npos ? n : at + std::strlen(end);
    };
    while (i < n)
    {
        const void* open = std::memchr(s + i, '<', n - i);
        if (!open)
            break;
        i = static_cast<size_t>(static_cast<const char*>(open) - s);
        if (text.compare(i, 4, "<!--") == 0)
            skipPast("-->");
        else if (text.compare(i, 9, "<![CDATA[") == 0)
            skipPast("]]>");
        else if (i + 1 < n && (text[i + 1] == '?' || text[i + 1] == '!'))
            skipPast(">");
        else if (i + 1 < n && text[i + 1] == '/')
        {
            --depth;
            skipPast(">");
        }
        else
        {
            // A start tag: find its end outside quoted values.
            size_t j = i + 1;
            while (j < n)
            {
                while (j < n && !kTagStops[static_cast<unsigned char>(s[j])])
                    ++j;
                if (j >= n || s[j] == '>')
                    break;
                if (!s[j])
                {
                    ++j;
                    continue;
                }
                const void* close = std::memchr(s + j + 1, s[j], n - j - 1);
                j = close ? static_cast<size_t>(static_cast<const char*>(close) - s) + 1 : n;
            }
            if (j >= n || text[j - 1] != '/')
                ++depth;
            if (depth > limit)
                return false;
            i = j + 1;
        }
        if (oneNode && depth <= 0)
            return true;
    }
    return true;
}

} // namespace

bool NestingWithin(std::string_view text, int limit)
{
    return Within(text, limit, false);
}

bool NodeNestingWithin(std::string_view text, int limit)
{
    return Within(text, limit, true);
}
