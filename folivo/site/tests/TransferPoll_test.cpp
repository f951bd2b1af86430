// The command thread's share of the transfers: the running upload's output
// read line by line into the upload row and one result, and the look for
// books that friends shared, paced by the time a user is logged in with no
// download queued.
#include "folivo/site/TransferPoll.h"

#include <gtest/gtest.h>

#include <thread>

#include "folivo/engine/MainMessages.h"
#include "folivo/engine/tests/FakeServices.h"
#include "folivo/site/TransferThread.h"

using namespace std::chrono_literals;

namespace
{

class ProgressShell : public enginetest::FakeShell
{
public:
    std::mutex mutex;
    std::vector<intptr_t> progress;
    intptr_t SendMainMessage(unsigned msg, uintptr_t, intptr_t lParam) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (msg == WM_UPLOAD_PROGRESS)
            progress.push_back(lParam);
        return 0;
    }
};

class CountingSite : public ITransferSite
{
public:
    std::atomic<int> checks{0};
    std::atomic<int> startups{0};
    TransferSession Session() override { return {}; }
    bool RequestUpload(CTransferRecord*) override { return false; }
    bool RequestUploadDone(CTransferRecord*) override { return true; }
    bool RequestDownloadDone(CTransferRecord*) override { return true; }
    bool RequestPendingDownload(CTransferRecord*) override
    {
        checks++;
        return false;
    }
    bool UploadCoverPicture(const CTransferRecord&) override { return true; }
    void OnlineStartup() override { startups++; }
};

struct TransfersFixture : testing::Test
{
    ProgressShell xferShell;
    CountingSite site;
    std::mutex lock;
    std::deque<CTransferRecord> uploads, downloads;
    std::list<std::wstring> uploadOutput, onlineOutput, downloadOutput;
    bool uploadIdle = true;
    CTransferThread transfer{xferShell, site,
                             CTransferThread::Shared{lock, uploads, downloads, uploadOutput,
                                                     onlineOutput, downloadOutput, uploadIdle},
                             L"/nonexistent"};
    CTransferPoll poll;

    template <class F>
    bool WaitFor(F done)
    {
        for (int i = 0; i < 3000 && !done(); i++)
            std::this_thread::sleep_for(10ms);
        return done();
    }
    // Waits until the transfer thread has handled what was posted to it so
    // far: a message posted now is handled after it.
    bool TransferQueueHandled()
    {
        const int before = site.startups;
        transfer.Post(TM_STARTUP_LOGIN);
        return WaitFor([&] { return site.startups > before; });
    }
};

} // namespace

TEST_F(TransfersFixture, UploadOutputIsReadWholeIntoTheRow)
{
    EXPECT_FALSE(poll.DrainUploadOutput()) << "no transfer thread yet";
    poll.SetTransferThread(&transfer, {});
    {
        std::lock_guard<std::mutex> guard(lock);
        uploadOutput = {L"  % Total    % Received", L"\r  5  100k", L"\r 45  100k    0", L"garbage \x01",
                        L"\r100  100k    0"};
        onlineOutput = {L"\r 77  10k    0"};
    }
    EXPECT_TRUE(poll.DrainUploadOutput());
    EXPECT_FALSE(poll.DrainUploadOutput());
    std::lock_guard<std::mutex> guard(xferShell.mutex);
    // The package's line is taken first (its list is the running one); the
    // book's line read alongside it is dropped with it.
    EXPECT_EQ(xferShell.progress, (std::vector<intptr_t>{77, 45, 100}));
    EXPECT_TRUE(uploadOutput.empty());
}

TEST_F(TransfersFixture, FriendSharesPolledAfterIdleTimeOnly)
{
    transfer.Start();
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    poll.SetClock([&now] { return now; });
    bool loggedInAndIdle = false;
    poll.SetTransferThread(&transfer, [&] { return loggedInAndIdle; });

    poll.PollFriendShares(); // nobody logged in: nothing asked
    ASSERT_TRUE(TransferQueueHandled());
    EXPECT_EQ(site.checks, 0);

    loggedInAndIdle = true;
    poll.PollFriendShares(); // the first idle cycle asks at once
    ASSERT_TRUE(WaitFor([&] { return site.checks == 1; }));
    for (int i = 0; i < 100; i++) // 100 s of idle cycles
    {
        now += 1s;
        poll.PollFriendShares();
    }
    loggedInAndIdle = false; // a download queued for an hour does not count
    for (int i = 0; i < 60; i++)
    {
        now += 1min;
        poll.PollFriendShares();
    }
    loggedInAndIdle = true;
    for (int i = 0; i < 30; i++)
    {
        now += 1s;
        poll.PollFriendShares();
    }
    ASSERT_TRUE(TransferQueueHandled());
    EXPECT_EQ(site.checks, 1) << "only 129 s of idle time so far";
    for (int i = 0; i < 5; i++)
    {
        now += 1s;
        poll.PollFriendShares();
    }
    EXPECT_TRUE(WaitFor([&] { return site.checks == 2; }));
    poll.SetTransferThread(nullptr, {});
    transfer.Stop();
}
