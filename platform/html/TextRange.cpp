/*
 * Keeps its own copy of a text and a range in it, from m_start up to but not including m_end,
 * which moves by characters or words, by search or by bookmark. Each operation leaves m_start <=
 * m_end <= the text's length, and FindText's subtraction relies on that. Word steps and whole-word
 * search share IsWordChar, so they agree on what a word is.
 */
#include "platform/html/TextRange.h"

#include <cwctype>

namespace plat::html
{

// Takes the text as it is now; later changes to the element do not reach the range.
TextRange::TextRange(const Element& element) : TextRange(element.InnerText()) {}

// m_end is read from m_text, because `text` has been moved from by then; m_text must therefore be
// declared before it.
TextRange::TextRange(std::wstring text) : m_text(std::move(text)), m_start(0), m_end(m_text.size())
{
}

bool TextRange::IsIdeographic(wchar_t c)
{
    auto u = static_cast<uint32_t>(c);
    return (u >= 0x3040 && u <= 0x30FF) || // kana
           (u >= 0x3400 && u <= 0x4DBF) || // CJK extension A
           (u >= 0x4E00 && u <= 0x9FFF) || // CJK unified ideographs
           (u >= 0xAC00 && u <= 0xD7AF) || // hangul syllables
           (u >= 0xF900 && u <= 0xFAFF) || // compatibility ideographs
           (u >= 0x20000 && u <= 0x3FFFF); // supplementary ideographs
}

bool TextRange::IsWordChar(wchar_t c)
{
    // The ideograph test comes first because iswalnum may count ideographs as letters, which would
    // join a whole run of them into one word.
    return !IsIdeographic(c) && (std::iswalnum(c) || c == L'_');
}

// Returns the distance really moved: from 3, a count of -5 stops at 0 and gives -3. A start that
// passes the end takes the end with it, leaving an empty range.
long TextRange::MoveStartByCharacters(long count)
{
    long target = static_cast<long>(m_start) + count;
    if (target < 0)
        target = 0;
    if (target > static_cast<long>(m_text.size()))
        target = static_cast<long>(m_text.size());
    long moved = target - static_cast<long>(m_start);
    m_start = static_cast<size_t>(target);
    if (m_end < m_start)
        m_end = m_start;
    return moved;
}

// The mirror case: with the range 4 to 6, a count of -5 puts both ends at 1.
long TextRange::MoveEndByCharacters(long count)
{
    long target = static_cast<long>(m_end) + count;
    if (target < 0)
        target = 0;
    if (target > static_cast<long>(m_text.size()))
        target = static_cast<long>(m_text.size());
    long moved = target - static_cast<long>(m_end);
    m_end = static_cast<size_t>(target);
    if (m_start > m_end)
        m_start = m_end;
    return moved;
}

// In "ab, cd" the ends from 0 are 2, 4 and 6: the word, the comma with its blank, the last word.
size_t TextRange::NextWordEnd(size_t pos) const
{
    const size_t n = m_text.size();
    if (pos >= n)
        return n;
    // The no-break space and the ideographic space are named because iswspace need not include
    // them.
    auto isSpace = [](wchar_t c) { return std::iswspace(c) || c == 0xA0 || c == 0x3000; };
    if (isSpace(m_text[pos]))
    {
        // Blanks before the first word belong to it.
        while (pos < n && isSpace(m_text[pos]))
            pos++;
        if (pos >= n)
            return n;
    }
    if (IsWordChar(m_text[pos]))
        while (pos < n && IsWordChar(m_text[pos]))
            pos++;
    else
        pos++; // one ideograph, or one mark
    while (pos < n && isSpace(m_text[pos]))
        pos++;
    return pos;
}

// Moves forward only; a count of zero or less does nothing. NextWordEnd advances whenever text is
// left, so the loop ends, and a result below `count` means the end was reached.
long TextRange::MoveEndByWords(long count)
{
    long moved = 0;
    while (moved < count && m_end < m_text.size())
    {
        m_end = NextWordEnd(m_end);
        moved++;
    }
    return moved;
}

// Ignores case and looks only inside the current range. The first hit becomes the range; without
// one the range stays as it was.
bool TextRange::FindText(const std::wstring& what, bool wholeWord)
{
    if (what.empty() || m_end - m_start < what.size())
        return false;
    auto lower = [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); };
    for (size_t a = m_start; a + what.size() <= m_end; a++)
    {
        size_t k = 0;
        while (k < what.size() && lower(m_text[a + k]) == lower(what[k]))
            k++;
        if (k != what.size())
            continue;
        // "cat" in "concat" is passed over, since "n" stands before it. Neighbours are read from
        // the whole text, even outside the range.
        if (wholeWord)
        {
            // A hit must not cut a word of letters or digits in two;
            // ideographs are words of their own, so they always fit.
            bool before = a > 0 && IsWordChar(m_text[a - 1]) && IsWordChar(what.front());
            size_t e = a + what.size();
            bool after = e < m_text.size() && IsWordChar(m_text[e]) && IsWordChar(what.back());
            if (before || after)
                continue;
        }
        m_start = a;
        m_end = a + what.size();
        return true;
    }
    return false;
}

std::wstring TextRange::GetBookmark() const
{
    return L"range:" + std::to_wstring(m_start) + L":" + std::to_wstring(m_end) + L":" +
           std::to_wstring(m_text.size());
}

bool TextRange::MoveToBookmark(const std::wstring& bookmark)
{
    unsigned long start = 0, end = 0, size = 0;
    if (swscanf(bookmark.c_str(), L"range:%lu:%lu:%lu", &start, &end, &size) != 3)
        return false;
    // The length must match the text the bookmark was made on, and nothing is changed until every
    // check has passed.
    if (size != m_text.size() || start > end || end > size)
        return false;
    m_start = start;
    m_end = end;
    return true;
}

} // namespace plat::html
