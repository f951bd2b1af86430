#include "platform/ui/UiThread.h"

#include "platform/thread/PostAndWait.h"
#include "platform/thread/UiDispatcher.h"

#include <atomic>
#include <chrono>
#include <vector>

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/timer.h>

namespace plat::ui
{

namespace
{
// Never deleted: queued wake-ups may still name it while wx shuts down.
std::atomic<plat::UiDispatcher*> g_dispatcher{nullptr};
// The dispatchers of earlier lifetimes, kept for a worker that fetched one
// just before it was replaced (UI thread only; never destroyed either).
std::vector<plat::UiDispatcher*>* g_retired = new std::vector<plat::UiDispatcher*>;
} // namespace

// The turns in which queued tasks run. A worker's wake-up asks for wx's idle
// time (Ask may be called from any thread: wxWakeUpIdle is thread-safe). The
// later turns that a drain asks for itself come from a short one-shot timer:
// wx's idle handling loops as long as a handler wants more and no input is
// waiting, which would starve the timers, and a wake-up queued as a pending
// event would be handled in the same sweep as the ones workers keep adding.
// Both idle time and timers also come inside a modal dialog's loop.
class CIdleDrain : public wxEvtHandler
{
public:
    std::atomic<bool> m_asked{false};
    wxTimer m_later;

    CIdleDrain()
    {
        m_later.SetOwner(this);
        Bind(wxEVT_TIMER, [](wxTimerEvent&) { DrainNow(); });
    }
    static void DrainNow()
    {
        if (plat::UiDispatcher* d = g_dispatcher.load())
            d->Drain();
    }
    void Ask()
    {
        m_asked = true;
        wxWakeUpIdle();
    }
    void Later()
    {
        if (!m_later.IsRunning())
            m_later.StartOnce(1);
    }
    void OnIdle(wxIdleEvent& event)
    {
        event.Skip();
        if (m_asked.exchange(false))
            DrainNow();
    }
};
CIdleDrain* g_idleDrain = nullptr;

void InstallUiDispatcher()
{
    plat::UiDispatcher* current = g_dispatcher.load();
    // After a shutdown (a second application lifetime in one process) a fresh
    // one; the old one stays allocated for wake-ups still queued.
    if (current && !current->IsShutDown())
        return;
    if (!g_idleDrain)
        g_idleDrain = new CIdleDrain;
    if (wxAppConsole* app = wxAppConsole::GetInstance())
    {
        app->Unbind(wxEVT_IDLE, &CIdleDrain::OnIdle, g_idleDrain);
        app->Bind(wxEVT_IDLE, &CIdleDrain::OnIdle, g_idleDrain);
    }
    // Both the workers' wake-ups and the later turns come in wx's idle time:
    // a wake-up queued as a pending event would be handled in the same sweep
    // as the events that workers keep adding, and the timers would starve.
    auto* dispatcher = new plat::UiDispatcher([] { g_idleDrain->Ask(); },
                                              [] { g_idleDrain->Later(); });
    if (current)
        g_retired->push_back(current);
    g_dispatcher.store(dispatcher);
}

void ShutdownUiDispatcher()
{
    if (plat::UiDispatcher* d = g_dispatcher.load())
        d->Shutdown();
}

plat::UiDispatcher* TheUiDispatcher()
{
    return g_dispatcher.load();
}

bool IsUiThread()
{
    return wxThread::IsMain();
}

void RunQueuedNow()
{
    plat::UiDispatcher* d = g_dispatcher.load();
    if (!d)
        return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (d->Drain() > 0 && std::chrono::steady_clock::now() < end)
    {
    }
}

CHoldWorkerMessages::CHoldWorkerMessages() : m_dispatcher(g_dispatcher.load())
{
    if (m_dispatcher)
        m_dispatcher->Hold();
}

CHoldWorkerMessages::~CHoldWorkerMessages()
{
    if (m_dispatcher)
        m_dispatcher->Release();
}

bool PostToUi(std::function<void()> fn)
{
    if (plat::UiDispatcher* d = g_dispatcher.load())
        return d->PostToUi(std::move(fn));
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return false;
    // CallAfter queues an event, which wx allows from any thread.
    app->CallAfter([fn = std::move(fn)] { fn(); });
    return true;
}

bool SendToUi(const std::function<void()>& fn)
{
    if (IsUiThread())
    {
        fn();
        return true;
    }
    if (plat::UiDispatcher* d = g_dispatcher.load())
        return d->SendToUi(fn);
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return false;
    // A call dropped unrun (the event queue is destroyed at exit) releases
    // the waiting thread.
    return plat::PostAndWait(fn,
                             [app](std::function<void()> call)
                             {
                                 app->CallAfter([call = std::move(call)] { call(); });
                                 return true;
                             });
}

} // namespace plat::ui
