// CCommandThread: the program's second worker thread. This class holds its
// import batches: when the import queue's pending flag is set, it serves the
// queue as one batch for the book engine, reaching the main frame only through
// the engine's shell services with sent messages (entry count and next entry
// number, one WM_ADD_ENTRY per new entry, job state and progress, which the
// status bar's gauge shows), and ends the batch by running Duvrant, which
// makes the pages of the web addresses and HTML files that the batch listed
// in pathtemp.txt. The catalogue, and with it the entry count, stays the UI
// thread's: the batch asks for the count whenever it numbers chapters.
//
// pathtemp.txt (program folder, UTF-8): one line per such entry, its source,
// one blank and the number of the entry it belongs to (the number the main
// frame gave the entry, so pages go to the right entry also after deletions).
// Duvrant splits each line at its last blank.
//
// The thread sleeps until the import queue wakes it (CImportQueue::Add) or it
// is stopped. Besides the batches, each cycle first reads the output of a
// running upload and then looks for books that friends shared (see
// TransferPoll.h): those come with no wake, so while a transfer thread is set
// the thread also wakes every kTransferTick to look.
//
// Thread rules: Start, Stop and SetTransferThread on the thread that owns the
// object (the UI thread); the queue takes the application's lock for each of
// its operations, never while a message is sent, an importer runs or Duvrant
// runs. RunImportBatch runs on the command thread (tests call it on a thread
// of their own).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "folivo/site/ImportQueue.h"
#include "folivo/site/TransferPoll.h"
#include "platform/process/ConsoleRunner.h"

class CBookEngine;
class IShellServices;

class CCommandThread
{
public:
    // The importer contract: (title list, source path, next page number) -> 1
    // when it ran to its end. An importer writes its pages as
    // current_data/<number>.htm, taking each number from the next page number
    // and increasing it, and appends one title per page, whose entry the
    // batch adds; what cannot be imported is told with a message and gives
    // no page.
    using Importer = std::function<int(std::vector<std::wstring>&, const std::wstring&, int*)>;

    // The queue is the application object's; the thread is its waker while
    // the object lives.
    CCommandThread(CBookEngine& engine, IShellServices& shell, CImportQueue& imports);
    ~CCommandThread();
    CCommandThread(const CCommandThread&) = delete;
    CCommandThread& operator=(const CCommandThread&) = delete;

    // Starts the cycle (a batch whenever the flag is set, then a sleep until
    // woken). false when it already runs.
    bool Start();
    // Ends the cycle and waits for the thread; a running batch stops after its
    // current item (the rest stays queued) and a running Duvrant is ended. The
    // batch's messages are sent to the UI thread, so the UI thread calls Stop
    // only once the main frame is gone (sends then return at once) or while no
    // batch runs.
    void Stop();

    // One batch, when the flag is set; false when there was none.
    bool RunImportBatch();

    // The transfer thread whose upload output the cycle reads and which it
    // asks for friends' shares (see CTransferPoll::SetTransferThread); null
    // for none. While one is set the cycle also runs every kTransferTick.
    void SetTransferThread(CTransferThread* transfer, std::function<bool()> mayPoll);
    static constexpr std::chrono::milliseconds kTransferTick{100};
    // The cycle's share of the transfers (tests put their clock in).
    CTransferPoll& Transfers() { return m_transfers; }

    // The importer of an ending (".umd", ".jar", ".chm", ".txt", ".doc");
    // tests may put fakes in.
    void SetImporter(const std::wstring& ending, Importer importer);
    // How Duvrant is run (tests may change it); its working folder is the
    // program folder.
    void SetDuvrant(const plat::ProcessSpec& spec) { m_duvrant = spec; }

private:
    // What one batch has done so far.
    struct Batch
    {
        int next = 0;  // the page number the next importer starts at
        int added = 0; // entries added
        bool anyPathLine = false;     // pathtemp.txt has a line
        std::vector<int> pathEntries; // entries whose pages Duvrant makes
        std::set<int> made;           // of those, the ones Duvrant made
        bool wordCancelled = false;   // the Word question was answered Cancel
        // The wait window's 取消: no further item is taken, a running Duvrant
        // is ended, and the entries whose pages were not made leave the
        // catalogue again.
        bool cancelled = false;
        int dropped = 0; // items and entries a cancel dropped
    };

    void Loop();
    void Wake();
    bool StopRequested();
    // The catalogue's entry count, asked of the main frame.
    int EntryCount();
    // One entry "title-|source" through the main frame; its number, or 0.
    int AddEntry(const std::wstring& text);

    // The batch's steps, in order.
    void BeginBatch(Batch& batch);
    // Takes the queue's items one by one until it is empty, the batch is
    // cancelled or the thread is stopped.
    void ImportItems(Batch& batch);
    // A Word document's question to the main frame; false when it was cancelled.
    bool WordMayGoOn(Batch& batch);
    void RunImporter(const Importer& importer, const std::wstring& item, Batch& batch);
    void ListForDuvrant(const std::wstring& item, Batch& batch);
    void RunDuvrant(Batch& batch);
    void TakeBackCancelled(Batch& batch);
    void EndBatch(const Batch& batch);

    void AppendPathLine(const std::wstring& source, int number);

    CBookEngine& m_engine;
    IShellServices& m_shell;
    CImportQueue& m_imports;
    std::map<std::wstring, Importer> m_importers;
    plat::ProcessSpec m_duvrant;
    plat::ConsoleRunner m_duvrantRunner;
    int m_progress = 0;
    CTransferPoll m_transfers{[this] { return StopRequested(); }};

    std::thread m_thread;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_woken = false;
    std::atomic<bool> m_loopEnded{false};
};
