// One catalogue item of the book job: "title|chapter file|outline label".
//
// Folivo does not escape "|" in titles, so the fields are taken from the end:
// the last field is the outline label when it looks like one (digits and dots,
// or empty) and the line has three fields or more, the field before it the
// chapter file, and everything in front of that, joined back with "|", the
// title. Without a label the last field is the chapter file.
#pragma once

#include <optional>
#include <string>

namespace docpilot
{

struct BookItem
{
    std::wstring title;
    std::wstring path;
    int level = 1; // heading level 1..9
};

// Heading level of an outline label: n dots ending with a dot give n ("1." 1,
// "1.2." 2), n dots ending otherwise give n + 1 ("1.2" 2); no dot at all gives 1;
// deeper than 9 gives 9.
int LevelOfLabel(const std::wstring& label);

// nullopt for a line without a chapter file (nothing to insert).
std::optional<BookItem> ParseBookItem(const std::wstring& line);

} // namespace docpilot
