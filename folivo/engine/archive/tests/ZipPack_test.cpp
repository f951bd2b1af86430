// Zip packing through 7za: what is packed, under which names, and that a
// name is never taken for an option.
#include "folivo/engine/archive/ArchiveUnpack.h"
#include "folivo/engine/archive/ZipPack.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine::archive;
namespace fs = std::filesystem;

namespace
{

using testfolder::WriteFile;

// The names the archive lists, sorted: files and folders alike.
std::vector<std::string> Listed(const fs::path& archive, const fs::path& dir)
{
    std::vector<ListedEntry> entries;
    EXPECT_TRUE(ListArchive("7za", archive, dir, &entries));
    std::vector<std::string> names;
    for (const ListedEntry& e : entries)
        names.push_back(e.path);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ZipPack, PacksAFolderWholeOrTheNamedFilesOnly)
{
    const fs::path dir = testfolder::FreshTestDir();
    const fs::path in = dir / "in";
    WriteFile(in / "index.htm", "<p>1</p>");
    WriteFile(in / "doc" / "第一章.htm", "<p>2</p>");
    WriteFile(in / "doc" / "index.htm", "<p>3</p>");
    // A name 7za would read as "delete the files after packing" were it an option.
    WriteFile(in / "-sdel", "not an option");

    const fs::path whole = dir / "whole.zip";
    ASSERT_TRUE(PackZip(whole, in));
    EXPECT_EQ(Listed(whole, dir),
              (std::vector<std::string>{"-sdel", "doc", "doc/index.htm", "doc/第一章.htm", "index.htm"}));

    // Named files: no file of the same name from a subfolder comes along.
    const fs::path named = dir / "named.zip";
    plat::ConsoleResult run;
    ASSERT_TRUE(PackZip(named, in, {"-sdel", "index.htm"}, &run));
    EXPECT_EQ(Listed(named, dir), (std::vector<std::string>{"-sdel", "index.htm"}));
    EXPECT_TRUE(run.status.Succeeded());
    EXPECT_TRUE(fs::is_regular_file(in / "-sdel")) << "the name was taken for an option";

    // An archive that is there already gets the files added.
    WriteFile(in / "more.htm", "<p>4</p>");
    ASSERT_TRUE(PackZip(named, in, {"more.htm"}));
    EXPECT_EQ(Listed(named, dir), (std::vector<std::string>{"-sdel", "index.htm", "more.htm"}));
}

TEST(ZipPack, FailsWithoutTheFolderOrTheFiles)
{
    const fs::path dir = testfolder::FreshTestDir();
    EXPECT_FALSE(PackZip(dir / "a.zip", dir / "missing"));
    EXPECT_FALSE(fs::exists(dir / "a.zip"));
    plat::ConsoleResult run;
    EXPECT_FALSE(PackZip(dir / "b.zip", dir, {"no such file.htm"}, &run));
    EXPECT_FALSE(run.lines.empty()) << "7za's words on why are kept";
}

} // namespace
