/*
 * Splits a line at its bars into a title, a path and an optional numeric label that sets the
 * level. The label is sought at the end, the path is the field before it, and what is left is the
 * title.
 */
#include "docpilot/BookItem.h"
#include "platform/text/TextParts.h"

#include <algorithm>
#include <vector>

namespace docpilot
{

namespace
{

bool LooksLikeLabel(const std::wstring& field)
{
    // Also true for an empty field, so "Title|path|" has an empty label and level 1.
    return std::all_of(field.begin(), field.end(),
                       [](wchar_t c) { return c == L'.' || (c >= L'0' && c <= L'9'); });
}

} // namespace

int LevelOfLabel(const std::wstring& label)
{
    int dots = static_cast<int>(std::count(label.begin(), label.end(), L'.'));
    int level = 1;
    // A closing dot adds no level: "1.2" and "1.2." are both 2.
    if (dots > 0)
        level = label.back() == L'.' ? dots : dots + 1;
    return std::clamp(level, 1, 9);
}

std::optional<BookItem> ParseBookItem(const std::wstring& line)
{
    std::wstring text = plat::Trim(line, L" ");
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (;;)
    {
        size_t bar = text.find(L'|', start);
        fields.push_back(text.substr(start, bar == std::wstring::npos ? bar : bar - start));
        if (bar == std::wstring::npos)
            break;
        start = bar + 1;
    }
    if (fields.size() < 2)
        return std::nullopt;
    BookItem item;
    size_t pathField = fields.size() - 1;
    // With two fields the last is the path, even if numeric.
    if (fields.size() >= 3 && LooksLikeLabel(fields.back()))
    {
        item.level = LevelOfLabel(fields.back());
        pathField = fields.size() - 2;
    }
    item.path = fields[pathField];
    if (item.path.empty())
        return std::nullopt;
    for (size_t i = 0; i < pathField; ++i)
    {
        // Puts back bars that belong to the title: "A|B|p|1.2" gives "A|B".
        if (i)
            item.title += L'|';
        item.title += fields[i];
    }
    return item;
}

} // namespace docpilot
