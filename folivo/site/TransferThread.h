// CTransferThread: the worker thread that moves books between the program and
// the site. It owns the order of work on the upload and download queues: one
// upload and one download at a time, each with the console tools of
// ConsoleTransfer.h; it takes their results, retries a failed transfer (four
// times, at the back of its queue), reports each finished or given-up
// transfer to the site and to the user, then starts the next by itself. It
// also runs the start-up task and asks the site for books that friends shared.
//
// Work arrives as numbered thread messages (TM_*); wParam of a result message
// carries the number of the step it belongs to, so a late or repeated result
// of a step that is over (a second "100 %" line, the tool's own exit after a
// failure line) is dropped rather than taken for the next transfer's.
//
// Each step reports one result: an upload at its first failure line, its
// first line of 100 % or the tool's end, whichever comes first (curl's exit
// status counts: an upload or download that curl ends with an error is a
// failure even when no failure line was printed); a download when its tool has
// ended and its output has been read, or at its first failure line (the tool
// is then stopped).
//
// The reports to the main window are sent (MainMessages.h, each with a copy
// of the record that comes back with the row key): FriendShareMsg when a
// download starts for the first time, DownloadDoneMsg, UploadRowDoneMsg,
// StatusPopupMsg (the record's `message`), UploadProgressMsg (the percent).
//
// Thread rules: Start, Stop and SetDownloadPercentView on the thread that owns
// the object (the UI thread); Post and ParseUploadProgress on any thread;
// TakeUploadLine on the thread that reads the upload output (the command
// thread); the download timer's tick on the UI thread. The queues and output
// lists are the application object's, used under its lock one operation at a
// time; the lock is never held while a message is sent, a request runs, the
// thread waits or a tool starts.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "folivo/engine/MainMessages.h"
#include "folivo/engine/TransferRecord.h"
#include "folivo/site/ConsoleTransfer.h"
#include "platform/process/ConsoleRunner.h"
#include "platform/thread/MessageQueue.h"

class IShellServices;

// Thread messages of the transfer thread.
constexpr unsigned TM_DOWNLOAD_NEXT = 1001;
constexpr unsigned TM_CHECK_DOWNLOADS = 1002;
constexpr unsigned TM_STARTUP_LOGIN = 1009;
constexpr unsigned TM_DOWNLOAD_RESULT = 1011; // wParam step, lParam code (0 success)
constexpr unsigned TM_UPLOAD_RESULT = 1013;   // wParam step, lParam code (0, 1, 26, 3)
constexpr unsigned TM_UPLOAD_NEXT = 1015;
constexpr unsigned TM_RELAY_NAVIGATE = 1032; // payload: WebViewNavigateMsg

// What the transfers read of the site session, copied in one go.
struct TransferSession
{
    std::wstring site_address; // the site's own address: replies' addresses must be on its host
    std::wstring session_id;   // empty while nobody is logged in
    std::wstring vu_seq_id;
    std::wstring vu_name;
    std::wstring user_id;
    std::wstring ftpstr;
    std::wstring online_ftpstr;
    std::wstring blog_ftpstr;
    std::wstring upload_url;
    std::wstring download_url;
    std::wstring download_folder; // where downloaded books go
};

// The site requests that the transfers make (the site client's request layer
// in the program, fakes in tests). Called on the transfer thread.
class ITransferSite
{
public:
    virtual ~ITransferSite() = default;
    // Any thread: a copy of the session's values.
    virtual TransferSession Session() = 0;
    // Any thread: the folder of later downloads (the user chose another).
    virtual void SetDownloadFolder(const std::wstring& /*folder*/) {}
    // REQ_UPLOAD: announces the record's upload; the reply sets `seq_id`.
    virtual bool RequestUpload(CTransferRecord* record) = 0;
    // REQ_UPLOAD_DONE and REQ_DOWNLOAD_DONE: the site accepted the report.
    virtual bool RequestUploadDone(CTransferRecord* record) = 0;
    virtual bool RequestDownloadDone(CTransferRecord* record) = 0;
    // REQ_PENDING_DOWNLOAD with the record as made by the caller; the reply
    // fills it. False when the site could not be asked or had nothing.
    virtual bool RequestPendingDownload(CTransferRecord* record) = 0;
    // The book's cover picture after a finished upload: true when there was
    // nothing to send or the site took it.
    virtual bool UploadCoverPicture(const CTransferRecord& record) = 0;
    // The start-up task (lists, version check, advert, automatic login).
    virtual void OnlineStartup() = 0;
};

