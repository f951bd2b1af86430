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
// Each piece of the text is taken once for all layouts (CUmdPiece): the running
// sums of its widths at every font and where its paragraph ends and surrogates
// are. A layout then fits a line's run of plain units at once from the sums,
// and looks closer only at paragraph ends and surrogates.
//
// Thread rules: layouts and pieces belong to one thread; CUmdUnitWidths is
// read-only once built and may be shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The width of every UTF-16 code unit at one font size.
struct CUmdUnitWidths
{
    // From one width per code unit (65536 entries).
    explicit CUmdUnitWidths(std::vector<uint8_t> widths);

    // The width a code unit measures (a zero character and a tab as U+3000).
    std::vector<uint8_t> m_widths;
    // 65536 / the width of an ideograph: a first guess at how many units fill
    // the room left on a line.
    uint32_t m_guessScale = 0;
};

// One piece of the text, taken for the layouts of a few fonts at once.
class CUmdPiece
{
public:
    // The fonts' widths must outlive the piece.
    explicit CUmdPiece(std::vector<const CUmdUnitWidths*> fonts);

    // The next `count` units of the text (kept by the caller while the piece
    // is used).
    void Take(const char16_t* units, size_t count);

private:
    friend class CUmdPageLayout;
    template <size_t N> void SumFonts(size_t first);

    std::vector<const CUmdUnitWidths*> m_fonts;
    const char16_t* m_units = nullptr;
    size_t m_count = 0;
    // For each font: m_sums[f][k] is the width of units 0 to k - 1.
    std::vector<std::vector<uint32_t>> m_sums;
    // Where the paragraph ends and surrogates are, then m_count (the entries
    // behind it are left from larger pieces).
    std::vector<uint32_t> m_marked;
};

class CUmdPageLayout
{
public:
    // `widths` must outlive the layout.
    CUmdPageLayout(const CUmdUnitWidths& widths, uint32_t textWidth, int linesPerPage);

    // The next piece of the text, taken with this layout's widths among its
    // fonts.
    void Feed(const CUmdPiece& piece);
    // The next `count` code units of the text (taken here).
    void Feed(const char16_t* units, size_t count);
    // The page starts in code units times `scale`, from 0 to the end of the
    // text fed.
    // The table is handed over: the layout is done with then.
    std::vector<uint32_t> Finish(uint32_t scale);

private:
    void EndLine(size_t next);

    const CUmdUnitWidths& m_widths;
    uint32_t m_textWidth;
    int m_linesPerPage;
    // Page starts in code units (a book has fewer than 2^29).
    std::vector<uint32_t> m_starts{0};
    // Units fed so far; the line being laid out.
    size_t m_fed = 0;
    int m_line = 0;
    uint32_t m_width = 0;
    bool m_empty = true;
    // The last unit fed was a high surrogate; it stood alone on a full line,
    // and the low half that may follow belongs to that line.
    bool m_lastHigh = false;
    bool m_lineEndsAfterLow = false;
    // For Feed of plain units.
    CUmdPiece m_piece;
};
