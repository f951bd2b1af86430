// Wordhook installed as a user installs it: the install script adds the
// extension to a private LibreOffice profile (through unopkg) and writes down
// Folivo's install folder, where a stand-in "Folivo" records how it was
// started. Shared by the tests that run Writer with the extension.
#pragma once

#include "platform/process/ConsoleRunner.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace wordhooktest
{

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void OpenToAll(const fs::path& path, bool executable)
{
    using fs::perms;
    fs::permissions(path, executable ? perms::owner_all | perms::group_read | perms::group_exec |
                                           perms::others_read | perms::others_exec
                                     : perms::owner_read | perms::owner_write | perms::group_read |
                                           perms::others_read);
}

struct InstalledExtension
{
    fs::path root;    // everything of the test, removed afterwards
    fs::path install; // Folivo's install folder with the stand-in program
    fs::path user;    // HOME and config of the installing user
    fs::path profile; // the LibreOffice profile that holds the extension
    fs::path started; // what the stand-in Folivo writes: its argument count, then its arguments

    ~InstalledExtension()
    {
        std::error_code ec;
        if (!root.empty())
            fs::remove_all(root, ec);
    }

    // Installs; the test's assertions fail when it cannot. Afterwards
    // XDG_CONFIG_HOME is the installing user's, where the button reads the
    // install folder.
    void Install()
    {
        // The installing user (nobody, when the test runs as root) must reach
        // every file it uses, wherever the build tree lies: all of it goes
        // into a fresh folder of its own that anyone may enter.
        std::string pattern = (fs::temp_directory_path() / "folivo-wordhook-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        OpenToAll(root, true);
        install = root / "install";
        user = root / "user";
        profile = user / "profile";
        started = install / "started.txt";
        fs::create_directories(install);
        fs::create_directories(root / "scripts");
        fs::create_directories(user);
        const fs::path script = root / "scripts" / "install-wordhook";
        const fs::path oxt = root / "Wordhook.oxt";
        fs::copy_file(INSTALL_SCRIPT, script);
        fs::copy_file(WORDHOOK_OXT, oxt);
        OpenToAll(script, true);
        OpenToAll(oxt, false);
        // The extension's install path must name a folder with a Folivo
        // program: this one writes down how it was started.
        const fs::path folivo = install / "Folivo";
        std::ofstream(folivo) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/started.tmp\"\n"
                                 "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started.txt\"\n";
        OpenToAll(folivo, true);

        plat::ProcessSpec spec;
        spec.program = script.string();
        spec.args = {"--install-dir", install.string(), "--oxt", oxt.string(), "--",
                     "-env:UserInstallation=file://" + profile.string()};
        // unopkg refuses to install for a single user as root: install as nobody then.
        if (::geteuid() == 0)
        {
            ASSERT_EQ(::chown(user.c_str(), 65534, 65534), 0);
            spec.args.insert(spec.args.begin(),
                             {"--reuid=65534", "--regid=65534", "--clear-groups", "env",
                              "HOME=" + user.string(), "XDG_CONFIG_HOME=" + (user / "config").string(),
                              script.string()});
            spec.program = "setpriv";
        }
        else
        {
            ::setenv("XDG_CONFIG_HOME", (user / "config").c_str(), 1);
        }
        spec.workDir = user;
        plat::ConsoleResult installed = plat::RunAndCollect(spec);
        ASSERT_TRUE(installed.status.Succeeded()) << installed.Text();
        EXPECT_EQ(ReadFile(user / "config/Folivo/install_path"), install.string() + "\n");
        ::setenv("XDG_CONFIG_HOME", (user / "config").c_str(), 1);
    }

    // Waits (generously: the office may be slow on a busy machine) for the
    // stand-in Folivo to have been started.
    bool WaitStarted(int seconds = 120) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!fs::exists(started))
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
};

} // namespace wordhooktest
