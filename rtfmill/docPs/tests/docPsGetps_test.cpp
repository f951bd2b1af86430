// The program's PostScript word end to end: "Rtfmill getps" in a folder
// holding html_doc.rtf prints "getps", writes ps.ps and exits 0; a run that
// fails exits non-zero and leaves no ps.ps.
#include "docPsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

using namespace pstest;

TEST(DocPsGetps, PrintsTheDocumentIntoPsPs)
{
    std::filesystem::path folder = freshFolder("getps");
    std::filesystem::copy_file(layouttest::testData("pictures.rtf"), folder / "html_doc.rtf");
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>/dev/null", folder);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "getps\n");
    ASSERT_TRUE(std::filesystem::exists(folder / "ps.ps"));
    std::string ps = layouttest::readFile(folder / "ps.ps");
    EXPECT_EQ(ps.rfind("%!PS-Adobe-2.0\n", 0), 0u);
    EXPECT_EQ(ps.substr(ps.size() - 6), "%%EOF\n");
    std::filesystem::remove_all(folder);
}

TEST(DocPsGetps, AFailedRunLeavesNoPsPs)
{
    std::filesystem::path folder = freshFolder("getpsfails");
    // No html_doc.rtf: nothing is written, not even a file of the run's own.
    ShellRun missing = shell(std::string("'") + RTFMILL_PROGRAM + "' getps", folder);
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.out.rfind("getps\n", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
}

TEST(DocPsGetps, WithoutAChineseFontTheRestStillPrints)
{
    // Fontconfig that knows no font at all: there is no CID font to print
    // the Chinese with; it is left out with a log line.
    std::filesystem::path folder = freshFolder("getpsnofont");
    std::filesystem::create_directories(folder / "nofonts");
    std::ofstream(folder / "fonts.conf")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "<dir>" << (folder / "nofonts").string() << "</dir>\n"
        << "<cachedir>" << (folder / "cache").string() << "</cachedir>\n</fontconfig>\n";
    std::filesystem::copy_file(layouttest::testData("chineseLibreOffice.rtf"),
                               folder / "html_doc.rtf");
    ShellRun r = shell("FONTCONFIG_FILE='" + (folder / "fonts.conf").string() + "' '" +
                           RTFMILL_PROGRAM + "' getps",
                       folder);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("getps\n", 0), 0u);
    EXPECT_NE(r.out.find("dppDroppedCharacters="), std::string::npos) << r.out;
    ASSERT_TRUE(std::filesystem::exists(folder / "ps.ps"));
    ShellRun gs = renderWithGhostscript(folder / "ps.ps", "pnggray", (folder / "p%d.png").string(), 30);
    EXPECT_EQ(gs.status, 0) << gs.out;
    EXPECT_EQ(gs.out.find("Error"), std::string::npos) << gs.out;
    std::filesystem::remove_all(folder);
}

TEST(DocPsGetps, NoteNumbersArePrintedInTheTextAndAtTheNote)
{
    std::filesystem::path folder = freshFolder("getpsnote");
    std::ofstream(folder / "html_doc.rtf")
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\pard Text with a note"
           "{\\super\\chftn{\\footnote\\pard{\\super\\chftn} The note text.}} and more text.\\par}}";
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>/dev/null", folder);
    ASSERT_EQ(r.status, 0);
    ShellRun text = renderWithGhostscript(folder / "ps.ps", "txtwrite", "-", 72);
    ASSERT_EQ(text.status, 0) << text.out;
    // The text device guesses word spaces and lines from the glyphs' places
    // (the raised marks may get lines of their own): compare without them.
    std::string letters;
    for (char c : text.out)
        if (!isspace(static_cast<unsigned char>(c)))
            letters += c;
    EXPECT_NE(letters.find("Textwithanote"), std::string::npos) << text.out;
    EXPECT_NE(letters.find("andmoretext."), std::string::npos) << text.out;
    EXPECT_NE(letters.find("1Thenotetext."), std::string::npos) << text.out;
    EXPECT_EQ(std::count(letters.begin(), letters.end(), '1'), 2) << text.out;
    // The mark in the text stands above the baseline of the words around it.
    std::string ps = layouttest::readFile(folder / "ps.ps");
    int markX = 0, markY = 0, andX = 0, andY = 0;
    size_t mark = ps.find("\n(1) "), words = ps.find("\n(and) ");
    ASSERT_NE(mark, std::string::npos);
    ASSERT_NE(words, std::string::npos);
    ASSERT_EQ(sscanf(ps.c_str() + mark, "\n(1) %d %d mvs", &markX, &markY), 2);
    ASSERT_EQ(sscanf(ps.c_str() + words, "\n(and) %d %d mvs", &andX, &andY), 2);
    EXPECT_LT(markY, andY - 40);
    EXPECT_LT(markX, andX);
    std::filesystem::remove_all(folder);
}
