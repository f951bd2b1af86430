// Folivo's side of the Word and PDF books: the book job for Docpilot and the
// print file's conversion through Ghostscript.
#include "folivo/engine/makers/WordBook.h"
#include "folivo/engine/makers/tests/MakersFixture.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/tests/HeldOutCorpus.h"
#include "platform/fs/PrintFile.h"
#include "platform/process/ConsoleRunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace
{

namespace fs = std::filesystem;
using namespace makertest;

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DecodeBase64(const std::string& text)
{
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text)
    {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = c ? std::strchr(digits, c) : nullptr;
        if (!at)
            continue;
        value = (value << 6) | static_cast<unsigned>(at - digits);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

TEST(WordBook, TheExchangeFileHoldsModeTitleAndPagesInBase64)
{
    MakersFixture f;
    for (int mode : {2, 1})
    {
        SCOPED_TRACE(mode);
        std::list<std::wstring> pages = {L"第一章|/p/1.htm|1.", L"A|B|/p/2.htm|1.1"};
        ASSERT_TRUE(makers::CWordBookJob(f.engine.GetAppDir(), f.shell)
                        .Run(pages, f.app.m_book.m_strBookName, mode));
        EXPECT_TRUE(pages.empty());
        std::string file = ReadFile(f.dir / "wordic.txt");
        EXPECT_EQ(file.find_first_of("\r\n"), std::string::npos) << "one line of Base64";
        EXPECT_EQ(plat::MultiByteToWide(DecodeBase64(file), plat::kCodePageAnsi),
                  L"0 " + std::to_wstring(mode) + L"\n测试之书\n第一章|/p/1.htm|1.\nA|B|/p/2.htm|1.1");
    }
}

// A title that runs over lines (a web page's title, a link's text) keeps its
// entry on one line of the job, so that the entry keeps its heading.
TEST(WordBook, TitlesOverSeveralLinesStayOnTheirEntrysLine)
{
    MakersFixture f;
    std::list<std::wstring> pages = {L"\r\n  第一章\r\n\t 春  \n|/p/a b.htm|1.", L"第二章|/p/2.htm|2."};
    ASSERT_TRUE(makers::CWordBookJob(f.engine.GetAppDir(), f.shell).Run(pages, L"我的\n书", 2));
    EXPECT_EQ(plat::MultiByteToWide(DecodeBase64(ReadFile(f.dir / "wordic.txt")), plat::kCodePageGb18030),
              L"0 2\n我的 书\n第一章 春|/p/a b.htm|1.\n第二章|/p/2.htm|2.");
}

// Before a PDF book is made the user is told which characters of its pages
// and titles no installed font shows (the PDF prints them as empty boxes);
// a Word book carries them for the reader's fonts and says nothing.
TEST(WordBook, APdfBookTellsWhichCharactersNoFontShows)
{
    MakersFixture f;
    const std::filesystem::path page = f.dir / "current_data" / "1.htm";
    f.WritePage(page, L"<html><body><p>中文\U0005001F&#x5001E;&#327710;\U0005001F</p></body></html>");
    for (int mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        f.shell.messages.clear();
        std::list<std::wstring> pages = {L"第一章\U0005001D|" + Wide(page) + L"|1."};
        ASSERT_TRUE(makers::CWordBookJob(f.engine.GetAppDir(), f.shell).Run(pages, L"书", mode));
        if (mode == 2)
        {
            EXPECT_TRUE(f.shell.messages.empty());
            continue;
        }
        ASSERT_EQ(f.shell.messages.size(), 1u);
        EXPECT_EQ(f.shell.messages[0],
                  L"本机没有字体能显示以下3个字符，PDF书中它们将印成空框：\U0005001D\U0005001F\U0005001E");
    }
}

// A combining mark is drawn with the font of the character it goes with:
// after a hanzi, whose fonts lack the combining low line, the PDF leaves it
// out, and the user hears of each such pair before the make; the acute
// accent, which they have, and a low line after a Latin letter print.
TEST(WordBook, APdfBookTellsWhichMarksNoFontShowsWithTheirCharacter)
{
    MakersFixture f;
    const std::filesystem::path page = f.dir / "current_data" / "1.htm";
    f.WritePage(page, L"<html><body><p>字\u0332与汉\u0332，a\u0332b\u0332，字&#x332;，字\u0301</p>"
                      L"<p>\U0005001F</p></body></html>");
    std::list<std::wstring> pages = {L"第一章|" + Wide(page) + L"|1."};
    ASSERT_TRUE(makers::CWordBookJob(f.engine.GetAppDir(), f.shell).Run(pages, L"书", 1));
    ASSERT_EQ(f.shell.messages.size(), 1u);
    EXPECT_EQ(f.shell.messages[0],
              L"本机没有字体能显示以下1个字符，PDF书中它们将印成空框：\U0005001F\n"
              L"本机没有字体能把以下2处附加符号（如下划线、声调）显示在它所附的字上，"
              L"PDF书中它们将缺失：字\u0332、汉\u0332");
}

TEST(WordBook, TitlesOutsideGbkReachTheExchangeFileWhole)
{
    MakersFixture f;
    f.app.m_book.m_strBookName = corpus::Samples()[3].text;
    std::list<std::wstring> pages;
    std::wstring want = L"0 1\n" + f.app.m_book.m_strBookName;
    for (const corpus::Sample& sample : corpus::Samples())
    {
        pages.push_back(sample.text + L"|/p/1.htm|1.");
        want += L"\n" + pages.back();
    }
    ASSERT_TRUE(makers::CWordBookJob(f.engine.GetAppDir(), f.shell)
                    .Run(pages, f.app.m_book.m_strBookName, 1));
    const std::wstring got = plat::MultiByteToWide(DecodeBase64(ReadFile(f.dir / "wordic.txt")),
                                                   plat::kCodePageGb18030);
    EXPECT_EQ(corpus::FirstDifference(want, got), std::wstring::npos) << plat::WideToUtf8(got);
}

class PdfBookTest : public testing::Test
{
protected:
    void WritePrintFile()
    {
        m_print = plat::PrintFilePath(f.dir);
        ASSERT_FALSE(m_print.empty());
        std::ofstream(m_print) << "%!PS\n/Helvetica findfont 24 scalefont setfont\n"
                                  "72 700 moveto (Hello from the print file) show showpage\n";
    }

    MakersFixture f;
    fs::path m_print;
};

TEST_F(PdfBookTest, ThePrintFileBecomesThePdfAndIsDeleted)
{
    WritePrintFile();
    CTransferRecord record;
    record.file_path = Wide(f.out / "my 100% book.pdf");
    ASSERT_TRUE(f.engine.ConvertPsToPdf(record));
    fs::path pdf = f.out / "my 100% book.pdf";
    EXPECT_EQ(ReadFile(pdf).rfind("%PDF", 0), 0u);
    EXPECT_FALSE(fs::exists(m_print));
    plat::ProcessSpec spec;
    spec.program = "pdftotext";
    spec.args = {pdf.string(), "-"};
    EXPECT_NE(plat::RunAndCollect(spec).Text().find("Hello from the print file"), std::string::npos);
}

// The office prints a PDF whose CJK fonts carry ToUnicode maps; the book keeps
// them, so every character of the corpus can be found in its text.
TEST_F(PdfBookTest, APrintFileThatIsAPdfKeepsItsTextLayer)
{
    m_print = plat::PrintFilePath(f.dir);
    ASSERT_FALSE(m_print.empty());
    fs::copy_file(TestData("pdf/corpus.pdf"), m_print);
    WriteBytes(f.out / "书.pdf", "an older book");
    CTransferRecord record;
    record.file_path = Wide(f.out / "书.pdf");
    ASSERT_TRUE(f.engine.ConvertPsToPdf(record));
    EXPECT_FALSE(fs::exists(m_print));
    plat::ProcessSpec spec;
    spec.program = "pdftotext";
    spec.args = {(f.out / "书.pdf").string(), "-"};
    const std::wstring text = plat::Utf8ToWide(plat::RunAndCollect(spec).Text());
    for (const corpus::Sample& sample : corpus::Samples())
        EXPECT_NE(text.find(sample.text), std::wstring::npos)
            << sample.kind << " missing from:\n" << plat::WideToUtf8(text);
}

TEST_F(PdfBookTest, AMissingSaveFolderIsReportedAndThePrintFileStillGoes)
{
    WritePrintFile();
    CTransferRecord record;
    record.file_path = Wide(f.dir / "no such folder" / "b.pdf");
    EXPECT_FALSE(f.engine.ConvertPsToPdf(record));
    ASSERT_EQ(f.shell.messages.size(), 1u);
    EXPECT_EQ(f.shell.messages[0], L"无此路径,请重新设置保存路径:" + Wide(f.dir / "no such folder"));
    EXPECT_FALSE(fs::exists(m_print));
}

TEST_F(PdfBookTest, NoOrABrokenPrintFileFails)
{
    CTransferRecord record;
    record.file_path = Wide(f.out / "c.pdf");
    EXPECT_FALSE(f.engine.ConvertPsToPdf(record)) << "no print file";
    WritePrintFile();
    std::ofstream(m_print) << "%!PS\n this is ) not ( PostScript {{{ \n";
    EXPECT_FALSE(f.engine.ConvertPsToPdf(record));
    EXPECT_FALSE(fs::exists(m_print));
}

} // namespace
