// The page table of one phone layout: the book text cut into lines of at most
// a text width and into pages of a fixed number of lines, fed in order piece by
// piece, so that the writer lays out the five tables while it packs the blocks.
//
// A line ends before the character that would make it wider than the text
// width, or after a paragraph end (U+2029, width 0). A character wider than a
// whole line stands alone on one. A zero character and a tab measure as
// U+3000; the second half of a surrogate pair has width 0 and stays with the
// first. Past the end the last page is filled with blanks, so the last entry
// is the end of the text.
//
// Thread rules: one layout belongs to one thread; CUmdUnitWidths is read-only
// once built and may be shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The width of every UTF-16 code unit at one font size.
struct CUmdUnitWidths
{
    // From one width per code unit (65536 entries).
    explicit CUmdUnitWidths(const std::vector<uint8_t>& widths);

    static constexpr uint8_t kLookCloser = 0xFF;
    // The width a code unit measures (a zero character and a tab as U+3000).
    std::vector<uint8_t> m_exact;
    // The same, with kLookCloser where the layout must look at the unit itself:
    // the paragraph end, surrogates, and units of that very width.
    std::vector<uint8_t> m_fast;
};

class CUmdPageLayout
{
public:
    // `widths` must outlive the layout.
    CUmdPageLayout(const CUmdUnitWidths& widths, uint32_t textWidth, int linesPerPage);

    // The next `count` code units of the text.
    void Feed(const char16_t* units, size_t count);
    // The page starts in code units times `scale`, from 0 to the end of the
    // text fed.
    std::vector<uint32_t> Finish(uint32_t scale);

private:
    void EndLine(size_t next);

    const CUmdUnitWidths& m_widths;
    uint32_t m_textWidth;
    int m_linesPerPage;
    std::vector<size_t> m_starts{0};
    // Units fed so far; the line being laid out.
    size_t m_fed = 0;
    int m_line = 0;
    uint32_t m_width = 0;
    bool m_empty = true;
    // The last unit fed was a high surrogate; it stood alone on a full line,
    // and the low half that may follow belongs to that line.
    bool m_lastHigh = false;
    bool m_lineEndsAfterLow = false;
};
