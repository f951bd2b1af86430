#include "folivo/engine/importers/ChapterPages.h"

#include "folivo/engine/makers/MadeFile.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/WriteAll.h"
#include "platform/text/HtmlEscape.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fs = std::filesystem;

namespace importers
{

namespace
{

// The first `c` in [from, end), or `end`. A plain loop: the lines of a book
// are often a few characters long, where a library search costs more than
// it saves.
size_t FindChar(const wchar_t* t, size_t from, size_t end, wchar_t c)
{
    while (from < end && t[from] != c)
        ++from;
    return from;
}

} // namespace

bool ChapterPageWriter::Write(std::wstring_view text, std::vector<std::wstring>& titles,
                              int* nextPage, int* titleNumber)
{
    m_encoder.Add(text);
    return Write(m_encoder, titles, nextPage, titleNumber);
}

bool ChapterPageWriter::Write(PageEncoder& encoder, std::vector<std::wstring>& titles,
                              int* nextPage, int* titleNumber)
{
    const fs::path file = NextPage(titles, nextPage, titleNumber);
    encoder.Take(m_bytes);
    return plat::WriteFileBytes(file, m_bytes.View());
}

fs::path ChapterPageWriter::NextPage(std::vector<std::wstring>& titles, int* nextPage,
                                     int* titleNumber)
{
    if (!m_folderMade)
    {
        std::error_code ec;
        fs::create_directories(m_folder, ec);
        m_folderMade = true;
    }
    fs::path file = m_folder / (std::to_string(*nextPage) + ".htm");
    ++*nextPage;
    titles.push_back(L"第" + std::to_wstring(*titleNumber) + L"章");
    ++*titleNumber;
    return file;
}

size_t LineEndMender::NextToMend(const wchar_t* t, size_t from, size_t n)
{
    for (;;)
    {
        from = FindChar(t, from, n, L'\r');
        if (from + 1 >= n || t[from + 1] != L'\n')
            return from;
        from += 2;
    }
}

std::wstring_view LineEndMender::Mend(std::wstring_view piece)
{
    const wchar_t* t = piece.data();
    const size_t n = piece.size();
    // Most text has no lone carriage return: it goes through as it is, but
    // for one that ends the piece, held back.
    size_t at = NextToMend(t, 0, n);
    if (!m_heldCr && at + 1 >= n)
    {
        m_heldCr = at + 1 == n;
        return piece.substr(0, at);
    }
    m_out.clear();
    m_out.reserve(n + n / 8 + 2);
    if (m_heldCr)
    {
        m_out += L'\r';
        if (piece.empty() || piece.front() != L'\n')
            m_out += L'\n';
        m_heldCr = false;
    }
    for (size_t i = 0;;)
    {
        m_out.append(t + i, at - i);
        if (at == n)
            break;
        if (at + 1 == n)
        {
            m_heldCr = true;
            break;
        }
        m_out += L"\r\n";
        i = at + 1;
        at = NextToMend(t, i, n);
    }
    return m_out;
}

std::wstring_view LineEndMender::Finish()
{
    m_out.clear();
    if (m_heldCr)
        m_out = L"\r\n";
    m_heldCr = false;
    return m_out;
}

namespace
{

// A UTF-16LE unit at `out`.
inline void PutUnit(char*& out, char32_t u)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        const auto both = static_cast<uint16_t>(u);
        std::memcpy(out, &both, 2);
    }
    else
    {
        out[0] = static_cast<char>(u & 0xFF);
        out[1] = static_cast<char>(u >> 8);
    }
    out += 2;
}

// Characters looked at together by PutOneUnitRun.
constexpr size_t kRun = 8;

