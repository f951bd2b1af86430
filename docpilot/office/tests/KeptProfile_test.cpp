// The office profile kept in the program folder between Docpilot runs.
#include "docpilot/office/KeptProfile.h"
#include "docpilot/office/SofficeProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace
{

// These tests work on real folders below the one that FOLIVO_HOME names, which must be set because
// its value goes straight into a path. Each test takes a subfolder of its own, emptied first, so
// files left by an earlier run cannot change the outcome. The first group checks who may hold the
// kept profile folder and what becomes of its contents and mode; the second writes settings and
// version files by hand and checks what SofficeProcess's functions make of them.
fs::path FreshHome(const std::string& name)
{
    const fs::path home = fs::path(std::getenv("FOLIVO_HOME")) / name;
    fs::remove_all(home);
    fs::create_directories(home);
    return home;
}

mode_t Mode(const fs::path& path)
{
    // Zeroed, so a path that lstat cannot read gives mode 0 and fails the comparison with 0700. A
    // link would show its own mode, not its target's.
    struct stat st{};
    ::lstat(path.c_str(), &st);
    // Drops the file type bits: a folder's 040700 compares as 0700.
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
        // A marker: finding it at the end shows that the folder was reused, not emptied or made
        // anew.
        std::ofstream(first.Path() / "kept") << "x";

        // Made while `first` is alive in the same process, so the hold must work between two
        // objects too. The refusal shows as an empty path, not as an exception.
        office::KeptProfile second(home);
        EXPECT_TRUE(second.Path().empty()) << "a second run must start a fresh profile";
    }
    // Both earlier objects are gone by now; the end of their scope is what frees the profile.
    office::KeptProfile later(home);
    ASSERT_EQ(later.Path(), home / "office_profile");
    EXPECT_TRUE(fs::exists(later.Path() / "kept")) << "the profile is kept between runs";
}

TEST(KeptProfile, ALinkOrAnOpenFolderIsNotUsedAsIs)
{
    const fs::path home = FreshHome("link");
    fs::create_directories(home / "elsewhere");
    // The link leads to a real folder, so a check that followed links would accept it.
    fs::create_directory_symlink(home / "elsewhere", home / "office_profile");
    EXPECT_TRUE(office::KeptProfile(home).Path().empty());

    const fs::path open = FreshHome("open");
    fs::create_directories(open / "office_profile");
    ::chmod((open / "office_profile").c_str(), 0755);
    // A folder with wider rights is taken over but narrowed, from 0755 to 0700.
    office::KeptProfile kept(open);
    ASSERT_FALSE(kept.Path().empty());
    EXPECT_EQ(Mode(kept.Path()), 0700u);
}

TEST(KeptProfile, DiscardRemovesItForTheNextRun)
{
    const fs::path home = FreshHome("discard");
    office::KeptProfile kept(home);
    std::ofstream(kept.Path() / "damaged") << "x";
    // The folder must go at once, while `kept` is still alive, and not first in its destructor.
    kept.Discard();
    EXPECT_TRUE(kept.Path().empty());
    EXPECT_FALSE(fs::exists(home / "office_profile"));
}

} // namespace

// Every profile, fresh or kept, holds the block of the links a document makes
// and the office version it has seen; the office's own settings in a kept
// profile stay, and a version seen before gives way to the installed one.
TEST(ProfileSettings, OurSettingsAreWrittenOnceAndTheOfficesOwnSettingsStay)
{
    const fs::path home = FreshHome("settings");
    const fs::path file = home / "user" / "registrymodifications.xcu";
    auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // A count of 1 proves both that an item is there and that it was not added twice.
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // Name and value together, because the name alone would also match an item holding 7.3.
    const std::string seen74 = "\"ooSetupLastVersion\" oor:op=\"fuse\"><value>7.4</value>";

    office::WriteProfileSettings(home, "7.4");
    EXPECT_EQ(count(read(), "\"BlockUntrustedRefererLinks\""), 1u);
    EXPECT_EQ(count(read(), seen74), 1u);

    // A kept profile whose settings the office rewrote without the block, and
    // that saw an older office.
    const std::string officeOwn =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">\n"
        "<item oor:path=\"/org.openoffice.Setup/Office\"><prop oor:name=\"ooSetupInstCompleted\" oor:op=\"fuse\">"
        "<value>true</value></prop></item>\n"
        "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\">"
        "<value>7.3</value></prop></item>\n</oor:items>\n";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // merge reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << officeOwn;
    office::WriteProfileSettings(home, "7.4");
    const std::string merged = read();
    EXPECT_EQ(count(merged, "\"BlockUntrustedRefererLinks\""), 1u);
    EXPECT_EQ(count(merged, "ooSetupInstCompleted"), 1u);
    // The line with 7.3 is erased before the 7.4 item goes in; merely adding the item would give
    // 2.
    EXPECT_EQ(count(merged, "\"ooSetupLastVersion\""), 1u);
    EXPECT_EQ(count(merged, seen74), 1u);
    EXPECT_LT(merged.find("BlockUntrustedRefererLinks"), merged.find("</oor:items>"));

    // Run again, or with no version known: nothing is added twice or lost.
    office::WriteProfileSettings(home, "7.4");
    EXPECT_EQ(read(), merged);
    office::WriteProfileSettings(home, "");
    // Without a version only the link block is merged, so the 7.4 already recorded stays.
    EXPECT_EQ(read(), merged);
}

TEST(ProfileSettings, TheInstalledVersionIsTheProductKeysLastWord)
{
    const struct
    {
        const char* rc; // the bootstraprc, or null for none
        const char* version;
    } cases[] = {
        {"[Bootstrap]\nInstallMode=<installmode>\nProductKey=LibreOffice 7.4\nUserInstallation=x\n", "7.4"},
        {"[Bootstrap]\r\nProductKey=LibreOffice 24.2\r\n", "24.2"},
        {"ProductKey=LibreOffice 7.6", "7.6"},
        {"[Bootstrap]\nProductKey=\n", ""},
        {"[Bootstrap]\nProductKey=LibreOffice 7.4<script>\n", ""},
        {"[Bootstrap]\n", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rc ? c.rc : "none");
        // The same folder is emptied for each row, so the row without a file cannot read the
        // previous row's.
        const fs::path dir = FreshHome("program");
        if (c.rc)
            std::ofstream(dir / "bootstraprc", std::ios::binary) << c.rc;
        EXPECT_EQ(office::InstalledOfficeVersion(dir), c.version);
    }
}
