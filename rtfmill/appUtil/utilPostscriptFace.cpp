// The PostScript faces a document or a picture uses: how the document refers
// to each, which encodings it needs, the font comments, the re-encoded font
// definitions and the embedded font files.
#include "appUtil/appLog.h"
#include "appUtil/appSystem.h"
#include "appUtil/psFontCatalog.h"
#include "appUtil/psTtf.h"
#include "appUtil/sioFileio.h"
#include "appUtil/sioFilters.h"
#include "appUtil/utilPs.h"
#include "appUtil/utilTree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Longest absolute font file name taken from the font map.
const int FONT_FILE_NAME_MAX = 1000;

// Called for each value when psFaceListClean frees the tree. psfFontInfo is left alone:
// psAddFaceUse only stores the caller's pointer.
void freeFace(const char*, void* value, void*)
{
    PostScriptFace* psf = static_cast<PostScriptFace*>(value);
    free(psf->psfReferences);
    free(psf->psfFontFileName);
    free(psf->psfGlyphsShown);
    free(psf);
}

// Builds the name under which the document selects a font: prefix "f", font 3, bold and slanted
// gives "f3bi". Longer results are cut to 27 characters, and the array size of 28 is what
// psAddFaceUse copies into frKey.
void makeKey(char key[28], const char* prefix, const TextAttribute* ta)
{
    snprintf(key, 28, "%s%d%s%s", prefix, static_cast<int>(ta->taFontNumber),
             ta->taFontIsBold ? "b" : "", ta->taFontIsSlanted ? "i" : "");
}

// Bit 0 is bold and bit 1 is slanted, so a bold slanted font gives 3.
int flagsOf(const TextAttribute* ta)
{
    return (ta->taFontIsBold ? 1 : 0) | (ta->taFontIsSlanted ? 2 : 0);
}

// "-x<k>" when the face shows some glyphs of the encoding only under names
// of its own, else "".
void privateSuffix(char suffix[16], const PostScriptFace* psf, int encoding, int faceNumber)
{
    // An encoding outside the table, such as -1, gives the empty suffix. Within one psDefineFonts
    // run the same face number must be passed each time, because the suffix becomes part of the
    // font name: face 3 gives "-x3".
    suffix[0] = '\0';
    if (encoding >= 0 && encoding < ENCODINGps_COUNT &&
        psf->psfFontInfo->afiEncodings[encoding].pecPrivateNames)
        snprintf(suffix, 16, "-x%d", faceNumber);
}

// printf halves the percent signs, so eight in the format come out as four, and PostScript reads
// the lines as comments.
void writeFaceBanner(SioOutputStream* sos, const PostScriptFace* psf, const char* arrow,
                     const char* second)
{
    const AfmFontInfo* afi = psf->psfFontInfo;
    sioOutputPrintf(sos, "\n%%%%%%%%\n");
    sioOutputPrintf(sos, "%%%%%%%%    %s\n",
                    afi->afiFullName ? afi->afiFullName : afi->afiFontName);
    sioOutputPrintf(sos, "%%%%%%%% %s %s\n", arrow, second);
    sioOutputPrintf(sos, "%%%%%%%%\n");
}

// The private vector of a face whose glyph names differ from the encoding's.
void definePrivateVector(SioOutputStream* sos, const PostScriptFace* psf, int encoding,
                         const char* vectorName, const char* suffix)
{
    const AfmFontInfo* afi = psf->psfFontInfo;
    const char* const* names = psEncodingGlyphNames(encoding);
    // Starts from a copy of the shared vector and overrides only the codes where the face's own
    // glyph name differs. The shared vector must already be in the output. The PostScript copy
    // operator leaves the new array on the stack, where the "dup ... put" lines find it.
    sioOutputPrintf(sos, "/%s%s 256 array def\n", vectorName, suffix);
    sioOutputPrintf(sos, "%s %s%s copy\n", vectorName, vectorName, suffix);
    for (int j = 0; j < 256; j++)
    {
        if (!names || !names[j])
            continue;
        int glyphno = afi->afiEncodings[encoding].pecCodeToGlyph[j];
        if (glyphno < 0)
            continue;
        // A glyph number beyond the metrics has no name to look up; the code then keeps the name
        // from the shared vector.
        if (glyphno >= afi->afiMetricCount)
        {
            APP_LOG(glyphno, afi->afiMetricCount);
            continue;
        }
        const char* own = afi->afiMetrics[glyphno].acmN;
        if (own && strcmp(own, names[j]))
            sioOutputPrintf(sos, "  dup %d /%s put\n", j, own);
    }
    sioOutputPutString("readonly\n", sos);
}

