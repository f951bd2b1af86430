// Folders a test writes in. They lie under $FOLIVO_TEST_OUTPUT, which the test
// runner sets to a folder of the build, else in the system's temporary folder.
// FreshDir's folders stay after the test, for a person to look at what it
// wrote; a TempFolder goes when it goes out of scope.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testfolder
{

// Where test output goes.
inline std::filesystem::path OutputRoot()
{
    const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
    return (out && *out) ? std::filesystem::path(out) : std::filesystem::temp_directory_path();
}

// "<suite>_<test>" of the running test ("test" outside one), with the "/" of a
// parameterised name as "_", so that it is one folder name.
inline std::string RunningTestName()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        info ? std::string(info->test_suite_name()) + "_" + info->name() : std::string("test");
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}

// An empty folder `name` (which may name subfolders: "ConsoleRunner/env")
// below the output folder; what an earlier run left there is removed first.
inline std::filesystem::path FreshDir(const std::string& name)
{
    const std::filesystem::path dir = OutputRoot() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The same, named for the running test and this process (and `part`, for a
// test that wants more than one), so that test programs run side by side
// never share one.
inline std::filesystem::path FreshTestDir(const std::string& part = "")
{
    return FreshDir(RunningTestName() + "-" + std::to_string(::getpid()) +
                    (part.empty() ? "" : "-" + part));
}

// The same inside the program folder ($FOLIVO_HOME, which the test runner
// gives each test program), for a test whose files the program must take as
// its own: the editor loads style sheets and pictures only from there.
inline std::filesystem::path FreshProgramDir(const std::string& part)
{
    const char* home = std::getenv("FOLIVO_HOME");
    const std::filesystem::path dir =
        std::filesystem::path(home && *home ? home : OutputRoot().string()) /
        (RunningTestName() + "-" + std::to_string(::getpid()) + "-" + part);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// `bytes` as the whole of `file`, its folders made first.
inline void WriteFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The whole of `file` as bytes ("" when it cannot be read).
inline std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh folder of its own for one test, removed when it goes out of scope.
class TempFolder
{
public:
    TempFolder()
    {
        static std::atomic<unsigned> counter{0};
        m_path = FreshTestDir(std::to_string(counter++));
    }
    ~TempFolder()
    {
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

} // namespace testfolder
