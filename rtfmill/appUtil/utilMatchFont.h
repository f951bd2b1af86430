// Binding the document's fonts to PostScript families, faces and encodings,
// and classifying face names by weight and width.
#pragma once

#include "appUtil/utilDocFont.h"
#include "appUtil/utilPsFontFamily.h"
#include "appUtil/utilTextAttribute.h"

#define FONTwidthEXTRA_CONDENSED 20
#define FONTwidthCONDENSED 30
#define FONTwidthNORMAL 50
#define FONTwidthEXTENDED 70
#define FONTweightNORMAL 50

int utilFontFamilyOfName(const char* name);
int utilWeightClassOfName(int* weight, int* offset, int* length, const char* name);
int utilWidthClassOfName(int* width, int* offset, int* length, const char* name);
int utilFaceOrder(const PsFontFace* a, const PsFontFace* b);
int utilFontListFromPsFamilies(DocFontList* dfl, const PostScriptFontList* psfl);
int utilBindFontToPsFamily(DocFont* df, DocFontList* dfl, const PostScriptFontList* psfl);
// Binds the font to that family of the catalog when the family shows the
// font's character set; 0, or -1 (the font stays as it was).
int utilBindFontToPsFamilyNumber(DocFont* df, DocFontList* dfl, const PostScriptFontList* psfl,
                                 int family);
int utilBindFontList(DocFontList* dfl, const PostScriptFontList* psfl);
int utilFontListApplyOfficeCharsets(DocFontList* dfl);
AfmFontInfo* utilAttributePsFace(int* encoding, const DocFontList* dfl,
                                 const PostScriptFontList* psfl, const TextAttribute* ta);
