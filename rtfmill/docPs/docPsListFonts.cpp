// The faces a document uses: a pass over every paragraph of every tree (the
// body, headers and footers, notes, separators, the text of shapes) that
// records each attribute's face and encoding, and notes the characters that
// no face can show with the CID fonts; and the fonts of metafile pictures.
#include "docPs/docPsPrint.h"

#include "docLayout/docLayoutFontconfigFaces.h"
#include "docLayout/docLayoutMeasure.h"

#include "Scrivel/docShape.h"
#include "Scrivel/docTreeDump.h"
#include "appFrame/appWinMetaPs.h"
#include "appUtil/appLog.h"
#include "appUtil/psSymbolFonts.h"
#include "appUtil/sioMemory.h"
#include "appUtil/utilCharTable.h"
#include "appUtil/utilMatchFont.h"
#include "appUtil/utilPsCid.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// The code of a character in an encoding row, found through the glyph names.
struct EncodingCodes
{
    bool made = false;
    std::unordered_map<std::string, int> byName;
    std::unordered_map<unsigned, int> byChar;
};

int codeInEncoding(int encoding, unsigned c)
{
    static std::array<EncodingCodes, ENCODINGps_COUNT> rows;
    EncodingCodes& ec = rows[encoding];
    if (!ec.made)
    {
        ec.made = true;
        const char* const* names = psEncodingGlyphNames(encoding);
        for (int code = 255; names && code >= 32; code--)
            if (names[code])
                ec.byName[names[code]] = code;
    }
    auto found = ec.byChar.find(c);
    if (found != ec.byChar.end())
        return found->second;
    int code = -1;
    auto n = ec.byName.find(psGlyphNameOfUnicode(static_cast<int>(c)));
    if (n != ec.byName.end())
        code = n->second;
    else
        code = psSymbolEncodingCode(encoding, c); // the dingbats' glyphs have names of their own
    ec.byChar.emplace(c, code);
    return code;
}

int listTree(DocPsPrinter* dpp, DocTreeItem* bi);

int listExternal(DocPsPrinter* dpp, const ExternalItem* ei)
{
    return ei->eiItem ? listTree(dpp, ei->eiItem) : 0;
}

int listTree(DocPsPrinter* dpp, DocTreeItem* bi)
{
    if (bi->biLevel == DOClevPARA)
        return docPsListParagraphFonts(dpp, bi);
    for (DocTreeItem* child : bi->biChildren)
        if (listTree(dpp, child))
            return -1;
    if (bi->biLevel == DOClevSECT)
        for (const ExternalItem& ei : bi->biSectExternalItems)
            if (listExternal(dpp, &ei))
                return -1;
    return 0;
}

// Appends the characters of a text that the face cannot show, as UTF-8; the
// glyphs it shows by name are noted for the face's embedded subset.
void appendUnshown(std::string* out, PostScriptTypefaceList* pstl, const DocPsFace* face,
                   const char* text, int length, int punctuation)
{
    if (face->dpfShowsAscii &&
        std::all_of(text, text + length,
                    [](char b) { return static_cast<unsigned char>(b) < 0x7F; }))
        return;
    int pos = 0;
    bool afterCjk = (punctuation & DOC_PUNCT_FOLLOWS_CJK) != 0;
    while (pos < length)
    {
        int start = pos;
        unsigned c = docUtf8Next(text, length, &pos);
        bool cjkPunctuation = docPunctuationIsCjk(punctuation, c, &afterCjk);
        if (c < 32 || c == ' ')
            continue;
        int g;
        int code = cjkPunctuation
                       ? -1
                       : docPsCharacterShown(face->dpfFontInfo, face->dpfEncoding, c, &g);
        if (code == DOCpsBY_NAME)
            psNoteGlyphShown(pstl, face->dpfFontInfo, g);
        if (code != -1)
            continue;
        out->append(text + start, pos - start);
    }
}
} // namespace

int docPsCharacterCode(const AfmFontInfo* afi, int encoding, unsigned c)
{
    if (c < 32)
        return -1;
    if (encoding >= 0 && encoding < ENCODINGps_COUNT)
    {
        int code = codeInEncoding(encoding, c);
        if (code < 0 || afi->afiEncodings[encoding].pecCodeToGlyph[code] < 0)
            return -1;
        return code;
    }
    // The font's own encoding: the code its glyph of that name has.
    int g = psFontFindGlyph(afi, psGlyphNameOfUnicode(static_cast<int>(c)));
    if (g < 0)
        g = psSymbolFaceGlyph(afi, c);
    if (g < 0 || afi->afiMetrics[g].acmC < 0 || afi->afiMetrics[g].acmC > 255)
        return -1;
    return afi->afiMetrics[g].acmC;
}

