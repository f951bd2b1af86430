// Whole documents through the PostScript command: golden ps.ps files, each
// rendered by Ghostscript and turned into PDF by ps2pdf, one page against a
// checked-in grey rendering, the edge cases of the document's structure,
// broken pictures, the border styles of a LibreOffice document, and failures
// that must leave nothing behind.
#include "docPsTestUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <sstream>

using namespace pstest;

namespace
{
std::string fileText(const std::filesystem::path& p)
{
    return layouttest::readFile(p);
}

// Prints a fixture through the command into a fresh folder; its ps.ps. The
// command runs in that folder on the bare file name, as getps does, so that
// what the document names its file does not depend on where the build lies
// (a long path is wrapped over several comment lines).
std::filesystem::path printFixture(const std::string& fixture, int* result)
{
    std::filesystem::path folder = testfolder::FreshTestDir(fixture);
    std::filesystem::copy_file(layouttest::testData(fixture), folder / "html_doc.rtf");
    AppDescriptor ad = printDescriptor();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    *result = appConvertToPostScript(&ad, "html_doc.rtf", "ps.ps", nullptr);
    std::filesystem::current_path(before);
    return folder / "ps.ps";
}

// The file against its golden copy; DOCPS_UPDATE_GOLDEN=1 writes the copy.
// Lines that name the input's folder are compared without it.
std::string checkGolden(const std::filesystem::path& ps, const std::string& name)
{
    std::string text = fileText(ps);
    std::string folder = ps.parent_path().string() + "/";
    for (size_t at; (at = text.find(folder)) != std::string::npos;)
        text.erase(at, folder.size());
    if (getenv("DOCPS_UPDATE_GOLDEN"))
    {
        std::ofstream(layouttest::testData("golden/" + name), std::ios::binary) << text;
        return "";
    }
    return layouttest::checkGolden(text, name);
}

int countOf(const std::string& s, const std::string& what)
{
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        n++;
    return n;
}

struct Grey
{
    int wide = 0, high = 0;
    std::vector<unsigned char> pixels;
};

// A binary PGM file.
Grey readPgm(const std::filesystem::path& p)
{
    Grey g;
    std::ifstream in(p, std::ios::binary);
    // The header's four words, past comment lines.
    std::vector<std::string> words;
    while (words.size() < 4 && in)
    {
        in >> std::ws;
        if (in.peek() == '#')
        {
            std::string comment;
            std::getline(in, comment);
            continue;
        }
        std::string w;
        in >> w;
        words.push_back(w);
    }
    in.get();
    if (words.size() < 4)
        return Grey{};
    std::string magic = words[0];
    g.wide = atoi(words[1].c_str());
    g.high = atoi(words[2].c_str());
    int maxval = atoi(words[3].c_str());
    if (magic != "P5" || g.wide <= 0 || g.high <= 0 || maxval != 255)
        return Grey{};
    g.pixels.resize(static_cast<size_t>(g.wide) * g.high);
    in.read(reinterpret_cast<char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
    return g;
}
} // namespace

TEST(DocPsDocument, GoldenFilesRenderAndConvert)
{
    for (const char* fixture : {"pictures.rtf", "letter.rtf"})
    {
        SCOPED_TRACE(fixture);
        int res = -1;
        std::filesystem::path ps = printFixture(fixture, &res);
        ASSERT_EQ(res, 0);
        std::string name = std::string(fixture).substr(0, strlen(fixture) - 4) + ".ps";
        EXPECT_EQ(checkGolden(ps, name), "");

        ShellRun gs = renderWithGhostscript(ps, "png16m", (ps.parent_path() / "page%d.png").string(), 50);
        EXPECT_EQ(gs.status, 0) << gs.out;
        EXPECT_EQ(gs.out.find("Error"), std::string::npos) << gs.out;
        EXPECT_TRUE(std::filesystem::exists(ps.parent_path() / "page1.png"));
        ShellRun pdf = shell("ps2pdf ps.ps ps.pdf", ps.parent_path());
        EXPECT_EQ(pdf.status, 0) << pdf.out;
        EXPECT_GT(std::filesystem::file_size(ps.parent_path() / "ps.pdf"), 1000u);
        std::filesystem::remove_all(ps.parent_path());
    }
}

// Printing writes its numbers in the C locale and then gives the caller's
// numeric locale back, whichever it was.
TEST(DocPsDocument, PrintingLeavesTheCallersNumericLocale)
{
    const std::string before = setlocale(LC_NUMERIC, nullptr);
    for (const char* locale : {"C", "C.UTF-8"})
    {
        SCOPED_TRACE(locale);
        ASSERT_NE(setlocale(LC_NUMERIC, locale), nullptr);
        int res = -1;
        std::filesystem::path ps = printFixture("letter.rtf", &res);
        ASSERT_EQ(res, 0);
        EXPECT_EQ(checkGolden(ps, "letter.ps"), "");
        EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), locale);
        std::filesystem::remove_all(ps.parent_path());
    }
    setlocale(LC_NUMERIC, before.c_str());
}

