#include "kiln/umd/UmdPageLayout.h"

#include <algorithm>
#include <cassert>
#include <utility>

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

CUmdUnitWidths::CUmdUnitWidths(std::vector<uint8_t> widths) : m_widths(std::move(widths))
{
    m_widths.resize(0x10000);
    m_widths[0] = m_widths[u'\t'] = m_widths[kIdeographicSpace];
    m_guessScale = 65536 / std::max<uint32_t>(m_widths[0x4E2D], 1);
}

CUmdPiece::CUmdPiece(std::vector<const CUmdUnitWidths*> fonts)
    : m_fonts(std::move(fonts)), m_sums(m_fonts.size())
{
}

// The sums of fonts first to first + N - 1 in one pass over the units, which
// also marks the paragraph ends and surrogates when it covers the first font.
// (The sums count every unit; a layout only takes differences within runs of
// unmarked units.)
template <size_t N> void CUmdPiece::SumFonts(size_t first)
{
    const uint8_t* widths[N];
    uint32_t* sums[N];
    uint32_t total[N];
    for (size_t f = 0; f < N; f++)
    {
        widths[f] = m_fonts[first + f]->m_widths.data();
        sums[f] = m_sums[first + f].data();
        sums[f][0] = 0;
        total[f] = 0;
    }
    uint32_t* marked = first == 0 ? m_marked.data() : nullptr;
    uint32_t* mark = marked;
    const char16_t* units = m_units;
    for (size_t k = 0; k < m_count; k++)
    {
        const char16_t c = units[k];
        for (size_t f = 0; f < N; f++)
        {
            total[f] += widths[f][c];
            sums[f][k + 1] = total[f];
        }
        if (marked && (c == kParagraphEnd || (c & 0xF800) == 0xD800))
            *mark++ = static_cast<uint32_t>(k);
    }
    if (marked)
        *mark = static_cast<uint32_t>(m_count);
}

void CUmdPiece::Take(const char16_t* units, size_t count)
{
    m_units = units;
    m_count = count;
    // Grown for the largest piece and kept: the marks end at the first entry
    // that holds m_count.
    for (std::vector<uint32_t>& sums : m_sums)
        if (sums.size() < count + 1)
            sums.resize(count + 1);
    if (m_marked.size() < count + 1)
        m_marked.resize(count + 1);
    // Three fonts at a time read each unit once for all of them.
    size_t first = 0;
    for (; first + 3 <= m_fonts.size(); first += 3)
        SumFonts<3>(first);
    if (m_fonts.size() - first == 2)
        SumFonts<2>(first);
    else if (m_fonts.size() - first == 1)
        SumFonts<1>(first);
    if (m_fonts.empty())
        m_marked[0] = static_cast<uint32_t>(count);
}

CUmdPageLayout::CUmdPageLayout(const CUmdUnitWidths& widths, uint32_t textWidth, int linesPerPage)
    : m_widths(widths), m_textWidth(textWidth), m_linesPerPage(linesPerPage), m_piece({&widths})
{
}

void CUmdPageLayout::EndLine(size_t next)
{
    m_width = 0;
    m_empty = true;
    if (++m_line < m_linesPerPage)
        return;
    m_line = 0;
    m_starts.push_back(static_cast<uint32_t>(next));
}

void CUmdPageLayout::Feed(const char16_t* units, size_t count)
{
    m_piece.Take(units, count);
    Feed(m_piece);
}

void CUmdPageLayout::Feed(const CUmdPiece& piece)
{
    const char16_t* units = piece.m_units;
    const size_t count = piece.m_count;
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
    // This loop runs for every line of each table: the line's state stays in
    // locals.
    const size_t font = static_cast<size_t>(
        std::find(piece.m_fonts.begin(), piece.m_fonts.end(), &m_widths) - piece.m_fonts.begin());
    assert(font < piece.m_fonts.size()); // a piece taken with this layout's font
    const uint32_t* sums = piece.m_sums[font].data();
    const uint32_t* marked = piece.m_marked.data();
    const uint8_t* exact = m_widths.m_widths.data();
    const uint32_t guessScale = m_widths.m_guessScale;
    const uint32_t textWidth = m_textWidth;
    const int lines = m_linesPerPage;
    uint32_t width = m_width;
    bool empty = m_empty;
    int line = m_line;
    while (*marked < i)
        marked++;
    while (i < count)
    {
        const size_t stop = *marked;
        if (i < stop)
        {
            // A run of plain units: as many as fit go on the line at once, found
            // from the sums (first guessed from the room left).
            const uint32_t room = textWidth - width;
            const uint32_t limit = sums[i] + room;
            size_t fit;
            if (sums[stop] <= limit)
                fit = stop;
            else
            {
                fit = std::min(i + ((room * guessScale) >> 16), stop - 1);
                if (sums[fit] <= limit)
                {
                    while (sums[fit + 1] <= limit)
                        fit++;
                }
                else
                {
                    do
                        fit--;
                    while (sums[fit] > limit);
                }
            }
            if (fit > i)
            {
                width += sums[fit] - sums[i];
                empty = false;
                i = fit;
            }
            if (i == stop)
                continue;
            // The line ends before the unit that does not fit, or after it when
            // it is wider than a whole line (it would never fit otherwise).
            if (empty)
                i++;
        }
        else
        {
            const char16_t c = units[i];
            uint32_t w = exact[c];
            bool lineEnds = false;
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
                    width = 0;
                    empty = true;
                    break;
                }
                i += IsLowSurrogate(units[i + 1]) ? 2 : 1;
                lineEnds = true;
            }
            if (!lineEnds)
            {
                if (width + w <= textWidth)
                {
                    width += w;
                    empty = false;
                    i++;
                }
                else
                {
                    if (empty)
                        i++; // wider than a whole line: alone on one
                    lineEnds = true;
                }
            }
            while (*marked < i)
                marked++;
            if (!lineEnds)
                continue;
        }
        width = 0;
        empty = true;
        if (++line == lines)
        {
            line = 0;
            m_starts.push_back(static_cast<uint32_t>(base + i));
        }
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
        m_starts.push_back(static_cast<uint32_t>(m_fed));
    for (uint32_t& start : m_starts)
        start *= scale;
    return std::move(m_starts);
}