// Chinese text runs on in characters from U+0080 to U+FFFF, each a unit of
// its own that needs nothing else: how many of the kRun characters at `t`
// are such, from the first on. Their units are put at `out`, and maybe more
// bytes after them (up to 2 * kRun in all), which what follows overwrites.
inline size_t PutOneUnitRun(char* out, const wchar_t* t)
{
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4);
    const __m128i below = _mm_set1_epi32(0x80);
    const __m128i first =
        _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)), below);
    const __m128i second =
        _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 4)), below);
    // c - 0x80 in [0, 0xFF80): a signed comparison on each side.
    const __m128i none = _mm_set1_epi32(-1);
    const __m128i span = _mm_set1_epi32(0xFF80);
    const __m128i firstIn =
        _mm_and_si128(_mm_cmpgt_epi32(first, none), _mm_cmplt_epi32(first, span));
    const __m128i secondIn =
        _mm_and_si128(_mm_cmpgt_epi32(second, none), _mm_cmplt_epi32(second, span));
    const unsigned in = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(firstIn))) |
                        static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(secondIn))) << 4;
    // The units, packed with signed saturation once moved down by 0x8000
    // (exact for the characters counted) and moved back up.
    const __m128i half = _mm_set1_epi32(0x8000 - 0x80);
    const __m128i units =
        _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(first, half), _mm_sub_epi32(second, half)),
                      _mm_set1_epi16(static_cast<short>(0x8000)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
    return static_cast<size_t>(std::countr_one(in));
#else
    size_t count = 0;
    while (count < kRun && static_cast<uint32_t>(t[count]) - 0x80 < 0xFF80)
    {
        PutUnit(out, static_cast<char32_t>(t[count]));
        ++count;
    }
    return count;
#endif
}

// The end of the line break whose "\r" is t[at] and of the breaks that fold
// into it (as Folds reads them), or 0 when the `n` characters end before
// what follows them shows where that is.
size_t FoldedBreakEnd(const wchar_t* t, size_t at, size_t n)
{
    // Just after the break at t[k] == '\r', or 0 when t[k] ends the piece.
    auto breakEnd = [t, n](size_t k) -> size_t
    { return k + 1 >= n ? 0 : t[k + 1] == L'\n' ? k + 2 : k + 1; };
    size_t end = breakEnd(at);
    if (end == 0 || end == n)
        return 0;
    if (t[end] == L'\r' && ((end = breakEnd(end)) == 0 || end == n))
        return 0;
    if (t[end] != L' ')
        return end;
    if (end + 1 == n)
        return 0;
    if (t[end + 1] != L'\r')
        return end;
    if ((end = breakEnd(end + 1)) == 0 || end == n)
        return 0;
    return t[end] == L'\r' ? breakEnd(end) : end;
}

// At most six units (twelve bytes) a character, for a line break as
// "\r\n<BR>" or a markup character as "&quot;".
constexpr size_t kMostBytesPerChar = 12;
// A byte-order mark, or a space held back at a page's end.
constexpr size_t kEndBytes = 2;
constexpr size_t kLeastCapacity = size_t(64) << 10;

} // namespace

PageEncoder::PageEncoder()
{
    Begin();
}

void PageEncoder::Begin()
{
    m_used = 0;
    m_break = Break::kNone;
    m_hasText = false;
    Reserve(0);
    char* out = m_page.data.get();
    PutUnit(out, 0xFEFF);
    m_used = 2;
}

void PageEncoder::Reserve(size_t chars)
{
    const size_t need = m_used + kMostBytesPerChar * chars + kEndBytes;
    if (m_page.capacity >= need)
        return;
    const size_t capacity = std::max({need, 2 * m_page.capacity, kLeastCapacity});
    std::unique_ptr<char[]> bytes(new char[capacity]);
    if (m_used)
        std::memcpy(bytes.get(), m_page.data.get(), m_used);
    m_page.data = std::move(bytes);
    m_page.capacity = capacity;
}

void PageEncoder::Take(PageBytes& page)
{
    if (m_break == Break::kHeldSpace)
    {
        char* out = m_page.data.get() + m_used;
        PutUnit(out, U' ');
        m_used += 2;
    }
    m_page.size = m_used;
    std::swap(m_page, page);
    Begin();
}

