/*
 * Opens fonts whose outlines are in a CID-keyed CFF table and cuts them down to the glyphs that
 * are used. psCffOpen loads the two libraries at first use and fills lib, through which the other
 * functions make their calls, so they need a face that it returned. FreeType answers questions
 * about glyphs, codes and names. psCffMakeSubset reads the font file again with HarfBuzz and then
 * has FreeType find the CIDs in the result.
 */
#include "appUtil/psCff.h"

#include "appUtil/appLog.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <hb-subset.h>
#include <hb.h>

#include <dlfcn.h>
#include <type_traits>

namespace
{
// FreeType and HarfBuzz are loaded when a document first prints with a CFF
// font: a program that converts a paste starts without them (and without
// the compression and picture libraries they bring in).
#define PS_CFF_FREETYPE_FUNCTIONS(X) \
    X(FT_Init_FreeType) \
    X(FT_Done_FreeType) \
    X(FT_New_Face) \
    X(FT_New_Memory_Face) \
    X(FT_Done_Face) \
    X(FT_Load_Sfnt_Table) \
    X(FT_Select_Charmap) \
    X(FT_Get_Char_Index) \
    X(FT_Get_Postscript_Name) \
    X(FT_Get_CID_Is_Internally_CID_Keyed) \
    X(FT_Get_CID_From_Glyph_Index)
// A call through lib needs its function in one of these two lists, which produce both the members
// and their loading.
#define PS_CFF_HARFBUZZ_FUNCTIONS(X) \
    X(hb_blob_create_from_file_or_fail) \
    X(hb_blob_destroy) \
    X(hb_blob_get_data) \
    X(hb_face_create) \
    X(hb_face_destroy) \
    X(hb_face_reference_blob) \
    X(hb_face_reference_table) \
    X(hb_set_add) \
    X(hb_map_get) \
    X(hb_subset_input_create_or_fail) \
    X(hb_subset_input_destroy) \
    X(hb_subset_input_glyph_set) \
    X(hb_subset_input_set_flags) \
    X(hb_subset_plan_create_or_fail) \
    X(hb_subset_plan_execute_or_fail) \
    X(hb_subset_plan_destroy) \
    X(hb_subset_plan_old_to_new_glyph_mapping)

struct CffLibraries
{
// decltype only takes the type from the header, so this makes no link to the library.
#define PS_CFF_MEMBER(name) decltype(&::name) name = nullptr;
    PS_CFF_FREETYPE_FUNCTIONS(PS_CFF_MEMBER)
    PS_CFF_HARFBUZZ_FUNCTIONS(PS_CFF_MEMBER)
#undef PS_CFF_MEMBER
};

// Stays NULL until every listed function has been found; no call may go through it before
// loadLibraries() has returned true.
const CffLibraries* lib = nullptr;

// Loads the libraries once; false when either cannot be loaded.
bool loadLibraries()
{
    static bool tried = false;
    static CffLibraries loaded;
    // A failure is remembered too and not tried again.
    if (tried)
        return lib != nullptr;
    tried = true;
    // By their names in the system's library folders, as the dynamic
    // linker would have found them when the program started.
    void* freetype = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
    void* harfbuzz = dlopen("libharfbuzz-subset.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!freetype || !harfbuzz)
    {
        APP_LOG(dlerror());
        return false;
    }
// A generic lambda, as the function pointers differ in type and the result of dlsym() is cast to
// the type of each.
#define PS_CFF_LOAD_FROM(from)                                                                     \
    [&](auto*& function, const char* name)                                                         \
    {                                                                                              \
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(from, name)); \
        if (!function)                                                                             \
            APP_LOG(name);                                                                         \
        return function != nullptr;                                                                \
    }
    auto fromFreetype = PS_CFF_LOAD_FROM(freetype);
    auto fromHarfbuzz = PS_CFF_LOAD_FROM(harfbuzz);
#undef PS_CFF_LOAD_FROM
    bool all = true;
// The lookup stands before && all, so it still runs after a failure and each missing function gets
// logged.
#define PS_CFF_LOAD_FREETYPE(name) all = fromFreetype(loaded.name, #name) && all;
#define PS_CFF_LOAD_HARFBUZZ(name) all = fromHarfbuzz(loaded.name, #name) && all;
    PS_CFF_FREETYPE_FUNCTIONS(PS_CFF_LOAD_FREETYPE)
    PS_CFF_HARFBUZZ_FUNCTIONS(PS_CFF_LOAD_HARFBUZZ)
#undef PS_CFF_LOAD_FREETYPE
#undef PS_CFF_LOAD_HARFBUZZ
    if (all)
        lib = &loaded;
    return all;
}
} // namespace

