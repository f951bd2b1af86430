#include "platform/thread/UiDispatcher.h"

#include <cassert>
#include <exception>
#include <future>
#include <memory>

namespace plat
{

UiDispatcher::UiDispatcher(WakeFn wake)
    : m_wake(std::move(wake)), m_uiThread(std::this_thread::get_id())
{
}

UiDispatcher::~UiDispatcher()
{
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
        if (!m_wakePending)
        {
            m_wakePending = true;
            wake = true;
        }
    }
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
        onUi = m_uiThread == std::this_thread::get_id();
    }
    if (onUi)
    {
        // Sending to ourselves: a sent message runs at once.
        task();
        return true;
    }
    // The promise lives only in the queued task (hence the move): when the task is
    // dropped unrun, the promise goes with it and the future reports a broken
    // promise.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> result = done->get_future();
    bool posted = PostToUi(
        [task = std::move(task), done = std::move(done)]
        {
            try
            {
                task();
                done->set_value();
            }
            catch (...)
            {
                done->set_exception(std::current_exception());
            }
        });
    if (!posted)
        return false;
    try
    {
        result.get();
    }
    catch (const std::future_error&)
    {
        return false;
    }
    return true;
}

size_t UiDispatcher::Drain()
{
    assert(IsUiThread() && "UiDispatcher::Drain runs on the UI thread");
    size_t count = 0;
    for (;;)
    {
        Task task;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_shutDown || m_tasks.empty())
            {
                // The next post into the quiet queue wakes the UI side again.
                m_wakePending = false;
                return count;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
        ++count;
    }
}

void UiDispatcher::DropQueued()
{
    std::deque<Task> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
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

} // namespace plat
