// Work that a UI-thread caller hands to a thread of its own while the UI goes
// on: a shell that can keep its windows going while it waits offers
// IOffUiThread next to IShellServices.
//
// Thread rules: RunOffUiThread is called on the UI thread.
#pragma once

#include <atomic>
#include <functional>

class IShellServices;

using OffUiWork = std::function<void(const std::atomic<bool>& cancel)>;

class IOffUiThread
{
public:
    virtual ~IOffUiThread() = default;
    // Runs `work` on a thread of its own and returns when it is done, while
    // the UI goes on meanwhile (the wait window the caller shows paints, and
    // its 取消 sets the flag `work` is handed).
    virtual void RunOffUiThread(const OffUiWork& work) = 0;
};

// Through the shell's IOffUiThread when it has one; else on the calling
// thread, with a flag that nothing sets.
void RunOffUiThread(IShellServices& shell, const OffUiWork& work);

class CRedirect;

// Runs `runner`'s command off the UI thread as above until it ends; the wait
// window's 取消 stops it. True when it ran to its end without being stopped
// (its exit status is the runner's LastStatus).
bool RunCommandOffUiThread(IShellServices& shell, CRedirect& runner);
// The same for a command already started with `runner.Run()`: waits for its
// end off the UI thread, stopping it on 取消.
bool WaitCommandOffUiThread(IShellServices& shell, CRedirect& runner);
