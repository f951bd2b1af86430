// The editor's text functions.
#include "folivo/engine/page/TextFunctions.h"
#include "platform/text/PercentDecode.h"
#include "platform/text/TextParts.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace editor
{

namespace
{

// Compares b with the stretch of a that starts at `at`, folding each pair of characters to upper
// case. An empty b matches at any position within a, so StripAffix rules that case out before it
// calls.
bool EqualNoCase(const std::wstring& a, size_t at, const std::wstring& b)
{
    // Without this bound the loop would index past the end of a when b is longer than what
    // remains.
    if (at + b.size() > a.size())
        return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (std::towupper(a[at + i]) != std::towupper(b[i]))
            return false;
    return true;
}

} // namespace

int CssLengthToPixels(const std::wstring& text)
{
    const long number = std::wcstol(text.c_str(), nullptr, 10);
    // Zero covers both a text with no leading number, where wcstol converts nothing, and a real
    // zero length, which needs no unit.
    if (number == 0)
        return 0;
    struct Unit
    {
        const wchar_t* name;
        long mul;
        long div;
    };
    static const Unit units[] = {
        {L"pt", 4, 3}, {L"mm", 38, 10}, {L"cm", 38, 1}, {L"pc", 16, 1}, {L"in", 96, 1}};
    for (const Unit& u : units)
    {
        const size_t at = text.find(u.name);
        // Multiplying before dividing keeps the precision of whole-number arithmetic: 10pt is 40 /
        // 3 = 13, while 10 / 3 * 4 would give 12.
        if (at != std::wstring::npos && at > 0)
            return static_cast<int>(number * u.mul / u.div);
    }
    return static_cast<int>(number);
}

std::wstring StripOuterTag(const std::wstring& html, const std::wstring& tag)
{
    const std::wstring trimmed = plat::Trim(html);
    std::wstring upper = tag;
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(c));
    // The opening pattern leaves out the ">" so that an element with attributes matches too.
    const std::wstring open = L"<" + upper;
    const std::wstring close = L"</" + upper + L">";
    // The length test keeps the two patterns from overlapping and the subtraction below from
    // wrapping around.
    if (trimmed.size() < open.size() + close.size() || !EqualNoCase(trimmed, 0, open) ||
        !EqualNoCase(trimmed, trimmed.size() - close.size(), close))
        return trimmed;
    const size_t gt = trimmed.find(L'>', open.size());
    const size_t end = trimmed.size() - close.size();
    // In "<div</div>" the first ">" found is the closing tag's own, at 9 with end at 4; the
    // opening tag never ends, so the text stays as it is.
    if (gt == std::wstring::npos || gt >= end)
        return trimmed;
    return trimmed.substr(gt + 1, end - gt - 1);
}

std::wstring StripAffix(const std::wstring& text, const std::wstring& affix, bool fromEnd)
{
    if (text.empty() || affix.empty() || text.size() < affix.size())
        return text;
    // One occurrence goes per call: "aab" without "a" at its start becomes "ab".
    if (!fromEnd && EqualNoCase(text, 0, affix))
        return text.substr(affix.size());
    if (fromEnd && EqualNoCase(text, text.size() - affix.size(), affix))
        return text.substr(0, text.size() - affix.size());
    return text;
}

std::wstring UrlDecode(const std::wstring& text)
{
    return plat::PercentDecodeChars(text);
}

std::string EncodeCharRefs(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    char ref[32];
    for (size_t i = 0; i < text.size() && text[i] != 0; ++i)
    {
        unsigned long cp = static_cast<unsigned long>(text[i]);
        if (cp <= 0x7E)
        {
            out += static_cast<char>(cp);
            continue;
        }
        // wchar_t is UTF-32 here; a surrogate pair that came in through a
        // UTF-16 source is still joined into its one code point.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() &&
            static_cast<unsigned long>(text[i + 1]) >= 0xDC00 &&
            static_cast<unsigned long>(text[i + 1]) <= 0xDFFF)
        {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written "&#x1F600;". The extra step of i keeps the low half from being written
            // again.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unsigned long>(text[i + 1]) - 0xDC00);
            ++i;
        }
        std::snprintf(ref, sizeof ref, "&#x%04lX;", cp);
        out += ref;
    }
    return out;
}

std::string JsonQuote(const std::wstring& text)
{
    std::string out = "\"";
    char esc[40];
    for (wchar_t wc : text)
    {
        const unsigned long c = static_cast<unsigned long>(wc);
        // The continue statements go on to the next character of the outer loop, past the general
        // escaping below the switch.
        switch (c)
        {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x2028 || c == 0x2029 || c == '<' || c == '>' || c == '&' || c == 0x7F)
        {
            std::snprintf(esc, sizeof esc, "\\u%04lx", c);
            out += esc;
        }
        else if (c < 0x80)
            out += static_cast<char>(c);
        else if (c >= 0x10000)
        {
            const unsigned long v = c - 0x10000;
            std::snprintf(esc, sizeof esc, "\\u%04lx\\u%04lx", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
            out += esc;
        }
        else
        {
            std::snprintf(esc, sizeof esc, "\\u%04lx", c);
            out += esc;
        }
    }
    out += "\"";
    return out;
}

} // namespace editor
