// The program's PostScript word end to end: "Rtfmill getps" in a folder
// holding html_doc.rtf prints "getps", writes ps.ps and exits 0; a run that
// fails exits non-zero and leaves no ps.ps.
#include "docPsTestUtil.h"

#include "bitmap/bmpng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

using namespace pstest;

namespace
{
// The box around the pixels a test picks on a page rendered to RGB PNG, in
// pixels from the top left, looked for in rows from y0 to before y1 (and
// columns from x0 to before x1); x1 is -1 when there are none.
struct PixelBox
{
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
};

template <typename Pick>
PixelBox pixelBox(const std::filesystem::path& file, Pick pick, uint32_t y0 = 0,
                  uint32_t y1 = UINT32_MAX, uint32_t x0 = 0, uint32_t x1 = UINT32_MAX)
{
    PixelBox box;
    std::string png = layouttest::readFile(file);
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* pixels = nullptr;
    EXPECT_EQ(bmPngReadBytes(&bd, &pixels, reinterpret_cast<const unsigned char*>(png.data()),
                             static_cast<long>(png.size())),
              0);
    for (uint32_t y = y0; pixels && y < y1 && y < bd.bdPixelsHigh; y++)
        for (uint32_t x = x0; x < x1 && x < bd.bdPixelsWide; x++)
            if (pick(pixels + y * bd.bdBytesPerRow + 3 * x))
            {
                box.x0 = std::min<int>(box.x0, static_cast<int>(x));
                box.y0 = std::min<int>(box.y0, static_cast<int>(y));
                box.x1 = std::max<int>(box.x1, static_cast<int>(x));
                box.y1 = std::max<int>(box.y1, static_cast<int>(y));
            }
    free(pixels);
    bmLayoutClean(&bd);
    return box;
}
} // namespace

