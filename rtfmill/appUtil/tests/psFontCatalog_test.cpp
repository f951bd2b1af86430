// The font catalog over the URW metrics, the font map and the Type 1 map.
#include "appUtil/psFontCatalog.h"
#include "appUtil/utilMatchFont.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// The styles and the family count expected below are those of the 35 .afm files in this folder, so
// a different font package here would need a new table of expected families.
const char* const urwDir = "/usr/share/fonts/type1/urw-base35";

void writeFile(const fs::path& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the next call reads the file.
    std::ofstream(path) << text;
}

// Compares whole names, so "Helvetica" does not find "Helvetica Narrow". The result points into
// the list's own array, and is null when the family is missing.
const PsFontFamily* familyNamed(const PostScriptFontList& psfl, const char* name)
{
    for (int f = 0; f < psfl.psflFamilyCount; f++)
        if (!strcmp(psfl.psflFamilies[f].affFontFamilyName, name))
            return &psfl.psflFamilies[f];
    return nullptr;
}
} // namespace

TEST(PsFontCatalog, GroupsTheUrwFontsIntoFamilies)
{
    fs::path dir = testfolder::FreshTestDir("afm");
    fs::create_directories(dir / "more");
    int copied = 0;
    for (const auto& e : fs::directory_iterator(urwDir))
        if (e.path().extension() == ".afm")
        {
            // Even copies go into the folder itself and odd ones into "more", so the families come
            // out whole if the load also looks in subfolders. The order of directory entries is
            // unspecified, so the split may differ between machines.
            fs::copy_file(e.path(), dir / (copied % 2 ? "more" : "") / e.path().filename());
            copied++;
        }
    ASSERT_EQ(copied, 35) << "fonts-urw-base35 is needed";
    // A symbol font of its own, and a file that is not a font.
    writeFile(dir / "odd.afm", "StartFontMetrics 4.1\nFontName OddSymbols\nFullName Odd Symbols\n"
                               "FamilyName Odd Symbols\nWeight Medium\nStartCharMetrics 1\n"
                               "C 65 ; WX 500 ; N heart ; B 0 0 500 500 ;\nEndCharMetrics\n"
                               "EndFontMetrics\n");
    // This file must add no family and must not make the whole load fail.
    writeFile(dir / "broken.afm", "StartFontMetrics 4.1\nMetricsSets 2\n");
    // The count line says 2 but three entries follow, and all three are expected to be found. The
    // second entry ends in a space that must not become part of the stored name.
    writeFile(dir / "xfonts.dir", "2\n"
                                  "NimbusSans-Regular -urw-helvetica-medium-r-normal--0-0-0-0-p-0-iso8859-1\n"
                                  "NimbusSans-Regular -urw-helvetica-medium-r-normal--0-0-0-0-p-0-iso8859-2 \n"
                                  "OddSymbols -misc-odd-medium-r-normal--0-0-0-0-p-0-misc-fontspecific\n");

    PostScriptFontList psfl{nullptr, 0};
    ASSERT_EQ(utilPsFontCatalogLoad(&psfl, dir.c_str()), 0);
    // Eight URW families of four faces and three of one face make the 35 files; with Odd Symbols
    // that is 8 + 3 + 1 = 12 families.
    EXPECT_EQ(psfl.psflFamilyCount, 12);

    const struct
    {
        const char* family;
        std::vector<const char*> styles;
        // -1 stands for a family with none of the known encodings, which must then be marked as
        // font specific. Symbol and Dingbats have encodings of their own and are not.
        int defaultEncoding;
    } expected[] = {
        {"Helvetica", {"Regular", "Oblique", "Bold", "Bold Oblique"}, ENCODINGpsISO_8859_1},
        {"Helvetica Narrow", {"Narrow", "Narrow Oblique", "Narrow Bold", "Narrow Bold Oblique"},
         ENCODINGpsISO_8859_1},
        {"Times", {"Roman", "Italic", "Bold", "Bold Italic"}, ENCODINGpsISO_8859_1},
        {"Courier", {"Regular", "Oblique", "Bold", "Bold Oblique"}, ENCODINGpsISO_8859_1},
        {"ITC Bookman", {"Light", "Light Italic", "Demi", "Demi Italic"}, ENCODINGpsISO_8859_1},
        {"ITC Avant Garde Gothic", {"Book", "Book Oblique", "Demi", "Demi Oblique"}, ENCODINGpsISO_8859_1},
        {"New Century Schoolbook", {"Roman", "Italic", "Bold", "Bold Italic"}, ENCODINGpsISO_8859_1},
        {"Palatino", {"Roman", "Italic", "Bold", "Bold Italic"}, ENCODINGpsISO_8859_1},
        {"ITC Zapf Chancery", {"Medium Italic"}, ENCODINGpsISO_8859_1},
        {"Symbol", {"Regular"}, ENCODINGpsADOBE_SYMBOL},
        {"ITC Zapf Dingbats", {"Regular"}, ENCODINGpsADOBE_DINGBATS},
        {"Odd Symbols", {"Medium"}, -1},
    };
    for (const auto& x : expected)
    {
        SCOPED_TRACE(x.family);
        const PsFontFamily* aff = familyNamed(psfl, x.family);
        ASSERT_NE(aff, nullptr);
        // Fatal on a mismatch, because the loop below uses the face index on the styles as well.
        ASSERT_EQ(aff->affFaceCount, static_cast<int>(x.styles.size()));
        for (int i = 0; i < aff->affFaceCount; i++)
        {
            EXPECT_STREQ(aff->affFaces[i].aftStyleName, x.styles[i]);
            if (i > 0)
            {
                // Strictly less than zero: neighbouring faces must be in ascending order, and no
                // two of them may compare equal.
                EXPECT_LT(utilFaceOrder(&aff->affFaces[i - 1], &aff->affFaces[i]), 0);
            }
        }
        EXPECT_EQ(aff->affDefaultEncoding, x.defaultEncoding);
        EXPECT_EQ(aff->affFontSpecific, x.defaultEncoding < 0);
    }
    const PsFontFamily* helvetica = familyNamed(psfl, "Helvetica");
    const PsFontFamily* narrow = familyNamed(psfl, "Helvetica Narrow");
    // Both families carry the same family name in their metrics, so the catalog has to tell them
    // apart by width and keep the original name beside its own.
    EXPECT_STREQ(narrow->affAfmFamilyName, "Helvetica");
    EXPECT_EQ(narrow->affWidthClass, FONTwidthCONDENSED);
    // Face numbers follow the order of styles in the table: 0 Regular, 1 Oblique, 2 Bold, 3 Bold
    // Oblique.
    EXPECT_EQ(helvetica->affFaces[3].aftFlags, FACE_FLAG_BOLD | FACE_FLAG_ITALIC);
    EXPECT_TRUE(helvetica->affEncodings[ENCODINGpsISO_8859_2].pecSupported);
    EXPECT_TRUE(familyNamed(psfl, "Courier")->affHasFixedFaces);
    EXPECT_FALSE(familyNamed(psfl, "Courier")->affHasProportionalFaces);

    // The Type 1 map named the faces for their encodings.
    EXPECT_STREQ(helvetica->affFaces[0].aftXQueryFormats[ENCODINGpsISO_8859_1],
                 "-urw-helvetica-medium-r-normal--0-0-0-0-p-0-iso8859-1");
    EXPECT_STREQ(helvetica->affFaces[0].aftXQueryFormats[ENCODINGpsISO_8859_2],
                 "-urw-helvetica-medium-r-normal--0-0-0-0-p-0-iso8859-2");
    // The map has no line for the Oblique face, so its entry stays null rather than borrowing the
    // one of the Regular face.
    EXPECT_EQ(helvetica->affFaces[1].aftXQueryFormats[ENCODINGpsISO_8859_1], nullptr);
    // A font without a known encoding has its X11 name kept in a field of its own, outside the
    // array indexed by encoding.
    EXPECT_STREQ(familyNamed(psfl, "Odd Symbols")->affFaces[0].aftFontSpecificQueryFormat,
                 "-misc-odd-medium-r-normal--0-0-0-0-p-0-misc-fontspecific");

    // Built once: a second load hands out the same families.
    PostScriptFontList again{nullptr, 0};
    // Succeeds although the folder does not exist, because the path is no longer looked at. The
    // load at the top of this test must therefore be the first one in the process: an earlier load
    // from another folder would decide what all the checks above see.
    ASSERT_EQ(utilPsFontCatalogLoad(&again, "/nonexistent"), 0);
    EXPECT_EQ(again.psflFamilies, psfl.psflFamilies);

    // A Type 1 map with a bad line reads the rest but fails.
    writeFile(dir / "bad.dir", "NimbusSans-Bold\n"
                               "NimbusSans-Bold -urw-helvetica-bold-r-normal--0-0-0-0-p-0-iso8859-1\n");
    // The first line has no X11 name and is not a count either, hence -1; the entry after it must
    // still reach the Bold face, number 2. With 0 as the second argument the first column holds
    // font names.
    EXPECT_EQ(utilT1EntriesRead((dir / "bad.dir").c_str(), 0, &psfl), -1);
    EXPECT_STREQ(helvetica->affFaces[2].aftXQueryFormats[ENCODINGpsISO_8859_1],
                 "-urw-helvetica-bold-r-normal--0-0-0-0-p-0-iso8859-1");
    EXPECT_EQ(utilT1EntriesRead((dir / "missing.dir").c_str(), 0, &psfl), -1);
}

