#include "docLayout/docLayoutFontconfigFaces.h"

#include "docLayout/docLayoutFontconfig.h"

#include "appUtil/appLog.h"
#include "appUtil/psFontCatalog.h"
#include "appUtil/utilMatchFont.h"
#include "appUtil/utilPsCid.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
// The families fontconfig lists for a pattern after its substitutions.
std::vector<std::string> substitutedFamilies(const DocFontconfig* fc, FcPattern* pat)
{
    std::vector<std::string> families;
    FcChar8* family = nullptr;
    for (int i = 0; fc->FcPatternGetString(pat, FC_FAMILY, i, &family) == FcResultMatch; i++)
        families.push_back(reinterpret_cast<const char*>(family));
    return families;
}

// Every family that stands in for a generic one: what fontconfig adds to
// a name for the kind of font it is, whatever the name.
const std::set<std::string>& genericFamilies(const DocFontconfig* fc)
{
    static std::set<std::string>* generic;
    if (generic)
        return *generic;
    generic = new std::set<std::string>;
    for (const char* kind : {"serif", "sans-serif", "monospace", "cursive", "fantasy"})
    {
        FcPattern* pat = fc->FcPatternCreate();
        if (!pat)
            continue;
        fc->FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(kind));
        fc->FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        fc->FcDefaultSubstitute(pat);
        for (const std::string& family : substitutedFamilies(fc, pat))
            generic->insert(family);
        fc->FcPatternDestroy(pat);
    }
    return *generic;
}

bool sameName(const std::string& a, const std::string& b)
{
    return !strcasecmp(a.c_str(), b.c_str());
}

// Whether a font fontconfig found is for Chinese, Japanese or Korean.
bool isCjkFont(const DocFontconfig* fc, FcPattern* font)
{
    FcLangSet* langs = nullptr;
    if (fc->FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch)
        return false;
    for (const char* lang : {"zh-cn", "zh-tw", "ja", "ko"})
        if (fc->FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang)) !=
            FcLangDifferentLang)
            return true;
    return false;
}

