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

// The test thread plays the UI thread and drains by hand.
TEST(UiDispatcher, OneWakeUpPerQuietQueueAndDrainUntilEmpty)
{
    std::atomic<int> wakes{0};
    UiDispatcher ui([&] { ++wakes; });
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
    EXPECT_EQ(wakes, 1);

    EXPECT_EQ(ui.Drain(), 0u);
    ui.PostToUi([&] { ran += "e"; });
    EXPECT_EQ(wakes, 2) << "a quiet queue wakes the UI side again";
    ui.Drain();
    EXPECT_EQ(ran, "abcde");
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
    while (wakes == 0)
        std::this_thread::sleep_for(1ms);
    ui.Shutdown();
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(ui.PostToUi([] {}));
    EXPECT_FALSE(ui.SendToUi([] {})) << "on the UI thread too: nothing runs after shutdown";
}
