// The page clean-up: keeps a page that reaches the editor (gathered from the
// web, converted, pasted) to a small, inert subset of HTML. Scripts, frames,
// embedded objects, refresh directives and event handlers go; headings and
// paragraphs become DIV blocks; unknown tags leave only their content.
//
// Thread rules: works on one document of the caller's thread.
#pragma once

#include <memory>
#include <string>

#include "platform/html/HtmlDocument.h"

namespace editor
{

// The first BODY; a blank body gets "<DIV></DIV>" so that typing in an empty
// page starts in a DIV. (Every parsed document has a body.)
plat::html::Element GetBody(plat::html::Document& doc);

// Cleans `element` and everything in it, in place.
void CleanElement(plat::html::Element element);
// Cleans the whole document.
void CleanDocument(plat::html::Document& doc);

// A heading becomes <DIV><FONT size=n><B>..</B></FONT></DIV> (H1 6 .. H6 1, any
// other tag text 2); a paragraph becomes DIV lines with blank lines around.
bool ReplaceHeading(const std::wstring& tagText, plat::html::Element element);
bool ReplaceParagraph(plat::html::Element element);

// Every IMG source becomes the address resolved against the document's own
// address; a document at "about:blank" (or without an address) is left alone.
void MakeImageSourcesAbsolute(plat::html::Document& doc);

// Parses a page text the way the editor shows it: as the characters it holds,
// whatever its META charset says.
std::unique_ptr<plat::html::Document> ParsePageText(const std::wstring& html,
                                                    const std::wstring& url);
// The document's HTML (the HTML element's outer HTML).
std::wstring DocumentHtml(plat::html::Document& doc);
// The body's inner HTML.
std::wstring BodyHtml(plat::html::Document& doc);

// Parses, cleans and writes back a whole page text.
std::wstring CleanPageText(const std::wstring& html, const std::wstring& url = L"about:blank");

// The text with every src=" directly followed by "images" or "/images" made to
// point into `imagesFolder` (the program folder's current_data/images), so
// that relative pictures of an imported page show in the editor.
std::wstring PointImagesAt(const std::wstring& html, const std::wstring& imagesFolder);

// Removes every run of three line breaks ("\r\n\r\n\r\n"), as pages are saved
// and loaded.
std::wstring RemoveBlankLines(std::wstring text);

} // namespace editor