// Writes one document comment with a line for each face that take accepts. The first gets
// "%%keyword: name" and later ones the continuation form "%%+ name". When no face is accepted
// nothing is written, not even the keyword.
void listFaces(SioOutputStream* sos, const PostScriptTypefaceList* pstl, const char* keyword,
               int (*take)(const PostScriptFace*))
{
    int count = 0;
    const char* name = nullptr;
    for (void* v = utilTreeFirst(pstl->pstlFaceTree, &name); v;
         v = utilTreeNext(pstl->pstlFaceTree, &name))
    {
        const PostScriptFace* psf = static_cast<const PostScriptFace*>(v);
        if (!take(psf))
            continue;
        if (count++ == 0)
            sioOutputPrintf(sos, "%%%%%s: %s\n", keyword, name);
        else
            sioOutputPrintf(sos, "%%%%+ %s\n", name);
    }
}

// An installed TrueType face is always embedded (no printer has it); the
// other faces are looked for in the font directory when there is one.
void resolveFace(PostScriptFace* psf, const char* fontDirectory)
{
    // The decision is made once and kept in psfEmbed, so the font comments and the later embedding
    // agree about a face.
    if (psf->psfEmbed != PSembedUNRESOLVED)
        return;
    int index = 0;
    if (const char* file = psFontTrueTypeFile(psf->psfFontInfo, &index))
    {
        char* copy = strdup(file);
        if (!copy)
        {
            APP_LOG(file);
            // Settles the face as not embedded, so that a later call does not try again and
            // contradict comments already written.
            psf->psfEmbed = PSembedNONE;
            return;
        }
        free(psf->psfFontFileName);
        psf->psfFontFileName = copy;
        psf->psfFileNameLength = static_cast<int>(strlen(copy));
        psf->psfFontIndex = index;
        psf->psfEmbed = PSembedTTF_SUBSET;
    }
    else if (fontDirectory)
        psResolveFontFile(psf, fontDirectory);
}

// The glyphs of an installed face that the document can show: those of the
// encodings it is used in, the f-ligatures that text is set with, and those
// shown by name.
std::vector<unsigned> glyphsOfFace(const PostScriptFace* psf)
{
    const AfmFontInfo* afi = psf->psfFontInfo;
    // One mark per glyph, so a glyph reached by several routes is listed once and the result comes
    // out in ascending order. At least one slot is made, which keeps glyph 0 in the list even for
    // a face without metrics.
    std::vector<char> in(static_cast<size_t>(std::max(afi->afiMetricCount, 1)), 0);
    auto add = [&in](int g)
    {
        if (g >= 0 && g < static_cast<int>(in.size()))
            in[g] = 1;
    };
    // Glyph 0 is the .notdef glyph of a TrueType font, which is shown for characters the font
    // lacks.
    add(0);
    for (int e = 0; e < ENCODINGps_COUNT; e++)
        if (psf->psfEncodingUsed[e])
            for (int c = 0; c < 256; c++)
                add(afi->afiEncodings[e].pecCodeToGlyph[c]);
    // A reference whose encoding is not in the table selects the font under its plain name, with
    // the font's own encoding, so the glyphs of the face's own code map are needed too.
    for (int i = 0; i < psf->psfReferenceCount; i++)
        if (psf->psfReferences[i].frEncoding < 0 ||
            psf->psfReferences[i].frEncoding >= ENCODINGps_COUNT)
            for (int c = 0; c < 256; c++)
                add(afi->afiCodeMap[c]);
    // Ligatures are set by glyph name and need not occur in any encoding. One the face lacks gives
    // a negative number, which add ignores.
    for (const char* ligature : {"ff", "fi", "fl", "ffi", "ffl"})
        add(psFontFindGlyph(afi, ligature));
    for (int g = 0; psf->psfGlyphsShown && g < afi->afiMetricCount; g++)
        if (psf->psfGlyphsShown[g])
            add(g);
    std::vector<unsigned> glyphs;
    for (size_t g = 0; g < in.size(); g++)
        if (in[g])
            glyphs.push_back(static_cast<unsigned>(g));
    return glyphs;
}

