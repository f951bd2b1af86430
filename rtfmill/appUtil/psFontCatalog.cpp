// The catalog of PostScript fonts: every AFM file of a directory, grouped into
// families whose faces are sorted by width, weight and slant.
#include "appUtil/appLog.h"
#include "appUtil/appSystem.h"
#include "appUtil/psAfmCache.h"
#include "appUtil/utilCacheFile.h"
#include "appUtil/psFontCatalog.h"
#include "appUtil/psTtf.h"
#include "appUtil/utilMatchFont.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
// Process-wide: made once, never freed before the process ends.
std::vector<AfmFontInfo*>& catalogFonts = *new std::vector<AfmFontInfo*>;
// The first catalogFamilyCount entries are filled and the rest are zeroed spares. The faces in
// them point at fonts owned by catalogFonts, so a font may be dropped only while no family uses
// it.
PsFontFamily* catalogFamilies;
// A count above zero means that the catalog is built: utilPsFontCatalogLoad then hands out the
// same array and reads no directory. It is also the number the next TrueType family gets.
int catalogFamilyCount;
// The families of installed TrueType faces go after those of the AFM files,
// in room made with them: a family once handed out never moves.
const int installedFamiliesMost = 128;
// Entries allocated, whether filled or not. With 10 AFM families it is 138, so TrueType families
// take the numbers 10 to 137 and a further one is refused.
int catalogFamilyRoom;
// The installed TrueType faces among the catalog's fonts: where each was read
// from, and the family made of each set of files.
std::unordered_map<const AfmFontInfo*, std::pair<std::string, int>>& trueTypeFaces =
    *new std::unordered_map<const AfmFontInfo*, std::pair<std::string, int>>;
// The key lists the file names and face indexes in the order asked. A set that gave no family is
// kept too, with the number -1, so that its files are not read again at each request.
std::map<std::string, int>& trueTypeFamilies = *new std::map<std::string, int>;

// The names are held in the rows (nothing to relocate when the program starts).
struct NameSubstitution
{
    // A name has at most 39 characters, as the lookup needs the terminating zero; C++ rejects a
    // longer literal here.
    char from[40];
    char to[40];
};

// Free clones of the standard fonts go by the names of the fonts they stand
// in for: the older URW names and those of the current Debian package.
const NameSubstitution familySubstitutions[] = {
    {"Century Schoolbook L", "New Century Schoolbook"},
    {"Nimbus Mono L", "Courier"},
    {"Nimbus Roman No9 L", "Times"},
    {"Nimbus Sans L", "Helvetica"},
    {"Standard Symbols L", "Symbol"},
    {"URW Antiqua T", "New Century Schoolbook"},
    {"URW Bookman L", "ITC Bookman"},
    {"URW Chancery L", "ITC Zapf Chancery"},
    {"URW Gothic L", "ITC Avant Garde Gothic"},
    {"URW Palladio L", "Palatino"},
    {"Dingbats", "ITC Zapf Dingbats"},
    {"C059", "New Century Schoolbook"},
    {"D050000L", "ITC Zapf Dingbats"},
    {"Nimbus Mono PS", "Courier"},
    {"Nimbus Roman", "Times"},
    {"Nimbus Sans", "Helvetica"},
    {"Nimbus Sans Narrow", "Helvetica"},
    {"P052", "Palatino"},
    {"Standard Symbols PS", "Symbol"},
    {"URW Bookman", "ITC Bookman"},
    {"URW Gothic", "ITC Avant Garde Gothic"},
    {"Z003", "ITC Zapf Chancery"},
};

