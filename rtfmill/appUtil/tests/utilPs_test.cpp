// The PostScript writer: comments, pages and sheets, strings, links, fonts;
// and a small program made with it that Ghostscript prints.
#include "appUtil/psAfm.h"
#include "appUtil/psFontCatalog.h"
#include "appUtil/sioFileio.h"
#include "appUtil/utilPs.h"
#include "sioTestUtil.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Joins a printing state to an in-memory sink. The destructor body runs psClean while the sink
// still exists, as members are destroyed only after it. text() closes the sink, so the tests call
// it after their last write.
struct State
{
    StringSink sink;
    PrintingState ps;
    State()
    {
        psInit(&ps);
        // Set after psInit, so that the initialisation cannot overwrite the stream.
        ps.psOutput = sink.sos;
    }
    ~State() { psClean(&ps); }
    std::string text() { return sink.close(); }
};

// getline drops the newlines, and a final newline adds no empty entry, so the size of the result
// is the number of lines written.
std::vector<std::string> lines(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

PageGeometry letter()
{
    PageGeometry dg;
    pageGeometryInit(&dg);
    // There are 1440 twips to an inch: 12240 by 15840 is 8.5 by 11 inches, or 612 by 792 points.
    // The 792 comes back in the page matrices below.
    dg.dgPageWideTwips = 12240;
    dg.dgPageHighTwips = 15840;
    return dg;
}

// Rows times columns is the number of document pages that share a sheet, so grid(2, 1) puts two on
// each.
PrintGeometry grid(int rows, int cols)
{
    PrintGeometry pg;
    printGeometryInit(&pg);
    pg.pgSheetGeometry = letter();
    pg.pgGridRows = rows;
    pg.pgGridCols = cols;
    return pg;
}

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// Font metrics read from the default AFM directory. A file that does not open fails the test but
// does not stop it: the encodings are then set on a structure that was only initialised.
struct Afm
{
    AfmFontInfo afi;
    explicit Afm(const char* file)
    {
        afmFontInfoInit(&afi);
        SioInputStream* sis =
            sioFileInputCreate((std::string(PS_AFM_DIRECTORY_DEFAULT) + "/" + file).c_str());
        EXPECT_TRUE(sis);
        if (sis)
        {
            EXPECT_EQ(psAfmRead(sis, &afi), 0);
            sioInputClose(sis);
        }
        psFontSetEncodings(&afi, 0);
    }
    ~Afm() { afmFontInfoClean(&afi); }
};

// Returns what Ghostscript prints, with its messages mixed in by 2>&1, so a caller can search one
// string for both text and errors. The exit status is dropped and a failed popen gives an empty
// string, so a caller must also look for text it expects. The path stands in single quotes and may
// not contain one.
std::string runGs(const std::string& device, const fs::path& ps)
{
    std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=" + device +
                      " -sOutputFile=- '" + ps.string() + "' 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r"))
    {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}
} // namespace

// The limit of 72 leaves out the "%% " allowance, so a whole line may have 75 characters. For the
// unbroken title the first line has 9 of prefix and 66 of text, the next 4 and 71, and the last
// takes the remaining 13.
TEST(UtilPs, WrapsCommentsAt72Columns)
{
    // Thirty words of five characters, the space included, make exactly 150. Breaks come after a
    // space, which stays at the end of its line: 13 words give 65 characters, 14 give 70 and the
    // last 3 give 15.
    std::string spaced;
    while (spaced.size() < 150)
        spaced += "word ";
    spaced.resize(150);
    const std::string hard(150, 'x');
    struct Case
    {
        std::string title;
        std::vector<size_t> textLengths; // text after the keyword and its space
    } cases[] = {
        {"short title", {11}},
        {hard, {66, 71, 13}},
        {spaced, {65, 70, 15}},
    };
    for (const Case& c : cases)
    {
        StringSink sink;
        psWrapComment(sink.sos, "Title:", c.title.c_str());
        std::vector<std::string> got = lines(sink.close());
        ASSERT_EQ(got.size(), c.textLengths.size()) << c.title;
        std::string joined;
        for (size_t i = 0; i < got.size(); i++)
        {
            std::string prefix = i == 0 ? "%%Title: " : "%%+ ";
            ASSERT_EQ(got[i].compare(0, prefix.size(), prefix), 0) << got[i];
            std::string text = got[i].substr(prefix.size());
            EXPECT_EQ(text.size(), c.textLengths[i]) << got[i];
            EXPECT_LE(got[i].size() - 3, 72u) << got[i]; // "%% " before the keyword
            joined += text;
        }
        // The pieces put end to end must give the title again, so wrapping may neither drop a
        // space at a break nor add one.
        EXPECT_EQ(joined, c.title);
    }
}

