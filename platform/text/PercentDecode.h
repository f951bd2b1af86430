// Percent-escapes ("%41") read back. An escape means different things to
// different readers, so each reading has a name of its own here; every one
// leaves a "%" that is not followed by two hexadecimal digits (either case)
// as it stands.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace plat
{

// Each escape is the one character of that number (U+0000 to U+00FF), as an
// old script's unescape() reads it.
std::wstring PercentDecodeChars(std::wstring_view text);

// The escapes are bytes, and the characters between them their UTF-8 bytes;
// the bytes together are read as UTF-8, or as GBK when they are not valid
// UTF-8: how a `file:` address names a file on disk. "%00" stays as it is, as
// a NUL would cut the name short at the system's file calls.
std::wstring PercentDecodeBytes(std::wstring_view text);

// Reverses an escaping that touched only "%" and the characters outside ASCII:
// each run of escaped bytes above 0x7F becomes the characters its whole UTF-8
// sequences make (a sequence that is not whole, or not valid, stays escaped),
// "%25" becomes "%", and every other escape stays, as it belongs to the
// address itself.
std::wstring PercentDecodeNonAscii(std::wstring_view text);

} // namespace plat
