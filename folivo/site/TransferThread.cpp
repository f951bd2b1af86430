#include "folivo/site/TransferThread.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "folivo/engine/ShellServices.h"
#include "folivo/site/ConsoleTransfer.h"
#include "folivo/site/ShareDownload.h"
#include "folivo/site/SiteClient.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/fs/PathGuard.h"

namespace fs = std::filesystem;

namespace
{

std::wstring Format(const wchar_t* format, const std::wstring& a)
{
    std::wstring text = format;
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, a);
    return text;
}

// Wide paths for the one guard (links followed).
bool IsInside(const std::wstring& path, const std::wstring& folder)
{
    return plat::IsInsideResolved(plat::ToFsPath(path), plat::ToFsPath(folder));
}

long long FileLength(const std::wstring& path)
{
    std::error_code ec;
    const auto size = fs::file_size(plat::ToFsPath(path), ec);
    return ec ? 0 : static_cast<long long>(size);
}

void DeleteFile(const std::wstring& path)
{
    if (path.empty())
        return;
    std::error_code ec;
    fs::remove(plat::ToFsPath(path), ec);
}

} // namespace

std::wstring TransferTimeText(bool compact)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, compact ? "%Y%m%d%H%M%S" : "%Y-%m-%d %H:%M:%S", &local);
    return plat::Utf8ToWide(text);
}

CTransferThread::CTransferThread(IShellServices& shell, ITransferSite& site, Shared shared,
                                 std::wstring appDir, Timing timing)
    : m_shell(shell), m_site(site), m_shared(shared), m_appDir(std::move(appDir)), m_timing(timing)
{
}

CTransferThread::~CTransferThread()
{
    Stop();
}

