// The office profile kept in the program folder between Docpilot runs.
#include "docpilot/office/KeptProfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{

fs::path FreshHome(const std::string& name)
{
    const fs::path home = fs::path(std::getenv("FOLIVO_HOME")) / name;
    fs::remove_all(home);
    fs::create_directories(home);
    return home;
}

mode_t Mode(const fs::path& path)
{
    struct stat st{};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(KeptProfile, IsAPrivateFolderOfTheProgramFolderHeldByOneRunAtATime)
{
    const fs::path home = FreshHome("held");
    {
        office::KeptProfile first(home);
        ASSERT_EQ(first.Path(), home / "office_profile");
        EXPECT_TRUE(fs::is_directory(first.Path()));
        EXPECT_EQ(Mode(first.Path()), 0700u);
        std::ofstream(first.Path() / "kept") << "x";

        office::KeptProfile second(home);
        EXPECT_TRUE(second.Path().empty()) << "a second run must start a fresh profile";
    }
    office::KeptProfile later(home);
    ASSERT_EQ(later.Path(), home / "office_profile");
    EXPECT_TRUE(fs::exists(later.Path() / "kept")) << "the profile is kept between runs";
}

TEST(KeptProfile, ALinkOrAnOpenFolderIsNotUsedAsIs)
{
    const fs::path home = FreshHome("link");
    fs::create_directories(home / "elsewhere");
    fs::create_directory_symlink(home / "elsewhere", home / "office_profile");
    EXPECT_TRUE(office::KeptProfile(home).Path().empty());

    const fs::path open = FreshHome("open");
    fs::create_directories(open / "office_profile");
    ::chmod((open / "office_profile").c_str(), 0755);
    office::KeptProfile kept(open);
    ASSERT_FALSE(kept.Path().empty());
    EXPECT_EQ(Mode(kept.Path()), 0700u);
}

TEST(KeptProfile, DiscardRemovesItForTheNextRun)
{
    const fs::path home = FreshHome("discard");
    office::KeptProfile kept(home);
    std::ofstream(kept.Path() / "damaged") << "x";
    kept.Discard();
    EXPECT_TRUE(kept.Path().empty());
    EXPECT_FALSE(fs::exists(home / "office_profile"));
}

} // namespace
