// The installed faces of the fonts a document names, found through fontconfig
// as office programs find them: the named family when the machine has it,
// else the family fontconfig puts in its place as made to the same measures
// (Liberation for Times New Roman, Arial and Courier New; Carlito for
// Calibri; Caladea for Cambria). Only faces with TrueType outlines count (they
// are measured and embedded as they are), and no Chinese, Japanese or Korean
// font: text in those goes through the CJK fonts. A name without such a face
// keeps the catalog's nearest PostScript family.
#pragma once

#include "docLayout/docLayoutFontAnswers.h"

#include "appUtil/utilDocFont.h"
#include "appUtil/utilPsFontFamily.h"

// The installed faces for the font name: at most one for each of regular,
// bold, italic and bold italic (the choice's flags, FACE_FLAG_BOLD and
// FACE_FLAG_ITALIC), the regular one first; empty when there is none.
// The names fontconfig is asked about in one run (the answers kept from
// earlier runs aside); the faces of the names past them are not looked for.
constexpr int DOC_FONTCONFIG_MOST_NAMES_ASKED = 128;
DocFontAnswer docLayoutInstalledFaces(const char* name);
// The installed face (TrueType or CFF outlines) of the CJK font of that name
// (the family itself, not one fontconfig puts in its place), or NULL; with
// bold, its bold face, NULL when the family has none.
const DocFontChoice* docLayoutInstalledCjkFace(const char* name, bool bold = false);

// Binds each font of the list that is not bound yet and has installed faces
// (by its name, else by its alternative name) to a family of the catalog made
// of those faces.
void docLayoutBindInstalledFonts(DocFontList* dfl, PostScriptFontList* psfl);
