// Text put into HTML (an element's content or a quoted attribute value): the
// one escaping of the program. "&", "<", ">" and '"' become references, so
// that no text from a book, a title or an address can open markup.
//
// Thread rules: pure function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace plat
{

std::wstring HtmlEscape(std::wstring_view text);

// The reference that HtmlEscape writes for `c`, or null for a character it
// keeps; for converters that escape as they go.
inline const wchar_t* HtmlReference(wchar_t c)
{
    switch (c)
    {
    case L'&':
        return L"&amp;";
    case L'<':
        return L"&lt;";
    case L'>':
        return L"&gt;";
    case L'"':
        return L"&quot;";
    default:
        return nullptr;
    }
}

} // namespace plat
