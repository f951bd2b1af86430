/*
 * Checks how FindProgram resolves a name against the install folder, PATH and a given working
 * folder, and that RunAndCollect starts the file found in the install folder. The setup relies on
 * the order of definition within one file: kScratch is made first, then the initializer of
 * kInstallSet fills it with scripts and changes the environment. The tests share that tree and the
 * two changed variables.
 */
#include "platform/process/ProgramLookup.h"

#include "platform/fs/AppDir.h"
#include "platform/process/ConsoleRunner.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace plat;

namespace
{

// Made before any test runs, as the install folder is fixed at its first use.
const fs::path kScratch = testfolder::FreshDir("ProgramLookup");

void WriteFile(const fs::path& file, const std::string& text, bool executable)
{
    // An ofstream makes no folders, so the parents must exist before the file is opened.
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before its mode is set.
    std::ofstream(file, std::ios::binary) << text;
    ::chmod(file.c_str(), executable ? 0755 : 0644);
}

// The install folder is fixed at its first use, so it is pointed at a scratch
// folder before any test runs; the folder holds stand-ins named like tools on PATH.
const bool kInstallSet = []
{
    const fs::path& dir = kScratch;
    // Each script prints where it lies, so a test that runs one can tell which file was started.
    WriteFile(dir / "install" / "printf", "#!/bin/sh\necho from-install\n", true);
    WriteFile(dir / "install" / "cat", "#!/bin/sh\necho not executable\n", false);
    fs::create_directories(dir / "install" / "ls"); // a folder is no program
    WriteFile(dir / "path" / "folivo-only-in-path", "#!/bin/sh\necho from-path\n", true);
    WriteFile(dir / "cwd" / "folivo-only-in-cwd", "#!/bin/sh\necho from-cwd\n", true);
    ::setenv("FOLIVO_INSTALL_DIR", (dir / "install").c_str(), 1);
    // The "::" makes an empty PATH entry and "relative" a relative one. The inherited PATH stays
    // at the end so that cat and ls are still found.
    std::string path = (dir / "path").string() + "::relative:" + std::getenv("PATH");
    ::setenv("PATH", path.c_str(), 1);
    return true;
}();

} // namespace

TEST(ProgramLookup, InstallFolderFirstThenPath)
{
    ASSERT_TRUE(kInstallSet);
    const fs::path install = kScratch / "install";
    struct Case
    {
        const char* name;
        std::string program;
        fs::path expected;
    };
    // The cat and ls rows have an unusable entry of that name in the install folder, so the search
    // must go on. They expect the inherited PATH to reach /usr/bin before any other folder with
    // those names.
    const Case cases[] = {
        {"install folder before PATH", "printf", install / "printf"},
        {"trailing .exe dropped", "printf.exe", install / "printf"},
        {".exe in any letter case", "printf.EXE", install / "printf"},
        {"not executable in install folder: PATH", "cat", "/usr/bin/cat"},
        {"a folder is no program", "ls", "/usr/bin/ls"},
        {"only on PATH", "folivo-only-in-path.exe", kScratch / "path" / "folivo-only-in-path"},
        {"unknown", "folivo-not-anywhere", ""},
        {"bare .exe is a name of its own", ".exe", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindProgram(c.program), c.expected);
    }
}

TEST(ProgramLookup, PathsAndRelativeEntries)
{
    const fs::path cwdDir = kScratch / "cwd";
    // Relative PATH entries ("", "relative") would mean our current directory.
    fs::path oldCwd = fs::current_path();
    // The file does exist here, so a lookup that followed the empty PATH entry would find it. The
    // current folder belongs to the whole process and is put back below.
    fs::current_path(cwdDir);
    EXPECT_EQ(FindProgram("folivo-only-in-cwd"), fs::path());
    fs::current_path(oldCwd);

    EXPECT_EQ(FindProgram("./folivo-only-in-cwd"), fs::path()) << "no working folder given";
    EXPECT_EQ(FindProgram("./folivo-only-in-cwd", cwdDir), cwdDir / "folivo-only-in-cwd");
    // Both Windows habits in one name: the backslash counts as a separator and the ".exe" is
    // dropped.
    EXPECT_EQ(FindProgram(".\\folivo-only-in-cwd.exe", cwdDir), cwdDir / "folivo-only-in-cwd");
    EXPECT_EQ(FindProgram((cwdDir / "folivo-only-in-cwd").string()), cwdDir / "folivo-only-in-cwd");
}

TEST(ProgramLookup, RunnerStartsTheInstalledStandIn)
{
    ProcessSpec spec;
    spec.program = "printf.exe";
    spec.args = {"ignored"};
    // The system's own printf would print "ignored", so this text can come only from the script.
    EXPECT_EQ(RunAndCollect(spec).Text(), "from-install\n");
}
