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

// The top (in points from the top of the page) of each word on the pages
// of the PDF as pdftotext places it, by the word; the last one of a word
// that comes more than once.
std::map<std::string, double> wordTops(const std::filesystem::path& folder)
{
    std::map<std::string, double> tops;
    ShellRun boxes = shell("pdftotext -bbox ps.pdf -", folder);
    std::regex word("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), word);
         it != std::sregex_iterator(); ++it)
        tops[(*it)[2].str()] = std::stod((*it)[1].str());
    return tops;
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
        std::filesystem::path folder = testfolder::FreshTestDir("footnoteplace");
        std::ofstream(folder / "html_doc.rtf")
            << "{\\rtf1\\ansi" << placement
            << "\\paperw12240\\paperh15840\\margt1440\\margb1440"
               "{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0 Body"
               "{\\super\\chftn{\\footnote\\pard{\\super\\chftn} Notetext}} here.\\par "
               "Second line.\\par}";
        ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps", folder);
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_EQ(shell("ps2pdf ps.ps ps.pdf", folder).status, 0);
        std::map<std::string, double> tops = wordTops(folder);
        ASSERT_EQ(tops.count("Notetext"), 1u);
        ASSERT_EQ(tops.count("Second"), 1u);
        if (std::string(placement) == "\\ftntj")
        {
            EXPECT_GT(tops["Notetext"], tops["Second"] + 10);
            EXPECT_LT(tops["Notetext"], tops["Second"] + 40);
        }
        else
        {
            EXPECT_GT(tops["Notetext"], 792 - 72 - 20);
            EXPECT_LT(tops["Notetext"], 792 - 72);
        }
    }
}
} // namespace
