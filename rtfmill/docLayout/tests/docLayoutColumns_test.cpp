// What a section sets for its pages: text columns, the page's size, mirrored
// margins with a gutter; and endnotes after the text.
#include "docLayoutRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace layouttest;

namespace
{

// The group opened here stays open, so each test adds its own words and text and then the closing
// brace. The text area runs from 1440 to 10800 twips across and is 15840 - 2880 = 12960 twips
// high.
const char* const rtfHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}"
                            "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440";

// The destructor frees the document also when a failed ASSERT leaves the test early. Pointers that
// lineWith returns point into r, so they hold only as long as this object does.
struct Laid
{
    DocBuffer* bd = nullptr;
    Recorder r;
    DrawingData dd;
    ~Laid()
    {
        if (bd)
            docDocumentFree(bd);
    }
};

// Returns void because the ASSERT macros need it. A failed one leaves this function only, not the
// test that called it.
void layOut(Laid* l, const std::string& rtf)
{
    l->bd = readRtf(rtf);
    ASSERT_NE(l->bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l->r, l->bd, &l->dd), 0);
}

// Paragraphs of running text, each starting with its number ("P3 ...").
std::string paragraphs(int count, int words, int from = 1)
{
    // The words follow from w alone, so the text is the same on each run: report, the, the,
    // growth, the, report, growth and so on. At w = 15 both tests hold and "report" wins, being
    // asked first.
    std::string out;
    for (int p = from; p < from + count; p++)
    {
        out += "\\pard P" + std::to_string(p);
        for (int w = 0; w < words; w++)
            out += w % 5 == 0 ? " report" : w % 3 == 0 ? " growth" : " the";
        out += ".\\par ";
    }
    return out;
}

// The left edges of the body lines on a page.
std::set<int> lineStarts(const Recorder& r, int page)
{
    // A set, so many lines at one edge count once. Comparing it with the expected edges shows both
    // that each column got text and that no line starts anywhere else; the paragraphs have no
    // indents that would shift a line.
    std::set<int> out;
    for (const RecordedLine& rl : r.lines)
        if (rl.kind == DOCinBODY && rl.page == page)
            out.insert(rl.x0);
    return out;
}

// Gives the first match in recorded order, or null. The text has to stand on one line, so callers
// look for short pieces near the start of a paragraph.
const RecordedLine* lineWith(const Recorder& r, const std::string& text)
{
    for (const RecordedLine& rl : r.lines)
        if (rl.text.find(text) != std::string::npos)
            return &rl;
    return nullptr;
}

} // namespace

TEST(DocLayoutColumns, TextRunsInTheSectionsColumns)
{
    // 9360 twips of text width.
    struct Case
    {
        const char* name;
        const char* words;
        // Twips from the paper's left edge. Two columns: (9360 - 720) / 2 = 4320 wide, the second
        // at 1440 + 4320 + 720 = 6480. Three: (9360 - 2 * 360) / 3 = 2880 wide, 3240 apart. Own
        // widths: 1440 + 2832 + 576 = 4848. In the last case the widths add up to 18720, twice the
        // text width, so each is halved.
        std::set<int> starts; // of the columns
        int wide;             // of the first column
    } cases[] = {
        {"two", "\\cols2\\colsx720", {1440, 6480}, 4320},
        {"three", "\\cols3\\colsx360", {1440, 4680, 7920}, 2880},
        {"own widths", "\\cols2\\colno1\\colw2832\\colsr576\\colno2\\colw5952", {1440, 4848}, 2832},
        // Written for another text width (the office suite leaves the
        // gutter out of them): the same shares of this one.
        {"own widths in proportion", "\\cols2\\colno1\\colw5664\\colsr1152\\colno2\\colw11904",
         {1440, 4848}, 2832},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Laid l;
        // Forty long paragraphs, enough to reach the last column of the first page; with less text
        // its edge would be missing from the set.
        layOut(&l, std::string(rtfHead) + "\\sectd" + c.words + " " + paragraphs(40, 60) + "}");
        EXPECT_EQ(lineStarts(l.r, 0), c.starts);
        for (const RecordedLine& rl : l.r.lines)
        {
            // The first column starts at 1440 in each case, so its lines can be picked by their
            // edge. With two equal columns their limit is 1440 + 4320 = 5760.
            if (rl.kind == DOCinBODY && rl.x0 == 1440)
            {
                EXPECT_LE(rl.rightLimit, 1440 + c.wide) << rl.text;
            }
        }
    }
}

