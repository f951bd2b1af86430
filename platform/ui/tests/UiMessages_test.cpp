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
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>

namespace
{
struct Step
{
    static constexpr unsigned kId = 1006;
    int round = 0;
    int step = 0;
};
struct Ask
{
    static constexpr unsigned kId = 1037;
    int answer = 0; // written by the handler
};
struct Ping
{
    static constexpr unsigned kId = 1;
};
struct Unhandled
{
    static constexpr unsigned kId = 9999;
};
// Another message under Ask's number.
struct Impostor
{
    static constexpr unsigned kId = Ask::kId;
    std::string text = "not an Ask";
};
// Counts the live copies of what it carries.
struct Held
{
    static constexpr unsigned kId = 2;
    std::shared_ptr<int> life;
};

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
    target.On<Step>(
        [&](const Step& msg)
        {
            EXPECT_TRUE(plat::ui::IsUiThread());
            seen.push_back(msg.round * 100 + msg.step);
        });
    std::thread worker(
        [&]
        {
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(target.Post(Step{.round = 1, .step = i}));
            target.Post(Unhandled{}); // nobody handles it
        });
    worker.join();
    EXPECT_TRUE(seen.empty()) << "posting must not run the handler";
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<intptr_t>{100, 101, 102}));
    EXPECT_EQ(target.Dispatch(Unhandled{}), 0);
}

TEST_F(ConsoleApp, SentMessageWaitsForTheHandlerAndReturnsItsResult)
{
    plat::ui::CMsgTarget target;
    std::atomic<bool> done{false};
    int handled = 0;
    target.On<Ask>(
        [&](Ask& msg) -> intptr_t
        {
            EXPECT_TRUE(plat::ui::IsUiThread());
            // A worker's send is still waiting while its handler runs.
            if (++handled == 1)
            {
                EXPECT_FALSE(done) << "a send must wait for the UI thread";
            }
            msg.answer = 42; // the sender's message is still alive
            return 7;
        });
    Ask ask;
    intptr_t result = 0;
    std::thread worker(
        [&]
        {
            result = target.Send(ask);
            done = true;
        });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(ask.answer, 42);
    EXPECT_EQ(result, 7);
    // On the UI thread a send runs at once.
    EXPECT_EQ(target.Send(Ask{}), 7);
}

TEST_F(ConsoleApp, MessagesToADestroyedTargetAreDropped)
{
    int calls = 0;
    auto target = std::make_unique<plat::ui::CMsgTarget>();
    target->On<Ping>([&](const Ping&) { return ++calls; });
    target->Post(Ping{});
    target.reset();
    // A marker queued after the message: once it has run, the message's
    // turn has come and gone (the UI thread's queue keeps the order).
    plat::ui::CMsgTarget marker;
    bool markerRan = false;
    marker.On<Held>([&](const Held&) { markerRan = true; });
    ASSERT_TRUE(marker.Post(Held{}));
    ASSERT_TRUE(PumpUntil([&] { return markerRan; }));
    EXPECT_EQ(calls, 0);
}

// A posted message belongs to the queue: it is freed once handled, and also
// when it is never handled because its target closed or went away, or the
// program's dispatcher was shut down with it still queued.
TEST_F(ConsoleApp, APostedMessageIsFreedWhetherOrNotItIsHandled)
{
    struct Case
    {
        const char* name;
        bool handled;
        // What happens between the post and the queue's turn.
        std::function<void(std::unique_ptr<plat::ui::CMsgTarget>&)> meanwhile;
    };
    const Case cases[] = {
        {"handled", true, [](auto&) {}},
        {"target closed", false, [](auto& target) { target->Close(); }},
        {"target destroyed", false, [](auto& target) { target.reset(); }},
        {"dispatcher shut down", false, [](auto&) { plat::ui::ShutdownUiDispatcher(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plat::ui::InstallUiDispatcher();
        auto target = std::make_unique<plat::ui::CMsgTarget>();
        auto life = std::make_shared<int>(0);
        int handled = 0;
        target->On<Held>([&](const Held& msg) { handled += *msg.life + 1; });
        std::thread worker([&] { EXPECT_TRUE(target->Post(Held{.life = life})); });
        worker.join();
        EXPECT_EQ(life.use_count(), 2) << "the queue holds the message";
        c.meanwhile(target);
        plat::ui::RunQueuedNow();
        EXPECT_EQ(handled, c.handled ? 1 : 0);
        EXPECT_EQ(life.use_count(), 1) << "the message was not freed";
        plat::ui::ShutdownUiDispatcher();
    }
}

// A handler sees only the type it was registered for; a message of another
// type that happens to have its number is not handed to it.
TEST_F(ConsoleApp, AHandlerGetsOnlyItsOwnType)
{
    plat::ui::CMsgTarget target;
    int calls = 0;
    target.On<Ask>([&](Ask&) { return ++calls; });
    EXPECT_TRUE(target.Handles(Ask::kId));
    EXPECT_EQ(target.Dispatch(Impostor{}), 0);
    EXPECT_EQ(target.Send(Impostor{}), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(target.Dispatch(Ask{}), 1);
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
        target.On<Ping>([](const Ping&) { return 1; });
        std::atomic<bool> stop{false};
        std::atomic<int> ended{0};
        std::atomic<int> answered{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < 2; ++w)
            workers.emplace_back(
                [&]
                {
                    while (!stop)
                        answered += static_cast<int>(target.Send(Ping{}));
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