// The length is passed explicitly because the text starts with a zero byte. Five bytes get a
// backslash and the rest pass unchanged, so 256 bytes become 263 with the parentheses. A raw
// carriage return would be read as a newline by a PostScript interpreter, which is why it needs
// its escape.
TEST(UtilPs, EscapesEveryByteOfAString)
{
    std::string all;
    for (int c = 0; c < 256; c++)
        all += static_cast<char>(c);
    StringSink sink;
    psWriteString(sink.sos, reinterpret_cast<const unsigned char*>(all.data()),
                  static_cast<int>(all.size()));
    std::string out = sink.close();
    std::string expected = "(";
    for (int c = 0; c < 256; c++)
    {
        if (c == '\r')
            expected += "\\r";
        else if (c == '\n')
            expected += "\\n";
        else if (c == '(' || c == ')' || c == '\\')
            expected += std::string("\\") + static_cast<char>(c);
        else
            expected += static_cast<char>(c);
    }
    expected += ")";
    EXPECT_EQ(out, expected);
}

TEST(UtilPs, DrawingRoutinesWriteAndMarkThePage)
{
    State s;
    TextAttribute ta;
    textAttributeInit(&ta);
    ta.taFontNumber = 3;
    // Sizes are in half points: 24 is 12 points, which is 240 twips in the font matrix. The number
    // 3 and the bold and slanted flags make the name f3bi.
    ta.taFontSizeHalfPoints = 24;
    ta.taFontIsBold = 1;
    ta.taFontIsSlanted = 1;
    EXPECT_EQ(s.ps.psLastPageMarked, -1);
    psSelectFont(&s.ps, "f", &ta);
    EXPECT_EQ(s.ps.psLastPageMarked, 0);
    ta.taSuperSub = TEXTvaSUPERSCRIPT;
    ta.taSmallCaps = 1;
    psSelectFont(&s.ps, "f", &ta);
    // Superscript and small caps are still on here. A size that comes to 0 is written as 1, since
    // a font matrix of zeros has no inverse.
    ta.taFontSizeHalfPoints = 0;
    psSelectFont(&s.ps, "f", &ta);
    // Three equal components are written as setgray, unequal ones as setrgbcolor.
    psSetRgbColor(&s.ps, 0.5, 0.5, 0.5);
    psSetRgbColor(&s.ps, 1, 0, 0.25);
    psRectFill(&s.ps, 10, 20, 300, 40);
    psShowAt(&s.ps, reinterpret_cast<const unsigned char*>("a(b)"), 4, 100, 200);
    EXPECT_EQ(s.text(), "[ 240 0 0 -240 0 0 ] f3bi\n"
                        "[ 115 0 0 -115 0 0 ] f3bi\n" // 240*6/10 = 144, *8/10 = 115
                        "[ 1 0 0 -1 0 0 ] f3bi\n"
                        "0.5 setgray\n"
                        "1 0 0.25 setrgbcolor\n"
                        "10 20 300 40 rectfill\n"
                        "(a\\(b\\)) 100 200 mvs\n");
}

