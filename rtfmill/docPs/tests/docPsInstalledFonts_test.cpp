// A font the document names and the machine has (or one fontconfig puts in
// its place as made to its measures) is the face the text is measured with
// and the face embedded in the PostScript; a font it has nothing for prints
// in the URW faces. The fonts are the ones scripts/install-deps installs.
#include "docPsTestUtil.h"

#include "docLayout/docLayoutFontconfigFaces.h"

#include "appUtil/utilPsCid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

using namespace pstest;

namespace
{
// 300 words of a paragraph, then bold, italic and bold italic text with
// characters outside ASCII.
std::string documentIn(const std::string& font)
{
    static const char* const words[] = {"the",     "report",  "shows",  "that",  "every",
                                        "measure", "of",      "growth", "held",  "steady",
                                        "through", "quarter", "while",  "costs", "rose"};
    std::mt19937 pick(7);
    std::string text = "Opening words";
    for (int i = 2; i < 300; i++)
        text += std::string(" ") + words[pick() % (sizeof words / sizeof words[0])];
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 " + font +
           ";}}\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440"
           "{\\pard\\f0\\fs24 " +
           text +
           "\\par}{\\pard\\f0\\fs24\\b Bold words {\\i bold italic}\\par}"
           "{\\pard\\f0\\fs24\\i Italic caf\\'e9 \\u8220\\'3fquoted\\u8221\\'3f\\par}}";
}

int countOf(const std::string& s, const std::string& what)
{
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        n++;
    return n;
}

struct Printed
{
    std::string ps, pdfFonts, text, log;
    int lines = 0; // of the 300 words
};

Printed printIn(const std::string& font)
{
    Printed p;
    std::filesystem::path folder = testfolder::FreshTestDir("installedfont");
    std::ofstream(folder / "html_doc.rtf") << documentIn(font);
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>/dev/null", folder);
    EXPECT_EQ(r.status, 0) << r.out;
    p.ps = layouttest::readFile(folder / "ps.ps");
    // Every word is shown at its place: the first paragraph's lines are
    // the heights its words stand at, above those of the other two.
    std::set<int> ys;
    std::istringstream in(p.ps);
    for (std::string line; std::getline(in, line);)
    {
        size_t end = line.rfind(" mvs");
        size_t close = line.rfind(')');
        if (end == std::string::npos || end + 4 != line.size() || close == std::string::npos)
            continue;
        int x = 0, y = 0;
        std::istringstream(line.substr(close + 1)) >> x >> y;
        ys.insert(y);
    }
    p.lines = static_cast<int>(ys.size()) - 2;
    ShellRun gs = renderWithGhostscript(folder / "ps.ps", "pdfwrite", "ps.pdf", 72);
    p.log = gs.out;
    EXPECT_EQ(gs.status, 0) << gs.out;
    p.pdfFonts = shell("pdffonts ps.pdf", folder).out;
    p.text = shell("pdftotext -enc UTF-8 ps.pdf -", folder).out;
    std::filesystem::remove_all(folder);
    return p;
}
} // namespace