TEST(DocLayoutColumns, AColumnBreakGoesOnInTheNextColumnAndAPageBreakOnTheNextPage)
{
    Laid l;
    layOut(&l, std::string(rtfHead) +
                   "\\sectd\\cols2\\colsx720 \\pard First column.\\column Second column.\\par"
                   "\\pard Still second.\\page Next page.\\par}");
    const RecordedLine* second = lineWith(l.r, "Second column");
    const RecordedLine* first = lineWith(l.r, "First column");
    const RecordedLine* next = lineWith(l.r, "Next page");
    ASSERT_TRUE(first && second && next);
    EXPECT_EQ(second->page, 0);
    EXPECT_EQ(second->x0, 6480);
    // The break starts the second column at its top, level with the first line of the page, not at
    // the height where the first column stopped.
    EXPECT_EQ(second->y, first->y);
    EXPECT_EQ(next->page, 1);
    // A page break leaves the second column and goes on in the first column of the new page.
    EXPECT_EQ(next->x0, 1440);
}

TEST(DocLayoutColumns, AContinuousSectionChangesTheColumnsInTheMiddleOfThePage)
{
    // One column, two columns that come out even, one column again: all on
    // the first page, the last text under both columns.
    Laid l;
    // The numbers run on through the sections: P1 and P2 above, P3 to P8 in the two columns, P9
    // below. The loop tells the sections apart by them.
    layOut(&l, std::string(rtfHead) + "\\sectd " + paragraphs(2, 40, 1) +
                   "\\sect\\sectd\\sbknone\\cols2\\colsx720 " + paragraphs(6, 30, 3) +
                   "\\sect\\sectd\\sbknone " + paragraphs(1, 40, 9) + "}");
    EXPECT_EQ(docLayoutPageCount(l.bd), 1);
    // The top starts at a value larger than any height on the page, so that the first line found
    // replaces it.
    int lowestColumn = 0, topColumn = 1 << 30;
    std::set<int> columnStarts;
    int left = 0, right = 0;
    for (const RecordedLine& rl : l.r.lines)
    {
        int p = atoi(rl.text.c_str() + 1);
        // Only the first line of a paragraph begins with its number. Wrapped lines and the
        // paragraphs of the other sections are passed over, so the columns are counted and
        // measured by the first lines of P3 to P8.
        if (rl.text[0] != 'P' || p < 3 || p > 8)
            continue;
        columnStarts.insert(rl.x0);
        lowestColumn = std::max(lowestColumn, rl.frameBottom);
        topColumn = std::min(topColumn, rl.y);
        (rl.x0 == 1440 ? left : right)++;
    }
    EXPECT_EQ(columnStarts, (std::set<int>{1440, 6480}));
    // Even: the columns differ by a line at most.
    EXPECT_LE(std::abs(left - right), 1) << left << " lines left, " << right << " right";
    const RecordedLine* before = lineWith(l.r, "P2 ");
    const RecordedLine* after = lineWith(l.r, "P9 ");
    ASSERT_TRUE(before && after);
    // Heights grow downwards: the text before lies above the highest of the column lines, the text
    // after at or below the bottom of the lowest.
    EXPECT_LT(before->y, topColumn);
    EXPECT_GE(after->y, lowestColumn);
    EXPECT_EQ(after->x0, 1440);
}

