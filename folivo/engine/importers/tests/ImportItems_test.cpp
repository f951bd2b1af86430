// The import queue's items: the files a folder offers, item order and titles.
#include "folivo/engine/importers/ImportItems.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "folivo/engine/importers/ImportUtil.h"
#include "folivo/engine/importers/tests/ImportFixture.h"

using namespace importtest;

TEST(ImportItems, ShorterNamesFirstThenByCharactersCaseIgnored)
{
    // Length decides before the characters do: two letters come before three, although z sorts
    // after a.
    EXPECT_TRUE(importers::LessByLengthNoCase(L"zz", L"aaa"));
    EXPECT_TRUE(importers::LessByLengthNoCase(L"ABC", L"abd"));
    // Names that differ only in case are equivalent, neither less than the other, as the strict
    // ordering of a sort needs. A comparison that saw case would put ABC first and fail the second
    // check.
    EXPECT_FALSE(importers::LessByLengthNoCase(L"abc", L"ABC"));
    EXPECT_FALSE(importers::LessByLengthNoCase(L"ABC", L"abc"));
}

TEST(ImportItems, AFolderOffersItsImportableFilesSortedByPath)
{
    ImportFixture f;
    std::filesystem::create_directories(f.dir / "folder/sub");
    for (const char* name :
         {"b.htm", "a.TXT", "c.html", "d.umd", "e.jar", "f.doc", "g.chm", "h.png", "sub/i.htm"})
        WriteBytes(f.dir / "folder" / name, "x");
    // The flag says whether subfolders are walked. Of the nine files h.png is in neither list and
    // sub/i.htm only in the deep one, which makes 7 and 8.
    const std::list<std::wstring> flat = importers::ListImportableFiles(f.dir / "folder", false);
    const std::list<std::wstring> deep = importers::ListImportableFiles(f.dir / "folder", true);
    std::wstring names;
    for (const std::wstring& file : flat)
        names += file.substr(file.rfind(L'/') + 1) + L" ";
    EXPECT_EQ(names, L"a.TXT b.htm c.html d.umd e.jar f.doc g.chm ");
    EXPECT_EQ(deep.size(), 8u);
    EXPECT_EQ(deep.back(), Wide(f.dir / "folder/sub/i.htm"));
}

TEST(ImportItems, OrdersByLengthThenCaseAndNumbersTitles)
{
    ImportFixture f;
    std::vector<std::wstring> pending = {L"b.txt", L"a.TXT", L"c.umd", L"10.txt"};
    std::list<std::wstring> items;
    // The five-character names go before 10.txt with its six. Every item uses up a number, titled
    // or not: c.umd stands without a title in place 7, so 10.txt becomes 8.
    importers::AddFilesAsItems(pending, items, 4, f.Path("")); // N = 5
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(std::vector<std::wstring>(items.begin(), items.end()),
              (std::vector<std::wstring>{L"第5章-|a.TXT", L"第6章-|b.txt", L"c.umd",
                                         L"第8章-|10.txt"}));
}

TEST(ImportItems, FolderAddsItsImportableFilesAfterTheWaitingPaths)
{
    ImportFixture f;
    std::filesystem::create_directories(f.dir / "books" / "sub");
    for (const char* name : {"X.TXT", "y.Htm", "z.bin", "w.CHM", "sub/deep.txt"})
        WriteBytes(f.dir / "books" / name, "text");
    // The jar path need not exist to be queued. The folder is replaced by its files, and takes no
    // number itself.
    std::vector<std::wstring> pending = {f.Path("books"), L"/nowhere/zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz.jar"};
    std::list<std::wstring> items;
    importers::AddFilesAsItems(pending, items, 0, f.Path(""));
    std::vector<std::wstring> got(items.begin(), items.end());
    // Stops here on a shorter list, which the indexing below would overrun.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], L"/nowhere/zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz.jar");
    // Within the folder capitals sort first, X before w, unlike the case-blind order of waiting
    // paths. z.bin and the subfolder's file are left out.
    EXPECT_EQ(got[1], L"第2章-|" + f.Path("books/X.TXT"));
    EXPECT_EQ(got[2], f.Path("books/w.CHM"));
    EXPECT_EQ(got[3], L"第4章-|" + f.Path("books/y.Htm"));
}

// A folder's .docx and .html files are taken as its .doc and .htm files are;
// a folder named relatively lies in the program folder.
TEST(ImportItems, DocxAndHtmlAreTakenLikeDocAndHtm)
{
    ImportFixture f;
    std::filesystem::create_directories(f.dir / "books");
    for (const char* name : {"a.DOCX", "b.html"})
        WriteBytes(f.dir / "books" / name, "text");
    std::vector<std::wstring> pending = {L"books"};
    std::list<std::wstring> items;
    importers::AddFilesAsItems(pending, items, 0, Wide(f.dir));
    // The .docx file gets no title but still counts as 1, so the .html file is chapter 2.
    EXPECT_EQ(std::vector<std::wstring>(items.begin(), items.end()),
              (std::vector<std::wstring>{f.Path("books/a.DOCX"), L"第2章-|" + f.Path("books/b.html")}));
}
