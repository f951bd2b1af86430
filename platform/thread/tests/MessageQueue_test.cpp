#include "platform/thread/MessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

using namespace std::chrono_literals;
using plat::MessageQueue;
using plat::OwnedMessage;
using plat::ThreadMessage;

namespace
{

// True once thread `tid` of this process is blocked in a wait (its state in
// /proc is S), polled within a generous bound: the queue's owner is then
// inside Wait or Sleep, not on its way there.
bool WaitUntilBlocked(pid_t tid)
{
    const std::string file = "/proc/self/task/" + std::to_string(tid) + "/stat";
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end)
    {
        std::ifstream in(file);
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The state follows the command name, which is in parentheses.
        const size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S')
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

struct Navigate
{
    static constexpr unsigned kId = 77;
    std::shared_ptr<std::wstring> address;
};

} // namespace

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
    std::atomic<int> taken{0};
    std::atomic<pid_t> ownerId{0};
    std::thread owner(
        [&]
        {
            ownerId = gettid();
            ThreadMessage m;
            while (queue.Wait(m))
                ++taken;
            released = true;
        });
    queue.Post(1);
    // Quit reaches the owner while it waits for the next message.
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (taken == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(WaitUntilBlocked(ownerId));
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

    // Quit ends a long pause early: it comes once the owner is in the pause.
    const pid_t self = gettid();
    std::thread quitter(
        [&]
        {
            EXPECT_TRUE(WaitUntilBlocked(self));
            queue.Quit();
        });
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.Sleep(60s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    quitter.join();
    EXPECT_FALSE(queue.WaitFor(m, 10ms));
}

// What a message carries beyond its two numbers comes out as the type it
// went in as, and the queue frees what it drops.
TEST(MessageQueue, CarriesTypedPayloadsAndFreesDroppedOnes)
{
    MessageQueue queue;
    auto address = std::make_shared<std::wstring>(L"https://example.org/a-long-address");
    ASSERT_TRUE(queue.Post(1032, OwnedMessage(Navigate{.address = address})));
    ThreadMessage m;
    ASSERT_TRUE(queue.TryGet(m));
    EXPECT_EQ(m.message, 1032u);
    ASSERT_NE(m.payload.As<Navigate>(), nullptr);
    EXPECT_EQ(*m.payload.As<Navigate>()->address, *address);
    EXPECT_EQ(m.payload.As<ThreadMessage>(), nullptr) << "only as the type it was posted as";
    m = ThreadMessage();
    EXPECT_EQ(address.use_count(), 1) << "the taken message was not freed";

    ASSERT_TRUE(queue.Post(1032, OwnedMessage(Navigate{.address = address})));
    EXPECT_EQ(address.use_count(), 2);
    queue.Quit();
    EXPECT_EQ(address.use_count(), 1) << "a dropped message was not freed";
}