namespace
{
// What a face shows of each character in an encoding, looked up once per
// face, encoding and character; the characters of the Basic Multilingual
// Plane (Chinese text too) through an array made in blocks as they come, and
// the last face and encoding kept, as the text of a page comes in runs of
// one face.
struct Shown
{
    int code, glyph;
};
const unsigned directChars = 0x10000;
const int notLookedUp = INT_MIN;
struct FaceKnown
{
    UtilCharTable<Shown, directChars> direct{Shown{notLookedUp, -1}};
    std::unordered_map<unsigned, Shown> other;
};
const AfmFontInfo* lastAfi;
int lastEncoding;
FaceKnown* lastKnown;

// The first glyph of the font with that name (as psFontFindGlyph finds it),
// through the font's names sorted once: Chinese text asks a Latin font for
// thousands of names it does not have.
int glyphNamed(const AfmFontInfo* afi, const char* name)
{
    struct Sorted
    {
        bool made = false;
        std::vector<int> glyphs; // the named ones, by name, then by number
    };
    static std::unordered_map<const AfmFontInfo*, Sorted> fonts;
    Sorted& sorted = fonts[afi];
    auto before = [afi](int a, int b)
    { return strcmp(afi->afiMetrics[a].acmN, afi->afiMetrics[b].acmN) < 0; };
    if (!sorted.made)
    {
        sorted.made = true;
        for (int g = 0; g < afi->afiMetricCount; g++)
            if (afi->afiMetrics[g].acmN)
                sorted.glyphs.push_back(g);
        std::stable_sort(sorted.glyphs.begin(), sorted.glyphs.end(), before);
    }
    auto found = std::lower_bound(sorted.glyphs.begin(), sorted.glyphs.end(), name,
                                  [afi](int g, const char* n)
                                  { return strcmp(afi->afiMetrics[g].acmN, n) < 0; });
    if (found == sorted.glyphs.end() || strcmp(afi->afiMetrics[*found].acmN, name))
        return -1;
    return *found;
}

// The look-up behind docPsCharacterShown, kept out of its short way.
[[gnu::noinline]] int lookUpShown(const AfmFontInfo* afi, int encoding, unsigned c, int* glyph)
{
    if (!afi)
        return -1;
    static std::unordered_map<const AfmFontInfo*, std::unordered_map<int, FaceKnown>> known;
    if (!lastKnown || afi != lastAfi || encoding != lastEncoding)
    {
        lastKnown = &known[afi][encoding];
        lastAfi = afi;
        lastEncoding = encoding;
    }
    Shown* slot = nullptr;
    if (c < directChars)
        slot = &lastKnown->direct.at(c);
    else
    {
        auto found = lastKnown->other.find(c);
        if (found != lastKnown->other.end())
            slot = &found->second;
    }
    if (slot && slot->code != notLookedUp)
    {
        *glyph = slot->glyph;
        return slot->code;
    }
    Shown shown{docPsCharacterCode(afi, encoding, c), -1};
    if (shown.code < 0)
    {
        // Level 2 interpreters show any glyph of the font by its name.
        int g = glyphNamed(afi, psGlyphNameOfUnicode(static_cast<int>(c)));
        if (g >= 0 && afi->afiMetrics[g].acmN)
            shown = Shown{DOCpsBY_NAME, g};
    }
    if (slot)
        *slot = shown;
    else
        lastKnown->other.emplace(c, shown);
    *glyph = shown.glyph;
    return shown.code;
}
} // namespace

int docPsCharacterShown(const AfmFontInfo* afi, int encoding, unsigned c, int* glyph)
{
    if (c < 32)
        return DOCpsCONTROL;
    if (afi && afi == lastAfi && encoding == lastEncoding && c < directChars)
    {
        const Shown* shown = lastKnown->direct.find(c);
        if (shown && shown->code != notLookedUp)
        {
            *glyph = shown->glyph;
            return shown->code;
        }
    }
    return lookUpShown(afi, encoding, c, glyph);
}