TEST(DocLayoutColumns, MirroredMarginsChangeSidesOnEvenPages)
{
    struct Case
    {
        const char* words;
        // Without mirroring both pages have the left margin, 2268, plus the gutter if there is
        // one: 2268 + 567 = 2835. With mirroring the second page has the right margin, 1134, on
        // its left and the gutter on its other side.
        int oddLeft, evenLeft; // pages 1 and 2
    } cases[] = {
        {"\\margl2268\\margr1134", 2268, 2268},
        {"\\margl2268\\margr1134\\margmirror", 2268, 1134},
        {"\\margl2268\\margr1134\\gutter567", 2835, 2835},
        {"\\margl2268\\margr1134\\gutter567\\margmirror", 2835, 1134},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.words);
        Laid l;
        // The words come after the margins in rtfHead and replace them.
        layOut(&l, std::string(rtfHead) + c.words + "\\sectd " + paragraphs(30, 60) + "}");
        // Needed before the second page is looked at: without it the set of its line starts would
        // be empty.
        ASSERT_GE(docLayoutPageCount(l.bd), 2);
        EXPECT_EQ(lineStarts(l.r, 0), std::set<int>{c.oddLeft});
        EXPECT_EQ(lineStarts(l.r, 1), std::set<int>{c.evenLeft});
    }
}

TEST(DocLayoutColumns, ALandscapeSectionLaysItsTextOnTheLandscapeWidth)
{
    Laid l;
    // The second section swaps the paper's sides for itself only; the margins stay at 1440. The
    // right limit goes from 10800 to 14400, and the bottom limit becomes 12240 - 1440 = 10800.
    layOut(&l, std::string(rtfHead) + "\\sectd \\pard Portrait page.\\par"
                                      "\\sect\\sectd\\pgwsxn15840\\pghsxn12240\\lndscpsxn\\sbkpage "
                                      "\\pard Landscape page.\\par}");
    const RecordedLine* portrait = lineWith(l.r, "Portrait");
    const RecordedLine* landscape = lineWith(l.r, "Landscape");
    ASSERT_TRUE(portrait && landscape);
    EXPECT_EQ(portrait->rightLimit, 12240 - 1440);
    EXPECT_EQ(landscape->page, 1);
    EXPECT_EQ(landscape->rightLimit, 15840 - 1440);
    EXPECT_LE(landscape->frameBottom, 12240 - 1440);
}

TEST(DocLayoutColumns, EndnotesAtTheEndOfTheDocumentFollowTheTextOnAPageOfTheirOwn)
{
    struct Case
    {
        const char* words;
        bool ownPage;
    } cases[] = {{"\\aenddoc", true}, {"\\aenddoc\\aftnbj", true}, {"\\aendnotes", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.words);
        Laid l;
        // \ftnalt turns the footnote into an endnote, which is why its line must be recorded as
        // DOCinENDNOTE.
        layOut(&l, std::string(rtfHead) + c.words +
                       "\\sectd \\pard Text calls{\\super\\chftn}{\\footnote\\ftnalt\\pard"
                       "{\\super\\chftn} The endnote.\\par} and ends.\\par}");
        const RecordedLine* text = lineWith(l.r, "Text calls");
        const RecordedLine* note = lineWith(l.r, "The endnote");
        ASSERT_TRUE(text && note);
        EXPECT_EQ(note->kind, DOCinENDNOTE);
        // Notes at the end of the document start a new page although the first has plenty of room;
        // notes at the end of the section follow on the same page.
        EXPECT_EQ(note->page, c.ownPage ? text->page + 1 : text->page);
    }
}

