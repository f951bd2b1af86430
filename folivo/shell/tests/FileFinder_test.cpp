/*
 * Checks folder listing and wildcard lookup, mostly against real files in test folders. A
 * FolderLister takes folder and pattern as one string and is drained by calling NextEntry until it
 * returns false, refilling one FoundEntry. The overload with a flag also tells an exhausted
 * listing from a failed one. The dot entry test touches no disk and fills a FoundEntry by hand.
 */
#include "folivo/shell/FileFinder.h"
#include "platform/fs/Path.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <set>

#include <unistd.h>

using namespace folivo;

namespace
{
std::wstring W(const std::filesystem::path& p)
{
    return plat::FromFsPath(p);
}
} // namespace

TEST(FileFinder, ListsFilesAndFoldersButNeverTheDotEntries)
{
    const auto dir = FreshTestDir("finder");
    WriteFile(dir / "a.txt", "aaa");
    WriteFile(dir / "b.HTM", "bb");
    std::filesystem::create_directories(dir / "sub");
    FolderLister lister(W(dir) + L"/*");
    FoundEntry e;
    std::set<std::wstring> names;
    while (lister.NextEntry(e))
    {
        names.insert(e.name);
        if (e.name == L"sub")
        {
            EXPECT_TRUE(e.IsFolder());
        }
        if (e.name == L"a.txt")
        {
            EXPECT_FALSE(e.IsFolder());
            EXPECT_EQ(e.size, 3u);
            EXPECT_GT(e.written, 0);
        }
    }
    // Comparing sets leaves the listing order open, but a repeated name would go unnoticed too.
    EXPECT_EQ(names, (std::set<std::wstring>{L"a.txt", L"b.HTM", L"sub"}));
    // Starts true so that the check below proves the call cleared it.
    bool found = true;
    EXPECT_TRUE(lister.NextEntry(e, found)) << "the end of a listing is no failure";
    EXPECT_FALSE(found);
}

TEST(FileFinder, WildcardsIgnoreCaseAndTakeBracketsLiterally)
{
    const auto dir = FreshTestDir("finder-wild");
    WriteFile(dir / "x.htm", "");
    WriteFile(dir / "Y.HTM", "");
    WriteFile(dir / "z.txt", "");
    WriteFile(dir / "[1].htm", "");
    WriteFile(dir / "1.htm", "");
    std::set<std::wstring> names;
    FolderLister lister(W(dir) + L"\\*.htm"); // a backslash separates as well
    FoundEntry e;
    while (lister.NextEntry(e))
        names.insert(e.name);
    EXPECT_EQ(names, (std::set<std::wstring>{L"x.htm", L"Y.HTM", L"[1].htm", L"1.htm"}));
    EXPECT_TRUE(PathExists(W(dir / "[1].htm")));
    // Only z.txt has a one-character stem before .txt, so the entry found doesn't depend on
    // listing order.
    EXPECT_TRUE(FindOnePath(W(dir) + L"/?.txt", e));
    EXPECT_EQ(e.name, L"z.txt");
}

TEST(FileFinder, MissingFolderIsAFailureNotAnEnd)
{
    FolderLister lister(L"/nonexistent-folder-for-folivo/*");
    FoundEntry e;
    EXPECT_FALSE(lister.NextEntry(e));
    // A new lister, so this overload also meets the failure on its first call. Both outcomes clear
    // the flag; only the return value differs, true at the end and false here.
    FolderLister again(L"/nonexistent-folder-for-folivo/*");
    bool found = true;
    EXPECT_FALSE(again.NextEntry(e, found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(PathExists(L"/nonexistent-folder-for-folivo/x"));
}

TEST(FileFinder, SizesAreSixtyFourBit)
{
    const auto dir = FreshTestDir("finder-big");
    const auto path = dir / "big.bin";
    WriteFile(path, "");
    // A sparse file past 4 GiB takes no disk space.
    ASSERT_EQ(truncate(path.c_str(), 5LL * 1024 * 1024 * 1024), 0);
    FoundEntry e;
    ASSERT_TRUE(FindOnePath(W(path), e));
    // A size cut to 32 bits would read 1 GiB here, since 5 GiB is 4 GiB + 1 GiB.
    EXPECT_EQ(e.size, 5ULL * 1024 * 1024 * 1024);
}

TEST(FileFinder, DotEntryRule)
{
    // Both conditions must hold: the folder attribute and a name of exactly one or two dots. A
    // leading dot isn't enough, as ".git" shows.
    struct Case
    {
        uint32_t attributes;
        const wchar_t* name;
        bool dot;
    } cases[] = {{kAttributeFolder, L".", true},
                 {kAttributeFolder, L"..", true},
                 {kAttributeFolder, L"...", false},
                 {kAttributeFolder, L".git", false},
                 {0, L".", false},
                 {kAttributeFolder, L"", false}};
    for (const Case& c : cases)
    {
        FoundEntry e;
        e.attributes = c.attributes;
        e.name = c.name;
        EXPECT_EQ(e.IsDotEntry(), c.dot);
    }
}