// A font is renamed only when its family is in the table above and its full name in this one, so a
// new clone needs rows in both. The styles use the words of the standard fonts: "Nimbus Sans L
// Bold Italic" becomes "Helvetica Bold Oblique", from which psFontFamilyFill later cuts the family
// and leaves "Bold Oblique" as the style name.
const NameSubstitution fullNameSubstitutions[] = {
    {"URW Gothic L Book", "ITC Avant Garde Gothic Book"},
    {"URW Gothic L Book Oblique", "ITC Avant Garde Gothic Book Oblique"},
    {"URW Gothic L Demi", "ITC Avant Garde Gothic Demi"},
    {"URW Gothic L Demi Oblique", "ITC Avant Garde Gothic Demi Oblique"},
    {"URW Bookman L Light", "ITC Bookman Light"},
    {"URW Bookman L Light Italic", "ITC Bookman Light Italic"},
    {"URW Bookman L Demi Bold", "ITC Bookman Demi"},
    {"URW Bookman L Demi Bold Italic", "ITC Bookman Demi Italic"},
    {"Nimbus Mono L Regular", "Courier"},
    {"Nimbus Mono L Regular Oblique", "Courier Oblique"},
    {"Nimbus Mono L Bold", "Courier Bold"},
    {"Nimbus Mono L Bold Oblique", "Courier Bold Oblique"},
    {"Nimbus Sans L Regular", "Helvetica"},
    {"Nimbus Sans L Regular Italic", "Helvetica Oblique"},
    {"Nimbus Sans L Bold", "Helvetica Bold"},
    {"Nimbus Sans L Bold Italic", "Helvetica Bold Oblique"},
    {"Nimbus Sans L Regular Condensed", "Helvetica Narrow"},
    {"Nimbus Sans L Regular Condensed Italic", "Helvetica Narrow Oblique"},
    {"Nimbus Sans L Bold Condensed", "Helvetica Narrow Bold"},
    {"Nimbus Sans L Bold Condensed Italic", "Helvetica Narrow Bold Oblique"},
    {"Century Schoolbook L Roman", "New Century Schoolbook Roman"},
    {"Century Schoolbook L Italic", "New Century Schoolbook Italic"},
    {"Century Schoolbook L Bold", "New Century Schoolbook Bold"},
    {"Century Schoolbook L Bold Italic", "New Century Schoolbook Bold Italic"},
    {"URW Palladio L Roman", "Palatino Roman"},
    {"URW Palladio L Italic", "Palatino Italic"},
    {"URW Palladio L Bold", "Palatino Bold"},
    {"URW Palladio L Bold Italic", "Palatino Bold Italic"},
    {"Standard Symbols L", "Symbol"},
    {"Nimbus Roman No9 L Regular", "Times Roman"},
    {"Nimbus Roman No9 L Regular Italic", "Times Italic"},
    {"Nimbus Roman No9 L Medium", "Times Bold"},
    {"Nimbus Roman No9 L Medium Italic", "Times Bold Italic"},
    {"URW Chancery L Medium Italic", "ITC Zapf Chancery Medium Italic"},
    {"Dingbats", "ITC Zapf Dingbats"},
    {"URW Gothic Book", "ITC Avant Garde Gothic Book"},
    {"URW Gothic Book Oblique", "ITC Avant Garde Gothic Book Oblique"},
    {"URW Gothic Demi", "ITC Avant Garde Gothic Demi"},
    {"URW Gothic Demi Oblique", "ITC Avant Garde Gothic Demi Oblique"},
    {"URW Bookman Light", "ITC Bookman Light"},
    {"URW Bookman Light Italic", "ITC Bookman Light Italic"},
    {"URW Bookman Demi", "ITC Bookman Demi"},
    {"URW Bookman Demi Italic", "ITC Bookman Demi Italic"},
    {"Nimbus Mono PS Regular", "Courier"},
    {"Nimbus Mono PS Italic", "Courier Oblique"},
    {"Nimbus Mono PS Bold", "Courier Bold"},
    {"Nimbus Mono PS Bold Italic", "Courier Bold Oblique"},
    {"Nimbus Sans", "Helvetica"},
    {"Nimbus Sans Italic", "Helvetica Oblique"},
    {"Nimbus Sans Bold", "Helvetica Bold"},
    {"Nimbus Sans Bold Italic", "Helvetica Bold Oblique"},
    {"Nimbus Sans Narrow", "Helvetica Narrow"},
    {"Nimbus Sans Narrow Oblique", "Helvetica Narrow Oblique"},
    {"Nimbus Sans Narrow Bold", "Helvetica Narrow Bold"},
    {"Nimbus Sans Narrow Bold Oblique", "Helvetica Narrow Bold Oblique"},
    {"C059 Roman", "New Century Schoolbook Roman"},
    {"C059 Italic", "New Century Schoolbook Italic"},
    {"C059 Bold", "New Century Schoolbook Bold"},
    {"C059 Bold Italic", "New Century Schoolbook Bold Italic"},
    {"P052 Roman", "Palatino Roman"},
    {"P052 Italic", "Palatino Italic"},
    {"P052 Bold", "Palatino Bold"},
    {"P052 Bold Italic", "Palatino Bold Italic"},
    {"Standard Symbols PS", "Symbol"},
    {"Nimbus Roman Regular", "Times Roman"},
    {"Nimbus Roman Italic", "Times Italic"},
    {"Nimbus Roman Bold", "Times Bold"},
    {"Nimbus Roman Bold Italic", "Times Bold Italic"},
    {"Z003 Medium Italic", "ITC Zapf Chancery Medium Italic"},
    {"D050000L", "ITC Zapf Dingbats"},
};

