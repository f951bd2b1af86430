// What a paste of Word content puts into the page: the converter's HTML page
// cut down to its style sheet and body content, cleaned like every pasted
// page, with its pictures pointing at the program folder's "imgs" folder.
//
// Thread rules: pure functions, any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace editor
{

// The code page an RTF text declares with \ansicpgN (1252 when it names
// none), which is the code page the converter writes the page in.
unsigned RtfAnsiCodePage(std::string_view rtf);

// The fragment to insert at the caret for the converter's page `page`: the
// STYLE elements of its head, then its body's content, cleaned (no scripts,
// no event handlers), its elements given the declarations of their style
// classes in their style attributes. Picture sources relative to the page ("imgs/1.png")
// become file:// addresses under `programDir`, or, when `takeIntoBook` is
// given, the address it returns for the picture's file (empty: it could not
// take it, and the program folder's address stays).
std::wstring PastedRtfFragment(const std::wstring& page, const std::wstring& programDir,
                               const std::function<std::wstring(const std::wstring& file)>& takeIntoBook = {});

} // namespace editor
