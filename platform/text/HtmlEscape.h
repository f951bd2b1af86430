// Text put into HTML (an element's content or a quoted attribute value): the
// one escaping of the program. "&", "<", ">" and '"' become references, so
// that no text from a book, a title or an address can open markup.
//
// Thread rules: pure function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace plat
{

std::wstring HtmlEscape(std::wstring_view text);

} // namespace plat