TEST(DocPsInstalledFonts, TheFaceMeasuredIsTheFaceEmbedded)
{
    const Printed times = printIn("Times");
    ASSERT_GT(times.lines, 15);
    const struct
    {
        const char* font;
        const char* face; // how the PostScript names of the faces embedded start; NULL none
        int fewestLines, mostLines;
        const char* urwFace = "NimbusRoman"; // the catalog's face, when none is embedded
    } cases[] = {
        // DejaVu Serif is much wider than Times.
        {"DejaVu Serif", "DejaVuSerif", times.lines * 6 / 5, 1000},
        // The families made to the measures of the office fonts.
        {"Times New Roman", "LiberationSerif", times.lines - 1, times.lines + 1},
        {"Arial", "LiberationSans", 0, 1000},
        {"Calibri", "Carlito", 0, 1000},
        {"Cambria", "Caladea", 0, 1000},
        // Nothing installed for it: the URW serif face the catalog gives.
        {"Nonexistent Foo", nullptr, times.lines, times.lines},
        // A URW family by its own name: that family of the catalog, wider
        // than Times, not the sans serif face of a font of no known kind.
        {"URW Bookman", nullptr, times.lines + 2, 1000, "URWBookman"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.font);
        const Printed p = printIn(c.font);
        EXPECT_GE(p.lines, c.fewestLines);
        EXPECT_LE(p.lines, c.mostLines);
        if (c.face)
        {
            // The regular, bold, italic and bold italic faces.
            const std::string face = c.face;
            EXPECT_EQ(countOf(p.ps, "%%BeginFont " + face), 4);
            EXPECT_EQ(countOf(p.pdfFonts, "+" + face), 4) << p.pdfFonts;
            for (const char* style : {"-Bold ", "-Italic ", "-BoldItalic "})
                EXPECT_NE(p.pdfFonts.find(face + style), std::string::npos) << p.pdfFonts;
            EXPECT_NE(p.ps.find("/FontType 42 def"), std::string::npos);
            EXPECT_EQ(p.pdfFonts.find("Nimbus"), std::string::npos) << p.pdfFonts;
        }
        else
        {
            EXPECT_EQ(p.ps.find("%%BeginFont"), std::string::npos);
            EXPECT_NE(p.pdfFonts.find(c.urwFace), std::string::npos) << p.pdfFonts;
        }
        // The text reads back, and Ghostscript took the fonts without a word.
        EXPECT_NE(p.text.find("Opening words"), std::string::npos) << p.text;
        EXPECT_NE(p.text.find("Bold words bold italic"), std::string::npos) << p.text;
        EXPECT_NE(p.text.find("Italic café “quoted”"), std::string::npos) << p.text;
        EXPECT_EQ(p.log.find("rror"), std::string::npos) << p.log;
    }
}

namespace
{
// The body lines of a PDF as pdftotext lays them out, blanks squeezed;
// without headers, footers and notes (whose numbers stand apart).
std::vector<std::string> bodyLines(const std::filesystem::path& pdf)
{
    ShellRun text =
        shell("pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -", pdf.parent_path());
    std::vector<std::string> lines;
    std::istringstream in(text.out);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string squeezed;
        for (std::string w; words >> w;)
            squeezed += (squeezed.empty() ? "" : " ") + w;
        if (squeezed.empty() || squeezed.find("HDR-") != std::string::npos ||
            squeezed.find("FTR-") != std::string::npos ||
            squeezed.find("Notetext") != std::string::npos ||
            squeezed.find_first_not_of("0123456789 ") == std::string::npos)
            continue;
        lines.push_back(squeezed.substr(0, squeezed.find(" Anchor")));
    }
    return lines;
}
} // namespace

TEST(DocPsInstalledFonts, LinesBreakWhereTheOfficeSuiteBreaksThem)
{
    // Reports the office suite set in DejaVu Serif, and in Calibri (which
    // it sets in Carlito): every body line ends at the same word.
    for (const char* name : {"dejavuReport", "calibriReport"})
    {
        SCOPED_TRACE(name);
        std::filesystem::path folder = testfolder::FreshTestDir("installedlines");
        std::filesystem::copy_file(layouttest::testData(std::string("corpus/") + name + ".rtf"),
                                   folder / "html_doc.rtf");
        ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>/dev/null", folder);
        ASSERT_EQ(r.status, 0);
        ShellRun gs = renderWithGhostscript(folder / "ps.ps", "pdfwrite", "ps.pdf", 72);
        ASSERT_EQ(gs.status, 0) << gs.out;
        std::vector<std::string> ours = bodyLines(folder / "ps.pdf");
        std::vector<std::string> office =
            bodyLines(layouttest::testData(std::string("corpus/") + name + ".pdf"));
        ASSERT_GT(office.size(), 300u);
        EXPECT_EQ(ours.size(), office.size());
        std::string differing;
        for (size_t i = 0; i < ours.size() && i < office.size() && differing.size() < 2000; i++)
            if (ours[i] != office[i])
                differing += "\n  ours   " + ours[i] + "\n  office " + office[i];
        EXPECT_EQ(differing, "");
        std::filesystem::remove_all(folder);
    }
}