int copyFile(SioOutputStream* sos, SioInputStream* sis)
{
    // Starting with a newline means that an empty file gets no extra line.
    int last = '\n';
    int c;
    while ((c = sioInputGetCharacter(sis)) != EOF)
    {
        sioOutputPutCharacter(c, sos);
        last = c;
    }
    // Ends the last line when the font file does not, so that the %%EndFont comment starts on a
    // line of its own.
    if (last != '\n' && last != '\r')
        sioOutputPutCharacter('\n', sos);
    // The end of the input and a read error both end the loop; only sisError tells them apart.
    return sis->sisError ? -1 : 0;
}
} // namespace

void psFaceListInit(PostScriptTypefaceList* pstl)
{
    pstl->pstlFaceTree = nullptr;
    for (int& used : pstl->pstlEncodingUsed)
        used = 0;
    pstl->pstlFontDirectory = nullptr;
}

// Frees the faces only. The encoding flags and the font directory keep their values, and the
// directory string is not freed here; psFaceListInit resets both.
void psFaceListClean(PostScriptTypefaceList* pstl)
{
    if (pstl->pstlFaceTree)
        utilTreeFree(pstl->pstlFaceTree, freeFace, nullptr);
    pstl->pstlFaceTree = nullptr;
}

// Records that text in ta's font is shown with the face afi. Faces are kept by PostScript name, so
// several document fonts can share one face, each with its own reference. The encoding flags set
// here decide which vectors and re-encoded fonts psDefineFonts writes. Returns -1 when memory runs
// out or the face cannot be stored.
int psAddFaceUse(PostScriptTypefaceList* pstl, int encoding, const AfmFontInfo* afi,
                 const TextAttribute* ta, const char* prefix, int used)
{
    if (!pstl->pstlFaceTree)
    {
        pstl->pstlFaceTree = utilTreeMake(1);
        if (!pstl->pstlFaceTree)
        {
            APP_LOG(pstl->pstlFaceTree, 0);
            return -1;
        }
    }
    PostScriptFace* psf =
        static_cast<PostScriptFace*>(utilTreeGet(pstl->pstlFaceTree, nullptr, afi->afiFontName));
    if (!psf)
    {
        psf = static_cast<PostScriptFace*>(calloc(1, sizeof(PostScriptFace)));
        if (!psf)
        {
            APP_LOG(psf, 0);
            return -1;
        }
        psf->psfFontInfo = afi;
        // The tree owns the face only once the store has succeeded; until then it must be freed
        // here.
        if (utilTreeStore(pstl->pstlFaceTree, nullptr, nullptr, afi->afiFontName, psf))
        {
            APP_LOG(afi->afiFontName);
            free(psf);
            return -1;
        }
    }

    char key[28];
    makeKey(key, prefix, ta);
    int flags = flagsOf(ta);
    FaceReference* fr = nullptr;
    for (int i = 0; i < psf->psfReferenceCount; i++)
    {
        FaceReference* f = &psf->psfReferences[i];
        // The key includes the prefix, so the same font used under two prefixes gets two
        // references and two selecting procedures.
        if (f->frFontNumber == ta->taFontNumber && f->frFlags == flags && !strcmp(f->frKey, key))
        {
            fr = f;
            break;
        }
    }
    if (!fr)
    {
        FaceReference* grown = static_cast<FaceReference*>(
            realloc(psf->psfReferences, (psf->psfReferenceCount + 1) * sizeof(FaceReference)));
        if (!grown)
        {
            APP_LOG(psf->psfReferenceCount, fr);
            return -1;
        }
        // Growing may move the array, so fr is taken from the new block. If realloc fails, the
        // face keeps its old array and count.
        psf->psfReferences = grown;
        fr = &grown[psf->psfReferenceCount++];
        fr->frFontNumber = ta->taFontNumber;
        fr->frFlags = flags;
        memcpy(fr->frKey, key, sizeof key);
        fr->frEncoding = encoding;
        fr->frUsed = used;
    }
    // A key is defined as one procedure and can select one encoding only. The reference keeps its
    // first encoding, and a different one is logged.
    if (fr->frEncoding != encoding)
        APP_LOG(fr->frEncoding, encoding);
    // Use only accumulates: a later call with used 0 does not clear it. psfDefine lets
    // psDefineFonts write the face even when it is not asked for all.
    if (used)
    {
        fr->frUsed = used;
        psf->psfDefine = used;
    }
    // The face flag and the list flag are set together, so a re-encoded font never refers to a
    // vector that psDefineFonts has not written.
    if (encoding >= 0 && encoding < ENCODINGps_COUNT)
    {
        psf->psfEncodingUsed[encoding] = 1;
        pstl->pstlEncodingUsed[encoding] = 1;
    }
    return 0;
}

