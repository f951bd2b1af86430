// Real X input for the in-process window tests, the one helper of them all:
// xdotool moves the pointer, clicks, types and presses keys on the test
// display as a user would, while the test pumps wx's events so that the
// windows receive them. After each input the helper waits until the X server
// has handed every event to the program and the program has handled them
// (a round trip to the server, then the event queues run dry), never for a
// fixed time; what the input then brings about later (a page's script, a
// worker) is waited for with WaitUntil on its condition.
//
// Steps that run inside a modal loop (a dialog's timer) use Send: it runs
// xdotool to its end without pumping, and the modal loop delivers the input.
// Input into another program (ClickInProgram, Send) waits on what that
// program reports.
//
// (xdotool's "mousemove --sync" waits forever when the pointer is at the
// place already: steps that send it go through PointerTo.)
#pragma once

#include "testsupport/ToolkitState.h"
#include "testsupport/WxTestApp.h"

#include <cstdlib>

#include <algorithm>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

// Xlib's round trip, declared alone: Xlib's header defines names (None,
// Status, Bool) that the tests' other headers use.
extern "C" int XSync(struct _XDisplay* display, int discard);
extern "C" int XAutoRepeatOff(struct _XDisplay* display);

extern char** environ;

namespace xinput
{

// Pumps until `done` holds or `ms` have passed (a generous bound: a loaded
// machine may be slow); true when it held.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 120000)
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

// The test display repeats no key: on a loaded machine xdotool can be held
// up between a key's press and its release for longer than the repeat delay,
// and the server would then add presses nobody typed.
inline void NoKeyRepeat()
{
    static bool done = false;
    if (done)
        return;
    if (struct _XDisplay* display = wxGetX11Display())
    {
        XAutoRepeatOff(display);
        XSync(display, 0);
        done = true;
    }
}

// Starts xdotool with `args`; the events it sends arrive while the caller pumps.
inline pid_t Start(const std::vector<std::string>& args)
{
    NoKeyRepeat();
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

// Waits until every event the X server has for the program has been handled:
// a round trip to the server brings in what it holds, then the toolkit's and
// wx's queues are run until they stay empty.
inline void Deliver(int ms = 15000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    if (struct _XDisplay* display = wxGetX11Display())
        XSync(display, 0);
    int quiet = 0;
    while (quiet < 3 && std::chrono::steady_clock::now() < end)
    {
        wxtest::Pump();
        if (wxTheApp->Pending() || wxTheApp->HasPendingEvents())
            quiet = 0;
        else
            ++quiet;
    }
}

// Waits until `window` is on the screen with its events (mapping, layout,
// drawing) handled; true when it came.
inline bool WaitShown(wxWindow* window, int ms = 120000)
{
    const bool shown = WaitUntil(
        [&] { return window->IsShownOnScreen() && !window->GetScreenRect().IsEmpty(); }, ms);
    Deliver();
    window->Update();
    Deliver();
    return shown;
}

// Runs xdotool to its end, handling events meanwhile (a modal loop opened by
// the input runs inside this), then waits until its events are handled.
// (The second argument is left from the fixed settle time that this replaced;
// it is not used.)
inline bool Run(const std::vector<std::string>& args, int /*unused*/ = 0)
{
    const pid_t pid = Start(args);
    if (pid <= 0)
        return false;
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30000);
    Deliver();
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// True while input the X server holds for the program, or events in wx's
// own queue, wait to be handled: a script step inside a modal loop runs only
// once the input of the step before has been handled. The toolkit's other
// work (layout, drawing) is waited for too, but for two seconds at most: a
// spinner or a page keeps some of it ready all the time, and on a loaded
// machine a step would otherwise never go out.
inline bool InputPending()
{
    using Clock = std::chrono::steady_clock;
    static Clock::time_point busySince;
    static bool busy = false;
    if (InputQueued() || wxTheApp->HasPendingEvents())
        return true;
    if (!wxTheApp->Pending())
    {
        busy = false;
        return false;
    }
    if (!busy)
    {
        busy = true;
        busySince = Clock::now();
    }
    if (Clock::now() - busySince < std::chrono::seconds(2))
        return true;
    busy = false;
    return false;
}

// Runs xdotool with `args` (one string, as a shell would split it) to its end
// without handling events: for steps inside a modal loop, which delivers the
// input once the step returns.
inline bool Send(const std::string& args)
{
    NoKeyRepeat();
    const std::string command = "xdotool " + args;
    return std::system(command.c_str()) == 0;
}

inline std::string Num(int v)
{
    return std::to_string(v);
}

// xdotool's words that put the pointer at `p` and return once the X server
// has it there: "mousemove --sync" only when the pointer is elsewhere, since
// a synced move to where it already is never returns.
inline std::string PointerTo(wxPoint p)
{
    const std::string at = Num(p.x) + " " + Num(p.y);
    return wxGetMousePosition() == p ? "mousemove " + at : "mousemove --sync " + at;
}

inline wxPoint Centre(wxWindow* window)
{
    const wxRect r = window->GetScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Moves the pointer to `p` and waits until the program has handled the
// motion (so that a click after it lands on what is under the pointer now).
inline bool MoveTo(wxPoint p)
{
    return Run({"mousemove", Num(p.x), Num(p.y)});
}

// A click at `p`; `modifier` ("ctrl", "shift") held meanwhile.
inline bool Click(wxPoint p, int button = 1, const std::string& modifier = "")
{
    if (!MoveTo(p))
        return false;
    std::vector<std::string> args;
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

// A click on the label of `page` of a notebook (found under the pointer by
// the notebook's own hit test), then the wait until that page is selected.
inline bool ClickTab(wxBookCtrlBase* book, int page)
{
    const wxSize size = book->GetSize();
    wxRect label;
    for (int y = 0; y < std::min(80, size.y); y += 2)
        for (int x = 0; x < size.x; x += 2)
            if (book->HitTest(wxPoint(x, y)) == page)
                label = label.IsEmpty() ? wxRect(x, y, 1, 1) : label.Union(wxRect(x, y, 1, 1));
    return !label.IsEmpty() && Click(book->ClientToScreen(label.GetPosition() + label.GetSize() / 2)) &&
           WaitUntil([&] { return book->GetSelection() == page; });
}

inline bool Type(const std::string& text)
{
    return Run({"type", "--delay", "40", text});
}

// Presses the button at `from`, moves in steps to `to` and lets go there;
// each motion is handled before the next goes out.
inline bool Drag(wxPoint from, wxPoint to)
{
    if (!MoveTo(from) || !Run({"mousedown", "1"}))
        return false;
    const int steps = 12;
    bool moved = true;
    for (int i = 1; i <= steps && moved; ++i)
        moved = MoveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    return Run({"mouseup", "1"}) && moved;
}

// Input into another program's windows (one the test started): the test
// does not handle that program's events, so it cannot wait for them to be
// handled. The pointer goes to `p`, and the click follows once `arrived`
// holds, the program's own word that the pointer has come to the control
// (polled every few milliseconds within `ms`); false when it never came.
inline bool ClickInProgram(wxPoint p, const std::function<bool()>& arrived, int ms = 60000)
{
    if (!Send("mousemove " + Num(p.x) + " " + Num(p.y)))
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!arrived())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Send("click 1");
}

// The modal dialog on top, shown on the screen, or null.
inline wxDialog* ShownModalDialog()
{
    wxDialog* top = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dlg = dynamic_cast<wxDialog*>(w); dlg && dlg->IsModal() && dlg->IsShownOnScreen())
            top = dlg;
    return top;
}

// One step of input into a menu or a dialog that earlier input opens: once
// `ready` holds (and the input before has been handled), the xdotool
// arguments `input` returns (one string, as a shell splits it) are sent.
struct ModalStep
{
    std::function<bool()> ready;
    std::function<std::string()> input;
};
inline ModalStep Now(const std::string& args)
{
    return {[] { return true; }, [args] { return args; }};
}
inline ModalStep WhenMenuOpen(const std::string& args)
{
    return {[] { return MenuShown(); }, [args] { return args; }};
}
inline ModalStep WhenDialogShown(const std::string& args)
{
    return {[] { return ShownModalDialog() != nullptr; }, [args] { return args; }};
}

// The steps of a click at `p`: the pointer there, then (once the motion has
// been handled) the click.
inline std::vector<ModalStep> ClickSteps(wxPoint p)
{
    return {Now("mousemove " + Num(p.x) + " " + Num(p.y)), Now("click 1")};
}

// Runs `steps` from a timer, which the nested loop of a menu or a modal
// dialog runs too: each step once the input before it has been handled and
// its condition holds. Out of time (`ms`) with steps left, or with a menu or
// dialog still open after the last one, it fails: Escape closes what is open.
class ModalSteps : public wxTimer
{
public:
    explicit ModalSteps(std::vector<ModalStep> steps, int ms = 30000)
        : m_steps(std::move(steps)), m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms))
    {
        Start(20);
    }
    bool Sent() const { return m_next == m_steps.size(); }
    bool Failed() const { return m_failed; }
    void Notify() override
    {
        if (m_failed || InputPending())
            return;
        if (std::chrono::steady_clock::now() > m_end)
        {
            if (!Sent() || MenuShown() || ShownModalDialog())
                Fail();
            return;
        }
        if (Sent() || !m_steps[m_next].ready())
            return;
        if (!Send(m_steps[m_next++].input()))
            Fail();
    }

private:
    void Fail()
    {
        m_failed = true;
        Send("key Escape key Escape");
    }

    std::vector<ModalStep> m_steps;
    size_t m_next = 0;
    bool m_failed = false;
    std::chrono::steady_clock::time_point m_end;
};

// Runs `steps` (see ModalSteps) while handling events, until the last was
// sent and what it opened has closed; true when all went out in time.
inline bool RunModalSteps(std::vector<ModalStep> steps, int ms = 30000)
{
    ModalSteps stepper(std::move(steps), ms);
    const bool sent = WaitUntil([&] { return stepper.Sent() || stepper.Failed(); }, ms + 15000);
    stepper.Stop();
    Deliver();
    return sent && !stepper.Failed();
}

} // namespace xinput
