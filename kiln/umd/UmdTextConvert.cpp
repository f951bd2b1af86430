/*
 * Decodes UTF-16 bytes through one shared helper, little-endian for wide text and big-endian for a
 * short ANSI string.
 */
#include "kiln/umd/UmdTextConvert.h"

#include "platform/codepage/CodePage.h"

#include <string_view>

namespace
{
std::wstring Decode(const unsigned char* bytes, int n, bool bigEndian)
{
    // A negative count would turn into a huge size_t in the cast below.
    if (!bytes || n <= 0)
        return {};
    return plat::Utf16BytesToWide(
        std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n)), bigEndian);
}
} // namespace

std::wstring UmdBytesToWideText(const unsigned char* bytes, int n)
{
    std::wstring text = Decode(bytes, n, false);
    for (wchar_t& c : text)
        if (c == 0x2029)
            c = L'\n';
    return text;
}

void UmdBytesToWideString(const unsigned char* bytes, int n, std::wstring& text)
{
    text = UmdBytesToWideText(bytes, n);
}

int BigEndianUtf16ToAnsi(const unsigned char* bytes, int n, std::string& ansi)
{
    ansi.clear();
    // Even 800 bytes of surrogate pairs give 200 characters of at least one byte each, so this
    // never shortens the 160-byte result.
    if (n > 800)
        n = 800;
    const std::wstring text = Decode(bytes, n, true);
    for (wchar_t c : text)
    {
        std::string one = plat::WideToMultiByte(std::wstring_view(&c, 1), plat::kCodePageAnsi);
        // At 159 bytes a two-byte character would make 161, so the result ends at 159.
        if (ansi.size() + one.size() > 160)
            break;
        ansi += one;
    }
    return static_cast<int>(ansi.size());
}
