#include "docpilot/office/StandIns.h"

#include "platform/codepage/CodePage.h"
#include "platform/html/HtmlDocument.h"
#include "platform/text/Numbers.h"
#include "platform/text/PercentEncode.h"
#include "platform/text/TextParts.h"

#include <cwctype>

namespace office
{

namespace
{

constexpr char32_t kPrivateUseFirst = 0xE000;
constexpr char32_t kPrivateUseLast = 0xF8FF;

bool IsPrivateUse(char32_t c)
{
    return c >= kPrivateUseFirst && c <= kPrivateUseLast;
}

enum class Form
{
    Utf16Le,
    Utf16Be,
    Utf8,
    Other, // read as the program reads pages, handed over as UTF-16
};

struct Decoded
{
    Form form = Form::Other;
    std::string bom;
    std::wstring text;
};

Decoded Decode(std::string_view page)
{
    Decoded d;
    if (page.size() >= 2 && (page.substr(0, 2) == "\xFF\xFE" || page.substr(0, 2) == "\xFE\xFF"))
    {
        d.form = page[0] == '\xFF' ? Form::Utf16Le : Form::Utf16Be;
        d.bom = page.substr(0, 2);
    }
    else if (page.substr(0, 3) == "\xEF\xBB\xBF")
    {
        d.form = Form::Utf8;
        d.bom = page.substr(0, 3);
    }
    d.text = plat::html::DecodePageText(page);
    return d;
}

// A page without a mark comes back as UTF-16 with one: the office takes the
// mark before the page's META charset (which it then ignores), so it reads
// the page as the program does.
std::string Encode(const Decoded& d, const std::wstring& text)
{
    switch (d.form)
    {
    case Form::Utf16Le:
    case Form::Utf16Be:
        return d.bom + plat::WideToUtf16Bytes(text, d.form == Form::Utf16Be);
    case Form::Utf8:
        return d.bom + plat::WideToUtf8(text);
    case Form::Other:
        break;
    }
    return "\xFF\xFE" + plat::WideToUtf16Bytes(text, false);
}

// A numeric character reference at `at` ("&#x20000;", "&#131072;", the ";"
// optional): its code point and its length, or a length of 0.
struct Reference
{
    char32_t value = 0;
    size_t length = 0;
};

Reference ReadReference(const std::wstring& text, size_t at)
{
    if (text.compare(at, 2, L"&#") != 0)
        return {};
    size_t i = at + 2;
    const bool hex = i < text.size() && (text[i] == L'x' || text[i] == L'X');
    if (hex)
        ++i;
    const size_t digits = i;
    unsigned long value = 0;
    for (; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        const int digit = plat::HexDigitValue(c);
        if (digit < 0 || digit >= (hex ? 16 : 10))
            break;
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        if (value > 0x10FFFF)
            return {};
    }
    if (i == digits)
        return {};
    if (i < text.size() && text[i] == L';')
        ++i;
    return {static_cast<char32_t>(value), i - at};
}

// Where a tag ends: after its ">" outside quotes, or after "-->" for a comment.
size_t TagEnd(const std::wstring& text, size_t at)
{
    if (text.compare(at, 4, L"<!--") == 0)
    {
        const size_t end = text.find(L"-->", at + 4);
        return end == std::wstring::npos ? text.size() : end + 3;
    }
    wchar_t quote = 0;
    for (size_t i = at + 1; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        if (quote)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == L'"' || c == L'\'')
            quote = c;
        else if (c == L'>')
            return i + 1;
    }
    return text.size();
}

bool StartsTag(const std::wstring& text, size_t at)
{
    if (text[at] != L'<' || at + 1 >= text.size())
        return false;
    const wchar_t next = text[at + 1];
    return next == L'/' || next == L'!' || next == L'?' || (next < 0x80 && std::iswalpha(next));
}

// Where a character stands: in the page's text, or in the value of a link's
// or a picture's address (href, src), which the import reads as a URL.
enum class Place
{
    Text,
    Address,
};

// Calls `visit(c, at, length)` for a literal character or a numeric
// reference (as the character it names) at `at`, and returns its length.
template <class F>
size_t VisitCharacter(const std::wstring& s, size_t at, F visit)
{
    const Reference ref = s[at] == L'&' ? ReadReference(s, at) : Reference{};
    if (ref.length)
    {
        visit(ref.value, at, ref.length);
        return ref.length;
    }
    visit(static_cast<char32_t>(s[at]), at, 1);
    return 1;
}

// Calls `visit` for each character of the addresses that the start tag at
// `at` (ending before `end`) gives in its href and src attributes.
template <class F>
void ForEachAddressCharacter(const std::wstring& s, size_t at, size_t end, F visit)
{
    auto isSpace = [](wchar_t c) { return std::wstring_view(L" \t\r\n\f").find(c) != std::wstring_view::npos; };
    size_t i = at + 1;
    while (i < end && !isSpace(s[i]) && s[i] != L'>' && s[i] != L'/')
        ++i;
    while (i < end)
    {
        while (i < end && (isSpace(s[i]) || s[i] == L'/'))
            ++i;
        const size_t name = i;
        while (i < end && !isSpace(s[i]) && s[i] != L'=' && s[i] != L'>' && s[i] != L'/')
            ++i;
        if (i == name)
            break;
        const std::wstring attribute = plat::LowerAscii(std::wstring_view(s).substr(name, i - name));
        while (i < end && isSpace(s[i]))
            ++i;
        if (i >= end || s[i] != L'=')
            continue;
        ++i;
        while (i < end && isSpace(s[i]))
            ++i;
        size_t valueEnd = i;
        if (i < end && (s[i] == L'"' || s[i] == L'\''))
        {
            const size_t close = s.find(s[i], i + 1);
            valueEnd = close == std::wstring::npos || close > end ? end : close;
            ++i;
        }
        else
            while (valueEnd < end && !isSpace(s[valueEnd]) && s[valueEnd] != L'>')
                ++valueEnd;
        const bool address = attribute == L"href" || attribute == L"src";
        while (i < valueEnd)
            i += address ? VisitCharacter(s, i, visit) : 1;
        i = valueEnd + 1;
    }
}

// Calls `visit(c, at, length, place)` for every character of the page's
// text outside tags and of the addresses in its start tags.
template <class F>
void ForEachCharacter(const Decoded& d, F visit)
{
    const std::wstring& s = d.text;
    for (size_t i = 0; i < s.size();)
    {
        if (StartsTag(s, i))
        {
            const size_t end = TagEnd(s, i);
            if (s[i + 1] != L'/' && s[i + 1] != L'!' && s[i + 1] != L'?')
                ForEachAddressCharacter(s, i, end, [&](char32_t c, size_t at, size_t length)
                                        { visit(c, at, length, Place::Address); });
            i = end;
            continue;
        }
        i += VisitCharacter(s, i, [&](char32_t c, size_t at, size_t length)
                            { visit(c, at, length, Place::Text); });
    }
}

std::wstring HexReference(char32_t c)
{
    wchar_t buf[16];
    std::swprintf(buf, sizeof buf / sizeof buf[0], L"&#x%X;", static_cast<unsigned>(c));
    return buf;
}

} // namespace

