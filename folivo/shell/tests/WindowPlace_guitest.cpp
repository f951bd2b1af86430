// Where the main window goes, as a user meets it under a real window manager
// (openbox, started on the test's display): the first start is centred; a
// window the user moved and then maximised comes back maximised, and the
// window manager's restore gives back the place and size it had before; an
// unmaximised window opens where it was left. The window is measured from
// outside, as the X server shows it (its frame included), and moved,
// maximised, restored and closed through the window manager.
#include "RunFolivo.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace
{

struct Box
{
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << b.w << "x" << b.h << "+" << b.x << "+" << b.y;
}

struct WindowPlace : ::testing::Test
{
    std::filesystem::path root = FreshTestDir("windowplace");
    pid_t wm = -1;
    pid_t folivo = -1;
    std::string window; // the main window's X id

    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "no display: run this test under xvfb-run";
        std::filesystem::create_directories(root / "runtime");
        std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
        // The window manager owns the screen once it answers for it.
        wm = Spawn({"/usr/bin/openbox", "--sm-disable"}, {"XDG_CONFIG_HOME=" + (root / "wm").string()});
        ASSERT_GT(wm, 0) << "openbox did not start (scripts/install-deps installs it)";
        ASSERT_TRUE(Until([] { return std::system("wmctrl -m >/dev/null 2>&1") == 0; }))
            << "no window manager came up on the display";
    }
    void TearDown() override
    {
        if (folivo > 0)
        {
            kill(folivo, SIGKILL);
            waitpid(folivo, nullptr, 0);
        }
        if (wm > 0)
        {
            kill(wm, SIGTERM);
            WaitFor(wm);
        }
    }

    // Starts Folivo and waits for its main window; false when it never came.
    bool Start(const std::string& name)
    {
        const auto trace = root / (name + ".trace");
        folivo = Spawn({std::string(FOLIVO_TEST_PROGRAM)},
                       {"FOLIVO_HOME=" + (root / "home").string(),
                        "XDG_CONFIG_HOME=" + (root / "config").string(),
                        "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
                        "FOLIVO_TEST_TRACE=" + trace.string()});
        if (folivo <= 0 || !WaitForLine(trace, "ready"))
            return false;
        window = MainWindowOf(folivo);
        return !window.empty();
    }
    // Closes the window through the window manager, as its close button does.
    void Quit()
    {
        ASSERT_EQ(std::system(("wmctrl -i -c " + window).c_str()), 0);
        EXPECT_EQ(WaitFor(folivo), 0) << "Folivo did not end on the close request";
        folivo = -1;
    }
    // The window as the screen shows it: the client's place less the frame
    // the window manager drew around it.
    Box Outer()
    {
        const std::string info = Output("xwininfo -id " + window);
        const std::vector<int> x = NumbersAfter(info, "Absolute upper-left X:", 1);
        const std::vector<int> y = NumbersAfter(info, "Absolute upper-left Y:", 1);
        const std::vector<int> w = NumbersAfter(info, "Width:", 1);
        const std::vector<int> h = NumbersAfter(info, "Height:", 1);
        std::vector<int> frame =
            NumbersAfter(Output("xprop -id " + window + " _NET_FRAME_EXTENTS"), "=", 4);
        frame.resize(4, 0); // left, right, top, bottom
        if (x.empty() || y.empty() || w.empty() || h.empty())
            return {};
        return {x[0] - frame[0], y[0] - frame[2], w[0] + frame[0] + frame[1], h[0] + frame[2] + frame[3]};
    }
    bool Maximised() { return IsMaximised(window); }
    // The window stays at one place and size for a while (the window
    // manager and the program have done placing it); that place.
    Box Settled()
    {
        Box last = Outer();
        int same = 0;
        Until(
            [&]
            {
                const Box now = Outer();
                same = now == last ? same + 1 : 0;
                last = now;
                return same >= 10;
            },
            30);
        return last;
    }
};

} // namespace

TEST_F(WindowPlace, CentredFirstThenWhereTheUserLeftItAlsoAfterAMaximisedStart)
{
    ASSERT_TRUE(Start("first"));
    const std::vector<int> area = NumbersAfter(Output("xprop -root _NET_WORKAREA"), "=", 4);
    ASSERT_EQ(area.size(), 4u);
    const Box first = Settled();
    EXPECT_GT(first.w, 400) << first;
    EXPECT_NEAR(first.x + first.w / 2, area[0] + area[2] / 2, 2) << "not centred: " << first;
    EXPECT_NEAR(first.y + first.h / 2, area[1] + area[3] / 2, 2) << "not centred: " << first;

    // The user moves it, then maximises it and quits.
    ASSERT_EQ(std::system(("xdotool windowmove " + window + " 70 55").c_str()), 0);
    ASSERT_TRUE(Until([&] { return !(Outer() == first); })) << "the window did not move";
    const Box moved = Settled();
    ASSERT_EQ(std::system(("wmctrl -i -r " + window + " -b add,maximized_vert,maximized_horz").c_str()), 0);
    ASSERT_TRUE(Until([&] { return Maximised(); }));
    Settled();
    Quit();

    // It comes back maximised; restored, it is where it was before.
    ASSERT_TRUE(Start("second"));
    EXPECT_TRUE(Until([&] { return Maximised(); })) << "the maximised window came back unmaximised";
    Settled();
    ASSERT_EQ(std::system(("wmctrl -i -r " + window + " -b remove,maximized_vert,maximized_horz").c_str()),
              0);
    ASSERT_TRUE(Until([&] { return !Maximised(); }));
    EXPECT_TRUE(Until([&] { return Outer() == moved; })) << "restored to " << Outer() << ", kept " << moved;
    Quit();

    // Left unmaximised, it opens there again.
    ASSERT_TRUE(Start("third"));
    EXPECT_FALSE(Maximised());
    EXPECT_TRUE(Until([&] { return Outer() == moved; })) << "opened at " << Outer() << ", left at " << moved;
    Quit();
}
