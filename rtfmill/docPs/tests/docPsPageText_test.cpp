// What "Rtfmill getps" prints on each page, read back from the PDF that
// ps2pdf makes of ps.ps: fields computed from the layout, page numbers of
// sections, hidden text.
#include "docPsTestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <vector>

using namespace pstest;

namespace
{
const char* const head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0 ";

// The text of each page of the document, its runs of white space made one blank.
std::vector<std::string> printedPages(const std::string& rtf)
{
    std::filesystem::path folder = testfolder::FreshTestDir("pagetext");
    std::ofstream(folder / "html_doc.rtf") << rtf;
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps", folder);
    EXPECT_EQ(r.status, 0) << r.out;
    ShellRun pdf = shell("ps2pdf ps.ps ps.pdf", folder);
    EXPECT_EQ(pdf.status, 0) << pdf.out;
    ShellRun text = shell("pdftotext -enc UTF-8 ps.pdf -", folder);
    EXPECT_EQ(text.status, 0) << text.out;
    std::vector<std::string> pages(1);
    for (char c : text.out)
    {
        if (c == '\f')
            pages.emplace_back();
        else if (c == ' ' || c == '\n')
        {
            if (!pages.back().empty() && pages.back().back() != ' ')
                pages.back() += ' ';
        }
        else
            pages.back() += c;
    }
    pages.pop_back(); // after the last page's form feed
    for (std::string& p : pages)
        if (!p.empty() && p.back() == ' ')
            p.pop_back();
    return pages;
}

// Where pdftotext places each word of the PDF: its left and its top, in
// points from the top left of its page, by the word; the last one of a word
// that comes more than once.
struct WordPlace
{
    double left = 0, top = 0;
};

std::map<std::string, WordPlace> wordPlaces(const std::filesystem::path& folder)
{
    std::map<std::string, WordPlace> places;
    ShellRun boxes = shell("pdftotext -bbox ps.pdf -", folder);
    std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), word);
         it != std::sregex_iterator(); ++it)
        places[(*it)[3].str()] = WordPlace{std::stod((*it)[1].str()), std::stod((*it)[2].str())};
    return places;
}

// Prints the document in a fresh folder and makes ps.pdf of it there.
std::filesystem::path printToPdf(const std::string& rtf, const char* name)
{
    std::filesystem::path folder = testfolder::FreshTestDir(name);
    std::ofstream(folder / "html_doc.rtf") << rtf;
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps", folder);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(shell("ps2pdf ps.ps ps.pdf", folder).status, 0);
    return folder;
}

struct PageTextCase
{
    const char* name;
    std::string rtf;
    std::vector<std::string> pages;
};

void PrintTo(const PageTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class DocPsPageText : public ::testing::TestWithParam<PageTextCase>
{
};

TEST_P(DocPsPageText, PrintsWhatEachPageShows)
{
    const PageTextCase& c = GetParam();
    EXPECT_EQ(printedPages(c.rtf), c.pages);
}

// A footer that shows the page number, for each section.
const std::string pageFooter = "{\\footer\\pard P{\\field{\\*\\fldinst PAGE}{\\fldrslt 0}}\\par}";

// The words "w0" to "w<n - 1>", one blank between each two.
std::string words(int from, int upto)
{
    std::string text;
    for (int i = from; i < upto; i++)
        text += (i > from ? " w" : "w") + std::to_string(i);
    return text;
}

// Ten words, and a text repeated with blanks between.
const std::string greek = "alpha beta gamma delta epsilon zeta eta theta iota kappa";
std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; i++)
        out += (i ? " " : "") + text;
    return out;
}

// A footer with the page number, and a header with the number of the
// section, its pages and the page number.
const std::string footer =
    R"({\footer\pard\plain\f0 Footer {\field{\*\fldinst PAGE}{\fldrslt 0}}\par})";
const std::string sectionHeader =
    R"({\header\pard\plain\f0 HS{\field{\*\fldinst SECTION}{\fldrslt 0}} )"
    R"(SP{\field{\*\fldinst SECTIONPAGES}{\fldrslt 0}} PG{\field{\*\fldinst PAGE}{\fldrslt 0}}\par})";