// Owns library and face. file and index are kept because psCffMakeSubset opens the font anew.
struct CffFace
{
    std::string file;
    int index = 0;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace
{
FT_Face openFace(FT_Library library, const char* file, int index)
{
    FT_Face face = nullptr;
    if (lib->FT_New_Face(library, file, index, &face))
        return nullptr;
    return face;
}

bool hasTable(FT_Face face, FT_ULong tag)
{
    FT_ULong length = 0;
    // With a length of 0 FreeType loads nothing and only reports the table's size; an empty table
    // counts as missing.
    return FT_IS_SFNT(face) && !lib->FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) && length > 0;
}

// The CID of each glyph of a CFF font in memory; empty when it is not
// CID-keyed.
std::vector<unsigned> cidsOfGlyphs(FT_Library library, const char* bytes, unsigned length)
{
    std::vector<unsigned> cids;
    FT_Face face = nullptr;
    // FreeType does not copy the bytes, so they must stay until FT_Done_Face.
    if (lib->FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes),
                           static_cast<FT_Long>(length), 0, &face))
        return cids;
    FT_Bool keyed = 0;
    if (!lib->FT_Get_CID_Is_Internally_CID_Keyed(face, &keyed) && keyed)
        for (FT_Long g = 0; g < face->num_glyphs; g++)
        {
            FT_UInt cid = 0;
            if (lib->FT_Get_CID_From_Glyph_Index(face, static_cast<FT_UInt>(g), &cid))
            {
                // The list is either complete or empty, so that a position in it is always a glyph
                // number.
                cids.clear();
                break;
            }
            cids.push_back(cid);
        }
    lib->FT_Done_Face(face);
    return cids;
}
} // namespace

// Returns NULL with hasCff 0 when the libraries or the font cannot be opened or the outlines are
// not CFF, and NULL with hasCff 1 when they are but the font is not CID-keyed, has no Unicode
// character map or has no glyphs. The caller ends a returned face with psCffClose.
CffFace* psCffOpen(const char* file, int index, int* hasCff)
{
    *hasCff = 0;
    if (!loadLibraries())
        return nullptr;
    auto* cf = new CffFace;
    cf->file = file;
    cf->index = index;
    if (lib->FT_Init_FreeType(&cf->library))
    {
        APP_LOG(file);
        delete cf;
        return nullptr;
    }
    cf->face = openFace(cf->library, file, index);
    if (!cf->face || !hasTable(cf->face, TTAG_CFF) || hasTable(cf->face, TTAG_glyf))
    {
        psCffClose(cf);
        return nullptr;
    }
    *hasCff = 1;
    FT_Bool keyed = 0;
    if (lib->FT_Get_CID_Is_Internally_CID_Keyed(cf->face, &keyed) || !keyed ||
        lib->FT_Select_Charmap(cf->face, FT_ENCODING_UNICODE) || cf->face->num_glyphs <= 0)
    {
        APP_LOG(file, index, keyed);
        psCffClose(cf);
        return nullptr;
    }
    return cf;
}

void psCffClose(CffFace* face)
{
    if (!face)
        return;
    // The face goes before the library it belongs to. Either may be NULL when psCffOpen gives up
    // halfway.
    if (face->face)
        lib->FT_Done_Face(face->face);
    if (face->library)
        lib->FT_Done_FreeType(face->library);
    delete face;
}

