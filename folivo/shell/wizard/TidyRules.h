// The tidy-up page's three texts (numbers, names, sources: one entry a line)
// and their mapping back to entries; the options dialog's language choice.
#pragma once

#include "folivo/engine/BookEngine.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace folivo
{

struct TidyTexts
{
    std::wstring numbers, names, sources;
};

// Each entry's line ends in a line feed; the numbers text drops its last one.
TidyTexts BuildTidyTexts(const std::map<int, EntryRow>& rows);
// Number line i maps to name line i + "\n" + source line i (missing lines
// are empty; a later line with the same number wins).
std::map<std::wstring, std::wstring> MapTidyLines(const std::wstring& numbers, const std::wstring& names,
                                                  const std::wstring& sources);
std::vector<std::wstring> SplitLines(const std::wstring& text);

// How a language file is listed: message 0 (or the file name), then
// " (" message 1 ")" when there is one.
std::wstring LanguageDisplayText(const std::wstring& text0, const std::wstring& text1,
                                 const std::wstring& name);
// The language file name Apply writes, or nothing when no language is chosen.
std::optional<std::wstring> LanguageToApply(int selection, const std::vector<std::wstring>& names);

} // namespace folivo
