/*
 * Keeps a document's fonts in an array indexed by font number and groups them into families that
 * share a name once the charset suffix is stripped. Fonts enter through docFontListInsert,
 * directly or by way of docFontListFindOrAdd and docFontListMerge, which look for a matching font
 * first. Insertion copies the font, gives it a family and only then fills its slot; an unused slot
 * has font number -1. A DocFont owns its three strings. The family index holds positions in the
 * family array, so families are appended and never moved.
 */
#include "appUtil/utilDocFont.h"
#include "appUtil/appLog.h"
#include "appUtil/utilMatchFont.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

struct DocFontFamilyIndex
{
    std::unordered_map<std::string, int> byName;
};

// Must run before a setter or docFontCopy writes to the struct, because those free the strings it
// holds. Zero is a valid number and index, so -1 stands for none.
void docFontInit(DocFont* df)
{
    memset(df, 0, sizeof *df);
    df->dfDocFontNumber = -1;
    df->dfFamilyNumber = -1;
    df->dfCharset = FONTcharsetDEFAULT;
    df->dfCharsetIndex = -1;
    df->dfCodepage = -1;
    df->dfPsFamilyNumber = -1;
    for (short& f : df->dfPsFaceNumber)
        f = -1;
}

void docFontClean(DocFont* df)
{
    free(df->dfFamilyStyle);
    free(df->dfName);
    free(df->dfAltName);
    df->dfFamilyStyle = df->dfName = df->dfAltName = nullptr;
}

// Duplicates the new value before freeing the old, so a failed allocation leaves the target as it
// was and value may even be the string being replaced. A NULL value clears the target.
static int replaceString(char** target, const char* value)
{
    char* saved = nullptr;
    if (value)
    {
        saved = strdup(value);
        if (!saved)
        {
            APP_LOG(saved);
            return -1;
        }
    }
    free(*target);
    *target = saved;
    return 0;
}

int docFontSetName(DocFont* df, const char* name)
{
    return replaceString(&df->dfName, name);
}

int docFontSetAltName(DocFont* df, const char* name)
{
    return replaceString(&df->dfAltName, name);
}

const char* docFontFamilyWord(int styleInt)
{
    static const char* const words[] = {"fnil",   "froman", "fswiss", "fmodern",
                                        "fscript", "fdecor", "ftech"};
    // Styles 0 to 6 index the seven words: 1 gives froman, while 7 gives NULL, which
    // docFontSetFamilyWord turns into -1.
    if (styleInt < 0 || styleInt > 6)
    {
        APP_LOG(styleInt);
        return nullptr;
    }
    return words[styleInt];
}

int docFontSetFamilyWord(DocFont* df, int styleInt)
{
    const char* styleStr = docFontFamilyWord(styleInt);
    if (!styleStr)
    {
        APP_LOG(styleInt, styleStr);
        return -1;
    }
    return replaceString(&df->dfFamilyStyle, styleStr);
}

int docFontCopy(DocFont* to, const DocFont* from)
{
    DocFont copy = *from;
    // The struct copy still points at the source's strings. Without this reset, cleaning up after
    // a failed duplicate would free strings that belong to the source.
    copy.dfFamilyStyle = copy.dfName = copy.dfAltName = nullptr;
    if (replaceString(&copy.dfFamilyStyle, from->dfFamilyStyle) ||
        replaceString(&copy.dfName, from->dfName) ||
        replaceString(&copy.dfAltName, from->dfAltName))
    {
        docFontClean(&copy);
        return -1;
    }
    // Nothing can fail from here on, so the target gives up its old strings only now. Those of
    // copy pass to it, which is why copy is not cleaned.
    docFontClean(to);
    *to = copy;
    return 0;
}

void docFontListInit(DocFontList* dfl)
{
    memset(dfl, 0, sizeof *dfl);
}

void docFontListClean(DocFontList* dfl)
{
    for (int i = 0; i < dfl->dflFontCount; i++)
        docFontClean(&dfl->dflFonts[i]);
    free(dfl->dflFonts);
    for (int i = 0; i < dfl->dflFamilyCount; i++)
        free(dfl->dflFamilies[i].dffFamilyName);
    free(dfl->dflFamilies);
    // The index type is defined in this file alone, so its delete has to stay here.
    delete dfl->dflFamilyIndex;
    docFontListInit(dfl);
}

