// How worker threads reach the UI thread. A worker never touches a widget: it
// posts a task that the UI thread runs later, or sends one and waits until the
// UI thread has run it (the "sent" messages, whose receiver reads the sender's
// data while the sender waits).
//
// Posts go into one queue with at most one pending wake-up: the first post into
// a quiet queue calls the wake function, which asks the UI side to call Drain();
// Drain runs tasks until the queue is empty, also those posted meanwhile. The
// wx side makes the wake function queue one Drain call on its event loop; tests
// use UiTestThread (a thread that plays the UI thread) or call Drain themselves.
//
// Thread rules:
// - The UI thread is the thread that made the dispatcher, or the one that called
//   BindToCurrentThread last.
// - PostToUi: any thread. SendToUi: any thread; on the UI thread it runs the task
//   at once. A worker must hold no lock while it sends: the UI thread may need
//   that lock before it reaches the task.
// - Drain and Shutdown: the UI thread only (asserted in debug builds).
// - The wake function is called on the posting thread, with no lock held; it must
//   not block on the UI thread.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace plat
{

class UiDispatcher
{
public:
    using Task = std::function<void()>;
    using WakeFn = std::function<void()>;

    explicit UiDispatcher(WakeFn wake);
    // Drops tasks that never ran; senders still waiting get false.
    ~UiDispatcher();
    UiDispatcher(const UiDispatcher&) = delete;
    UiDispatcher& operator=(const UiDispatcher&) = delete;

    void BindToCurrentThread();
    bool IsUiThread() const;

    // Queues `task` for the UI thread and returns at once. False (task dropped)
    // after Shutdown.
    bool PostToUi(Task task);

    // Runs `task` on the UI thread and waits until it has run. True when it ran;
    // false when the UI side shut down first. An exception that the task throws
    // comes out here, on the sending thread.
    bool SendToUi(Task task);

    // Runs queued tasks until the queue is empty; returns how many ran.
    size_t Drain();

    // Nothing more runs: queued tasks are dropped (their senders get false) and
    // later posts are refused.
    void Shutdown();

private:
    void DropQueued();

    WakeFn m_wake;
    mutable std::mutex m_mutex; // guards every member below
    std::deque<Task> m_tasks;
    bool m_wakePending = false;
    bool m_shutDown = false;
    std::thread::id m_uiThread;
};

} // namespace plat
