// Folders and files for the engine tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/codepage/CodePage.h"

namespace enginetest
{

inline std::filesystem::path TestData(const std::string& relative)
{
    const char* dir = std::getenv("FOLIVO_TESTDATA");
    return std::filesystem::path(dir ? dir : "testdata") / relative;
}

// A fresh, empty folder for the running test below $FOLIVO_TEST_OUTPUT.
inline std::filesystem::path FreshDir()
{
    const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("engine_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    std::filesystem::path dir =
        std::filesystem::path(out ? out : std::filesystem::temp_directory_path().string()) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::wstring Wide(const std::filesystem::path& p)
{
    return plat::Utf8ToWide(p.string());
}

inline std::string ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace enginetest
