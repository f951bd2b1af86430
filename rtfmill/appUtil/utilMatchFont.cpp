/*
 * The code ties the fonts a document names to the PostScript families and faces at hand. For each
 * font it takes the character set, goes through the encodings that set can be printed in, and
 * looks for a family that supports one of them, by name first and by kind last. The result is
 * stored in the document font as a family number, four face numbers and an encoding mapping.
 * utilAttributePsFace later reads these to find the face for a piece of text, so binding must come
 * first and both must use the same family list, as the numbers are indexes into it. The other
 * direction is covered too: families can be added to a document's font list under each character
 * set they support.
 */
#include "appUtil/utilMatchFont.h"
#include "appUtil/appLog.h"
#include "appUtil/psFontCatalog.h"

#include <cstring>
#include <string>

// The default encoding is -1 for "none", since 0 is a valid index. Pointers in the struct are
// cleared, not freed, so this is for a new face only.
void psFontFaceInit(PsFontFace* aft)
{
    memset(aft, 0, sizeof *aft);
    aft->aftWidthClass = FONTwidthNORMAL;
    aft->aftWeightClass = FONTweightNORMAL;
    aft->aftDefaultEncoding = -1;
}

void psFontFamilyInit(PsFontFamily* aff)
{
    memset(aff, 0, sizeof *aff);
    aff->affDefaultEncoding = -1;
}

// Words are dropped from the end until the rest is in the table: "Times New Roman" becomes "Times
// New" and then "Times", which gives 1. The comparison is exact, case included. A null name, or
// one that never matches, gives 0.
int utilFontFamilyOfName(const char* name)
{
    static const struct
    {
        const char* word;
        int family;
    } words[] = {{"Arial", 2},    {"Helvetica", 2}, {"Times", 1},   {"Palatino", 1},
                 {"Ohlfs", 3},    {"Courier", 3},   {"Corsiva", 4}, {"Symbol", 6},
                 {"Webdings", 6}, {"Wingdings", 6}};
    std::string s = name ? name : "";
    for (;;)
    {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        if (s.empty())
            return 0;
        for (const auto& w : words)
            if (s == w.word)
                return w.family;
        size_t blank = s.rfind(' ');
        if (blank == std::string::npos)
            return 0;
        s.resize(blank);
    }
}

namespace
{
struct ClassWord
{
    const char* word;
    int value;
};

// Finds the first word of the name that one of the class words starts; the
// whole-word rule is for width words only.
int classOfName(int* value, int* offset, int* length, const char* name, const ClassWord* words,
                int count, bool wholeWord)
{
    // The outputs are written only on a match, so on 0 the caller's values stand. The position in
    // the name decides first, and at one position the order of the table.
    const char* p = name;
    while (*p == ' ')
        p++;
    while (*p)
    {
        for (int i = 0; i < count; i++)
        {
            size_t l = strlen(words[i].word);
            if (strncmp(p, words[i].word, l))
                continue;
            // Without this test "Compactor" would count as "Compact".
            if (wholeWord && p[l] != ' ' && p[l] != 0)
                continue;
            *value = words[i].value;
            *offset = static_cast<int>(p - name);
            *length = static_cast<int>(l);
            return 1;
        }
        while (*p && *p != ' ')
            p++;
        while (*p == ' ')
            p++;
    }
    return 0;
}
} // namespace

// For "Courier Bold Oblique" the result is weight 70, offset 8 and length 4, so the caller can cut
// the word out. "Demibold" stands before "Demi" because a word matches by its start: the other way
// round, the length would cover just the first four letters.
int utilWeightClassOfName(int* weight, int* offset, int* length, const char* name)
{
    static const ClassWord words[] = {{"Extra Light", 20}, {"Ultralight", 20}, {"Light", 30},
                                      {"Book", 40},        {"Regular", 50},    {"Normal", 50},
                                      {"Medium", 50},      {"Roman", 50},      {"Semibold", 60},
                                      {"Demibold", 60},    {"Demi", 60},       {"Bold", 70},
                                      {"Extrabold", 80},   {"Heavy", 80},      {"Black", 90}};
    return classOfName(weight, offset, length, name, words, sizeof words / sizeof words[0], false);
}

