/*
 * Tests the path from a font named in a document to a PostScript face. Document fonts go into a
 * list that groups them in families by name and charset; binding then picks a catalog family, an
 * encoding and four face numbers for a font, and a text attribute is finally resolved to the
 * metrics of one face. The fixtures build the font list and a small catalog in memory, and binding
 * stores its result in the document font, so a font is bound before its face is asked for.
 */
#include "appUtil/psAfm.h"
#include "appUtil/utilDocFont.h"
#include "appUtil/utilMatchFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{
DocFont namedFont(const char* name, int charset)
{
    DocFont df;
    docFontInit(&df);
    docFontSetName(&df, name);
    df.dfCharset = static_cast<short>(charset);
    return df;
}

struct FontList
{
    DocFontList dfl;
    FontList() { docFontListInit(&dfl); }
    ~FontList() { docFontListClean(&dfl); }
    // Inserts a font under document number n. The local font is cleaned right after the insertion,
    // so the list has to keep a name of its own. The result points into the list's array and may
    // go stale at the next insertion; it is null when the number is refused.
    DocFont* insert(int n, const char* name, int charset)
    {
        DocFont df = namedFont(name, charset);
        DocFont* stored = docFontListInsert(&dfl, n, &df);
        docFontClean(&df);
        return stored;
    }
};
} // namespace

// The document's font number is also the index in the array: number 5 in an empty list makes six
// slots, and slots 0 to 4 are marked unused with -1.
TEST(DocFontList, InsertAtNumberLeavesUnusedSlots)
{
    FontList list;
    ASSERT_NE(nullptr, list.insert(5, "Arial", 0));
    EXPECT_EQ(6, list.dfl.dflFontCount);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(-1, list.dfl.dflFonts[i].dfDocFontNumber);
    EXPECT_EQ(5, list.dfl.dflFonts[5].dfDocFontNumber);
    // A number from a document beyond the bound is refused, not allocated.
    CaptureStderr();
    EXPECT_EQ(nullptr, list.insert(1000000, "Big", 0));
    // One past the largest signed 16-bit number, so the refusal is tested close to the limit as
    // well as far beyond it.
    EXPECT_EQ(nullptr, list.insert(32768, "Big", 0));
    GetCapturedStderr();
    EXPECT_EQ(6, list.dfl.dflFontCount);
}

TEST(DocFontList, ArraysGrowByMoreThanOneEntry)
{
    // A table read font by font, each of its own family: the arrays grow
    // by a share of their size, not by one entry per font.
    FontList list;
    int fontGrowths = 0, familyGrowths = 0;
    int fontRoom = 0, familyRoom = 0;
    for (int n = 0; n < 20000; n++)
    {
        std::string name = "Family " + std::to_string(n);
        ASSERT_NE(nullptr, list.insert(n, name.c_str(), 0));
        // Adds 1 whenever the allocated size differs from that of the previous round; the first
        // allocation counts too, as the room starts at 0. Growth by one entry would give 20000
        // here, doubling about 15, so the limit of 30 leaves the exact share open.
        fontGrowths += list.dfl.dflFontsAllocated != fontRoom;
        familyGrowths += list.dfl.dflFamiliesAllocated != familyRoom;
        fontRoom = list.dfl.dflFontsAllocated;
        familyRoom = list.dfl.dflFamiliesAllocated;
        ASSERT_GE(fontRoom, list.dfl.dflFontCount);
        ASSERT_GE(familyRoom, list.dfl.dflFamilyCount);
    }
    EXPECT_EQ(20000, list.dfl.dflFontCount);
    EXPECT_EQ(20000, list.dfl.dflFamilyCount);
    EXPECT_LE(fontGrowths, 30);
    EXPECT_LE(familyGrowths, 30);
    EXPECT_STREQ("Family 19999", list.dfl.dflFonts[19999].dfName);
}

