/*
 * Collects the distinct colours a page uses by searching its HTML as plain text, without parsing
 * tags or style sheets. DocumentColours scans a lower-case copy for the two property names and,
 * where an equals sign or colon follows, hands the place after it to ReadColour. That returns one
 * packed 0xRRGGBB number, or nothing for a form it does not read, such as a colour name. Because
 * only text is matched, the same pattern in a script or in visible words counts too. No state is
 * kept between calls.
 */
#include "folivo/editor/frame/DocumentColours.h"
#include "platform/text/TextParts.h"

#include <algorithm>
#include <cwctype>
#include <optional>

namespace editor
{

namespace
{
// Returns the digit's value from 0 to 15, or -1 for anything else, which is how ReadColour finds
// the end of a number.
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    c = static_cast<wchar_t>(std::towlower(c));
    return c >= L'a' && c <= L'f' ? c - L'a' + 10 : -1;
}

// A colour value starting at `at` (blanks and a quote before it skipped).
std::optional<uint32_t> ReadColour(const std::wstring& text, size_t at)
{
    while (at < text.size() && (std::iswspace(text[at]) || text[at] == L'"' || text[at] == L'\''))
        ++at;
    if (at < text.size() && text[at] == L'#')
    {
        // All digits are counted before any is used, since the length decides the form. Four
        // digits, or seven, give no colour instead of a cut-off one.
        size_t n = 0;
        while (at + 1 + n < text.size() && HexDigit(text[at + 1 + n]) >= 0)
            ++n;
        // Three digits are each doubled by the factor 17: "#f80" gives 255, 136 and 0, so
        // 0xFF8800, the same as "#ff8800".
        uint32_t value = 0;
        if (n == 6)
            for (size_t i = 0; i < 6; ++i)
                value = value * 16 + static_cast<uint32_t>(HexDigit(text[at + 1 + i]));
        else if (n == 3)
            for (size_t i = 0; i < 3; ++i)
                value = value * 256 + static_cast<uint32_t>(HexDigit(text[at + 1 + i]) * 17);
        else
            return std::nullopt;
        return value;
    }
    if (text.compare(at, 4, L"rgb(") == 0)
    {
        uint32_t value = 0;
        size_t pos = at + 4;
        for (int part = 0; part < 3; ++part)
        {
            while (pos < text.size() && std::iswspace(text[pos]))
                ++pos;
            // At most four digits are taken, which keeps the number from overflowing. A fifth
            // digit then fails the separator test below.
            size_t digits = 0;
            unsigned number = 0;
            while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9' && digits < 4)
                number = number * 10 + static_cast<unsigned>(text[pos++] - L'0'), ++digits;
            while (pos < text.size() && std::iswspace(text[pos]))
                ++pos;
            const wchar_t end = part < 2 ? L',' : L')';
            if (!digits || number > 255 || pos >= text.size() || text[pos] != end)
                return std::nullopt;
            ++pos;
            value = value * 256 + number;
        }
        return value;
    }
    return std::nullopt;
}
} // namespace

std::vector<uint32_t> DocumentColours(const std::wstring& html, size_t limit)
{
    std::wstring text = html;
    // Lower case lets "BGCOLOR" and "RGB(" match the lower-case names searched for here and in
    // ReadColour.
    text = plat::Lower(text);
    std::vector<uint32_t> colours;
    // Names that a colour value follows: attributes ("=") and style rules (":").
    const wchar_t* const names[] = {L"color", L"background"};
    // The name is tried at every position, so "bgcolor" is found from its third letter. The two
    // names begin with different letters, so one position adds at most one colour and the limit
    // holds.
    for (size_t at = 0; at < text.size() && colours.size() < limit; ++at)
    {
        for (const wchar_t* name : names)
        {
            const std::wstring key = name;
            if (text.compare(at, key.size(), key) != 0)
                continue;
            size_t pos = at + key.size();
            // Without this step the hyphen would end the match here. The scan later meets the
            // "color" inside "background-color" as well, and that repeat is dropped below.
            if (key == L"background" && text.compare(pos, 6, L"-color") == 0)
                pos += 6;
            while (pos < text.size() && std::iswspace(text[pos]))
                ++pos;
            if (pos >= text.size() || (text[pos] != L'=' && text[pos] != L':'))
                continue;
            const std::optional<uint32_t> colour = ReadColour(text, pos + 1);
            if (colour && std::find(colours.begin(), colours.end(), *colour) == colours.end())
                colours.push_back(*colour);
        }
    }
    return colours;
}

} // namespace editor
