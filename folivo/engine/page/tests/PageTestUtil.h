// Shared set-up of the page tests: a private program folder per test, a host
// with predictable picture numbers, and file helpers.
#pragma once

#include "folivo/engine/page/HtmlPage.h"
#include "folivo/engine/page/NumberedPageJob.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pagetest
{

namespace fs = std::filesystem;

// Picture and style-sheet numbers count from 1000, so names are predictable.
class CountingHost : public CDefaultPageHost
{
public:
    using CDefaultPageHost::CDefaultPageHost;
    long long NextUniqueNumber() override { return m_next++; }

private:
    long long m_next = 1000;
};

inline std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A page file as the book writes it: UTF-16LE with the byte-order mark.
inline void WritePage(const fs::path& file, const std::wstring& html)
{
    WriteBytes(file, "\xFF\xFE" + plat::WideToUtf16Bytes(html));
}

inline std::wstring ReadPage(const fs::path& file)
{
    std::string bytes = ReadBytes(file);
    if (bytes.rfind("\xFF\xFE", 0) == 0)
        return plat::Utf16BytesToWide(bytes.substr(2));
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        return plat::Utf8ToWide(bytes.substr(3));
    return plat::Utf8ToWide(bytes);
}

// A file of the tests' testdata folder, which ctest names in FOLIVO_TESTDATA.
// Run by hand without it, the test fails and says what to set.
inline fs::path Fixture(const char* name)
{
    const char* dir = std::getenv("FOLIVO_TESTDATA");
    if (!dir || !*dir)
    {
        ADD_FAILURE() << "FOLIVO_TESTDATA is not set: run the test through ctest, or set it to "
                         "the folder folivo/engine/page/tests/testdata";
        return fs::path("FOLIVO_TESTDATA-not-set") / name;
    }
    return fs::path(dir) / name;
}

class PageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_appDir = testfolder::FreshTestDir();
        fs::create_directories(m_appDir / "current_data");
        m_host = std::make_unique<CountingHost>(plat::Utf8ToWide(m_appDir.string()));
        m_page = std::make_unique<CHtmlPage>(*m_host);
    }

    std::wstring AppDir() const { return plat::Utf8ToWide(m_appDir.string()); }
    fs::path Data(const std::string& name) const { return m_appDir / "current_data" / name; }

    // A job by its number, as the engine's entry takes it; its text.
    std::wstring Run(int mode, const std::wstring& path, const std::wstring& text1 = L"",
                     const std::wstring& text2 = L"", int value = 1)
    {
        m_last =
            m_page->Run(NumberedPageJob(static_cast<PageJobMode>(mode), path, text1, text2, value));
        return m_last.text;
    }
    // What the last Run's job wants fetched.
    const std::vector<DownloadItem>& Downloads() const { return m_last.downloads; }

    fs::path m_appDir;
    std::unique_ptr<CountingHost> m_host;
    std::unique_ptr<CHtmlPage> m_page;
    PageJobResult m_last;
};

} // namespace pagetest