TEST(DocFontList, FamiliesGroupCharsetSuffixes)
{
    FontList list;
    ASSERT_NE(nullptr, list.insert(0, "Arial CE", 238));
    ASSERT_NE(nullptr, list.insert(1, "Arial", 0));
    ASSERT_EQ(1, list.dfl.dflFamilyCount);
    EXPECT_STREQ("Arial", list.dfl.dflFamilies[0].dffFamilyName);
    // The array is indexed by the position of the charset in the charset table, not by the charset
    // itself: 238 has index 1 and 0 has index 0. The values are font numbers, so font 0, Arial CE,
    // stands at index 1.
    EXPECT_EQ(0, list.dfl.dflFamilies[0].dffFontForCharset[1]);
    EXPECT_EQ(1, list.dfl.dflFamilies[0].dffFontForCharset[0]);

    // The plain name with charset 238 finds the font that was stored as Arial CE; nothing is
    // added.
    EXPECT_EQ(0, docFontListFindOrAdd(&list.dfl, "Arial", 238));
    // Charset 1 falls back to any font of the name.
    EXPECT_EQ(1, docFontListFindOrAdd(&list.dfl, "Arial", 1));
    // No font of this name exists, so one is added under the next free number, 2, with the suffix
    // for its charset in the name and a family style derived from the name.
    int added = docFontListFindOrAdd(&list.dfl, "Times New Roman", 204);
    EXPECT_EQ(2, added);
    EXPECT_STREQ("Times New Roman Cyr", list.dfl.dflFonts[added].dfName);
    EXPECT_STREQ("froman", list.dfl.dflFonts[added].dfFamilyStyle);
}

TEST(FontEncoding, LookupsAndMaps)
{
    int idx = 0;
    EXPECT_NE(nullptr, utilCharsetIndex(&idx, 238));
    EXPECT_EQ(1, idx);
    // A failed lookup also overwrites the index with -1, so the 1 from the call before cannot be
    // taken for a result.
    EXPECT_EQ(nullptr, utilCharsetIndex(&idx, 99));
    EXPECT_EQ(-1, idx);
    EXPECT_NE(nullptr, utilCharsetOfNameSuffix(&idx, "Arial Cyr"));
    EXPECT_EQ(3, idx);
    // A suffix with no family name in front of it does not count as a suffix.
    EXPECT_EQ(nullptr, utilCharsetOfNameSuffix(&idx, " CE"));
    EXPECT_EQ(8, utilEncodingOfX11Name("-urw-nimbus sans-medium-r-normal--0-0-0-0-p-0-iso8859-15"));
    EXPECT_EQ(2, utilEncodingOfX11Name("-urw-standard symbols-medium-r-normal--0-0-0-0-p-0-adobe-fontspecific"));
    EXPECT_EQ(3, utilEncodingOfCodepage(1251));
    CaptureStderr();
    EXPECT_EQ(-1, utilCodepageOfEncoding(9));
    EXPECT_NE("", GetCapturedStderr());

    const OfficeCharset* latin1 = utilCharsetRow(0);
    ASSERT_EQ(2, latin1->ocMappingCount);
    // The order of the mappings matters: Latin 9 comes first and Latin 1 second, and binding below
    // picks Latin 9 where a family has both.
    const unsigned char* to15 = latin1->ocMappings[0].ocmToPs;
    const unsigned char* to1 = latin1->ocMappings[1].ocmToPs;
    // Latin 1 has no euro sign, curly quotes or dashes, so Windows bytes for these go to
    // substitutes: 128 to the currency sign at 164, 147 to the straight quote at 34. Latin 9 has
    // the euro sign at 164, which is why 164 maps back to 128 in its table.
    EXPECT_EQ(164, to1[128]);
    EXPECT_EQ(34, to1[147]);
    EXPECT_EQ(173, to1[150]);
    EXPECT_EQ(166, to15[138]);
    EXPECT_EQ(45, to15[150]);
    EXPECT_EQ(233, to1[233]);
    EXPECT_EQ(128, latin1->ocMappings[0].ocmFromPs[164]);
    // Cyrillic from the system's converter: windows-1251 0xC0 is ISO 8859-5 0xB0.
    EXPECT_EQ(0xB0, utilCharsetRow(3)->ocMappings[0].ocmToPs[0xC0]);
}

TEST(FontMatch, FamilyAndClassesOfNames)
{
    EXPECT_EQ(1, utilFontFamilyOfName("Times New Roman Bold"));
    EXPECT_EQ(2, utilFontFamilyOfName("Arial Black"));
    EXPECT_EQ(0, utilFontFamilyOfName("Foo Bar"));
    int v = 0, off = 0, len = 0;
    ASSERT_EQ(1, utilWidthClassOfName(&v, &off, &len, "Helvetica Condensed Bold Oblique"));
    EXPECT_EQ(30, v);
    ASSERT_EQ(1, utilWeightClassOfName(&v, &off, &len, "Helvetica Condensed Bold Oblique"));
    EXPECT_EQ(70, v);
    // The offset is where the matched word starts: "Helvetica " and "Condensed " take ten
    // characters each, so Bold starts at 20.
    EXPECT_EQ(20, off);
    // The two words have to match as one class, 20; a match on Condensed alone would give 30.
    ASSERT_EQ(1, utilWidthClassOfName(&v, &off, &len, "Univers Extra Condensed"));
    EXPECT_EQ(20, v);
    EXPECT_EQ(0, utilWidthClassOfName(&v, &off, &len, "Helvetica"));
    EXPECT_EQ(0, utilWeightClassOfName(&v, &off, &len, "Helvetica"));
}