// Exact, case-sensitive search from the top; NULL when no row has the name. The result points into
// the static table, so a caller must copy it before putting it in a font, whose names are freed.
const char* substitution(const NameSubstitution* table, int count, const char* name)
{
    // A font may have no full name, and strcmp cannot take a null pointer.
    if (!name)
        return nullptr;
    for (int i = 0; i < count; i++)
        if (!strcmp(table[i].from, name))
            return table[i].to;
    return nullptr;
}

bool endsWith(const char* s, const char* tail)
{
    // The lengths are compared first, so that s + ls - lt never points before the start of a short
    // string.
    size_t ls = strlen(s), lt = strlen(tail);
    return ls >= lt && !strcmp(s + ls - lt, tail);
}

// Frees what the font holds, then the font itself, which must come from malloc. Neither a family
// nor trueTypeFaces may still point at it.
void dropFont(AfmFontInfo* afi)
{
    afmFontInfoClean(afi);
    free(afi);
}

// The fonts of the directory into the catalog: those kept from an earlier run
// when its files are the same, else read from the files (and kept again).
int addDirectory(const char* afmDirectory)
{
    std::vector<UtilFileStamp> sources;
    if (psAfmCacheSources(&sources, afmDirectory))
        return -1;
    const std::string cacheFile = psAfmCacheFile();
    // psAfmCacheRead answers 0 for success, hence the negation. An empty path turns off both the
    // reading here and the writing below.
    if (!cacheFile.empty() &&
        !psAfmCacheRead(&catalogFonts, cacheFile.c_str(), afmDirectory, sources))
        return 0;
    // A file that cannot be parsed does not end the loop: utilPsFontCatalogAddFile skips it and
    // returns 0. Only a missing name or lack of memory gets here as a failure.
    for (const UtilFileStamp& source : sources)
        if (utilPsFontCatalogAddFile(source.path.c_str()))
        {
            APP_LOG(source.path.c_str());
            return -1;
        }
    // The fonts are kept in the order they were read. That does no harm, as utilPsFontCatalogLoad
    // sorts them whichever way they came.
    if (!cacheFile.empty())
        psAfmCacheWrite(cacheFile.c_str(), afmDirectory, sources, catalogFonts);
    return 0;
}

// Compares two fonts through temporary faces, so that the sorting of the catalog follows the same
// utilFaceOrder as the sorting of faces inside a family.
int faceOrderOfFonts(const AfmFontInfo* a, const AfmFontInfo* b)
{
    PsFontFace fa, fb;
    psFontFaceInit(&fa);
    psFontFaceInit(&fb);
    psFontFaceFill(a, &fa);
    psFontFaceFill(b, &fb);
    return utilFaceOrder(&fa, &fb);
}

// A font does not store its width class; psFontFaceFill derives it from the full name. Without a
// recognised width word the value set by psFontFaceInit remains.
int widthClassOfFont(const AfmFontInfo* afi)
{
    PsFontFace f;
    psFontFaceInit(&f);
    psFontFaceFill(afi, &f);
    return f.aftWidthClass;
}
} // namespace

// The result belongs to the static table and must not be freed. A name that is already standard,
// such as "Helvetica", is not in the first column and gives NULL.
const char* psFontCatalogStandardFamily(const char* family)
{
    return substitution(familySubstitutions,
                        sizeof familySubstitutions / sizeof familySubstitutions[0], family);
}

