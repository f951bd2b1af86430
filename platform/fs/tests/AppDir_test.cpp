/*
 * Tests how the program folder is chosen, how names are resolved inside it, and how it is filled
 * with links to the shipped data. The AppDirTest cases work on the process's real folders and need
 * FOLIVO_HOME from the test runner, except for ResolveProgramDir, which takes its environment as
 * an argument. The PrepareProgramDirTest cases build a small install tree in a temporary folder
 * and pass both paths in, so they leave the real program folder alone.
 */
#include "platform/fs/AppDir.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

using testfolder::TempFolder;

namespace fs = std::filesystem;

namespace
{

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text)
{
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(AppDirTest, ResolveProgramDirFollowsTheEnvironmentInOrder)
{
    struct Case
    {
        const char* name;
        plat::ProgramDirEnv env;
        fs::path expected;
    };
    // The rows differ in how a relative path is treated: a relative FOLIVO_HOME is taken against
    // the current folder, while a relative XDG_DATA_HOME is passed over in favour of HOME. Only
    // the folders from XDG_DATA_HOME, HOME and the last resort get a "Folivo" part added;
    // FOLIVO_HOME names the folder itself.
    const Case cases[] = {
        {"FOLIVO_HOME wins", {"/opt/fh", "/xdg", "/home/u"}, "/opt/fh"},
        {"trailing slash dropped", {"/opt/fh/", "", ""}, "/opt/fh"},
        {"dots resolved", {"/opt/./a/../fh", "", ""}, "/opt/fh"},
        {"relative FOLIVO_HOME", {"rel/fh", "", "/home/u"}, fs::current_path() / "rel/fh"},
        {"XDG_DATA_HOME next", {"", "/xdg", "/home/u"}, "/xdg/Folivo"},
        {"relative XDG_DATA_HOME ignored", {"", "xdg", "/home/u"}, "/home/u/.local/share/Folivo"},
        {"HOME last", {"", "", "/home/u"}, "/home/u/.local/share/Folivo"},
        {"nothing set", {"", "", ""}, fs::current_path() / "Folivo"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plat::ResolveProgramDir(c.env), c.expected);
    }
}

TEST(AppDirTest, ProgramDirIsTheTestsPrivateFolderAndExists)
{
    const char* home = std::getenv("FOLIVO_HOME");
    // An ASSERT, as a null pointer must not reach the fs::path made from it below.
    ASSERT_TRUE(home && *home) << "the test runner sets FOLIVO_HOME";
    EXPECT_EQ(plat::ProgramDir(), fs::path(home).lexically_normal());
    EXPECT_TRUE(fs::is_directory(plat::ProgramDir()));
    EXPECT_EQ(plat::ProgramDir(), plat::ProgramDir()); // computed once, stable
}

TEST(AppDirTest, InstallDirHoldsThePlatformLibrary)
{
    fs::path dir = plat::InstallDir();
    ASSERT_TRUE(dir.is_absolute()) << dir;
    const char* overrideDir = std::getenv("FOLIVO_INSTALL_DIR");
    if (overrideDir && *overrideDir)
        EXPECT_EQ(dir, fs::absolute(overrideDir).lexically_normal());
    else
        EXPECT_TRUE(fs::exists(dir / "libFolivoPlatform.so")) << dir;
}

TEST(AppDirTest, ProgramDirHasEveryShippedEntry)
{
    fs::path data = plat::InstallDir() / "data";
    // Stops here when the folder is missing, since directory_iterator would throw on it.
    ASSERT_TRUE(fs::is_directory(data)) << "no shipped data built in " << data;
    for (const fs::directory_entry& entry : fs::directory_iterator(data))
    {
        SCOPED_TRACE(entry.path().string());
        // exists() follows links, so an entry whose link dangles fails here as well.
        EXPECT_TRUE(fs::exists(plat::ProgramDir() / entry.path().filename()));
    }
}

TEST(AppDirTest, InProgramDirResolvesRelativePathsOnly)
{
    const fs::path home = plat::ProgramDir();
    struct Case
    {
        const wchar_t* input;
        fs::path expected;
    };
    const Case cases[] = {
        {L"information.ini", home / "information.ini"},
        {L".//information.ini", home / "information.ini"},
        {L".\\current_data\\12.htm", home / "current_data/12.htm"},
        {L"chm\\\\images\\", home / "chm/images/"},
        {L"", home},
        {L".", home},
        {L"书籍\\第一章.htm", home / fs::path(u8"书籍/第一章.htm")},
        {L"/tmp/book/a.htm", "/tmp/book/a.htm"},
        {L"\\tmp\\book\\a.htm", "/tmp/book/a.htm"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "input #" << (&c - cases));
        // Compared as strings because path equality goes element by element and would let a
        // doubled separator through.
        EXPECT_EQ(plat::InProgramDir(c.input).string(), c.expected.string());
    }
}

// Gives each test a fresh install tree with two folders and one plain file, so that linking is
// tried on both kinds of entry.
class PrepareProgramDirTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_temp / "install/data/html");
        fs::create_directories(m_temp / "install/data/Lang");
        WriteFile(m_temp / "install/data/html/style.css", "body {}");
        WriteFile(m_temp / "install/data/Lang/cn-gb.txt", "lang");
        WriteFile(m_temp / "install/data/ebook.jar", "jar");
    }

    fs::path Data() const { return m_temp / "install/data"; }

    TempFolder m_temp;
};

