// The command thread's share of the transfers. Each cycle it reads the output
// of a running upload (every line waiting, without pause, so the upload row
// stays current) and hands it to the transfer thread's upload parser; and
// while a user is logged in and no download is queued, it asks the transfer
// thread to look for books that friends shared: at the first such cycle and
// then after every 133 seconds of such cycles (time with nobody logged in or
// a download queued does not count).
//
// Thread rules: SetTransferThread on any thread; the rest on the thread that
// runs the cycle (the command thread; tests call them on their own).
#pragma once

#include <chrono>
#include <functional>
#include <mutex>

class CTransferThread;

class CTransferPoll
{
public:
    // `stopRequested`, when given, ends a drain of the upload output early.
    explicit CTransferPoll(std::function<bool()> stopRequested = {})
        : m_stopRequested(std::move(stopRequested))
    {
    }

    // The transfer thread whose upload output is read and which is asked for
    // shared books while `mayPoll` says so (a user is logged in, no download
    // queued). null stops both. The transfer thread must outlive the use of
    // it: the program stops the command thread first.
    void SetTransferThread(CTransferThread* transfer, std::function<bool()> mayPoll);
    bool HasTransferThread() const;
    // Hands every waiting upload output line to the upload parser; false
    // when there was none.
    bool DrainUploadOutput();
    // One cycle's look at the shared books (see above).
    void PollFriendShares();

    // The clock of the poll (tests put their own in).
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    static constexpr std::chrono::seconds kFriendPollPeriod{133};

private:
    std::function<bool()> m_stopRequested;
    mutable std::mutex m_lock; // guards the two below
    CTransferThread* m_transfer = nullptr;
    std::function<bool()> m_mayPoll;
    Clock m_clock = [] { return std::chrono::steady_clock::now(); };
    std::chrono::steady_clock::duration m_idle{0};
    std::chrono::steady_clock::time_point m_last{};
};