INSTANTIATE_TEST_SUITE_P(
    Cases, DocPsPageText,
    ::testing::Values(
        // A reference to a missing bookmark, the page of a bookmark two
        // pages on, and the pages of the section: from the layout, not the
        // results the document brings.
        PageTextCase{"fieldsFromTheLayout",
                     std::string(head) +
                         "C{\\field{\\*\\fldinst REF nosuch}{\\fldrslt oldref}}D "
                         "E{\\field{\\*\\fldinst PAGEREF far}{\\fldrslt 99}}F "
                         "G{\\field{\\*\\fldinst SECTIONPAGES}{\\fldrslt 77}}H\\par\\page\\page "
                         "{\\*\\bkmkstart far}target{\\*\\bkmkend far}\\par}",
                     {"C<<?!?>>D E3F G3H", "", "target"}},
        // A page reference numbered as the bookmark's section numbers its
        // pages (lower-case Roman, restarting), and a reference to a
        // bookmark in a footnote.
        PageTextCase{"referencesIntoNotesAndOtherSections",
                     std::string(head) +
                         "A{\\field{\\*\\fldinst ref inNote \\\\h}{\\fldrslt old}}B "
                         "p{\\field{\\*\\fldinst PAGEREF roman \\\\h}{\\fldrslt 9}}q"
                         "{\\super\\chftn{\\footnote\\pard{\\super\\chftn} see "
                         "{\\*\\bkmkstart inNote}NoteWord{\\*\\bkmkend inNote}}}\\par"
                         "\\sect\\sectd\\sbkpage\\pgnrestart\\pgnstarts1\\pgnlcrm \\pard one\\page "
                         "{\\*\\bkmkstart roman}two{\\*\\bkmkend roman}\\par}",
                     {"ANoteWordB piiq1 1 see NoteWord", "one", "two"}},
        // Numbering restarts in the second and third sections; the fourth
        // goes on from the third's last number.
        PageTextCase{
            "sectionsContinueTheNumbering",
            std::string(head) + "\\sectd" + pageFooter + "\\pard one\\par" +
                "\\sect\\sectd\\sbkpage\\pgnrestart\\pgnstarts1\\pgnlcrm" + pageFooter +
                "\\pard two\\page two b\\par" + "\\sect\\sectd\\sbkpage\\pgnrestart\\pgnstarts1" +
                pageFooter + "\\pard three\\page three b\\par" + "\\sect\\sectd\\sbkpage" +
                pageFooter + "\\pard four\\page four b\\par}",
            {"one P1", "two Pi", "two b Pii", "three P1", "three b P2", "four P3", "four b P4"}},
        // The page left blank so that the second section starts on an odd
        // page carries nothing and shows no header; a page the text leaves
        // empty between two page breaks keeps it.
        PageTextCase{
            "noHeaderOnTheBlankPageBeforeAnOddSection",
            std::string(head) +
                "\\sectd{\\header\\pard One p{\\field{\\*\\fldinst PAGE}{\\fldrslt 0}}\\par}"
                "\\pard one\\par\\sect\\sectd\\sbkodd"
                "{\\header\\pard Two p{\\field{\\*\\fldinst PAGE}{\\fldrslt 0}}\\par}"
                "\\pard two\\page\\par\\page three\\par}",
            {"One p1 one", "", "Two p3 two", "Two p4", "Two p5 three"}},
        // A row of exactly 30 points shows two lines of its long cell (the
        // orphan rule moves nothing); the rows after it follow on the page.
        PageTextCase{"exactRowHeightCutsTheCellsText",
                     std::string("{\\rtf1\\ansi\\widowctrl{\\fonttbl{\\f0\\froman Times New "
                                 "Roman;}}\\f0 Before\\par\\trowd\\trrh-600\\cellx4000\\cellx8000"
                                 "\\pard\\intbl\\widctlpar ") +
                         words(0, 150) +
                         "\\cell short\\cell\\row\\trowd\\cellx4000\\cellx8000\\pard\\intbl "
                         "Row0\\cell next\\cell\\row\\pard After\\par}",
                     {"Before " + words(0, 11) + " short " + words(11, 19) + " Row0 next After"}},
        // Sections of two columns that each start in the next column: two
        // to a page, none printed over another.
        PageTextCase{
            "columnBreakSectionsFillTheColumns",
            std::string(head) +
                "\\sectd\\sbkcol\\cols2 First\\par\\sect\\sectd\\sbkcol\\cols2 Second\\par"
                "\\sect\\sectd\\sbkcol\\cols2 Third\\par\\sect\\sectd\\sbkcol\\cols2 Fourth\\par"
                "\\sect\\sectd\\sbkcol\\cols2 Fifth\\par}",
            {"First Second", "Third Fourth", "Fifth"}},
        // The widow rule takes the line before the last to the next page:
        // the note it refers to goes along, and so does the one of the last
        // line, laid out there first.
        PageTextCase{
            "notesGoWithTheLinesTheWidowRuleMoves",
            std::string(R"({\rtf1{\fonttbl{\f0\froman Times New Roman;}})"
                        R"(\paperw6000\paperh4000\margl720\margr720\margt720\margb720\f0\fs24 )"
                        R"(\pard\widctlpar )") +
                repeated(greek, 5) +
                R"( {\super\chftn}{\footnote\pard\plain\f0\fs20{\super\chftn} NOTEONE note)"
                R"( note note\par} )" +
                greek +
                R"( {\super\chftn}{\footnote\pard\plain\f0\fs20{\super\chftn} NOTETWO note)"
                R"( note note\par} END\par})",
            {repeated(greek, 4) + " alpha beta gamma delta epsilon zeta eta theta",
             "iota kappa 1 " + greek + " 2 END 1 2 NOTEONE note note note NOTETWO note note note"}},
        // Sections that restart their numbering without a start of their
        // own start at 1, in lower-case Roman too.
        PageTextCase{"restartedNumberingStartsAtOne",
                     std::string(head) + footer +
                         "S1\\par\\sect\\sectd\\sbkpage\\pgnrestart\\pgnlcrm " + footer +
                         "S2\\par\\page S2\\par\\sect\\sectd\\sbkpage\\pgnrestart\\pgndec " +
                         footer + "S3\\par\\page S3\\par\\sect\\sectd\\sbkpage\\pgncont " + footer +
                         "S4\\par}",
                     {"S1 Footer 1", "S2 Footer i", "S2 Footer ii", "S3 Footer 1", "S3 Footer 2",
                      "S4 Footer 3"}},
        // SECTION and SECTIONPAGES in a header: of the section of the page,
        // also where a section shows the header of the one before it
        // (whose page numbers it restarts at 5).
        PageTextCase{"sectionFieldsInHeaders",
                     std::string(head) + sectionHeader + "A1\\par\\sect\\sectd\\sbkpage " +
                         sectionHeader + "B1\\par\\page B2\\par\\page B3\\par}",
                     {"HS1 SP1 PG1 A1", "HS2 SP3 PG2 B1", "HS2 SP3 PG3 B2", "HS2 SP3 PG4 B3"}},
        PageTextCase{"sectionFieldsInTheHeaderOfTheSectionBefore",
                     std::string(head) + sectionHeader +
                         "A1\\par\\sect\\sectd\\sbkpage\\pgnrestart\\pgnstarts5 "
                         "B1\\par\\page B2\\par\\page B3\\par}",
                     {"HS1 SP1 PG1 A1", "HS2 SP3 PG5 B1", "HS2 SP3 PG6 B2", "HS2 SP3 PG7 B3"}},
        // A page number in a text box on the second page.
        PageTextCase{
            "pageNumberInATextBox",
            std::string(head) +
                R"(First page\par\page Second page {\shp{\*\shpinst\shpleft1000\shptop500)"
                R"(\shpright5000\shpbottom2000\shpbxcolumn\shpbypara\shpwr3{\sp{\sn shapeType})"
                R"({\sv 202}}{\shptxt\pard\plain\f0 BOXPAGE {\field{\*\fldinst PAGE})"
                R"({\fldrslt 0}} END\par}}}\par})",
            {"First page", "Second page BOXPAGE 2 END"}},
        // A cell merged over four rows of an exact height has the room of
        // all four.
        PageTextCase{
            "mergedCellOverRowsOfExactHeight",
            std::string(head) +
                R"(\trowd\trrh-510\clvmgf\cellx1500\cellx6000\pard\intbl Merged cell text that)"
                R"( needs three lines in this narrow column: END.\cell\pard\intbl Row 1\cell\row)"
                R"(\trowd\trrh-510\clvmrg\cellx1500\cellx6000\pard\intbl\cell\pard\intbl Row 2)"
                R"(\cell\row\trowd\trrh-510\clvmrg\cellx1500\cellx6000\pard\intbl\cell\pard)"
                R"(\intbl Row 3\cell\row\trowd\trrh-510\clvmrg\cellx1500\cellx6000\pard\intbl)"
                R"(\cell\pard\intbl Row 4\cell\row\pard After table.\par})",
            {"Merged cell Row 1 text that needs three lines in Row 2 this narrow column: END. "
             "Row 3 Row 4 After table."}},
        // Hidden text, a hidden tab and a hidden paragraph print nothing.
        PageTextCase{"hiddenText",
                     std::string(head) + "Alpha{\\v Secret\\tab}Beta{\\v Gone\\v0 Shown}\\par"
                                         "{\\v Whole secret paragraph\\par}Last\\par}",
                     {"AlphaBetaShown Last"}}),
    [](const auto& info) { return std::string(info.param.name); });