namespace
{
// A face as the document's text attributes ask for it.
DocPsFace makeFace(DocPsPrinter* dpp, const TextAttribute* ta)
{
    DocPsFace face{nullptr, -1, false, false};
    // The face the layout measured the text with.
    face.dpfFontInfo = docLayoutFaceOfAttribute(dpp->dppDocument, dpp->dppFontList, ta);
    const DocFontList* dfl = &dpp->dppDocument->bdProperties.dpFontList;
    int encoding = -1;
    const AfmFontInfo* bound = nullptr;
    if (ta->taFontNumber >= 0 && ta->taFontNumber < dfl->dflFontCount &&
        dfl->dflFonts[ta->taFontNumber].dfOfficeCharsetMapping &&
        dfl->dflFonts[ta->taFontNumber].dfPsFamilyNumber >= 0 && dpp->dppFontList)
        bound = utilAttributePsFace(&encoding, dfl, dpp->dppFontList, ta);
    if (face.dpfFontInfo && bound == face.dpfFontInfo && encoding >= 0 &&
        encoding < ENCODINGps_COUNT && face.dpfFontInfo->afiEncodings[encoding].pecSupported)
        face.dpfEncoding = encoding;
    else if (face.dpfFontInfo && !face.dpfFontInfo->afiFontSpecific)
    {
        // A font of a character set no 8-bit encoding shows (Chinese ones):
        // its Latin text prints in Latin-1, the rest through the CID font.
        face.dpfEncoding = ENCODINGpsISO_8859_1;
        for (int e = 0; e < ENCODINGps_COUNT; e++)
            if (face.dpfFontInfo->afiEncodings[e].pecSupported)
            {
                face.dpfEncoding = e;
                break;
            }
    }
    // Most text is ASCII: a face that shows all of it needs no look-up of
    // each character to know that it shows a run of it.
    face.dpfShowsAscii = face.dpfFontInfo != nullptr;
    face.dpfAsciiAsIs = face.dpfShowsAscii;
    for (unsigned c = ' '; c < 0x7F && face.dpfShowsAscii; c++)
    {
        int glyph;
        int code = docPsCharacterShown(face.dpfFontInfo, face.dpfEncoding, c, &glyph);
        if (c != ' ')
            face.dpfShowsAscii = code != -1;
        face.dpfAsciiAsIs = face.dpfAsciiAsIs && code == static_cast<int>(c);
    }
    return face;
}
} // namespace

const DocPsFace* docPsFaceOfAttribute(DocPsPrinter* dpp, const TextAttribute* ta)
{
    int key = ta->taFontNumber * 4 + (ta->taFontIsBold ? 1 : 0) + (ta->taFontIsSlanted ? 2 : 0);
    // Text comes in runs of one face: the last one is kept at hand.
    if (dpp->dppLastFace && key == dpp->dppLastFaceKey)
        return dpp->dppLastFace;
    auto found = dpp->dppFaceCache.find(key);
    if (found == dpp->dppFaceCache.end())
        found = dpp->dppFaceCache.emplace(key, makeFace(dpp, ta)).first;
    dpp->dppLastFaceKey = key;
    dpp->dppLastFace = &found->second;
    return dpp->dppLastFace;
}

const char* docPsCjkFontFile(const DocPsPrinter* dpp, const TextAttribute* ta, int* index,
                             bool* boldFace)
{
    // The font is looked for the first time a document asks for it.
    *index = 0;
    if (boldFace)
        *boldFace = false;
    const char* file = dpp->dppUsesCjkFont ? docLayoutCjkFontFile() : nullptr;
    if (!file)
        return nullptr;
    *index = std::max(0, docLayoutCjkFontIndex());
    const DocFontList* dfl = &dpp->dppDocument->bdProperties.dpFontList;
    // A CJK font the document names and the machine has prints in its face,
    // when that face can be embedded.
    // Bold text takes the family's bold face when it has one.
    if (docFontListHasFont(dfl, ta->taFontNumber))
        for (bool bold : {static_cast<bool>(ta->taFontIsBold), false})
            if (const DocFontChoice* own =
                    docLayoutInstalledCjkFace(dfl->dflFonts[ta->taFontNumber].dfName, bold);
                own && psCidNoteText(dpp->dppCidFonts, own->file.c_str(), own->index, "", 0) >= 0)
            {
                *index = own->index;
                if (boldFace)
                    *boldFace = bold;
                return own->file.c_str();
            }
    if (ta->taFontNumber >= 0 && ta->taFontNumber < dfl->dflFontCount &&
        docLayoutCjkNameIsSans(dfl->dflFonts[ta->taFontNumber].dfName))
    {
        int sansIndex = 0;
        const char* sans = docLayoutCjkSansFontFile(&sansIndex);
        if (sans)
        {
            *index = sansIndex;
            return sans;
        }
    }
    return file;
}