TEST(DocLayoutColumns, WidowOrphanAndKeepRulesActBetweenColumns)
{
    // Lines of exactly 12 points: 54 of them fill a column. Each filler
    // paragraph is one line; the target's lines end in line breaks.
    const std::string para = "\\pard\\sl-240\\slmult0\\widctlpar";
    auto filler = [&](int count) {
        std::string out;
        for (int i = 1; i <= count; i++)
            out += para + " Filler " + std::to_string(i) + ".\\par ";
        return out;
    };
    auto target = [&](int lines, const char* words) {
        std::string out = para + words + " ";
        // The lines end in \line, not \par, so they are one paragraph to the widow and keep rules,
        // and their number doesn't depend on the column's width.
        for (int i = 1; i <= lines; i++)
            out += "Target line " + std::to_string(i) + (i < lines ? "\\line " : "\\par ");
        return out;
    };
    const std::string after = para + " After.\\par ";
    struct Case
    {
        const char* name;
        std::string body;
        const char* secondColumnStart;
    } cases[] = {
        {"orphan", filler(53) + target(5, ""), "Target line 1"},
        {"widow", filler(50) + target(5, ""), "Target line 4"},
        {"keep together", filler(51) + target(5, "\\keep"), "Target line 1"},
        {"keep with next", filler(53) + para + "\\keepn Heading.\\par " + target(3, ""), "Heading"},
        {"keep with an orphan", filler(52) + para + "\\keepn Heading.\\par " + target(3, ""),
         "Heading"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Laid l;
        layOut(&l, std::string(rtfHead) + "\\sectd\\cols2\\colsx720 " + c.body + after + "}");
        // Looks for the highest line at the second column's edge, whatever order the lines were
        // recorded in.
        const RecordedLine* top = nullptr;
        for (const RecordedLine& rl : l.r.lines)
            if (rl.kind == DOCinBODY && rl.page == 0 && rl.x0 == 6480 && (!top || rl.y < top->y))
                top = &rl;
        ASSERT_TRUE(top);
        // Found at position 0, so the line has to begin with the text, not just hold it.
        EXPECT_EQ(top->text.find(c.secondColumnStart), 0u) << top->text;
        EXPECT_EQ(docLayoutPageCount(l.bd), 1);
    }
}

TEST(DocLayoutColumns, ColumnsComeOutEvenAboveTheFootnotesOfTheirLastPage)
{
    // A two-column section between one-column ones, continuous; a paragraph
    // of it calls a footnote. On the section's last page its columns come
    // out even, the note stays at the foot of the page and the text after
    // the section goes on under the columns.
    struct Case
    {
        const char* name;
        // Paragraphs count from 1, so 0 matches none in the loop below and the note goes to the
        // "Before." paragraph instead.
        int paras, noted; // of the section; the one calling the note (0: before it)
        int lastPage;
    } cases[] = {{"one page", 9, 3, 0}, {"second page", 60, 50, 1}, {"called above", 9, 0, 0}};
    const std::string note =
        "{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} The note text.\\par}";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string section;
        for (int p = 1; p <= c.paras; p++)
            section += "\\pard\\sl-240\\slmult0 Col" + std::to_string(p) +
                       " one two three four five six seven eight nine ten eleven twelve thirteen"
                       " fourteen fifteen sixteen." +
                       (p == c.noted ? note : "") + "\\par ";
        Laid l;
        layOut(&l, std::string(rtfHead) + "\\sectd \\pard Before." + (c.noted ? "" : note) +
                       "\\par "
                                          "\\sect\\sectd\\sbknone\\cols2\\colsx720 " +
                       section + "\\sect\\sectd\\sbknone \\pard After the columns.\\par}");
        int left = 0, right = 0, lowest = 0;
        // rfind from position 0 can match only at the start of the line, so the first line of each
        // paragraph is counted and its wrapped lines are not.
        for (const RecordedLine& rl : l.r.lines)
            if (rl.kind == DOCinBODY && rl.page == c.lastPage && rl.text.rfind("Col", 0) == 0)
            {
                (rl.x0 == 1440 ? left : right)++;
                lowest = std::max(lowest, rl.frameBottom);
            }
        // One line on the left and none on the right would pass the next check, so the right
        // column has to hold something.
        EXPECT_GT(right, 0);
        EXPECT_LE(std::abs(left - right), 1) << left << " lines left, " << right << " right";
        const RecordedLine* after = lineWith(l.r, "After the columns");
        const RecordedLine* noteLine = lineWith(l.r, "The note text");
        ASSERT_TRUE(after && noteLine);
        EXPECT_EQ(after->page, c.lastPage);
        EXPECT_GE(after->y, lowest);
        EXPECT_EQ(noteLine->page, c.lastPage);
        // From top to bottom the page has the columns, the text after them, then the note, which
        // ends at or above the bottom margin at 14400.
        EXPECT_GT(noteLine->y, after->frameBottom);
        EXPECT_LE(noteLine->frameBottom, 15840 - 1440);
    }
}

