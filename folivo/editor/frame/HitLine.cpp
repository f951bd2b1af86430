// Hit lines and the n-th occurrence.
#include "folivo/editor/frame/HitLine.h"

#include "platform/fs/PathGuard.h"
#include "platform/html/TextRange.h"

namespace editor
{

std::optional<HitLine> ParseHitLine(const std::wstring& line)
{
    // The first "pos:" that a digit follows: the address before it may hold
    // the letters, never that pattern and a hit number.
    size_t at = 0;
    for (;;)
    {
        at = line.find(L"pos:", at);
        if (at == std::wstring::npos)
            return std::nullopt;
        at += 4;
        if (at < line.size() && line[at] >= L'0' && line[at] <= L'9')
            break;
    }
    HitLine hit;
    long number = 0;
    for (; at < line.size() && line[at] >= L'0' && line[at] <= L'9'; ++at)
    {
        number = number * 10 + (line[at] - L'0');
        if (number > 10000000)
            return std::nullopt;
    }
    if (number <= 0 || at >= line.size() || line[at] != L',')
        return std::nullopt;
    const size_t nameStart = at + 1;
    const size_t dash = line.find(L" -- ", nameStart);
    if (dash == std::wstring::npos || dash == nameStart)
        return std::nullopt;
    hit.hitNumber = static_cast<int>(number);
    hit.pageName = line.substr(nameStart, dash - nameStart);
    // The name is joined to the page folder: it may name a subfolder there,
    // never a way out of it.
    const std::wstring& name = hit.pageName;
    if (name.front() == L'/' || name.front() == L'\\' || plat::HasDotDotSegment(name))
        return std::nullopt;
    return hit;
}

std::optional<TextSpan> FindNthOccurrence(const std::wstring& text, const std::wstring& what, int n)
{
    if (what.empty() || n <= 0)
        return std::nullopt;
    const plat::html::TextRange whole(text);
    std::wstring bookmark;
    for (int k = 1; k <= n; ++k)
    {
        plat::html::TextRange range = whole;
        if (!bookmark.empty())
        {
            if (!range.MoveToBookmark(bookmark))
                return std::nullopt;
            range.MoveStartByCharacters(1);
        }
        range.ExpandEndToEnd();
        if (!range.FindText(what, true))
            return std::nullopt;
        if (k == n)
            return TextSpan{range.Start(), range.End()};
        bookmark = range.GetBookmark();
    }
    return std::nullopt;
}

} // namespace editor
