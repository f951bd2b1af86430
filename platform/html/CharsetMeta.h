// The META that names the charset of a page the program writes or copies:
// one form, put first in the page's HEAD.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace plat::html
{

// Puts <META http-equiv="Content-Type" content="text/html; charset=...">, on
// a line of its own, right after the page's HEAD tag, or at the start of a
// page that has none. A page of bytes may be in any code page that keeps
// ASCII as it is: "<" and ">" are no byte of a double-byte character in the
// code pages pages come in.
void DeclareCharset(std::wstring& page, std::wstring_view charset);
void DeclareCharset(std::string& page, std::string_view charset);

} // namespace plat::html
