// Workers and the UI thread with the real main frame and real dialogs: sends
// that reach the UI while a modal dialog is up, the order of one worker's
// posts, commands and sends, closing while workers send, the thread-safe
// shell services, timers of two owners, workers that never starve the UI's
// timers, the wait window shared by two jobs, held messages and a second
// dispatcher after a shutdown.
#include "folivo/shell/tests/MainFrameFixture.h"
#include "folivo/shell/SplashDlg.h"
#include "platform/ui/IdTimers.h"
#include "platform/ui/UiThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <wx/evtloop.h>
#include <wx/dialog.h>
#include <wx/thread.h>
#include <wx/timer.h>

using namespace folivo;
using namespace std::chrono_literals;

namespace
{
// Runs worker threads against a real main frame and checks that what they send, post or schedule
// is handled on the UI thread, in order and without holding up the close. The message structs
// carry an id and at times a value; tests register handlers for them in the frame's message table,
// and workers reach these through the shell services of the engine host. A send waits for the
// handler's result, while a post returns without it. So the tests pump with WaitUntil until a
// sending worker is done before they join it.
struct AskMsg // opens a real prompt
{
    static constexpr unsigned kId = 1500;
};
// Its handler opens nothing, so the time a send of it takes is the time the worker waited for the
// UI thread.
struct PingMsg // answers at once
{
    static constexpr unsigned kId = 1501;
};
struct CloseMsg // closes the open prompt
{
    static constexpr unsigned kId = 1502;
};
// The value is the message's place in the worker's sequence, which lets the handler's record be
// compared with the order of sending.
struct OrderMsg
{
    static constexpr unsigned kId = 1503;
    int value = 0;
};
constexpr int kOrderCommand = 40123;

using Clock = std::chrono::steady_clock;

// Adds a UI dispatcher and an engine host to the base fixture. The host belongs to the app and not
// to the frame, so tests can still call its services after the frame has closed.
struct UiThreads : mainframe::MainFrameTest
{
    UiThreads() : MainFrameTest("uithreads", wxRect(40, 40, 800, 600)) {}

    // The dispatcher is in place before a worker can post. The host is made after the base SetUp,
    // since it takes the app and its folder, and the frame opens last, with the host already in
    // the app.
    void SetUp() override
    {
        ASSERT_DISPLAY();
        plat::ui::InstallUiDispatcher();
        MainFrameTest::SetUp();
        // The application keeps the engine, as the program does.
        app.m_engineHost = std::make_shared<CEngineHost>(app, app.m_strAppDir);
        ASSERT_TRUE(OpenFrame());
    }
    // The host is released after the base has finished with the frame, so the frame never outlives
    // the app's hold on the services.
    void TearDown() override
    {
        MainFrameTest::TearDown();
        app.m_engineHost.reset();
    }
    CShellServices& Shell() { return app.m_engineHost->Shell(); }
};
} // namespace

