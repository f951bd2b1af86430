// A fresh folder for one test, removed when the test ends. It lies under
// $FOLIVO_TEST_OUTPUT when the test runner sets it, else in the system's
// temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Owns its folder on disk: made in the constructor, removed with all its content in the
// destructor. A copy would remove the folder while the other still uses it, so copying is deleted.
class TempFolder
{
public:
    TempFolder()
    {
        // Tells apart several folders of one test; the process id does so for test programs
        // running side by side.
        static std::atomic<unsigned> counter{0};
        const char* output = std::getenv("FOLIVO_TEST_OUTPUT");
        std::filesystem::path base = (output && *output) ? std::filesystem::path(output)
                                                         : std::filesystem::temp_directory_path();
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("fs-") + (info ? info->name() : "test") + "-" +
                           std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // Names of parameterized tests contain "/", which would make nested folders.
        for (char& c : name)
        {
            if (c == '/')
                c = '_';
        }
        m_path = base / name;
        // An ended process with the same id may have left this folder behind.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        // With an error code remove_all reports instead of throwing; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& rest) const
    {
        return m_path / rest;
    }

private:
    std::filesystem::path m_path;
};