// Derives weight, width, slant and default encoding from the font's metrics. The face must have
// been through psFontFaceInit, because a class whose word is missing or not recognised keeps the
// value it had. The font pointer and the style name are left to psFontFamilyFill.
void psFontFaceFill(const AfmFontInfo* afi, PsFontFace* aft)
{
    int cls, offset, length;
    if (afi->afiWeight)
    {
        if (utilWeightClassOfName(&cls, &offset, &length, afi->afiWeight))
            aft->aftWeightClass = static_cast<unsigned char>(cls);
        else
            APP_LOG(afi->afiFontName, afi->afiWeight);
    }
    // The flags are rebuilt from zero after the weight class is known. Any class above normal
    // counts as bold, not just the one named bold.
    aft->aftFlags = 0;
    if (aft->aftWeightClass > FONTweightNORMAL)
        aft->aftFlags |= FACE_FLAG_BOLD;
    // AFM angles are negative for letters leaning to the right. The margin of one degree keeps a
    // nearly upright font from counting as italic: -12 sets the flag, -0.5 does not.
    if (afi->afiItalicAngle < -1.0)
        aft->aftFlags |= FACE_FLAG_ITALIC;
    if (afi->afiFullName && utilWidthClassOfName(&cls, &offset, &length, afi->afiFullName))
        aft->aftWidthClass = static_cast<unsigned char>(cls);
    // The supported encoding with the lowest number becomes the default; -1 remains when the font
    // supports none.
    aft->aftDefaultEncoding = -1;
    for (int e = 0; e < ENCODINGps_COUNT; e++)
        if (afi->afiEncodings[e].pecSupported)
        {
            aft->aftDefaultEncoding = static_cast<short>(e);
            break;
        }
}

AfmFontInfo* psFontFaceInfo(const PsFontFace* aft)
{
    // A font taken from the kept file may still lack its glyphs, so code that needs them should
    // come through here and not use aftFontInfo directly.
    if (aft->aftFontInfo)
        psAfmLoadGlyphs(aft->aftFontInfo);
    return aft->aftFontInfo;
}

