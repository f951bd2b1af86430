#include "folivo/engine/XmlNesting.h"

#include <cstring>

bool NestingWithin(const std::string& text, int limit)
{
    int depth = 0;
    size_t i = 0;
    const size_t n = text.size();
    auto skipPast = [&](const char* end)
    {
        const size_t at = text.find(end, i);
        i = at == std::string::npos ? n : at + std::strlen(end);
    };
    while (i < n)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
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
            char quote = 0;
            size_t j = i + 1;
            for (; j < n; ++j)
            {
                const char c = text[j];
                if (quote)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (j >= n || text[j - 1] != '/')
                ++depth;
            if (depth > limit)
                return false;
            i = j + 1;
        }
    }
    return true;
}