namespace
{
// A small catalog: Helvetica (four faces, Latin 1 and 9), Times (bold only),
// Dingbats (font-specific with its own encoding).
struct Catalog
{
    // The catalog structures only point into these vectors and into infos, so nothing may be
    // resized or copied once the constructor has taken the addresses.
    std::vector<PsFontFace> helveticaFaces, timesFaces, dingFaces;
    std::vector<PsFontFamily> families;
    PostScriptFontList psfl;
    AfmFontInfo infos[6];

    Catalog()
    {
        for (AfmFontInfo& afi : infos)
            afmFontInfoInit(&afi);
        // Bit 0 of the flags is bold and bit 1 is slanted, so 3 is bold and slanted. The info
        // number tells the faces apart in the tests: 0 to 3 are Helvetica, 4 is Times, 5 is
        // Dingbats.
        auto face = [this](int flags, int info)
        {
            PsFontFace f;
            psFontFaceInit(&f);
            f.aftFlags = flags;
            f.aftFontInfo = &infos[info];
            return f;
        };
        helveticaFaces = {face(0, 0), face(1, 1), face(2, 2), face(3, 3)};
        timesFaces = {face(1, 4)};
        dingFaces = {face(0, 5)};
        families.resize(3);
        for (auto& f : families)
            psFontFamilyInit(&f);
        families[0].affFontFamilyName = "Helvetica";
        families[0].affFaces = helveticaFaces.data();
        families[0].affFaceCount = 4;
        families[0].affEncodings[ENCODINGpsISO_8859_1].pecSupported = 1;
        families[0].affEncodings[ENCODINGpsISO_8859_15].pecSupported = 1;
        families[1].affFontFamilyName = "Times";
        families[1].affFaces = timesFaces.data();
        families[1].affFaceCount = 1;
        families[1].affEncodings[ENCODINGpsISO_8859_1].pecSupported = 1;
        families[2].affFontFamilyName = "Dingbats";
        families[2].affFaces = dingFaces.data();
        families[2].affFaceCount = 1;
        families[2].affEncodings[ENCODINGpsADOBE_DINGBATS].pecSupported = 1;
        families[2].affDefaultEncoding = ENCODINGpsADOBE_DINGBATS;
        psfl.psflFamilies = families.data();
        psfl.psflFamilyCount = 3;
    }
};
} // namespace

