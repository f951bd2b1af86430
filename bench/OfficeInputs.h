// Documents as users have them: flat ODF text documents generated here, made
// into RTF and Word files by LibreOffice itself (with the bench's own profile),
// once, and kept in the work folder. And the check of the Chinese text that a
// converter's output holds.
#pragma once

#include "bench/Rows.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace bench
{

struct GeneratedDocument
{
    std::string fodt;       // the flat ODF text document
    std::wstring chinese;   // its ideographs, in reading order
};

// About `characters` Chinese characters in paragraphs under chapter headings,
// a chapter every `chapterCharacters`.
GeneratedDocument LongTextDocument(size_t characters, size_t chapterCharacters = 20000);
// `sections` numbered headings, each over Latin and Chinese paragraphs in
// turn, the last with a footnote of both: about a page a section.
GeneratedDocument MixedDocument(int sections);
// About `words` English words in paragraphs under numbered headings, in
// Liberation fonts, as a report written in the office suite has them.
GeneratedDocument LatinTextDocument(size_t words);
// Chinese paragraphs with tables of `rows` x 4 cells between them.
GeneratedDocument TablesDocument(int tables, int rows);
// Chinese paragraphs with the JPEG `jpeg` shown `pictures` times between them.
GeneratedDocument PicturesDocument(const std::string& jpeg, int pictures);

// A clipboard-sized RTF of about `bytes` bytes (Chinese text in GBK escapes),
// written as <dir>/<name>.rtf with its ideographs in <dir>/<name>.chinese.
std::string PasteWritten(const std::filesystem::path& dir, const std::string& name, size_t bytes);

// The argument that runs LibreOffice with the bench's own warm profile.
std::string BenchProfileArgument(const BenchPaths& paths);
// Makes the bench's profile unless it is there; "" or why not.
std::string WarmProfile(const BenchPaths& paths);
// LibreOffice's own program (soffice.bin), so that its peak memory is its own.
std::string LibreOfficeProgram();

// Writes `document` as <dir>/<name>.fodt and converts it with LibreOffice to
// `format` ("rtf", "doc"), unless the result is there already; the result's
// ideographs go to <dir>/<name>.chinese. "" or why it could not be made.
std::string LibreOfficeWritten(const BenchPaths& paths, const std::filesystem::path& dir,
                               const std::string& name, const std::string& format,
                               const std::function<GeneratedDocument()>& document);
// The ideographs a document was made with (see LibreOfficeWritten).
std::wstring ExpectedChinese(const std::filesystem::path& dir, const std::string& name);

// The ideographs (U+4E00..U+9FFF) of a converter's output: UTF-8 when it is
// valid UTF-8, else GB18030; numeric character references are read.
std::wstring IdeographsOf(std::string_view output);
// "" when `expected` appears in `output`'s ideographs in order, else how much of it is missing.
std::string ChineseCheck(const std::wstring& expected, std::string_view output);

} // namespace bench
