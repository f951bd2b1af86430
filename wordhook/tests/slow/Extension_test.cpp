// Wordhook in a real, headless Writer: the extension installs with the
// install script (unopkg, into a private profile) and its button's URL, run
// in a document's window, stores the copy and starts "Folivo" with it.
#include "docpilot/office/LibreOffice.h"
#include "docpilot/office/SofficeProcess.h"
#include "platform/process/ConsoleRunner.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Extension, InstallsAndItsButtonSendsACopyToFolivo)
{
    fs::path home = std::getenv("FOLIVO_HOME");
    // The installing user (nobody, when the test runs as root) must reach
    // every file it uses, wherever the build tree lies: all of it goes into a
    // fresh folder of its own that anyone may enter.
    std::string pattern = (fs::temp_directory_path() / "folivo-wordhook-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(root / "install");
    fs::create_directories(root / "scripts");
    const fs::path script = root / "scripts" / "install-wordhook";
    const fs::path oxt = root / "Wordhook.oxt";
    fs::copy_file(INSTALL_SCRIPT, script);
    fs::copy_file(WORDHOOK_OXT, oxt);
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(oxt, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read);
    // The extension's install path must name a folder with a Folivo program:
    // this one writes down how it was started.
    fs::path folivo = root / "install" / "Folivo";
    std::ofstream(folivo) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/started.tmp\"\n"
                             "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started.txt\"\n";
    fs::permissions(folivo, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::path user = root / "user"; // HOME, config and profile of the installing user
    fs::create_directories(user);

    plat::ProcessSpec install;
    install.program = script.string();
    install.args = {"--install-dir", (root / "install").string(), "--oxt", oxt.string(), "--",
                    "-env:UserInstallation=file://" + (user / "profile").string()};
    // unopkg refuses to install for a single user as root: install as nobody then.
    if (::geteuid() == 0)
    {
        ASSERT_EQ(::chown(user.c_str(), 65534, 65534), 0);
        install.args.insert(install.args.begin(),
                            {"--reuid=65534", "--regid=65534", "--clear-groups", "env",
                             "HOME=" + user.string(), "XDG_CONFIG_HOME=" + (user / "config").string(),
                             script.string()});
        install.program = "setpriv";
    }
    else
    {
        ::setenv("XDG_CONFIG_HOME", (user / "config").c_str(), 1);
    }
    install.workDir = user;
    plat::ConsoleResult installed = plat::RunAndCollect(install);
    ASSERT_TRUE(installed.status.Succeeded()) << installed.Text();
    EXPECT_EQ(ReadFile(user / "config/Folivo/install_path"), (root / "install").string() + "\n");

    // Writer runs with the profile that holds the extension; the button reads
    // the install path from that user's config.
    ::setenv("XDG_CONFIG_HOME", (user / "config").c_str(), 1);
    fs::path source = root / "letter.html";
    std::ofstream(source) << "<html><body><p>Wordhook letter</p></body></html>";
    {
        office::LibreOfficeOptions options;
        options.profile = user / "profile";
        options.startTimeoutSeconds = office::OfficeTimeoutSeconds(90);
        office::LibreOfficeSuite suite(options);
        auto doc = suite.Open(source);
        doc->Dispatch("vnd.folivo.wordhook:send-confirmed");
        fs::path started = root / "install" / "started.txt";
        for (int i = 0; i < 1200 && !fs::exists(started); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fs::path copy = home / "user_temp.doc";
        EXPECT_EQ(ReadFile(started), "1\noffice_folivo_new/" + copy.string() + "\n");
        ASSERT_TRUE(fs::exists(copy));
        EXPECT_EQ(ReadFile(copy).rfind("\xD0\xCF\x11\xE0", 0), 0u) << "a Word 97 file";
        doc->Close();
    }
    EXPECT_TRUE(fs::exists(source)) << "the document keeps its own file";
    std::error_code ec;
    fs::remove_all(root, ec);
}

} // namespace