TEST(DocLayoutColumns, AGutterAtTheTopMovesTheHeaderAndTextDown)
{
    struct Case
    {
        const char* words;
        // At the side the gutter adds to the left margin, 1440 + 1440 = 2880. At the top it adds
        // to the top margin and to the header's distance, 720 + 1440 = 2160. \gutterprl with no
        // gutter moves nothing.
        int left, top, headerTop; // of the body's and the header's first lines
    } cases[] = {
        {"\\gutter1440", 2880, 1440, 720},
        {"\\gutter1440\\gutterprl", 1440, 2880, 2160},
        {"\\gutterprl", 1440, 1440, 720},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.words);
        Laid l;
        layOut(&l, std::string(rtfHead) + c.words +
                       "\\sectd\\headery720{\\header\\pard Head line.\\par}\\pard Body line.\\par}");
        const RecordedLine* body = lineWith(l.r, "Body line");
        const RecordedLine* header = lineWith(l.r, "Head line");
        ASSERT_TRUE(body && header);
        EXPECT_EQ(body->x0, c.left);
        EXPECT_EQ(body->y, c.top);
        EXPECT_EQ(header->y, c.headerTop);
    }
}

TEST(DocLayoutColumns, WithMirroredMarginsAGutterAtTheTopLiesOnOddPagesOnly)
{
    struct Case
    {
        const char* words;
        int page;                 // from 0
        // With the gutter at the top, the text starts at 1440 + 1440 = 2880 and the left margin
        // stays 2160. Page 1 from 0 is an even page: mirrored, it has the right margin, 1440, on
        // its left and no gutter at its top.
        int left, top, headerTop; // of the page's first body line and header line
    } cases[] = {
        {"\\gutterprl", 0, 2160, 2880, 2160},
        {"\\gutterprl", 1, 2160, 2880, 2160},
        {"\\gutterprl\\margmirror", 0, 2160, 2880, 2160},
        {"\\gutterprl\\margmirror", 1, 1440, 1440, 720},
        {"\\gutterprl\\margmirror", 2, 2160, 2880, 2160},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.words) + " page " + std::to_string(c.page));
        Laid l;
        // Margins and gutter are given for the document and again, with the same values, for the
        // section.
        layOut(&l, std::string(rtfHead) + "\\margl2160\\gutter1440" + c.words +
                       "\\sectd\\marglsxn2160\\margrsxn1440\\gutter1440\\headery720"
                       "{\\header\\pard Head line.\\par}" +
                       paragraphs(60, 40) + "}");
        const RecordedLine* body = nullptr;
        const RecordedLine* header = nullptr;
        // The document has no notes, so the first line of the page outside the body is the
        // header's.
        for (const RecordedLine& rl : l.r.lines)
            if (rl.page == c.page && rl.kind == DOCinBODY && !body)
                body = &rl;
            else if (rl.page == c.page && rl.kind != DOCinBODY && !header)
                header = &rl;
        ASSERT_TRUE(body && header);
        EXPECT_EQ(body->x0, c.left);
        EXPECT_EQ(body->y, c.top);
        EXPECT_EQ(header->y, c.headerTop);
    }
}

TEST(DocLayoutColumns, ASectionThatAsksForItsEndnotesHasThemAfterItsText)
{
    struct Case
    {
        const char* first; // the first section's words
        // The sections take pages 0 and 1, so notes at the end of the document come on page 2.
        // \endnhere brings only the first section's note forward, to page 0.
        int firstNotePage, secondNotePage;
    } cases[] = {{"", 2, 2}, {"\\endnhere", 0, 2}};
    auto calling = [](int n) {
        std::string s = std::to_string(n);
        return "\\pard Section" + s + " calls{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} Endnote" +
               s + " text.\\par} and ends.\\par ";
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        Laid l;
        layOut(&l, std::string(rtfHead) + "\\aenddoc\\sectd" + c.first + " " + calling(1) +
                       "\\sect\\sectd\\sbkpage " + calling(2) + "}");
        const RecordedLine* text = lineWith(l.r, "Section1 calls");
        const RecordedLine* first = lineWith(l.r, "Endnote1 text");
        const RecordedLine* second = lineWith(l.r, "Endnote2 text");
        ASSERT_TRUE(text && first && second);
        EXPECT_EQ(first->page, c.firstNotePage);
        EXPECT_EQ(second->page, c.secondNotePage);
        // Heights can be compared only within one page.
        if (c.firstNotePage == text->page)
        {
            EXPECT_GT(first->y, text->y);
        }
    }
}
