// Folders and files for the engine tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/codepage/CodePage.h"
#include "testsupport/TempFolder.h"

namespace enginetest
{

inline std::filesystem::path TestData(const std::string& relative)
{
    // getenv gives null when the variable is unset; the path then starts at "testdata" in the
    // working directory, so where the tests are started matters.
    const char* dir = std::getenv("FOLIVO_TESTDATA");
    return std::filesystem::path(dir ? dir : "testdata") / relative;
}

inline std::wstring Wide(const std::filesystem::path& p)
{
    return plat::Utf8ToWide(p.string());
}

inline std::string ReadBytes(const std::filesystem::path& p)
{
    // A file that cannot be opened reads as an empty string, just as an empty file does.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes)
{
    // The destructor flushes and closes the stream, so callers can read the file back at once.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace enginetest