// Marks a glyph that is shown by name, so that glyphsOfFace keeps it in the embedded subset. The
// face must already have been added with psAddFaceUse; an unknown face or a glyph outside the
// metrics is logged and gives -1.
int psNoteGlyphShown(PostScriptTypefaceList* pstl, const AfmFontInfo* afi, int glyph)
{
    PostScriptFace* psf = pstl->pstlFaceTree ? static_cast<PostScriptFace*>(utilTreeGet(
                                                   pstl->pstlFaceTree, nullptr, afi->afiFontName))
                                             : nullptr;
    if (!psf || glyph < 0 || glyph >= afi->afiMetricCount)
    {
        APP_LOG(afi->afiFontName, glyph);
        return -1;
    }
    if (!psf->psfGlyphsShown)
    {
        // One byte per glyph, made at the first glyph shown by name. Until then the pointer is
        // null, which glyphsOfFace reads as no such glyphs.
        psf->psfGlyphsShown = static_cast<unsigned char*>(calloc(afi->afiMetricCount, 1));
        if (!psf->psfGlyphsShown)
        {
            APP_LOG(afi->afiMetricCount, psf->psfGlyphsShown);
            return -1;
        }
    }
    psf->psfGlyphsShown[glyph] = 1;
    return 0;
}

void psResolveFontFile(PostScriptFace* psf, const char* fontDirectory)
{
    const char* mapped = utilFontmapFile(psf->psfFontInfo->afiFontName);
    if (!mapped)
    {
        psf->psfEmbed = PSembedNONE;
        return;
    }
    char absolute[FONT_FILE_NAME_MAX + 1];
    // Leaves psfEmbed unchanged, unlike a font that is missing from the font map, which is settled
    // as not embedded.
    if (utilAbsoluteFileName(absolute, sizeof absolute, mapped, 0, fontDirectory) < 0)
        return;
    if (appFileExists(absolute))
    {
        psf->psfEmbed = PSembedNONE;
        return;
    }
    char* copy = strdup(absolute);
    if (!copy)
    {
        APP_LOG(psf->psfFontFileName, 0);
        return;
    }
    free(psf->psfFontFileName);
    psf->psfFontFileName = copy;
    psf->psfFileNameLength = static_cast<int>(strlen(copy));
    // The extension alone selects the way of embedding, and only all lower or all upper case
    // matches: "pfb" and "PFB" do, "Pfb" does not and leaves the face unembedded.
    const char* ext = utilFileExtension(copy);
    if (ext && (!strcmp(ext, "pfb") || !strcmp(ext, "PFB")))
        psf->psfEmbed = PSembedPFB;
    else if (ext && (!strcmp(ext, "pfa") || !strcmp(ext, "PFA")))
        psf->psfEmbed = PSembedPFA;
    else if (ext && (!strcmp(ext, "ttf") || !strcmp(ext, "TTF")))
        psf->psfEmbed = PSembedTTF;
    else
        psf->psfEmbed = PSembedNONE;
}

void psDocumentFontComments(const PostScriptTypefaceList* pstl, SioOutputStream* sos)
{
    if (!pstl->pstlFaceTree)
        return;
    listFaces(sos, pstl, "DocumentFonts", [](const PostScriptFace*) { return 1; });
    const char* name = nullptr;
    // This must run between the lists: the supplied and needed lists sort the faces by psfEmbed,
    // which is settled here. Each face lands in exactly one of those two.
    for (void* v = utilTreeFirst(pstl->pstlFaceTree, &name); v;
         v = utilTreeNext(pstl->pstlFaceTree, &name))
        resolveFace(static_cast<PostScriptFace*>(v), pstl->pstlFontDirectory);
    listFaces(sos, pstl, "DocumentSuppliedFonts",
              [](const PostScriptFace* psf) { return psf->psfEmbed > 0 ? 1 : 0; });
    listFaces(sos, pstl, "DocumentNeededFonts",
              [](const PostScriptFace* psf) { return psf->psfEmbed <= 0 ? 1 : 0; });
}

