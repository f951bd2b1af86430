// Percent-escapes ("%E4") made: how an address holding characters outside
// ASCII is written for a reader that takes ASCII only.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace plat
{

// The UTF-8 of `text` with each byte above 0x7F, and each character of
// `alsoEscaped`, as an escape in upper-case hexadecimal.
std::string PercentEncodeNonAscii(std::wstring_view text, std::string_view alsoEscaped = {});

} // namespace plat
