/*
 * Passes waiting upload output to the transfer thread's parser and times its checks for shared
 * books. Both jobs copy what they need under the lock and then work without it.
 */
#include "folivo/site/TransferPoll.h"

#include <algorithm>
#include <string>

#include "folivo/site/TransferThread.h"

void CTransferPoll::SetTransferThread(CTransferThread* transfer, std::function<bool()> mayPoll)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_transfer = transfer;
    m_mayPoll = std::move(mayPoll);
}

bool CTransferPoll::HasTransferThread() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_transfer != nullptr;
}

bool CTransferPoll::DrainUploadOutput()
{
    CTransferThread* transfer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        transfer = m_transfer;
    }
    if (!transfer)
        return false;
    bool any = false;
    std::wstring line;
    int which = 0;
    unsigned step = 0;
    // The stop is asked before a line is taken, so an early end leaves the rest queued.
    while (!(m_stopRequested && m_stopRequested()) &&
           transfer->TakeUploadLine(&line, &which, &step))
    {
        transfer->ParseUploadProgress(line, which, step);
        any = true;
    }
    return any;
}

void CTransferPoll::PollFriendShares()
{
    CTransferThread* transfer;
    std::function<bool()> mayPoll;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        transfer = m_transfer;
        mayPoll = m_mayPoll;
    }
    const auto now = m_clock();
    if (!transfer || !mayPoll || !mayPoll())
    {
        // This time does not count; the count so far stays.
        m_last = {};
        return;
    }
    if (m_idle.count() == 0)
        transfer->Post(TM_CHECK_DOWNLOADS);
    const std::chrono::steady_clock::duration tick = std::chrono::milliseconds(1);
    // The first counted cycle after a pause adds one tick, not the pause itself. The tick also
    // keeps the count off zero, which is the signal to post.
    m_idle += m_last == std::chrono::steady_clock::time_point{}
                  ? tick
                  : std::max<std::chrono::steady_clock::duration>(now - m_last, tick);
    m_last = now;
    // Passing 133 seconds sets the count to zero, so the next counted cycle posts.
    if (m_idle > kFriendPollPeriod)
        m_idle = std::chrono::steady_clock::duration{0};
}