// Text is shown with the f-ligatures of the faces that have them: the
// letters they stand for, for programs that read the text back.
static void writeLigatureText(SioOutputStream* sos, const AfmFontInfo* afi)
{
    // The second column is the text as UTF-16 in hexadecimal, four digits a letter: 006600660069
    // is 0066, 0066, 0069, or "ffi".
    static const char* const ligatures[][2] = {{"ff", "00660066"},
                                               {"fi", "00660069"},
                                               {"fl", "0066006C"},
                                               {"ffi", "006600660069"},
                                               {"ffl", "00660066006C"}};
    std::string names;
    for (const auto& l : ligatures)
        if (afi && psFontFindGlyph(afi, l[0]) >= 0)
            names += std::string(" /") + l[0] + " <" + l[1] + ">";
    if (names.empty())
        return;
    // The entry goes into a copy of FontInfo with room for one more key, because the original
    // dictionary is shared with the base font and may be read-only. A font without FontInfo gets a
    // new dictionary. Either way it stays on the stack for the closing "put def", which expects
    // /FontInfo beneath it.
    sioOutputPutString("  /FontInfo currentdict /FontInfo known\n"
                       "    { FontInfo dup length 1 add dict copy } { 1 dict } ifelse\n",
                       sos);
    sioOutputPrintf(sos, "  dup /GlyphNames2Unicode <<%s >> put def\n", names.c_str());
}

void psDefineEncoding(SioOutputStream* sos, const char* vectorName, const char* const* glyphNames)
{
    sioOutputPrintf(sos, "/%s 256 array def\n", vectorName);
    // A new PostScript array holds nulls, so every code is first set to .notdef and the named
    // codes are then overwritten. With null glyphNames the whole vector stays .notdef.
    sioOutputPrintf(sos, "0 1 255 { %s exch /.notdef put } for %s\n", vectorName, vectorName);
    for (int code = 0; code < 256; code++)
        if (glyphNames && glyphNames[code])
            sioOutputPrintf(sos, "  dup %3d /%s put\n", code, glyphNames[code]);
    sioOutputPutString("readonly\n\n", sos);
}

// Writes the encoding vectors, then for each face its re-encoded fonts and the short procedures
// that select them. The order matters, as each step uses names defined by the one before. Unless
// all is set, faces and references that are not marked as used are left out.
int psDefineFonts(PrintingState* ps, const PostScriptTypefaceList* pstl, int all)
{
    SioOutputStream* sos = ps->psOutput;
    const PsEncodingRow* rows = utilPsEncodingTable();
    for (int e = 0; e < ENCODINGps_COUNT; e++)
    {
        if (!pstl->pstlEncodingUsed[e])
            continue;
        sioOutputPutString("\n", sos);
        psDefineEncoding(sos, rows[e].vectorName, psEncodingGlyphNames(e));
    }

    int faceNumber = 0;
    const char* name = nullptr;
    for (void* v = pstl->pstlFaceTree ? utilTreeFirst(pstl->pstlFaceTree, &name) : nullptr; v;
         v = utilTreeNext(pstl->pstlFaceTree, &name))
    {
        const PostScriptFace* psf = static_cast<const PostScriptFace*>(v);
        // Counted before any face is skipped, so the number is the face's place in the tree and
        // differs between faces, which keeps their private vector names apart.
        faceNumber++;
        writeFaceBanner(sos, psf, "->", name);
        sioOutputPutString("\n", sos);
        if (!psf->psfDefine && !all)
            continue;

        for (int e = 0; e < ENCODINGps_COUNT; e++)
        {
            if (!psf->psfEncodingUsed[e])
                continue;
            char suffix[16];
            privateSuffix(suffix, psf, e, faceNumber);
            if (suffix[0])
                definePrivateVector(sos, psf, e, rows[e].vectorName, suffix);
            // Copies the base font dictionary without its FID entry, which definefont adds itself,
            // and then replaces Encoding. The base font must be known to the interpreter by then,
            // either embedded or resident.
            sioOutputPrintf(sos, "/%s findfont dup length dict begin\n", name);
            sioOutputPutString("  {\n", sos);
            sioOutputPutString("    1 index /FID ne\n", sos);
            sioOutputPutString("      { def } { pop pop } ifelse\n", sos);
            sioOutputPutString("  } forall\n", sos);
            sioOutputPrintf(sos, "  /Encoding %s%s def\n", rows[e].vectorName, suffix);
            writeLigatureText(sos, psf->psfFontInfo);
            sioOutputPutString("  currentdict\n", sos);
            sioOutputPutString("end ", sos);
            sioOutputPrintf(sos, "/%s%s%s exch definefont pop\n\n", name, rows[e].fontNameSuffix,
                            suffix);
        }
        for (int i = 0; i < psf->psfReferenceCount; i++)
        {
            const FaceReference* fr = &psf->psfReferences[i];
            if (!fr->frUsed && !all)
                continue;
            int e = fr->frEncoding;
            int isRow = e >= 0 && e < ENCODINGps_COUNT;
            char suffix[16];
            // Must give the same suffix as in the loop above, since the procedure selects the font
            // by the name defined there. Without a table row the plain face name is used.
            privateSuffix(suffix, psf, isRow ? e : -1, faceNumber);
            // The caller leaves the size on the stack, as in "12 f3b"; exch puts it above the font
            // name, the order selectfont expects.
            sioOutputPrintf(sos, "/%s\t{ /%s%s%s exch selectfont } def\n", fr->frKey, name,
                            isRow ? rows[e].fontNameSuffix : "", suffix);
        }
    }
    sioOutputPutString("\n", sos);
    return 0;
}

