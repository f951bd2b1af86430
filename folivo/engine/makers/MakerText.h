// Small text helpers the book makers share: escaping for the places a title
// goes (a JavaScript string, HTML, an ANSI file), the link of an entry's page
// and the default uploader name.
//
// Thread rules: any thread.
#pragma once

#include <string>

namespace makers
{

// The uploader shown when nobody is logged in.
inline const wchar_t* const kDefaultUploader = L"Quillnest网友";

// `text` as the inside of a JavaScript string literal between single quotes:
// "\" and "'" get a backslash; control characters, U+2028 and U+2029 (which
// end a line in a script) become \uXXXX escapes.
std::wstring JsEscape(const std::wstring& text);

// `text` with "&", "<", ">" and the double quote as character references.
std::wstring HtmlEscape(const std::wstring& text);

// `text` for a file in the ANSI code page (GBK): every character that GBK
// cannot hold becomes a character reference, so nothing turns into "?".
std::wstring WithReferencesForAnsi(const std::wstring& text);

// Bytes of `text` in the ANSI code page, after WithReferencesForAnsi.
std::string ToAnsiBytes(const std::wstring& text);

// The link of an entry's page inside a book folder: "<id>.htm" without a local
// page; else the local page's part after "current_data" and one separator,
// with "/" separators (a page kept below the page folder, such as
// chm_temp/a.htm, keeps its path relative to that folder).
std::wstring EntryPageLink(int id, const std::wstring& localPage);

// `title` cut to its first `limit` characters and "..." when it is longer.
std::wstring ShortTitle(const std::wstring& title, size_t limit);

// Whether the help compiler's output (its lines joined) says that the
// compiled file was made: "Created" or the list of pages not compiled.
bool ChmOutputSaysMade(const std::wstring& output);

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to);

} // namespace makers
