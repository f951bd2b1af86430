// UMD import: a made UMD book comes back as pages of the open book, and a
// broken one is refused with a message and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "folivo/engine/importers/UmdImport.h"
#include "folivo/engine/tests/EngineFixture.h"
#include "kiln/umd/UMDFileManager.h"
#include "kiln/umd/UmdEnvironment.h"

using namespace enginetest;
namespace fs = std::filesystem;

namespace
{

struct UmdImportFixture : EngineFixture
{
    // What SetWidthDataFolder gave back when the constructor called it. The setting is static and
    // outlives the fixture, so the destructor hands this value back for the tests that run later.
    fs::path oldWidths;
    std::wstring longText;

    // Points the width data at a new, empty folder, so the made books do not depend on data found
    // on the machine.
    UmdImportFixture()
    {
        fs::create_directories(dir / "nowidths");
        oldWidths = CUmdEnvironment::SetWidthDataFolder(dir / "nowidths");
        for (int i = 0; longText.size() < 80000; ++i)
            longText += L"第" + std::to_wstring(i) + L"句，春眠不觉晓\U00020BB7。\n";
    }
    ~UmdImportFixture() { CUmdEnvironment::SetWidthDataFolder(oldWidths); }

    // A book of a short chapter and one of more than 80,000 characters.
    fs::path MakeBook()
    {
        CUMDFileManager book;
        // EXPECT, not ASSERT: a failed ASSERT returns without a value, which a function returning
        // a path cannot do.
        EXPECT_TRUE(book.setInfo(L"书", L"作者", L""));
        book.AddCharpter(L"短章", L"十个字的短章内容。！");
        book.AddCharpter(L"长章", longText);
        const fs::path file = dir / "book.umd";
        EXPECT_EQ(book.Make(Wide(file)), 1);
        return file;
    }
    // The body text of an imported page.
    std::wstring PageText(int number)
    {
        std::wstring text;
        engine.RunPageJob(Page(number), L"", L"", kJobPlainText, &text, 1);
        return text;
    }
};

} // namespace

TEST(UmdImport, ChaptersBecomePagesAndALongOneIsSplit)
{
    UmdImportFixture e;
    const fs::path file = e.MakeBook();
    // The entry already there shows that the import appends to the list; `next` goes in as the
    // first free page number and comes out as 7 + 3 = 10.
    std::vector<std::wstring> titles = {L"earlier"};
    int next = 7;
    ASSERT_TRUE(
        importers::CUmdImport(e.engine.GetAppDir(), e.shell).Import(titles, Wide(file), next));
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"earlier", L"短章", L"长章", L"长章 2"}));
    EXPECT_EQ(next, 10);
    for (int n : {7, 8, 9})
        EXPECT_TRUE(fs::exists(e.Data(std::to_string(n) + ".htm"))) << n;
    EXPECT_FALSE(fs::exists(e.Data("10.htm")));
    EXPECT_NE(e.PageText(7).find(L"十个字的短章内容"), std::wstring::npos);
    // The long chapter is cut over two pages in order, nothing lost.
    const std::wstring second = e.PageText(8);
    const std::wstring third = e.PageText(9);
    EXPECT_NE(second.find(L"第0句"), std::wstring::npos);
    EXPECT_EQ(second.find(L"第5000句"), std::wstring::npos);
    EXPECT_NE(third.find(L"\U00020BB7"), std::wstring::npos);
    // Start of the last line; the eight characters taken from it, "第5407句，春", include its number
    // and so occur nowhere else in the text.
    const size_t lastLine = e.longText.rfind(L"第");
    EXPECT_NE(third.find(e.longText.substr(lastLine, 8)), std::wstring::npos);
    EXPECT_TRUE(e.shell.messages.empty());
}

