// CCommandThread: the program's second worker thread. This class holds its
// import batches: when the import-pending flag is set, it serves the import
// queue as one batch for the book engine, reaching the main frame only through
// the engine's shell services with sent messages (next entry number, one
// WM_ADD_ENTRY per new entry, job state and progress, which the status bar's
// gauge shows), and ends the batch by running Duvrant, which makes the pages
// of the web addresses and HTML files that the batch listed in pathtemp.txt.
//
// pathtemp.txt (program folder, UTF-8): one line per such entry, its source,
// one blank and the number of the entry it belongs to (the number the main
// frame gave the entry, so pages go to the right entry also after deletions).
// Duvrant splits each line at its last blank.
//
// Import items: a bare path (.umd, .jar, .chm, .doc) or "title-|source".
//
// Besides the batches, each cycle first reads the output of a running upload
// (every line waiting, without pause, so the upload row stays current) and
// hands it to the transfer thread's upload parser; and while a user is logged
// in and no download is queued, it asks the transfer thread to look for books
// that friends shared: at the first such cycle and then after every 133
// seconds of such cycles (time with nobody logged in or a download queued
// does not count).
//
// Thread rules: Start and Stop on the thread that owns the object (the UI
// thread); the queue, the pending flag and the runner are used under the
// application's lock for one operation at a time, never while a message is
// sent, an importer runs or Duvrant runs. RunImportBatch runs on the command
// thread (tests call it on a thread of their own).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/ConsoleRunner.h"

class CBookEngine;
class CTransferThread;
class IShellServices;

class CCommandThread
{
public:
    // The importer contract: (title list, source path, next page number) -> 1
    // when it ran to its end.
    using Importer = std::function<int(std::vector<std::wstring>&, const std::wstring&, int*)>;

    // The queue, the flag and the lock are the application object's.
    CCommandThread(CBookEngine& engine, IShellServices& shell, std::mutex& lock,
                   std::list<std::wstring>& importQueue, bool& importPending);
    ~CCommandThread();
    CCommandThread(const CCommandThread&) = delete;
    CCommandThread& operator=(const CCommandThread&) = delete;

    // Starts the polling cycle (a batch whenever the flag is set, else a
    // 100 ms pause). false when it already runs.
    bool Start();
    // Ends the cycle and waits for the thread; a running batch stops after its
    // current item (the rest stays queued) and a running Duvrant is ended. The batch's messages are sent to
    // the UI thread, so the UI thread calls Stop only once the main frame is
    // gone (sends then return at once) or while no batch runs.
    void Stop();

    // Appends items to the queue and sets the flag (any thread).
    void QueueImport(const std::list<std::wstring>& items);
    // Wakes the cycle now rather than after its pause.
    void Wake();

    // One batch, when the flag is set; false when there was none.
    bool RunImportBatch();

    // The transfer thread whose upload output this thread reads and which it
    // asks for shared books while `mayPoll` says so (a user is logged in, no
    // download queued). Any thread; null stops both. The transfer thread must
    // outlive this thread's use of it: the program stops this thread first.
    void SetTransferThread(CTransferThread* transfer, std::function<bool()> mayPoll);
    // Hands every waiting upload output line to the upload parser; false
    // when there was none.
    bool DrainUploadOutput();
    // One cycle's look at the shared books (see above).
    void PollFriendShares();
    // The clock of the poll (tests put their own in).
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    static constexpr std::chrono::seconds kFriendPollPeriod{133};

    // The importer of an ending (".umd", ".jar", ".chm", ".txt"); tests may
    // put fakes in.
    void SetImporter(const std::wstring& ending, Importer importer);
    // How Duvrant is run (tests may change it); its working folder is the
    // program folder.
    void SetDuvrant(const plat::ProcessSpec& spec) { m_duvrant = spec; }

private:
    void Loop();
    bool TakeItem(std::wstring* item);
    bool StopRequested();
    void AppendPathLine(const std::wstring& source, int number);

    CBookEngine& m_engine;
    IShellServices& m_shell;
    std::mutex& m_lock;
    std::list<std::wstring>& m_queue;
    bool& m_pending;
    std::map<std::wstring, Importer> m_importers;
    plat::ProcessSpec m_duvrant;
    plat::ConsoleRunner m_duvrantRunner;
    int m_progress = 0;

    std::mutex m_transferLock; // guards the two below
    CTransferThread* m_transfer = nullptr;
    std::function<bool()> m_mayPoll;
    Clock m_clock = [] { return std::chrono::steady_clock::now(); };
    std::chrono::steady_clock::duration m_pollIdle{0};
    std::chrono::steady_clock::time_point m_pollLast{};

    std::thread m_thread;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_woken = false;
    std::atomic<bool> m_loopEnded{false};
};
