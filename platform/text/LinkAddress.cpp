/*
 * Sorts addresses by how they begin, once FlatAddress has dropped blanks and control characters
 * and lowered the rest. Each test flattens the address itself, so callers may pass raw text, and
 * the prefixes compared here must be in lower case.
 */
#include "platform/text/LinkAddress.h"

#include <cwctype>

namespace plat
{

namespace
{
bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    // With position 0, rfind tries the start only and does not search the rest.
    return text.rfind(prefix, 0) == 0;
}
} // namespace

std::wstring FlatAddress(std::wstring_view address)
{
    std::wstring out;
    out.reserve(address.size());
    for (wchar_t c : address)
        if (!std::iswspace(c) && !std::iswcntrl(c))
            out += static_cast<wchar_t>(std::towlower(c));
    return out;
}

bool IsScriptAddress(std::wstring_view address)
{
    const std::wstring flat = FlatAddress(address);
    return StartsWith(flat, L"javascript:") || StartsWith(flat, L"vbscript:");
}

bool IsRefusedLinkAddress(std::wstring_view address)
{
    return IsScriptAddress(address) || StartsWith(FlatAddress(address), L"data:");
}

bool IsNetworkAddress(std::wstring_view address)
{
    const std::wstring flat = FlatAddress(address);
    // The last literal is two backslashes, the start of a share's path.
    return StartsWith(flat, L"http:") || StartsWith(flat, L"https:") || StartsWith(flat, L"ftp:") ||
           StartsWith(flat, L"//") || StartsWith(flat, L"\\\\");
}

} // namespace plat
