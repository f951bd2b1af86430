// scripts/start, which scripts/run ends with: it starts the built program
// from the install folder; run by root through sudo, as the user who ran sudo
// with that user's home, not as root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
fs::path ScriptsDir()
{
    const char* data = std::getenv("FOLIVO_TESTDATA");
    return fs::path(data ? data : ".") / ".." / ".." / ".." / ".." / "scripts";
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct StartScript : ::testing::Test
{
    fs::path dir;
    void SetUp() override
    {
        // Under /tmp, where any user can reach the stand-in program.
        char name[] = "/tmp/folivo-start-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        fs::permissions(dir, fs::perms::all);
        fs::create_directories(dir / "Folivo");
        std::ofstream(dir / "Folivo" / "Folivo")
            << "#!/bin/sh\nprintf '%s\\n%s\\n%s\\n' \"$(id -un)\" \"$HOME\" \"$*\" > \"$START_OUT\"\n";
        fs::permissions(dir / "Folivo", fs::perms::all);
        fs::permissions(dir / "Folivo" / "Folivo", fs::perms::all);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs scripts/start with `env` in front; its exit status.
    int Start(const std::string& env)
    {
        const std::string command = "env " + env + " START_OUT='" + (dir / "out").string() +
                                    "' FOLIVO_BUILD_DIR='" + dir.string() + "' '" +
                                    (ScriptsDir() / "start").string() + "' a.fvb";
        return std::system(command.c_str());
    }
};
} // namespace

TEST_F(StartScript, RootThroughSudoStartsFolivoAsTheUserWhoRanSudo)
{
    const passwd* me = getpwuid(geteuid());
    ASSERT_NE(me, nullptr);
    // Not root: SUDO_USER changes nothing (and cannot).
    const bool root = geteuid() == 0;
    ASSERT_EQ(Start("SUDO_USER=nobody"), 0);
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const std::string expected = root ? std::string("nobody\n") + nobody->pw_dir + "\na.fvb\n"
                                      : std::string(me->pw_name) + "\n";
    EXPECT_EQ(ReadAll(dir / "out").substr(0, expected.size()), expected);

    // Without sudo the program starts as whoever runs the script.
    fs::remove(dir / "out");
    ASSERT_EQ(Start("-u SUDO_USER"), 0);
    EXPECT_EQ(ReadAll(dir / "out").substr(0, std::string(me->pw_name).size() + 1),
              std::string(me->pw_name) + "\n");
}

TEST_F(StartScript, ANotBuiltProgramIsSaidAndFails)
{
    fs::remove(dir / "Folivo" / "Folivo");
    EXPECT_NE(Start("-u SUDO_USER"), 0);
}
