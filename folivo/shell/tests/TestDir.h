// A fresh folder under the test's private FOLIVO_HOME, emptied first.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path FreshTestDir(const std::string& name)
{
    const char* home = std::getenv("FOLIVO_HOME");
    std::filesystem::path dir = std::filesystem::path(home ? home : "/tmp/folivo-test") / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