// An array of the list with room for at least `wanted` entries: it grows by
// half again, so a table read font by font is copied a few times in all.
// NULL when memory runs out (the array is then as it was).
static void* docFontListGrow(void* array, int* allocated, int wanted, size_t size)
{
    if (wanted <= *allocated)
        return array;
    // Adding one entry at a time gives room for 8, 20 and then 38; the fixed 8 lets growth start
    // from zero.
    int room = std::max(wanted, *allocated + *allocated / 2 + 8);
    void* fresh = realloc(array, static_cast<size_t>(room) * size);
    if (fresh)
        *allocated = room;
    return fresh;
}

// A negative charset means the font's own. The name loses the suffix of its charset before the
// search: Sans CE with charset 238 joins family Sans at index 1 of dffFontForCharset, beside plain
// Sans with charset 0 at index 0.
int docFontListAddToFamily(DocFontList* dfl, DocFont* df, int charset)
{
    if (!df->dfName)
    {
        APP_LOG(df->dfName);
        return -1;
    }
    if (charset < 0)
        charset = df->dfCharset;
    int charsetIndex = -1;
    const OfficeCharset* oc = utilCharsetIndex(&charsetIndex, charset);
    std::string family = df->dfName;
    if (oc && oc->ocOfficeFontnameSuffix)
    {
        size_t lenS = strlen(oc->ocOfficeFontnameSuffix);
        if (family.size() > lenS &&
            !family.compare(family.size() - lenS, lenS, oc->ocOfficeFontnameSuffix))
            family.resize(family.size() - lenS);
    }
    if (!dfl->dflFamilyIndex)
    {
        dfl->dflFamilyIndex = new (std::nothrow) DocFontFamilyIndex;
        if (!dfl->dflFamilyIndex)
        {
            APP_LOG(dfl->dflFamilyCount);
            return -1;
        }
    }
    std::unordered_map<std::string, int>& byName = dfl->dflFamilyIndex->byName;
    auto found = byName.find(family);
    // One past the last family stands for a name not seen before.
    int f = found == byName.end() ? dfl->dflFamilyCount : found->second;
    if (f == dfl->dflFamilyCount && f > FONT_MAX_NUMBER)
    {
        // A font's family number is as small as its own: a table that names
        // more families than that leaves the later ones without.
        APP_LOG(f);
        df->dfFamilyNumber = -1;
        return 0;
    }
    if (f == dfl->dflFamilyCount)
    {
        DocFontFamily* dff = static_cast<DocFontFamily*>(docFontListGrow(
            dfl->dflFamilies, &dfl->dflFamiliesAllocated, f + 1, sizeof(DocFontFamily)));
        if (!dff)
        {
            APP_LOG(dfl->dflFamilyCount, dff);
            return -1;
        }
        // Stored at once, since realloc may have released the old array. A failure below still
        // leaves a valid list, as the new entry is not counted yet.
        dfl->dflFamilies = dff;
        dff[f].dffFamilyName = strdup(family.c_str());
        if (!dff[f].dffFamilyName)
        {
            APP_LOG(dfl->dflFamilyCount);
            return -1;
        }
        for (int& n : dff[f].dffFontForCharset)
            n = -1;
        try
        {
            byName.emplace(family, f);
        }
        catch (const std::bad_alloc&)
        {
            APP_LOG(dfl->dflFamilyCount);
            free(dff[f].dffFamilyName);
            return -1;
        }
        // Counted last, when name, table and index entry all exist, so docFontListClean never
        // meets a half-made family.
        dfl->dflFamilyCount++;
    }
    df->dfFamilyNumber = static_cast<short>(f);
    if (charset != FONTcharsetDEFAULT)
    {
        df->dfCharsetIndex = static_cast<short>(charsetIndex);
        // An unknown charset has index -1, which must not reach the array. Of two fonts with the
        // same family and charset, the later one takes the place.
        if (charsetIndex >= 0)
            dfl->dflFamilies[f].dffFontForCharset[charsetIndex] = df->dfDocFontNumber;
    }
    return 0;
}

