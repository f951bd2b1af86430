// The main of every test program. It runs the tests as GoogleTest's own main
// does, and then tells skips apart: a program whose tests passed but some
// skipped ends with 77, which CTest shows as "Skipped" (see
// cmake/FolivoTests.cmake), instead of passing without a word. In CI
// (CI=true) a skip fails the program unless its message begins with one of
// the reasons CI accepts (kAcceptedSkipReasons; none today).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Skip messages that CI lets pass, each as the start of the message.
const std::vector<std::string> kAcceptedSkipReasons = {};

constexpr int kSkippedExitCode = 77;

class SkipWatch : public testing::EmptyTestEventListener
{
public:
    struct Skip
    {
        std::string test;
        std::string reason;
    };
    std::vector<Skip> skips;

    // The test's name is kept at its start: GoogleTest holds its own lock
    // while it reports a result, so the result's handler must not ask it.
    void OnTestStart(const testing::TestInfo& info) override
    {
        m_current = std::string(info.test_suite_name()) + "." + info.name();
    }
    void OnTestEnd(const testing::TestInfo&) override { m_current = "(set-up)"; }
    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        if (result.skipped())
            skips.push_back({m_current, result.message() ? result.message() : ""});
    }

private:
    std::string m_current = "(set-up)";
};

bool Accepted(const std::string& reason)
{
    for (const std::string& accepted : kAcceptedSkipReasons)
        if (reason.rfind(accepted, 0) == 0)
            return true;
    return false;
}

bool InCi()
{
    const char* ci = std::getenv("CI");
    return ci && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    auto* watch = new SkipWatch;
    testing::UnitTest::GetInstance()->listeners().Append(watch); // owned by GoogleTest
    const int rc = RUN_ALL_TESTS();
    if (rc != 0 || watch->skips.empty())
        return rc;
    bool refused = false;
    for (const SkipWatch::Skip& skip : watch->skips)
    {
        const bool accepted = Accepted(skip.reason);
        std::fprintf(stderr, "skipped: %s (%s)%s\n", skip.test.c_str(),
                     skip.reason.empty() ? "no reason given" : skip.reason.c_str(),
                     InCi() && !accepted ? ": CI accepts no skip for this reason" : "");
        refused = refused || !accepted;
    }
    return InCi() && refused ? 1 : kSkippedExitCode;
}