TEST(DocPsInstalledFonts, TheNoteRuleTakesTheRoomTheOfficeSuiteGivesIt)
{
    // A page of DejaVu Serif lines, the first with a note, written as the
    // office suite writes it: the office suite keeps a millimetre above and
    // below the half point rule, so a top margin 20 twips larger leaves one
    // line fewer on the page, as it does there.
    const struct
    {
        int topMargin, linesOnPageOne;
    } cases[] = {{1690, 38}, {1710, 37}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.topMargin);
        std::string rtf =
            "{\\rtf1\\ansi\\deff4{\\fonttbl{\\f4\\froman Nimbus Roman;}{\\f8\\fnil DejaVu Serif;}}"
            "{\\stylesheet{\\s0\\f4\\fs24 Normal;}{\\s31\\sbasedon0\\li288\\fi-288\\fs20 Footnote;}}"
            "\\sectd\\pgwsxn12240\\pghsxn15840\\marglsxn1440\\margrsxn1440\\margtsxn" +
            std::to_string(c.topMargin) +
            "\\margbsxn1584\\ftnbj\\ftnstart1\\ftnrstcont\\ftnnar{\\*\\ftnsep\\chftnsep}";
        for (int i = 1; i <= 42; i++)
        {
            rtf += "\\pard\\plain\\s0\\nowidctlpar\\f8\\fs24\\sl276\\slmult1 L" + std::to_string(i) +
                   " one line.";
            if (i == 1)
                rtf += "{\\super\\chftn{\\*\\footnote\\chftn\\pard\\plain\\s31\\li288\\fi-288\\fs20"
                       "{\\tab Note text.}}}";
            rtf += "\\par\n";
        }
        rtf += "}";
        std::filesystem::path folder = testfolder::FreshTestDir("noterule");
        std::ofstream(folder / "html_doc.rtf") << rtf;
        ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>/dev/null", folder);
        ASSERT_EQ(r.status, 0);
        ShellRun gs = renderWithGhostscript(folder / "ps.ps", "pdfwrite", "ps.pdf", 72);
        ASSERT_EQ(gs.status, 0) << gs.out;
        const std::string pageOne = shell("pdftotext -l 1 ps.pdf -", folder).out;
        EXPECT_EQ(countOf(pageOne, " one line."), c.linesOnPageOne) << pageOne;
        EXPECT_EQ(countOf(pageOne, "Note text."), 1);
        std::filesystem::remove_all(folder);
    }
}

namespace
{
struct GetpsRun
{
    int status = -1;
    std::string ps, pdfFonts, text, log;
};

// A document through the program and Ghostscript, in a folder of its own.
GetpsRun getps(const std::string& rtf)
{
    GetpsRun g;
    std::filesystem::path folder = testfolder::FreshTestDir("documentfonts");
    std::ofstream(folder / "html_doc.rtf") << rtf;
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps", folder);
    g.status = r.status;
    g.log = r.out;
    g.ps = layouttest::readFile(folder / "ps.ps");
    if (r.status == 0 &&
        renderWithGhostscript(folder / "ps.ps", "pdfwrite", "ps.pdf", 72).status == 0)
    {
        g.pdfFonts = shell("pdffonts ps.pdf", folder).out;
        g.text = shell("pdftotext -enc UTF-8 ps.pdf -", folder).out;
    }
    std::filesystem::remove_all(folder);
    return g;
}

// The x (in points from the page's left edge) where the text shows the
// word, from the PostScript's show operators; -1 when it shows none.
double xOfWord(const std::string& ps, const std::string& word)
{
    std::istringstream in(ps);
    for (std::string line; std::getline(in, line);)
    {
        size_t at = line.find("(" + word + ")");
        size_t end = line.rfind(" mvs");
        if (at == std::string::npos || end == std::string::npos)
            continue;
        int x = 0, y = 0;
        std::istringstream(line.substr(line.rfind(')') + 1)) >> x >> y;
        return x / 20.0;
    }
    return -1;
}
} // namespace