// "Helvetica Narrow Bold" gives 30 at offset 10 with length 6. "Extra Condensed" is found at
// "Extra", before the search reaches "Condensed" and its other value.
int utilWidthClassOfName(int* width, int* offset, int* length, const char* name)
{
    static const ClassWord words[] = {{"Narrow", 30},    {"Extra Condensed", 20},
                                      {"Condensed", 30}, {"Compressed", 30},
                                      {"Compact", 30},   {"Extended", 70}};
    return classOfName(width, offset, length, name, words, sizeof words / sizeof words[0], true);
}

static int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Width outranks weight, and weight outranks slant, because 4 is more than 2 + 1. A narrower but
// bolder italic face gives -4 + 2 + 1 = -1 and still sorts first.
int utilFaceOrder(const PsFontFace* a, const PsFontFace* b)
{
    int italicA = (a->aftFlags & FACE_FLAG_ITALIC) != 0;
    int italicB = (b->aftFlags & FACE_FLAG_ITALIC) != 0;
    return sign(4 * sign(a->aftWidthClass - b->aftWidthClass) +
                2 * sign(a->aftWeightClass - b->aftWeightClass) + sign(italicA - italicB));
}

namespace
{
// The slot is the low two flag bits, and utilAttributePsFace picks it as bold + 2 * slanted, so
// the two must keep the same numbering. Of several faces with equal bits the last one wins. Empty
// slots are filled from slot 0, which itself falls back on the first slot in use: with a face in
// slot 1 only, all four name that face. A family without faces leaves -1 everywhere.
void facesOfFamily(short faces[4], const PsFontFamily* aff)
{
    for (int k = 0; k < 4; k++)
        faces[k] = -1;
    for (int i = 0; i < aff->affFaceCount; i++)
        faces[aff->affFaces[i].aftFlags & 3] = static_cast<short>(i);
    if (faces[0] < 0)
        for (int k = 1; k < 4 && faces[0] < 0; k++)
            faces[0] = faces[k];
    for (int k = 1; k < 4; k++)
        if (faces[k] < 0)
            faces[k] = faces[0];
}

// A negative encoding stands for "no demand" and fits every family.
bool familySupports(const PsFontFamily* aff, int encoding)
{
    return encoding < 0 ||
           (encoding < ENCODINGps_COUNT && aff->affEncodings[encoding].pecSupported);
}

// A family of the right name that lacks the encoding is passed over, so a later one with the same
// name can still be found.
int findFamilyNamed(const PostScriptFontList* psfl, const char* name, int encoding)
{
    for (int i = 0; i < psfl->psflFamilyCount; i++)
    {
        const PsFontFamily* aff = &psfl->psflFamilies[i];
        if (aff->affFontFamilyName && !strcmp(aff->affFontFamilyName, name) &&
            familySupports(aff, encoding))
            return i;
    }
    return -1;
}

// The first rule that fits wins. Arial is compared whole, not by its start, so that "Arial Narrow"
// reaches its own rule and keeps its width. A name no rule knows comes back unchanged.
std::string substituteName(const std::string& name)
{
    auto startsWith = [&name](const char* p) { return name.rfind(p, 0) == 0; };
    std::string s = name;
    if (startsWith("Times New Roman"))
        s = "Times";
    else if (startsWith("Courier New"))
        s = "Courier";
    else if (name == "Arial" || name == "Liberation Sans" || name == "Arimo")
        s = "Helvetica";
    else if (name == "Arial Narrow" || name == "Liberation Sans Narrow")
        s = "Helvetica Narrow";
    // The free fonts made to the measures of the common office fonts.
    else if (name == "Liberation Serif" || name == "Tinos")
        s = "Times";
    else if (name == "Liberation Mono" || name == "Cousine")
        s = "Courier";
    else if (name == "Apple Chancery")
        s = "ITC Zapf Chancery";
    else if (startsWith("Wingdings") || startsWith("Webdings") || name == "ZapfDingbats")
        s = "ITC Zapf Dingbats";
    else if (name == "Lucida Console")
        s = "Lucida Sans Typewriter";
    else if (name == "Bookman Old Style")
        s = "ITC Bookman";
    // The URW clones the machine has, by their own names.
    else if (const char* standard = psFontCatalogStandardFamily(name.c_str()))
        s = standard;
    return s;
}

// The words are the font kinds of RTF. A missing word counts as sans serif, while an unknown one
// gives null, so the caller can try something else.
const char* familyForWord(const char* word)
{
    if (!word || !strcmp(word, "fnil") || !strcmp(word, "fswiss"))
        return "Helvetica";
    if (!strcmp(word, "froman"))
        return "Times";
    if (!strcmp(word, "fmodern"))
        return "Courier";
    if (!strcmp(word, "fscript") || !strcmp(word, "fdecor"))
        return "ITC Zapf Chancery";
    if (!strcmp(word, "ftech"))
        return "Symbol";
    return nullptr;
}

// A family by the font's own name, or one made to its measures.
int findFamilyByName(const PostScriptFontList* psfl, const char* name, int encoding)
{
    int f = findFamilyNamed(psfl, name, encoding);
    if (f >= 0)
        return f;
    std::string sub = substituteName(name);
    f = findFamilyNamed(psfl, sub.c_str(), encoding);
    // The dingbats family may be listed under a shorter name.
    if (f < 0 && sub == "ITC Zapf Dingbats")
        f = findFamilyNamed(psfl, "Dingbats", encoding);
    return f;
}

// Goes from the surest evidence to the weakest: the name, the alternative name, the stated kind,
// and last a kind guessed from words in the name. The guess is reached only when the stated kind
// is unknown or its family is not there in this encoding.
int findFamilyForFont(const DocFont* df, const PostScriptFontList* psfl, int encoding)
{
    const char* name = df->dfName ? df->dfName : "";
    int f = findFamilyByName(psfl, name, encoding);
    // The alternative the document names (\falt) before a guess by kind:
    // a font of no stated kind would otherwise print sans serif.
    if (f < 0 && df->dfAltName && *df->dfAltName)
        f = findFamilyByName(psfl, df->dfAltName, encoding);
    if (f >= 0)
        return f;
    const char* byWord = familyForWord(df->dfFamilyStyle);
    if (byWord && (f = findFamilyNamed(psfl, byWord, encoding)) >= 0)
        return f;
    int styleInt = utilFontFamilyOfName(name);
    const char* guess = docFontFamilyWord(styleInt);
    if (!guess)
    {
        APP_LOG(name, styleInt);
        return -1;
    }
    byWord = familyForWord(guess);
    return byWord ? findFamilyNamed(psfl, byWord, encoding) : -1;
}

// The character set row of the font, or NULL.
const OfficeCharset* charsetOfFont(int* rowIndex, const DocFont* df)
{
    const OfficeCharset* oc;
    *rowIndex = df->dfCharsetIndex;
    // A row index already set on the font goes before its character set number.
    if (*rowIndex >= 0)
    {
        if (*rowIndex >= CHARSETidx_COUNT)
        {
            oc = nullptr;
            APP_LOG(df->dfCharsetIndex, oc);
            return nullptr;
        }
        oc = utilCharsetRow(*rowIndex);
    }
    else
        oc = utilCharsetIndex(rowIndex, df->dfCharset);
    // A row without mappings names no encoding to print in, so a font cannot be bound through it.
    if (!oc || oc->ocMappingCount == 0)
        return nullptr;
    return oc;
}

int bindToFamily(DocFont* df, DocFontList* dfl, const PostScriptFontList* psfl, int family,
                 int rowIndex, const OfficeCharsetMapping* mapping);
} // namespace

