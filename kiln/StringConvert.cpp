/*
 * Compares texts without regard to case and converts them between wide characters, UTF-8 and code
 * pages. The UTF-8 pair does its own bit arithmetic and reports malformed input by returning
 * false, while the code-page functions wrap the platform layer and return the converted string.
 * The narrow comparison passes through the code-page conversion into the wide one.
 */
#include "kiln/StringConvert.h"

#include "platform/codepage/CodePage.h"

#include <cwctype>

int MyStringCompareNoCase(const wchar_t* s1, const wchar_t* s2)
{
    for (;; ++s1, ++s2)
    {
        wchar_t c1 = *s1;
        wchar_t c2 = *s2;
        // Only differing characters are upper-cased, and the first pair still unequal decides. The
        // terminating zero takes part, so "ab" sorts before "ABC": 0 is less than 'C'.
        if (c1 != c2)
        {
            auto u1 = static_cast<uint32_t>(std::towupper(c1));
            auto u2 = static_cast<uint32_t>(std::towupper(c2));
            if (u1 < u2)
                return -1;
            if (u1 > u2)
                return 1;
        }
        if (c1 == 0)
            return 0;
    }
}

int MyStringCompareNoCase(const char* s1, const char* s2)
{
    CStringBase<wchar_t> w1 = ConvertMultiByteToUnicode(CStringBase<char>(s1), 0);
    CStringBase<wchar_t> w2 = ConvertMultiByteToUnicode(CStringBase<char>(s2), 0);
    return MyStringCompareNoCase(w1.Ptr(), w2.Ptr());
}

bool ConvertUTF8ToUnicode(const CStringBase<char>& src, CStringBase<wchar_t>& dest)
{
    static const unsigned char kLeadBytes[] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    dest.Empty();
    const int n = src.Length();
    for (int i = 0; i < n;)
    {
        unsigned char c = static_cast<unsigned char>(src[i++]);
        if (c < 0x80)
        {
            dest += wchar_t(c);
            continue;
        }
        if (c < 0xC0)
            return false;
        // The lead byte gives the number k of continuation bytes, and subtracting its marker
        // leaves the top bits. For E4 B8 AD, k is 2 and value goes 4, 0x138, 0x4E2D.
        int k = c < 0xE0 ? 1 : c < 0xF0 ? 2 : c < 0xF8 ? 3 : c < 0xFC ? 4 : 5;
        uint32_t value = c - kLeadBytes[k - 1];
        for (int j = 0; j < k; j++)
        {
            if (i >= n)
                return false;
            unsigned char b = static_cast<unsigned char>(src[i++]);
            if (b < 0x80 || b > 0xBF)
                return false;
            value = value * 64 + (b - 0x80);
        }
        // Rejects values above 0x10FFFF, the last Unicode code point: 0x110000 - 0x10000 is
        // exactly 0x100000.
        if (value >= 0x10000 && value - 0x10000 >= 0x100000)
            return false;
        dest += static_cast<wchar_t>(value);
    }
    return true;
}

bool ConvertUnicodeToUTF8(const CStringBase<wchar_t>& src, CStringBase<char>& dest)
{
    static const unsigned char kLeadBytes[] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    dest.Empty();
    const int n = src.Length();
    for (int i = 0; i < n; i++)
    {
        uint32_t value = static_cast<uint32_t>(src[i]);
        if (value < 0x80)
        {
            dest += char(value);
            continue;
        }
        if (value >= 0xDC00 && value <= 0xDFFF)
            return false;
        if (value >= 0xD800 && value <= 0xDBFF)
        {
            if (i + 1 >= n)
                return false;
            uint32_t low = static_cast<uint32_t>(src[i + 1]);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10 | 0x200) =
            // 0x1F600. The extra i++ keeps the low half from being met again as a lone one.
            value = 0x10000 + ((value - 0xD800) << 10 | (low - 0xDC00));
            i++;
        }
        int k = 1;
        // A form with k continuation bytes holds 5 * k + 6 bits, so this finds the shortest:
        // 0x4E2D needs more than 11 bits but fits 16, hence k = 2 and E4 B8 AD.
        while (k < 5 && value >= (uint32_t(1) << (5 * k + 6)))
            k++;
        dest += char(kLeadBytes[k - 1] + (value >> (6 * k)));
        for (int j = k - 1; j >= 0; j--)
            dest += char(0x80 | ((value >> (6 * j)) & 0x3F));
    }
    return true;
}

CStringBase<wchar_t> ConvertMultiByteToUnicode(const CStringBase<char>& src, unsigned codePage)
{
    if (src.IsEmpty())
        return CStringBase<wchar_t>();
    std::wstring w = plat::MultiByteToWide(std::string_view(src.Ptr(), src.Length()), codePage);
    return CStringBase<wchar_t>(w);
}

CStringBase<char> ConvertUnicodeToMultiByte(const CStringBase<wchar_t>& src, unsigned codePage)
{
    // Empty text returns here without a call to the platform layer.
    if (src.IsEmpty())
        return CStringBase<char>();
    std::string s = plat::WideToMultiByte(std::wstring_view(src.Ptr(), src.Length()), codePage);
    return CStringBase<char>(s);
}

CStringBase<char> ConvertUnicodeToOem(const CStringBase<wchar_t>& src)
{
    if (src.IsEmpty())
        return CStringBase<char>();
    std::string s =
        plat::WideToMultiByte(std::wstring_view(src.Ptr(), src.Length()), plat::kCodePageOem);
    // The text ends at its first zero byte, as a C string would.
    const size_t zero = s.find('\0');
    if (zero != std::string::npos)
        s.resize(zero);
    return CStringBase<char>(s);
}
