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

bool RunCommandOffUiThread(IShellServices& shell, CRedirect& runner)
{
    bool stopped = false;
    RunOffUiThread(shell,
                   [&](const std::atomic<bool>& cancel)
                   {
                       if (!runner.Run())
                           return;
                       while (runner.IsRunning())
                       {
                           if (cancel || shell.IsWaitCancelled())
                               stopped = runner.Stop() || stopped;
                           std::this_thread::sleep_for(std::chrono::milliseconds(50));
                       }
                       runner.Wait();
                   });
    return !stopped && !shell.IsWaitCancelled();
}
