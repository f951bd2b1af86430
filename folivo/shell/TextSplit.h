// Splitting a text at the matches of a regular expression, and the items of
// a ";"-separated language text. Both work on wide text, so Chinese patterns
// and items come through whole whatever the locale.
//
// Thread rules: any thread.
#pragma once

#include <string>
#include <vector>

namespace folivo
{

// Splits `text` at the matches of `pattern` (Perl syntax, case-insensitive):
// the text between matches becomes a piece, leading separators give nothing
// and the empty rest after a final match is dropped; with marked
// sub-expressions their matches are the pieces instead. Pieces are appended
// to `out`; `text` keeps what was not split off (nothing, with no limit).
// Returns the number of pieces appended. Throws std::runtime_error (a
// boost::regex_error) for an invalid pattern.
size_t SplitByRegex(std::vector<std::wstring>& out, std::wstring& text, const std::wstring& pattern);

// The items of a language text such as "第*章;第*回;" (split at ";").
std::vector<std::wstring> LangTextItems(std::wstring text);

} // namespace folivo
