#include "platform/thread/MessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using plat::MessageQueue;
using plat::ThreadMessage;

TEST(MessageQueue, KeepsEarlyPostsAndTheirOrder)
{
    MessageQueue queue;
    // Posted before the owner thread exists: nothing is lost.
    ASSERT_TRUE(queue.Post(1001));
    ASSERT_TRUE(queue.Post(1011, 7, -3));
    std::vector<ThreadMessage> got;
    std::thread owner(
        [&]
        {
            ThreadMessage m;
            while (got.size() < 3 && queue.Wait(m))
                got.push_back(m);
        });
    queue.Post(1015, 0, 26);
    owner.join();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, 1001u);
    EXPECT_EQ(got[1].message, 1011u);
    EXPECT_EQ(got[1].wParam, 7u);
    EXPECT_EQ(got[1].lParam, -3);
    EXPECT_EQ(got[2].lParam, 26);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(MessageQueue, ManyPostersOneOwner)
{
    MessageQueue queue;
    constexpr int kPosters = 4, kEach = 2000;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kEach; ++i)
                    queue.Post(static_cast<unsigned>(p), static_cast<uintptr_t>(i));
            });
    std::vector<uintptr_t> next(kPosters, 0);
    ThreadMessage m;
    for (int n = 0; n < kPosters * kEach; ++n)
    {
        ASSERT_TRUE(queue.Wait(m));
        // Each poster's messages come out in the order it posted them.
        ASSERT_EQ(m.wParam, next[m.message]++);
    }
    for (std::thread& t : posters)
        t.join();
    EXPECT_FALSE(queue.TryGet(m));
}

TEST(MessageQueue, QuitReleasesTheOwnerAndRefusesPosts)
{
    MessageQueue queue;
    std::atomic<bool> released{false};
    std::thread owner(
        [&]
        {
            ThreadMessage m;
            while (queue.Wait(m))
            {
            }
            released = true;
        });
    queue.Post(1);
    std::this_thread::sleep_for(20ms);
    queue.Quit();
    owner.join();
    EXPECT_TRUE(released);
    EXPECT_TRUE(queue.IsQuitting());
    EXPECT_FALSE(queue.Post(2));
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(MessageQueue, TimedWaitsAndSleep)
{
    MessageQueue queue;
    ThreadMessage m;
    EXPECT_FALSE(queue.TryGet(m));
    EXPECT_FALSE(queue.WaitFor(m, 10ms)) << "time-out";
    EXPECT_FALSE(queue.IsQuitting());

    // Messages posted during a pause wait in the queue.
    std::thread poster([&] { queue.Post(5); });
    EXPECT_TRUE(queue.Sleep(30ms));
    poster.join();
    EXPECT_EQ(queue.Size(), 1u);
    EXPECT_TRUE(queue.WaitFor(m, 10ms));
    EXPECT_EQ(m.message, 5u);

    // Quit ends a long pause early.
    std::thread quitter(
        [&]
        {
            std::this_thread::sleep_for(20ms);
            queue.Quit();
        });
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.Sleep(60s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    quitter.join();
    EXPECT_FALSE(queue.WaitFor(m, 10ms));
}
