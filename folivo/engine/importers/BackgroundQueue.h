// Work handed to a thread of its own, taken in the order given: a step of an
// import (cutting text into pages, writing pages) goes on while the step
// before it prepares the next item. At most a few items wait, so that the
// items never pile up in memory, and the items done come back (Spare) to be
// filled again, so that their memory serves item after item.
//
// Thread rules: Push, Spare and Finish from one thread; `work` runs on the
// queue's thread, and whatever it touches is the caller's again once Finish
// has returned.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace importers
{

template <class Item>
class BackgroundQueue
{
public:
    BackgroundQueue(std::function<void(Item&)> work, size_t mostWaiting)
        : m_work(std::move(work)), m_mostWaiting(mostWaiting), m_thread([this] { Work(); })
    {
    }
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;
    ~BackgroundQueue() { Finish(); } // finishes, should Finish not have been called

    // Waits while `mostWaiting` items wait already.
    void Push(Item item)
    {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [this] { return m_queue.size() < m_mostWaiting; });
            m_queue.push_back(std::move(item));
        }
        m_changed.notify_all();
    }

    // An item the work is done with, or a new one when none is.
    Item Spare()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_spare.empty())
            return Item();
        Item item = std::move(m_spare.back());
        m_spare.pop_back();
        return item;
    }

    // Waits until every item pushed is done.
    void Finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_finishing = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Work()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;)
        {
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_finishing; });
            if (m_queue.empty())
                return;
            Item item = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            m_changed.notify_all();
            m_work(item);
            lock.lock();
            if (m_spare.size() <= m_mostWaiting)
                m_spare.push_back(std::move(item));
        }
    }

    const std::function<void(Item&)> m_work;
    const size_t m_mostWaiting;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Item> m_queue; // guarded by m_lock
    std::vector<Item> m_spare; // guarded by m_lock
    bool m_finishing = false; // guarded by m_lock
    std::thread m_thread;     // last: it starts once the rest is there
};

} // namespace importers