int utilBindFontToPsFamily(DocFont* df, DocFontList* dfl, const PostScriptFontList* psfl)
{
    int rowIndex;
    const OfficeCharset* oc = charsetOfFont(&rowIndex, df);
    if (!oc)
        return -1;
    int family = -1;
    const OfficeCharsetMapping* mapping = nullptr;
    // The whole search by name and kind runs for one encoding before the next is tried. A
    // substitute that has the first encoding therefore wins over the font's own family if that has
    // only the second.
    for (int m = 0; m < oc->ocMappingCount && family < 0; m++)
    {
        family = findFamilyForFont(df, psfl, oc->ocMappings[m].ocmPsFontEncoding);
        mapping = &oc->ocMappings[m];
    }
    if (family < 0)
        return -1;
    return bindToFamily(df, dfl, psfl, family, rowIndex, mapping);
}

// Here the caller has chosen the family, so no name is looked at. The first encoding of the
// character set that the family supports is taken, and -1 means it supports none.
int utilBindFontToPsFamilyNumber(DocFont* df, DocFontList* dfl, const PostScriptFontList* psfl,
                                 int family)
{
    int rowIndex;
    const OfficeCharset* oc = charsetOfFont(&rowIndex, df);
    if (!oc || family < 0 || family >= psfl->psflFamilyCount)
        return -1;
    for (int m = 0; m < oc->ocMappingCount; m++)
        if (familySupports(&psfl->psflFamilies[family], oc->ocMappings[m].ocmPsFontEncoding))
            return bindToFamily(df, dfl, psfl, family, rowIndex, &oc->ocMappings[m]);
    return -1;
}

