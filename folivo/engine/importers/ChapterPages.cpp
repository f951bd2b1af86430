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
    : m_writer(std::move(folder)), m_thread([this] { Work(); })
{
}

BackgroundPageWriter::~BackgroundPageWriter()
{
    Finish();
}

void BackgroundPageWriter::Write(std::wstring_view text, std::vector<std::wstring>& titles,
                                 int* nextPage, int* titleNumber)
{
    // A few pages wait at most: a book is never held whole in its wide form.
    constexpr size_t kMostWaiting = 2;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_queue.size() < kMostWaiting; });
        m_queue.emplace_back(*nextPage, std::wstring(text));
    }
    m_changed.notify_all();
    ++*nextPage;
    titles.push_back(L"第" + std::to_wstring(*titleNumber) + L"章");
    ++*titleNumber;
}

bool BackgroundPageWriter::Finish()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_finishing = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    return !m_failed;
}

void BackgroundPageWriter::Work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;)
    {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_finishing; });
        if (m_queue.empty())
            return;
        std::pair<int, std::wstring> page = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        m_changed.notify_all();
        const bool written = m_writer.WritePage(page.second, page.first);
        lock.lock();
        m_failed = m_failed || !written;
    }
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
    LineEndMender mender;
    std::wstring_view mended = mender.Mend(text);
    // Most pages go through the mending as they are, and are not copied.
    if (mended.data() != text.data() || mended.size() != text.size())
    {
        m_mended.assign(mended);
        m_mended += mender.Finish();
        mended = m_mended;
    }

    // The first thinning into a buffer of its own: the second one looks for
    // its pattern in the first one's result.
    m_thinned.clear();
    const wchar_t* t = mended.data();
    const size_t n = mended.size();
    size_t run = 0;
    for (size_t i = 0; i + 3 < n;)
    {
        i = FindChar(t, i, n - 3, L'\r');
        if (i == n - 3)
            break;
        if (t[i + 1] == L'\n' && t[i + 2] == L'\r' && t[i + 3] == L'\n')
        {
            m_thinned.append(t + run, i + 2 - run);
            i += 4;
            run = i;
        }
        else
            ++i;
    }
    m_thinned.append(t + run, n - run);

    // The rest in one pass into the page's bytes: at most six units (twelve
    // bytes) a character, for "\r\n<BR>" and "&quot;".
    const size_t most = 2 + 12 * m_thinned.size();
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
    t = m_thinned.data();
    const size_t m = m_thinned.size();
    for (size_t i = 0; i < m; ++i)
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
        }
        else if (c == U'\n')
        {
            static constexpr char kBreak[] = "\r\0\n\0<\0B\0R\0>\0";
            std::memcpy(out, kBreak, 12);
            out += 12;
        }
        else if (c == U'\r' && i + 4 < m && t[i + 1] == L'\n' && t[i + 2] == L' ' &&
                 t[i + 3] == L'\r' && t[i + 4] == L'\n')
        {
            ascii(L"\r\r\n<BR>"); // "\r\n \r\n" as "\r\n"
            i += 4;
        }
        else if (const wchar_t* reference = plat::HtmlReference(t[i]))
            ascii(reference);
        else
            unit(c);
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
