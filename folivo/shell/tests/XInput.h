// (xdotool's "mousemove --sync" is not used: it waits forever when the
// pointer is at the place already.)
//
// Real X input for the in-process window tests: xdotool moves the pointer,
// clicks, types and presses keys on the test display as a user would, while
// the test pumps wx's events so that the windows receive them.
#pragma once

#include "WxTestApp.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

extern char** environ;

namespace xinput
{

// Handles events for `ms` milliseconds.
inline void PumpFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do
    {
        wxtest::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

// Pumps until `done` holds or `ms` have passed; true when it held.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxtest::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Starts xdotool with `args`; the events it sends arrive while the caller pumps.
inline pid_t Start(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// Runs xdotool to its end, handling events meanwhile (a modal loop opened by
// the input runs inside this), then lets the last events arrive.
inline bool Run(const std::vector<std::string>& args, int settleMs = 150)
{
    const pid_t pid = Start(args);
    if (pid <= 0)
        return false;
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 15000);
    PumpFor(settleMs);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::string Num(int v)
{
    return std::to_string(v);
}

inline wxPoint Centre(wxWindow* window)
{
    const wxRect r = window->GetScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

inline bool MoveTo(wxPoint p)
{
    return Run({"mousemove", Num(p.x), Num(p.y), "sleep", "0.05"});
}

// A click at `p`; `modifier` ("ctrl", "shift") held meanwhile.
inline bool Click(wxPoint p, int button = 1, const std::string& modifier = "")
{
    std::vector<std::string> args = {"mousemove", Num(p.x), Num(p.y), "sleep", "0.05"};
    if (!modifier.empty())
        args.insert(args.end(), {"keydown", modifier});
    args.insert(args.end(), {"click", Num(button)});
    if (!modifier.empty())
        args.insert(args.end(), {"keyup", modifier});
    return Run(args);
}

// Keys in xdotool's names: "Down", "shift+Down", "Delete", "Caps_Lock".
inline bool Key(const std::string& keys)
{
    return Run({"key", "--delay", "40", keys});
}

inline bool Type(const std::string& text)
{
    return Run({"type", "--delay", "40", text});
}

// Presses the button at `from`, moves in steps to `to` and lets go there.
inline bool Drag(wxPoint from, wxPoint to)
{
    std::vector<std::string> args = {"mousemove", Num(from.x), Num(from.y), "sleep", "0.1",
                                     "mousedown", "1"};
    const int steps = 12;
    for (int i = 1; i <= steps; ++i)
    {
        args.insert(args.end(), {"sleep", "0.05", "mousemove", Num(from.x + (to.x - from.x) * i / steps),
                                 Num(from.y + (to.y - from.y) * i / steps)});
    }
    args.insert(args.end(), {"sleep", "0.3", "mouseup", "1"});
    return Run(args, 400);
}

} // namespace xinput