TEST(UtilPs, OnePagePerSheet)
{
    State s;
    PageGeometry dg = letter();
    PrintGeometry pg = grid(1, 1);
    ASSERT_EQ(psSetupSheets(&s.ps, &dg, &pg, 0, 0), 0);
    psDocumentHeader(&s.ps, nullptr, "A title", "Rtfmill", "test");
    psStartPage(&s.ps, 0);
    // This mark is what sets the first page apart from the second, which must get the invisible
    // stroke.
    psRectFill(&s.ps, 0, 0, 10, 10);
    psEndPage(&s.ps, 0, 0);
    psStartPage(&s.ps, 1);
    psEndPage(&s.ps, 1, 1); // nothing drawn: the sheet gets the invisible stroke
    std::string out = s.text();
    // rfind from position 0 can match only at the start, so this checks how the output begins.
    EXPECT_EQ(out.rfind("%!PS-Adobe-2.0\n%%Title: A title\n%%BoundingBox: ", 0), 0u) << out;
    EXPECT_NE(out.find("%%Orientation: Portrait\n%%Creator: Rtfmill: test\n"
                       "%%Pages: (atend)\n%%PageOrder: Ascend\n%%EndComments\n"),
              std::string::npos);
    EXPECT_NE(out.find("%%Page: 1 1\n%%PageBoundingBox: "), std::string::npos);
    // The matrix turns twips into points, 1/20 = 0.05, and flips the y axis so that y grows
    // downwards from the top edge at 15840/20 = 792.
    EXPECT_NE(out.find("gsave % Page doc:1 -> print:1 Sheet 1\n[ 0.05 0 0 -0.05 0 792 ] concat\n"
                       "%%EndPageSetup\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("%%Page: 2 2\n"), std::string::npos);
    EXPECT_EQ(countOf(out, "Avoid an empty page"), 1);
    EXPECT_LT(out.find("rectfill"), out.find("Avoid an empty page"));
    EXPECT_EQ(countOf(out, "showpage grestore"), 2);
    EXPECT_NE(out.find("%%PageTrailer\n%%Trailer\n%%Pages: 2\n%%EOF\n"), std::string::npos);
    EXPECT_EQ(s.ps.psSheetsPrinted, 2);
}

// Three pages on sheets of two: pages 1 and 2 share sheet 1, and page 3 has sheet 2 to itself.
// Page comments and page setup are written per sheet, and a sheet is labelled with its first
// document page. The last page ends its sheet although half of it is unused.
TEST(UtilPs, TwoPagesOnASheet)
{
    State s;
    PageGeometry dg = letter();
    PrintGeometry pg = grid(2, 1);
    ASSERT_EQ(psSetupSheets(&s.ps, &dg, &pg, 0, 0), 0);
    for (int page = 0; page < 3; page++)
    {
        psStartPage(&s.ps, page);
        psRectFill(&s.ps, 0, 0, 10, 10);
        psEndPage(&s.ps, page, page == 2);
    }
    std::string out = s.text();
    EXPECT_EQ(countOf(out, "%%Page: "), 2) << out;
    EXPECT_NE(out.find("%%Page: (1 ..) 1\n"), std::string::npos);
    EXPECT_NE(out.find("%%Page: (3 ..) 2\n"), std::string::npos);
    EXPECT_NE(out.find("grestore % Page doc:1 -> print:1 Sheet 1\n"), std::string::npos);
    EXPECT_NE(out.find("showpage grestore % Page doc:2 -> print:2 Sheet 1\n%%PageTrailer\n"),
              std::string::npos);
    EXPECT_NE(out.find("showpage grestore % Page doc:3 -> print:3 Sheet 2\n%%PageTrailer\n"
                       "%%Trailer\n%%Pages: 2\n"),
              std::string::npos);
    EXPECT_EQ(countOf(out, "%%EndPageSetup"), 2);
}

// The first page has drawn on the sheet, so skipping the second must still write showpage, or that
// drawing would never be printed. Here %%Trailer follows directly, with no %%PageTrailer between.
TEST(UtilPs, ASkippedLastPageStillEndsAMarkedSheet)
{
    State s;
    PageGeometry dg = letter();
    PrintGeometry pg = grid(2, 1);
    ASSERT_EQ(psSetupSheets(&s.ps, &dg, &pg, 0, 0), 0);
    psStartPage(&s.ps, 0);
    psRectFill(&s.ps, 0, 0, 10, 10);
    psEndPage(&s.ps, 0, 0);
    psStartPage(&s.ps, 1);
    psSkipPage(&s.ps, 1, 1);
    std::string out = s.text();
    EXPECT_NE(out.find("showpage grestore % Page doc:2 -> print:2 Sheet 1\n%%Trailer\n"
                       "%%Pages: 1\n%%EOF\n"),
              std::string::npos)
        << out;
}

TEST(UtilPs, DestinationsAndLinks)
{
    State s;
    affineIdentity(&s.ps.psCurrentTransform);
    // No page is started here, so the transform is set by hand. The destination at y 1440 lands at
    // 1440 * -0.05 + 792 = 720. In its name the space, the byte above 127 and both parentheses
    // each become an underscore.
    s.ps.psCurrentTransform.atYY = -0.05;
    s.ps.psCurrentTransform.atY0 = 792;
    psDestination(&s.ps, 1440, "my mark\xe4(1)", 11);

    // The cases cover a web address, which becomes a URI action; a file: address, which is
    // launched by its bare path and also keeps the full URI; a plain file name without a mark; and
    // a mark alone, which becomes a destination inside the document.
    struct Case
    {
        const char* file;
        const char* mark;
        const char* target;
    } cases[] = {
        {"http://example.org/a(b)", "part 2",
         "  /Action << /Subtype /URI /URI (http://example.org/a\\(b\\)#part 2) >>\n"},
        {"file:/tmp/x.pdf", "m",
         "  /Action /Launch /File (/tmp/x.pdf)\n  /URI (file:/tmp/x.pdf#m)\n"},
        {"other.doc", nullptr, "  /Action /Launch /File (other.doc)\n"},
        {nullptr, "_NDEF_1", "  /Dest /_NDEF_1\n"},
    };
    std::string expected = "[ /Dest /my_mark__1_\n  /View [ /XYZ null 720 null ]\n/DEST pdfmark\n";
    for (const Case& c : cases)
    {
        std::string made = c.mark ? c.mark : "";
        ASSERT_EQ(psStartLink(&s.ps, c.file, c.file ? static_cast<int>(strlen(c.file)) : 0,
                              c.mark ? made.c_str() : nullptr, static_cast<int>(made.size()), 1),
                  0);
        made.assign(made.size(), '?'); // the state keeps its own copy of the mark
        psLinkAnnotation(&s.ps, 500, 100, 200, 240); // no particule drawn: nothing
        // The left edge of the rectangle comes from psLinkX0, not from the arguments: 300. The
        // others are 500 + 100 = 600 on the right, and 200 and 200 + 240 = 440 vertically.
        // Afterwards the start moves to 500 and the count returns to 0, so the same stretch is not
        // written twice.
        s.ps.psLinkX0 = 300;
        s.ps.psLinkParticuleCount = 2;
        psLinkAnnotation(&s.ps, 500, 100, 200, 240);
        EXPECT_EQ(s.ps.psLinkX0, 500);
        EXPECT_EQ(s.ps.psLinkParticuleCount, 0);
        psEndLink(&s.ps);
        expected += std::string("[ /Rect [ 300 440 600 200 ]\n  /Border [ 0 0 0 ]\n") + c.target +
                    "  /Subtype /Link\n/ANN pdfmark\n";
    }
    EXPECT_EQ(s.text(), expected);
}

TEST(UtilPs, EpsInclusionAndHeader)
{
    State s;
    // The picture's own units are points and the page's are twips, so the scales 1.0 and 0.5 are
    // multiplied by 20, with y flipped. The 2000 by 1000 twips box becomes a clip path of 100 by
    // 50 points.
    psBeginEpsf(&s.ps, 1000, 2000, 1.0, 0.5, 0, 0, 2000, 1000, "pic(1)");
    psEndEpsf(&s.ps);
    EXPECT_EQ(s.text(), "BeginEPSF\n100 dict begin\n[ 20 0 0 -10 1000 2000 ] concat\n"
                        "newpath 0 0 moveto 100 0 lineto 100 50 lineto 0 50 lineto "
                        "closepath clip\n%%BeginDocument: (pic\\(1\\))\n"
                        "%%EndDocument\nEndEPSF\n");
    StringSink sink;
    psEpsHeaderComments(sink.sos, "Rtfmill", "T", 100, 50);
    std::string eps = sink.close();
    // The creation date changes from run to run, so it is matched by a pattern; regex_match still
    // requires the whole header to fit.
    EXPECT_TRUE(std::regex_match(eps, std::regex("%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Rtfmill\n"
                                                 "%%Title: T\n%%CreationDate: [^\n]+\n"
                                                 "%%BoundingBox: 0 0 100 50\n%%EndComments\n")))
        << eps;
}

TEST(UtilPs, FaceUsesAndFontDefinitions)
{
    Afm sans("NimbusSans-Regular.afm");
    Afm serif("NimbusRoman-Bold.afm");
    PostScriptTypefaceList pstl;
    psFaceListInit(&pstl);
    TextAttribute ta;
    textAttributeInit(&ta);
    ta.taFontNumber = 3;
    ta.taFontIsBold = 1;
    ta.taFontIsSlanted = 1;
    // The resource name f3bi comes from the text attribute and not from the face: the bold,
    // slanted text is deliberately tied to a regular font.
    ASSERT_EQ(psAddFaceUse(&pstl, ENCODINGpsISO_8859_1, &sans.afi, &ta, "f", 1), 0);
    ASSERT_EQ(psAddFaceUse(&pstl, ENCODINGpsISO_8859_2, &sans.afi, &ta, "f", 1), 0); // kept first
    ta.taFontIsSlanted = 0;
    // The last argument 0 adds the face without any text using it. It is still listed in the
    // document comments, ahead of the face added earlier, but gets no f3b definition.
    ASSERT_EQ(psAddFaceUse(&pstl, ENCODINGpsISO_8859_1, &serif.afi, &ta, "f", 0), 0);

    StringSink comments;
    psDocumentFontComments(&pstl, comments.sos);
    EXPECT_EQ(comments.close(), "%%DocumentFonts: NimbusRoman-Bold\n%%+ NimbusSans-Regular\n"
                                "%%DocumentNeededFonts: NimbusRoman-Bold\n%%+ NimbusSans-Regular\n");

    State s;
    ASSERT_EQ(psDefineFonts(&s.ps, &pstl, 0), 0);
    std::string out = s.text();
    // Both encodings asked for are defined, though the reference keeps its first.
    EXPECT_EQ(countOf(out, "0 1 255 {"), 2);
    EXPECT_NE(out.find("/NimbusSans-Regular findfont dup length dict begin\n"), std::string::npos);
    EXPECT_NE(out.find("/f3bi\t{ /NimbusSans-Regular"), std::string::npos) << out;
    EXPECT_EQ(out.find("/f3b\t"), std::string::npos); // the serif face is used by no text
    EXPECT_NE(out.find("%%%%    "), std::string::npos);
    psFaceListClean(&pstl);
}

// A page made with the writer alone prints in Ghostscript: the prolog pieces,
// a re-encoded font with an accented letter, a link and a rectangle.
TEST(UtilPs, GhostscriptPrintsAProgramMadeWithTheWriter)
{
    Afm sans("NimbusSans-Regular.afm");
    PostScriptTypefaceList pstl;
    psFaceListInit(&pstl);
    TextAttribute ta;
    textAttributeInit(&ta);
    ta.taFontNumber = 0;
    ta.taFontSizeHalfPoints = 24;
    ASSERT_EQ(psAddFaceUse(&pstl, ENCODINGpsISO_8859_1, &sans.afi, &ta, "f", 1), 0);

    const fs::path dir = testfolder::FreshTestDir();
    fs::path file = dir / "writer.ps";
    SioOutputStream* sos = sioFileOutputCreate(file.c_str());
    ASSERT_TRUE(sos);
    PrintingState ps;
    psInit(&ps);
    ps.psOutput = sos;
    PageGeometry dg = letter();
    PrintGeometry pg = grid(1, 1);
    ASSERT_EQ(psSetupSheets(&ps, &dg, &pg, 0, 0), 0);
    psDocumentHeader(&ps, &pstl, "Writer test", "Rtfmill", "test");
    psWritePdfmarkEmulation(sos);
    psWriteRectfillEmulation(sos);
    psWriteSelectfontEmulation(sos);
    psWriteEpsfProcedures(sos);
    // psShowAt writes a string, x, y and mvs, so the program needs this procedure before its first
    // text: moveto takes the two numbers and leaves the string for show.
    sioOutputPutString("/mvs { moveto show } bind def\n", sos);
    ASSERT_EQ(psDefineFonts(&ps, &pstl, 0), 0);
    psStartPage(&ps, 0);
    psSelectFont(&ps, "f", &ta);
    psSetRgbColor(&ps, 0, 0, 0);
    const unsigned char text[] = "Caf\xe9 (writer)";
    // The terminating zero of the literal is not part of the text, hence the - 1.
    psShowAt(&ps, text, sizeof text - 1, 1440, 1440);
    psStartLink(&ps, "https://example.org/", 20, nullptr, 0, 0);
    ps.psLinkX0 = 1440;
    ps.psLinkParticuleCount = 1;
    psLinkAnnotation(&ps, 1440, 2000, 1200, 300);
    psEndLink(&ps);
    psRectFill(&ps, 1440, 2000, 2880, 200);
    psEndPage(&ps, 0, 1);
    psClean(&ps);
    // Closing comes before Ghostscript runs, so that buffered output has reached the file.
    ASSERT_EQ(sioOutputClose(sos), 0);
    psFaceListClean(&pstl);

    std::string out = runGs("txtwrite", file);
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    // The text went in as the single Latin-1 byte E9 and comes out of the txtwrite device as
    // UTF-8, C3 A9, so a match shows that the re-encoded font maps the letter correctly.
    EXPECT_NE(out.find("Caf\xc3\xa9 (writer)"), std::string::npos) << out;
}
