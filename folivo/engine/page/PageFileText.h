// What a page file holds of a page the editor or the source view gives back.
// Page files are UTF-16LE with a byte-order mark, and they travel with the
// project to other machines: the text names no other charset, and the style
// sheet the editor linked by this machine's address is the project's own
// relative link again.
//
// Thread rules: any thread; only ProvideProjectStyleSheet touches files.
#pragma once

#include <string>

namespace editor
{

// `html` as its page file holds it, for the program folder `programDir`:
// - every META that names a charset goes, and when there was one the page
//   names "utf-16" in the one form the program writes (DeclareCharset);
// - a LINK to the program's style sheet (<programDir>/html/style.css) links
//   "styles/style.css", the project's copy beside the pages; a LINK into the
//   pages' folder (<programDir>/current_data/...) becomes relative to it.
std::wstring PageTextForFile(std::wstring html, const std::wstring& programDir);

// The project's copy of the program's style sheet, which the pages' relative
// link names (<programDir>/current_data/styles/style.css), made from
// <programDir>/html/style.css when it is missing. False when it is missing
// and cannot be made.
bool ProvideProjectStyleSheet(const std::wstring& programDir);

} // namespace editor
