// The symbol fonts whose codes stand for signs of their own (the Symbol
// font's Greek letters and mathematical signs, the dingbats): a document
// gives their text as codes, and what it means is the characters the codes
// stand for.
#pragma once

// ENCODINGpsADOBE_SYMBOL or ENCODINGpsADOBE_DINGBATS for a font of that
// name (its PostScript, family or office name), -1 for any other font.
int psSymbolFontEncoding(const char* fontName);
// The character a code point of the font's text stands for in that encoding:
// a code of 32 to 255, or the same code in the private range U+F020 to
// U+F0FF that RTF gives symbol characters in. Other code points, and codes
// the encoding has no sign for, are themselves.
unsigned psSymbolFontCharacter(int encoding, unsigned c);
// The code of that encoding that stands for the character, -1 for none.
int psSymbolEncodingCode(int encoding, unsigned c);

struct AfmFontInfo;
// The glyph (an index in its metrics) of a face that carries the symbol or
// the dingbat encoding whole and shows the character as one of its codes;
// -1 for other faces and characters.
int psSymbolFaceGlyph(const AfmFontInfo* afi, unsigned c);
