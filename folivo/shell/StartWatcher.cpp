#include "folivo/shell/StartWatcher.h"

namespace folivo
{

namespace
{
IStartWatcher* g_watcher = nullptr;
}

void SetStartWatcher(IStartWatcher* watcher)
{
    g_watcher = watcher;
}

void WatchInit()
{
    if (g_watcher)
        g_watcher->Init();
}

void WatchAttach(CMainFrame* frame)
{
    if (g_watcher)
        g_watcher->Attach(frame);
}

void WatchTrace(const std::wstring& line)
{
    if (g_watcher)
        g_watcher->Trace(line);
}

} // namespace folivo