namespace
{
int bindToFamily(DocFont* df, DocFontList* dfl, const PostScriptFontList* psfl, int family,
                 int rowIndex, const OfficeCharsetMapping* mapping)
{
    const PsFontFamily* aff = &psfl->psflFamilies[family];
    df->dfPsFamilyNumber = static_cast<short>(family);
    df->dfOfficeCharsetMapping = mapping;

    // The default character set says nothing about the text, so a definite one is derived from the
    // family: its default encoding, or else the first encoding it supports.
    if (df->dfCharset == FONTcharsetDEFAULT)
    {
        int encoding = aff->affDefaultEncoding;
        for (int e = 0; encoding < 0 && e < ENCODINGps_COUNT; e++)
            if (aff->affEncodings[e].pecSupported)
                encoding = e;
        if (encoding >= 0)
        {
            int charset = utilPsEncodingTable()[encoding].rtfCharset;
            // If the encoding leads back to the default character set, nothing better is known,
            // and the mapping set above stays.
            if (charset != FONTcharsetDEFAULT)
            {
                int idx = -1;
                const OfficeCharset* oc = utilCharsetIndex(&idx, charset);
                if (!oc)
                {
                    APP_LOG(df->dfCharset, oc);
                    return -1;
                }
                int map = 0;
                // A character set can have several encodings, so the first one this family
                // supports is taken.
                while (map < oc->ocMappingCount &&
                       !familySupports(aff, oc->ocMappings[map].ocmPsFontEncoding))
                    map++;
                if (map >= oc->ocMappingCount)
                {
                    APP_LOG(map, oc->ocMappingCount);
                    return -1;
                }
                df->dfOfficeCharsetMapping = &oc->ocMappings[map];
                df->dfCharsetIndex = static_cast<short>(idx);
                if (docFontListAddToFamily(dfl, df, charset))
                {
                    APP_LOG(df->dfName, charset);
                    return -1;
                }
            }
        }
    }
    else
        df->dfCharsetIndex = static_cast<short>(rowIndex);

    if (df->dfCharsetIndex >= 0 && df->dfFamilyNumber >= 0 &&
        df->dfFamilyNumber < dfl->dflFamilyCount)
    {
        // The first font bound for a character set keeps the slot; later fonts of the same family
        // don't replace it.
        int& slot = dfl->dflFamilies[df->dfFamilyNumber].dffFontForCharset[df->dfCharsetIndex];
        if (slot < 0)
            slot = df->dfDocFontNumber;
    }
    facesOfFamily(df->dfPsFaceNumber, aff);
    return 0;
}
} // namespace

// Fonts that already have a family number are left alone, so a second call does not rebind them. A
// font that finds no family is no error for the list: the result of each binding is ignored.
int utilBindFontList(DocFontList* dfl, const PostScriptFontList* psfl)
{
    for (int i = 0; i < dfl->dflFontCount; i++)
    {
        DocFont* df = &dfl->dflFonts[i];
        if (df->dfName && df->dfDocFontNumber >= 0 && df->dfPsFamilyNumber < 0)
            utilBindFontToPsFamily(df, dfl, psfl);
    }
    return 0;
}