TEST(UmdImport, BrokenBookIsRefusedAndNothingWritten)
{
    struct Case
    {
        const char* name;
        // Gets the bytes of a good book and returns the ones to write in their place.
        std::function<std::string(const std::string&)> spoil;
    };
    const Case cases[] = {
        {"truncated", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
        {"not a UMD", [](const std::string&) { return std::string("PK\x03\x04 not a book"); }},
        {"damaged text block",
         [](const std::string& b)
         {
             std::string d = b;
             // XOR with a nonzero value changes each of the 64 bytes. The file must have at least
             // 95 bytes for the range to fit: 95 / 3 is 31, and 31 + 64 is 95.
             for (size_t i = d.size() / 3; i < d.size() / 3 + 64; ++i)
                 d[i] = static_cast<char>(d[i] ^ 0x5A);
             return d;
         }},
        {"empty file", [](const std::string&) { return std::string(); }},
        // The walk over the sections stops at once: no chapter is read.
        {"no sections",
         [](const std::string& b)
         {
             std::string d = b;
             // The length stays the same, so this case does not depend on the file being cut
             // short.
             d[4] = 'X';
             return d;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so that the message count below starts from nothing.
        UmdImportFixture e;
        const fs::path file = e.MakeBook();
        WriteBytes(file, c.spoil(ReadBytes(file)));
        std::vector<std::wstring> titles = {L"earlier"};
        int next = 7;
        EXPECT_FALSE(
            importers::CUmdImport(e.engine.GetAppDir(), e.shell).Import(titles, Wide(file), next));
        EXPECT_EQ(titles, std::vector<std::wstring>{L"earlier"});
        EXPECT_EQ(next, 7);
        EXPECT_FALSE(fs::exists(e.Data("7.htm")));
        // ASSERT, because the next line reads messages[0], which must exist.
        ASSERT_EQ(e.shell.messages.size(), 1u);
        EXPECT_NE(e.shell.messages[0].find(L"UMD"), std::wstring::npos);
    }
    UmdImportFixture e;
    std::vector<std::wstring> titles;
    int next = 1;
    EXPECT_FALSE(importers::CUmdImport(e.engine.GetAppDir(), e.shell)
                     .Import(titles, Wide(e.dir / "missing.umd"), next));
    EXPECT_EQ(e.shell.messages.size(), 1u);
}

TEST(UmdImport, PageThatCannotBeWrittenTakesTheBooksOtherPagesAlong)
{
    UmdImportFixture e;
    const fs::path file = e.MakeBook();
    // A folder of that name stands where the page file should go, so the failure falls on the
    // second of the book's three pages.
    fs::create_directories(e.Data("8.htm")); // page 8 cannot be written
    std::vector<std::wstring> titles;
    int next = 7;
    EXPECT_FALSE(
        importers::CUmdImport(e.engine.GetAppDir(), e.shell).Import(titles, Wide(file), next));
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(next, 7);
    // Page 7 comes before the failing one in the book and must not be left behind, as its number
    // is still free for the next import.
    EXPECT_FALSE(fs::exists(e.Data("7.htm")));
    EXPECT_FALSE(fs::exists(e.Data("9.htm")));
    EXPECT_EQ(e.shell.messages.size(), 1u);
}

// Titles past 50,000 characters once lost their entries while their pages
// were written: every page comes back with its own title, "|" included.
TEST(UmdImport, EveryPageGetsItsTitleHoweverManyThereAre)
{
    UmdImportFixture e;
    CUMDFileManager book;
    ASSERT_TRUE(book.setInfo(L"书", L"作者", L""));
    // A title has 28 characters plus its digits, so 2000 of them come to about 62,900, well past
    // 50,000.
    const int chapters = 2000;
    std::vector<std::wstring> expected;
    for (int i = 0; i < chapters; ++i)
    {
        std::wstring title = L"第" + std::to_wstring(i) + L"章 " + std::wstring(25, L'长');
        if (i == 5)
            title = L"上|下";
        book.AddCharpter(title, L"正文" + std::to_wstring(i));
        // The plain bar comes back as the fullwidth U+FF5C; a plain one would split a "title|page"
        // line such as CBlogBook::Pack reads.
        expected.push_back(i == 5 ? L"上\uFF5C下" : title);
    }
    const fs::path file = e.dir / "many.umd";
    ASSERT_EQ(book.Make(Wide(file)), 1);
    std::vector<std::wstring> titles;
    int next = 1;
    ASSERT_TRUE(
        importers::CUmdImport(e.engine.GetAppDir(), e.shell).Import(titles, Wide(file), next));
    EXPECT_EQ(next, chapters + 1);
    EXPECT_EQ(titles, expected);
    // Chapters count from 0 and pages from 1, so page 2000 holds the text of chapter 1999.
    EXPECT_NE(e.PageText(chapters).find(L"正文" + std::to_wstring(chapters - 1)),
              std::wstring::npos);
}