class CTransferThread
{
public:
    // The application object's queues, output lists and upload-idle flag,
    // guarded by `lock`.
    struct Shared
    {
        std::mutex& lock;
        std::deque<CTransferRecord>& uploads;
        std::deque<CTransferRecord>& downloads;
        std::list<std::wstring>& uploadOutput;
        std::list<std::wstring>& onlineOutput;
        std::list<std::wstring>& downloadOutput;
        bool& uploadIdle; // true while no upload runs; written by this thread only
    };

    // The pauses of the thread (tests shorten them).
    struct Timing
    {
        std::chrono::milliseconds afterDownload{1000}; // after a download is done or given up
        std::chrono::milliseconds reportRetry{1000};   // between reports the site refused
        std::chrono::milliseconds afterUpload{500};    // after an upload is done
        std::chrono::milliseconds onlinePause{3000};   // around the online-read package
        std::chrono::milliseconds requestRetry{200};   // between REQ_UPLOAD tries
        int requestTries = 25;                         // REQ_UPLOAD tries before the step fails
        unsigned downloadTickMs = 10;                  // the download timer
        // A download's longest run: 2 hours, a gigabyte at 150 kB/s; a tool
        // that stalls or dribbles is stopped then and the try counts as failed.
        std::chrono::milliseconds downloadMaxTime{std::chrono::hours(2)};
        // A download's largest file when the site names no size for the row:
        // 1 GiB, far above any book the site holds, so a body without end
        // cannot fill the save folder.
        // The size a row names counts only up to this as well.
        std::uint64_t downloadMaxBytes = std::uint64_t(1) << 30;
        // Free space a download leaves on the save folder's disk.
        std::uint64_t downloadReserveBytes = xfer::kDownloadReserveBytes;
        // An upload's longest run (curl's --max-time), as for downloads.
        std::chrono::milliseconds uploadMaxTime{std::chrono::hours(2)};
    };

    // The download timer's id: below the share downloads' range, apart from
    // the engine's own timers.
    static constexpr unsigned kDownloadTimerId = 0xFFF0;
    // Reports the site refused: an upload is dropped after this many, a
    // download counts as done with the refusal in its error.
    static constexpr int kMaxUploadReports = 10;

    // `appDir` is the program folder (file_temp, upload_temp, online_temp).
    CTransferThread(IShellServices& shell, ITransferSite& site, Shared shared, std::wstring appDir,
                    Timing timing);
    CTransferThread(IShellServices& shell, ITransferSite& site, Shared shared, std::wstring appDir)
        : CTransferThread(shell, site, shared, std::move(appDir), Timing())
    {
    }
    ~CTransferThread();
    CTransferThread(const CTransferThread&) = delete;
    CTransferThread& operator=(const CTransferThread&) = delete;

    // Starts the thread; false when it runs already. Messages posted before
    // the start are kept.
    bool Start();
    // Ends the thread: waits in progress end, queued messages are dropped,
    // running tools are stopped, the download timer is killed. The thread's
    // messages to the main window are sent, so the UI thread calls Stop once
    // the frame's messages have been closed. Only the first stop does
    // anything: the shell may be gone by a later one.
    void Stop();
    // The same, but a thread still inside a site request after `patience`
    // is let go to finish it alone (it ends right after): false then, and
    // the caller must keep this object alive to the end of the process.
    bool Stop(std::chrono::milliseconds patience);

    // Any thread: queues a thread message; false once stopped.
    bool Post(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0);

    // The command thread: takes the next upload output line (the online-read
    // package's first) with the list it came from (0 the book, 1 the package)
    // and its step; false when both lists are empty.
    bool TakeUploadLine(std::wstring* line, int* which, unsigned* step);
    // Reads one upload output line: shows its percent in the upload row and
    // posts the step's result at a failure (3) or at 100 % (`which`). False
    // when the line reported a failure.
    bool ParseUploadProgress(const std::wstring& line, int which, unsigned step);

    // The UI thread: how a download's percent reaches its row of the download
    // list (the row's id as text, 1 to 99). Nothing is shown without it.
    void SetDownloadPercentView(std::function<void(const std::wstring&, int)> show);
    // One tick of the download timer: reads one line of the running
    // download's output; once the step is over kills the timer and posts
    // its result. Public for the shell's timer.
    void DownloadTick(unsigned step);

