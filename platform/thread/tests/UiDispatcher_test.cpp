#include "platform/thread/UiDispatcher.h"
#include "platform/thread/UiTestThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using plat::UiDispatcher;
using plat::UiTestThread;

namespace
{
// A drain's time bound cuts it wherever the machine is slow (a loaded machine
// can stop the thread for longer than the bound between two tasks): tests that
// count the tasks of one drain bound it by count alone.
void BoundByCountOnly(UiDispatcher& ui, size_t tasks = 64)
{
    ui.SetDrainBounds(std::chrono::hours(1), tasks);
}
} // namespace

// The test thread plays the UI thread and drains by hand.
TEST(UiDispatcher, OneWakeUpPerQuietQueueAndDrainUntilEmpty)
{
    std::atomic<int> wakes{0};
    int laters = 0;
    UiDispatcher ui([&] { ++wakes; }, [&] { ++laters; });
    BoundByCountOnly(ui);
    std::string ran;
    std::thread worker(
        [&]
        {
            ui.PostToUi([&] { ran += "a"; });
            ui.PostToUi([&] { ran += "b"; });
        });
    worker.join();
    ui.PostToUi(
        [&]
        {
            ran += "c";
            ui.PostToUi([&] { ran += "d"; }); // posted while draining: runs in this drain
        });
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(ran, "");
    EXPECT_EQ(ui.Drain(), 4u);
    EXPECT_EQ(ran, "abcd");
    EXPECT_EQ(wakes, 1) << "posts into a busy queue wake nobody";
    EXPECT_EQ(laters, 1) << "one more turn was asked for while tasks remained";

    EXPECT_EQ(ui.Drain(), 0u);
    ui.PostToUi([&] { ran += "e"; });
    EXPECT_EQ(wakes, 2) << "a quiet queue wakes the UI side again";
    ui.Drain();
    EXPECT_EQ(ran, "abcde");
}

// A task that opens a modal dialog runs a nested event loop; that loop must
// get the tasks queued behind it (here it waits for one that a worker posts).
TEST(UiDispatcher, ANestedLoopInsideATaskGetsTheTasksBehindIt)
{
    std::atomic<bool> asked{false};
    UiDispatcher ui([&] { asked = true; }, [&] { asked = true; });
    bool workerSeen = false;
    bool timedOut = false;
    std::thread worker;
    ui.PostToUi(
        [&]
        {
            worker = std::thread([&] { ui.PostToUi([&] { workerSeen = true; }); });
            // The "modal loop": drains whenever a turn is asked for.
            const auto end = std::chrono::steady_clock::now() + 30s;
            while (!workerSeen)
            {
                if (std::chrono::steady_clock::now() > end)
                {
                    timedOut = true;
                    break;
                }
                if (asked.exchange(false))
                    ui.Drain();
                std::this_thread::sleep_for(1ms);
            }
        });
    asked = false;
    ui.Drain();
    worker.join();
    EXPECT_TRUE(workerSeen);
    EXPECT_FALSE(timedOut) << "the worker's task waited behind the modal loop";
}

TEST(UiDispatcher, AThrowingTaskIsReportedAndDeliveryGoesOn)
{
    UiDispatcher ui([] {});
    BoundByCountOnly(ui);
    std::string ran;
    ui.PostToUi([&] { ran += "a"; });
    ui.PostToUi([] { throw std::runtime_error("broken handler"); });
    ui.PostToUi([] { throw 42; });
    ui.PostToUi([&] { ran += "b"; });
    testing::internal::CaptureStderr();
    EXPECT_EQ(ui.Drain(), 4u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ran, "ab");
    EXPECT_NE(log.find("broken handler"), std::string::npos) << log;
}

TEST(UiDispatcher, ADrainIsBoundedAndGoesOnInALaterTurn)
{
    int laters = 0;
    UiDispatcher ui([] {}, [&] { ++laters; });
    BoundByCountOnly(ui, 3);
    int ran = 0;
    for (int i = 0; i < 7; ++i)
        ui.PostToUi([&] { ++ran; });
    EXPECT_EQ(ui.Drain(), 3u);
    EXPECT_EQ(laters, 1);
    EXPECT_EQ(ui.Drain(), 3u);
    EXPECT_EQ(ui.Drain(), 1u);
    EXPECT_EQ(ran, 7);

    // Time bounds it too: one slow task, then the rest later.
    ui.SetDrainBounds(5ms, 100);
    ui.PostToUi([] { std::this_thread::sleep_for(10ms); });
    ui.PostToUi([&] { ++ran; });
    EXPECT_EQ(ui.Drain(), 1u);
    EXPECT_EQ(ui.Drain(), 1u);
}

TEST(UiDispatcher, HeldTasksWaitForTheRelease)
{
    int laters = 0;
    UiDispatcher ui([] {}, [&] { ++laters; });
    std::string ran;
    ui.Hold();
    ui.PostToUi([&] { ran += "a"; });
    EXPECT_EQ(ui.Drain(), 0u);
    ui.Hold();
    ui.Release();
    EXPECT_EQ(laters, 0) << "still held once";
    ui.Release();
    EXPECT_EQ(laters, 1) << "the release asks for a turn";
    EXPECT_EQ(ui.Drain(), 1u);
    EXPECT_EQ(ran, "a");
}

TEST(UiDispatcher, SendRunsOnTheUiThreadWhileTheWorkerWaits)
{
    UiTestThread uiThread;
    UiDispatcher& ui = uiThread.dispatcher();
    constexpr int kWorkers = 4, kEach = 200;
    std::vector<int> seen; // touched on the UI thread only
    std::atomic<int> offUi{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back(
            [&, w]
            {
                for (int i = 0; i < kEach; ++i)
                {
                    int value = -1;
                    bool sent = ui.SendToUi(
                        [&]
                        {
                            if (std::this_thread::get_id() != uiThread.id())
                                ++offUi;
                            seen.push_back(w);
                            value = i; // the worker's own data, read back after the send
                        });
                    ASSERT_TRUE(sent);
                    ASSERT_EQ(value, i);
                    ui.PostToUi([&] { seen.push_back(-1); });
                }
            });
    for (std::thread& t : workers)
        t.join();
    // Everything posted so far has run once the UI side answers a send.
    ASSERT_TRUE(ui.SendToUi([] {}));
    EXPECT_EQ(offUi, 0);
    EXPECT_EQ(seen.size(), static_cast<size_t>(2 * kWorkers * kEach));
}

TEST(UiDispatcher, SendOnTheUiThreadRunsAtOnceAndExceptionsReachTheSender)
{
    UiDispatcher ui(nullptr);
    int runs = 0;
    EXPECT_TRUE(ui.SendToUi([&] { ++runs; }));
    EXPECT_EQ(runs, 1);

    UiTestThread uiThread;
    EXPECT_THROW(uiThread.dispatcher().SendToUi([] { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_TRUE(uiThread.dispatcher().SendToUi([] {})) << "the UI thread goes on";
}

TEST(UiDispatcher, ShutdownReleasesWaitingSenders)
{
    std::atomic<int> wakes{0};
    UiDispatcher ui([&] { ++wakes; });
    std::atomic<int> result{-1};
    bool ran = false;
    std::thread worker([&] { result = ui.SendToUi([&] { ran = true; }) ? 1 : 0; });
    // The send is queued (it asked for a turn) before the shutdown.
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (wakes == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_GT(wakes, 0);
    ui.Shutdown();
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(ui.PostToUi([] {}));
    EXPECT_FALSE(ui.SendToUi([] {})) << "on the UI thread too: nothing runs after shutdown";
}
