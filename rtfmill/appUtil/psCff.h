// Fonts with CFF (PostScript) outlines in an OpenType file or collection,
// CID-keyed as the Chinese, Japanese and Korean ones are: read through
// FreeType, cut down to the glyphs a document uses through HarfBuzz's
// subsetter, and written as the CFF data of a CIDFontType 0.
#pragma once

#include <string>
#include <vector>

struct CffFace;

// Opens face `index` of the font file. NULL when the face has no CFF
// outlines (*hasCff 0), or has them but is not CID-keyed or has no Unicode
// cmap (*hasCff 1, and the log says why).
CffFace* psCffOpen(const char* file, int index, int* hasCff);
void psCffClose(CffFace* face);

unsigned psCffGlyphCount(const CffFace* face);
// The glyph of a character; 0 (the missing glyph) for none.
unsigned psCffGlyphOf(CffFace* face, unsigned long code);
// The face's PostScript name; empty for none.
std::string psCffPostScriptName(const CffFace* face);

struct CffSubset
{
    std::vector<unsigned char> bytes; // the subset's CFF table
    std::vector<int> cidOfGlyph;      // by glyph of the face; -1: not kept
};

// The subset holding `glyphs` (glyphs of the face; the missing glyph is
// always kept). Its glyphs keep the CIDs they have in the face. 0, or -1
// when it cannot be made.
int psCffMakeSubset(CffSubset* subset, const CffFace* face, const std::vector<unsigned>& glyphs);
