// The message table and the UI-thread calls, driven by a console wx
// application whose pending events and idle time the test runs itself, as an
// event loop would (no display needed). The application object is a console
// one, so it is reached as wxAppConsole, never through wxTheApp (a wxApp).
#include "platform/thread/UiDispatcher.h"
#include "platform/ui/MsgTarget.h"
#include "platform/ui/UiThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>

namespace
{
struct ConsoleApp : ::testing::Test
{
    wxInitializer init;
    // A console event loop, so that timers fire as they would in the program.
    std::unique_ptr<wxEventLoopBase> loop{wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop()};
    wxEventLoopActivator active{loop.get()};
    // Runs pending events until `done` or a time limit passes.
    template <class Pred> bool PumpUntil(Pred done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < end)
        {
            loop->DispatchTimeout(1);
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            wxAppConsole::GetInstance()->ProcessIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};
} // namespace

TEST_F(ConsoleApp, PostedMessagesRunLaterInOrderOnTheUiThread)
{
    ASSERT_TRUE(init.IsOk());
    plat::ui::CMsgTarget target;
    std::vector<intptr_t> seen;
    target.OnMsg(1006,
                 [&](uintptr_t w, intptr_t l) -> intptr_t
                 {
                     EXPECT_TRUE(plat::ui::IsUiThread());
                     seen.push_back(static_cast<intptr_t>(w) * 100 + l);
                     return 0;
                 });
    std::thread worker(
        [&]
        {
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(target.Post(1006, 1, i));
            target.Post(9999); // nobody handles it
        });
    worker.join();
    EXPECT_TRUE(seen.empty()) << "posting must not run the handler";
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<intptr_t>{100, 101, 102}));
    EXPECT_EQ(target.Dispatch(9999), 0);
}

TEST_F(ConsoleApp, SentMessageWaitsForTheHandlerAndReturnsItsResult)
{
    plat::ui::CMsgTarget target;
    std::atomic<bool> done{false};
    int handled = 0;
    target.OnMsg(1037,
                 [&](uintptr_t w, intptr_t) -> intptr_t
                 {
                     EXPECT_TRUE(plat::ui::IsUiThread());
                     // A worker's send is still waiting while its handler runs.
                     if (++handled == 1)
                     {
                         EXPECT_FALSE(done) << "a send must wait for the UI thread";
                     }
                     *reinterpret_cast<int*>(w) = 42; // the sender's variable is still alive
                     return 7;
                 });
    int answer = 0;
    intptr_t result = 0;
    std::thread worker(
        [&]
        {
            result = target.Send(1037, reinterpret_cast<uintptr_t>(&answer));
            done = true;
        });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(result, 7);
    // On the UI thread a send runs at once.
    EXPECT_EQ(target.Send(1037, reinterpret_cast<uintptr_t>(&answer)), 7);
}

TEST_F(ConsoleApp, MessagesToADestroyedTargetAreDropped)
{
    int calls = 0;
    auto target = std::make_unique<plat::ui::CMsgTarget>();
    target->OnMsg(1, [&](uintptr_t, intptr_t) -> intptr_t { return ++calls; });
    target->Post(1);
    target.reset();
    // A marker queued after the message: once it has run, the message's
    // turn has come and gone (the UI thread's queue keeps the order).
    plat::ui::CMsgTarget marker;
    bool markerRan = false;
    marker.OnMsg(2, [&](uintptr_t, intptr_t) -> intptr_t { return markerRan = true; });
    ASSERT_TRUE(marker.Post(2));
    ASSERT_TRUE(PumpUntil([&] { return markerRan; }));
    EXPECT_EQ(calls, 0);
}

TEST_F(ConsoleApp, TheInstalledDispatcherCoalescesWakeUps)
{
    plat::ui::InstallUiDispatcher();
    ASSERT_NE(plat::ui::TheUiDispatcher(), nullptr);
    std::atomic<int> ran{0};
    std::thread worker(
        [&]
        {
            for (int i = 0; i < 100; ++i)
                plat::ui::PostToUi([&] { ++ran; });
        });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return ran.load() == 100; }));
    // A worker sending through the dispatcher that engine code uses.
    std::atomic<bool> sent{false};
    std::thread sender([&] { sent = plat::ui::TheUiDispatcher()->SendToUi([] {}); });
    ASSERT_TRUE(PumpUntil([&] { return sent.load(); }));
    sender.join();
    plat::ui::ShutdownUiDispatcher();
    EXPECT_FALSE(plat::ui::PostToUi([] {}));
}

// A closing window answers the sends already queued and then joins its
// workers. A worker that found the target open just before Close must have
// queued its send by the time Close returns; otherwise it waits for a drain
// that never comes while the UI thread waits for it in the join.
TEST_F(ConsoleApp, AfterCloseNoSendToTheTargetIsLeftWaiting)
{
    plat::ui::InstallUiDispatcher();
    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE(round);
        plat::ui::CMsgTarget target;
        target.OnMsg(1, [](uintptr_t, intptr_t) -> intptr_t { return 1; });
        std::atomic<bool> stop{false};
        std::atomic<int> ended{0};
        std::atomic<int> answered{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < 2; ++w)
            workers.emplace_back(
                [&]
                {
                    while (!stop)
                        answered += static_cast<int>(target.Send(1));
                    ++ended;
                });
        ASSERT_TRUE(PumpUntil([&] { return answered.load() > 2; }));
        // Close right after a drain released the senders, as a close
        // handler does: then answer what is queued and join, with no turn
        // of the event loop in between.
        plat::ui::RunQueuedNow();
        target.Close();
        plat::ui::RunQueuedNow();
        stop = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ended < 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(ended.load(), 2) << "a worker still waits in a send after Close";
        PumpUntil([&] { return ended.load() == 2; }); // lets a stuck one go
        for (std::thread& t : workers)
            t.join();
        if (HasFailure())
            break;
    }
    plat::ui::ShutdownUiDispatcher();
}
