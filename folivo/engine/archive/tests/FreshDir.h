// A fresh folder of this test program's own under the test output folder.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path FreshDir(const std::string& name)
{
    namespace fs = std::filesystem;
    const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
    const fs::path dir = fs::path(out ? out : fs::temp_directory_path().string()) /
                         (name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}