int docPsListParagraphFonts(DocPsPrinter* dpp, DocTreeItem* para)
{
    DocBuffer* bd = dpp->dppDocument;
    // Runs of particules share their attribute: its face and CJK font are
    // looked up when it changes.
    int lastAttribute = -1;
    TextAttribute ta;
    const DocPsFace* face = nullptr;
    int cjkPunctuation = DOC_PUNCT_LATIN;
    const char* file = nullptr;
    int index = 0;
    // The characters no face shows, noted for the CID font of the runs they
    // come from when that font changes and at the paragraph's end: Chinese
    // text comes a character to a particule.
    std::string unshown;
    const char* unshownFile = nullptr;
    int unshownIndex = 0;
    auto noteUnshown = [&]
    {
        if (unshown.empty() || !unshownFile)
            return;
        int font = psCidNoteText(dpp->dppCidFonts, unshownFile, unshownIndex, unshown.data(),
                                 static_cast<int>(unshown.size()));
        if (font >= 0)
            dpp->dppCidFont = font;
        unshown.clear();
    };
    for (size_t p = 0; p < para->biParaParticules.size(); p++)
    {
        const ParaParticule* tp = &para->biParaParticules[p];
        switch (tp->tpKind)
        {
        case DOCkindTEXT:
        case DOCkindTAB:
        {
            if (tp->tpTextAttrNr != lastAttribute)
            {
                docGetTextAttribute(&ta, bd, tp->tpTextAttrNr);
                face = docPsFaceOfAttribute(dpp, &ta);
                cjkPunctuation = docLayoutCjkPunctuation(bd, &ta);
                file = nullptr;
                if (!face->dpfFontInfo)
                {
                    const AfmFontInfo* afi = nullptr;
                    APP_LOG(afi, 0);
                    return -1;
                }
                if (psAddFaceUse(&dpp->dppFaces, face->dpfEncoding, face->dpfFontInfo, &ta, "f", 1))
                {
                    APP_LOG_FAIL();
                    return -1;
                }
                lastAttribute = tp->tpTextAttrNr;
            }
            if (tp->tpKind != DOCkindTEXT || tp->tpStrlen <= 0)
                break;
            const size_t had = unshown.size();
            appendUnshown(&unshown, &dpp->dppFaces, face, para->biParaString.data() + tp->tpStroff,
                          tp->tpStrlen,
                          docLayoutPunctuationAt(cjkPunctuation, para->biParaString, tp->tpStroff,
                                                 tp->tpStrlen));
            if (unshown.size() == had)
                break;
            if (!file)
                file = docPsCjkFontFile(dpp, &ta, &index);
            if (file != unshownFile || index != unshownIndex)
            {
                // What came before goes to its own font.
                std::string these = unshown.substr(had);
                unshown.resize(had);
                noteUnshown();
                unshown = these;
                unshownFile = file;
                unshownIndex = index;
            }
            break;
        }
        case DOCkindOBJECT:
            if (tp->tpObjectNumber >= 0 &&
                tp->tpObjectNumber < static_cast<int>(para->biParaObjects.size()) &&
                docPsListPictureFonts(&dpp->dppFaces, &para->biParaObjects[tp->tpObjectNumber],
                                      dpp->dppFontList, "pf"))
            {
                // A picture that cannot be read is drawn as its frame: the
                // rest of the document prints.
                APP_LOG(docKindStr(tp->tpKind));
            }
            break;
        default:
            break;
        }
    }
    noteUnshown();
    for (const DocShape* ds : para->biParaShapes)
        if (docPsListShapeFonts(dpp, ds))
            APP_LOG_FAIL();
    return 0;
}

int docPsListShapeFonts(DocPsPrinter* dpp, const DocShape* ds)
{
    int rval = 0;
    if (ds->dsText && listTree(dpp, ds->dsText))
    {
        APP_LOG_FAIL();
        rval = -1;
    }
    for (const DocShape* child : ds->dsChildren)
        if (docPsListShapeFonts(dpp, child))
        {
            APP_LOG_FAIL();
            rval = -1;
        }
    return rval;
}

int docPsListPictureFonts(PostScriptTypefaceList* pstl, const InsertedObject* io,
                          const PostScriptFontList* psfl, const char* prefix)
{
    int kind = io->ioKind == DOCokOLE ? io->ioResultKind : io->ioKind;
    if (kind != DOCokWMF)
        return 0;
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    if (memoryBufferSet(&mb, io->ioData.data(), static_cast<int>(io->ioData.size())))
    {
        memoryBufferClean(&mb);
        APP_LOG(io->ioData.size());
        return -1;
    }
    SioInputStream* sis = sioMemoryInputCreate(&mb);
    if (!sis)
    {
        SioInputStream* sisMem = nullptr;
        APP_LOG(sisMem);
        memoryBufferClean(&mb);
        return -1;
    }
    int res = wmfListFonts(pstl, sis, psfl, prefix, io->ioMapMode, io->ioPicWide, io->ioPicHigh,
                           io->ioTwipsWide, io->ioTwipsHigh);
    sioInputClose(sis);
    memoryBufferClean(&mb);
    if (res)
    {
        APP_LOG_FAIL();
        return -1;
    }
    return 0;
}

int docPsListDocumentFonts(DocPsPrinter* dpp)
{
    DocBuffer* bd = dpp->dppDocument;
    if (listTree(dpp, &bd->bdItem))
    {
        APP_LOG_FAIL();
        return -1;
    }
    for (const DocNote& dn : bd->bdNotes)
        if (listExternal(dpp, &dn.dnExternalItem))
            return -1;
    for (const ExternalItem& ei : bd->bdSeparators)
        if (listExternal(dpp, &ei))
            return -1;
    return 0;
}
