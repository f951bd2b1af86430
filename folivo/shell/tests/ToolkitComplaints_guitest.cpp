// What the toolkit says on standard error while a new user meets Folivo: the
// first start (a fresh program folder and configuration), the window
// maximised and restored by double clicks on its title bar, and the Option
// dialog opened from the menu with the keys and closed with Escape. Every
// critical fault or warning of GTK there is a widget laid out at a size it
// cannot take, and fails the test. The program runs on a display of its own,
// a laptop's 1024x768, under a real window manager (openbox), since the
// window manager's frame extents change how GTK shows a new window.
#include "RunFolivo.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

namespace fs = std::filesystem;

// An X server of 1024x768 and a window manager of the test's own (the X
// server picks a free display itself).
struct OwnDisplay
{
    pid_t server = -1;
    pid_t wm = -1;

    bool Start(const fs::path& root)
    {
        const fs::path number = root / "display";
        server = Spawn({"/bin/sh", "-c", "exec Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>\"$0\"",
                        number.string()},
                       {});
        if (server <= 0 || !Until([&] { return ReadAll(number).find('\n') != std::string::npos; }, 60))
            return false;
        const std::string name = ":" + ReadAll(number).substr(0, ReadAll(number).find('\n'));
        // xdotool, wmctrl and xprop, run by the test, go to this display.
        setenv("DISPLAY", name.c_str(), 1);
        if (!Until([] { return std::system("xdpyinfo >/dev/null 2>&1") == 0; }, 60))
            return false;
        wm = Spawn({"/usr/bin/openbox", "--sm-disable"}, {"XDG_CONFIG_HOME=" + (root / "wm").string()});
        return wm > 0 && Until([] { return std::system("wmctrl -m >/dev/null 2>&1") == 0; }, 60);
    }
    ~OwnDisplay()
    {
        for (pid_t p : {wm, server})
            if (p > 0)
            {
                kill(p, SIGTERM);
                WaitFor(p);
            }
    }
};

struct Program
{
    fs::path root, trace, errors;
    pid_t pid = -1;
    std::string window;

    explicit Program(const fs::path& folder) : root(folder), trace(folder / "trace"), errors(folder / "stderr")
    {
        fs::create_directories(root / "runtime");
        fs::permissions(root / "runtime", fs::perms::owner_all);
        pid = Spawn({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", FOLIVO_TEST_PROGRAM, errors.string()},
                    {"FOLIVO_HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
                     "XDG_RUNTIME_DIR=" + (root / "runtime").string(), "FOLIVO_TEST_TRACE=" + trace.string(),
                     "FOLIVO_TEST_DIALOGS=show", "DISPLAY=" + std::string(std::getenv("DISPLAY"))});
    }
    ~Program()
    {
        if (pid > 0)
            WaitFor(pid, 0);
    }
    bool Ready()
    {
        if (pid <= 0 || !WaitForLine(trace, "ready"))
            return false;
        window = MainWindowOf(pid);
        return !window.empty();
    }
    bool Maximised() const { return IsMaximised(window); }
    // A double click in the middle of the title bar, which openbox answers by
    // maximising or restoring the window.
    bool DoubleClickTitle() const
    {
        const std::string info = Output("xwininfo -id " + window);
        const std::vector<int> x = NumbersAfter(info, "Absolute upper-left X:", 1);
        const std::vector<int> y = NumbersAfter(info, "Absolute upper-left Y:", 1);
        const std::vector<int> w = NumbersAfter(info, "Width:", 1);
        std::vector<int> frame = NumbersAfter(Output("xprop -id " + window + " _NET_FRAME_EXTENTS"), "=", 4);
        frame.resize(4, 0); // left, right, top, bottom
        if (x.empty() || y.empty() || w.empty() || frame[2] <= 0)
            return false;
        const int atX = x[0] + w[0] / 2, atY = y[0] - frame[2] / 2;
        return std::system(("xdotool mousemove --sync " + std::to_string(atX) + " " + std::to_string(atY) +
                            " click --repeat 2 --delay 80 1")
                               .c_str()) == 0;
    }
    // The screen as it is now, kept beside the trace for a person to look at.
    void Shot(const std::string& name) const
    {
        EXPECT_EQ(std::system(("import -window root '" + (root / (name + ".png")).string() + "'").c_str()), 0);
    }
    // The toolkit's complaints so far.
    std::string Complaints() const
    {
        std::string found;
        std::istringstream lines(ReadAll(errors));
        for (std::string line; std::getline(lines, line);)
            if (line.find("CRITICAL") != std::string::npos || line.find("Gtk-WARNING") != std::string::npos ||
                line.find("Negative content") != std::string::npos)
                found += line + "\n";
        return found;
    }
};

} // namespace

TEST(ToolkitComplaints, NoneAtAFirstStartAMaximiseARestoreAndInTheOptionDialog)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no display: run this test under xvfb-run";
    const fs::path root = FreshTestDir("toolkitcomplaints");
    OwnDisplay screen;
    ASSERT_TRUE(screen.Start(root)) << "no display of the test's own (Xvfb and openbox)";
    Program run(root);
    ASSERT_TRUE(run.Ready()) << ReadAll(run.trace);
    run.Shot("start");
    EXPECT_EQ(run.Complaints(), "") << "at the start";

    const bool maximised = run.Maximised();
    ASSERT_TRUE(run.DoubleClickTitle());
    ASSERT_TRUE(Until([&] { return run.Maximised() != maximised; }, 60)) << "the double click changed nothing";
    run.Shot(maximised ? "restored" : "maximised");
    ASSERT_TRUE(run.DoubleClickTitle());
    ASSERT_TRUE(Until([&] { return run.Maximised() == maximised; }, 60)) << "the second double click changed nothing";
    // The window has settled at its size when the menu opens.
    EXPECT_EQ(run.Complaints(), "") << "when the window was maximised and restored";

    // 视图 > Option, the menu's last item.
    ASSERT_TRUE(MenuItemByKeys(run.pid, run.trace, "alt+v", "Up Return"));
    ASSERT_TRUE(Until([&] { return ReadAll(run.trace).find("\nview Option\n") != std::string::npos; }))
        << ReadAll(run.trace);
    run.Shot("option");
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    ASSERT_TRUE(Until([&] { return ReadAll(run.trace).find("\ndialog-end ") != std::string::npos; }));
    EXPECT_EQ(run.Complaints(), "") << "with the Option dialog";

    ASSERT_TRUE(MenuItemByKeys(run.pid, run.trace, "alt+f", "x"));
    EXPECT_EQ(WaitFor(run.pid), 0);
    run.pid = -1;
    EXPECT_EQ(run.Complaints(), "");
}