bool DroppedByHtmlImport(char32_t c)
{
    return c > 0xFFFF && c <= 0x10FFFF && (c & 0xFFFF) < 0x20;
}

std::optional<StandInPage> WithStandIns(std::string_view page, const std::set<char32_t>& taken)
{
    const Decoded d = Decode(page);
    // The private-use characters the page holds anywhere, tags included.
    std::set<char32_t> used = taken;
    bool dropped = false;
    for (size_t i = 0; i < d.text.size(); ++i)
    {
        const Reference ref = d.text[i] == L'&' ? ReadReference(d.text, i) : Reference{};
        const char32_t c = ref.length ? ref.value : static_cast<char32_t>(d.text[i]);
        if (IsPrivateUse(c))
            used.insert(c);
    }
    ForEachCharacter(d, [&](char32_t c, size_t, size_t, Place) { dropped = dropped || DroppedByHtmlImport(c); });
    if (!dropped)
        return std::nullopt;

    StandInPage result;
    std::map<char32_t, char32_t> standInOf;
    char32_t next = kPrivateUseFirst;
    bool exhausted = false;
    std::wstring out;
    out.reserve(d.text.size() + 64);
    size_t copied = 0;
    ForEachCharacter(d,
                     [&](char32_t c, size_t at, size_t length, Place place)
                     {
                         if (!DroppedByHtmlImport(c) || exhausted)
                             return;
                         std::wstring replacement;
                         if (place == Place::Address)
                             // The URL escapes of its UTF-8 bytes name the same address.
                             replacement = plat::Utf8ToWide(
                                 plat::PercentEncodeNonAscii(std::wstring(1, static_cast<wchar_t>(c))));
                         else
                         {
                             auto found = standInOf.find(c);
                             if (found == standInOf.end())
                             {
                                 while (next <= kPrivateUseLast && used.count(next))
                                     ++next;
                                 if (next > kPrivateUseLast)
                                 {
                                     exhausted = true;
                                     return;
                                 }
                                 found = standInOf.emplace(c, next).first;
                                 result.standIns[next] = c;
                                 ++next;
                             }
                             replacement = HexReference(found->second);
                         }
                         out.append(d.text, copied, at - copied);
                         out += replacement;
                         copied = at + length;
                     });
    if (exhausted)
        return std::nullopt;
    out.append(d.text, copied, std::wstring::npos);
    result.bytes = Encode(d, out);
    return result;
}

} // namespace office