bool CTransferThread::Start()
{
    if (m_thread.joinable() || m_stopped)
        return false;
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void CTransferThread::Stop()
{
    Stop(std::chrono::milliseconds::max());
}

bool CTransferThread::Stop(std::chrono::milliseconds patience)
{
    // Once stopped, the shell it reported to may be gone: a second stop (the
    // destructor's) touches nothing.
    if (m_stopDone)
        return true;
    m_stopped = true;
    m_queue.Quit();
    m_shell.KillTimer(kDownloadTimerId);
    m_sharedRunner.Stop();
    m_downloadRunner.Stop();
    if (m_thread.joinable())
    {
        std::unique_lock<std::mutex> guard(m_endLock);
        const bool ended = patience == std::chrono::milliseconds::max()
                               ? (m_ended.wait(guard, [this] { return m_loopEnded; }), true)
                               : m_ended.wait_for(guard, patience, [this] { return m_loopEnded; });
        guard.unlock();
        if (!ended)
        {
            m_thread.detach();
            return false;
        }
        m_thread.join();
    }
    m_sharedRunner.Wait();
    m_downloadRunner.Wait();
    m_stopDone = true;
    return true;
}

bool CTransferThread::Post(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return m_queue.Post(message, wParam, lParam);
}

void CTransferThread::Loop()
{
    plat::ThreadMessage msg;
    while (m_queue.Wait(msg))
        Handle(msg);
    std::lock_guard<std::mutex> guard(m_endLock);
    m_loopEnded = true;
    m_ended.notify_all();
}

void CTransferThread::Handle(const plat::ThreadMessage& msg)
{
    switch (msg.message)
    {
    case TM_DOWNLOAD_NEXT:
        OnDownloadNext();
        break;
    case TM_CHECK_DOWNLOADS:
        OnCheckDownloads();
        break;
    case TM_STARTUP_LOGIN:
        m_site.OnlineStartup();
        break;
    case TM_DOWNLOAD_RESULT:
        OnDownloadResult(static_cast<unsigned>(msg.wParam), static_cast<int>(msg.lParam));
        break;
    case TM_UPLOAD_RESULT:
        OnUploadResult(static_cast<unsigned>(msg.wParam), static_cast<int>(msg.lParam));
        break;
    case TM_UPLOAD_NEXT:
        OnUploadNext();
        break;
    case TM_RELAY_NAVIGATE:
        if (WebViewNavigateMsg* navigate = msg.payload.As<WebViewNavigateMsg>())
            m_shell.SendMainMessage(*navigate);
        break;
    default:
        break;
    }
}

// ---- Queue steps ----

bool CTransferThread::CopyFront(std::deque<CTransferRecord>& queue, CTransferRecord* out)
{
    std::lock_guard<std::mutex> guard(m_shared.lock);
    if (queue.empty())
        return false;
    *out = queue.front();
    return true;
}

void CTransferThread::ReplaceFront(std::deque<CTransferRecord>& queue, const CTransferRecord& record)
{
    std::lock_guard<std::mutex> guard(m_shared.lock);
    if (!queue.empty())
        queue.pop_front();
    queue.push_front(record);
}

void CTransferThread::PopFront(std::deque<CTransferRecord>& queue)
{
    std::lock_guard<std::mutex> guard(m_shared.lock);
    if (!queue.empty())
        queue.pop_front();
}

void CTransferThread::PushFront(std::deque<CTransferRecord>& queue, const CTransferRecord& record)
{
    std::lock_guard<std::mutex> guard(m_shared.lock);
    queue.push_front(record);
}

void CTransferThread::PushBack(std::deque<CTransferRecord>& queue, const CTransferRecord& record)
{
    std::lock_guard<std::mutex> guard(m_shared.lock);
    queue.push_back(record);
}

template <class Msg> void CTransferThread::SendRecord(CTransferRecord& record)
{
    Msg msg{.record = record};
    m_shell.SendMainMessage(msg);
    record = std::move(msg.record);
}

void CTransferThread::Popup(CTransferRecord& record, const std::wstring& text)
{
    record.message = text;
    SendRecord<StatusPopupMsg>(record);
}

void CTransferThread::Pause(std::chrono::milliseconds duration)
{
    m_queue.Sleep(duration);
}

// ---- Downloads ----

void CTransferThread::OnCheckDownloads()
{
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        if (!m_shared.downloads.empty())
            return;
    }
    const TransferSession session = m_site.Session();
    CTransferRecord record;
    record.type = REQ_PENDING_DOWNLOAD;
    record.seq_id = session.vu_seq_id;
    record.user_id = session.user_id;
    record.url = session.download_url;
    if (!m_site.RequestPendingDownload(&record))
        return;
    // A book given up for its size is not tried again at every check.
    if (m_refusedDownloads.count(RefusalKey(record)))
        return;
    PushBack(m_shared.downloads, record);
    Post(TM_DOWNLOAD_NEXT);
}

void CTransferThread::OnDownloadNext()
{
    if (m_downloadRunning || !CopyFront(m_shared.downloads, &m_work))
        return;
    m_downloadReports = 0;
    const unsigned step = ++m_downloadStep;
    const bool blog = m_work.book_format == BOOK_BLOG;
    bool started = true;
    if (!blog)
        started = DownloadFile(m_work, step);
    if (m_work.retries == 0)
    {
        m_work.start_time = TransferTimeText();
        SendRecord<FriendShareMsg>(m_work);
    }
    m_work.request_body.clear();
    if (blog)
        m_work.file_size = L"Blog";
    ReplaceFront(m_shared.downloads, m_work);
    m_downloadRunning = true;
    if (blog)
        Post(TM_DOWNLOAD_RESULT, step, 0);
    else if (!started)
        Post(TM_DOWNLOAD_RESULT, step, m_downloadResult == kDownloadNoRoom ? kDownloadNoRoom : 3);
}

std::wstring CTransferThread::RefusalKey(const CTransferRecord& record)
{
    return record.order_id + L"|" + record.server_filename;
}

std::wstring CTransferThread::NewDownloadName(const std::wstring& folder, const std::wstring& ending)
{
    return xfer::NewDownloadPath(folder, ending);
}