// The face each run prints in: by the font's name, else by its alternative
// name; the default font for text outside the table; the \dbch font for the
// East Asian characters.
TEST(DocPsInstalledFonts, EachRunPrintsInTheFaceItsDocumentNames)
{
    const std::string table = "{\\fonttbl{\\f0\\froman Times New Roman;}"
                              "{\\f1\\fmodern Courier New;}"
                              "{\\f4\\fnil\\fcharset134 WenQuanYi Zen Hei;}}";
    const struct
    {
        const char* name;
        std::string rtf;
        const char* face;
        const char* notFace;
    } cases[] = {
        {"an alternative name",
         "{\\rtf1{\\fonttbl{\\f0 XyzUnknown{\\*\\falt Courier New};}}\\f0 Hello\\par}",
         "LiberationMono", "NimbusSans"},
        {"the default font", "{\\rtf1\\deff1" + table + " text\\par}", "LiberationMono",
         "LiberationSerif"},
        {"a font the table lacks", "{\\rtf1\\deff1" + table + "{\\f11 text}\\par}",
         "LiberationMono", "NimbusSansNarrow"},
        {"a font the table lacks, no default", "{\\rtf1" + table + "{\\f11 text}\\par}",
         "LiberationSerif", "NimbusSansNarrow"},
        {"an East Asian run's font",
         "{\\rtf1" + table + "\\f0 {\\dbch\\af4 \\u20013?\\u25991?}\\par}", "WenQuanYi",
         "SungtiL"},
        {"a CJK font the machine has",
         "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134 WenQuanYi Zen Hei Mono;}}\\f0 \\u20013?\\par}",
         "WenQuanYiZenHeiMono", "SungtiL"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetpsRun g = getps(c.rtf);
        ASSERT_EQ(g.status, 0) << g.log;
        EXPECT_NE(g.pdfFonts.find(c.face), std::string::npos) << g.pdfFonts;
        EXPECT_EQ(g.pdfFonts.find(c.notFace), std::string::npos) << g.pdfFonts;
    }
}

// The text after a list number goes to the tab stop the list level gives:
// 2 inches from the margin of an inch and a quarter.
TEST(DocPsInstalledFonts, TheTextAfterAListNumberGoesToTheLevelsTabStop)
{
    GetpsRun g = getps(
        "{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}}"
        "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"
        "\\fi-360\\li720\\tx2880}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
        "\\margl1800\\f0\\pard\\ls1 Item\\par}");
    ASSERT_EQ(g.status, 0) << g.log;
    EXPECT_NEAR(xOfWord(g.ps, "Item"), 234, 0.5) << g.ps.substr(0, 4000);
}

// A table that fills every font number leaves the document printable: the
// catalog's own fonts find no number, and the log says so.
TEST(DocPsInstalledFonts, AFontTableOfEveryNumberPrints)
{
    std::string rtf = "{\\rtf1{\\fonttbl";
    for (int n = 0; n < FONT_MAX_NUMBER + 100; n++)
        rtf += "{\\f" + std::to_string(n) + "\\fnil Face" + std::to_string(n) + ";}";
    rtf += "}\\f0 First {\\f32767 last}\\par}";
    GetpsRun g = getps(rtf);
    ASSERT_EQ(g.status, 0) << g.log.substr(0, 2000);
    EXPECT_NE(g.text.find("First last"), std::string::npos) << g.text;
    EXPECT_LT(std::count(g.log.begin(), g.log.end(), '\n'), 20) << g.log.substr(0, 2000);
}

// Names never seen each cost fontconfig a query: one document asks about a
// bounded number of them, and the answers kept for later runs stay few.
TEST(DocPsInstalledFonts, ADocumentOfThousandsOfUnknownFontsAsksAboutAFew)
{
    const int fonts = 3000;
    // Names of this run alone: earlier runs kept answers of their own.
    const std::string unknown = "Never Seen Face " + std::to_string(getpid()) + "-";
    std::string rtf = "{\\rtf1{\\fonttbl";
    for (int n = 0; n < fonts; n++)
        rtf += "{\\f" + std::to_string(n) + "\\fnil " + unknown + std::to_string(n) + ";}";
    rtf += "}";
    for (int n = 0; n < fonts; n += 10)
        rtf += "{\\f" + std::to_string(n) + " w" + std::to_string(n) + "} ";
    rtf += "\\par}";
    GetpsRun g = getps(rtf);
    ASSERT_EQ(g.status, 0) << g.log.substr(0, 2000);
    std::string text = g.text;
    text.erase(std::remove_if(text.begin(), text.end(), ::isspace), text.end());
    EXPECT_NE(text.find("w0w10"), std::string::npos) << g.text;
    EXPECT_NE(text.find("w2980w2990"), std::string::npos) << g.text;
    // The kept answers of the run's cache folder.
    const char* cache = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    ASSERT_TRUE(cache || home);
    std::filesystem::path folder =
        (cache ? std::filesystem::path(cache) : std::filesystem::path(home) / ".cache") / "Folivo";
    int answers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("rtfmill-fontconfig-answers", 0) == 0)
            answers += countOf(layouttest::readFile(entry.path()), unknown);
    EXPECT_GT(answers, 0);
    EXPECT_LE(answers, DOC_FONTCONFIG_MOST_NAMES_ASKED);
    EXPECT_LT(answers, fonts / 10);
}

