// The clean-up of a chapter page that Docpilot cut from a Word document,
// before the page job writes it into the book.
//
// Thread rules: a plain function; any thread.
#pragma once

#include <string>

namespace wordimport
{

// What the clean-up took out of a chapter.
struct ChapterCleanup
{
    int picturesLeftOut = 0; // linked pictures on the network
    int linksRemoved = 0;    // script and data: addresses
};

// The chapter as the book keeps it. The office's conditional-comment markers
// go (what they enclose stays). A chapter without an html tag is text: its
// characters are escaped and its line breaks kept as <BR>. In a page, a
// picture linked to a network address is left out (importing fetches nothing
// from outside); a link whose address would run script or bring its own
// content (javascript:, vbscript:, data:) loses that address, as the link
// dialog refuses it, and so does a source that would run script. `what`
// counts what was taken out.
std::wstring CleanChapterPage(std::wstring text, ChapterCleanup* what = nullptr);

} // namespace wordimport
