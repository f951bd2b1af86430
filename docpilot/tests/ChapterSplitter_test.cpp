// Cutting an exported document into chapter files and catalogue lines.
#include "docpilot/ChapterSplitter.h"

#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace docpilot
{
namespace
{

namespace fs = std::filesystem;

class ChapterSplitterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::path(std::getenv("FOLIVO_HOME")) /
                testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_dir);
    }

    SplitResult Split(const std::string& body, int first = 1, bool html = true, size_t piece = 100000)
    {
        std::string page = "<html><head><style>p.x{color:red}</style></head><body>" + body +
                           "</body></html>";
        return SplitIntoChapters(page, {m_dir, first, html, piece});
    }

    std::wstring File(int n) const
    {
        std::ifstream in(m_dir / (std::to_string(n) + ".htm"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return plat::MultiByteToWide(bytes, plat::kCodePageGbk);
    }

    std::wstring Line(int n, int level, const std::wstring& title) const
    {
        return std::to_wstring(n) + L"-|" + std::to_wstring(level) + L"-|" + title + L"-|" +
               plat::Utf8ToWide((m_dir / (std::to_string(n) + ".htm")).string()) + L"\r\n";
    }

    fs::path m_dir;
};

TEST_F(ChapterSplitterTest, ADocumentWithoutHeadingsIsOneChapter)
{
    SplitResult r = Split("<p>只有正文。</p><p>第二段。</p>", 4);
    EXPECT_EQ(r.lines, Line(4, 1, L"第4章"));
    EXPECT_EQ(r.nextNumber, 5);
    EXPECT_NE(File(4).find(L"第二段。"), std::wstring::npos);
    EXPECT_NE(File(4).find(L"p.x{color:red}"), std::wstring::npos) << "the style sheet is kept";
}

TEST_F(ChapterSplitterTest, HeadingsCutChaptersAndTheFirstTakesThePreface)
{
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
    SplitResult r = Split("<h1>一</h1><p>a</p><h1>二</h1><p>b</p>");
    EXPECT_EQ(r.files, 2);
    EXPECT_EQ(r.lines, Line(1, 1, L"一") + Line(2, 1, L"二"));
}

TEST_F(ChapterSplitterTest, LongChaptersAreCutIntoExactPieces)
{
    for (size_t extra : {0u, 1u})
    {
        SCOPED_TRACE(extra);
        fs::remove_all(m_dir);
        // 10 + extra characters of text in two paragraphs, pieces of 10.
        std::string text(7 + extra, 'a');
        SplitResult r = Split("<h1>T</h1><p>bbb</p><p><b>" + text + "</b></p>", 1, true, 10);
        if (extra == 0)
        {
            EXPECT_EQ(r.lines, Line(1, 1, L"T"));
            continue;
        }
        EXPECT_EQ(r.lines, Line(1, 1, L"T 1") + Line(2, 1, L"T 2"));
        EXPECT_NE(File(1).find(L"<b>aaaaaaa</b>"), std::wstring::npos) << "the cut keeps the markup";
        EXPECT_NE(File(2).find(L"<b>a</b>"), std::wstring::npos);
    }
}

TEST_F(ChapterSplitterTest, APrefaceLongerThanAPieceTakesTheFirstHeadingsTitle)
{
    SplitResult r = Split("<p>aaaa</p><p>bbbb</p><h1>T</h1><p>c</p><h1>U</h1><p>d</p>", 1, true, 5);
    EXPECT_EQ(r.lines, Line(1, 1, L"T 1") + Line(2, 1, L"T 2") + Line(3, 1, L"U"));
    EXPECT_NE(File(1).find(L"<p>aaaa</p>\n<p>b</p>"), std::wstring::npos);
    EXPECT_NE(File(2).find(L"<p>bbb</p><p>c</p>"), std::wstring::npos);
}

TEST_F(ChapterSplitterTest, EveryBlockIsWrittenAsInTheWholePage)
{
    // A block followed by another ends its line, the last one does not.
    Split("<h1>T</h1><table><tr><td>a</td></tr></table><p>x</p><div>y</div>");
    EXPECT_NE(File(1).find(L"<body><table><tr><td>a</td></tr></table>\n<p>x</p>\n<div>y</div></body>"),
              std::wstring::npos);
}

TEST_F(ChapterSplitterTest, BytesThatAreNotUtf8CountAndCutAsCharacters)
{
    // A broken sequence stays in the text as two bytes of their own: with the
    // letters after them, five characters in each paragraph.
    SplitResult r = Split("<h1>T</h1><p>\xe4\xb8" "abc</p><p>defgh</p>", 1, true, 6);
    EXPECT_EQ(r.lines, Line(1, 1, L"T 1") + Line(2, 1, L"T 2"));
    EXPECT_NE(File(1).find(L"<p>d</p>"), std::wstring::npos);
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
    EXPECT_EQ(r.lines, Line(1, 1, L"A-\xFF5C" L"B C") + Line(2, 1, L"\x1F600表"));
    EXPECT_EQ(ToGbkWithReferences(L"a\x1F600表"), "a&#128512;" + plat::WideToMultiByte(L"表", 936));
}

TEST_F(ChapterSplitterTest, AnUnwritableFolderIsReportedAndStops)
{
    fs::create_directories(m_dir.parent_path());
    std::ofstream(m_dir) << "a file where the folder should be";
    SplitResult r = Split("<h1>一</h1><p>a</p><h1>二</h1><p>b</p>");
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.files, 0);
    fs::remove(m_dir);
}

} // namespace
} // namespace docpilot
