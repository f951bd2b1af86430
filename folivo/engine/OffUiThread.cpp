/*
 * Runs blocking work through the shell's own thread support, or directly on the caller's thread
 * when the shell has none, and builds on that to wait for a command by polling it until it ends or
 * is cancelled.
 */
#include "folivo/engine/OffUiThread.h"

#include "folivo/engine/Redirect.h"
#include "folivo/engine/ShellServices.h"

#include <chrono>
#include <thread>

void RunOffUiThread(IShellServices& shell, const OffUiWork& work)
{
    if (auto* offUi = dynamic_cast<IOffUiThread*>(&shell))
    {
        offUi->RunOffUiThread(work);
        return;
    }
    const std::atomic<bool> never{false};
    work(never);
}

namespace
{

// Until `runner`'s command ends, stopping it on 取消; true when it was stopped.
bool WaitOrStop(IShellServices& shell, CRedirect& runner, const std::atomic<bool>& cancel)
{
    bool stopped = false;
    while (runner.IsRunning())
    {
        // Both sources are asked because the fallback's flag is never set, which leaves the
        // shell's answer as the only way to cancel there.
        if (cancel || shell.IsWaitCancelled())
            stopped = runner.Stop() || stopped;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    runner.Wait();
    return stopped;
}

} // namespace

bool RunCommandOffUiThread(IShellServices& shell, CRedirect& runner)
{
    bool stopped = false;
    // Capturing locals by reference relies on RunOffUiThread returning only after the work is
    // done.
    RunOffUiThread(shell,
                   [&](const std::atomic<bool>& cancel)
                   {
                       if (runner.Run())
                           stopped = WaitOrStop(shell, runner, cancel);
                   });
    // The second test catches a cancel that came after the last poll, when Stop was never called.
    return !stopped && !shell.IsWaitCancelled();
}

bool WaitCommandOffUiThread(IShellServices& shell, CRedirect& runner)
{
    bool stopped = false;
    RunOffUiThread(shell, [&](const std::atomic<bool>& cancel)
                   { stopped = WaitOrStop(shell, runner, cancel); });
    return !stopped && !shell.IsWaitCancelled();
}
