// Cuts a whole document, as the office exports it to HTML, into the chapter
// files of a Word import and writes their catalogue lines.
//
// - A heading (<h1> .. <h9>) starts a chapter that runs to the next heading.
//   Every chapter file holds the text after its heading, never the heading
//   itself; the first one also takes everything before its heading. A
//   document without headings is one chapter of level 1.
// - Headings inside wrapping blocks (sections, divisions) count as well.
// - A chapter of more than `pieceChars` characters (the characters of its
//   text) is cut into pieces of at most that many, each ending where a
//   paragraph (a block of the body or of a division) ends: a piece ends
//   before the paragraph that would not fit it. Only a paragraph longer than
//   a whole piece is cut inside, into pieces of exactly that many characters
//   (the last one shorter), whose markup each piece keeps.
// - Files are `<outDir>/<n>.htm`, numbered on from `firstNumber`. In HTML mode
//   they are HTML pages in GBK (characters GBK lacks as &#N;), keeping the
//   document's style sheet; in text mode GB18030 text with CR LF line ends.
// - Each file gives one line "n-|level-|title-|path\r\n" (pieces: title, a
//   blank and the piece number from 1). An empty title is "第n章"; "-|" in a
//   title becomes "-｜" so that the line keeps its four fields.
//
// Thread rules: any thread; calls share nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace docpilot
{

struct SplitOptions
{
    std::filesystem::path outDir; // made when missing
    int firstNumber = 0;
    bool html = true;
    size_t pieceChars = 100000;
};

struct SplitResult
{
    std::wstring lines; // the catalogue lines, each ending in CR LF
    int nextNumber = 0; // the number after the last file written
    int files = 0;
    std::string error; // not empty when a file could not be written; the
                       // files and lines before it stay
};

SplitResult SplitIntoChapters(std::string_view htmlUtf8, const SplitOptions& options);
// The same for the page in `file`, read a piece at a time; none when it is
// missing, empty or not a regular file.
std::optional<SplitResult> SplitFileIntoChapters(const std::filesystem::path& file,
                                                 const SplitOptions& options);

// The characters of `text` that GBK holds, in GBK; the others as &#N;.
std::string ToGbkWithReferences(std::wstring_view text);

} // namespace docpilot