bool CTransferThread::DownloadFile(CTransferRecord& record, unsigned step)
{
    const TransferSession session = m_site.Session();
    std::wstring folder = session.download_folder.empty() ? m_appDir : session.download_folder;
    std::error_code ec;
    fs::create_directories(plat::ToFsPath(folder), ec);
    const std::wstring address = session.ftpstr + record.server_filename;
    // The local file is ours to name (below); until then the record points
    // at nothing, so a failed step never removes a file it did not make.
    record.file_path.clear();
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        m_shared.downloadOutput.clear();
    }
    m_downloadOver = false;
    m_downloadResult = 0;
    if (!xfer::IsPlainName(record.server_filename) ||
        !xfer::IsTransferAddress(address, session.site_address))
        return false;
    record.file_path = NewDownloadName(folder, xfer::SafeEnding(xfer::FileEnding(record.server_filename)));

    if (m_stopped)
        return false;
    // A tool of an earlier step that is still ending must be gone first.
    m_downloadRunner.Stop();
    m_downloadRunner.Wait();
    plat::ConsoleHandlers handlers;
    m_downloadRefused = false;
    handlers.onLine = [this, step](plat::OutputStream, std::string&& line)
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        if (step != m_downloadStep)
            return;
        if (xfer::RefusedAnswer(line))
            m_downloadRefused = true;
        m_shared.downloadOutput.push_back(plat::ConsoleTextToWide(line));
    };
    // The row's own size, when the site gives one, bounds the file; else the
    // general bound does.
    const std::uint64_t rowSize = xfer::SizeOfRow(record.file_size);
    m_downloadLimit = xfer::DownloadLimit(rowSize, m_timing.downloadMaxBytes);
    m_downloadFile = record.file_path;
    m_downloadFolder = folder;
    // The disk must hold the book the site announces and still keep its
    // reserve; without a size, the reserve alone is checked now and while
    // the file grows.
    if (xfer::RoomBeyond(folder, m_timing.downloadReserveBytes) < (rowSize > 0 ? m_downloadLimit : 1))
    {
        m_downloadResult = kDownloadNoRoom;
        return false;
    }
    m_downloadDeadline = std::chrono::steady_clock::now() + m_timing.downloadMaxTime;
    plat::ProcessSpec spec = xfer::DownloadCommand(
        address, record.file_path, m_downloadLimit,
        std::chrono::duration_cast<std::chrono::seconds>(m_timing.downloadMaxTime).count());
    spec.workDir = plat::ToFsPath(m_appDir);
    // The timer also follows a tool that did not start: it finds it ended
    // with nothing to read and reports the failure.
    m_downloadRunner.Start(spec, std::move(handlers));
    m_shell.SetTimer(kDownloadTimerId, m_timing.downloadTickMs, [this, step] { DownloadTick(step); });
    return true;
}

void CTransferThread::SetDownloadPercentView(std::function<void(const std::wstring&, int)> show)
{
    m_showDownloadPercent = std::move(show);
}

bool CTransferThread::ParseDownloadProgress()
{
    std::wstring line;
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        if (m_shared.downloadOutput.empty())
            return false;
        line = std::move(m_shared.downloadOutput.front());
        m_shared.downloadOutput.pop_front();
    }
    const xfer::LineReading reading = xfer::ReadDownloadLine(plat::WideToUtf8(line));
    if (reading.failure)
    {
        m_downloadResult = 3;
        return true;
    }
    if (reading.percent >= 100)
        return true;
    if (reading.percent >= 1 && m_showDownloadPercent)
    {
        std::wstring row;
        {
            std::lock_guard<std::mutex> guard(m_shared.lock);
            if (m_shared.downloads.empty())
                return false;
            row = m_shared.downloads.front().list_row_id;
        }
        m_showDownloadPercent(row, reading.percent);
    }
    return false;
}

int CTransferThread::OverDownloadBounds() const
{
    if (std::chrono::steady_clock::now() >= m_downloadDeadline)
        return 3;
    // curl knows a size in advance only when the server names one; wget not
    // at all: the file itself is measured, and the disk's room with it.
    std::error_code ec;
    const auto size = fs::file_size(plat::ToFsPath(m_downloadFile), ec);
    if (!ec && size > m_downloadLimit)
        return kDownloadNoRoom;
    if (xfer::RoomBeyond(m_downloadFolder, m_timing.downloadReserveBytes) == 0)
        return kDownloadNoRoom;
    return 0;
}