// Makes one family of the fonts: the first gives the family name and width, each becomes a face,
// and the faces are then sorted. The fonts must outlive the family, since names and aftFontInfo
// point into them. They are also changed: a full name may have a hyphen replaced, and the first
// font may get a width word. Returns -1 when there is no memory for the faces.
int psFontFamilyFill(PsFontFamily* aff, AfmFontInfo** fonts, int count)
{
    // No fonts is logged but is no error; the family stays as the caller initialised it.
    if (count == 0)
    {
        APP_LOG(count);
        return 0;
    }
    PsFontFace* aft = static_cast<PsFontFace*>(calloc(count, sizeof(PsFontFace)));
    if (!aft)
    {
        APP_LOG(count, aft);
        return -1;
    }
    aff->affFaces = aft;
    // Both names share the first font's string for now. A width word replaces affFontFamilyName at
    // the end, while affAfmFamilyName stays as the metrics have it.
    aff->affFontFamilyName = aff->affAfmFamilyName = fonts[0]->afiFamilyName;

    PsFontFace first;
    psFontFaceInit(&first);
    psFontFaceFill(fonts[0], &first);
    // utilPsFontCatalogLoad puts only fonts of one width class in a family, so there the first
    // font speaks for all of them.
    aff->affWidthClass = first.aftWidthClass;
    std::string widthWord;
    int cls, offset, length;
    if (fonts[0]->afiFullName &&
        utilWidthClassOfName(&cls, &offset, &length, fonts[0]->afiFullName))
    {
        // The offset and length mark the word inside the full name, which keeps its spelling. If
        // "Narrow" is found in "Helvetica Narrow Bold", they are 10 and 6.
        widthWord.assign(fonts[0]->afiFullName + offset, length);
        // A width the font already has is left alone. The word is copied because widthWord ends
        // with this call and the font does not.
        if (!fonts[0]->afiWidth)
            fonts[0]->afiWidth = strdup(widthWord.c_str());
    }

    bool proportionalSeen = false;
    const char* family = aff->affAfmFamilyName;
    size_t familyLen = strlen(family);
    for (int i = 0; i < count; i++)
    {
        AfmFontInfo* afi = fonts[i];
        psFontFaceInit(&aft[i]);
        psFontFaceFill(afi, &aft[i]);
        aft[i].aftFontInfo = afi;
        if (afi->afiIsFixedPitch)
        {
            aff->affHasFixedFaces = 1;
            if (proportionalSeen)
                APP_LOG(afi->afiFullName, afi->afiIsFixedPitch);
        }
        else
        {
            aff->affHasProportionalFaces = 1;
            proportionalSeen = true;
        }
        // One font with an encoding of its own marks the whole family.
        if (afi->afiFontSpecific)
            aff->affFontSpecific = 1;
        char* full = afi->afiFullName;
        aft[i].aftStyleName = full;
        // Changes the font's own string: for the family "Times", "Times-Roman" becomes "Times
        // Roman", which the next test then accepts. The strncmp must come first, as it proves that
        // full is long enough for full[familyLen] to be read.
        if (full && !strncmp(full, family, familyLen) && full[familyLen] == '-')
            full[familyLen] = ' ';
        // The family name must end at a space or at the end of the full name, so that "Courier" is
        // not taken for the start of a longer word.
        if (full && !strncmp(full, family, familyLen) &&
            (full[familyLen] == ' ' || !full[familyLen]))
        {
            const char* rest = full + familyLen;
            while (*rest == ' ')
                rest++;
            // What follows the family name is the style: "Bold Oblique" in "Helvetica Bold
            // Oblique". When nothing follows, as in plain "Courier", the weight word serves, or an
            // empty string if there is no weight either.
            aft[i].aftStyleName = *rest || !afi->afiWeight ? rest : afi->afiWeight;
        }
        else
        {
            APP_LOG(afi->afiFamilyName, afi->afiFullName);
            // The full name does not start with the family name, so no style can be cut from it.
            // The weight word stands in, or else the whole full name, which may be null.
            aft[i].aftStyleName = afi->afiWeight ? afi->afiWeight : full;
        }
    }
    aff->affFaceCount = static_cast<short>(count);
    // Whole faces are moved, each with its font pointer, while the fonts array keeps its order.
    // From here on aft[i] need not belong to fonts[i]. Equal faces stay in the order of the fonts.
    std::stable_sort(aft, aft + count,
                     [](const PsFontFace& a, const PsFontFace& b)
                     { return utilFaceOrder(&a, &b) < 0; });

    // The family supports an encoding only if each of its faces does: the first face's set is
    // copied and the others strike out what they lack. If the first supports 0 and 2 and the
    // second only 2, then 2 remains.
    memcpy(aff->affEncodings, aft[0].aftFontInfo->afiEncodings, sizeof aff->affEncodings);
    for (int i = 1; i < count; i++)
        for (int e = 0; e < ENCODINGps_COUNT; e++)
            if (!aft[i].aftFontInfo->afiEncodings[e].pecSupported)
                aff->affEncodings[e].pecSupported = 0;
    aff->affDefaultEncoding = aft[0].aftDefaultEncoding;

    if (!widthWord.empty())
    {
        // The width word keeps families of one AFM name apart: "Helvetica" with "Narrow" is
        // offered as "Helvetica Narrow". If the copy fails, the plain name stays.
        std::string name = std::string(family) + " " + widthWord;
        if (char* copy = strdup(name.c_str()))
            aff->affFontFamilyName = copy;
    }
    return 0;
}