// The face fontconfig matches to the name in one style, when it is of the
// named family or of a family fontconfig binds to the name before the
// families of its kind (the ones made to its measures), has TrueType
// outlines and is no CJK font. Its family goes to *family.
bool matchFace(const DocFontconfig* fc, const char* name, int flags, DocFontChoice* choice,
               std::string* family)
{
    FcPattern* pat = fc->FcPatternCreate();
    if (!pat)
        return false;
    fc->FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    fc->FcPatternAddInteger(pat, FC_WEIGHT,
                            flags & FACE_FLAG_BOLD ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc->FcPatternAddInteger(pat, FC_SLANT,
                            flags & FACE_FLAG_ITALIC ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    fc->FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    fc->FcDefaultSubstitute(pat);
    std::vector<std::string> wanted{name};
    const std::set<std::string>& generic = genericFamilies(fc);
    for (const std::string& f : substitutedFamilies(fc, pat))
    {
        if (sameName(f, name))
            continue;
        if (generic.count(f))
            break;
        wanted.push_back(f);
    }
    FcResult result;
    FcPattern* font = fc->FcFontMatch(nullptr, pat, &result);
    fc->FcPatternDestroy(pat);
    if (!font)
        return false;
    bool found = false;
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    if (fc->FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch &&
        fc->FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
        !strcmp(reinterpret_cast<const char*>(format), "TrueType"))
    {
        bool cjk = isCjkFont(fc, font);
        FcChar8* own = nullptr;
        for (int i = 0;
             !cjk && !found && fc->FcPatternGetString(font, FC_FAMILY, i, &own) == FcResultMatch;
             i++)
            for (const std::string& w : wanted)
                if (sameName(w, reinterpret_cast<const char*>(own)))
                {
                    found = true;
                    break;
                }
        if (found)
        {
            int index = 0;
            if (fc->FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch)
                index = 0;
            *choice = {reinterpret_cast<const char*>(file), index, flags};
            fc->FcPatternGetString(font, FC_FAMILY, 0, &own);
            *family = reinterpret_cast<const char*>(own);
        }
    }
    fc->FcPatternDestroy(font);
    return found;
}

void askInstalledFaces(DocFontAnswer* answer, const char* name)
{
    const DocFontconfig* fc = docFontconfig();
    if (!fc)
        return;
    std::string regularFamily;
    for (int flags = 0; flags < 4; flags++)
    {
        DocFontChoice choice;
        std::string family;
        if (!matchFace(fc, name, flags, &choice, &family))
        {
            if (flags == 0)
                return;
            continue;
        }
        if (flags == 0)
            regularFamily = family;
        // A style the family lacks: fontconfig answers with another face
        // of it, or with another family.
        bool again = false;
        for (const DocFontChoice& c : *answer)
            again = again || (c.file == choice.file && c.index == choice.index);
        if (!again && family == regularFamily)
            answer->push_back(choice);
    }
}

// The regular (or the bold) face of the CJK family of that name (not one
// fontconfig puts in its place), when it has TrueType or CFF outlines.
void askCjkFaceOfWeight(DocFontAnswer* answer, const char* name, bool bold)
{
    const DocFontconfig* fc = docFontconfig();
    FcPattern* pat = fc ? fc->FcPatternCreate() : nullptr;
    if (!pat)
        return;
    fc->FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    if (bold)
        fc->FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_BOLD);
    fc->FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    fc->FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* font = fc->FcFontMatch(nullptr, pat, &result);
    fc->FcPatternDestroy(pat);
    if (!font)
        return;
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    FcChar8* family = nullptr;
    bool named = false;
    for (int i = 0; fc->FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; i++)
        named = named || sameName(reinterpret_cast<const char*>(family), name);
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    if (fc->FcPatternGetInteger(font, FC_WEIGHT, 0, &weight) != FcResultMatch)
        weight = FC_WEIGHT_REGULAR;
    // A family without a bold face has none to give: its bold is emboldened.
    if (bold && weight < FC_WEIGHT_BOLD)
        named = false;
    if (named && isCjkFont(fc, font) &&
        fc->FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch &&
        fc->FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
        (!strcmp(reinterpret_cast<const char*>(format), "TrueType") ||
         !strcmp(reinterpret_cast<const char*>(format), "CFF")))
    {
        if (fc->FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        answer->push_back({reinterpret_cast<const char*>(file), index, 0});
    }
    fc->FcPatternDestroy(font);
}

void askCjkFace(DocFontAnswer* answer, const char* name)
{
    askCjkFaceOfWeight(answer, name, false);
}

void askCjkBoldFace(DocFontAnswer* answer, const char* name)
{
    askCjkFaceOfWeight(answer, name, true);
}

// The answer about a font name: fontconfig is asked while the run's
// questions last. Each name never seen costs fontconfig a search of every
// font; a document that names thousands must not cost thousands.
DocFontAnswer answerAboutName(const std::string& question, const char* name,
                              void (*ask)(DocFontAnswer*, const char*))
{
    static int asked = 0;
    if (asked >= DOC_FONTCONFIG_MOST_NAMES_ASKED && !docFontconfigKnows(question))
    {
        if (asked++ == DOC_FONTCONFIG_MOST_NAMES_ASKED)
            APP_LOG(name, DOC_FONTCONFIG_MOST_NAMES_ASKED);
        return {};
    }
    return docFontconfigAnswer(question,
                               [&](DocFontAnswer* answer)
                               {
                                   asked++;
                                   ask(answer, name);
                               });
}
} // namespace

DocFontAnswer docLayoutInstalledFaces(const char* name)
{
    if (!name || !*name)
        return {};
    return answerAboutName("faces " + std::string(name), name, askInstalledFaces);
}

const DocFontChoice* docLayoutInstalledCjkFace(const char* name, bool bold)
{
    // Kept by name for the run: the printer holds on to the file's name.
    static std::map<std::string, DocFontAnswer> found[2];
    if (!name || !*name)
        return nullptr;
    auto& kept = found[bold ? 1 : 0];
    auto at = kept.find(name);
    if (at == kept.end())
        at = kept.emplace(name, bold ? answerAboutName("cjkboldface " + std::string(name), name,
                                                       askCjkBoldFace)
                                     : answerAboutName("cjkface " + std::string(name), name,
                                                       askCjkFace))
                 .first;
    return at->second.empty() ? nullptr : &at->second.front();
}

namespace
{
// The PostScript base fonts (Times, Helvetica, Symbol ...) print with the
// catalog's faces, whatever fontconfig finds for their names.
bool catalogHasFamily(const PostScriptFontList* psfl, const char* name)
{
    for (int f = 0; f < psfl->psflFamilyCount; f++)
    {
        const PsFontFamily* aff = &psfl->psflFamilies[f];
        int index;
        if (aff->affFontFamilyName && !strcasecmp(aff->affFontFamilyName, name) &&
            aff->affFaceCount > 0 && !psFontTrueTypeFile(aff->affFaces[0].aftFontInfo, &index))
            return true;
    }
    return false;
}
} // namespace

void docLayoutBindInstalledFonts(DocFontList* dfl, PostScriptFontList* psfl)
{
    // The answers found for the document's fonts are written once.
    DocFontAnswersBatch batch;
    for (int i = 0; i < dfl->dflFontCount; i++)
    {
        DocFont* df = &dfl->dflFonts[i];
        if (!df->dfName || df->dfDocFontNumber < 0 || df->dfPsFamilyNumber >= 0 ||
            psCidFaceWantsCid(df->dfName, df->dfCharset) || catalogHasFamily(psfl, df->dfName))
            continue;
        for (const char* name : {df->dfName, df->dfAltName})
        {
            DocFontAnswer faces = docLayoutInstalledFaces(name);
            if (faces.empty())
                continue;
            std::vector<const char*> files;
            std::vector<int> indexes;
            for (const DocFontChoice& c : faces)
            {
                files.push_back(c.file.c_str());
                indexes.push_back(c.index);
            }
            int family = utilPsFontCatalogAddTrueTypeFamily(psfl, files.data(), indexes.data(),
                                                            static_cast<int>(files.size()));
            if (family >= 0 && !utilBindFontToPsFamilyNumber(df, dfl, psfl, family))
                break;
        }
    }
}
