#include "folivo/engine/OffUiThread.h"

#include "folivo/engine/ShellServices.h"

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
