/*
 * Scans the text once from "<" to "<", walking over names and values much as a parser would, and
 * copies to a new string only around the tags it shortens. A page without such a tag costs no
 * copy.
 */
#include "platform/html/AttributeCap.h"

namespace plat::html
{

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool CapAttributes(std::string_view html, std::size_t maxAttributes, std::string& out)
{
    const std::size_t n = html.size();
    std::string capped;
    std::size_t copied = 0; // html[0, copied) is in `capped`
    bool changed = false;
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos)
    {
        if (html.compare(i, 4, "<!--") == 0)
        {
            const std::size_t end = html.find("-->", i + 4);
            // A comment that never closes takes up the rest of the text, so no tag can follow.
            if (end == std::string_view::npos)
                break;
            i = end + 3;
            continue;
        }
        // End tags, declarations and a stray "<" have no letter here.
        if (i + 1 >= n || !IsLetter(html[i + 1]))
        {
            ++i;
            continue;
        }
        std::size_t p = i + 1;
        while (p < n && !IsBlank(html[p]) && html[p] != '>' && html[p] != '/')
            ++p;
        std::size_t count = 0;
        std::size_t cut = std::string_view::npos;
        while (p < n)
        {
            while (p < n && (IsBlank(html[p]) || html[p] == '/'))
                ++p;
            if (p >= n || html[p] == '>')
                break;
            const std::size_t start = p;
            ++p; // a name is at least one character, even a stray "="
            while (p < n && !IsBlank(html[p]) && html[p] != '>' && html[p] != '=' && html[p] != '/')
                ++p;
            std::size_t q = p;
            while (q < n && IsBlank(html[q]))
                ++q;
            if (q < n && html[q] == '=')
            {
                p = q + 1;
                while (p < n && IsBlank(html[p]))
                    ++p;
                if (p < n && (html[p] == '"' || html[p] == '\''))
                {
                    // A quoted value may contain ">" or blanks; without its closing quote it runs
                    // to the end of the text.
                    const std::size_t close = html.find(html[p], p + 1);
                    p = close == std::string_view::npos ? n : close + 1;
                }
                else
                    while (p < n && !IsBlank(html[p]) && html[p] != '>')
                        ++p;
            }
            // Met once per tag, so `cut` stays at the first surplus attribute while counting goes
            // on to find the tag's end.
            if (++count == maxAttributes + 1)
                cut = start;
        }
        // With a maximum of 1, "<a x y z>" has its cut at "y" and becomes "<a x >".
        if (cut != std::string_view::npos)
        {
            capped.append(html.substr(copied, cut - copied));
            copied = p; // the ">" and all after it stay
            changed = true;
        }
        // Going on from the tag's end keeps a "<" inside a value from being taken for a tag.
        i = p;
    }
    if (!changed)
        return false;
    capped.append(html.substr(copied));
    out = std::move(capped);
    return true;
}

} // namespace plat::html