// Reads one AFM file and adds its font to catalogFonts, which then owns it. A file that cannot be
// read or names no family is logged and skipped with 0; -1 is for an empty name or lack of memory.
// Grouping into families is left to utilPsFontCatalogLoad.
int utilPsFontCatalogAddFile(const char* filename)
{
    if (!filename || !*filename)
    {
        int len = 0;
        APP_LOG(len);
        return -1;
    }
    AfmFontInfo* afi = static_cast<AfmFontInfo*>(malloc(sizeof(AfmFontInfo)));
    if (!afi)
    {
        APP_LOG(afi);
        return -1;
    }
    // Must come before the reading, because dropFont cleans the font even when psAfmReadFile
    // stopped halfway.
    afmFontInfoInit(afi);
    int res = psAfmReadFile(filename, afi);
    if (res)
    {
        APP_LOG(filename, res);
        dropFont(afi);
        return 0;
    }
    if (psFontSetEncodings(afi, 0))
    {
        // These two files are left out without a log line instead of entering as fonts with their
        // own encoding. Only the end of the path is compared, so the directories above it do not
        // matter.
        if (endsWith(filename, "/ghostscript/fonts/fcyr.afm") ||
            endsWith(filename, "/ghostscript/fonts/fcyri.afm"))
        {
            dropFont(afi);
            return 0;
        }
        appLog("FONT %s SUPPORTS NO KNOWN ENCODINGS:\n", afi->afiFullName ? afi->afiFullName : "");
        psFontSetEncodings(afi, 1);
        afi->afiFontSpecific = 1;
    }
    // The sorting and grouping pass family names to strcmp without a test, so no font without one
    // may enter the catalog.
    if (!afi->afiFamilyName)
    {
        APP_LOG(filename, afi->afiFamilyName);
        dropFont(afi);
        return 0;
    }
    const char* family = substitution(familySubstitutions,
                                      sizeof familySubstitutions / sizeof familySubstitutions[0],
                                      afi->afiFamilyName);
    const char* full = substitution(fullNameSubstitutions,
                                    sizeof fullNameSubstitutions / sizeof fullNameSubstitutions[0],
                                    afi->afiFullName);
    // Family and full name change together or not at all. With only the family renamed, the full
    // name would no longer begin with it and psFontFamilyFill could not cut out the style.
    // afiFontName stays as read, and the Type 1 map is matched against it.
    if (family && full)
    {
        char* f = strdup(family);
        char* n = strdup(full);
        // Both copies are made before an old name is freed, so lack of memory leaves the font with
        // its own pair of names.
        if (f && n)
        {
            free(afi->afiFamilyName);
            free(afi->afiFullName);
            afi->afiFamilyName = f;
            afi->afiFullName = n;
        }
        else
        {
            free(f);
            free(n);
        }
    }
    catalogFonts.push_back(afi);
    return 0;
}

int utilPsFontCatalogLoad(PostScriptFontList* psfl, const char* afmDirectory)
{
    // Once there are families the directory argument no longer matters.
    if (catalogFamilyCount > 0)
    {
        psfl->psflFamilies = catalogFamilies;
        psfl->psflFamilyCount = catalogFamilyCount;
        return 0;
    }
    // Fonts left by an earlier attempt that produced no families would otherwise stand in the
    // catalog twice.
    for (AfmFontInfo* afi : catalogFonts)
        dropFont(afi);
    catalogFonts.clear();

    if (afmDirectory && addDirectory(afmDirectory))
    {
        APP_LOG(afmDirectory);
        return -1;
    }

    // The list is emptied first, so a caller whose directory has no fonts, or who passes no
    // directory, gets a valid empty list with 0. The count stays zero, and the next call tries
    // again.
    psfl->psflFamilies = nullptr;
    psfl->psflFamilyCount = 0;
    if (catalogFonts.empty())
    {
        int UtilFontPsInfoCount = 0;
        APP_LOG(UtilFontPsInfoCount);
        return 0;
    }

    // Family, then face order; the names only make the order independent of
    // the order the directory lists its files in.
    std::stable_sort(catalogFonts.begin(), catalogFonts.end(),
                     [](const AfmFontInfo* a, const AfmFontInfo* b)
                     {
                         // This must be the comparison that the grouping below uses, or the fonts
                         // of one family would not stand together.
                         int c = strcmp(a->afiFamilyName, b->afiFamilyName);
                         if (c)
                             return c < 0;
                         // Width comes before weight and slant in this order, which puts the fonts
                         // of one width class side by side, as the cut into families needs.
                         c = faceOrderOfFonts(a, b);
                         if (c)
                             return c < 0;
                         return strcmp(a->afiFontName ? a->afiFontName : "",
                                       b->afiFontName ? b->afiFontName : "") < 0;
                     });
    // Index of the first font of each family; a new one starts where the family name or the width
    // class changes. Four fonts of Helvetica followed by four narrow ones give 0 and 4.
    std::vector<int> starts;
    for (size_t i = 0; i < catalogFonts.size(); i++)
        if (i == 0 || strcmp(catalogFonts[i]->afiFamilyName, catalogFonts[i - 1]->afiFamilyName) ||
            widthClassOfFont(catalogFonts[i]) != widthClassOfFont(catalogFonts[i - 1]))
            starts.push_back(static_cast<int>(i));
    int count = static_cast<int>(starts.size());
    PsFontFamily* fam =
        static_cast<PsFontFamily*>(calloc(count + installedFamiliesMost, sizeof(PsFontFamily)));
    if (!fam)
    {
        APP_LOG(count, fam);
        return -1;
    }
    // A closing entry, so that the size of the last family comes from the same subtraction: 0, 4
    // and 8 give two families of four.
    starts.push_back(static_cast<int>(catalogFonts.size()));
    for (int f = 0; f < count; f++)
    {
        psFontFamilyInit(&fam[f]);
        int from = starts[f];
        int n = starts[f + 1] - from;
        // Each family is filled from a slice of the sorted vector. The font pointers are copied
        // into the faces, so catalogFonts may grow and move later.
        if (psFontFamilyFill(&fam[f], &catalogFonts[from], n))
        {
            APP_LOG(n, from);
            return -1;
        }
    }
    // Set only after all the families are filled; a failure above leaves the catalog unbuilt, and
    // the next call starts afresh.
    catalogFamilies = fam;
    catalogFamilyCount = count;
    catalogFamilyRoom = count + installedFamiliesMost;
    psfl->psflFamilies = fam;
    psfl->psflFamilyCount = count;

    if (afmDirectory)
    {
        // The X11 names are optional, and a directory without this file is accepted. It is read
        // last because the names are stored in the faces of the families just put in psfl.
        std::string scratch = std::string(afmDirectory) + "/xfonts.dir";
        if (appFileExists(scratch.c_str()) == 0 && utilT1EntriesRead(scratch.c_str(), 0, psfl))
        {
            APP_LOG(scratch.c_str());
            return -1;
        }
    }
    return 0;
}

