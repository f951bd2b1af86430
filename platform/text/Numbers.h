// Numbers read from outside text (settings, archives, addresses, RTF): the one
// reading of each form, never throwing.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <string_view>

namespace plat
{

// The value of a hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(wchar_t c);

// Decimal as _wtoi reads it: leading blanks, an optional sign, then digits up
// to the first other character; 0 when there are none. A value beyond int's
// range is held at its end (INT_MAX or INT_MIN).
int ParseInt(std::wstring_view text);

} // namespace plat
