// The characters of a book's pages that no installed font can show: the office
// prints each as an empty box in a PDF book, whose text then cannot be relied
// on to give it back. A combining mark (an underline, an accent) is drawn
// with the font of the character it goes with: where no font has both, the
// PDF leaves the mark out.
//
// Thread rules: any thread.
#pragma once

#include <list>
#include <string>
#include <vector>

namespace makers
{

struct FontlessText
{
    // Characters outside every installed font, each once in the order met.
    std::wstring characters;
    // Each a character and the combining mark after it that no font has
    // along with it, each pair once in the order met.
    std::vector<std::wstring> marks;

    bool empty() const { return characters.empty() && marks.empty(); }
};

// Of the page files named in `pageLines` ("title|page|position", as the Word
// job takes them), what a PDF book cannot show (FontlessText); control
// characters and blanks are no such characters. `pageLines`' titles are read
// as well.
FontlessText FontlessCharacters(const std::list<std::wstring>& pageLines);

} // namespace makers