void CTransferThread::DownloadTick(unsigned step)
{
    // A tick of a step that is over (the timer id is reused) does nothing.
    if (step != m_downloadStep)
        return;
    // Looked at before the lines: once the tool has ended, every line it
    // wrote is in the list.
    const bool running = m_downloadRunner.IsRunning();
    if (!m_downloadOver && ParseDownloadProgress())
        m_downloadOver = true;
    bool linesLeft = false;
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        linesLeft = !m_shared.downloadOutput.empty();
    }
    if (running && m_downloadResult == 0)
    {
        // Too long or too big: the tool goes and the try has failed.
        if (const int over = OverDownloadBounds())
        {
            m_downloadResult = over;
            m_downloadOver = true;
        }
    }
    if (!m_downloadOver && (linesLeft || running))
        return;
    if (running)
    {
        // A tool that reported a failure is stopped; one that reached 100 %
        // is given the moment it needs to close the file.
        if (m_downloadResult != 0)
            m_downloadRunner.Stop();
        return;
    }
    m_shell.KillTimer(kDownloadTimerId);
    int result = m_downloadResult;
    // curl's own verdict counts too: an HTTP error or a cut connection ends
    // it with an error without the words the lines are searched for.
    const plat::ExitStatus status = m_downloadRunner.LastStatus();
    if (result == 0 && !status.Succeeded())
        result = 3;
    if (result == 0 && m_downloadRefused)
        result = 3;
    // 63: curl's own size bound (the size the server announced) was hit.
    if (result == 3 && status.kind == plat::ExitStatus::Exited && status.code == 63)
        result = kDownloadNoRoom;
    bool queued = false;
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        queued = !m_shared.downloads.empty();
    }
    if (queued)
        Post(TM_DOWNLOAD_RESULT, step, result);
}

void CTransferThread::OnDownloadResult(unsigned step, int code)
{
    // Only the running step's first result counts.
    if (!m_downloadRunning || step != m_downloadStep || !CopyFront(m_shared.downloads, &m_work))
        return;
    const unsigned next = ++m_downloadStep;
    if (code == 0)
    {
        m_work.message.clear(); // a refusal's reason lands here
        if (m_site.RequestDownloadDone(&m_work))
        {
            m_downloadReports = 0;
            m_work.percent = 100;
            SendRecord<DownloadDoneMsg>(m_work);
            Pause(m_timing.afterDownload);
            PopFront(m_shared.downloads);
            m_downloadRunning = false;
            Post(TM_DOWNLOAD_NEXT);
        }
        else if (++m_downloadReports > kMaxUploadReports)
        {
            // A site that keeps refusing the report holds up no other book:
            // this one is there, and the user reads why the site said no.
            m_downloadReports = 0;
            m_work.percent = 100;
            m_work.error = Format(L"《%s》已下载，但网站没有收到下载完毕的报告", m_work.file_name) +
                           SiteReasonText(m_work.message);
            SendRecord<DownloadDoneMsg>(m_work);
            Pause(m_timing.afterDownload);
            PopFront(m_shared.downloads);
            m_downloadRunning = false;
            Post(TM_DOWNLOAD_NEXT);
        }
        else
        {
            // The site hears of the download until it takes the report.
            ReplaceFront(m_shared.downloads, m_work);
            Post(TM_DOWNLOAD_RESULT, next, 0);
            Pause(m_timing.reportRetry);
        }
        return;
    }
    // What a failed try left behind is no book.
    if (m_work.book_format != BOOK_BLOG)
        DeleteFile(m_work.file_path);
    if (m_work.retries > 3 || code == kDownloadNoRoom)
    {
        wchar_t text[512];
        if (code == kDownloadNoRoom)
        {
            m_refusedDownloads.insert(RefusalKey(m_work));
            std::swprintf(text, sizeof text / sizeof text[0],
                          L"《%ls》下载失败：文件超过大小限制，或保存文件夹所在的磁盘空间不足,ID:%ls",
                          m_work.file_name.c_str(), m_work.order_id.c_str());
        }
        else
            std::swprintf(text, sizeof text / sizeof text[0], L"《%ls》下载失败,%d次重试,ID:%ls,error code:%d",
                          m_work.file_name.c_str(), m_work.retries, m_work.order_id.c_str(),
                          m_work.last_code);
        m_work.error = text;
        SendRecord<DownloadDoneMsg>(m_work);
        Pause(m_timing.afterDownload);
        m_downloadRunning = false;
        if (!m_work.order_id.empty())
            m_site.RequestDownloadDone(&m_work);
        // Given up, reported or not: the queued downloads behind it go on (an
        // unreported book is offered again by the site's next check).
        PopFront(m_shared.downloads);
        Post(TM_DOWNLOAD_NEXT);
        return;
    }
    m_work.retries++;
    m_work.last_code = code;
    PopFront(m_shared.downloads);
    PushBack(m_shared.downloads, m_work);
    m_downloadRunning = false;
    Post(TM_DOWNLOAD_NEXT);
}