// Three workers and a timer depend on each other. The asker's send opens the prompt and waits; the
// timer, running in the prompt's modal loop, starts the pinger; the pinger times a send and starts
// the closer; the closer's send ends the prompt, which releases the asker. If sends were served
// only outside the modal loop, the prompt would stay up.
TEST_F(UiThreads, ASendReachesTheUiWhileAnotherWorkersPromptIsUpAndASendClosesIt)
{
    // Used only by the handlers and the timer, which run on the UI thread, so it needs no lock. It
    // is set back to null before the dialog leaves its scope, so a late CloseMsg cannot reach a
    // dead dialog.
    CDlgInfo* open = nullptr;
    frame->Messages().On<AskMsg>(
                            [&](const AskMsg&) -> intptr_t
                            {
                                CDlgInfo dlg(frame);
                                dlg.SetMessage(L"工作线程的问题", 4);
                                open = &dlg;
                                const int answer = dlg.DoModal();
                                open = nullptr;
                                return answer;
                            });
    std::atomic<bool> pinged{false};
    frame->Messages().On<PingMsg>(
                            [&](const PingMsg&) -> intptr_t
                            {
                                pinged = true;
                                return 7;
                            });
    frame->Messages().On<CloseMsg>(
                            [&](const CloseMsg&) -> intptr_t
                            {
                                // EndModal lets the modal loop end only after this handler has
                                // returned, so the pointer is still set on the next line and the
                                // result is 1. With no prompt up the result is 0.
                                if (open)
                                    open->EndModal(wxID_CANCEL);
                                return open ? 1 : 0;
                            });

    std::atomic<intptr_t> askResult{-1};
    std::atomic<bool> asked{false};
    std::thread asker(
        [&]
        {
            askResult = Shell().SendMainMessage(AskMsg{});
            // Set after the result, so once the wait sees this flag the answer is already stored.
            asked = true;
        });
    // The prompt is up (its modal loop runs inside the dispatched message).
    // The rest of the test runs from a timer inside that modal loop.
    std::atomic<long long> pingMs{-1};
    std::atomic<intptr_t> closeResult{-1};
    std::thread pinger, closer;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   // The timer ticks every 50 ms: ticks before the prompt is up do nothing, and a
                   // joinable pinger shows that it has been started, so there is never a second
                   // one.
                   if (!open || pinger.joinable())
                       return;
                   pinger = std::thread(
                       [&]
                       {
                           const auto start = Clock::now();
                           EXPECT_EQ(Shell().SendMainMessage(PingMsg{}), 7);
                           pingMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        Clock::now() - start)
                                        .count();
                           // Then a worker's send closes the prompt.
                           closer = std::thread([&] { closeResult = Shell().SendMainMessage(CloseMsg{}); });
                       });
               });
    timer.Start(50);
    EXPECT_TRUE(xinput::WaitUntil([&] { return asked.load(); })) << "the prompt never closed";
    timer.Stop();
    asker.join();
    // The pinger is joined first because it is the thread that assigns closer. Only after that may
    // this thread look at closer.
    if (pinger.joinable())
        pinger.join();
    if (closer.joinable())
        closer.join();
    EXPECT_TRUE(pinged);
    EXPECT_GE(pingMs, 0);
    EXPECT_LT(pingMs, 500) << "the send waited behind the modal prompt";
    EXPECT_EQ(closeResult, 1);
    // The prompt was ended with wxID_CANCEL, and DoModal hands this back as the platform's own
    // IDCANCEL, which becomes the result of the asker's send.
    EXPECT_EQ(askResult, plat::ui::IDCANCEL);
}

TEST_F(UiThreads, OneWorkersPostsCommandsAndSendsArriveInOrder)
{
    // The handlers fill this list and the wait reads it, both on the UI thread, so it needs no
    // lock. The worker never touches it.
    std::vector<int> seen;
    frame->Messages().On<OrderMsg>([&](const OrderMsg& msg) { seen.push_back(msg.value); });
    int commands = 0;
    // Commands are noted as negative numbers, so one list keeps the order of both kinds: the first
    // round gives 1, -1, 2, 3 and the second 4, -2, 5, 6.
    frame->SetCommandHandler(kOrderCommand, [&] { seen.push_back(-(++commands)); });
    std::thread worker(
        [&]
        {
            for (int round = 0; round < 20; ++round)
            {
                Shell().PostMainMessage(OrderMsg{.value = 3 * round + 1});
                Shell().PostMainCommand(kOrderCommand);
                Shell().PostMainMessage(OrderMsg{.value = 3 * round + 2});
                // The send ends each round because it is the call that could overtake: it waits
                // for its handler while the three posts before it may still be queued, and they
                // must run first.
                Shell().SendMainMessage(OrderMsg{.value = 3 * round + 3});
            }
        });
    // 20 rounds of four entries make 80. The wait has to pump before the join, since the worker
    // cannot get past a send until the UI thread has handled it.
    EXPECT_TRUE(xinput::WaitUntil([&] { return seen.size() == 80; }));
    worker.join();
    std::vector<int> expected;
    for (int round = 0; round < 20; ++round)
        expected.insert(expected.end(), {3 * round + 1, -(round + 1), 3 * round + 2, 3 * round + 3});
    EXPECT_EQ(seen, expected);
}

