// wx brought up once per test program on the test display, for the shell's
// in-process window tests. Every test starts with ASSERT_DISPLAY(), so that a
// run without a display fails instead of skipping.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <wx/app.h>

namespace wxtest
{

inline bool g_wxReady = false;

// A failed toolkit check is written to the error output, never shown as a
// dialog: a modal Stop/Continue dialog would hold the test until its time-out.
// wx's own checks (its sources are "./src/...") go on, as in the program; one
// of ours fails the test that hit it.
inline void ReportAssert(const wxString& file, int line, const wxString& func,
                         const wxString& cond, const wxString& msg)
{
    std::fprintf(stderr, "toolkit check failed: %s:%d in %s: %s %s\n", file.utf8_str().data(),
                 line, func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    if (!file.StartsWith("./src/"))
        ADD_FAILURE() << "toolkit check failed: " << file.utf8_str().data() << ":" << line << ": "
                      << cond.utf8_str().data() << " " << msg.utf8_str().data();
}

class WxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return;
        static int argc = 1;
        static char name[] = "folivo_guitest";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp());
        if (!wxEntryStart(argc, argv))
            return;
        wxSetAssertHandler(ReportAssert);
        wxTheApp->CallOnInit();
        g_wxReady = true;
    }
    void TearDown() override
    {
        if (!g_wxReady)
            return;
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
};

inline const auto* g_env = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// Runs pending events and idle handlers, then lets the toolkit lay out and
// draw what changed.
inline void Pump()
{
    for (int i = 0; i < 10; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    wxTheApp->Yield(true);
}

} // namespace wxtest

#define ASSERT_DISPLAY() \
    ASSERT_TRUE(wxtest::g_wxReady) << "no display: run this test under xvfb-run"
