/*
 * Runs a small event loop on its own thread, where the dispatcher's wake function sets a flag and
 * the loop answers with Drain. The dispatcher is made first because the loop uses it at once.
 */
#include "platform/thread/UiTestThread.h"

namespace plat
{

UiTestThread::UiTestThread()
{
    m_dispatcher = std::make_unique<UiDispatcher>(
        [this]
        {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_woken = true;
            }
            m_changed.notify_all();
        });
    m_thread = std::thread([this] { Loop(); });
    std::unique_lock<std::mutex> lock(m_mutex);
    // Until the loop has bound itself, the constructing thread counts as the UI thread and would
    // run its own sends.
    m_changed.wait(lock, [this] { return m_bound; });
}

UiTestThread::~UiTestThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void UiTestThread::Loop()
{
    m_dispatcher->BindToCurrentThread();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bound = true;
    }
    m_changed.notify_all();
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_woken || m_stop; });
            if (m_stop)
                break;
            // Cleared before Drain, so a wake-up during the drain brings another round.
            m_woken = false;
        }
        m_dispatcher->Drain();
    }
    m_dispatcher->Shutdown();
}

} // namespace plat