// ---- Uploads ----

unsigned CTransferThread::NextUploadStep()
{
    std::lock_guard<std::mutex> guard(m_shared.lock);
    m_shared.uploadOutput.clear();
    m_shared.onlineOutput.clear();
    return ++m_uploadStep;
}

bool CTransferThread::TakeUploadLine(std::wstring* line, int* which, unsigned* step)
{
    std::lock_guard<std::mutex> guard(m_shared.lock);
    const bool book = !m_shared.uploadOutput.empty();
    const bool online = !m_shared.onlineOutput.empty();
    if (!book && !online)
        return false;
    std::wstring bookLine;
    if (book)
    {
        bookLine = std::move(m_shared.uploadOutput.front());
        m_shared.uploadOutput.pop_front();
    }
    if (online)
    {
        *line = std::move(m_shared.onlineOutput.front());
        m_shared.onlineOutput.pop_front();
        *which = 1;
    }
    else
    {
        *line = std::move(bookLine);
        *which = 0;
    }
    *step = m_uploadStep;
    return true;
}

bool CTransferThread::ParseUploadProgress(const std::wstring& line, int which, unsigned step)
{
    const xfer::LineReading reading = xfer::ReadUploadLine(plat::WideToUtf8(line));
    if (reading.failure)
    {
        Post(TM_UPLOAD_RESULT, step, 3);
        return false;
    }
    if (reading.percent > 0)
        m_shell.SendMainMessage(UploadProgressMsg{.percent = reading.percent, .finished = std::nullopt});
    if (reading.percent == 100)
        Post(TM_UPLOAD_RESULT, step, which);
    return true;
}

bool CTransferThread::StartUploadTool(const std::wstring& localFile, const std::wstring& address,
                                      int which)
{
    if (m_stopped)
        return false;
    m_sharedRunner.Stop();
    m_sharedRunner.Wait();
    const unsigned step = NextUploadStep();
    plat::ConsoleHandlers handlers;
    std::list<std::wstring>& output = which ? m_shared.onlineOutput : m_shared.uploadOutput;
    handlers.onLine = [this, step, &output](plat::OutputStream, std::string&& line)
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        if (step == m_uploadStep)
            output.push_back(plat::ConsoleTextToWide(line));
    };
    // The tool's end is a result too; when a line already gave one, the
    // step is over and this one is dropped.
    handlers.onExit = [this, step, which](const plat::ExitStatus& status)
    { Post(TM_UPLOAD_RESULT, step, status.Succeeded() ? which : 3); };
    plat::ProcessSpec spec = xfer::UploadCommand(
        localFile, address,
        std::chrono::duration_cast<std::chrono::seconds>(m_timing.uploadMaxTime).count());
    spec.workDir = plat::ToFsPath(m_appDir);
    if (!m_sharedRunner.Start(spec, std::move(handlers)))
    {
        Post(TM_UPLOAD_RESULT, step, 3);
        return false;
    }
    return true;
}

void CTransferThread::FailUploadStep(int code)
{
    // The record is at the front and counts as running until its result.
    SetUploadIdle(false);
    unsigned step;
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        step = m_uploadStep;
    }
    Post(TM_UPLOAD_RESULT, step, code);
}

