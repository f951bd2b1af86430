// Trimming, lower case and splitting: the one way each is done. What counts
// as a blank differs between the formats we read, so callers name the set
// where it is not the usual space, tab, CR and LF.
//
// Thread rules: pure functions; any thread. Lower follows the C library's
// locale, as the rest of the program's wide-character tests do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat
{

// Space, tab, CR and LF.
inline constexpr std::wstring_view kBlanks = L" \t\r\n";
// What isspace() takes in the "C" locale.
inline constexpr std::string_view kAsciiSpaces = " \t\r\n\v\f";

// `text` without the characters of `set` at either end, as a view into `text`
// for a parser that keeps no copy.
std::wstring_view TrimView(std::wstring_view text, std::wstring_view set = kBlanks);
// The same as a text of its own.
std::wstring Trim(std::wstring_view text, std::wstring_view set = kBlanks);
std::string Trim(std::string_view text, std::string_view set = kAsciiSpaces);

// Every character through towlower.
std::wstring Lower(std::wstring_view text);
// Only A to Z become a to z: for names and keywords of formats, whose case
// rules are ASCII's whatever the locale.
std::wstring LowerAscii(std::wstring_view text);
std::string LowerAscii(std::string_view text);
// Comparisons with both sides through towlower.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);
// Order by the lowered characters' code points; a text before a longer one
// that it starts.
bool LessNoCase(std::wstring_view a, std::wstring_view b);

// The pieces between the separators: n separators give n + 1 pieces, empty
// ones included; an empty separator gives the text whole.
std::vector<std::wstring> Split(std::wstring_view text, std::wstring_view separator);
// The same without the empty pieces.
std::vector<std::wstring> SplitNonEmpty(std::wstring_view text, std::wstring_view separator);

} // namespace plat
