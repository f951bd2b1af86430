// How worker threads reach the UI thread. A worker never touches a widget: it
// posts a task that the UI thread runs later, or sends one and waits until the
// UI thread has run it (the "sent" messages, whose receiver reads the sender's
// data while the sender waits). Posts and sends go into one queue, so the
// tasks of one thread run in the order it queued them.
//
// Wake-ups: the first post into a quiet queue calls the wake function, which
// asks the UI side to call Drain() soon. Drain runs the queued tasks one by
// one. Before each task it makes sure that another turn is asked for while
// tasks remain (through the `later` function): a task that opens a modal
// dialog runs a nested event loop, and that loop then delivers the tasks
// behind it, as it delivers the toolkit's own events. A drain is bounded (a
// few milliseconds, some dozens of tasks) and goes on in a later turn, so
// workers that post without pause never starve the UI's timers, input and
// drawing. A task that throws is reported on the error output and delivery
// goes on (a sent task's exception goes to its sender instead).
//
// Holding (Hold/Release, or plat::ui::CHoldWorkerMessages): while a caller on
// the UI thread must not be re-entered (a nested loop that waits for a
// script's answer), Drain runs nothing; the tasks wait until Release.
//
// Thread rules:
// - The UI thread is the thread that made the dispatcher, or the one that called
//   BindToCurrentThread last.
// - PostToUi: any thread. SendToUi: any thread; on the UI thread it runs the task
//   at once. A worker must hold no lock while it sends: the UI thread may need
//   that lock before it reaches the task.
// - Drain, Hold, Release and Shutdown: the UI thread only (asserted in debug
//   builds).
// - The wake function is called on the posting thread, with no lock held; it must
//   not block on the UI thread. `later` is called on the UI thread.
#pragma once

#include <chrono>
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

    // `later` asks for a Drain on a later turn of the UI's event loop, after
    // its timers, input and drawing (without one, `wake` is used).
    explicit UiDispatcher(WakeFn wake, WakeFn later = {});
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

    // Runs queued tasks within the bounds below; returns how many ran.
    size_t Drain();
    // The bounds of one Drain (defaults: 8 ms, 64 tasks).
    void SetDrainBounds(std::chrono::milliseconds time, size_t tasks);

    void Hold();
    void Release();

    // Nothing more runs: queued tasks are dropped (their senders get false) and
    // later posts are refused.
    void Shutdown();
    bool IsShutDown() const;

private:
    void DropQueued();
    void AskLater();

    WakeFn m_wake;
    WakeFn m_later;
    mutable std::mutex m_mutex; // guards every member below
    std::deque<Task> m_tasks;
    bool m_wakePending = false; // a Drain has been asked for and has not begun
    bool m_shutDown = false;
    int m_holds = 0;
    std::chrono::milliseconds m_drainTime{8};
    size_t m_drainTasks = 64;
    std::thread::id m_uiThread;
};

} // namespace plat