// The workers go round through sends, posts, timers and enabling without a pause, so the close can
// meet them inside any of these calls.
TEST_F(UiThreads, ClosingWhileTwoWorkersSendEndsCleanly)
{
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    ShellWindow main = Shell().MainWindow();
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w)
        workers.emplace_back(
            [&, w]
            {
                CBookEngine& engine = app.m_engineHost->Engine();
                while (!stop)
                {
                    Shell().SendMainMessage(GetNextEntryIdMsg{.next = 0});
                    // Timer numbers 20 and 21 keep the two workers apart, so neither kills or
                    // replaces the other's timer.
                    Shell().SetTimer(20 + w, 30, {});
                    Shell().KillTimer(20 + w);
                    Shell().EnableWindow(main, true);
                    Shell().SendJobProgress(1);
                    Shell().PostMainCommand(ID_EXPAND_CATALOGUE);
                    (void)engine.GetAppDir();
                    ++calls;
                }
            });
    // The close runs this on the UI thread. A worker may be inside a send at that moment, and the
    // join returns only if that send is let go although its handler can no longer be waited for.
    // The function refers to the local flag and threads, which therefore must outlive the close.
    frame->AddWorkerStop(
        [&]
        {
            stop = true;
            for (std::thread& t : workers)
                t.join();
        });
    // More than 50 finished rounds between the two show that the workers are well under way before
    // the close begins.
    EXPECT_TRUE(xinput::WaitUntil([&] { return calls > 50; }));
    const auto start = Clock::now();
    frame->Close(true);
    // wx deletes a closed frame later, from the event loop, so the fixture's pointer is cleared
    // before the pump below can leave it dangling.
    frame = nullptr;
    wxtest::Pump();
    EXPECT_LT(Clock::now() - start, 2s) << "closing waited for the workers";
    for (std::thread& t : workers)
        EXPECT_FALSE(t.joinable()) << "the workers were joined at close";
    // The engine outlived the frame; its services now do nothing.
    GetNextEntryIdMsg next{.next = -1};
    // With no frame left, a send returns 0 and leaves the message as it was. The -1 set beforehand
    // tells an untouched message from one that a handler filled in.
    EXPECT_EQ(Shell().SendMainMessage(next), 0);
    EXPECT_EQ(next.next, -1) << "a handler ran after the frame closed";
    EXPECT_FALSE(Shell().PostMainMessage(GetNextEntryIdMsg{.next = 0}));
}

// The tick handler counts the calls made away from the UI thread separately, so the test learns
// where the timer ran as well as that it ran.
TEST_F(UiThreads, AWorkersTimerAndEnablingLandOnTheUiThread)
{
    std::atomic<int> ticks{0};
    std::atomic<int> offUi{0};
    ShellWindow main = Shell().MainWindow();
    std::thread worker(
        [&]
        {
            Shell().SetTimer(7, 10,
                             [&]
                             {
                                 if (!wxThread::IsMain())
                                     ++offUi;
                                 ++ticks;
                             });
            Shell().EnableWindow(main, false);
        });
    // This join comes before any pumping, so SetTimer and EnableWindow have to return without
    // waiting for the UI thread. Their work is done in the wait that follows.
    worker.join();
    EXPECT_TRUE(xinput::WaitUntil([&] { return ticks >= 3; }));
    EXPECT_EQ(offUi, 0);
    // No wait of its own is needed: the disabling was requested right after the timer, and by the
    // third tick the UI thread has dealt with it.
    EXPECT_FALSE(frame->IsEnabled());
    std::thread again(
        [&]
        {
            Shell().KillTimer(7);
            Shell().EnableWindow(main, true);
        });
    again.join();
    EXPECT_TRUE(xinput::WaitUntil([&] { return frame->IsEnabled(); }));
    // The kill was requested before the enabling, so once the frame is enabled again the timer has
    // been stopped too.
    EXPECT_FALSE(frame->Timers().IsRunning(7));
}

