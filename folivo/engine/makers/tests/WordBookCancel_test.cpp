// A Word or PDF book job stopped with the wait window's 取消 while the real
// Docpilot drives its office: nothing of the run is left in the program
// folder, neither the office nor its run folder.
#include "folivo/engine/makers/WordBook.h"
#include "folivo/engine/makers/tests/MakersFixture.h"
#include "platform/codepage/CodePage.h"
#include "testsupport/ProcessFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{

namespace fs = std::filesystem;
using namespace makertest;

std::vector<fs::path> RunFolders(const fs::path& programDir)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(programDir))
        if (entry.path().filename().string().rfind("office_run_", 0) == 0)
            found.push_back(entry.path());
    return found;
}

TEST(WordBookCancel, StoppingTheOfficeLeavesNoRunFolder)
{
    for (int mode : {2, 1})
    {
        SCOPED_TRACE(mode);
        MakersFixture f;
        const fs::path page = f.dir / "current_data" / "1.htm";
        f.WritePage(page, L"<html><body><p>第一页</p></body></html>");
        // 取消 once the office runs (its profile is in the program folder) in
        // its run folder.
        const std::string office = f.dir.string() + "/office_";
        f.shell.cancelWhen = [&] { return !RunFolders(f.dir).empty() && procfiles::Mentioning(office) > 0; };
        std::list<std::wstring> pages = {L"第一章|" + Wide(page) + L"|1."};
        // Docpilot's program folder is the engine's, as in the program.
        const std::string home = std::getenv("FOLIVO_HOME");
        ::setenv("FOLIVO_HOME", f.dir.c_str(), 1);
        EXPECT_FALSE(makers::CWordBookJob(f.engine.GetAppDir(), f.shell).Run(pages, L"书", mode));
        ::setenv("FOLIVO_HOME", home.c_str(), 1);
        EXPECT_TRUE(f.shell.waitCancelled) << "the office never ran";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (procfiles::Mentioning(office) > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(procfiles::Mentioning(office), 0) << "the office was left running";
        EXPECT_EQ(RunFolders(f.dir), std::vector<fs::path>());
    }
}

} // namespace
