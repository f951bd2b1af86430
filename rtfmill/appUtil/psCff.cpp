#include "appUtil/psCff.h"

#include "appUtil/appLog.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <hb-subset.h>
#include <hb.h>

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
    if (FT_New_Face(library, file, index, &face))
        return nullptr;
    return face;
}

bool hasTable(FT_Face face, FT_ULong tag)
{
    FT_ULong length = 0;
    return FT_IS_SFNT(face) && !FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) && length > 0;
}

// The CID of each glyph of a CFF font in memory; empty when it is not
// CID-keyed.
std::vector<unsigned> cidsOfGlyphs(FT_Library library, const char* bytes, unsigned length)
{
    std::vector<unsigned> cids;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes),
                           static_cast<FT_Long>(length), 0, &face))
        return cids;
    FT_Bool keyed = 0;
    if (!FT_Get_CID_Is_Internally_CID_Keyed(face, &keyed) && keyed)
        for (FT_Long g = 0; g < face->num_glyphs; g++)
        {
            FT_UInt cid = 0;
            if (FT_Get_CID_From_Glyph_Index(face, static_cast<FT_UInt>(g), &cid))
            {
                cids.clear();
                break;
            }
            cids.push_back(cid);
        }
    FT_Done_Face(face);
    return cids;
}
} // namespace

CffFace* psCffOpen(const char* file, int index, int* hasCff)
{
    *hasCff = 0;
    auto* cf = new CffFace;
    cf->file = file;
    cf->index = index;
    if (FT_Init_FreeType(&cf->library))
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
    if (FT_Get_CID_Is_Internally_CID_Keyed(cf->face, &keyed) || !keyed ||
        FT_Select_Charmap(cf->face, FT_ENCODING_UNICODE) || cf->face->num_glyphs <= 0)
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
    if (face->face)
        FT_Done_Face(face->face);
    if (face->library)
        FT_Done_FreeType(face->library);
    delete face;
}

unsigned psCffGlyphCount(const CffFace* face)
{
    return static_cast<unsigned>(face->face->num_glyphs);
}

unsigned psCffGlyphOf(CffFace* face, unsigned long code)
{
    return FT_Get_Char_Index(face->face, code);
}

std::string psCffPostScriptName(const CffFace* face)
{
    const char* name = FT_Get_Postscript_Name(face->face);
    return name ? name : "";
}

int psCffMakeSubset(CffSubset* subset, const CffFace* face, const std::vector<unsigned>& glyphs)
{
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(face->file.c_str());
    if (!blob)
    {
        APP_LOG(face->file.c_str());
        return -1;
    }
    hb_face_t* whole = hb_face_create(blob, static_cast<unsigned>(face->index));
    hb_blob_destroy(blob);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    int rval = -1;
    if (input)
    {
        hb_set_t* set = hb_subset_input_glyph_set(input);
        hb_set_add(set, 0);
        for (unsigned g : glyphs)
            hb_set_add(set, g);
        // Printed glyphs need no hints, and plain outlines read quickest.
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_DESUBROUTINIZE);
        hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(whole, input);
        hb_face_t* part = plan ? hb_subset_plan_execute_or_fail(plan) : nullptr;
        if (part)
        {
            hb_blob_t* all = hb_face_reference_blob(part);
            unsigned length = 0;
            const char* bytes = hb_blob_get_data(all, &length);
            std::vector<unsigned> cids = cidsOfGlyphs(face->library, bytes, length);
            hb_blob_destroy(all);
            hb_blob_t* cff = hb_face_reference_table(part, HB_TAG('C', 'F', 'F', ' '));
            const char* cffBytes = hb_blob_get_data(cff, &length);
            if (!cids.empty() && length > 0)
            {
                subset->bytes.assign(cffBytes, cffBytes + length);
                subset->cidOfGlyph.assign(psCffGlyphCount(face), -1);
                const hb_map_t* newOfOld = hb_subset_plan_old_to_new_glyph_mapping(plan);
                for (unsigned g = 0; g < subset->cidOfGlyph.size(); g++)
                {
                    hb_codepoint_t now = hb_map_get(newOfOld, g);
                    if (now != HB_MAP_VALUE_INVALID && now < cids.size())
                        subset->cidOfGlyph[g] = static_cast<int>(cids[now]);
                }
                rval = 0;
            }
            else
                APP_LOG(face->file.c_str(), cids.size(), length);
            hb_blob_destroy(cff);
            hb_face_destroy(part);
        }
        else
            APP_LOG(face->file.c_str(), glyphs.size());
        if (plan)
            hb_subset_plan_destroy(plan);
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(whole);
    return rval;
}