TEST_F(UiThreads, TheSearchDoesNotStopARunningDownloadTimer)
{
    std::atomic<int> downloads{0};
    // The base added to the number keeps download timers apart from the engine's own low numbers.
    // Without it, this timer 1 and the search's timer 1 would be the same.
    Shell().SetTimer(kDownloadTimerBase + 1, 10, [&] { ++downloads; });
    // The page search arms and kills the engine's timer 1.
    app.m_engineHost->Engine().SearchPages(L"x", L"", 1, 0, 0);
    EXPECT_TRUE(frame->Timers().IsRunning(static_cast<int>(kDownloadTimerBase + 1)));
    // Counting starts anew after the search, since ticks from before it would prove nothing about
    // the timer running on.
    const int before = downloads;
    EXPECT_TRUE(xinput::WaitUntil([&] { return downloads > before + 2; }));

    // One owner never takes over another's running timer.
    plat::ui::CIdTimers timers;
    // Only the addresses of these two matter: they are the owner marks passed to Start, and two
    // separate objects have different addresses.
    const char a = 0, b = 0;
    int ranA = 0, ranB = 0;
    EXPECT_TRUE(timers.Start(5, 10, [&](int) { ++ranA; }, &a));
    // The refusal is reported on stderr with the timer's number. The capture spans just this one
    // call, so the text found must come from it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(timers.Start(5, 10, [&](int) { ++ranB; }, &b));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("timer 5"), std::string::npos);
    EXPECT_TRUE(timers.Start(5, 10, [&](int) { ++ranA; }, &a)) << "its owner restarts it";
    EXPECT_TRUE(xinput::WaitUntil([&] { return ranA > 2; }));
    EXPECT_EQ(ranB, 0);
    timers.Stop(5);
    EXPECT_TRUE(timers.Start(5, 10, [&](int) { ++ranB; }, &b)) << "a stopped number is free";
    timers.Stop(5);
    Shell().KillTimer(kDownloadTimerBase + 1);
}

TEST_F(UiThreads, WorkersThatSendWithoutPauseDoNotStarveTheUiTimers)
{
    std::atomic<bool> stop{false};
    std::atomic<int> ended{0};
    std::atomic<long> sent{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w)
        workers.emplace_back(
            [&]
            {
                while (!stop)
                {
                    // An empty function still needs a full trip to the UI thread and back, so each
                    // worker has its next send ready almost as soon as the last one returns.
                    plat::ui::SendToUi([] {});
                    ++sent;
                }
                ++ended;
            });
    // The real event loop runs, as in the program, until a 10 ms timer has
    // ticked 20 times while the workers send (or a generous bound passes: a
    // starved timer never gets there).
    int ticks = 0;
    long sentWhileTicking = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   // The first tick subtracts the sends made so far and the twentieth adds the
                   // total: with 100 sends at the first and 900 at the twentieth, 800 were handled
                   // in between.
                   if (++ticks == 1)
                       sentWhileTicking = -sent;
                   if (ticks == 20)
                   {
                       sentWhileTicking += sent;
                       wxEventLoopBase::GetActive()->Exit();
                   }
               });
    timer.Start(10);
    wxTimer end;
    end.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { wxEventLoopBase::GetActive()->Exit(); });
    end.StartOnce(120000);
    // While it runs this is the active loop, so the Exit calls in both timer handlers end this
    // Run.
    wxGUIEventLoop loop;
    loop.Run();
    timer.Stop();
    end.Stop();
    const int seen = ticks;
    stop = true;
    // A worker may still be inside a send that needs the UI thread. The wait pumps until both have
    // left their loops, and only then can the joins below return.
    EXPECT_TRUE(xinput::WaitUntil([&] { return ended == 2; })); // their last sends
    for (std::thread& t : workers)
        t.join();
    EXPECT_GE(seen, 20) << "the timer ticks while workers send";
    EXPECT_GT(sentWhileTicking, 0) << "the workers' sends were handled meanwhile";
}

