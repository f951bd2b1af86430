// The catalog of PostScript fonts: every AFM file of a directory, grouped into
// families whose faces are sorted by width, weight and slant.
#include "appUtil/appLog.h"
#include "appUtil/appSystem.h"
#include "appUtil/psAfmCache.h"
#include "appUtil/psFontCatalog.h"
#include "appUtil/utilMatchFont.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Process-wide: made once, never freed before the process ends.
std::vector<AfmFontInfo*>& catalogFonts = *new std::vector<AfmFontInfo*>;
PsFontFamily* catalogFamilies;
int catalogFamilyCount;

// The names are held in the rows (nothing to relocate when the program starts).
struct NameSubstitution
{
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

const char* substitution(const NameSubstitution* table, int count, const char* name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < count; i++)
        if (!strcmp(table[i].from, name))
            return table[i].to;
    return nullptr;
}

bool endsWith(const char* s, const char* tail)
{
    size_t ls = strlen(s), lt = strlen(tail);
    return ls >= lt && !strcmp(s + ls - lt, tail);
}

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
    if (!cacheFile.empty() &&
        !psAfmCacheRead(&catalogFonts, cacheFile.c_str(), afmDirectory, sources))
        return 0;
    for (const UtilFileStamp& source : sources)
        if (utilPsFontCatalogAddFile(source.path.c_str()))
        {
            APP_LOG(source.path.c_str());
            return -1;
        }
    if (!cacheFile.empty())
        psAfmCacheWrite(cacheFile.c_str(), afmDirectory, sources, catalogFonts);
    return 0;
}

int faceOrderOfFonts(const AfmFontInfo* a, const AfmFontInfo* b)
{
    PsFontFace fa, fb;
    psFontFaceInit(&fa);
    psFontFaceInit(&fb);
    psFontFaceFill(a, &fa);
    psFontFaceFill(b, &fb);
    return utilFaceOrder(&fa, &fb);
}

int widthClassOfFont(const AfmFontInfo* afi)
{
    PsFontFace f;
    psFontFaceInit(&f);
    psFontFaceFill(afi, &f);
    return f.aftWidthClass;
}
} // namespace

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
    aft->aftFlags = 0;
    if (aft->aftWeightClass > FONTweightNORMAL)
        aft->aftFlags |= FACE_FLAG_BOLD;
    if (afi->afiItalicAngle < -1.0)
        aft->aftFlags |= FACE_FLAG_ITALIC;
    if (afi->afiFullName && utilWidthClassOfName(&cls, &offset, &length, afi->afiFullName))
        aft->aftWidthClass = static_cast<unsigned char>(cls);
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
    if (aft->aftFontInfo)
        psAfmLoadGlyphs(aft->aftFontInfo);
    return aft->aftFontInfo;
}

int psFontFamilyFill(PsFontFamily* aff, AfmFontInfo** fonts, int count)
{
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
    aff->affFontFamilyName = aff->affAfmFamilyName = fonts[0]->afiFamilyName;

    PsFontFace first;
    psFontFaceInit(&first);
    psFontFaceFill(fonts[0], &first);
    aff->affWidthClass = first.aftWidthClass;
    std::string widthWord;
    int cls, offset, length;
    if (fonts[0]->afiFullName && utilWidthClassOfName(&cls, &offset, &length, fonts[0]->afiFullName))
    {
        widthWord.assign(fonts[0]->afiFullName + offset, length);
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
        if (afi->afiFontSpecific)
            aff->affFontSpecific = 1;
        char* full = afi->afiFullName;
        aft[i].aftStyleName = full;
        if (full && !strncmp(full, family, familyLen) && full[familyLen] == '-')
            full[familyLen] = ' ';
        if (full && !strncmp(full, family, familyLen) && (full[familyLen] == ' ' || !full[familyLen]))
        {
            const char* rest = full + familyLen;
            while (*rest == ' ')
                rest++;
            aft[i].aftStyleName = *rest || !afi->afiWeight ? rest : afi->afiWeight;
        }
        else
        {
            APP_LOG(afi->afiFamilyName, afi->afiFullName);
            aft[i].aftStyleName = afi->afiWeight ? afi->afiWeight : full;
        }
    }
    aff->affFaceCount = static_cast<short>(count);
    std::stable_sort(aft, aft + count,
                     [](const PsFontFace& a, const PsFontFace& b) { return utilFaceOrder(&a, &b) < 0; });

    memcpy(aff->affEncodings, aft[0].aftFontInfo->afiEncodings, sizeof aff->affEncodings);
    for (int i = 1; i < count; i++)
        for (int e = 0; e < ENCODINGps_COUNT; e++)
            if (!aft[i].aftFontInfo->afiEncodings[e].pecSupported)
                aff->affEncodings[e].pecSupported = 0;
    aff->affDefaultEncoding = aft[0].aftDefaultEncoding;

    if (!widthWord.empty())
    {
        std::string name = std::string(family) + " " + widthWord;
        if (char* copy = strdup(name.c_str()))
            aff->affFontFamilyName = copy;
    }
    return 0;
}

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
    if (family && full)
    {
        char* f = strdup(family);
        char* n = strdup(full);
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
    if (catalogFamilyCount > 0)
    {
        psfl->psflFamilies = catalogFamilies;
        psfl->psflFamilyCount = catalogFamilyCount;
        return 0;
    }
    for (AfmFontInfo* afi : catalogFonts)
        dropFont(afi);
    catalogFonts.clear();

    if (afmDirectory && addDirectory(afmDirectory))
    {
        APP_LOG(afmDirectory);
        return -1;
    }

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
                     [](const AfmFontInfo* a, const AfmFontInfo* b) {
                         int c = strcmp(a->afiFamilyName, b->afiFamilyName);
                         if (c)
                             return c < 0;
                         c = faceOrderOfFonts(a, b);
                         if (c)
                             return c < 0;
                         return strcmp(a->afiFontName ? a->afiFontName : "",
                                       b->afiFontName ? b->afiFontName : "") < 0;
                     });
    std::vector<int> starts;
    for (size_t i = 0; i < catalogFonts.size(); i++)
        if (i == 0 || strcmp(catalogFonts[i]->afiFamilyName, catalogFonts[i - 1]->afiFamilyName) ||
            widthClassOfFont(catalogFonts[i]) != widthClassOfFont(catalogFonts[i - 1]))
            starts.push_back(static_cast<int>(i));
    int count = static_cast<int>(starts.size());
    PsFontFamily* fam = static_cast<PsFontFamily*>(calloc(count, sizeof(PsFontFamily)));
    if (!fam)
    {
        APP_LOG(count, fam);
        return -1;
    }
    starts.push_back(static_cast<int>(catalogFonts.size()));
    for (int f = 0; f < count; f++)
    {
        psFontFamilyInit(&fam[f]);
        int from = starts[f];
        int n = starts[f + 1] - from;
        if (psFontFamilyFill(&fam[f], &catalogFonts[from], n))
        {
            APP_LOG(n, from);
            return -1;
        }
    }
    catalogFamilies = fam;
    catalogFamilyCount = count;
    psfl->psflFamilies = fam;
    psfl->psflFamilyCount = count;

    if (afmDirectory)
    {
        std::string scratch = std::string(afmDirectory) + "/xfonts.dir";
        if (appFileExists(scratch.c_str()) == 0 && utilT1EntriesRead(scratch.c_str(), 0, psfl))
        {
            APP_LOG(scratch.c_str());
            return -1;
        }
    }
    return 0;
}