TEST(DocPsDocument, PageMatchesTheReferenceRendering)
{
    int res = -1;
    std::filesystem::path ps = printFixture("pictures.rtf", &res);
    ASSERT_EQ(res, 0);
    std::filesystem::path page = ps.parent_path() / "page.pgm";
    ShellRun gs = shell("gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 -sDEVICE=pgmraw "
                   "-r24 -dTextAlphaBits=4 -dGraphicsAlphaBits=4 -sOutputFile=page.pgm ps.ps",
                   ps.parent_path());
    ASSERT_EQ(gs.status, 0) << gs.out;
    if (getenv("DOCPS_UPDATE_GOLDEN"))
        std::filesystem::copy_file(page, layouttest::testData("golden/picturesPage1.pgm"),
                                   std::filesystem::copy_options::overwrite_existing);
    Grey got = readPgm(page), want = readPgm(layouttest::testData("golden/picturesPage1.pgm"));
    ASSERT_GT(want.wide, 0);
    ASSERT_EQ(got.wide, want.wide);
    ASSERT_EQ(got.high, want.high);
    long total = 0, far = 0;
    for (size_t i = 0; i < got.pixels.size(); i++)
    {
        int d = std::abs(got.pixels[i] - want.pixels[i]);
        total += d;
        if (d > 64)
            far++;
    }
    double mean = static_cast<double>(total) / got.pixels.size();
    EXPECT_LT(mean, 2.0);
    EXPECT_LT(far, static_cast<long>(got.pixels.size() / 200)) << "pixels far off";
    std::filesystem::remove_all(ps.parent_path());
}

TEST(DocPsDocument, StructureOfTheDocument)
{
    int res = -1;
    std::filesystem::path ps = printFixture("letter.rtf", &res);
    ASSERT_EQ(res, 0);
    std::string text = fileText(ps);
    // Without a title of its own the document is named by its file.
    EXPECT_NE(text.find("%%Title: html_doc.rtf\n"), std::string::npos);
    EXPECT_NE(text.find("  /Title (html_doc.rtf)\n"), std::string::npos);
    // The print time is stamped, so the information block is always there.
    EXPECT_NE(text.find("  /Creator (Folivo: https://folivo.invalid/)\n"), std::string::npos);
    EXPECT_NE(text.find("/DOCINFO pdfmark"), std::string::npos);
    // The link wraps over three lines: one annotation per line, same target;
    // the note's number in the text and in the note link to each other.
    EXPECT_EQ(countOf(text, "/ANN pdfmark"), 5);
    EXPECT_EQ(countOf(text, "/URI (https://example.org/catalogue)"), 3);
    // The note reference and the note point at each other.
    EXPECT_NE(text.find("[ /Dest /_NREF_1\n"), std::string::npos);
    EXPECT_NE(text.find("[ /Dest /_NDEF_1\n"), std::string::npos);
    // The header's dash is outside Latin-1: shown by its glyph name.
    EXPECT_NE(text.find("/endash glyphshow"), std::string::npos);
    // Two pages, and the trailer counts them.
    EXPECT_EQ(countOf(text, "%%Page: "), 2);
    EXPECT_NE(text.find("%%Trailer\n%%Pages: 2\n%%EOF\n"), std::string::npos);
    std::filesystem::remove_all(ps.parent_path());
}

TEST(DocPsDocument, BrokenPicturesAreLoggedAndThePageStillRenders)
{
    testing::internal::CaptureStderr();
    int res = -1;
    std::filesystem::path ps = printFixture("badinput.rtf", &res);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(res, 0) << log;
    // A line each for the JPEG, the PNG and the EMF that keep only their frames.
    EXPECT_NE(log.find("docPsPrintImage.cpp"), std::string::npos) << log;
    EXPECT_GE(countOf(fileText(ps), "closepath stroke\n"), 3);
    EXPECT_NE(fileText(ps).find("(After)"), std::string::npos);
    EXPECT_NE(fileText(ps).find("(pictures.)"), std::string::npos);
    ShellRun gs = renderWithGhostscript(ps, "png16m", (ps.parent_path() / "page%d.png").string(), 30);
    EXPECT_EQ(gs.status, 0) << gs.out;
    EXPECT_EQ(gs.out.find("Error"), std::string::npos) << gs.out;
    std::filesystem::remove_all(ps.parent_path());
}

