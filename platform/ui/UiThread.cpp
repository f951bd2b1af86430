#include "platform/ui/UiThread.h"

#include "platform/thread/UiDispatcher.h"

#include <atomic>
#include <future>
#include <memory>

#include <wx/app.h>
#include <wx/thread.h>

namespace plat::ui
{

namespace
{
// Never deleted: queued wake-ups may still name it while wx shuts down.
std::atomic<plat::UiDispatcher*> g_dispatcher{nullptr};

// Settles the promise also when the queued call is dropped unrun (the event
// queue is destroyed at exit), so that the waiting thread wakes up.
struct SendCall
{
    std::function<void()> fn;
    std::promise<bool> done;
    bool settled = false;
    void Run()
    {
        fn();
        settled = true;
        done.set_value(true);
    }
    ~SendCall()
    {
        if (!settled)
            done.set_value(false);
    }
};
} // namespace

void InstallUiDispatcher()
{
    if (g_dispatcher.load())
        return;
    auto* dispatcher = new plat::UiDispatcher(
        []
        {
            // Called on the posting thread: queue one drain on the event loop.
            if (wxAppConsole* app = wxAppConsole::GetInstance())
                app->CallAfter(
                    []
                    {
                        if (plat::UiDispatcher* d = g_dispatcher.load())
                            d->Drain();
                    });
        });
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
    auto call = std::make_shared<SendCall>();
    call->fn = fn;
    std::future<bool> result = call->done.get_future();
    app->CallAfter(
        [call]() mutable
        {
            call->Run();
            call.reset();
        });
    call.reset();
    return result.get();
}

} // namespace plat::ui