namespace
{
// One installed face read as the catalog reads an AFM file; NULL when it
// cannot be read or shows no text (a symbol font of its own encoding).
AfmFontInfo* readTrueTypeFace(const char* file, int index)
{
    AfmFontInfo* afi = static_cast<AfmFontInfo*>(malloc(sizeof(AfmFontInfo)));
    if (!afi)
    {
        APP_LOG(afi);
        return nullptr;
    }
    afmFontInfoInit(afi);
    TrueTypeFont ttf;
    psTtfInit(&ttf);
    int res = psTtfReadFontFile(&ttf, file, index);
    if (!res)
        res = psTtfFontInfo(&ttf, afi);
    // Runs whether the reading succeeded or not, and before the checks, so that no return can pass
    // it by.
    psTtfClean(&ttf);
    bool shows = false;
    for (int e = 0; e < ENCODINGps_COUNT; e++)
        shows = shows || afi->afiEncodings[e].pecSupported;
    // utilPsFontCatalogAddTrueTypeFamily compares and copies family names without testing for
    // null, so a face lacking one must be refused here.
    if (res || !shows || !afi->afiFamilyName || !afi->afiFontName)
    {
        APP_LOG(file, index, res);
        dropFont(afi);
        return nullptr;
    }
    return afi;
}
} // namespace

