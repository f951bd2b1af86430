#include "kiln/umd/UmdBookText.h"

#include <algorithm>

namespace
{
constexpr char16_t kParagraphEnd = 0x2029;
constexpr char16_t kReplacement = 0xFFFD;

// True when the chapter gets the closing paragraph end and its bars become
// paragraph ends.
bool Closed(const std::wstring& text)
{
    return text.empty() || text.back() != static_cast<wchar_t>(kParagraphEnd);
}
} // namespace

std::vector<size_t> CUmdBookText::Starts(const CObjectVector<CUMDChapter>& chapters)
{
    std::vector<size_t> starts;
    starts.reserve(static_cast<size_t>(chapters.Size()) + 1);
    size_t units = 0;
    for (int i = 0; i < chapters.Size(); i++)
    {
        const std::wstring& text = chapters[i].m_text;
        starts.push_back(units);
        // One code unit per character, two outside the BMP: a count without
        // branches that the compiler vectorises, as it runs over the whole book.
        uint32_t pairs = 0;
        for (wchar_t c : text)
            pairs += static_cast<uint32_t>(c) - 0x10000u < 0x100000u ? 1u : 0u;
        units += text.size() + pairs + (Closed(text) ? 1 : 0);
    }
    starts.push_back(units);
    return starts;
}

size_t CUmdBookText::Read(char16_t* out, size_t max)
{
    size_t n = 0;
    if (m_pendingLow != 0 && n < max)
    {
        out[n++] = m_pendingLow;
        m_pendingLow = 0;
    }
    while (n < max && m_chapter < m_chapters.Size())
    {
        const std::wstring& text = m_chapters[m_chapter].m_text;
        const bool closed = Closed(text);
        const wchar_t* chars = text.data();
        const size_t size = text.size();
        size_t i = m_index;
        // The common case first, in a loop without exits that the compiler
        // vectorises: a run of BMP characters, noting whether one was not.
        const size_t run = std::min(size - i, max - n);
        const uint32_t bar = closed ? L'|' : L'\n';
        uint32_t beyondBmp = 0;
        for (size_t k = 0; k < run; k++)
        {
            const uint32_t c = static_cast<uint32_t>(chars[i + k]);
            beyondBmp |= c >> 16;
            out[n + k] = c == L'\n' || c == bar ? kParagraphEnd : static_cast<char16_t>(c);
        }
        if (beyondBmp == 0)
        {
            i += run;
            n += run;
        }
        for (; i < size && n < max; i++)
        {
            uint32_t c = static_cast<uint32_t>(chars[i]);
            if (c < 0x10000)
            {
                if (c == L'\n' || c == bar)
                    c = kParagraphEnd;
                out[n++] = static_cast<char16_t>(c);
            }
            else if (c <= 0x10FFFF)
            {
                c -= 0x10000;
                out[n++] = static_cast<char16_t>(0xD800 + (c >> 10));
                const char16_t low = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
                if (n < max)
                    out[n++] = low;
                else
                    m_pendingLow = low;
            }
            else
                out[n++] = kReplacement;
        }
        m_index = i;
        if (i < size)
            break; // full
        if (closed)
        {
            if (n == max)
                break; // the closing mark comes with the next piece
            out[n++] = kParagraphEnd;
        }
        m_chapter++;
        m_index = 0;
    }
    return n;
}