std::wstring CTransferThread::StagedCopyName(const std::wstring& ending)
{
    // Named by the second; a second upload staged in the same second gets a
    // number, so a queued copy is never overwritten.
    const std::wstring stem = m_appDir + L"/file_temp/" + TransferTimeText(true);
    std::wstring path = stem + ending;
    std::error_code ec;
    for (int n = 1; fs::exists(plat::ToFsPath(path), ec) && n < 10000; n++)
        path = stem + L"_" + std::to_wstring(n) + ending;
    return path;
}

void CTransferThread::OnUploadNext()
{
    if (!m_shared.uploadIdle || !CopyFront(m_shared.uploads, &m_work))
        return;
    if (m_work.online_stage == 1)
    {
        // Its online-read package failed: the book itself was sent.
        m_work.percent = 100;
        m_shell.SendMainMessage(UploadProgressMsg{.percent = 100, .finished = std::nullopt});
        Popup(m_work, L"上传在线阅读内容失败,但不影响正常使用");
        if (!m_work.online_name.empty())
        {
            DeleteFile(m_appDir + L"/online_temp/" + m_work.online_name);
            m_work.online_name.clear();
        }
        ReplaceFront(m_shared.uploads, m_work);
        FailUploadStep(1);
        return;
    }
    PopFront(m_shared.uploads);
    const TransferSession session = m_site.Session();
    if (m_work.url.empty())
        m_work.url = session.upload_url;
    const std::wstring ending = xfer::SafeEnding(xfer::FileEnding(m_work.file_path));
    if (m_work.local_file.empty())
    {
        const std::wstring now = TransferTimeText();
        long long size = 0;
        if (IsInside(m_work.file_path, m_appDir + L"/upload_temp"))
        {
            m_work.local_file = m_work.file_path;
            size = FileLength(m_work.file_path);
        }
        else
        {
            std::error_code ec;
            fs::create_directories(plat::ToFsPath(m_appDir + L"/file_temp"), ec);
            m_work.local_file = StagedCopyName(ending);
            fs::copy_file(plat::ToFsPath(m_work.file_path), plat::ToFsPath(m_work.local_file),
                          fs::copy_options::overwrite_existing, ec);
            size = ec ? 0 : FileLength(m_work.local_file);
            if (size <= 0)
            {
                DeleteFile(m_work.local_file);
                m_work.local_file.clear();
            }
        }
        if (size <= 0)
        {
            PushFront(m_shared.uploads, m_work);
            FailUploadStep(26);
            return;
        }
        m_work.file_size = std::to_wstring(size);
        m_work.start_time = now;
    }

    // Every try is a fresh request whose reply is read anew.
    m_work.type = REQ_UPLOAD;
    m_work.request_body.clear();
    m_work.parsed = 0;
    m_work.seq_id.clear();
    m_work.message.clear();
    const bool announced = m_site.RequestUpload(&m_work);
    // What the site said when it refused is told if the upload fails.
    m_uploadRefusal = announced ? std::wstring() : m_work.message;
    m_work.message.clear();
    if (!announced || !xfer::IsPlainName(m_work.seq_id))
    {
        PushFront(m_shared.uploads, m_work);
        if (++m_requestTries < m_timing.requestTries)
        {
            Pause(m_timing.requestRetry);
            Post(TM_UPLOAD_NEXT);
        }
        else
        {
            // The site does not answer: the try fails like a failed transfer.
            m_requestTries = 0;
            FailUploadStep(3);
        }
        return;
    }
    m_requestTries = 0;
    const bool blog = m_work.book_format == BOOK_BLOG;
    const std::wstring remoteEnding = blog ? L".zip" : ending;
    const std::wstring address = (blog ? session.blog_ftpstr : session.ftpstr) + m_work.seq_id + remoteEnding;
    m_work.server_filename = m_work.seq_id + remoteEnding;
    m_work.request_body.clear();
    PushFront(m_shared.uploads, m_work);
    SetUploadIdle(false);
    if (!xfer::IsTransferAddress(address, session.site_address))
    {
        FailUploadStep(3);
        return;
    }
    StartUploadTool(m_work.local_file, address, 0);
}