// The CJK fonts have no italic face: italic Chinese text is printed slanted,
// upright text upright.
TEST(DocPsInstalledFonts, ItalicChineseLeansRight)
{
    const std::regex selection("\\[ (\\d+) 0 (\\d+) -(\\d+) 0 0 \\] selectfont");
    for (bool italic : {false, true})
    {
        SCOPED_TRACE(italic);
        GetpsRun g = getps(std::string("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\f0") +
                           (italic ? "\\i" : "") + " \\u20013?\\u25991?\\par}");
        ASSERT_EQ(g.status, 0) << g.log;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(g.ps, m, selection));
        const int size = std::stoi(m[1]), lean = std::stoi(m[2]);
        EXPECT_EQ(size, std::stoi(m[3]));
        EXPECT_EQ(lean, italic ? size * PS_CID_SLANT_PERCENT / 100 : 0);
        EXPECT_NE(g.text.find("中文"), std::string::npos) << g.text;
    }
}

// Quotes, ellipses and dashes in an East Asian font (the font of Chinese
// text, or of a double-byte run after its Chinese characters) are set in the
// CJK font at full width, as the office suite sets them; in Latin text in the
// Latin face.
TEST(DocPsInstalledFonts, PunctuationInsideChineseTextIsFullWidth)
{
    std::string punctuation;
    for (int i = 0; i < 3; i++)
        punctuation += "\\u8220?\\u8221?\\u8216?\\u8217?\\u8230?\\u8212?";
    const struct
    {
        const char* name;
        std::string body;
        double wide; // the x of the word after the text, less the margin
    } cases[] = {
        // One ideograph and 18 marks of 12 points, then a space of 3.
        {"in an East Asian font", "{\\f4 \\u20013?" + punctuation + "} After", 12 + 18 * 12 + 3},
        {"in a double-byte run", "{\\dbch\\af4 \\u20013?" + punctuation + "} After",
         12 + 18 * 12 + 3},
        // A Chinese family by its name, in no Chinese character set.
        {"in a font named as a Chinese one", "{\\f5 \\u20013?" + punctuation + "} After",
         12 + 18 * 12 + 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetpsRun g = getps("{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}"
                           "{\\f4\\fnil\\fcharset134 SimSun;}{\\f5\\fnil\\fcharset0 SimSun;}}"
                           "\\margl1800\\f0\\fs24 " +
                           c.body + "\\par}");
        ASSERT_EQ(g.status, 0) << g.log;
        EXPECT_NEAR(xOfWord(g.ps, "After") - 90, c.wide, 0.5);
        EXPECT_NE(g.text.find("中“”‘’…—“”‘’…—“”‘’…— After"), std::string::npos) << g.text;
    }
    // Latin text keeps its quotes narrow.
    GetpsRun latin = getps("{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}}\\margl1800\\f0\\fs24 "
                           "a" + punctuation + " After\\par}");
    ASSERT_EQ(latin.status, 0);
    EXPECT_LT(xOfWord(latin.ps, "After") - 90, 18 * 8);
}
