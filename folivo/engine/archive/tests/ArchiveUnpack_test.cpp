// What an archive from outside may unpack: one table for every caller (the
// project open, the JAR import, the help decompiler hh).
#include "folivo/engine/archive/ArchiveUnpack.h"
#include "platform/codepage/CodePage.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace engine::archive;
namespace fs = std::filesystem;

namespace
{

ListedEntry File(const char* path, unsigned long long size)
{
    ListedEntry entry;
    entry.path = path;
    entry.size = size;
    return entry;
}

TEST(ArchiveUnpack, RefusalsOfTheListedArchive)
{
    const unsigned long long MB = 1ULL << 20;
    UnpackLimits small;
    small.maxBytes = 10 * MB;
    small.maxEntryBytes = 4 * MB;
    small.maxEntries = 3;
    small.maxRatio = 100;
    small.ratioFloor = 1 * MB;
    small.spaceMargin = 0;
    UnpackLimits noRoom = small;
    noRoom.spaceMargin = ~0ULL / 2;
    struct Case
    {
        const char* what;
        std::vector<ListedEntry> entries;
        unsigned long long archiveBytes;
        UnpackLimits limits;
        const wchar_t* refusal; // a part of the text, or null when accepted
    };
    const Case cases[] = {
        {"within every limit", {File("a.htm", 3 * MB), File("b/c.htm", 1000)}, MB, small, nullptr},
        {"an unsafe entry", {File("a.htm", 1), File("./\\x", 1)}, MB, small, L"不安全"},
        {"one entry too big", {File("a.htm", 5 * MB)}, MB, small, L"超过上限 4 MB"},
        {"too many entries",
         {File("a", 1), File("b", 1), File("c", 1), File("d", 1)}, MB, small, L"超过上限 3 个"},
        {"too much in all",
         {File("a", 4 * MB), File("b", 4 * MB), File("c", 4 * MB)}, 12 * MB, small,
         L"超过上限 10 MB"},
        {"far beyond its own size", {File("a", 3 * MB)}, 20000, small, L"压缩比过大"},
        {"a high ratio under the floor", {File("a", MB / 2)}, 10, small, nullptr},
        {"sizes that wrap", {File("a", ~0ULL), File("b", 2)}, MB, small, L"超过上限"},
        {"less room than the margin", {File("a", 1)}, MB, noRoom, L"磁盘空间不足"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::optional<std::wstring> refusal =
            UnpackRefusal(c.entries, c.archiveBytes, fs::temp_directory_path(), c.limits);
        if (!c.refusal)
        {
            EXPECT_FALSE(refusal);
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_NE(refusal->find(c.refusal), std::wstring::npos) << plat::WideToUtf8(*refusal);
    }
}

// The listing comes from 7-Zip itself, and a file that is no archive is unreadable.
TEST(ArchiveUnpack, ListsWithSevenZip)
{
    const fs::path dir = testfolder::FreshTestDir();
    fs::create_directories(dir / "in");
    std::ofstream(dir / "in" / "页.htm") << std::string(5000, 'x');
    plat::ProcessSpec make;
    make.program = "7za";
    make.args = {"a", "-y", "--", (dir / "a.7z").native(), "页.htm"};
    make.workDir = dir / "in";
    ASSERT_TRUE(plat::RunAndCollect(make).status.Succeeded());
    std::vector<ListedEntry> entries;
    ASSERT_TRUE(ListArchive("7za", dir / "a.7z", dir, &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, "页.htm");
    EXPECT_EQ(entries[0].size, 5000u);
    std::ofstream(dir / "not.7z") << "not an archive";
    EXPECT_FALSE(ListArchive("7za", dir / "not.7z", dir, &entries));
    fs::remove_all(dir);
}

// A zip made on a FAT host (fat_link.zip, from Python's zipfile) whose entry
// has a link's Unix mode: 7-Zip lists it with no link mark, so the listing
// passes, yet unpacks it as a symbolic link. What was unpacked is looked at
// without following links, and the link refuses the unpack.
TEST(ArchiveUnpack, ALinkThatTheListingDoesNotShowIsRefusedOnceUnpacked)
{
    const char* data = std::getenv("FOLIVO_TESTDATA");
    ASSERT_NE(data, nullptr);
    const fs::path archive = fs::path(data) / "fat_link.zip";
    const fs::path dir = testfolder::FreshTestDir();
    std::vector<ListedEntry> entries;
    ASSERT_TRUE(ListArchive("7za", archive, dir, &entries));
    ASSERT_EQ(entries.size(), 2u);
    UnpackLimits limits;
    limits.spaceMargin = 0;
    EXPECT_FALSE(UnpackRefusal(entries, fs::file_size(archive), dir, limits)) << "the listing shows no link";
    const fs::path target = dir / "out";
    EXPECT_EQ(UnpackListed("7za", archive, target, dir, entries), UnpackFault::NotAsListed);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(fs::is_empty(target)) << "nothing of a refused unpack stays";
    plat::ProcessSpec raw;
    raw.program = "7za";
    raw.args = {"x", "-y", "-o" + (dir / "raw").native(), "--", archive.native()};
    raw.workDir = dir;
    plat::RunAndCollect(raw);
    EXPECT_TRUE(fs::is_symlink(dir / "raw" / "page.htm")) << "7-Zip makes a link: the case checked";
    fs::remove_all(dir);
}

// Names that hold control characters, in archives 7-Zip made of such files:
// refused from the listing, before anything is unpacked, for what they hold,
// and shown with the characters escaped. 7-Zip lists a line feed as "_", so a
// name that shows one is looked up again under it; a real "_" passes.
TEST(ArchiveUnpack, NamesWithControlCharactersAreRefusedFromTheListing)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> files;
        const wchar_t* refusal; // null when accepted
    };
    const Case cases[] = {
        {"a line feed", {"ok.htm", "a\nb.htm"}, L"条目“a_b.htm”的名称含有换行符"},
        {"a line feed in a folder's name", {"x\ny/p.htm"}, L"条目“x_y/p.htm”的名称含有换行符"},
        {"a line feed in a folder with an underscore", {"d_1/a\nb.htm"},
         L"条目“d_1/a_b.htm”的名称含有换行符"},
        {"a line feed beside its look-alike", {"a_b.htm", "a\nb.htm"}, L"的名称含有换行符"},
        {"an escape", {"e\x1b[31m.htm"}, L"条目“e\\x1B[31m.htm”的名称含有控制字符"},
        {"real underscores", {"a_b.htm", "d_1/p_q.htm", "d_2/"}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path dir = testfolder::FreshTestDir();
        for (const std::string& name : c.files)
        {
            const fs::path path = dir / "in" / name;
            if (name.back() == '/')
                fs::create_directories(path);
            else
            {
                fs::create_directories(path.parent_path());
                std::ofstream(path) << "page";
            }
        }
        plat::ProcessSpec make;
        make.program = "7za";
        make.args = {"a", "-y", "--", (dir / "a.7z").native(), "."};
        make.workDir = dir / "in";
        ASSERT_TRUE(plat::RunAndCollect(make).status.Succeeded());
        std::vector<ListedEntry> entries;
        ASSERT_TRUE(ListArchive("7za", dir / "a.7z", dir, &entries));
        UnpackLimits limits;
        limits.spaceMargin = 0;
        const std::optional<std::wstring> refusal =
            UnpackRefusal(entries, fs::file_size(dir / "a.7z"), dir, limits);
        if (!c.refusal)
            EXPECT_FALSE(refusal) << plat::WideToUtf8(*refusal);
        else
        {
            ASSERT_TRUE(refusal);
            EXPECT_NE(refusal->find(c.refusal), std::wstring::npos) << plat::WideToUtf8(*refusal);
            for (wchar_t ch : *refusal)
                EXPECT_GE(ch, L' ') << "a control character shown as it is";
        }
        fs::remove_all(dir);
    }
}

// The reason 7-Zip gives reaches the user, on the error line or, for a write
// that failed (7-Zip's own words below), on the line after it.
TEST(ArchiveUnpack, FailureTellsSevenZipsReason)
{
    const std::string progress = " 42% - nothing.htm";
    const std::string back(progress.size(), '\b');
    struct Case
    {
        const char* what;
        plat::ExitStatus::Kind kind;
        std::vector<std::string> lines;
        std::vector<std::wstring> told;
    };
    const Case cases[] = {
        {"a file it cannot open",
         plat::ExitStatus::Exited,
         {"Scanning\n", "ERROR: x.fvb : Cannot open the file as archive\n"},
         {L"返回值 2", L"Cannot open the file as archive"}},
        {"a full disk",
         plat::ExitStatus::Exited,
         {"Creating archive: a.fvb\n", "\n", "System ERROR:\n", "\n",
          "errno=28 : No space left on device\n"},
         {L"磁盘空间不足", L"System ERROR: errno=28 : No space left on device"}},
        {"a file over the size limit",
         plat::ExitStatus::Exited,
         {"System ERROR:\n", "errno=27 : File too large\n"},
         {L"File too large"}},
        {"a signal", plat::ExitStatus::Signalled, {}, {L"信号 2"}},
        // Its percentages, redrawn with backspaces, share the line of the error.
        {"an error after progress",
         plat::ExitStatus::Exited,
         {"  0%\b\b\b\b    \b\b\b\b" + progress + back + std::string(progress.size(), ' ') + back +
          "ERROR: Data Error : nothing.htm\n"},
         {L"：ERROR: Data Error : nothing.htm"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        plat::ConsoleResult run;
        run.status.kind = c.kind;
        run.status.code = 2;
        run.lines = c.lines;
        const std::wstring text = ArchiverFailure(run);
        for (const std::wstring& part : c.told)
            EXPECT_NE(text.find(part), std::wstring::npos) << plat::WideToUtf8(text);
        for (wchar_t ch : text)
            EXPECT_GE(ch, L' ') << plat::WideToUtf8(text);
    }
}

} // namespace