bool CTransferThread::UploadOnlineRead(CTransferRecord& record, int finished)
{
    if (record.online_stage != 0 && finished == 0)
        return false;
    if (!record.online_name.empty() && record.online_stage == 0)
    {
        Pause(m_timing.onlinePause);
        record.percent = 0;
        record.online_stage = 1;
        Popup(record, L"开始上传在线阅读");
        ReplaceFront(m_shared.uploads, record);
        const TransferSession session = m_site.Session();
        const std::wstring address = session.online_ftpstr + record.seq_id + L".zip";
        if (!xfer::IsPlainName(record.online_name) ||
            !xfer::IsTransferAddress(address, session.site_address))
        {
            FailUploadStep(3);
            return false;
        }
        StartUploadTool(m_appDir + L"/online_temp/" + record.online_name, address, 1);
        return false;
    }
    record.percent = 100;
    if (!record.online_name.empty())
    {
        Pause(m_timing.onlinePause);
        DeleteFile(m_appDir + L"/online_temp/" + record.online_name);
    }
    return true;
}

void CTransferThread::OnUploadResult(unsigned step, int code)
{
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        if (m_shared.uploadIdle || step != m_uploadStep || m_shared.uploads.empty())
            return;
    }
    // The step is over: its late lines and results are dropped from here on.
    NextUploadStep();
    CopyFront(m_shared.uploads, &m_work);
    if (code == 0 || code == 1)
    {
        m_work.percent = 100;
        m_work.end_time = TransferTimeText();
        if (m_work.book_format != BOOK_BLOG && !UploadOnlineRead(m_work, code))
            return;
        m_work.message.clear(); // a refusal's reason lands here
        if (m_site.RequestUploadDone(&m_work))
        {
            if (!m_site.UploadCoverPicture(m_work))
                Popup(m_work, L"上传封面图片失败,请自行到Quillnest网站设置");
            DeleteOwnCopy(m_work.local_file);
            m_work.percent = 100;
            Popup(m_work, Format(L"《%s》上传完毕", m_work.file_name));
            SendRecord<UploadRowDoneMsg>(m_work);
            Pause(m_timing.afterUpload);
            PopFront(m_shared.uploads);
            EndUploadStep();
        }
        else
        {
            m_work.retries++;
            ReplaceFront(m_shared.uploads, m_work);
            if (m_work.retries > kMaxUploadReports)
            {
                PopFront(m_shared.uploads);
                Popup(m_work, Format(L"《%s》已上传，但网站没有收到上传完毕的报告", m_work.file_name) +
                                  SiteReasonText(m_work.message));
                EndUploadStep();
                return;
            }
            Pause(m_timing.reportRetry);
            FailUploadStep(code);
        }
        return;
    }
    if (code == 26)
    {
        Popup(m_work, L"can't find the file:" + m_work.file_path);
        PopFront(m_shared.uploads);
        EndUploadStep();
        return;
    }
    if (m_work.retries > 3)
    {
        Popup(m_work, L"上传文件失败，原因：连接服务器错误.请重试或与本站联系.error code: " +
                          std::to_wstring(code) + SiteReasonText(m_uploadRefusal));
        Pause(m_timing.reportRetry);
        PopFront(m_shared.uploads);
        // The staged copy goes; a package made for the upload stays for a
        // later try from the upload list.
        if (IsInside(m_work.local_file, m_appDir + L"/file_temp"))
            DeleteFile(m_work.local_file);
        EndUploadStep();
        return;
    }
    m_work.retries++;
    PopFront(m_shared.uploads);
    PushBack(m_shared.uploads, m_work);
    EndUploadStep();
}

void CTransferThread::DeleteOwnCopy(const std::wstring& path)
{
    // Only what the uploads made themselves: a staged copy or a package.
    if (IsInside(path, m_appDir + L"/file_temp") || IsInside(path, m_appDir + L"/upload_temp"))
        DeleteFile(path);
}

void CTransferThread::SetUploadIdle(bool idle)
{
    // Only this thread writes it; others read it under the lock.
    std::lock_guard<std::mutex> guard(m_shared.lock);
    m_shared.uploadIdle = idle;
}

void CTransferThread::EndUploadStep()
{
    SetUploadIdle(true);
    Post(TM_UPLOAD_NEXT);
}
