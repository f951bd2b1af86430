/*
 * Splits text at its own line ends, then fills each line greedily: characters are added until the
 * measured piece would pass the width, and the piece is cut at the last break point seen. WrapText
 * splits and joins with LF, while WrapLine appends to the same output and adds an LF at each cut.
 * Widths come only from the caller's measuring function.
 */
#include "platform/ui/TextWrap.h"

#include <vector>

namespace plat::ui
{

namespace
{
bool IsCjk(wchar_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that must not open a line.
bool NoLineStart(wchar_t c)
{
    static const std::wstring marks = L"，。、；：？！）》」』】〉”’,.;:?!)]}";
    return marks.find(c) != std::wstring::npos;
}

void WrapLine(const std::wstring& line, int width,
              const std::function<int(const std::wstring&)>& measure, std::wstring& out)
{
    size_t start = 0;
    while (start < line.size())
    {
        // The longest piece from `start` that fits, ended at a break point.
        size_t lastBreak = std::wstring::npos;
        size_t end = start;
        while (end < line.size())
        {
            const size_t next = end + 1;
            // At least one character is taken even when it alone is wider than `width`, or the
            // outer loop would never advance.
            if (measure(line.substr(start, next - start)) > width && end > start)
                break;
            end = next;
            if (end < line.size())
            {
                const wchar_t before = line[end - 1], after = line[end];
                const bool allowed = before == L' ' || ((IsCjk(before) || IsCjk(after)) &&
                                                        after != L' ' && !NoLineStart(after));
                if (allowed)
                    lastBreak = end;
            }
        }
        if (end >= line.size())
        {
            out += line.substr(start);
            return;
        }
        // With one unit per character and a width of 5, "ab cdef" stops at end 5 with its last
        // break at 3, giving "ab" and "cdef"; "abcdefg" has no break point and is cut at 5.
        const size_t cut = lastBreak != std::wstring::npos && lastBreak > start ? lastBreak : end;
        std::wstring piece = line.substr(start, cut - start);
        while (!piece.empty() && piece.back() == L' ')
            piece.pop_back();
        out += piece;
        out += L'\n';
        start = cut;
        while (start < line.size() && line[start] == L' ')
            ++start;
    }
}
} // namespace

std::wstring WrapText(const std::wstring& text, int width,
                      const std::function<int(const std::wstring&)>& measure)
{
    // Starting with one line lets empty text give an empty result; a line end at the very end adds
    // an empty last line.
    std::vector<std::wstring> lines(1);
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n')
        {
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            lines.emplace_back();
        }
        else
            lines.back() += c;
    }
    std::wstring out;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (i)
            out += L'\n';
        WrapLine(lines[i], width, measure, out);
    }
    return out;
}

} // namespace plat::ui