void PageEncoder::Borrow(PageBytes& memory)
{
    std::swap(m_page, memory);
    Begin();
}

// A line break is "\r\n", or a lone "\r" read as one; two breaks in a row
// are one, and a break, a space and a break (or two) are one too. The text
// that follows a break is read for those as it comes, one character at a
// time, whichever piece it is in.
bool PageEncoder::Folds(wchar_t c)
{
    for (;;)
    {
        switch (m_break)
        {
        case Break::kNone:
            return false;
        case Break::kCr:
            m_break = Break::kFirst;
            if (c == L'\n')
                return true;
            continue;
        case Break::kFirst:
            if (c == L'\r')
            {
                m_break = Break::kSecondCr;
                return true;
            }
            m_break = Break::kSpace;
            continue;
        case Break::kSecondCr:
            m_break = Break::kSpace;
            if (c == L'\n')
                return true;
            continue;
        case Break::kSpace:
            m_break = c == L' ' ? Break::kHeldSpace : Break::kNone;
            return c == L' ';
        case Break::kHeldSpace: // Add puts the space when no "\r" follows
            m_break = Break::kThirdCr;
            return true;
        case Break::kThirdCr:
            m_break = Break::kThird;
            if (c == L'\n')
                return true;
            continue;
        case Break::kThird:
            m_break = c == L'\r' ? Break::kFourthCr : Break::kNone;
            return c == L'\r';
        case Break::kFourthCr:
            m_break = Break::kNone;
            return c == L'\n';
        }
    }
}

void PageEncoder::Add(std::wstring_view text)
{
    const wchar_t* t = text.data();
    const size_t n = text.size();
    if (n == 0)
        return;
    m_hasText = true;
    Reserve(n);
    char* out = m_page.data.get() + m_used;
    for (size_t i = 0; i < n;)
    {
        if (m_break == Break::kHeldSpace && t[i] != L'\r')
        {
            PutUnit(out, U' ');
            m_break = Break::kNone;
        }
        else if (m_break != Break::kNone && Folds(t[i]))
        {
            ++i;
            continue;
        }
        // Plain text up to the next "\r".
        for (; i < n; ++i)
        {
            const auto c = static_cast<char32_t>(t[i]);
            if (c - 0x80 < 0xFF80 && i + kRun <= n)
            {
                const size_t run = PutOneUnitRun(out, t + i);
                out += 2 * run;
                i += run - 1;
                continue;
            }
            if (c >= 0x80)
            {
                if (c < 0x10000)
                    PutUnit(out, c);
                else if (c <= 0x10FFFF)
                {
                    PutUnit(out, 0xD800 + ((c - 0x10000) >> 10));
                    PutUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
                }
                else
                    PutUnit(out, plat::kReplacementChar);
            }
            else if (c == U'\r')
            {
                // One line end in, one out: the "\r" of a "\r\n" (or a lone
                // one) is the break, and its "\n" folds into it.
                static constexpr char kBreak[] = "\r\0\n\0<\0B\0R\0>\0";
                std::memcpy(out, kBreak, 12);
                out += 12;
                // What folds into the break is read here while the piece
                // shows all of it, and through Folds when the piece ends first.
                if (const size_t end = FoldedBreakEnd(t, i, n))
                {
                    i = end - 1;
                    continue;
                }
                m_break = Break::kCr;
                ++i;
                break;
            }
            else if (c == U'\n')
            {
                static constexpr char kBreak[] = "\r\0\n\0<\0B\0R\0>\0";
                std::memcpy(out, kBreak, 12);
                out += 12;
            }
            else if (const wchar_t* reference = plat::HtmlReference(t[i]))
            {
                for (; *reference; ++reference)
                    PutUnit(out, static_cast<char32_t>(*reference));
            }
            else
                PutUnit(out, c);
        }
    }
    m_used = static_cast<size_t>(out - m_page.data.get());
}