TEST(PsFontCatalog, SplitsX11FontLines)
{
    const struct
    {
        const char* line;
        int lineNumber;
        int result;
        // Null where no name is expected. In the last case the line ends in a space and a tab, of
        // which the expected name keeps the space.
        const char* name;
    } cases[] = {
        {"35", 0, 1, nullptr},
        {"35", 4, -1, nullptr},
        {"n019003l.pfb", 0, -1, nullptr},
        {"a.pfb -urw-x-medium-r-normal--0-0-0-0-p-0-iso8859-1", 2, 0,
         "-urw-x-medium-r-normal--0-0-0-0-p-0-iso8859-1"},
        {"a.pfb\t -urw-x-iso8859-1 \t", 2, 0, "-urw-x-iso8859-1 "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        // A writable copy is needed, since splitting changes the line itself.
        char line[256];
        snprintf(line, sizeof line, "%s", c.line);
        int offset = -1, length = -1;
        EXPECT_EQ(utilX11FontLine(line, &offset, &length, c.lineNumber), c.result);
        if (c.name)
        {
            EXPECT_EQ(std::string(line + offset, length), c.name);
            // The file name is ended in place by a terminator, while the X11 name is handed back
            // as an offset and a length into the same buffer.
            EXPECT_STREQ(line, "a.pfb");
        }
    }
}

TEST(PsFontCatalog, ReadsTheFontMapOnceWithAliasesAndIncludedFiles)
{
    fs::path dir = testfolder::FreshTestDir("fontmap");
    // Files that fail before their first entry leave the map empty, so that
    // the next file is still read.
    writeFile(dir / "self.map", "% runs itself\n(self.map) .runlibfile\n");
    EXPECT_EQ(utilFontmapRead((dir / "self.map").c_str()), -1);
    writeFile(dir / "bad.map", "Helvetica (x.pfb) ;\n");
    EXPECT_EQ(utilFontmapRead((dir / "bad.map").c_str()), -1);
    writeFile(dir / "unended.map", "/Helvetica (x.pfb\n");
    EXPECT_EQ(utilFontmapRead((dir / "unended.map").c_str()), -1);
    // The unknown word is what fails here: a missing file after .runlibfile is tolerated, as
    // notthere.map in the Fontmap below shows.
    writeFile(dir / "noword.map", "(sub.map) .runfile\n");
    EXPECT_EQ(utilFontmapRead((dir / "noword.map").c_str()), -1);
    EXPECT_EQ(utilFontmapRead((dir / "missing.map").c_str()), -1);
    EXPECT_EQ(utilFontmapFile("Helvetica"), nullptr);

    fs::create_directories(dir / "sub");
    writeFile(dir / "sub" / "times.map", "/Times-Roman (/fonts/times.pfb) ; % the roman\n");
    // Besides plain entries this has a semicolon directly after a name, a semicolon alone, and two
    // aliases that point at each other.
    writeFile(dir / "Fontmap", "% aliases and files\n"
                               "(sub/times.map) .runlibfile\n"
                               "(notthere.map) .runlibfile\n"
                               "/Helvetica (n019003l.pfb) ;\n"
                               "/Arial /Helvetica ;\n"
                               "/Arial-Alias\t/Arial;\n"
                               ";\n"
                               "/Loop1 /Loop2 ;\n/Loop2 /Loop1 ;\n");
    EXPECT_EQ(utilFontmapRead((dir / "Fontmap").c_str()), 0);
    // Arial-Alias takes two steps, to Arial and then Helvetica, before it reaches n019003l.pfb.
    // Loop1 leads to Loop2 and back, so the lookup must give up with null.
    const struct
    {
        const char* name;
        const char* file;
    } lookups[] = {{"Helvetica", "n019003l.pfb"}, {"Arial", "n019003l.pfb"},
                   {"Arial-Alias", "n019003l.pfb"}, {"Times-Roman", "/fonts/times.pfb"},
                   {"Loop1", nullptr},             {"Courier", nullptr}};
    for (const auto& l : lookups)
    {
        SCOPED_TRACE(l.name);
        const char* file = utilFontmapFile(l.name);
        if (l.file)
            EXPECT_STREQ(file, l.file);
        else
            EXPECT_EQ(file, nullptr);
    }
    // A Type 1 map names font files: the faces are found through the map.
    AfmFontInfo arial;
    afmFontInfoInit(&arial);
    arial.afiFontName = strdup("Arial");
    PsFontFace face;
    psFontFaceInit(&face);
    face.aftFontInfo = &arial;
    PsFontFamily family;
    psFontFamilyInit(&family);
    // The family and its face live on the stack, so they are not handed to a cleaning function;
    // what the call below allocates in the face is freed by hand.
    family.affFaces = &face;
    family.affFaceCount = 1;
    PostScriptFontList list{&family, 1};
    writeFile(dir / "fonts.dir", "1\nn019003l.pfb -urw-helvetica-medium-r-normal--0-0-0-0-p-0-iso8859-15\n");
    // Taken as font names, the first column matches no face: that is no error, but nothing is
    // stored.
    EXPECT_EQ(utilT1EntriesRead((dir / "fonts.dir").c_str(), 0, &list), 0);
    EXPECT_EQ(face.aftXQueryFormats[ENCODINGpsISO_8859_15], nullptr);
    // With 1 the first column holds file names. Arial leads through Helvetica to n019003l.pfb in
    // the font map, so the line belongs to this face.
    EXPECT_EQ(utilT1EntriesRead((dir / "fonts.dir").c_str(), 1, &list), 0);
    EXPECT_STREQ(face.aftXQueryFormats[ENCODINGpsISO_8859_15],
                 "-urw-helvetica-medium-r-normal--0-0-0-0-p-0-iso8859-15");
    free(face.aftXQueryFormats[ENCODINGpsISO_8859_15]);
    afmFontInfoClean(&arial);

    // Read once per process.
    writeFile(dir / "other.map", "/Courier (c.pfb) ;\n");
    // A read after a successful one returns 0 without opening up the map again, so Courier stays
    // unknown. The failed reads at the top did not count as that one read.
    EXPECT_EQ(utilFontmapRead((dir / "other.map").c_str()), 0);
    EXPECT_EQ(utilFontmapFile("Courier"), nullptr);
}
