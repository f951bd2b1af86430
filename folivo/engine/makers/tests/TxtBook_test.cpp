// The TXT book: golden files for its three encodings, the title choice, and
// the cases that must leave the user's previous file alone.
#include <cstdlib>

#include "folivo/engine/makers/TxtBook.h"
#include "folivo/engine/makers/tests/MakersFixture.h"
#include "platform/codepage/tests/HeldOutCorpus.h"

namespace
{

using namespace makertest;
namespace fs = std::filesystem;

// The making time as the golden files have it.
std::string PinDate(std::string bytes, int encoding)
{
    // Label and time are turned into the book's own encoding first, because the search below works
    // on raw bytes.
    const std::wstring label = L"日期：";
    const std::wstring pinned = L"2000-01-01 00:00:00";
    std::string key, fixed;
    // The time "2000-01-01 00:00:00" has 19 characters, which take one byte each in ANSI and UTF-8
    // but two in UTF-16, hence 38 there.
    size_t width = 19;
    if (encoding == 2)
    {
        key = plat::WideToUtf16Bytes(label);
        fixed = plat::WideToUtf16Bytes(pinned);
        width = 38;
    }
    else if (encoding == 1)
    {
        key = plat::WideToUtf8(label);
        fixed = plat::WideToUtf8(pinned);
    }
    else
    {
        key = plat::WideToMultiByte(label, plat::kCodePageAnsi);
        fixed = plat::WideToMultiByte(pinned, plat::kCodePageAnsi);
    }
    // Only the first label is pinned. Bytes without the label come back unchanged, so the
    // comparison with the golden file then shows the difference.
    const size_t at = bytes.find(key);
    if (at != std::string::npos)
        bytes.replace(at + key.size(), width, fixed);
    return bytes;
}

// One encoding of the same book: the golden file under the test data, the value for
// m_nTxtEncoding, and the byte order mark the book must start with, empty for ANSI.
struct TxtCase
{
    const char* golden;
    int encoding;
    const char* mark;
};

// Holds no state and only carries the parameter; the test builds its own MakersFixture, so the
// encodings cannot influence each other.
class TxtBookTest : public ::testing::TestWithParam<TxtCase>
{
};

TEST_P(TxtBookTest, MatchesTheGoldenFile)
{
    MakersFixture f;
    f.MakeBook3();
    // This kind sends MakeBook to the TXT maker, which the kind name of the upload row confirms
    // further down.
    f.app.m_book.m_nBookKind = 8;
    f.app.m_book.m_strFileName = L"书.txt";
    f.app.m_nTxtEncoding = GetParam().encoding;
    f.site.userName = L"";
    // An old book of that name is replaced, not extended.
    WriteBytes(f.out / "书.txt", "old book");
    ASSERT_TRUE(f.engine.MakeBook())
        << (f.shell.messages.empty() ? "" : plat::WideToUtf8(f.shell.messages[0]));

    // The making time differs on every run, so it is pinned before the bytes are either stored as
    // golden or compared.
    const std::string made = PinDate(ReadBytes(f.out / "书.txt"), GetParam().encoding);
    const fs::path golden = TestData(GetParam().golden);
    // With the variable set, the golden file is rewritten from this run and the comparison below
    // reads back what was just written. Judge a new golden file by its diff, not by the test
    // passing.
    if (std::getenv("FOLIVO_UPDATE_GOLDEN"))
        WriteBytes(golden, made);
    EXPECT_EQ(made, ReadBytes(golden));
    // An empty mark needs care in the search for a second one: find("", 1) would succeed at
    // position 1, so the ANSI case looks for FF FF FF instead.
    const std::string mark = GetParam().mark;
    EXPECT_EQ(made.substr(0, mark.size()), mark);
    // One mark, although the book is written in several appends.
    EXPECT_EQ(made.find(mark.empty() ? "\xFF\xFF\xFF" : mark, 1), std::string::npos);
    // The book is listed for upload once made (the publish question declined).
    ASSERT_EQ(f.site.rows.size(), 1u);
    EXPECT_EQ(f.site.rows[0].kind_name, L"TXT");
    // The maker's working folder must be gone after a successful make.
    EXPECT_FALSE(fs::exists(f.dir / "txt_temp"));
}

INSTANTIATE_TEST_SUITE_P(Encodings, TxtBookTest,
                         ::testing::Values(TxtCase{"txt/ansi.txt", 0, ""},
                                           TxtCase{"txt/utf8.txt", 1, "\xEF\xBB\xBF"},
                                           TxtCase{"txt/unicode.txt", 2, "\xFF\xFE"}));

// The notice at the book's start and end names the site of the settings.
TEST(TxtBook, TheNoticeNamesTheSiteOfTheSettings)
{
    MakersFixture f;
    f.MakeBook3();
    f.app.m_book.m_nBookKind = 8;
    f.app.m_book.m_strFileName = L"书.txt";
    f.app.m_nTxtEncoding = 1;
    f.site.siteAddress = L"http://books.example.org:8080";
    ASSERT_TRUE(f.engine.MakeBook())
        << (f.shell.messages.empty() ? "" : plat::WideToUtf8(f.shell.messages[0]));
    // The first three bytes are the UTF-8 mark EF BB BF, which encoding 1 writes; they are cut off
    // before decoding.
    const std::wstring text = plat::Utf8ToWide(ReadBytes(f.out / "书.txt").substr(3));
    auto count = [&](const std::wstring& what)
    {
        size_t n = 0;
        // Stepping by one character also counts overlapping matches, and the search ends when find
        // returns npos.
        for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // Two hits stand for one notice at the start and one at the end; a single hit means that one
    // of them was lost or kept another address.
    EXPECT_EQ(count(L"举报页面 http://books.example.org:8080/report 告诉我们"), 2u) << plat::WideToUtf8(text);
    EXPECT_EQ(count(L"欢迎访问 http://books.example.org:8080 ，"), 2u);
    // Catches an address written into the text of the notice instead of being taken from the
    // settings.
    EXPECT_EQ(count(L"folivo.cn"), 0u);
}

TEST(TxtBook, WithoutTitlesTheChaptersFollowEachOther)
{
    MakersFixture f;
    f.MakeBook3();
    // Mode 1 makes the last argument of Make false below, since only mode 0 asks for titles.
    f.app.m_nTxtTitleMode = 1;
    std::list<std::wstring> pages;
    // Make takes its chapters from this list, so it has to be filled first. Make also empties it,
    // as the last check of this test shows.
    f.engine.ProcessAllPages(pages, f.Path("current_data") + L"/", LocalPages::AsTheyAre);
    ASSERT_TRUE(makers::CTxtBook(f.engine.GetAppDir(), f.engine.PageJobs(), f.shell)
                    .Make(pages, {L"书", L"甲", L"乙", L"", kMakerSiteAddress}, f.Path("out/b.txt"), 1,
                          f.app.m_nTxtTitleMode == 0));
    const std::wstring text = plat::Utf8ToWide(ReadBytes(f.out / "b.txt").substr(3));
    // The two checks belong together: the text of the pages must be there while a section's
    // heading is not. Without the first, a book with no text at all would satisfy the second.
    EXPECT_NE(text.find(L"开始的文字。"), std::wstring::npos);
    EXPECT_EQ(text.find(L"第一节 细节"), std::wstring::npos);
    EXPECT_NE(text.find(L"上传者(贡献者)：乙\r\n"), std::wstring::npos);
    EXPECT_TRUE(pages.empty());
}

// The ANSI book is GB18030: titles and text that GBK cannot hold come out
// whole instead of as "?".
TEST(TxtBook, AnAnsiBookKeepsEveryCharacterOfTheCorpus)
{
    MakersFixture f;
    std::wstring body;
    for (const corpus::Sample& sample : corpus::Samples())
        body += L"<p>" + sample.text + L"</p>";
    // Different samples serve as the chapter title, the book title and the next field, so the
    // titles are tested for conversion as well as the page text.
    const int id = f.cat().CreateEntry(corpus::Samples()[3].text, kCatalogueRoot, kInsertLast,
                                       false, false, nullptr);
    f.WritePage(f.Data(std::to_string(id) + ".htm"),
                L"<html><head></head><body>" + body + L"</body></html>");
    std::list<std::wstring> pages;
    f.engine.ProcessAllPages(pages, f.Path("current_data") + L"/", LocalPages::AsTheyAre);
    ASSERT_TRUE(makers::CTxtBook(f.engine.GetAppDir(), f.engine.PageJobs(), f.shell)
                    .Make(pages, {corpus::Samples()[2].text, corpus::Samples()[1].text, L"", L"", kMakerSiteAddress},
                          f.Path("out/b.txt"), 0, true));
    // No bytes are skipped here, because an ANSI book has no mark. Decoding as GB18030 brings back
    // characters that a GBK reading would lose.
    const std::wstring text =
        plat::MultiByteToWide(ReadBytes(f.out / "b.txt"), plat::kCodePageGb18030);
    EXPECT_NE(text.find(L"书名：" + corpus::Samples()[2].text + L"\r\n"), std::wstring::npos);
    // The line breaks on both sides require the chapter title to stand on a line of its own; the
    // same text inside the page body would not do.
    EXPECT_NE(text.find(L"\r\n" + corpus::Samples()[3].text + L"\r\n"), std::wstring::npos);
    for (const corpus::Sample& sample : corpus::Samples())
        EXPECT_NE(text.find(sample.text), std::wstring::npos) << sample.kind << "\n"
                                                               << plat::WideToUtf8(text);
    // A character that the target code page lacks typically turns into "?", so one is enough to
    // show a loss. This holds only while no sample and no fixed text of the book contains a
    // question mark.
    EXPECT_EQ(text.find(L'?'), std::wstring::npos);
}

// A page that holds a NUL (older text imports left them in) gives the book
// all of its text: the NUL is left out, not taken for the page's end (as it
// was at the start of a line).
TEST(TxtBook, APageWithANulGivesTheBookItsWholeText)
{
    MakersFixture f;
    const int id = f.cat().CreateEntry(L"第一章", kCatalogueRoot, kInsertLast, false, false, nullptr);
    // The NULs are appended as single characters, because a wide literal converted to a string
    // ends at its first NUL. One stands in the middle of a line and one at the start of a line,
    // after the <BR>.
    f.WritePage(f.Data(std::to_string(id) + ".htm"),
                std::wstring(L"<html><head></head><body>前面") + L'\0' + L"的文字\r\n<BR>" +
                    L'\0' + L"后面的文字\r\n<BR>末行</body></html>");
    std::list<std::wstring> pages;
    f.engine.ProcessAllPages(pages, f.Path("current_data") + L"/", LocalPages::AsTheyAre);
    ASSERT_TRUE(makers::CTxtBook(f.engine.GetAppDir(), f.engine.PageJobs(), f.shell)
                    .Make(pages, {L"书", L"", L"", L"", kMakerSiteAddress}, f.Path("out/b.txt"), 1, true));
    const std::wstring text = plat::Utf8ToWide(ReadBytes(f.out / "b.txt").substr(3));
    // The halves around the first NUL must join without a gap, so a NUL replaced by a space would
    // fail here.
    EXPECT_NE(text.find(L"前面的文字"), std::wstring::npos) << plat::WideToUtf8(text);
    EXPECT_NE(text.find(L"后面的文字"), std::wstring::npos);
    EXPECT_NE(text.find(L"末行"), std::wstring::npos);
    EXPECT_EQ(text.find(L'\0'), std::wstring::npos);
}

// With no entries the page list stays empty and Make must refuse: it returns false, tells the user
// once and does not touch the existing file.
TEST(TxtBook, AnEmptyCatalogueKeepsThePreviousBook)
{
    MakersFixture f;
    WriteBytes(f.out / "b.txt", "old book");
    std::list<std::wstring> pages;
    EXPECT_FALSE(makers::CTxtBook(f.engine.GetAppDir(), f.engine.PageJobs(), f.shell)
                     .Make(pages, {L"书", L"", L"", L"", kMakerSiteAddress}, f.Path("out/b.txt"), 0, true));
    EXPECT_EQ(ReadBytes(f.out / "b.txt"), "old book");
    EXPECT_EQ(f.shell.messages.size(), 1u);
}

} // namespace