// \ftntj puts the separator and the notes right below the page's last line
// of text; \ftnbj (and no word) at the foot of the text area (72 points
// above the foot of the 792-point page).
TEST(DocPsFootnotes, StandBelowTheTextOrAtTheFootOfThePage)
{
    for (const char* placement : {"\\ftntj", "\\ftnbj", ""})
    {
        SCOPED_TRACE(placement);
        std::filesystem::path folder =
            printToPdf(std::string("{\\rtf1\\ansi") + placement +
                           "\\paperw12240\\paperh15840\\margt1440\\margb1440"
                           "{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0 Body"
                           "{\\super\\chftn{\\footnote\\pard{\\super\\chftn} Notetext}} here.\\par "
                           "Second line.\\par}",
                       "footnoteplace");
        std::map<std::string, WordPlace> places = wordPlaces(folder);
        ASSERT_EQ(places.count("Notetext"), 1u);
        ASSERT_EQ(places.count("Second"), 1u);
        double note = places["Notetext"].top;
        if (std::string(placement) == "\\ftntj")
        {
            EXPECT_GT(note, places["Second"].top + 10);
            EXPECT_LT(note, places["Second"].top + 40);
        }
        else
        {
            EXPECT_GT(note, 792 - 72 - 20);
            EXPECT_LT(note, 792 - 72);
        }
    }
}
// A page reference whose result was long is laid out again with the page
// number it prints: the words after it stay on its line.
TEST(DocPsPageText, ALineIsLaidOutAgainWithTheResultItPrints)
{
    std::filesystem::path folder = printToPdf(
        std::string(head) + R"(See page {\field{\*\fldinst PAGEREF mk1 \\h }{\fldrslt )" +
            std::string(50, '0') +
            R"(}} for the mark; these words follow the reference on the same line.\par\page )"
            R"({\*\bkmkstart mk1}Mark{\*\bkmkend mk1} here.\par})",
        "pagerefline");
    std::map<std::string, WordPlace> places = wordPlaces(folder);
    ASSERT_EQ(places.count("See"), 1u);
    ASSERT_EQ(places.count("line."), 1u);
    EXPECT_NEAR(places["line."].top, places["See"].top, 1);
}