    // The runner of uploads (the update download may use it between uploads).
    plat::ConsoleRunner& SharedRunner() { return m_sharedRunner; }

private:
    void Loop();
    void Handle(const plat::ThreadMessage& msg);
    void OnDownloadNext();
    void OnDownloadResult(unsigned step, int code);
    void OnUploadNext();
    void OnUploadResult(unsigned step, int code);
    void OnCheckDownloads();
    bool DownloadFile(CTransferRecord& record, unsigned step);
    bool UploadOnlineRead(CTransferRecord& record, int finished);
    bool StartUploadTool(const std::wstring& localFile, const std::wstring& address, int which);
    void FailUploadStep(int code);
    void EndUploadStep();
    void SetUploadIdle(bool idle);
    void DeleteOwnCopy(const std::wstring& path);
    bool ParseDownloadProgress();

    // One step each for queue access under the lock.
    bool CopyFront(std::deque<CTransferRecord>& queue, CTransferRecord* out);
    void ReplaceFront(std::deque<CTransferRecord>& queue, const CTransferRecord& record);
    void PopFront(std::deque<CTransferRecord>& queue);
    void PushFront(std::deque<CTransferRecord>& queue, const CTransferRecord& record);
    void PushBack(std::deque<CTransferRecord>& queue, const CTransferRecord& record);
    unsigned NextUploadStep();
    // Sends a report of `record` to the main frame (a TransferRecordMsg); the
    // row key that a new list row gets comes back into it.
    template <class Msg> void SendRecord(CTransferRecord& record);
    void Popup(CTransferRecord& record, const std::wstring& text);
    void Pause(std::chrono::milliseconds duration);
    // Why the running download must stop: 0 (it need not), 3 (past its time)
    // or kDownloadNoRoom (its file past its size, or the disk nearly full).
    int OverDownloadBounds() const;
    // A download's result code when it failed for its size or the disk's
    // room: given up at once, since another try would end the same way.
    static constexpr int kDownloadNoRoom = 4;
    static std::wstring RefusalKey(const CTransferRecord& record);
    std::wstring StagedCopyName(const std::wstring& ending);
    std::wstring NewDownloadName(const std::wstring& folder, const std::wstring& ending);

    IShellServices& m_shell;
    ITransferSite& m_site;
    Shared m_shared;
    std::wstring m_appDir;
    Timing m_timing;

    plat::MessageQueue m_queue;
    std::thread m_thread;
    CTransferRecord m_work; // the working record: a copy of a queue's front

    plat::ConsoleRunner m_sharedRunner;   // uploads
    plat::ConsoleRunner m_downloadRunner; // downloads

    // Upload steps: the current step's number and the lines' owner, under the lock.
    unsigned m_uploadStep = 1;
    int m_requestTries = 0;
    // The site's reason when it last refused to take an upload (empty when
    // it took it, or gave none): the running upload's, told if it fails.
    std::wstring m_uploadRefusal;
    // Refused reports of the running download.
    int m_downloadReports = 0;

    // The running download: this thread's flag, and what the timer found.
    bool m_downloadRunning = false;
    std::atomic<unsigned> m_downloadStep{1};
    std::atomic<bool> m_downloadOver{false};
    std::atomic<int> m_downloadResult{0};
    // The bounds of the running download's tool: its file, the most it may
    // hold and the time by which it must have ended (the timer checks them).
    std::wstring m_downloadFile;
    std::uint64_t m_downloadLimit = 0;
    std::wstring m_downloadFolder;
    // The site answered the running download with something else than 200.
    std::atomic<bool> m_downloadRefused{false};
    // Books given up for their size or the disk's room, by order id and
    // server name: the site's next offer of one starts no new try.
    std::set<std::wstring> m_refusedDownloads;
    std::chrono::steady_clock::time_point m_downloadDeadline;
    std::function<void(const std::wstring&, int)> m_showDownloadPercent;
    std::atomic<bool> m_stopped{false};
    bool m_stopDone = false; // the owner's thread only
    std::mutex m_endLock;
    std::condition_variable m_ended;
    bool m_loopEnded = false;
};

// The local time now, "%Y-%m-%d %H:%M:%S" (records and lists) or the compact
// "%Y%m%d%H%M%S" (staged file names).
std::wstring TransferTimeText(bool compact = false);
