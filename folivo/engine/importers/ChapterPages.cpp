#include "folivo/engine/importers/ChapterPages.h"

#include "folivo/engine/makers/MadeFile.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/WriteAll.h"
#include "platform/text/HtmlEscape.h"

#include <bit>
#include <cstdint>
#include <cstring>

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
    const bool written = WritePage(text, *nextPage);
    ++*nextPage;
    titles.push_back(L"第" + std::to_wstring(*titleNumber) + L"章");
    ++*titleNumber;
    return written;
}

bool ChapterPageWriter::WritePage(std::wstring_view text, int page)
{
    if (!m_folderMade)
    {
        std::error_code ec;
        fs::create_directories(m_folder, ec);
        m_folderMade = true;
    }
    Convert(text);
    return plat::WriteFileBytes(m_folder / (std::to_string(page) + ".htm"),
                                std::string_view(m_bytes.get(), m_bytesUsed));
}

BackgroundPageWriter::BackgroundPageWriter(fs::path folder)
    : m_writer(std::move(folder)),
      m_pages(
          [this](std::pair<int, std::wstring>& page)
          {
              if (!m_writer.WritePage(page.second, page.first))
                  m_failed = true;
          },
          2)
{
}

void BackgroundPageWriter::Write(std::wstring_view text, std::vector<std::wstring>& titles,
                                 int* nextPage, int* titleNumber)
{
    m_pages.Push({*nextPage, std::wstring(text)});
    ++*nextPage;
    titles.push_back(L"第" + std::to_wstring(*titleNumber) + L"章");
    ++*titleNumber;
}

bool BackgroundPageWriter::Finish()
{
    m_pages.Finish();
    return !m_failed;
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

void ChapterPageWriter::Convert(std::wstring_view text)
{
    const wchar_t* t = text.data();
    const size_t n = text.size();
    // One pass from the left. A line break is "\r\n", or a lone "\r" read
    // as one; two breaks in a row are one, and a break, a space and a break
    // are one too. Most pages are read once and never copied.
    auto breakEnd = [t, n](size_t i) { return i + 1 < n && t[i + 1] == L'\n' ? i + 2 : i + 1; };
    auto thinnedBreakEnd = [t, n, &breakEnd](size_t i)
    {
        const size_t j = breakEnd(i);
        return j < n && t[j] == L'\r' ? breakEnd(j) : j;
    };

    // At most seven units (fourteen bytes) a character, for a lone "\r" as
    // "\r\r\n<BR>".
    const size_t most = 2 + 14 * n;
    if (m_bytesCapacity < most)
    {
        m_bytes.reset(new char[most]);
        m_bytesCapacity = most;
    }
    char* out = m_bytes.get();
    auto unit = [&out](char32_t u)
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
    };
    auto ascii = [&unit](const wchar_t* s)
    {
        for (; *s; ++s)
            unit(static_cast<char32_t>(*s));
    };
    unit(0xFEFF);
    for (size_t i = 0; i < n;)
    {
        const auto c = static_cast<char32_t>(t[i]);
        if (c >= 0x80)
        {
            if (c < 0x10000)
                unit(c);
            else if (c <= 0x10FFFF)
            {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
            else
                unit(plat::kReplacementChar);
            ++i;
        }
        else if (c == U'\r')
        {
            static constexpr char kBreak[] = "\r\0\r\0\n\0<\0B\0R\0>\0";
            std::memcpy(out, kBreak, 14);
            out += 14;
            i = thinnedBreakEnd(i);
            if (i + 1 < n && t[i] == L' ' && t[i + 1] == L'\r')
                i = thinnedBreakEnd(i + 1);
        }
        else if (c == U'\n')
        {
            static constexpr char kBreak[] = "\r\0\n\0<\0B\0R\0>\0";
            std::memcpy(out, kBreak, 12);
            out += 12;
            ++i;
        }
        else
        {
            if (const wchar_t* reference = plat::HtmlReference(t[i]))
                ascii(reference);
            else
                unit(c);
            ++i;
        }
    }
    m_bytesUsed = static_cast<size_t>(out - m_bytes.get());
}

void AnsiPager::Add(std::wstring_view text)
{
    const wchar_t* t = text.data();
    const size_t n = text.size();
    size_t run = 0; // the start of what is not in the piece yet
    // A line at a time: its characters are counted together, and a page that
    // fills up inside it is cut at the character that fills it.
    for (size_t i = 0; i < n;)
    {
        if (m_atLineStart)
        {
            m_atLineStart = false;
            if (m_count >= kAnsiPageChars)
            {
                m_piece.append(t + run, i - run);
                run = i;
                Close();
                m_count -= kAnsiPageChars;
                m_lineCut = true;
            }
        }
        const size_t end = FindChar(t, i, n, L'\n');
        const bool feed = end < n;
        const size_t length = end - i;
        // Without a cut, the count is below a page at a line's start (above).
        if (!m_lineCut && m_count + length >= kAnsiPageChars)
        {
            const size_t cut = i + (kAnsiPageChars - m_count);
            m_piece.append(t + run, cut - run);
            run = cut;
            Close();
            m_count = end - cut;
            m_lineCut = true;
        }
        else
            m_count += length;
        if (!feed)
            break;
        m_atLineStart = true;
        if (m_lineCut)
        {
            // A cut line's own line feed goes with the cut.
            m_piece.append(t + run, end - run);
            run = end + 1;
            m_lineCut = false;
        }
        i = end + 1;
    }
    m_piece.append(t + run, n - run);
}

void AnsiPager::Finish()
{
    // A last line without a line feed gets one, unless it was cut.
    if (!m_atLineStart && !m_lineCut)
        m_piece += L'\n';
    if (!m_piece.empty())
        Close();
}

void AnsiPager::Close()
{
    m_page(m_piece);
    m_piece.clear();
}

} // namespace importers