int utilPsFontCatalogAddTrueTypeFamily(PostScriptFontList* psfl, const char* const* files,
                                       const int* indexes, int count)
{
    // One line per face, such as "a.ttf#0" and then "b.ttc#2". The order counts: the same faces in
    // another order make another family.
    std::string key;
    for (int i = 0; i < count; i++)
        key += std::string(files[i]) + "#" + std::to_string(indexes[i]) + "\n";
    auto known = trueTypeFamilies.find(key);
    if (known != trueTypeFamilies.end())
        return known->second;
    // Kept between runs as the AFM fonts are: the glyphs of a face are read
    // from the kept file when it is first used.
    std::vector<UtilFileStamp> sources;
    // A 64-bit FNV-1a hash of the key, in which the overflow of the unsigned product is intended.
    // It only gives the kept file a name of fixed length; the whole key is handed to the reading
    // and writing as well.
    unsigned long long hash = 14695981039346656037ULL;
    for (int i = 0; i < count; i++)
        sources.push_back(utilFileStamp(files[i]));
    for (unsigned char c : key)
        hash = (hash ^ c) * 1099511628211ULL;
    char name[64];
    snprintf(name, sizeof name, "rtfmill-ttf-fonts-%016llx", hash);
    const std::string cacheFile = utilCacheFilePath(name);
    std::vector<AfmFontInfo*> fonts;
    // By position in files: 0 marks a face that could not be read, so that the remaining fonts can
    // still be paired with their files.
    std::vector<char> readable(count, 1);
    // The kept fonts are used only when there is one for each face asked, since they are matched
    // to the files by position.
    if (cacheFile.empty() || psAfmCacheRead(&fonts, cacheFile.c_str(), key.c_str(), sources) ||
        static_cast<int>(fonts.size()) != count)
    {
        // A kept file that failed or held another number of fonts may still have left some in the
        // vector.
        for (AfmFontInfo* afi : fonts)
            dropFont(afi);
        fonts.clear();
        for (int i = 0; i < count; i++)
            if (AfmFontInfo* afi = readTrueTypeFace(files[i], indexes[i]))
                fonts.push_back(afi);
            else
                readable[i] = 0;
        // An incomplete set is not written, as its count would make the next run refuse it anyway.
        if (!cacheFile.empty() && static_cast<int>(fonts.size()) == count)
            psAfmCacheWrite(cacheFile.c_str(), key.c_str(), sources, fonts);
    }
    // Each face read stands at its file's place (one that cannot be read is
    // left out of the family).
    for (int i = 0, f = 0; i < count && f < static_cast<int>(fonts.size()); i++)
        if (readable[i])
            trueTypeFaces[fonts[f++]] = {files[i], indexes[i]};
    int number = -1;
    // No AFM family has been loaded, so the array is made here with room for installed families
    // alone.
    if (!catalogFamilies)
    {
        catalogFamilies =
            static_cast<PsFontFamily*>(calloc(installedFamiliesMost, sizeof(PsFontFamily)));
        catalogFamilyRoom = catalogFamilies ? installedFamiliesMost : 0;
    }
    // Also false when the allocation above failed, as the count and the room are then both zero.
    bool room = catalogFamilyCount < catalogFamilyRoom;
    if (!fonts.empty() && !room)
        APP_LOG(catalogFamilyCount, catalogFamilyRoom);
    if (!fonts.empty() && room)
    {
        // The first spare entry is filled in place but not yet counted, so a failure leaves the
        // catalog's families as they were.
        PsFontFamily* aff = &catalogFamilies[catalogFamilyCount];
        psFontFamilyInit(aff);
        // The faces of one family are named by the first one's family name.
        for (AfmFontInfo* afi : fonts)
            if (afi != fonts[0] && strcmp(afi->afiFamilyName, fonts[0]->afiFamilyName))
                if (char* same = strdup(fonts[0]->afiFamilyName))
                {
                    free(afi->afiFamilyName);
                    afi->afiFamilyName = same;
                }
        // The number is the index of the entry just filled, and the count rises only on success.
        if (!psFontFamilyFill(aff, fonts.data(), static_cast<int>(fonts.size())))
            number = catalogFamilyCount++;
        else
            APP_LOG(fonts[0]->afiFamilyName);
    }
    // Without a family the fonts have no owner and are freed. They leave trueTypeFaces first: its
    // keys are addresses, and a later font at the same address would be taken for this face.
    if (number < 0)
        for (AfmFontInfo* afi : fonts)
        {
            trueTypeFaces.erase(afi);
            dropFont(afi);
        }
    else
        for (AfmFontInfo* afi : fonts)
            catalogFonts.push_back(afi);
    // The array may have been made in this call, so the caller's list is brought up to date.
    psfl->psflFamilies = catalogFamilies;
    psfl->psflFamilyCount = catalogFamilyCount;
    trueTypeFamilies[key] = number;
    return number;
}

// Looks the font up by its address, not its name. The string returned belongs to trueTypeFaces and
// must not be freed; *index is left alone when the result is NULL.
const char* psFontTrueTypeFile(const AfmFontInfo* afi, int* index)
{
    auto found = trueTypeFaces.find(afi);
    if (found == trueTypeFaces.end())
        return nullptr;
    *index = found->second.second;
    return found->second.first.c_str();
}