unsigned psCffGlyphCount(const CffFace* face)
{
    return static_cast<unsigned>(face->face->num_glyphs);
}

unsigned psCffGlyphOf(CffFace* face, unsigned long code)
{
    // Looks in the Unicode map that psCffOpen selected; 0 means that the font has no glyph for the
    // code.
    return lib->FT_Get_Char_Index(face->face, code);
}

std::string psCffPostScriptName(const CffFace* face)
{
    const char* name = lib->FT_Get_Postscript_Name(face->face);
    return name ? name : "";
}

int psCffMakeSubset(CffSubset* subset, const CffFace* face, const std::vector<unsigned>& glyphs)
{
    hb_blob_t* blob = lib->hb_blob_create_from_file_or_fail(face->file.c_str());
    if (!blob)
    {
        APP_LOG(face->file.c_str());
        return -1;
    }
    hb_face_t* whole = lib->hb_face_create(blob, static_cast<unsigned>(face->index));
    // The face holds its own reference to the blob.
    lib->hb_blob_destroy(blob);
    hb_subset_input_t* input = lib->hb_subset_input_create_or_fail();
    int rval = -1;
    if (input)
    {
        hb_set_t* set = lib->hb_subset_input_glyph_set(input);
        // Glyph 0 stands for missing characters and belongs in every font, whether or not the
        // caller lists it.
        lib->hb_set_add(set, 0);
        for (unsigned g : glyphs)
            lib->hb_set_add(set, g);
        // Printed glyphs need no hints, and plain outlines read quickest.
        lib->hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_DESUBROUTINIZE);
        hb_subset_plan_t* plan = lib->hb_subset_plan_create_or_fail(whole, input);
        hb_face_t* part = plan ? lib->hb_subset_plan_execute_or_fail(plan) : nullptr;
        if (part)
        {
            hb_blob_t* all = lib->hb_face_reference_blob(part);
            unsigned length = 0;
            const char* bytes = lib->hb_blob_get_data(all, &length);
            // Read from the whole subset font, while its bytes are still held by all.
            std::vector<unsigned> cids = cidsOfGlyphs(face->library, bytes, length);
            lib->hb_blob_destroy(all);
            hb_blob_t* cff = lib->hb_face_reference_table(part, HB_TAG('C', 'F', 'F', ' '));
            const char* cffBytes = lib->hb_blob_get_data(cff, &length);
            if (!cids.empty() && length > 0)
            {
                // Copied, as the bytes belong to cff. subset is written only in this branch, so a
                // failure reported by -1 leaves it alone.
                subset->bytes.assign(cffBytes, cffBytes + length);
                subset->cidOfGlyph.assign(psCffGlyphCount(face), -1);
                const hb_map_t* newOfOld = lib->hb_subset_plan_old_to_new_glyph_mapping(plan);
                for (unsigned g = 0; g < subset->cidOfGlyph.size(); g++)
                {
                    // The subset numbers its glyphs anew: if just 0, 36 and 50 are kept, they
                    // become 0, 1 and 2, and cidOfGlyph[36] is cids[1]. Glyphs left out keep -1.
                    hb_codepoint_t now = lib->hb_map_get(newOfOld, g);
                    if (now != HB_MAP_VALUE_INVALID && now < cids.size())
                        subset->cidOfGlyph[g] = static_cast<int>(cids[now]);
                }
                rval = 0;
            }
            else
                APP_LOG(face->file.c_str(), cids.size(), length);
            lib->hb_blob_destroy(cff);
            lib->hb_face_destroy(part);
        }
        else
            APP_LOG(face->file.c_str(), glyphs.size());
        if (plan)
            lib->hb_subset_plan_destroy(plan);
        lib->hb_subset_input_destroy(input);
    }
    lib->hb_face_destroy(whole);
    return rval;
}
