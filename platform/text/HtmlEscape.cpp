/*
 * Escapes in a single pass, so an "&" written as part of a reference is not escaped again.
 */
#include "platform/text/HtmlEscape.h"

namespace plat
{

std::wstring HtmlEscape(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
    {
        if (const wchar_t* reference = HtmlReference(c))
            out += reference;
        else
            out += c;
    }
    return out;
}

} // namespace plat