TEST_F(UiThreads, TheWaitWindowIsSharedByTheJobsThatHoldIt)
{
    // An import batch holds the wait window; a hand-over opens a project
    // meanwhile (it fails: the file is missing).
    Shell().SendJobState(0, 5);
    // State 0 began the batch's hold on the wait window, and state 1 further down gives it up. The
    // window has to stay until the last holder has let go, not merely until the first job ends.
    ASSERT_TRUE(CurrentWaitWindow());
    EXPECT_FALSE(frame->IsEnabled());
    // Prompts raised by the failing open are answered with OK, so no dialog waits for a user. The
    // answerer is taken out again straight after the call.
    plat::ui::SetPromptAnswerer([](const plat::ui::PromptRecord&) { return plat::ui::IDOK; });
    EXPECT_FALSE(frame->OpenProject(plat::FromFsPath(dir / "missing.fvb")));
    plat::ui::SetPromptAnswerer(nullptr);
    EXPECT_TRUE(CurrentWaitWindow()) << "the batch's wait window stays";
    EXPECT_FALSE(frame->IsEnabled()) << "the main window stays disabled";

    // The batch ends while a modal dialog is up: the main window stays
    // disabled behind it and comes back once the dialog has closed.
    bool enabledUnderModal = true;
    wxDialog dlg(frame, wxID_ANY, L"模态");
    wxTimer timer;
    // This runs inside the dialog's modal loop. The pump gives an enabling that comes too early
    // the chance to happen before the state is read. The flag starts as true, so a timer that
    // never ran would fail the test.
    timer.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   Shell().SendJobState(1, 0);
                   wxtest::Pump();
                   enabledUnderModal = frame->IsEnabled();
                   dlg.EndModal(wxID_OK);
               });
    timer.StartOnce(200);
    dlg.ShowModal();
    EXPECT_FALSE(enabledUnderModal);
    EXPECT_FALSE(CurrentWaitWindow());
    // The frame is enabled again some time after the modal loop has ended, so this check waits
    // while the one on the wait window does not.
    EXPECT_TRUE(xinput::WaitUntil([&] { return frame->IsEnabled(); }));
}

TEST_F(UiThreads, HeldWorkerMessagesWaitForTheEndOfTheScope)
{
    std::atomic<bool> ran{false};
    {
        plat::ui::CHoldWorkerMessages hold;
        // A post does not wait for its function, so the worker can be joined although the message
        // is being held.
        std::thread worker([&] { plat::ui::PostToUi([&] { ran = true; }); });
        worker.join();
        // The loop goes idle twice, where the message would run if it were not held.
        struct IdleCount : wxEvtHandler
        {
            int n = 0;
            void On(wxIdleEvent& event)
            {
                ++n;
                // Without Skip the event would stop here, and other idle handlers would not get
                // it.
                event.Skip();
            }
        } idles;
        wxTheApp->Bind(wxEVT_IDLE, &IdleCount::On, &idles);
        EXPECT_TRUE(xinput::WaitUntil([&] { return idles.n >= 2; }));
        // wx finds the entry to remove by the same event, method and handler object that were
        // given to Bind.
        wxTheApp->Unbind(wxEVT_IDLE, &IdleCount::On, &idles);
        EXPECT_FALSE(ran) << "a nested loop here must not run the worker's message";
    }
    // The hold ended with the inner scope. The message was only kept back, so it runs now instead
    // of being lost.
    EXPECT_TRUE(xinput::WaitUntil([&] { return ran.load(); }));
}

// SetUp has already installed a dispatcher, so this shuts down a working one. In between, a post
// is refused with false and its function is not kept; after the second install, posts from a
// worker are taken and run again.
TEST_F(UiThreads, ADispatcherComesBackAfterAShutdown)
{
    plat::ui::ShutdownUiDispatcher();
    EXPECT_FALSE(plat::ui::PostToUi([] {}));
    plat::ui::InstallUiDispatcher();
    std::atomic<bool> ran{false};
    std::thread worker([&] { EXPECT_TRUE(plat::ui::PostToUi([&] { ran = true; })); });
    worker.join();
    EXPECT_TRUE(xinput::WaitUntil([&] { return ran.load(); }));
}