namespace
{

// How many of the `n` characters at `t` are line feeds: counted on 32 bits
// (a million at a time), so that the compiler counts them side by side.
size_t LineFeeds(const wchar_t* t, size_t n)
{
    size_t feeds = 0;
    for (size_t from = 0; from < n;)
    {
        const size_t end = std::min(n, from + (size_t(1) << 20));
        uint32_t some = 0;
        for (; from < end; ++from)
            some += t[from] == L'\n';
        feeds += some;
    }
    return feeds;
}

// The first line feed or carriage return in [from, end), or `end`.
size_t FindLineEnd(const wchar_t* t, size_t from, size_t end)
{
    while (from < end && t[from] != L'\n' && t[from] != L'\r')
        ++from;
    return from;
}

} // namespace

void AnsiPager::Add(std::wstring_view text)
{
    const wchar_t* t = text.data();
    const size_t n = text.size();
    if (n == 0)
        return;
    if (m_heldCr)
    {
        m_heldCr = false;
        if (t[0] != L'\n')
            MendedLineEnd();
    }
    size_t run = 0; // the start of what the encoder has not had yet
    // A line at a time: its characters are counted together, and a page that
    // fills up inside it is cut at the character that fills it. A line ends
    // at its line feed, or just after a carriage return that no line feed
    // follows. The line feed that carriage return stands for needs no place
    // in the page: the encoder reads "\r" and "\r\n" as the same break.
    for (size_t i = 0; i < n;)
    {
        // The rest of the piece cannot fill the page: it is only counted.
        if (!m_lineCut && m_count + (n - i) < kAnsiPageChars)
        {
            m_count += n - i - LineFeeds(t + i, n - i);
            m_atLineStart = t[n - 1] == L'\n';
            m_heldCr = t[n - 1] == L'\r';
            break;
        }
        if (m_atLineStart)
        {
            m_atLineStart = false;
            if (m_count >= kAnsiPageChars)
            {
                m_page.Add({t + run, i - run});
                run = i;
                Close();
                m_count -= kAnsiPageChars;
                m_lineCut = true;
            }
        }
        size_t end = FindLineEnd(t, i, n);
        bool feed = end < n;
        bool mended = false;
        if (feed && t[end] == L'\r')
        {
            ++end;
            feed = end < n;
            m_heldCr = !feed;
            mended = feed && t[end] != L'\n';
        }
        const size_t length = end - i;
        // Without a cut, the count is below a page at a line's start (above).
        if (!m_lineCut && m_count + length >= kAnsiPageChars)
        {
            const size_t cut = i + (kAnsiPageChars - m_count);
            m_page.Add({t + run, cut - run});
            run = cut;
            Close();
            m_count = end - cut;
            m_lineCut = true;
        }
        else
            m_count += length;
        // A cut line longer than a page is cut again at every page's length:
        // no page holds more of one line than a page.
        while (m_lineCut && m_count > kAnsiPageChars)
        {
            const size_t cut = end - (m_count - kAnsiPageChars);
            m_page.Add({t + run, cut - run});
            run = cut;
            Close();
            m_count -= kAnsiPageChars;
        }
        if (!feed)
            break;
        if (mended)
        {
            MendedLineEnd();
            i = end;
            continue;
        }
        m_atLineStart = true;
        if (m_lineCut)
        {
            // A cut line's own line feed goes with the cut.
            m_page.Add({t + run, end - run});
            run = end + 1;
            m_lineCut = false;
        }
        i = end + 1;
    }
    m_page.Add({t + run, n - run});
}

void AnsiPager::MendedLineEnd()
{
    m_atLineStart = true;
    m_lineCut = false;
}

void AnsiPager::Finish()
{
    if (m_heldCr)
    {
        m_heldCr = false;
        MendedLineEnd();
    }
    // A last line without a line feed gets one, unless it was cut.
    if (!m_atLineStart && !m_lineCut)
        m_page.Add(L"\n");
    if (!m_page.Empty())
        Close();
}

void AnsiPager::Close()
{
    m_pageDone();
}

} // namespace importers