TEST(DocPsGetps, PrintsTheDocumentIntoPsPs)
{
    std::filesystem::path folder = testfolder::FreshTestDir("getps");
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
    std::filesystem::path folder = testfolder::FreshTestDir("getpsfails");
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
    std::filesystem::path folder = testfolder::FreshTestDir("getpsnofont");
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
    std::filesystem::path folder = testfolder::FreshTestDir("getpsnote");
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

// A picture file the document names but its folder lacks prints as its
// name, beside the document or in a folder below it.
TEST(DocPsGetps, AMissingIncludedPicturePrintsItsName)
{
    std::filesystem::path folder = testfolder::FreshTestDir("getpsmissingpicture");
    std::ofstream(folder / "html_doc.rtf")
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard A "
           "{\\field{\\*\\fldinst INCLUDEPICTURE \"gone.jpg\"}{\\fldrslt OldOne}} B "
           "{\\field{\\*\\fldinst INCLUDEPICTURE sub/gone.eps}{\\fldrslt OldTwo}}\\par}";
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>/dev/null", folder);
    ASSERT_EQ(r.status, 0);
    ShellRun text = renderWithGhostscript(folder / "ps.ps", "txtwrite", "-", 72);
    ASSERT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find("gone.jpg"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("sub/gone.eps"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("Old"), std::string::npos) << text.out;
    std::filesystem::remove_all(folder);
}

TEST(DocPsGetps, EachPageOfEachSectionCarriesItsNotesAndFooter)
{
    // Two sections of one page each, with their own footers and notes; an
    // index entry and a contents entry in the text.
    std::filesystem::path folder = testfolder::FreshTestDir("getpssections");
    std::ofstream(folder / "html_doc.rtf")
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
           "{\\footer \\pard Footer One\\par}"
           "\\pard Apple{\\xe {\\v Apple}} pie calls{\\super\\chftn}"
           "{\\footnote\\pard{\\super\\chftn} Note one.\\par}.\\par"
           "\\sect\\sectd{\\footer \\pard Footer Two\\par}"
           "\\pard Contents{\\tc {\\v Contents}} entry calls{\\super\\chftn}"
           "{\\footnote\\pard{\\super\\chftn} Note two.\\par}.\\par}";
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>/dev/null", folder);
    ASSERT_EQ(r.status, 0) << r.out;
    ShellRun gs =
        renderWithGhostscript(folder / "ps.ps", "txtwrite", (folder / "p%d.txt").string(), 72);
    ASSERT_EQ(gs.status, 0) << gs.out;
    ASSERT_FALSE(std::filesystem::exists(folder / "p3.txt"));
    const char* pages[][3] = {{"Applepiecalls", "1Noteone.", "FooterOne"},
                              {"Contentsentrycalls", "2Notetwo.", "FooterTwo"}};
    for (int page = 0; page < 2; page++)
    {
        SCOPED_TRACE(page + 1);
        std::string text = layouttest::readFile(folder / ("p" + std::to_string(page + 1) + ".txt"));
        // The text device guesses word spaces and puts raised marks on lines
        // of their own: compare without spaces.
        std::string letters;
        for (char c : text)
            if (!isspace(static_cast<unsigned char>(c)))
                letters += c;
        for (const char* words : pages[page])
            EXPECT_NE(letters.find(words), std::string::npos) << words << " in " << text;
        EXPECT_EQ(letters.find(page == 0 ? "FooterTwo" : "FooterOne"), std::string::npos) << text;
    }
    std::filesystem::remove_all(folder);
}

TEST(DocPsGetps, AnIncludedEpsPictureIsDrawnAtItsPlaceAndEndsNoPage)
{
    // The picture fills its box with red and calls showpage, then says its
    // file is over; the page goes on after it. The file has a binary
    // preview header, its program followed by a preview that is no
    // PostScript.
    std::filesystem::path folder = testfolder::FreshTestDir("getpseps");
    const std::string program =
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 100 244 172\n%%EndComments\n"
        "/fillbox { 100 100 144 72 rectfill } def\n1 0 0 setrgbcolor fillbox\n"
        "showpage\n%%EOF\n";
    std::string header = "\xC5\xD0\xD3\xC6";
    for (uint32_t word : {30u, static_cast<uint32_t>(program.size()), 0u, 0u,
                          static_cast<uint32_t>(30 + program.size()), 8u})
        for (int i = 0; i < 4; ++i)
            header += static_cast<char>(word >> (8 * i) & 0xFF);
    header += "\xFF\xFF";
    std::ofstream(folder / "red.eps", std::ios::binary)
        << header << program << std::string("II*\0({[\x80", 8);
    // Programs that fail, or leave a string, a procedure or the dictionary
    // stack open, end at their own end; the document goes on after them.
    const char* broken[] = {
        "(an open string\n", "{ an open procedure\n", "no such operator\n",
        "end end end end\n", "1 0 0 setrgbcolor 0 0 moveto\n(\n",
    };
    std::string more;
    for (size_t i = 0; i < sizeof broken / sizeof broken[0]; i++)
    {
        std::string name = "broken" + std::to_string(i) + ".eps";
        std::ofstream(folder / name) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n"
                                     << broken[i];
        more += "\\pard {\\field{\\*\\fldinst INCLUDEPICTURE " + name + "}{\\fldrslt none}} Line " +
                std::to_string(i) + ".\\par";
    }
    std::ofstream(folder / "html_doc.rtf")
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}\\paperw12240\\paperh15840"
           "\\margl1440\\margr1440\\margt1440\\margb1440"
           "\\pard Before {\\field{\\*\\fldinst INCLUDEPICTURE \"red.eps\"}{\\fldrslt none}} after."
           "\\par" + more + "\\pard The last line.\\par}";
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps", folder);
    ASSERT_EQ(r.status, 0) << r.out;
    std::string ps = layouttest::readFile(folder / "ps.ps");
    EXPECT_NE(ps.find("%%BeginDocument: (red.eps)\n"), std::string::npos);
    // Ghostscript reads the whole program without an error, and the
    // picture's showpage ends no page.
    ShellRun gs = renderWithGhostscript(folder / "ps.ps", "png16m", (folder / "p%d.png").string(), 72);
    ASSERT_EQ(gs.status, 0) << gs.out;
    EXPECT_EQ(gs.out.find("Error"), std::string::npos) << gs.out;
    ASSERT_TRUE(std::filesystem::exists(folder / "p1.png"));
    EXPECT_FALSE(std::filesystem::exists(folder / "p2.png"));
    // The red covers a box of 144 x 72 points (the size of the EPS's box)
    // on the first line, right of "Before", inside the margins.
    PixelBox red = pixelBox(folder / "p1.png", [](const unsigned char* p)
                            { return p[0] > 200 && p[1] < 60 && p[2] < 60; });
    int x0 = red.x0, y0 = red.y0, x1 = red.x1, y1 = red.y1;
    ASSERT_GE(x1, 0) << "no red on the page";
    EXPECT_NEAR(x1 - x0 + 1, 144, 2);
    EXPECT_NEAR(y1 - y0 + 1, 72, 2);
    EXPECT_GT(x0, 72 + 20);
    EXPECT_LT(x1, 612 - 72);
    EXPECT_GE(y0, 72 - 2);
    EXPECT_LT(y1, 72 + 72 + 30);
    // The text around it is there too.
    ShellRun text = renderWithGhostscript(folder / "ps.ps", "txtwrite", "-", 72);
    EXPECT_NE(text.out.find("Before"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("The last line."), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Line 4."), std::string::npos) << text.out;
    std::filesystem::remove_all(folder);
}

TEST(DocPsGetps, BoldHeiChinesePrintsInTheHeiFontEmboldenedAndReadsBack)
{
    // A bold heading in 黑体 over body text in 宋体 (the names in GBK bytes).
    std::filesystem::path folder = testfolder::FreshTestDir("getpshei");
    std::ofstream(folder / "html_doc.rtf")
        << "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
           "{\\f1\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}{\\f2\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
           "{\\pard\\f1\\fs36\\b \\'b1\\'ea\\'cc\\'e2\\par}"
           "{\\pard\\f2\\fs24 \\'d5\\'fd\\'ce\\'c4\\'c4\\'da\\'c8\\'dd\\par}}";
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>/dev/null", folder);
    ASSERT_EQ(r.status, 0);
    std::string ps = layouttest::readFile(folder / "ps.ps");
    // Two CID fonts: the Hei one for the heading, stroked over to make it bold.
    size_t hei = ps.find("ZenHei");
    EXPECT_NE(hei, std::string::npos);
    EXPECT_NE(ps.find("/CIDFontType 2 def"), ps.rfind("/CIDFontType 2 def"));
    EXPECT_NE(ps.find("false charpath stroke"), std::string::npos);
    // The PDF Ghostscript makes of it reads as the characters, once each.
    ShellRun pdf = renderWithGhostscript(folder / "ps.ps", "pdfwrite", "ps.pdf", 72);
    ASSERT_EQ(pdf.status, 0) << pdf.out;
    ShellRun text = shell("pdftotext -enc UTF-8 ps.pdf -", folder);
    EXPECT_NE(text.out.find("标题"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("正文内容"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("标题标"), std::string::npos) << text.out;
    std::filesystem::remove_all(folder);
}

TEST(DocPsGetps, LigaturesPrintAsWideAsMeasuredAndReadBackAsLetters)
{
    // A right-aligned word with the ffl ligature at 72 points, then words
    // with the others and Chinese text (宋体 in GBK bytes).
    std::filesystem::path folder = testfolder::FreshTestDir("getpsligatures");
    std::ofstream(folder / "html_doc.rtf")
        << "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\froman Times;}"
           "{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\\paperw11906\\paperh16838"
           "\\margl1440\\margr1440\\margt1440\\margb1440"
           "{\\pard\\qr\\fs144 offline\\par}"
           "{\\pard\\fs24 The officers baffled a fly. {\\f1 \\'d6\\'d0\\'ce\\'c4} fox\\par}}";
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>/dev/null", folder);
    ASSERT_EQ(r.status, 0);
    ShellRun gs = renderWithGhostscript(folder / "ps.ps", "png16m", (folder / "p%d.png").string(), 72);
    ASSERT_EQ(gs.status, 0) << gs.out;
    // The big word's ink ends at the right margin of the A4 page (595
    // points wide), not past it by the letters' extra width (7 points).
    PixelBox ink = pixelBox(folder / "p1.png", [](const unsigned char* p) { return p[0] < 128; },
                            72, 72 + 90);
    const int margin = 595 - 72;
    EXPECT_GE(ink.x1, margin - 6);
    EXPECT_LE(ink.x1, margin);
    // The text reads back as its letters, the Chinese as it was (the text
    // device reads no CID-keyed text).
    ShellRun txt = renderWithGhostscript(folder / "ps.ps", "txtwrite", "-", 72);
    EXPECT_NE(txt.out.find("The officers baffled a fly."), std::string::npos) << txt.out;
    ShellRun pdf = renderWithGhostscript(folder / "ps.ps", "pdfwrite", "ps.pdf", 72);
    ASSERT_EQ(pdf.status, 0) << pdf.out;
    ShellRun text = shell("pdftotext -enc UTF-8 ps.pdf -", folder);
    EXPECT_NE(text.out.find("offline"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("The officers baffled a fly."), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("中文"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("fox"), std::string::npos) << text.out;
    std::filesystem::remove_all(folder);
}

TEST(DocPsGetps, EachSectionPrintsOnASheetOfItsOwnSizeAndShape)
{
    // Portrait, landscape, portrait: each page is as big as its section's
    // page and upright on it, so that the PDF shows the middle one landscape.
    std::filesystem::path folder = testfolder::FreshTestDir("getpslandscape");
    std::ofstream(folder / "html_doc.rtf")
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
           "\\paperw12240\\paperh15840\\margl1440\\margr1440"
           "\\sectd\\pgwsxn12240\\pghsxn15840 \\pard Portrait page.\\par"
           "\\sect\\sectd\\pgwsxn15840\\pghsxn12240\\lndscpsxn\\sbkpage \\pard Landscape page.\\par"
           "\\sect\\sectd\\pgwsxn12240\\pghsxn15840\\sbkpage \\pard Portrait again.\\par}";
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>/dev/null", folder);
    ASSERT_EQ(r.status, 0) << r.out;
    std::string ps = layouttest::readFile(folder / "ps.ps");
    std::vector<std::string> boxes, sizes;
    for (size_t at = 0; (at = ps.find("%%PageBoundingBox: ", at)) != std::string::npos; at++)
        boxes.push_back(ps.substr(at, ps.find('\n', at) - at));
    for (size_t at = 0; (at = ps.find("/PageSize [ ", at)) != std::string::npos; at++)
        sizes.push_back(ps.substr(at + 12, ps.find(']', at) - at - 12));
    ASSERT_EQ(boxes.size(), 3u) << ps.substr(0, 3000);
    EXPECT_EQ(boxes[0], boxes[2]);
    EXPECT_NE(boxes[0], boxes[1]);
    EXPECT_EQ(sizes, (std::vector<std::string>{"612 792 ", "792 612 ", "612 792 "}));
    EXPECT_EQ(ps.find("%%PageOrientation: Landscape"), std::string::npos);
    ShellRun gs = renderWithGhostscript(folder / "ps.ps", "pdfwrite", "ps.pdf", 72);
    ASSERT_EQ(gs.status, 0) << gs.out;
    ShellRun info = shell("pdfinfo -f 1 -l 3 ps.pdf", folder);
    const char* want[] = {"Page    1 size:  612 x 792 pts", "Page    2 size:  792 x 612 pts",
                          "Page    3 size:  612 x 792 pts", "Page    2 rot:   0"};
    for (const char* line : want)
        EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
    std::filesystem::remove_all(folder);
}

TEST(DocPsGetps, TextPrintsOnBothSidesOfACentredShapeAndNotInIt)
{
    // A shape without line or fill, 2 inches wide and 1 inch high, in the
    // middle of the column (points 252 to 396 across, 72 to 144 down), with
    // square wrapping: the lines beside it print on its left and on its
    // right, in Latin words and in Chinese (中文, a run shown whole), and
    // nothing prints in its room.
    for (bool chinese : {false, true})
    {
        SCOPED_TRACE(chinese ? "Chinese" : "Latin");
        std::filesystem::path folder = testfolder::FreshTestDir("getpswrap");
        std::string text;
        for (int i = 0; i < 100; i++)
            text += chinese ? "\\'d6\\'d0\\'ce\\'c4" : "word ";
        std::ofstream(folder / "html_doc.rtf")
            << "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
               "{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\\paperw12240\\paperh15840"
               "\\margl1800\\margr1800\\margt1440\\margb1440{\\pard"
            << (chinese ? "\\f1 " : " ")
            << "{\\shp{\\*\\shpinst\\shpleft3240\\shptop0\\shpright6120\\shpbottom1440\\shpwr2"
               "\\shpbxcolumn\\shpbypara{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn fLine}{\\sv 0}}"
               "{\\sp{\\sn fFilled}{\\sv 0}}}}"
            << text << "\\par}}";
        ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>/dev/null", folder);
        ASSERT_EQ(r.status, 0);
        ShellRun gs =
            renderWithGhostscript(folder / "ps.ps", "png16m", (folder / "p%d.png").string(), 72);
        ASSERT_EQ(gs.status, 0) << gs.out;
        auto dark = [](const unsigned char* p) { return p[0] < 128; };
        const std::filesystem::path page = folder / "p1.png";
        EXPECT_EQ(pixelBox(page, dark, 74, 142, 252, 396).x1, -1) << "ink in the shape's room";
        PixelBox left = pixelBox(page, dark, 74, 142, 90, 252);
        PixelBox right = pixelBox(page, dark, 74, 142, 396, 522);
        EXPECT_LE(left.x0, 92);
        EXPECT_GE(left.x1, 200);
        EXPECT_LE(right.x0, 420);
        EXPECT_GE(right.x1, 480);
        std::filesystem::remove_all(folder);
    }
}

TEST(DocPsGetps, AMergedCellGoingOnPastAPageBreakKeepsItsShadingAndBorders)
{
    // Forty lines, then a table whose first column is one cell merged down
    // twelve rows, pink with borders all round: six rows fit on the first
    // page, the rest go on on the second, where the merged cell still shows.
    std::filesystem::path folder = testfolder::FreshTestDir("getpsmerged");
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}"
                      "{\\colortbl;\\red255\\green128\\blue128;}\\paperw12240\\paperh15840"
                      "\\margl1440\\margr1440\\margt1440\\margb1440 ";
    for (int i = 0; i < 40; i++)
        rtf += "Line\\par ";
    const std::string borders = "\\clbrdrt\\brdrs\\brdrw30\\clbrdrb\\brdrs\\brdrw30"
                                "\\clbrdrl\\brdrs\\brdrw30\\clbrdrr\\brdrs\\brdrw30";
    for (int i = 0; i < 12; i++)
        rtf += std::string("\\trowd") + (i == 0 ? "\\clvmgf" : "\\clvmrg") + borders +
               "\\clcbpat1\\cellx3000" + borders + "\\cellx6000\\pard\\intbl " +
               (i == 0 ? "Merged" : "") + "\\cell Row " + std::to_string(i) + "\\cell\\row";
    rtf += "\\pard After\\par}";
    std::ofstream(folder / "html_doc.rtf") << rtf;
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>&1", folder);
    ASSERT_EQ(r.status, 0) << r.out;
    ShellRun gs = renderWithGhostscript(folder / "ps.ps", "png16m", (folder / "p%d.png").string(), 72);
    ASSERT_EQ(gs.status, 0) << gs.out;
    ASSERT_TRUE(std::filesystem::exists(folder / "p2.png"));
    auto pink = [](const unsigned char* p) { return p[0] > 200 && p[1] < 180 && p[2] < 180; };
    auto dark = [](const unsigned char* p) { return p[0] < 100 && p[1] < 100 && p[2] < 100; };
    // Pink from the top of the second page's text down past six rows, in
    // the first column (72 to 222 points across).
    PixelBox shading = pixelBox(folder / "p2.png", pink, 0, 792, 0, 612);
    EXPECT_LE(shading.y0, 76);
    EXPECT_GE(shading.y1, 140);
    EXPECT_GE(shading.x0, 72);
    EXPECT_LE(shading.x1, 222);
    // Its left border, and its bottom border below the last row.
    PixelBox left = pixelBox(folder / "p2.png", dark, 72, 792, 68, 76);
    EXPECT_LE(left.y0, 76);
    EXPECT_GE(left.y1, 140);
    PixelBox bottom = pixelBox(folder / "p2.png", dark, shading.y1, shading.y1 + 4, 100, 200);
    EXPECT_NE(bottom.x1, -1);
    std::filesystem::remove_all(folder);
}
