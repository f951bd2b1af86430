// A text range over an element's rendered text (the same text InnerText
// gives), for searching pages: find forward, bookmarks, and moving either end
// by characters or words.
//
// Words: a run of letters and digits (of scripts that separate words with
// blanks), or one ideograph or kana or hangul syllable, since Chinese and
// Japanese text has no blanks between words; any other character that is not
// white space is a word of its own. Moving by a word also takes the white space
// that follows it, so the range ends where the next word starts.
#pragma once

#include "platform/html/HtmlDocument.h"

#include <string>

namespace plat::html
{

class TextRange
{
public:
    // A range over the whole text of `element` (usually the body).
    explicit TextRange(const Element& element);
    explicit TextRange(std::wstring text);

    const std::wstring& WholeText() const { return m_text; }
    size_t Start() const { return m_start; }
    size_t End() const { return m_end; }
    std::wstring Text() const { return m_text.substr(m_start, m_end - m_start); }

    // Moves the start (or end) by `count` characters (negative: backwards),
    // clamped to the text; the other end follows when they would cross.
    // Returns how far it moved.
    long MoveStartByCharacters(long count);
    long MoveEndByCharacters(long count);
    long MoveEndByWords(long count);
    // The end to the end of the text (the unit "Textedit").
    void ExpandEndToEnd() { m_end = m_text.size(); }

    // Searches forward from the start to the end of the range, ignoring letter
    // case; with wholeWord a hit must not be part of a longer word. A hit
    // moves the range onto the found text and returns true.
    bool FindText(const std::wstring& what, bool wholeWord);

    // A bookmark remembers the range's place; MoveToBookmark fails for a
    // bookmark that does not fit this text.
    std::wstring GetBookmark() const;
    bool MoveToBookmark(const std::wstring& bookmark);

    static bool IsWordChar(wchar_t c);
    static bool IsIdeographic(wchar_t c);

private:
    size_t NextWordEnd(size_t pos) const;

    std::wstring m_text;
    size_t m_start = 0;
    size_t m_end = 0;
};

} // namespace plat::html
