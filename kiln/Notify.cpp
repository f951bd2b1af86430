/*
 * Holds one process-wide hook under a mutex.
 */
#include "kiln/Notify.h"

#include <mutex>

namespace kiln
{
namespace
{
std::mutex g_hookLock;
NotifyHook g_hook;
} // namespace

NotifyHook SetNotifyHook(NotifyHook hook)
{
    std::lock_guard lock(g_hookLock);
    std::swap(g_hook, hook);
    return hook;
}

void Notify(NotifyKind kind, const std::wstring& text, const std::wstring& caption)
{
    // A copy is called after unlocking, so a hook may itself use Notify or SetNotifyHook without
    // deadlock.
    NotifyHook hook;
    {
        std::lock_guard lock(g_hookLock);
        hook = g_hook;
    }
    if (hook)
        hook(kind, text, caption);
}

} // namespace kiln
