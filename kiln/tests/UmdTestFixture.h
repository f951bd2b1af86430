// What the UMD writer and reader tests share: a private folder per test, the
// clock, width folder and reference counter fixed through the seam, and the
// notices Kiln gives recorded instead of shown.
#pragma once

#include "kiln/Notify.h"
#include "kiln/umd/UmdEnvironment.h"
#include "platform/fs/Path.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace umdtest
{

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr std::time_t kFixedTime = 1700000000; // 2023-11-14 22:13:20 UTC

inline Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

struct Notice
{
    // The text and caption are held as copies, so a test can check them after the call that raised
    // the notice has returned.
    kiln::NotifyKind kind;
    std::wstring text;
    std::wstring caption;
};

class UmdSeamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = testfolder::FreshTestDir();
        fs::create_directories(m_dir / "nowidths");
        // The date in a book comes from local time. At 22:13:20 UTC a zone two hours or more to
        // the east would already give the 15th, not the 14th.
        setenv("TZ", "UTC", 1);
        tzset();
        // Each setter hands back the value it replaces, which TearDown puts in again so that no
        // test sees the settings of another.
        m_oldClock = CUmdEnvironment::SetClock([] { return kFixedTime; });
        m_oldFolder = CUmdEnvironment::SetWidthDataFolder(m_dir / "nowidths");
        m_oldCounter = CUmdEnvironment::SetReferenceCounter(0);
        // The hook captures this fixture, so it must be taken out again before the fixture is
        // destroyed.
        m_oldHook = kiln::SetNotifyHook(
            [this](kiln::NotifyKind kind, const std::wstring& text, const std::wstring& caption) {
                m_notices.push_back({kind, text, caption});
            });
    }
    void TearDown() override
    {
        CUmdEnvironment::SetClock(m_oldClock);
        // A test may install a random source that refers to its own local variables. It must not
        // outlast the test body.
        CUmdEnvironment::SetRandom(nullptr);
        CUmdEnvironment::SetWidthDataFolder(m_oldFolder);
        CUmdEnvironment::SetReferenceCounter(m_oldCounter);
        kiln::SetNotifyHook(m_oldHook);
    }
    std::wstring PathOf(const std::string& name) const { return plat::FromFsPath(m_dir / name); }

    fs::path m_dir;
    std::vector<Notice> m_notices;

private:
    CUmdEnvironment::Clock m_oldClock;
    fs::path m_oldFolder;
    uint32_t m_oldCounter = 0;
    kiln::NotifyHook m_oldHook;
};

} // namespace umdtest
