// A stand-in for the desktop's browser in window tests: xdg-open, and the
// desktop's default for web addresses and folders, become a recorder that
// writes each address it is given to a file, whichever route the toolkit's
// opener takes; or, on request, an opener that finds no browser. Made before
// the toolkit starts.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace folivo_test
{

namespace fs = std::filesystem;

struct BrowserStandIn
{
    fs::path log;
    fs::path missing;
    BrowserStandIn()
    {
        const char* home = std::getenv("FOLIVO_HOME");
        const fs::path root = fs::path(home ? home : "/tmp/folivo-test") / "browser-stand-in";
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::create_directories(root / "data" / "applications");
        log = root / "opened.txt";
        const fs::path script = root / "bin" / "xdg-open";
        missing = root / "no-browser";
        // As xdg-open answers on a desktop without a browser, while `missing` is there.
        std::ofstream(script) << "#!/bin/sh\nif [ -e '" << missing.string()
                              << "' ]; then echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3; fi\n"
                              << "printf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        setenv("PATH", ((root / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
        std::ofstream(root / "data" / "applications" / "folivo-recorder.desktop")
            << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << script.string()
            << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;inode/directory;\n";
        const char* config = std::getenv("XDG_CONFIG_HOME");
        const fs::path configDir = config ? fs::path(config) : root / "config";
        fs::create_directories(configDir);
        std::ofstream(configDir / "mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/http=folivo-recorder.desktop\n"
               "x-scheme-handler/https=folivo-recorder.desktop\n"
               "inode/directory=folivo-recorder.desktop\n";
        setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        unsetenv("BROWSER");
    }
    std::vector<std::string> Opened() const
    {
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void Clear() const { fs::remove(log); }
    // The desktop without a browser (or with it again).
    void SetBrowserMissing(bool gone) const
    {
        if (gone)
            std::ofstream(missing) << "";
        else
            fs::remove(missing);
    }
};
} // namespace folivo_test