int psEmbedFonts(PrintingState* ps, const PostScriptTypefaceList* pstl)
{
    SioOutputStream* sos = ps->psOutput;
    const char* name = nullptr;
    for (void* v = pstl->pstlFaceTree ? utilTreeFirst(pstl->pstlFaceTree, &name) : nullptr; v;
         v = utilTreeNext(pstl->pstlFaceTree, &name))
    {
        PostScriptFace* psf = static_cast<PostScriptFace*>(v);
        // Does nothing for faces that psDocumentFontComments has already settled, and lets
        // embedding work without that call.
        resolveFace(psf, pstl->pstlFontDirectory);
        if (psf->psfEmbed <= 0)
            continue;
        if (psf->psfEmbed == PSembedTTF_SUBSET)
        {
            writeFaceBanner(sos, psf, "::", psf->psfFontFileName);
            sioOutputPrintf(sos, "%%%%BeginFont %s\n", name);
            // Only the glyphs the document can show are written. On failure the output already
            // holds the %%BeginFont line, so the caller must treat -1 as a spoilt document.
            if (psTtfWriteType42Subset(sos, psf->psfFontInfo, psf->psfFontFileName,
                                       psf->psfFontIndex, glyphsOfFace(psf)))
            {
                APP_LOG(psf->psfFontFileName);
                return -1;
            }
            sioOutputPrintf(sos, "%%%%EndFont %s\n", name);
            continue;
        }

        // Opened before the banner is written, so a file that cannot be opened leaves no
        // unfinished font section behind.
        SioInputStream* sis = sioFileInputCreate(psf->psfFontFileName);
        if (!sis)
        {
            APP_LOG(psf->psfFontFileName, 0);
            return -1;
        }
        writeFaceBanner(sos, psf, "::", psf->psfFontFileName);
        sioOutputPrintf(sos, "%%%%BeginFont %s\n", name);
        int rval = 0;
        switch (psf->psfEmbed)
        {
        case PSembedPFA:
            rval = copyFile(sos, sis);
            break;
        case PSembedPFB:
        {
            // The filter reads through sis and turns the PFB segments into plain PostScript text.
            // It is therefore closed first, and sis afterwards by the close shared with the other
            // formats.
            SioInputStream* pfb = sioPfbInputCreate(sis);
            if (!pfb)
            {
                APP_LOG(psf->psfFontFileName, pfb);
                sioInputClose(sis);
                return -1;
            }
            rval = copyFile(sos, pfb);
            sioInputClose(pfb);
            break;
        }
        case PSembedTTF:
            rval = psTtfWriteType42(sos, psf->psfFontFileName, sis);
            break;
        default:
            APP_LOG(psf->psfEmbed);
            rval = -1;
        }
        sioInputClose(sis);
        if (rval)
        {
            APP_LOG(psf->psfFontFileName);
            return -1;
        }
        sioOutputPrintf(sos, "%%%%EndFont %s\n", name);
    }
    return 0;
}