// Stores a copy of df under number n, or under the lowest unused number when n is -1. A font
// already there is replaced and the clash logged. The returned pointer holds until a later
// insertion has to grow the array.
DocFont* docFontListInsert(DocFontList* dfl, int n, const DocFont* df)
{
    if (n > FONT_MAX_NUMBER || n < -1)
    {
        APP_LOG(n);
        return nullptr;
    }
    if (n < 0)
    {
        n = 0;
        while (n < dfl->dflFontCount && dfl->dflFonts[n].dfDocFontNumber >= 0)
            n++;
        if (n > FONT_MAX_NUMBER)
        {
            APP_LOG(n);
            return nullptr;
        }
    }
    else if (n < dfl->dflFontCount && dfl->dflFonts[n].dfDocFontNumber >= 0)
        APP_LOG(n, dfl->dflFonts[n].dfDocFontNumber);

    // Number 5 in a list of 2 makes the count 6; slots 2 to 4 are initialised as unused, so
    // searches pass over them.
    int count = dfl->dflFontCount > n + 1 ? dfl->dflFontCount : n + 1;
    if (count > dfl->dflFontCount)
    {
        DocFont* fresh = static_cast<DocFont*>(
            docFontListGrow(dfl->dflFonts, &dfl->dflFontsAllocated, count, sizeof(DocFont)));
        if (!fresh)
        {
            APP_LOG(dfl->dflFontCount, fresh);
            return nullptr;
        }
        dfl->dflFonts = fresh;
        for (int i = dfl->dflFontCount; i < count; i++)
            docFontInit(&fresh[i]);
        dfl->dflFontCount = count;
    }
    DocFont dfNew;
    docFontInit(&dfNew);
    if (docFontCopy(&dfNew, df))
        return nullptr;
    // Has to be set before the font joins its family, which records this number for the charset.
    dfNew.dfDocFontNumber = static_cast<short>(n);
    if (dfNew.dfName && docFontListAddToFamily(dfl, &dfNew, dfNew.dfCharset))
    {
        APP_LOG(dfNew.dfName);
        docFontClean(&dfNew);
        return nullptr;
    }
    // The old font goes only after every step that can fail. The strings of dfNew then belong to
    // the slot.
    docFontClean(&dfl->dflFonts[n]);
    dfl->dflFonts[n] = dfNew;
    return &dfl->dflFonts[n];
}

static int docFontListFind(const DocFontList* dfl, const char* name, int charset, bool anyCharset)
{
    for (int i = 0; i < dfl->dflFontCount; i++)
    {
        const DocFont* df = &dfl->dflFonts[i];
        if (df->dfDocFontNumber < 0 || !df->dfName || strcmp(df->dfName, name))
            continue;
        if (anyCharset || df->dfCharset == charset)
            return i;
    }
    return -1;
}

int docFontListFindOrAdd(DocFontList* dfl, const char* name, int charset)
{
    std::string searched = name;
    // With charset 238, Sans is searched and stored as Sans CE; a name that already ends that way
    // is left alone.
    if (charset != FONTcharsetDEFAULT)
    {
        const OfficeCharset* oc = utilCharsetIndex(nullptr, charset);
        if (oc && oc->ocOfficeFontnameSuffix)
        {
            size_t lenS = strlen(oc->ocOfficeFontnameSuffix);
            if (searched.size() <= lenS ||
                searched.compare(searched.size() - lenS, lenS, oc->ocOfficeFontnameSuffix))
                searched += oc->ocOfficeFontnameSuffix;
        }
    }
    int n = docFontListFind(dfl, searched.c_str(), charset, false);
    // Without a definite charset, a font of this name in whichever charset will do, but one marked
    // default is preferred.
    if (n < 0 && charset == FONTcharsetDEFAULT)
        n = docFontListFind(dfl, searched.c_str(), charset, true);
    if (n >= 0)
        return n;
    DocFont df;
    docFontInit(&df);
    df.dfCharset = static_cast<short>(charset);
    if (docFontSetName(&df, searched.c_str()) ||
        docFontSetFamilyWord(&df, utilFontFamilyOfName(searched.c_str())))
    {
        docFontClean(&df);
        return -1;
    }
    DocFont* stored = docFontListInsert(dfl, -1, &df);
    docFontClean(&df);
    return stored ? stored->dfDocFontNumber : -1;
}

// Gives the number under which this list holds the font. Equal name and charset are enough for
// reuse, whatever the other fields say; otherwise a copy gets the lowest unused number. A nameless
// font is never matched, so each call adds another.
int docFontListMerge(DocFontList* dfl, const DocFont* df)
{
    if (df->dfName)
    {
        int n = docFontListFind(dfl, df->dfName, df->dfCharset, false);
        if (n >= 0)
            return n;
    }
    DocFont* dfTo = docFontListInsert(dfl, -1, df);
    if (!dfTo)
    {
        APP_LOG(dfTo);
        return -1;
    }
    return dfTo->dfDocFontNumber;
}