// 0, 1 when the list has no room left for it, -1 on failure.
static int addCatalogFont(DocFontList* dfl, const PsFontFamily* aff, int familyIndex, int row,
                          const OfficeCharsetMapping* entry, const short faces[4])
{
    const OfficeCharset* oc = utilCharsetRow(row);
    const char* name = aff->affFontFamilyName;
    int fontNumber = docFontListFindOrAdd(dfl, name, oc->ocOfficeCharset);
    if (fontNumber < 0 && dfl->dflFontCount > FONT_MAX_NUMBER)
    {
        // A document that uses every font number leaves no room for the
        // catalog's fonts: its own are bound to the families all the same.
        APP_LOG(name, dfl->dflFontCount);
        return 1;
    }
    if (fontNumber < 0)
    {
        APP_LOG(name, fontNumber);
        return -1;
    }
    DocFont* df = &dfl->dflFonts[fontNumber];
    if (df->dfPsFamilyNumber < 0)
        df->dfPsFamilyNumber = static_cast<short>(familyIndex);
    df->dfOfficeCharsetMapping = entry;
    df->dfCharset = oc->ocOfficeCharset;
    df->dfCharsetIndex = static_cast<short>(row);
    // An empty face slot does not overwrite a number the font already has.
    for (int k = 0; k < 4; k++)
        if (faces[k] >= 0)
            df->dfPsFaceNumber[k] = faces[k];
    if (df->dfFamilyNumber >= 0 && df->dfFamilyNumber < dfl->dflFamilyCount)
    {
        int& slot = dfl->dflFamilies[df->dfFamilyNumber].dffFontForCharset[row];
        if (slot < 0)
            slot = fontNumber;
    }
    return 0;
}

// Each family is entered once for every character set it supports, then for its default encoding.
// A family that got no entry that way is still added if it is marked as font-specific; otherwise
// it is logged and left out.
int utilFontListFromPsFamilies(DocFontList* dfl, const PostScriptFontList* psfl)
{
    for (int i = 0; i < psfl->psflFamilyCount; i++)
    {
        const PsFontFamily* aff = &psfl->psflFamilies[i];
        short faces[4];
        facesOfFamily(faces, aff);
        int added = 0;
        for (int row = 0; row < CHARSETidx_COUNT; row++)
        {
            const OfficeCharset* oc = utilCharsetRow(row);
            for (int m = 0; m < oc->ocMappingCount; m++)
            {
                const OfficeCharsetMapping* entry = &oc->ocMappings[m];
                // The test for a negative encoding is needed because familySupports accepts one
                // for any family, which would add fonts for mappings without an encoding.
                if (entry->ocmPsFontEncoding < 0 || !familySupports(aff, entry->ocmPsFontEncoding))
                    continue;
                // A full list ends the whole run but counts as success; only -1 is passed on as a
                // failure.
                if (int res = addCatalogFont(dfl, aff, i, row, entry, faces))
                    return res < 0 ? -1 : 0;
                added++;
                // One supported encoding is enough: a second font with the same name and character
                // set would add nothing.
                break;
            }
        }
        int defaultEncoding = aff->affDefaultEncoding;
        if (defaultEncoding >= 0 && defaultEncoding < ENCODINGps_COUNT &&
            utilPsEncodingTable()[defaultEncoding].mappingCount > 0)
        {
            if (int res = addCatalogFont(dfl, aff, i, 4,
                                         utilPsEncodingTable()[defaultEncoding].mappings, faces))
                return res < 0 ? -1 : 0;
            added++;
        }
        if (added == 0)
        {
            if (aff->affFontSpecific)
            {
                if (int res = addCatalogFont(dfl, aff, i, 4, utilCharsetRow(4)->ocMappings, faces))
                    return res < 0 ? -1 : 0;
            }
            else
                APP_LOG(aff->affFontFamilyName, added);
        }
    }
    return 0;
}