TEST_F(PrepareProgramDirTest, CreatesPrivateFoldersAndLinksTheShippedData)
{
    const fs::path home = m_temp / "a/b/Folivo";
    ASSERT_TRUE(plat::PrepareProgramDir(home, Data()));

    for (const fs::path& created : {m_temp / "a", m_temp / "a/b", home})
    {
        SCOPED_TRACE(created.string());
        struct stat st
        {
        };
        ASSERT_EQ(::stat(created.c_str(), &st), 0);
        // 077 masks the group and other bits: 0700 passes, 0750 leaves 050 and fails.
        EXPECT_EQ(st.st_mode & 077, 0u) << "only the user may enter a folder we create";
    }
    for (const char* name : {"html", "Lang", "ebook.jar"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_symlink(home / name));
        EXPECT_EQ(fs::read_symlink(home / name), Data() / name);
    }
    EXPECT_EQ(ReadFile(home / "html/style.css"), "body {}");
    EXPECT_EQ(ReadFile(home / "Lang/cn-gb.txt"), "lang");
}

TEST_F(PrepareProgramDirTest, KeepsWhatTheUserHasAndMendsBrokenLinks)
{
    const fs::path home = m_temp / "home";
    fs::create_directories(home / "Lang");
    WriteFile(home / "Lang/mine.txt", "my own");
    WriteFile(home / "ebook.jar", "patched jar");
    // The link's target was never made, so exists() says false for it although the name is taken.
    // A new link can go there only after the old one is removed.
    fs::create_symlink(m_temp / "moved-away/html", home / "html"); // dangling

    ASSERT_TRUE(plat::PrepareProgramDir(home, Data()));

    EXPECT_FALSE(fs::is_symlink(home / "Lang"));
    EXPECT_EQ(ReadFile(home / "Lang/mine.txt"), "my own");
    EXPECT_EQ(ReadFile(home / "ebook.jar"), "patched jar");
    // Only the dangling link is pointed at the shipped data; the real folder and the real file
    // above keep the user's content.
    EXPECT_EQ(fs::read_symlink(home / "html"), Data() / "html");
    EXPECT_EQ(ReadFile(home / "html/style.css"), "body {}");

    // A second start changes nothing.
    ASSERT_TRUE(plat::PrepareProgramDir(home, Data()));
    EXPECT_EQ(fs::read_symlink(home / "html"), Data() / "html");
    EXPECT_EQ(ReadFile(home / "ebook.jar"), "patched jar");
}

TEST_F(PrepareProgramDirTest, AddsEntriesThatANewerInstallShips)
{
    const fs::path home = m_temp / "home";
    ASSERT_TRUE(plat::PrepareProgramDir(home, Data()));
    // Stands for an update: the folder appears in the shipped data after the first call has
    // already linked the older entries.
    fs::create_directories(Data() / "FontWidthData");
    ASSERT_TRUE(plat::PrepareProgramDir(home, Data()));
    EXPECT_TRUE(fs::is_symlink(home / "FontWidthData"));
}

TEST_F(PrepareProgramDirTest, OddFoldersAndMissingData)
{
    // No shipped data: the folder is still made.
    EXPECT_TRUE(plat::PrepareProgramDir(m_temp / "bare", m_temp / "no-such-data"));
    EXPECT_TRUE(fs::is_directory(m_temp / "bare"));
    EXPECT_TRUE(fs::is_empty(m_temp / "bare"));

    // The program folder is the data folder itself: no entry links to itself.
    EXPECT_TRUE(plat::PrepareProgramDir(Data(), Data()));
    // Linking here would put html in place of the very folder it should point to.
    EXPECT_FALSE(fs::is_symlink(Data() / "html"));

    // A file where the folder should be.
    WriteFile(m_temp / "a-file", "x");
    EXPECT_FALSE(plat::PrepareProgramDir(m_temp / "a-file", Data()));
    // A path below a plain file can't be created either, as its parent is not a folder.
    EXPECT_FALSE(plat::PrepareProgramDir(m_temp / "a-file/below", Data()));
}

} // namespace
