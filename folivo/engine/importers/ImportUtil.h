// Small helpers that the importers share.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace importers
{

// Compares names as people sort numbered files: runs of digits by their value
// ("9" before "10"), everything else by code point.
bool NaturalLess(const std::wstring& a, const std::wstring& b);

// Shorter first; names of one length by their characters, case ignored.
bool LessByLengthNoCase(const std::wstring& a, const std::wstring& b);

// Decimal as _wtoi reads it: leading blanks, an optional sign, digits; 0 when
// there are none.
int ParseInt(const std::wstring& text);

} // namespace importers