TEST(FontMatch, BindsDocumentFonts)
{
    Catalog cat;
    FontList list;
    DocFont* arial = list.insert(0, "Arial", 0);
    ASSERT_EQ(0, utilBindFontToPsFamily(arial, &list.dfl, &cat.psfl));
    EXPECT_EQ(0, arial->dfPsFamilyNumber);
    EXPECT_EQ(ENCODINGpsISO_8859_15, arial->dfOfficeCharsetMapping->ocmPsFontEncoding);
    // Indexed by kind, with the same bits as the face flags; Helvetica has a face for each kind,
    // so each kind gets its own.
    EXPECT_EQ((std::vector<short>{0, 1, 2, 3}),
              std::vector<short>(arial->dfPsFaceNumber, arial->dfPsFaceNumber + 4));

    list.insert(1, "Times New Roman", 0);
    // The insertion above may have moved the array, so the pointer is fetched again.
    arial = &list.dfl.dflFonts[0];
    DocFont* tnr = &list.dfl.dflFonts[1];
    docFontSetFamilyWord(tnr, 1); // froman: no Helvetica fallback for Latin 9
    ASSERT_EQ(0, utilBindFontToPsFamily(tnr, &list.dfl, &cat.psfl));
    EXPECT_EQ(1, tnr->dfPsFamilyNumber);
    EXPECT_EQ(ENCODINGpsISO_8859_1, tnr->dfOfficeCharsetMapping->ocmPsFontEncoding);
    // Only a bold face: it serves every kind.
    EXPECT_EQ((std::vector<short>{0, 0, 0, 0}),
              std::vector<short>(tnr->dfPsFaceNumber, tnr->dfPsFaceNumber + 4));

    list.insert(2, "Wingdings", 2);
    DocFont* wing = &list.dfl.dflFonts[2];
    ASSERT_EQ(0, utilBindFontToPsFamily(wing, &list.dfl, &cat.psfl));
    EXPECT_EQ(2, wing->dfPsFamilyNumber);

    // Fonts of no stated kind: by the fonts they are made to the measures
    // of, or by the alternative the document names (Times here has Latin 9).
    Catalog latin9;
    // With Latin 9 in Times as well, the encoding no longer favours Helvetica, and the choice of
    // family rests on the names alone.
    latin9.families[1].affEncodings[ENCODINGpsISO_8859_15].pecSupported = 1;
    for (auto [name, alt, family] : {std::tuple<const char*, const char*, short>{"Liberation Serif", "", 1},
                                     {"Liberation Sans", "", 0},
                                     {"Tinos", "", 1},
                                     {"Some Book Face", "Times New Roman", 1}})
    {
        FontList serif;
        DocFont* df = serif.insert(0, name, 0);
        if (*alt)
            df->dfAltName = strdup(alt);
        ASSERT_EQ(0, utilBindFontToPsFamily(df, &serif.dfl, &latin9.psfl)) << name;
        EXPECT_EQ(family, df->dfPsFamilyNumber) << name;
    }

    // Charset 238 is East European, and the catalog offers just Latin 1, Latin 9 and the Dingbats
    // encoding, so there is no family to bind to.
    list.insert(3, "Mystery Sans", 238);
    DocFont* unknown = &list.dfl.dflFonts[3];
    EXPECT_EQ(-1, utilBindFontToPsFamily(unknown, &list.dfl, &cat.psfl));

    TextAttribute ta;
    textAttributeInit(&ta);
    // Font 0 is Arial, bound above. Bold and slanted make kind 3, which leads to face 3 of
    // Helvetica and so to infos[3].
    ta.taFontNumber = 0;
    ta.taFontIsBold = 1;
    ta.taFontIsSlanted = 1;
    int encoding = -1;
    EXPECT_EQ(&cat.infos[3],
              utilAttributePsFace(&encoding, &list.dfl, &cat.psfl, &ta));
    EXPECT_EQ(ENCODINGpsISO_8859_15, encoding);
}

TEST(FontMatch, SongTiPrintsWithTheCidFont)
{
    Catalog cat;
    FontList list;
    // The reader keeps font names in UTF-8 (its test reads this name from GBK bytes).
    list.insert(0, "宋体", 0);
    list.insert(1, "NSimSun-GBK-EUC-H", 0);
    DocFont* song = &list.dfl.dflFonts[0];
    DocFont* cid = &list.dfl.dflFonts[1];
    // The results are not checked, since the catalog has neither name; the binding that counts is
    // set by hand below.
    utilBindFontToPsFamily(song, &list.dfl, &cat.psfl);
    utilBindFontToPsFamily(cid, &list.dfl, &cat.psfl);
    // Family 1, face 0 is the Times face with infos[4]. The text asks for font 0, so getting
    // infos[4] shows that the face came from the CID font instead.
    cid->dfPsFamilyNumber = 1;
    cid->dfPsFaceNumber[0] = 0;
    TextAttribute ta;
    textAttributeInit(&ta);
    ta.taFontNumber = 0;
    EXPECT_EQ(&cat.infos[4],
              utilAttributePsFace(nullptr, &list.dfl, &cat.psfl, &ta));
}

TEST(FontMatch, FontsFromCatalogFamilies)
{
    Catalog cat;
    FontList list;
    ASSERT_EQ(0, utilFontListFromPsFamilies(&list.dfl, &cat.psfl));
    int helvetica = docFontListFindOrAdd(&list.dfl, "Helvetica", 0);
    EXPECT_EQ(0, list.dfl.dflFonts[helvetica].dfPsFamilyNumber);
    // Charset 1 accepts any font of the name, so the test need not know which charset the Dingbats
    // font was given.
    int ding = docFontListFindOrAdd(&list.dfl, "Dingbats", 1);
    EXPECT_EQ(2, list.dfl.dflFonts[ding].dfPsFamilyNumber);

    FontList empty;
    // An empty catalog is no error: the call succeeds and adds no fonts.
    PostScriptFontList none{nullptr, 0};
    EXPECT_EQ(0, utilFontListFromPsFamilies(&empty.dfl, &none));
    EXPECT_EQ(0, empty.dfl.dflFontCount);
}
