// Standard Base64 (RFC 4648 alphabet, "=" padding): the form of the exchange
// files between Folivo and Docpilot and of the stored password.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat
{

// The digit of a 6-bit value, and the value of a digit (-1 for any other
// character): for codecs of their own line format (Kiln's).
char Base64Digit(unsigned value);
int Base64DigitValue(char c);

// One line, padded, no line breaks.
std::string Base64Encode(std::string_view bytes);

// The bytes of `text`, where blanks and the characters 7 to 13 (tabs, line
// ends) may stand anywhere; nothing when any other character is not of the
// alphabet, the padding is misplaced or the length is no multiple of four.
std::optional<std::string> Base64Decode(std::string_view text);

} // namespace plat
