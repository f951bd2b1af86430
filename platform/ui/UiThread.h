// Running work on the UI thread from any thread, wired to wx's event loop.
//
// InstallUiDispatcher (on the UI thread, once the wx application object
// exists) makes the process's one coalescing dispatcher (platform/thread)
// whose Drain runs in wx's idle time (after timers, input and drawing, also
// in a modal dialog's loop); after ShutdownUiDispatcher it makes a fresh one. The headless parts get
// that dispatcher from TheUiDispatcher and post or send through it; the UI
// code uses PostToUi and SendToUi below. Before installation (and in tests
// without one) these go through wx's CallAfter directly.
//
// PostToUi returns at once; SendToUi runs the function on the UI thread and
// waits for it (on the UI thread it runs at once). Never hold a lock while
// sending: the UI thread may need it. When the program is ending and the
// function will never run, SendToUi returns false instead of waiting.
//
// Thread rules: Install/Shutdown on the UI thread; the rest from any thread.
#pragma once

#include <functional>

namespace plat
{
class UiDispatcher;
}

namespace plat::ui
{

void InstallUiDispatcher();
// Drops what has not run yet (waiting senders get false); later posts are refused.
void ShutdownUiDispatcher();
// The installed dispatcher, or nullptr.
plat::UiDispatcher* TheUiDispatcher();

bool IsUiThread();

// False when nothing can run it (no application object, or shut down).
bool PostToUi(std::function<void()> fn);

// True when the function ran.
bool SendToUi(const std::function<void()>& fn);

// UI thread: runs what the workers have queued, now (for a bounded time):
// at close, so that sends to a closed window are answered before the workers
// are joined.
void RunQueuedNow();

// While one lives, the workers' posted and sent messages wait: for a caller on
// the UI thread that runs a nested loop (waiting for a web view's script, for
// one) where a worker's message would re-enter code that is not ready for it.
// They run after the scope ends. UI thread only; keep the scope short, since
// the workers that send wait meanwhile.
class CHoldWorkerMessages
{
public:
    CHoldWorkerMessages();
    ~CHoldWorkerMessages();
    CHoldWorkerMessages(const CHoldWorkerMessages&) = delete;
    CHoldWorkerMessages& operator=(const CHoldWorkerMessages&) = delete;

private:
    plat::UiDispatcher* m_dispatcher;
};

} // namespace plat::ui
