// A thread that plays the UI thread of a UiDispatcher, for tests and headless
// runs: it sleeps until the dispatcher's wake-up and then drains the queue.
//
// Thread rules: make and destroy it on one thread (not its own); dispatcher()
// may be used from any thread. The destructor shuts the dispatcher down on the
// UI thread (senders still waiting get false) and joins the thread.
#pragma once

#include "platform/thread/UiDispatcher.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace plat
{

class UiTestThread
{
public:
    UiTestThread();
    ~UiTestThread();
    UiTestThread(const UiTestThread&) = delete;
    UiTestThread& operator=(const UiTestThread&) = delete;

    UiDispatcher& dispatcher() { return *m_dispatcher; }
    std::thread::id id() const { return m_thread.get_id(); }

private:
    void Loop();

    std::mutex m_mutex; // guards m_woken, m_stop, m_bound
    std::condition_variable m_changed;
    bool m_woken = false;
    bool m_stop = false;
    bool m_bound = false;
    std::unique_ptr<UiDispatcher> m_dispatcher;
    std::thread m_thread;
};

} // namespace plat
