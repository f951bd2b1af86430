// Small text functions the editor shares: CSS lengths, affixes, outer tags,
// percent decoding and the ASCII form of a page text that the editor loads.
//
// Thread rules: pure functions, any thread.
#pragma once

#include <string>

namespace editor
{

// A CSS length in whole pixels: 12pt 16, 10mm 38, 2cm 76, 1pc 16, 1in 96; px,
// em and bare numbers give the number; a text without a leading number 0.
int CssLengthToPixels(const std::wstring& text);

// The HTML without an outer element `tag` that encloses it whole (matched
// without regard to case), trimmed of blanks, tabs and line breaks.
std::wstring StripOuterTag(const std::wstring& html, const std::wstring& tag);

// `text` without `affix` at its start (or end when `fromEnd`), compared
// without regard to case; unchanged when it does not carry the affix.
std::wstring StripAffix(const std::wstring& text, const std::wstring& affix, bool fromEnd);

// "%41" becomes "A"; a "%" without two hexadecimal digits stays.
std::wstring UrlDecode(const std::wstring& text);

// The text as ASCII: characters up to 0x7E as they are, every other one as
// "&#x%04X;" (one reference per code point, so a character outside the BMP is
// one reference of five or six digits). Stops at a NUL.
std::string EncodeCharRefs(const std::wstring& text);

// The text as a JSON string literal (quotes included), safe to hand to the
// page's script as a value: quotes, backslashes, control characters and the
// two line separators JavaScript ends lines at are escaped.
std::string JsonQuote(const std::wstring& text);

} // namespace editor
