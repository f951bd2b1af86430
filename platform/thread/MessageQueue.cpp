/*
 * Passes messages from posting threads to one reading thread through a deque, a mutex and a
 * condition variable. Both forms of Post end in Push, which appends under the lock and then
 * signals; the reading calls check the owner, wait if they are meant to, and take the front
 * message through TakeLocked. Quit sets a flag that the waits, the takes and Push test under that
 * same mutex.
 */
#include "platform/thread/MessageQueue.h"

#include <cassert>

namespace plat
{

void MessageQueue::CheckOwner()
{
    // Called with m_mutex held.
    if (m_owner == std::thread::id())
        m_owner = std::this_thread::get_id();
    assert(m_owner == std::this_thread::get_id() &&
           "a MessageQueue is read by its owner thread only");
}

bool MessageQueue::TakeLocked(ThreadMessage& out)
{
    if (m_quitting || m_messages.empty())
        return false;
    out = std::move(m_messages.front());
    m_messages.pop_front();
    return true;
}

bool MessageQueue::Post(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return Push(ThreadMessage{message, wParam, lParam, {}});
}

bool MessageQueue::Post(unsigned message, OwnedMessage payload)
{
    return Push(ThreadMessage{message, 0, 0, std::move(payload)});
}

bool MessageQueue::Push(ThreadMessage msg)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tested under the same lock as the append, so no message can slip in after Quit has
        // cleared the queue.
        if (m_quitting)
            return false;
        m_messages.push_back(std::move(msg));
    }
    m_changed.notify_all();
    return true;
}

bool MessageQueue::Wait(ThreadMessage& out)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    CheckOwner();
    m_changed.wait(lock, [this] { return m_quitting || !m_messages.empty(); });
    // After a quit the wait also ends, and TakeLocked then returns false and leaves `out` as it
    // was.
    return TakeLocked(out);
}

bool MessageQueue::WaitFor(ThreadMessage& out, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    CheckOwner();
    m_changed.wait_for(lock, timeout, [this] { return m_quitting || !m_messages.empty(); });
    return TakeLocked(out);
}

bool MessageQueue::TryGet(ThreadMessage& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CheckOwner();
    return TakeLocked(out);
}

bool MessageQueue::Sleep(std::chrono::milliseconds duration)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    CheckOwner();
    // The predicate ignores messages, so a post that signals m_changed does not cut the pause
    // short. wait_for returns the flag's value, hence the negation: true means the full time
    // passed.
    return !m_changed.wait_for(lock, duration, [this] { return m_quitting; });
}

void MessageQueue::Quit()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quitting = true;
        m_messages.clear();
    }
    m_changed.notify_all();
}

bool MessageQueue::IsQuitting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_quitting;
}

size_t MessageQueue::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.size();
}

} // namespace plat
