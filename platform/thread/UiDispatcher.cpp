/*
 * Queues tasks from any thread and runs them on the UI thread in bounded batches. PostToUi appends
 * a task and wakes the UI side, which answers with Drain; SendToUi runs the task directly on the
 * UI thread and otherwise waits through PostAndWait on the same queue. The m_wakePending flag
 * links posting, draining and releasing: whoever finds it clear while tasks need a turn sets it
 * under the mutex, then makes the request after unlocking. Shutdown and the destructor both empty
 * the queue through DropQueued.
 */
#include "platform/thread/UiDispatcher.h"

#include "platform/thread/PostAndWait.h"

#include <cassert>
#include <cstdio>

namespace plat
{

UiDispatcher::UiDispatcher(WakeFn wake, WakeFn later)
    : m_wake(std::move(wake)), m_later(std::move(later)), m_uiThread(std::this_thread::get_id())
{
}

UiDispatcher::~UiDispatcher()
{
    // Not Shutdown, whose assertion would tie destruction to the UI thread.
    DropQueued();
}

void UiDispatcher::BindToCurrentThread()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uiThread = std::this_thread::get_id();
}

bool UiDispatcher::IsUiThread() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uiThread == std::this_thread::get_id();
}

bool UiDispatcher::PostToUi(Task task)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_shutDown)
            return false;
        m_tasks.push_back(std::move(task));
        // One wake-up covers a burst: ten posts before the next Drain begins call m_wake once.
        if (!m_wakePending)
        {
            m_wakePending = true;
            wake = true;
        }
    }
    // Called after unlocking, since the mutex is not recursive and a wake function that came back
    // into the dispatcher would deadlock.
    if (wake && m_wake)
        m_wake();
    return true;
}

bool UiDispatcher::SendToUi(Task task)
{
    bool onUi;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_shutDown)
            return false;
        // Compared here directly because IsUiThread would lock m_mutex a second time.
        onUi = m_uiThread == std::this_thread::get_id();
    }
    if (onUi)
    {
        // Sending to ourselves: a sent message runs at once.
        task();
        return true;
    }
    // A shutdown may come between the check above and this post; PostToUi then refuses and the
    // sender gets false instead of waiting.
    return PostAndWait(std::move(task),
                       [this](Task queued) { return PostToUi(std::move(queued)); });
}

void UiDispatcher::AskLater()
{
    if (m_later)
        m_later();
    else if (m_wake)
        m_wake();
}

size_t UiDispatcher::Drain()
{
    assert(IsUiThread() && "UiDispatcher::Drain runs on the UI thread");
    const auto start = std::chrono::steady_clock::now();
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared before any task runs, so that a post arriving during the drain can ask for a
        // fresh turn.
        m_wakePending = false; // the asked-for drain has begun
    }
    for (;;)
    {
        Task task;
        bool askLater = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Tested again before each task, because the task just run may have called Hold or
            // Shutdown.
            if (m_shutDown || m_tasks.empty() || m_holds > 0)
                return count; // Release or the next post asks again
            const bool spent = count >= m_drainTasks ||
                               std::chrono::steady_clock::now() - start >= m_drainTime;
            // Requiring count > 0 lets at least one task run even with a time bound of zero, so
            // each turn makes progress. With the default bounds and 100 quick tasks queued, 64 run
            // and 36 stay for the next turn.
            if (count > 0 && spent)
            {
                // The rest in a later turn, after the UI's own events.
                if (!m_wakePending)
                {
                    m_wakePending = true;
                    askLater = true;
                }
            }
            else
            {
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
                // Settled before the task runs: when it opens a modal loop,
                // that loop finds a turn asked for the tasks behind it.
                if (!m_tasks.empty() && !m_wakePending)
                {
                    m_wakePending = true;
                    askLater = true;
                }
            }
        }
        if (askLater)
            AskLater();
        if (!task)
            return count;
        try
        {
            // Runs with the mutex released, so the task may post, hold or drain in a nested loop.
            // A sent task's wrapper catches its own exceptions, so only posted tasks reach the
            // handlers below.
            task();
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "UI task failed: %s\n", e.what());
        }
        catch (...)
        {
            std::fprintf(stderr, "UI task failed with an unknown exception\n");
        }
        ++count;
    }
}

void UiDispatcher::SetDrainBounds(std::chrono::milliseconds time, size_t tasks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drainTime = time;
    m_drainTasks = tasks > 0 ? tasks : 1;
}

void UiDispatcher::Hold()
{
    assert(IsUiThread() && "UiDispatcher::Hold runs on the UI thread");
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_holds;
}

void UiDispatcher::Release()
{
    assert(IsUiThread() && "UiDispatcher::Release runs on the UI thread");
    bool ask = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Holds nest: after two Hold calls the first Release only lowers the count to 1, and the
        // second asks for a turn if tasks wait. The test for > 0 keeps a surplus Release from
        // making the count negative.
        if (m_holds > 0 && --m_holds == 0 && !m_tasks.empty() && !m_shutDown && !m_wakePending)
        {
            m_wakePending = true;
            ask = true;
        }
    }
    if (ask)
        AskLater();
}

void UiDispatcher::DropQueued()
{
    std::deque<Task> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the same lock as the swap, so no task can be queued behind the ones being
        // dropped.
        m_shutDown = true;
        dropped.swap(m_tasks);
    }
    // Destroyed outside the lock: this releases the waiting senders.
    dropped.clear();
}

void UiDispatcher::Shutdown()
{
    assert(IsUiThread() && "UiDispatcher::Shutdown runs on the UI thread");
    DropQueued();
}

bool UiDispatcher::IsShutDown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shutDown;
}

} // namespace plat
