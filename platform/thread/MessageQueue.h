// A thread message queue: the numbered messages (message, wParam, lParam) that
// other threads post to one worker thread, which waits for them in its loop.
//
// The queue exists before its thread starts, so posts made early are kept,
// never lost. Messages come out in the order they were posted.
//
// Thread rules:
// - Post, Quit, IsQuitting and Size: any thread.
// - Wait, WaitFor, TryGet and Sleep: the owner thread only, the first thread that
//   calls one of them (asserted in debug builds).
// - Quit is for shutting the thread down: from then on the owner's waits return
//   false at once, queued messages are dropped and new posts are refused. (A
//   numbered "quit" message of the system's own, if any, is an ordinary message.)
#pragma once

#include <chrono>
#include <condition_variable>
#include "platform/thread/Message.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace plat
{

struct ThreadMessage
{
    unsigned message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    // What a message carries beyond two numbers (Message.h), owned by the
    // queue and then by the taker.
    OwnedMessage payload;
};

class MessageQueue
{
public:
    MessageQueue() = default;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Queues a message and wakes the owner. False (and nothing queued) after Quit.
    bool Post(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0);
    bool Post(unsigned message, OwnedMessage payload);

    // Takes the next message, waiting as long as it takes. False after Quit.
    bool Wait(ThreadMessage& out);
    // The same, but gives up after `timeout`: false on time-out or after Quit.
    bool WaitFor(ThreadMessage& out, std::chrono::milliseconds timeout);
    // Takes the next message when there is one; never waits.
    bool TryGet(ThreadMessage& out);

    // Lets the owner pause for `duration`; messages posted meanwhile stay queued.
    // Returns early, with false, when Quit is called.
    bool Sleep(std::chrono::milliseconds duration);

    void Quit();
    bool IsQuitting() const;
    size_t Size() const;

private:
    void CheckOwner();
    bool TakeLocked(ThreadMessage& out);
    bool Push(ThreadMessage msg);

    mutable std::mutex m_mutex; // guards every member below
    std::condition_variable m_changed;
    std::deque<ThreadMessage> m_messages;
    bool m_quitting = false;
    std::thread::id m_owner;
};

} // namespace plat
