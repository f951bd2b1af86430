#include "folivo/engine/importers/ChapterPages.h"

#include "folivo/engine/makers/MadeFile.h"
#include "platform/codepage/CodePage.h"
#include "platform/text/HtmlEscape.h"
#include "platform/fs/WriteAll.h"

namespace fs = std::filesystem;

namespace importers
{

bool ChapterPageWriter::Write(std::wstring_view text, std::vector<std::wstring>& titles,
                              int* nextPage, int* titleNumber)
{
    if (!m_folderMade)
    {
        std::error_code ec;
        fs::create_directories(m_folder, ec);
        m_folderMade = true;
    }
    Convert(text);
    const bool written =
        plat::WriteFileBytes(m_folder / (std::to_string(*nextPage) + ".htm"), m_bytes);
    ++*nextPage;
    titles.push_back(L"第" + std::to_wstring(*titleNumber) + L"章");
    ++*titleNumber;
    return written;
}

std::wstring_view LineEndMender::Mend(std::wstring_view piece)
{
    m_out.clear();
    m_out.reserve(piece.size() + 2);
    if (m_heldCr)
    {
        m_out += L'\r';
        if (piece.empty() || piece.front() != L'\n')
            m_out += L'\n';
        m_heldCr = false;
    }
    for (size_t i = 0; i < piece.size(); ++i)
    {
        if (piece[i] != L'\r')
        {
            m_out += piece[i];
            continue;
        }
        if (i + 1 == piece.size())
        {
            m_heldCr = true;
            break;
        }
        m_out += L'\r';
        if (piece[i + 1] != L'\n')
            m_out += L'\n';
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
    m_mended.assign(mender.Mend(text));
    m_mended += mender.Finish();

    // The first thinning into a buffer of its own: the second one looks for
    // its pattern in the first one's result.
    m_thinned.clear();
    const wchar_t* t = m_mended.data();
    const size_t n = m_mended.size();
    size_t run = 0;
    for (size_t i = 0; i + 3 < n; ++i)
        if (t[i] == L'\r' && t[i + 1] == L'\n' && t[i + 2] == L'\r' && t[i + 3] == L'\n')
        {
            m_thinned.append(t + run, i + 2 - run);
            i += 3;
            run = i + 1;
        }
    m_thinned.append(t + run, n - run);

    // The rest in one pass into the page's bytes: at most six units (twelve
    // bytes) a character, for "\r\n<BR>" and "&quot;".
    m_bytes.resize(2 + 12 * m_thinned.size());
    char* out = m_bytes.data();
    auto unit = [&out](char32_t u)
    {
        out[0] = static_cast<char>(u & 0xFF);
        out[1] = static_cast<char>(u >> 8);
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
            ascii(L"\r\n<BR>");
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
    m_bytes.resize(static_cast<size_t>(out - m_bytes.data()));
}

void AnsiPager::Add(std::wstring_view text)
{
    const wchar_t* t = text.data();
    const size_t n = text.size();
    size_t run = 0; // the start of what is not in the piece yet
    for (size_t i = 0; i < n; ++i)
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
        if (t[i] == L'\n')
        {
            m_atLineStart = true;
            if (m_lineCut)
            {
                // A cut line's own line feed goes with the cut.
                m_piece.append(t + run, i - run);
                run = i + 1;
                m_lineCut = false;
            }
        }
        else if (++m_count == kAnsiPageChars && !m_lineCut)
        {
            m_piece.append(t + run, i + 1 - run);
            run = i + 1;
            Close();
            m_count = 0;
            m_lineCut = true;
        }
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
