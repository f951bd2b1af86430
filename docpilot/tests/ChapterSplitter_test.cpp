// Cutting an exported document into chapter files and catalogue lines.
#include "docpilot/ChapterSplitter.h"

#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace docpilot
{
namespace
{

namespace fs = std::filesystem;

// Runs SplitIntoChapters on small pages and checks the two things it yields: the catalogue lines
// in the result and the chapter files on disk. Split wraps a body in a whole page and passes it on
// with the test's own folder. File then reads a numbered chapter back, and Line builds the
// catalogue line expected for a number, so both depend on the splitter's folder and file naming.
// SetUp only deletes that folder; creating it is left to the splitter.
class ChapterSplitterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // FOLIVO_HOME has to be set, since no path can be built from a null pointer. The test's
        // name keeps the tests of this fixture out of one another's files.
        m_dir = fs::path(std::getenv("FOLIVO_HOME")) /
                testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_dir);
    }

    // The default piece is far longer than the bodies used here, so a chapter is cut by length
    // only where a test passes a small piece.
    SplitResult Split(const std::string& body, int first = 1, bool html = true, size_t piece = 100000)
    {
        std::string page = "<html><head><style>p.x{color:red}</style></head><body>" + body +
                           "</body></html>";
        return SplitIntoChapters(page, {m_dir, first, html, piece});
    }

    std::wstring File(int n) const
    {
        // Binary, so that CR LF reaches the checks unchanged. A missing file reads as an empty
        // string, on which a check for absent text passes too; pair such a check with one for text
        // that must be there.
        std::ifstream in(m_dir / (std::to_string(n) + ".htm"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return plat::MultiByteToWide(bytes, plat::kCodePageGbk);
    }

    std::wstring Line(int n, int level, const std::wstring& title) const
    {
        // Line(4, 1, L"第4章") gives "4-|1-|第4章-|", the path of 4.htm and a CR LF.
        return std::to_wstring(n) + L"-|" + std::to_wstring(level) + L"-|" + title + L"-|" +
               plat::Utf8ToWide((m_dir / (std::to_string(n) + ".htm")).string()) + L"\r\n";
    }

    fs::path m_dir;
};

TEST_F(ChapterSplitterTest, ADocumentWithoutHeadingsIsOneChapter)
{
    // With no heading to take a title from, the title is made of the chapter's number, here the 4
    // passed as first; nextNumber is the first number not used.
    SplitResult r = Split("<p>只有正文。</p><p>第二段。</p>", 4);
    EXPECT_EQ(r.lines, Line(4, 1, L"第4章"));
    EXPECT_EQ(r.nextNumber, 5);
    EXPECT_NE(File(4).find(L"第二段。"), std::wstring::npos);
    EXPECT_NE(File(4).find(L"p.x{color:red}"), std::wstring::npos) << "the style sheet is kept";
}

TEST_F(ChapterSplitterTest, HeadingsCutChaptersAndTheFirstTakesThePreface)
{
    // The h2 cuts although it sits inside a division, and the levels 1, 2, 1 come from h1, h2, h1.
    SplitResult r = Split("<p>前言</p><h1>第一章</h1><p>甲</p><div><h2>第一节</h2><p>乙</p></div>"
                          "<h1>第二章</h1><p>丙</p>",
                          5);
    EXPECT_EQ(r.lines, Line(5, 1, L"第一章") + Line(6, 2, L"第一节") + Line(7, 1, L"第二章"));
    std::wstring first = File(5);
    EXPECT_NE(first.find(L"前言"), std::wstring::npos);
    EXPECT_EQ(first.find(L"第一章"), std::wstring::npos) << "no file holds its own heading";
    EXPECT_NE(first.find(L"甲"), std::wstring::npos);
    EXPECT_EQ(first.find(L"乙"), std::wstring::npos);
    EXPECT_NE(File(6).find(L"乙"), std::wstring::npos);
    EXPECT_EQ(File(6).find(L"第一节"), std::wstring::npos);
    EXPECT_NE(File(7).find(L"丙"), std::wstring::npos);
}

TEST_F(ChapterSplitterTest, AFirstParagraphHeadingStillSplits)
{
    // With nothing before the first heading there must be no empty preface chapter: two files, not
    // three.
    SplitResult r = Split("<h1>一</h1><p>a</p><h1>二</h1><p>b</p>");
    EXPECT_EQ(r.files, 2);
    EXPECT_EQ(r.lines, Line(1, 1, L"一") + Line(2, 1, L"二"));
}

// A long chapter's pieces end where a paragraph ends: the paragraph that
// would not fit a piece starts the next one whole, also inside a division.
// Only a paragraph longer than a whole piece is cut, into full pieces that
// keep its markup.
TEST_F(ChapterSplitterTest, LongChaptersAreCutWhereAParagraphEnds)
{
    const std::string said = "<p>他说：「你好，」她说：「早上好。」</p>"; // 17 characters
    const std::wstring saidText = plat::Utf8ToWide(said);
    // Lengths count text, not tags: 3 + 7 characters just fill a piece of 10. With a piece of 19,
    // the 3 of the opening paragraph and the 17 of the next make 20, so the second starts a new
    // piece. The 22 letters in the last case are cut into 20 and 2.
    struct Case
    {
        const char* name;
        std::string body;
        size_t piece;
        std::vector<std::wstring> pieces; // what each file holds, in order
        std::vector<std::wstring> absent; // what no file may hold
    } cases[] = {
        {"exactly a piece", "<p>bbb</p><p><b>aaaaaaa</b></p>", 10, {L"<p>bbb</p>\n<p><b>aaaaaaa</b></p>"}, {}},
        {"a paragraph over the rest of a piece", "<p>前文。</p>" + said + said, 19,
         {L"<p>前文。</p>", saidText, saidText}, {L"「你好，</p>", L"<p>」她说"}},
        {"in a division", "<div><p>前文。</p>" + said + "</div>", 19, {L"<p>前文。</p>", saidText},
         {L"「你好，</p>", L"<p>」她说"}},
        {"a paragraph longer than a piece", "<p>x</p><p><b>aaaaaaaaaabbbbbbbbbbcc</b></p>", 20,
         {L"<p>x</p>", L"<b>aaaaaaaaaabbbbbbbbbb</b>", L"<b>cc</b>"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        SplitResult r = Split("<h1>T</h1>" + c.body, 1, true, c.piece);
        ASSERT_EQ(r.files, static_cast<int>(c.pieces.size()));
        // A chapter that fits one piece keeps its bare title; pieces of a longer one are numbered
        // "T 1", "T 2".
        if (c.pieces.size() == 1)
        {
            EXPECT_EQ(r.lines, Line(1, 1, L"T"));
        }
        for (size_t i = 0; i < c.pieces.size(); ++i)
        {
            const std::wstring file = File(static_cast<int>(i) + 1);
            EXPECT_NE(file.find(c.pieces[i]), std::wstring::npos) << plat::WideToUtf8(file);
            if (c.pieces.size() > 1)
            {
                EXPECT_NE(r.lines.find(Line(static_cast<int>(i) + 1, 1, L"T " + std::to_wstring(i + 1))),
                          std::wstring::npos);
            }
            for (const std::wstring& absent : c.absent)
                EXPECT_EQ(file.find(absent), std::wstring::npos) << plat::WideToUtf8(file);
        }
    }
}

TEST_F(ChapterSplitterTest, APrefaceLongerThanAPieceTakesTheFirstHeadingsTitle)
{
    // The preface and T's text are one chapter: "aaaa" and "bbbb" make 8, over 5, so a piece ends
    // between them, while "bbbb" and "c" make just 5 and share the second piece. U fits one piece
    // and gets no number.
    SplitResult r = Split("<p>aaaa</p><p>bbbb</p><h1>T</h1><p>c</p><h1>U</h1><p>d</p>", 1, true, 5);
    EXPECT_EQ(r.lines, Line(1, 1, L"T 1") + Line(2, 1, L"T 2") + Line(3, 1, L"U"));
    EXPECT_NE(File(1).find(L"<p>aaaa</p>"), std::wstring::npos);
    EXPECT_EQ(File(1).find(L"bbbb"), std::wstring::npos);
    EXPECT_NE(File(2).find(L"<p>bbbb</p>"), std::wstring::npos);
    EXPECT_NE(File(2).find(L"<p>c</p>"), std::wstring::npos);
}

TEST_F(ChapterSplitterTest, EveryBlockIsWrittenAsInTheWholePage)
{
    // A block followed by another ends its line, the last one does not.
    Split("<h1>T</h1><table><tr><td>a</td></tr></table><p>x</p><div>y</div>");
    EXPECT_NE(File(1).find(L"<body><table><tr><td>a</td></tr></table>\n<p>x</p>\n<div>y</div></body>"),
              std::wstring::npos);
}

// The literal is split after \xb8 because a hex escape takes in every hex digit that follows, and
// "abcdef" are such digits.
TEST_F(ChapterSplitterTest, BytesThatAreNotUtf8CountAndCutAsCharacters)
{
    // A broken sequence stays in the text as two bytes of their own: with the
    // letters after them, ten characters in a paragraph longer than a piece.
    SplitResult r = Split("<h1>T</h1><p>\xe4\xb8" "abcdefgh</p>", 1, true, 6);
    // With a piece of 6, the two stray bytes and "abcd" fill the first file and "efgh" is left for
    // the second.
    EXPECT_EQ(r.lines, Line(1, 1, L"T 1") + Line(2, 1, L"T 2"));
    EXPECT_NE(File(1).find(L"abcd</p>"), std::wstring::npos);
    EXPECT_NE(File(2).find(L"<p>efgh</p>"), std::wstring::npos);
}

TEST_F(ChapterSplitterTest, TextModeWritesGbkTextWithCrLf)
{
    Split("<h1>标题</h1><p>第一行</p><p>第二<br>行</p>", 1, false);
    EXPECT_EQ(File(1), L"第一行\r\n第二\r\n行");
}

TEST_F(ChapterSplitterTest, TitlesKeepTheLineParseable)
{
    SplitResult r = Split("<h1>A-|B  \n C</h1><p>x</p><h1>&#x1F600;表</h1><p>y</p>");
    // The bar of "-|" turns into the full-width U+FF5C, so a title cannot hold the field
    // separator, and the run of blanks and line break shrinks to one blank.
    EXPECT_EQ(r.lines, Line(1, 1, L"A-\xFF5C" L"B C") + Line(2, 1, L"\x1F600表"));
    EXPECT_EQ(ToGbkWithReferences(L"a\x1F600表"), "a&#128512;" + plat::WideToMultiByte(L"表", 936));
    // The tag characters of a flag, which the converter to GBK drops without
    // an error, are references too.
    EXPECT_EQ(ToGbkWithReferences(L"\U000E0067\U000E007F表"),
              "&#917607;&#917631;" + plat::WideToMultiByte(L"表", 936));
}

TEST_F(ChapterSplitterTest, AnUnwritableFolderIsReportedAndStops)
{
    fs::create_directories(m_dir.parent_path());
    // A plain file in the folder's place makes creating the folder fail even for root, whom
    // permission bits would not stop.
    std::ofstream(m_dir) << "a file where the folder should be";
    SplitResult r = Split("<h1>一</h1><p>a</p><h1>二</h1><p>b</p>");
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.files, 0);
    fs::remove(m_dir);
}

} // namespace
} // namespace docpilot
