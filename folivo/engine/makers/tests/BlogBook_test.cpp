// The blog book and the online-read package: what their archives hold, and
// that a package is never lost or replaced.
#include <regex>

#include "folivo/engine/makers/BlogBook.h"
#include "folivo/engine/makers/tests/MakersFixture.h"
#include "folivo/engine/makers/tests/UmdJarTestUtil.h"

namespace
{

using namespace makertest;
namespace fs = std::filesystem;

// Separates the entries under images/ from the rest and only counts them, so the tests can compare
// the other names exactly without fixing what a picture is called. The order of the rest is kept.
std::vector<std::string> WithoutPictures(std::vector<std::string> files, size_t* pictures)
{
    *pictures = 0;
    std::vector<std::string> rest;
    for (const std::string& f : files)
        if (f.rfind("images/", 0) == 0)
            ++*pictures;
        else
            rest.push_back(f);
    return rest;
}

TEST(BlogBook, TheBlogIsOnePageOfEveryChapter)
{
    MakersFixture f;
    f.MakeBook3();
    f.app.m_book.m_nBookKind = 1;
    f.app.m_book.m_strFileName = L"博客.zip";
    f.app.m_nTipMask = 1 << 9;
    ASSERT_TRUE(f.engine.MakeBook());
    // As stored: the page, the picture folder and its one picture.
    const std::vector<std::string> stored = ArchiveNames(f.out / "博客.zip");
    // An assertion that ends the test, since the indexing below needs three entries.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], "1.htm");
    EXPECT_EQ(stored[1], "images");
    EXPECT_EQ(stored[2].rfind("images/", 0), 0u);
    const fs::path blog = f.Extract(f.out / "博客.zip", "unpacked");
    size_t pictures = 0;
    EXPECT_EQ(WithoutPictures(f.Listing(blog), &pictures), std::vector<std::string>{"1.htm"});
    EXPECT_EQ(pictures, 1u);
    const std::string page = ReadBytes(blog / "1.htm");
    const size_t first = page.find("开始的文字"), second = page.find("细节的文字"),
                 third = page.find("结束的文字");
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // find gives npos, the largest size_t, for a missing text. The two order checks thus prove
    // that the first two chapters are present, but would pass with the third missing, so it is
    // checked by itself.
    EXPECT_NE(third, std::string::npos);
    EXPECT_FALSE(fs::exists(f.dir / "blog.zip"));
    EXPECT_TRUE(f.app.m_strOnlineName.empty()); // a blog has no online-read package
}

TEST(BlogBook, TheOnlinePackageHasNumberedPagesAndItsCatalogue)
{
    MakersFixture f;
    f.MakeBook3();
    // A blog made before leaves nothing in the package.
    fs::create_directories(f.dir / "blog");
    // A page number the three-chapter book does not reach, so the exact listing below fails if the
    // old folder's content gets into the package.
    WriteBytes(f.dir / "blog/9.htm", "stale");
    std::wstring name;
    ASSERT_TRUE(f.engine.MakeOnlineReadPackage(name));
    // regex_match covers the whole name: 14 digits and ".zip", with nothing before or after.
    EXPECT_TRUE(std::regex_match(plat::WideToUtf8(name), std::regex(R"(\d{14}\.zip)")));
    const fs::path package = f.Extract(f.dir / "online_temp" / plat::WideToUtf8(name), "unpacked");
    size_t pictures = 0;
    EXPECT_EQ(WithoutPictures(f.Listing(package), &pictures),
              (std::vector<std::string>{"1.htm", "2.htm", "3.htm", "dic_info.xml"}));
    EXPECT_EQ(pictures, 1u);
    EXPECT_NE(ReadBytes(package / "2.htm").find("细节的文字"), std::string::npos);
    const std::string xml = ReadBytes(package / "dic_info.xml");
    for (const char* n : {"\"1\"", "\"2\"", "\"3\""})
        EXPECT_NE(xml.find(n), std::string::npos) << n;
    EXPECT_FALSE(fs::exists(f.dir / "blog.zip"));
}

// Makes three packages in a row, which normally fall within one second, so a name taken from the
// time alone would repeat.
TEST(BlogBook, PackagesOfTheSameSecondGetTheirOwnNames)
{
    MakersFixture f;
    f.MakeBook3();
    std::vector<std::wstring> names;
    for (int i = 0; i < 3; ++i)
    {
        std::wstring name;
        ASSERT_TRUE(f.engine.MakeOnlineReadPackage(name));
        names.push_back(name);
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
    // Compared too, because two unequal neighbouring pairs would still allow the third name to
    // repeat the first.
    EXPECT_NE(names[0], names[2]);
    // Three files on disk show that no package replaced an earlier one, which the returned names
    // alone would not prove.
    EXPECT_EQ(f.Listing(f.dir / "online_temp").size(), 3u);
}

TEST(BlogBook, ListLinesWithoutABarAreSkipped)
{
    MakersFixture f;
    f.MakeBook3();
    std::list<std::wstring> pages;
    f.engine.ProcessAllPages(pages, f.Path("current_data") + L"/", LocalPages::AsTheyAre);
    // Put second, between real entries, so that a skipped line which used up a page number would
    // shift the pages after it.
    pages.insert(std::next(pages.begin()), L"no bar here");
    // Calls CBlogBook directly, because the odd line has to be in the list itself; the callback
    // saves the catalogue as the engine's package needs it.
    ASSERT_TRUE(makers::CBlogBook(f.engine.GetAppDir(), f.engine.PageJobs(), f.shell)
                    .MakeOnlineArchive(pages, [&] { f.engine.SaveCatalogueXml(L"online_read"); }));
    // The line without a bar is taken off the list like the others.
    EXPECT_TRUE(pages.empty());
    const fs::path package = f.Extract(f.dir / "blog.zip", "unpacked");
    EXPECT_TRUE(fs::exists(package / "3.htm"));
    // The three chapters keep the numbers 1 to 3; had the skipped line been counted, the last
    // would be 4.htm.
    EXPECT_FALSE(fs::exists(package / "4.htm"));
}

// Without its archiver nothing is packed: the make fails with a message, no
// package name is handed on and nothing is left behind.
TEST(BlogBook, AMissingArchiveIsAFailure)
{
    MakersFixture f;
    f.MakeBook3();
    // Copied into a string, because setenv may invalidate the pointer that getenv returned.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (f.dir / "nothing").c_str(), 1);
    std::wstring name;
    const bool made = f.engine.MakeOnlineReadPackage(name);
    // Restored before the first check, so that a failing one cannot leave later tests in this
    // process without their programs.
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(made);
    EXPECT_TRUE(name.empty());
    EXPECT_FALSE(f.shell.messages.empty());
    EXPECT_FALSE(fs::exists(f.dir / "blog.zip"));
    // Either state is accepted: the folder was not created, or it holds no package.
    EXPECT_TRUE(!fs::exists(f.dir / "online_temp") || fs::is_empty(f.dir / "online_temp"));
}

} // namespace