TEST(DocPsDocument, TheBorderStylesOfALibreOfficeDocumentPrintAsTheyLook)
{
    int res = -1;
    std::filesystem::path ps = printFixture("borders.rtf", &res);
    ASSERT_EQ(res, 0);
    std::string text = fileText(ps);
    // Thirteen framed paragraphs and a framed cell drew some sixty rectangles when
    // every style was one line; dots and dashes make hundreds, double lines
    // two each, and the grooves and ridges a light half.
    EXPECT_GT(countOf(text, "rectfill\n"), 400);
    EXPECT_NE(text.find("0.74902 setgray\n"), std::string::npos);
    // The orange paragraph and the blue cell are filled.
    EXPECT_NE(text.find("1 0.8 0 setrgbcolor\n"), std::string::npos);
    EXPECT_NE(text.find("0.752941 0.752941 1 setrgbcolor\n"), std::string::npos);
    ShellRun gs = renderWithGhostscript(ps, "png16m", (ps.parent_path() / "page%d.png").string(), 30);
    EXPECT_EQ(gs.status, 0) << gs.out;
    EXPECT_EQ(gs.out.find("Error"), std::string::npos) << gs.out;
    std::filesystem::remove_all(ps.parent_path());
}

TEST(DocPsDocument, FailuresLeaveNothingBehind)
{
    std::filesystem::path folder = testfolder::FreshTestDir("failures");
    AppDescriptor ad = printDescriptor();
    // No input: no output, and no file of the run left in the folder.
    testing::internal::CaptureStderr();
    EXPECT_EQ(appConvertToPostScript(&ad, (folder / "missing.rtf").c_str(),
                                     (folder / "ps.ps").c_str(), nullptr),
              -1);
    // Input and output the same file: untouched.
    std::ofstream(folder / "same.rtf") << "{\\rtf1 keep me\\par}";
    EXPECT_EQ(appConvertToPostScript(&ad, (folder / "same.rtf").c_str(),
                                     (folder / "same.rtf").c_str(), nullptr),
              -1);
    // An output folder that does not exist.
    EXPECT_EQ(appConvertToPostScript(&ad, (folder / "same.rtf").c_str(),
                                     (folder / "nowhere" / "ps.ps").c_str(), nullptr),
              -1);
    // An unknown paper.
    EXPECT_EQ(appConvertToPostScript(&ad, (folder / "same.rtf").c_str(),
                                     (folder / "ps.ps").c_str(), "no such paper"),
              -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fileText(folder / "same.rtf"), "{\\rtf1 keep me\\par}");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"same.rtf"});
    std::filesystem::remove_all(folder);
}

namespace
{
int closedObjects = 0;
void countClosed(DocBuffer* bd, DocTreeItem* paraBi, ParaParticule* tp, void* through)
{
    closedObjects++;
    docFreeObjectImage(bd, paraBi, tp, through);
}

int refuseLayout(AppDocument*, DrawingData*)
{
    return -1;
}
} // namespace

TEST(DocPsDocument, EachObjectIsClosedOnceOnEveryRoad)
{
    // Two pictures in the body and one in the header.
    std::filesystem::path folder = testfolder::FreshTestDir("closing");
    std::string pict = "{\\pict\\wmetafile8\\picw100\\pich100\\picwgoal1440\\pichgoal1440 "
                       "010009000003110000000000050000000b0200000000030000000000}";
    std::ofstream(folder / "in.rtf") << "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}{\\header\\pard h" +
                                            pict + "\\par}\\pard a" + pict + " b" + pict +
                                            "\\par}";
    DocCloseObject kept = appDocumentCloseObject;
    appDocumentCloseObject = countClosed;
    const struct
    {
        const char* name;
        bool refuseLayout;
        std::string output;
        int result;
    } cases[] = {
        {"printed", false, (folder / "ps.ps").string(), 0},
        {"layoutRefused", true, (folder / "ps.ps").string(), -1},
        {"noOutput", false, (folder / "nowhere" / "ps.ps").string(), -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AppDescriptor ad = printDescriptor();
        if (c.refuseLayout)
            ad.adLayoutDocument = refuseLayout;
        closedObjects = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(appConvertToPostScript(&ad, (folder / "in.rtf").c_str(), c.output.c_str(),
                                         nullptr),
                  c.result);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(closedObjects, 3);
    }
    appDocumentCloseObject = kept;
    std::filesystem::remove_all(folder);
}
