// The characters of a book's pages that no installed font can show: the office
// prints each as an empty box in a PDF book, whose text then cannot be relied
// on to give it back.
//
// Thread rules: any thread.
#pragma once

#include <list>
#include <string>

namespace makers
{

// Of the page files named in `pageLines` ("title|page|position", as the Word
// job takes them), the characters outside every installed font, each once in
// the order met; control characters and blanks are no such characters.
// `pageLines`' titles are read as well.
std::wstring FontlessCharacters(const std::list<std::wstring>& pageLines);

} // namespace makers
