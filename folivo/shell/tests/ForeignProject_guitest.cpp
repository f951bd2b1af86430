// Someone else's project opened in the real program: its page names this
// machine by its own network address (IPv4 and IPv4-mapped IPv6), and
// nothing reaches the listener there while the page is shown. A picture on
// the site the program is set to, the one local address it may reach, comes
// last in the page: once the site is asked for it, the page's other
// addresses have been tried.
#include "RunFolivo.h"
#include "TestDir.h"

#include "testsupport/LoopbackServer.h"
#include "testsupport/NetworkAddress.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// A .fvb of one entry whose page and source address are on `own`:`port`.
std::filesystem::path ForeignProject(const std::filesystem::path& root, const std::string& own,
                                     const std::string& port, const std::string& site)
{
    const auto content = root / "content";
    WriteFile(content / "dic_info.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dic_root>\n"
              "    <book_info book_name=\"外来\" version=\"1\" />\n"
              "    <dic_data seq_id=\"3\" dic_name=\"第一章\" url=\"http://" + own + ":" + port +
                  "/source.htm\" />\n</dic_root>\n");
    WriteFile(content / "3.htm",
              "<html><head><meta charset=\"utf-8\">"
              "<link rel=\"stylesheet\" href=\"http://" + own + ":" + port + "/own.css\"></head>"
              "<body><p>外来的页</p><img src=\"http://[::ffff:" + own + "]:" + port + "/own.png\">"
              "<img src=\"" + site + "after.png\"></body></html>");
    const auto project = root / "foreign.fvb";
    const std::string pack = "cd '" + content.string() + "' && 7za a -t7z -bd -bso0 '" +
                             project.string() + "' dic_info.xml 3.htm";
    EXPECT_EQ(std::system(pack.c_str()), 0) << pack;
    return project;
}

TEST(ForeignProject, ItsPageReachesNothingAtThisMachinesNetworkAddress)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no display: run this test under xvfb-run";
    const std::string own = testsupport::NetworkAddress();
    ASSERT_FALSE(own.empty()) << "this test needs a network interface besides loopback";
    loopback::CLoopbackServer listener(own);
    loopback::CLoopbackServer site;
    const std::string siteAddress = "http://127.0.0.1:" + std::to_string(site.Port()) + "/";

    const auto root = FreshTestDir("fp" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(root / "runtime");
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
    const auto home = root / "home";
    WriteFile(home / "information.ini", "[setting]\nsite_address=" + siteAddress + "\n");
    const auto project = ForeignProject(root, own, std::to_string(listener.Port()), siteAddress);
    const auto trace = root / "open.trace";
    const pid_t program = Spawn({FOLIVO_TEST_PROGRAM, project.string()},
                                {"FOLIVO_HOME=" + home.string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
                                 "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
                                 "FOLIVO_TEST_TRACE=" + trace.string(), "FOLIVO_TEST_ANSWER=cancel"});
    ASSERT_GT(program, 0);
    auto pageShown = [&]
    {
        for (const auto& request : site.Requests())
            if (request.Target() == "/after.png")
                return true;
        return false;
    };
    const bool shown = Until(pageShown);
    kill(program, SIGTERM);
    WaitFor(program);
    EXPECT_TRUE(shown) << "the project's page was shown\n" << ReadAll(trace);
    for (const auto& request : listener.Requests())
        ADD_FAILURE() << "fetched from this machine: " << request.requestLine;
    EXPECT_EQ(listener.Connections(), 0);
}

} // namespace