// Moves fonts to the character set their row names as its office counterpart, but only if that set
// has a mapping to the same PostScript encoding, so the encoding used for printing stays the same.
// It needs the row and mapping that binding stores, and skips fonts without them.
int utilFontListApplyOfficeCharsets(DocFontList* dfl)
{
    for (int i = 0; i < dfl->dflFontCount; i++)
    {
        DocFont* df = &dfl->dflFonts[i];
        if (!df->dfName || df->dfCharsetIndex < 0 || !df->dfOfficeCharsetMapping)
            continue;
        const OfficeCharset* oc = utilCharsetRow(df->dfCharsetIndex);
        if (!oc)
        {
            APP_LOG(df->dfCharsetIndex, oc);
            continue;
        }
        // A negative number means the row has no counterpart, and the font stays as it is.
        if (oc->ocOfficeMapping < 0)
            continue;
        int idx = -1;
        const OfficeCharset* to = utilCharsetIndex(&idx, oc->ocOfficeMapping);
        if (!to)
        {
            APP_LOG(df->dfCharsetIndex, oc);
            continue;
        }
        int m = 0;
        while (m < to->ocMappingCount &&
               to->ocMappings[m].ocmPsFontEncoding != df->dfOfficeCharsetMapping->ocmPsFontEncoding)
            m++;
        if (m >= to->ocMappingCount)
        {
            APP_LOG(df->dfName, m);
            continue;
        }
        // Nothing is changed before this point, so a font that failed a test above keeps a
        // matching set of values. The code page is dropped together with the old character set.
        df->dfCharset = to->ocOfficeCharset;
        df->dfCharsetIndex = static_cast<short>(idx);
        df->dfOfficeCharsetMapping = &to->ocMappings[m];
        df->dfCodepage = -1;
    }
    return 0;
}

// Returns null when the font number is out of range or the font has no mapping, no valid family or
// a family without faces. The encoding pointer may be null if the caller doesn't need it.
AfmFontInfo* utilAttributePsFace(int* encoding, const DocFontList* dfl,
                                 const PostScriptFontList* psfl, const TextAttribute* ta)
{
    int dflFontCount = dfl->dflFontCount;
    if (ta->taFontNumber < 0 || ta->taFontNumber >= dflFontCount)
    {
        APP_LOG(ta->taFontNumber, dflFontCount);
        return nullptr;
    }
    const DocFont* df = &dfl->dflFonts[ta->taFontNumber];
    // Song Ti prints with the CID font. Font names are kept in UTF-8.
    static const char songTi[] = "\xE5\xAE\x8B\xE4\xBD\x93";
    // A font without a mapping borrows the same CID font. If the list doesn't have it, df stays as
    // it was: Song Ti goes on with its own mapping, and a font without one is turned away below.
    if (!df->dfOfficeCharsetMapping || (df->dfName && !strcmp(df->dfName, songTi)))
    {
        for (int i = 0; i < dflFontCount; i++)
        {
            const DocFont* other = &dfl->dflFonts[i];
            if (other->dfName && !strcmp(other->dfName, "NSimSun-GBK-EUC-H"))
            {
                df = other;
                break;
            }
        }
    }
    if (!df->dfOfficeCharsetMapping)
    {
        APP_LOG(df->dfName, df->dfCharset, df->dfCodepage, df->dfOfficeCharsetMapping);
        return nullptr;
    }
    if (df->dfPsFamilyNumber < 0 || df->dfPsFamilyNumber >= psfl->psflFamilyCount)
    {
        APP_LOG(df->dfName, df->dfPsFamilyNumber, psfl->psflFamilyCount);
        return nullptr;
    }
    const PsFontFamily* aff = &psfl->psflFamilies[df->dfPsFamilyNumber];
    // Both flags must be 0 or 1, as the array has four places: bold gives 1, slanted 2 and both
    // together 3.
    int fac = df->dfPsFaceNumber[ta->taFontIsBold + 2 * ta->taFontIsSlanted];
    // A face number that doesn't fit the family falls back on the first face, so the text still
    // prints, if in another style.
    if (fac < 0 || fac >= aff->affFaceCount)
    {
        APP_LOG(ta->taFontIsSlanted, ta->taFontIsBold, fac, aff->affFaceCount);
        fac = 0;
    }
    // Must come before the faces are indexed, because the fallback to 0 above is no valid index in
    // an empty family.
    if (aff->affFaceCount <= 0)
        return nullptr;
    const PsFontFace* aft = &aff->affFaces[fac];
    if (!aft->aftFontInfo)
        APP_LOG(aft->aftFontInfo);
    // Written only once font, family and face are settled; the earlier null returns leave the
    // caller's value untouched.
    if (encoding)
        *encoding = df->dfOfficeCharsetMapping->ocmPsFontEncoding;
    return psFontFaceInfo(aft);
}
