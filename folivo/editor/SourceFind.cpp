// The source view's text searches.
#include "folivo/editor/SourceFind.h"
#include "platform/text/TextParts.h"

#include <cwctype>
#include <vector>

namespace editor
{

namespace
{

bool IsWordChar(wchar_t c)
{
    // Any character above 0x7F counts as part of a word, so a whole-word search for "cat" rejects
    // a hit that touches a Chinese character.
    return std::iswalnum(c) || c == L'_' || c > 0x7F;
}

bool MatchAt(const std::wstring& text, size_t at, const std::wstring& find, bool matchCase)
{
    if (at + find.size() > text.size())
        return false;
    for (size_t i = 0; i < find.size(); ++i)
    {
        wchar_t a = text[at + i], b = find[i];
        if (!matchCase)
        {
            a = static_cast<wchar_t>(std::towlower(a));
            b = static_cast<wchar_t>(std::towlower(b));
        }
        if (a != b)
            return false;
    }
    return true;
}

} // namespace

std::optional<TextSpan> FindIgnoringBreaks(const std::wstring& whole, const std::wstring& text)
{
    if (text.empty())
        return std::nullopt;
    // The flat copy keeps, for each of its characters, where it stood.
    std::wstring flat;
    std::vector<size_t> at;
    flat.reserve(whole.size());
    at.reserve(whole.size());
    for (size_t i = 0; i < whole.size(); ++i)
    {
        // A "\r" without a "\n" after it stays in the flat copy, but no "\n" does, so a `text`
        // that contains "\n" is never found.
        if (whole[i] == L'\n' || (whole[i] == L'\r' && i + 1 < whole.size() && whole[i + 1] == L'\n'))
            continue;
        flat += whole[i];
        at.push_back(i);
    }
    const size_t p = flat.find(text);
    if (p == std::wstring::npos)
        return std::nullopt;
    // The end comes from the last matched character's own place, not from start plus length, so
    // breaks inside the hit are covered: "bc" in "ab\r\ncd" gives {1, 5}.
    return TextSpan{at[p], at[p + text.size() - 1] + 1};
}

std::optional<TextSpan> FindForward(const std::wstring& text, const std::wstring& find,
                                    size_t from, const FindOptions& options)
{
    if (find.empty())
        return std::nullopt;
    for (size_t i = from; i + find.size() <= text.size(); ++i)
    {
        if (!MatchAt(text, i, find, options.matchCase))
            continue;
        // A hit refused here moves the search on by one character, not by the hit's length, so
        // overlapping candidates are still tried.
        if (options.wholeWord &&
            ((i > 0 && IsWordChar(text[i - 1])) ||
             (i + find.size() < text.size() && IsWordChar(text[i + find.size()]))))
            continue;
        return TextSpan{i, i + find.size()};
    }
    return std::nullopt;
}

int ReplaceAllForward(std::wstring* text, const std::wstring& find, const std::wstring& with,
                      size_t from, const FindOptions& options)
{
    int count = 0;
    size_t pos = from;
    while (auto hit = FindForward(*text, find, pos, options))
    {
        text->replace(hit->start, hit->end - hit->start, with);
        // Going on behind the inserted text keeps a replacement that contains `find` from being
        // replaced again: "a" to "aa" turns "aba" into "aabaa" with a count of 2.
        pos = hit->start + with.size();
        ++count;
    }
    return count;
}

// Positions are measured in the text without marks: a start mark before "bc" and an end mark after
// it in "abcd" give {1, 3}. Every mark is removed, even when the result is empty; only the first
// start and the first end after it count.
std::optional<TextSpan> TakeSelectionMarks(std::wstring& html)
{
    std::optional<size_t> start, end;
    std::wstring out;
    out.reserve(html.size());
    for (wchar_t c : html)
    {
        if (c == kSelectionStartMark)
        {
            if (!start)
                start = out.size();
        }
        else if (c == kSelectionEndMark)
        {
            if (start && !end)
                end = out.size();
        }
        else
            out += c;
    }
    html.swap(out);
    if (!start || !end)
        return std::nullopt;
    return TextSpan{*start, *end};
}

std::wstring RemoveLineBreaks(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
        if (c != L'\r' && c != L'\n')
            out += c;
    return out;
}

std::wstring SelectionContextPiece(const std::wstring& html, bool selectedElement)
{
    std::wstring piece = RemoveLineBreaks(html);
    constexpr size_t kKept = 40;
    // The tail is kept: of 50 characters the first 10 go. A selected element stays whole at any
    // length.
    if (!selectedElement && piece.size() > kKept)
        piece.erase(0, piece.size() - kKept);
    return piece;
}

// Tries the HTML context first, then the plain-text one, and narrows the place found to the
// selected text.
std::optional<TextSpan> FindSelectionInSource(const std::wstring& whole,
                                              const std::wstring& contextHtml,
                                              const std::wstring& contextText,
                                              const std::wstring& selected)
{
    // The page's HTML went through another writer on its way to the source
    // view, which may spell tag names in another case: letters are compared
    // without case (the lower-case copies keep every position).
    const std::wstring wholeLower = plat::Lower(whole);
    const std::wstring wanted = RemoveLineBreaks(selected);
    for (const std::wstring* context : {&contextHtml, &contextText})
    {
        const std::optional<TextSpan> around = FindIgnoringBreaks(wholeLower, plat::Lower(*context));
        if (!around)
            continue;
        if (wanted.empty())
            return around;
        // Cut from `whole`, not the lower-case copy, so the selected text must match in case; the
        // hit is relative to this piece and is shifted by `around->start`.
        const std::wstring inside = whole.substr(around->start, around->end - around->start);
        if (std::optional<TextSpan> hit = FindIgnoringBreaks(inside, wanted))
            return TextSpan{around->start + hit->start, around->start + hit->end};
    }
    // Without a usable context the first occurrence anywhere is taken, which need not be the
    // selected one; an empty selection finds nothing.
    return FindIgnoringBreaks(whole, wanted);
}

} // namespace editor