// The text of a text box stands inside its inner margins: 7.2 points from
// its left edge when the box gives none, or as far as it gives.
TEST(DocPsPageText, TextBoxTextStandsInsideItsMargins)
{
    struct Case
    {
        const char* margin;
        double inside; // points from the box's left edge to the text
    };
    for (const Case& c : {Case{"", 7.2}, Case{R"({\sp{\sn dxTextLeft}{\sv 0}})", 0},
                          Case{R"({\sp{\sn dxTextLeft}{\sv 254000}})", 20}})
    {
        SCOPED_TRACE(c.margin);
        // The box's left edge: 1000 twips right of the 90-point margin.
        std::filesystem::path folder = printToPdf(
            std::string(head) +
                R"(Body {\shp{\*\shpinst\shpleft1000\shptop500\shpright5000\shpbottom2000)"
                R"(\shpbxcolumn\shpbypara\shpwr3{\sp{\sn shapeType}{\sv 202}})" +
                c.margin + R"({\shptxt\pard\plain\f0 Boxed\par}}}\par})",
            "textboxmargin");
        std::map<std::string, WordPlace> places = wordPlaces(folder);
        ASSERT_EQ(places.count("Boxed"), 1u);
        EXPECT_NEAR(places["Boxed"].left, 90 + 50 + c.inside, 1);
    }
}
} // namespace
