/*
 * Checks what PostAndWait reports for each fate of the wrapper: run, refused, destroyed unrun, or
 * run with a task that throws. Each post function stands in for a queue by starting a thread that
 * receives the wrapper, and the test joins that thread after the call.
 */
#include "platform/thread/PostAndWait.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

// The queue is a thread of its own that runs the posted wrapper, or drops it
// unrun, while the sender waits.
TEST(PostAndWait, TheSenderLearnsWhatBecameOfTheTask)
{
    enum class Queue { Runs, Refuses, DropsUnrun };
    const struct
    {
        const char* what;
        Queue queue;
        bool result;
    } rows[] = {
        {"runs", Queue::Runs, true},
        {"refuses", Queue::Refuses, false},
        {"drops unrun", Queue::DropsUnrun, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::thread queue;
        // Written on the queue thread and read only after the join, which orders the two accesses.
        bool ran = false;
        const bool result = plat::PostAndWait([&] { ran = true; },
                                              [&](std::function<void()> wrapper)
                                              {
                                                  if (row.queue == Queue::Refuses)
                                                      return false;
                                                  const bool run = row.queue == Queue::Runs;
                                                  queue = std::thread(
                                                      [wrapper = std::move(wrapper), run]() mutable
                                                      {
                                                          if (run)
                                                              wrapper();
                                                          // Destroys the last copy of the wrapper and with it
                                                          // the promise. In the unrun row this is what ends
                                                          // the sender's wait.
                                                          wrapper = nullptr;
                                                      });
                                                  return true;
                                              });
        // The refusing row starts no thread, and joining an empty std::thread would throw.
        if (queue.joinable())
            queue.join();
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(ran, row.result);
    }
}

TEST(PostAndWait, TheTasksExceptionReachesTheSender)
{
    std::thread queue;
    auto post = [&](std::function<void()> wrapper)
    {
        // The wrapper catches the task's exception itself; one that escaped the thread function
        // would end the program.
        queue = std::thread(std::move(wrapper));
        return true;
    };
    EXPECT_THROW(plat::PostAndWait([] { throw std::runtime_error("no"); }, post),
                 std::runtime_error);
    queue.join();
}
