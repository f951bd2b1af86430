#include "kiln/umd/UmdPageLayout.h"

namespace
{
constexpr char16_t kParagraphEnd = 0x2029;
constexpr char16_t kIdeographicSpace = 0x3000;

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
} // namespace

CUmdUnitWidths::CUmdUnitWidths(const std::vector<uint8_t>& widths) : m_exact(widths)
{
    m_exact.resize(0x10000);
    m_exact[0] = m_exact[u'\t'] = m_exact[kIdeographicSpace];
    m_fast = m_exact;
    m_fast[kParagraphEnd] = kLookCloser;
    for (uint32_t c = 0xD800; c <= 0xDFFF; c++)
        m_fast[c] = kLookCloser;
}

CUmdPageLayout::CUmdPageLayout(const CUmdUnitWidths& widths, uint32_t textWidth,
                               int linesPerPage)
    : m_widths(widths), m_textWidth(textWidth), m_linesPerPage(linesPerPage)
{
}

void CUmdPageLayout::EndLine(size_t next)
{
    m_width = 0;
    m_empty = true;
    if (++m_line < m_linesPerPage)
        return;
    m_line = 0;
    m_starts.push_back(next);
}

void CUmdPageLayout::Feed(const char16_t* units, size_t count)
{
    if (count == 0)
        return;
    const size_t base = m_fed;
    size_t i = 0;
    if (m_lineEndsAfterLow)
    {
        m_lineEndsAfterLow = false;
        if (IsLowSurrogate(units[0]))
            i = 1;
        EndLine(base + i);
    }
    // This loop runs for every code unit of each table: the line's state
    // stays in locals, and only the units the fast table marks are looked at
    // closer.
    const uint8_t* fast = m_widths.m_fast.data();
    const uint8_t* exact = m_widths.m_exact.data();
    const uint32_t textWidth = m_textWidth;
    const int lines = m_linesPerPage;
    uint32_t width = m_width;
    bool empty = m_empty;
    int line = m_line;
    while (i < count)
    {
        const char16_t c = units[i];
        uint32_t w = fast[c];
        bool lineEnds = false;
        if (w == CUmdUnitWidths::kLookCloser)
        {
            w = exact[c];
            if (c == kParagraphEnd)
            {
                // Width 0; the line ends behind it.
                i++;
                lineEnds = true;
            }
            else if (IsLowSurrogate(c) && (i > 0 ? IsHighSurrogate(units[i - 1]) : m_lastHigh))
                w = 0;
            else if (IsHighSurrogate(c) && empty && w > textWidth)
            {
                // Alone on a line, with its low half, which may come with the
                // next piece.
                if (i + 1 == count)
                {
                    i++;
                    m_lineEndsAfterLow = true;
                    break;
                }
                i += IsLowSurrogate(units[i + 1]) ? 2 : 1;
                lineEnds = true;
            }
        }
        if (!lineEnds)
        {
            if (width + w <= textWidth)
            {
                width += w;
                empty = false;
                i++;
                continue;
            }
            // The line ends before this unit, or after it when it is wider
            // than a whole line (it would never fit otherwise).
            if (empty)
                i++;
        }
        width = 0;
        empty = true;
        if (++line == lines)
        {
            line = 0;
            m_starts.push_back(base + i);
        }
    }
    if (m_lineEndsAfterLow)
    {
        width = 0;
        empty = true;
    }
    m_width = width;
    m_empty = empty;
    m_line = line;
    m_lastHigh = IsHighSurrogate(units[count - 1]);
    m_fed = base + count;
}

std::vector<uint32_t> CUmdPageLayout::Finish(uint32_t scale)
{
    // The last page ends at the end of the text, however many lines it has.
    if (m_starts.back() != m_fed)
        m_starts.push_back(m_fed);
    std::vector<uint32_t> table;
    table.reserve(m_starts.size());
    for (size_t start : m_starts)
        table.push_back(static_cast<uint32_t>(start * scale));
    return table;
}
