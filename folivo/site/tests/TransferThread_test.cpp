// The transfer thread with the real curl against a loopback server: downloads
// and uploads end to end, retries at the back of the queue, giving up after
// four retries, the next transfer starting by itself, the online-read package
// as a second step, staging, and one result per step.
#include "folivo/site/TransferThread.h"

#include <gtest/gtest.h>

#include <map>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "folivo/engine/tests/FakeServices.h"
#include "folivo/site/ConsoleTransfer.h"
#include "folivo/engine/AppState.h"
#include "folivo/site/TransferThreadSite.h"
#include "folivo/site/tests/TransferServer.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const fs::path& path, const std::string& data)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

// The main window as the transfer thread sees it: sent messages are kept
// (with a copy of their record), and timers tick on a "UI" thread of their own.
class XferShell : public enginetest::FakeShell
{
public:
    struct Sent
    {
        unsigned msg;
        CTransferRecord record;
    };

    XferShell()
    {
        m_ui = std::thread(
            [this]
            {
                while (!m_quit)
                {
                    std::map<unsigned, std::function<void()>> ticks;
                    {
                        std::lock_guard<std::mutex> guard(m_mutex);
                        ticks = m_timers;
                    }
                    for (auto& [id, tick] : ticks)
                    {
                        bool live;
                        {
                            std::lock_guard<std::mutex> guard(m_mutex);
                            live = m_timers.count(id) != 0;
                        }
                        if (live)
                            tick();
                    }
                    std::this_thread::sleep_for(5ms);
                }
            });
    }
    ~XferShell() override { Quit(); }
    void Quit()
    {
        m_quit = true;
        if (m_ui.joinable())
            m_ui.join();
    }

    intptr_t SendMainMessage(plat::MessageRef msg) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        Sent sent{msg.Id(), {}};
        if (const CTransferRecord* record = RecordOf(msg))
            sent.record = *record;
        m_sent.push_back(sent);
        return 0;
    }
    void SetTimer(unsigned id, unsigned, std::function<void()> tick) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_timers[id] = std::move(tick);
    }
    void KillTimer(unsigned id) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_timers.erase(id);
    }

    std::vector<Sent> SentOf(unsigned msg)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<Sent> out;
        for (const Sent& s : m_sent)
            if (s.msg == msg)
                out.push_back(s);
        return out;
    }
    std::vector<std::wstring> Popups()
    {
        std::vector<std::wstring> out;
        for (const Sent& s : SentOf(WM_SHOW_STATUS_POPUP))
            out.push_back(s.record.message);
        return out;
    }

private:
    static const CTransferRecord* RecordOf(plat::MessageRef msg)
    {
        if (auto* m = msg.As<FriendShareMsg>())
            return &m->record;
        if (auto* m = msg.As<DownloadDoneMsg>())
            return &m->record;
        if (auto* m = msg.As<UploadRowDoneMsg>())
            return &m->record;
        if (auto* m = msg.As<StatusPopupMsg>())
            return &m->record;
        return nullptr;
    }

    std::mutex m_mutex;
    std::vector<Sent> m_sent;
    std::map<unsigned, std::function<void()>> m_timers;
    std::atomic<bool> m_quit{false};
    std::thread m_ui;
};

class FakeSite : public ITransferSite
{
public:
    std::mutex mutex;
    TransferSession session;
    std::deque<CTransferRecord> pending; // what the site offers, one per check
    int uploadRequests = 0, refuseUploadRequests = 0;
    int uploadDone = 0, refuseUploadDone = 0;
    int downloadDone = 0, covers = 0;
    std::vector<CTransferRecord> downloadReports;
    int nextSeq = 700;
    std::map<std::wstring, int> seqs;

    TransferSession Session() override
    {
        std::lock_guard<std::mutex> guard(mutex);
        return session;
    }
    bool RequestUpload(CTransferRecord* record) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        uploadRequests++;
        if (refuseUploadRequests > 0)
        {
            refuseUploadRequests--;
            return false;
        }
        // A book keeps its id on the site across its tries.
        auto it = seqs.find(record->file_name);
        if (it == seqs.end())
            it = seqs.emplace(record->file_name, nextSeq++).first;
        record->seq_id = std::to_wstring(it->second);
        return true;
    }
    bool RequestUploadDone(CTransferRecord*) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        uploadDone++;
        if (refuseUploadDone > 0)
        {
            refuseUploadDone--;
            return false;
        }
        return true;
    }
    bool RequestDownloadDone(CTransferRecord* record) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        downloadDone++;
        downloadReports.push_back(*record);
        return true;
    }
    bool RequestPendingDownload(CTransferRecord* record) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (pending.empty())
            return false;
        const CTransferRecord offered = pending.front();
        pending.pop_front();
        record->server_filename = offered.server_filename;
        record->file_name = offered.file_name;
        record->order_id = offered.order_id;
        record->book_format = offered.book_format;
        record->file_size = offered.file_size;
        return true;
    }
    bool UploadCoverPicture(const CTransferRecord&) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        covers++;
        return true;
    }
    void OnlineStartup() override {}
};

struct TransferFixture : testing::Test
{
    fs::path dir;
    xfertest::TransferServer server;
    XferShell shell;
    FakeSite site;
    std::mutex lock;
    std::deque<CTransferRecord> uploads, downloads;
    std::list<std::wstring> uploadOutput, onlineOutput, downloadOutput;
    bool uploadIdle = true;
    std::unique_ptr<CTransferThread> thread;
    std::vector<int> percents;
    std::mutex percentLock;

    TransferFixture()
    {
        dir = testfolder::FreshTestDir();
        fs::create_directories(dir / "app");
        site.session.site_address = plat::Utf8ToWide(server.Base());
        site.session.session_id = L"S1";
        site.session.ftpstr = plat::Utf8ToWide(server.Base() + "/files/");
        site.session.online_ftpstr = plat::Utf8ToWide(server.Base() + "/online/");
        site.session.blog_ftpstr = plat::Utf8ToWide(server.Base() + "/blog/");
        site.session.download_folder = plat::FromFsPath(dir / "books");
        MakeThread(ShortTiming());
    }
    static CTransferThread::Timing ShortTiming()
    {
        CTransferThread::Timing timing;
        timing.afterDownload = timing.reportRetry = timing.afterUpload = timing.onlinePause = 10ms;
        timing.requestRetry = 5ms;
        timing.requestTries = 4;
        return timing;
    }
    void MakeThread(const CTransferThread::Timing& timing)
    {
        if (thread)
            thread->Stop();
        thread = std::make_unique<CTransferThread>(
            shell, site,
            CTransferThread::Shared{lock, uploads, downloads, uploadOutput, onlineOutput,
                                    downloadOutput, uploadIdle},
            plat::FromFsPath(dir / "app"), timing);
        thread->SetDownloadPercentView(
            [this](const std::wstring&, int percent)
            {
                std::lock_guard<std::mutex> guard(percentLock);
                percents.push_back(percent);
            });
        thread->Start();
    }
    ~TransferFixture() override
    {
        thread->Stop();
        shell.Quit();
        fs::remove_all(dir);
    }

    // Waits until `done` holds (or 30 s pass).
    template <class F>
    bool WaitFor(F done)
    {
        for (int i = 0; i < 3000; i++)
        {
            if (done())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return done();
    }
    size_t Size(const std::deque<CTransferRecord>& queue)
    {
        std::lock_guard<std::mutex> guard(lock);
        return queue.size();
    }
    // No upload queued or running. The thread writes the flag after its last
    // queue step, so the flag is read under the same lock after it.
    bool Idle()
    {
        std::lock_guard<std::mutex> guard(lock);
        return uploads.empty() && uploadIdle;
    }
    void Queue(std::deque<CTransferRecord>& queue, const CTransferRecord& record)
    {
        std::lock_guard<std::mutex> guard(lock);
        queue.push_back(record);
    }
    // What the command thread does with the upload output.
    std::thread Reader(std::atomic<bool>& stop)
    {
        return std::thread(
            [this, &stop]
            {
                while (!stop)
                {
                    std::wstring line;
                    int which = 0;
                    unsigned step = 0;
                    if (thread->TakeUploadLine(&line, &which, &step))
                        thread->ParseUploadProgress(line, which, step);
                    else
                        std::this_thread::sleep_for(2ms);
                }
            });
    }
};

// The site's reply around the elements of its result.
std::string SiteResults(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><folivo_root><folivo_result>" + inner +
           "</folivo_result></folivo_root>";
}

// Polls `done` for up to 30 s; its last answer.
template <typename Done> bool WaitUntil(Done done)
{
    for (int i = 0; i < 3000 && !done(); i++)
        std::this_thread::sleep_for(10ms);
    return done();
}

CTransferRecord Offer(const std::wstring& server, const std::wstring& name, const std::wstring& order)
{
    CTransferRecord r;
    r.server_filename = server;
    r.file_name = name;
    r.order_id = order;
    return r;
}

} // namespace

TEST_F(TransferFixture, DownloadsOneAfterTheOtherIntoGeneratedNames)
{
    std::string big(200000, 'b');
    server.Set("/files/11.pdf", {200, big, 0, 10, 250});
    server.Set("/files/12.txt", {200, "second book", 0, 1, 0});
    site.pending = {Offer(L"11.pdf", L"一", L"o1"), Offer(L"12.txt", L"二", L"o2")};
    thread->Post(TM_CHECK_DOWNLOADS);
    ASSERT_TRUE(WaitFor([&] { return shell.SentOf(WM_FRIEND_SHARE).size() == 1; }));
    // A check while a download is queued asks the site nothing.
    thread->Post(TM_CHECK_DOWNLOADS);
    ASSERT_TRUE(WaitFor([&] { return shell.SentOf(WM_DOWNLOAD_DONE).size() == 1; }));
    EXPECT_EQ(site.pending.size(), 1u);
    thread->Post(TM_CHECK_DOWNLOADS);
    ASSERT_TRUE(WaitFor([&] { return shell.SentOf(WM_DOWNLOAD_DONE).size() == 2 && Size(downloads) == 0; }));

    const auto done = shell.SentOf(WM_DOWNLOAD_DONE);
    EXPECT_EQ(done[0].record.file_name, L"一");
    EXPECT_EQ(done[1].record.file_name, L"二");
    for (const auto& d : done)
    {
        EXPECT_EQ(d.record.percent, 100);
        EXPECT_TRUE(d.record.error.empty());
        EXPECT_EQ(plat::ToFsPath(d.record.file_path).parent_path(), dir / "books");
        EXPECT_FALSE(d.record.start_time.empty());
    }
    EXPECT_EQ(ReadAll(plat::ToFsPath(done[0].record.file_path)), big);
    EXPECT_EQ(ReadAll(plat::ToFsPath(done[1].record.file_path)), "second book");
    EXPECT_EQ(fs::path(plat::ToFsPath(done[1].record.file_path)).extension(), ".txt");
    EXPECT_EQ(site.downloadDone, 2);
    EXPECT_EQ(Size(downloads), 0u);
    std::lock_guard<std::mutex> guard(percentLock);
    EXPECT_FALSE(percents.empty()) << "the slow book showed no progress";
    for (int p : percents)
        EXPECT_TRUE(p >= 1 && p <= 99) << p;
}

TEST_F(TransferFixture, FailingDownloadIsRetriedFourTimesThenTheNextStarts)
{
    server.Set("/files/2.pdf", {200, "good", 0, 1, 0});
    Queue(downloads, Offer(L"1.pdf", L"坏", L"o9")); // the server answers 404
    Queue(downloads, Offer(L"2.pdf", L"好", L"o10"));
    thread->Post(TM_DOWNLOAD_NEXT);
    ASSERT_TRUE(WaitFor([&] { return shell.SentOf(WM_DOWNLOAD_DONE).size() == 2 && Size(downloads) == 0; }));
    const auto done = shell.SentOf(WM_DOWNLOAD_DONE);
    // The good book went on while the bad one waited at the back.
    EXPECT_EQ(done[0].record.file_name, L"好");
    EXPECT_EQ(done[1].record.file_name, L"坏");
    EXPECT_EQ(done[1].record.error, L"《坏》下载失败,4次重试,ID:o9,error code:3");
    EXPECT_EQ(server.Requests("GET").size(), 6u); // five tries and one success
    EXPECT_EQ(site.downloadDone, 2);              // the given-up one is reported too
    EXPECT_EQ(Size(downloads), 0u);
    // A failed try leaves no file behind.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir / "books"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

// A download is bounded by the size its row names (else a general size) and
// by a time for the whole run: a body too big or a site that dribbles fails
// the try, and the queue goes on.
TEST_F(TransferFixture, DownloadsAreBoundedInSizeAndTime)
{
    CTransferThread::Timing timing = ShortTiming();
    timing.downloadMaxTime = 3s;
    timing.downloadMaxBytes = 4000;
    MakeThread(timing);
    server.Set("/files/1.pdf", {200, std::string(5000, 'a'), 0, 1, 0});     // over its row's size
    server.Set("/files/2.pdf", {200, std::string(5000, 'b'), 0, 1, 0});     // over the general size
    server.Set("/files/3.pdf", {200, std::string(3000, 'c'), 0, 20, 500}); // 10 s in pieces
    server.Set("/files/4.pdf", {200, std::string(3000, 'd'), 0, 1, 0});     // within both
    CTransferRecord sized = Offer(L"1.pdf", L"大", L"o1");
    sized.file_size = L"100";
    CTransferRecord fits = Offer(L"4.pdf", L"好", L"o4");
    fits.file_size = L"3000";
    for (const CTransferRecord& r : {sized, Offer(L"2.pdf", L"无尺寸", L"o2"),
                                     Offer(L"3.pdf", L"慢", L"o3"), fits})
        Queue(downloads, r);
    thread->Post(TM_DOWNLOAD_NEXT);
    ASSERT_TRUE(WaitFor([&] { return shell.SentOf(WM_DOWNLOAD_DONE).size() == 4 && Size(downloads) == 0; }));
    std::map<std::wstring, CTransferRecord> done;
    for (const auto& d : shell.SentOf(WM_DOWNLOAD_DONE))
        done[d.record.file_name] = d.record;
    for (const wchar_t* name : {L"大", L"无尺寸", L"慢"})
        EXPECT_FALSE(done[name].error.empty()) << plat::WideToUtf8(name);
    EXPECT_TRUE(done[L"好"].error.empty());
    EXPECT_EQ(ReadAll(plat::ToFsPath(done[L"好"].file_path)), std::string(3000, 'd'));
    // Only the good book is left in the folder.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir / "books"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

// The site's own word on a book's size counts only up to the general bound,
// and a full disk is never filled: a try that failed for its size is not
// repeated, neither at once nor when the site offers the book again. A
// redirect's or any other answer's body is no book.
TEST_F(TransferFixture, OversizedRefusedAndRedirectedDownloadsAreNoBooks)
{
    CTransferThread::Timing timing = ShortTiming();
    timing.downloadMaxBytes = 4000;
    MakeThread(timing);
    // Far more than the bound, announced as far more still.
    server.Set("/files/1.pdf", {200, std::string(40000, 'a'), 0, 10, 20});
    server.Set("/files/2.pdf", {302, "<a href=/elsewhere>moved</a>"});
    server.Set("/files/3.pdf", {200, "good"});
    auto done = [&](size_t n)
    { return WaitFor([&] { return shell.SentOf(WM_DOWNLOAD_DONE).size() == n && Size(downloads) == 0; }); };
    auto gets = [&](const std::string& target)
    {
        size_t n = 0;
        for (const auto& r : server.Requests("GET"))
            n += r.Target() == target;
        return n;
    };
    CTransferRecord huge = Offer(L"1.pdf", L"巨", L"o1");
    huge.file_size = L"99999999999";
    site.pending = {huge};
    thread->Post(TM_CHECK_DOWNLOADS);
    ASSERT_TRUE(done(1));
    EXPECT_NE(shell.SentOf(WM_DOWNLOAD_DONE)[0].record.error.find(L"大小限制"), std::wstring::npos);
    EXPECT_EQ(gets("/files/1.pdf"), 1u) << "a size failure is not tried again";
    // Offered again by the site's next check: no new try. The good book
    // after it shows the checks went past it.
    site.pending = {huge};
    thread->Post(TM_CHECK_DOWNLOADS);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            std::lock_guard<std::mutex> guard(site.mutex);
            return site.pending.empty();
        }));
    {
        std::lock_guard<std::mutex> guard(site.mutex);
        site.pending = {Offer(L"3.pdf", L"好", L"o3")};
    }
    thread->Post(TM_CHECK_DOWNLOADS);
    ASSERT_TRUE(done(2));
    EXPECT_EQ(gets("/files/1.pdf"), 1u);

    // A redirect's body is not kept as the book.
    Queue(downloads, Offer(L"2.pdf", L"跳", L"o2"));
    thread->Post(TM_DOWNLOAD_NEXT);
    ASSERT_TRUE(done(3));
    EXPECT_FALSE(shell.SentOf(WM_DOWNLOAD_DONE)[2].record.error.empty());

    // A disk without room beyond the reserve is not written to at all.
    timing.downloadReserveBytes = std::uint64_t(1) << 62;
    MakeThread(timing);
    Queue(downloads, Offer(L"3.pdf", L"满", L"o4"));
    thread->Post(TM_DOWNLOAD_NEXT);
    ASSERT_TRUE(done(4));
    EXPECT_NE(shell.SentOf(WM_DOWNLOAD_DONE)[3].record.error.find(L"磁盘空间不足"), std::wstring::npos);
    EXPECT_EQ(gets("/files/3.pdf"), 1u);

    // Only the good book is left in the folder.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir / "books"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST(ConsoleTransferBounds, RowSizes)
{
    EXPECT_EQ(xfer::SizeOfRow(L"12345"), 12345u);
    for (const wchar_t* none : {L"", L"Blog", L"-5", L"12 kB", L"99999999999999999999"})
        EXPECT_EQ(xfer::SizeOfRow(none), 0u) << plat::WideToUtf8(none);
}

TEST_F(TransferFixture, HostileServerNamesAndBlogs)
{
    // It comes with a path of the user's (as a list row may): a failed
    // step must not take that file for its own.
    WriteAll(dir / "mine.pdf", "the user's");
    CTransferRecord hostile = Offer(L"../../app/evil", L"坏", L"");
    hostile.file_path = plat::FromFsPath(dir / "mine.pdf");
    Queue(downloads, hostile);
    CTransferRecord blog = Offer(L"", L"博客", L"o3");
    blog.book_format = 1;
    Queue(downloads, blog);
    thread->Post(TM_DOWNLOAD_NEXT);
    ASSERT_TRUE(WaitFor([&] { return shell.SentOf(WM_DOWNLOAD_DONE).size() == 2 && Size(downloads) == 0; }));
    const auto done = shell.SentOf(WM_DOWNLOAD_DONE);
    EXPECT_EQ(done[0].record.file_name, L"博客");
    EXPECT_EQ(done[0].record.file_size, L"Blog");
    EXPECT_EQ(done[1].record.file_name, L"坏");
    EXPECT_FALSE(done[1].record.error.empty());
    EXPECT_TRUE(server.Requests().empty()) << "no tool ran for either";
    EXPECT_FALSE(fs::exists(dir / "evil"));
    EXPECT_EQ(ReadAll(dir / "mine.pdf"), "the user's");
}

TEST_F(TransferFixture, UploadStagedSentReportedAndNextStarts)
{
    WriteAll(dir / "books.d" / "a.txt", "first book");
    WriteAll(dir / "app" / "upload_temp" / "p.zip", "package");
    server.Set("/files/700.txt", {200, ""});
    server.Set("/files/701.zip", {200, ""});
    CTransferRecord first;
    first.file_name = L"A";
    first.file_path = plat::FromFsPath(dir / "books.d" / "a.txt");
    CTransferRecord second;
    second.file_name = L"B";
    second.file_path = plat::FromFsPath(dir / "app" / "upload_temp" / "p.zip");
    Queue(uploads, first);
    Queue(uploads, second);
    std::atomic<bool> stop{false};
    std::thread reader = Reader(stop);
    thread->Post(TM_UPLOAD_NEXT);
    thread->Post(TM_UPLOAD_NEXT); // while one runs: nothing more
    const bool finished = WaitFor([&] { return shell.SentOf(WM_UPLOAD_ROW_DONE).size() == 2 && Idle(); });
    stop = true;
    reader.join();
    ASSERT_TRUE(finished);

    const auto puts = server.Requests("PUT");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].Target(), "/files/700.txt");
    EXPECT_EQ(puts[0].body, "first book");
    EXPECT_EQ(puts[1].Target(), "/files/701.zip");
    EXPECT_EQ(puts[1].body, "package");
    const auto done = shell.SentOf(WM_UPLOAD_ROW_DONE);
    EXPECT_EQ(done[0].record.server_filename, L"700.txt");
    EXPECT_EQ(done[0].record.file_size, L"10");
    EXPECT_EQ(plat::ToFsPath(done[0].record.local_file).parent_path(), dir / "app" / "file_temp");
    EXPECT_EQ(done[1].record.local_file, second.file_path) << "a package is sent in place";
    // Both reports once each, though the 100 % line and curl's end both
    // gave a result.
    EXPECT_EQ(site.uploadDone, 2);
    EXPECT_EQ(site.covers, 2);
    EXPECT_TRUE(fs::is_empty(dir / "app" / "file_temp"));
    EXPECT_FALSE(fs::exists(dir / "app" / "upload_temp" / "p.zip"));
    EXPECT_TRUE(fs::exists(dir / "books.d" / "a.txt")) << "the user's own file stays";
    const auto popups = shell.Popups();
    EXPECT_NE(std::find(popups.begin(), popups.end(), L"《A》上传完毕"), popups.end());
}

TEST_F(TransferFixture, UploadRetriesAndOnlinePackage)
{
    WriteAll(dir / "a.pdf", "book");
    WriteAll(dir / "app" / "online_temp" / "r.zip", "online");
    server.Set("/files/700.pdf", {200, "", 2, 1, 0}); // two failures, then taken
    server.Set("/online/700.zip", {200, ""});
    site.refuseUploadRequests = 2; // the site is busy at first
    site.refuseUploadDone = 1;
    CTransferRecord record;
    record.file_name = L"A";
    record.file_path = plat::FromFsPath(dir / "a.pdf");
    record.online_name = L"r.zip";
    Queue(uploads, record);
    thread->Post(TM_UPLOAD_NEXT);
    ASSERT_TRUE(WaitFor([&] { return shell.SentOf(WM_UPLOAD_ROW_DONE).size() == 1; }));
    const auto puts = server.Requests("PUT");
    ASSERT_EQ(puts.size(), 4u);
    EXPECT_EQ(puts[2].Target(), "/files/700.pdf"); // retried tries ask for no new id...
    EXPECT_EQ(puts[3].Target(), "/online/700.zip");
    EXPECT_EQ(puts[3].body, "online");
    const auto done = shell.SentOf(WM_UPLOAD_ROW_DONE)[0].record;
    EXPECT_EQ(done.retries, 3); // two failed tries and one refused report
    EXPECT_EQ(done.online_stage, 1);
    EXPECT_FALSE(fs::exists(dir / "app" / "online_temp" / "r.zip"));
    const auto popups = shell.Popups();
    EXPECT_NE(std::find(popups.begin(), popups.end(), L"开始上传在线阅读"), popups.end());
    EXPECT_EQ(site.uploadDone, 2);
}

TEST_F(TransferFixture, FailedOnlinePackageStillCompletesTheBook)
{
    WriteAll(dir / "a.pdf", "book");
    WriteAll(dir / "app" / "online_temp" / "r.zip", "online");
    server.Set("/files/700.pdf", {200, ""});
    // No route for the package: every try fails.
    CTransferRecord record;
    record.file_name = L"A";
    record.file_path = plat::FromFsPath(dir / "a.pdf");
    record.online_name = L"r.zip";
    Queue(uploads, record);
    thread->Post(TM_UPLOAD_NEXT);
    ASSERT_TRUE(WaitFor([&] { return shell.SentOf(WM_UPLOAD_ROW_DONE).size() == 1; }));
    const auto popups = shell.Popups();
    EXPECT_NE(std::find(popups.begin(), popups.end(), L"上传在线阅读内容失败,但不影响正常使用"),
              popups.end());
    EXPECT_EQ(server.Requests("PUT").size(), 2u);
    EXPECT_FALSE(fs::exists(dir / "app" / "online_temp" / "r.zip"));
}

TEST_F(TransferFixture, MissingFileAndHopelessUpload)
{
    WriteAll(dir / "b.pdf", "never taken");
    server.Set("/files/700.pdf", {403, ""});
    CTransferRecord gone;
    gone.file_name = L"G";
    gone.file_path = plat::FromFsPath(dir / "gone.pdf");
    CTransferRecord refused;
    refused.file_name = L"R";
    refused.file_path = plat::FromFsPath(dir / "b.pdf");
    Queue(uploads, gone);
    Queue(uploads, refused);
    thread->Post(TM_UPLOAD_NEXT);
    // The queue is empty as soon as the last record is taken, before its
    // tries are over: wait for both reports as well.
    ASSERT_TRUE(WaitFor([&] { return shell.Popups().size() >= 2 && Idle(); }));
    const auto popups = shell.Popups();
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0], L"can't find the file:" + gone.file_path);
    EXPECT_EQ(popups[1], L"上传文件失败，原因：连接服务器错误.请重试或与本站联系.error code: 3");
    EXPECT_EQ(server.Requests("PUT").size(), 5u);
    EXPECT_TRUE(shell.SentOf(WM_UPLOAD_ROW_DONE).empty());
    EXPECT_TRUE(fs::is_empty(dir / "app" / "file_temp")) << "the given-up copy is removed";
}

TEST_F(TransferFixture, TargetOffTheSiteHostIsNeverContacted)
{
    WriteAll(dir / "a.pdf", "book");
    site.session.ftpstr = L"http://other.invalid/files/";
    CTransferRecord record;
    record.file_name = L"A";
    record.file_path = plat::FromFsPath(dir / "a.pdf");
    Queue(uploads, record);
    thread->Post(TM_UPLOAD_NEXT);
    // The queue is empty and the thread idle for a moment before its first
    // request too: wait for the requests, read under the site's lock.
    auto requests = [&]
    {
        std::lock_guard<std::mutex> guard(site.mutex);
        return site.uploadRequests;
    };
    ASSERT_TRUE(WaitFor([&] { return requests() >= 5 && Idle(); }));
    EXPECT_EQ(requests(), 5);
    EXPECT_TRUE(shell.SentOf(WM_UPLOAD_ROW_DONE).empty());
}

// The same thread over the real site requests: the site's replies name the
// book to fetch and the id to send under, the reports reach the site, and the
// cover follows with the session's cookie.
TEST(TransferThreadSite, UploadAndDownloadThroughTheSiteRequests)
{
    xfertest::TransferServer server;
    server.Set("/down.jsp", {200, SiteResults("<success>1</success><server_file_name>9.txt</server_file_name>"
                                          "<file_name>书</file_name><order_id>o1</order_id>")});
    server.Set("/up.jsp", {200, SiteResults("<success>1</success><seq_id>55</seq_id>")});
    server.Set("/files/9.txt", {200, "downloaded"});
    server.Set("/files/55.txt", {200, ""});
    server.Set("/cover", {200, ""});

    const fs::path dir = testfolder::FreshTestDir();
    WriteAll(dir / "app" / "file_temp" / ".keep", "");
    WriteAll(dir / "mine.txt", "my own book");
    WriteAll(dir / "cover.jpg", "jpeg");
    const std::wstring base = plat::Utf8ToWide(server.Base());
    CAppState app;
    folivo::SiteSession session;
    session.session_id = L"SID";
    session.download_url = base + L"/down.jsp";
    session.upload_url = base + L"/up.jsp";
    session.cover_url = base + L"/cover";
    session.ftpstr = base + L"/files/";
    std::mutex lock;
    CSiteTransferSite::Hooks hooks;
    hooks.coverPath = [&dir] { return plat::FromFsPath(dir / "cover.jpg"); };
    CSiteTransferSite site(app, session, lock, base, plat::FromFsPath(dir / "books"), hooks);

    XferShell shell;
    std::deque<CTransferRecord> uploads, downloads;
    std::list<std::wstring> uploadOutput, onlineOutput, downloadOutput;
    bool uploadIdle = true;
    CTransferThread::Timing timing;
    timing.afterDownload = timing.reportRetry = timing.afterUpload = timing.onlinePause = 10ms;
    CTransferThread thread(shell, site,
                           CTransferThread::Shared{lock, uploads, downloads, uploadOutput, onlineOutput,
                                                   downloadOutput, uploadIdle},
                           plat::FromFsPath(dir / "app"), timing);
    thread.Start();

    // The user chose another save folder since the thread started.
    site.SetDownloadFolder(plat::FromFsPath(dir / "新书"));
    thread.Post(TM_CHECK_DOWNLOADS);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return shell.SentOf(WM_DOWNLOAD_DONE).size() == 1 && downloads.empty();
    }));
    const CTransferRecord fetched = shell.SentOf(WM_DOWNLOAD_DONE)[0].record;
    EXPECT_EQ(fetched.file_name, L"书");
    EXPECT_EQ(plat::ToFsPath(fetched.file_path).parent_path(), dir / "新书");
    EXPECT_TRUE(fetched.error.empty());
    EXPECT_EQ(ReadAll(plat::ToFsPath(fetched.file_path)), "downloaded");

    CTransferRecord mine;
    mine.file_name = L"我的";
    mine.file_path = plat::FromFsPath(dir / "mine.txt");
    {
        std::lock_guard<std::mutex> guard(lock);
        uploads.push_back(mine);
    }
    thread.Post(TM_UPLOAD_NEXT);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return shell.SentOf(WM_UPLOAD_ROW_DONE).size() == 1 && uploads.empty() && uploadIdle;
    }));
    thread.Stop();
    shell.Quit();

    const auto puts = server.Requests("PUT");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].Target(), "/files/55.txt");
    EXPECT_EQ(puts[0].body, "my own book");
    std::vector<std::string> posts;
    for (const auto& r : server.Requests("POST"))
        posts.push_back(r.Target());
    EXPECT_EQ(posts, (std::vector<std::string>{"/down.jsp", "/down.jsp", "/up.jsp", "/up.jsp", "/cover"}));
    const auto all = server.Requests("POST");
    EXPECT_NE(all[1].body.find("<order_id>o1</order_id>"), std::string::npos) << all[1].body;
    EXPECT_EQ(all[4].Header("Cookie"), "JSESSIONID=SID");
    EXPECT_TRUE(shell.Popups().back() == L"《我的》上传完毕");
    fs::remove_all(dir);
}

// A report the site refuses is no report, even on a record that heard from
// the site before: the thread tries it again, and when the site keeps saying
// no, the user reads the site's reason where the failure is told. So does the
// reason for an upload the site would not take.
TEST(TransferThreadSite, RefusalsAreHeardAndTheirReasonsTold)
{
    const auto is = [](const std::string& body, int type)
    { return body.find("<type>" + std::to_string(type) + "</type>") != std::string::npos; };
    xfertest::TransferServer server;
    server.Answer("/down.jsp",
                  [&](const std::string& body)
                  {
                      if (is(body, 1))
                          return SiteResults("<success>1</success><server_file_name>9.txt</server_file_name>"
                                         "<file_name>书</file_name><order_id>o1</order_id>");
                      return SiteResults("<success>0</success><adtextstr>订单已取消</adtextstr>");
                  });
    server.Answer("/up.jsp",
                  [&](const std::string& body)
                  {
                      if (is(body, 3) && body.find("<file_name>拒</file_name>") != std::string::npos)
                          return SiteResults("<success>0</success><adtextstr>不接受此类文件</adtextstr>");
                      if (is(body, 3))
                          return SiteResults("<success>1</success><seq_id>55</seq_id>");
                      return SiteResults("<success>0</success><adtextstr>空间已满</adtextstr>");
                  });
    server.Set("/files/9.txt", {200, "downloaded"});
    server.Set("/files/55.txt", {200, ""});

    const fs::path dir = testfolder::FreshTestDir();
    WriteAll(dir / "app" / "file_temp" / ".keep", "");
    WriteAll(dir / "mine.txt", "my own book");
    const std::wstring base = plat::Utf8ToWide(server.Base());
    CAppState app;
    folivo::SiteSession session;
    session.session_id = L"SID";
    session.download_url = base + L"/down.jsp";
    session.upload_url = base + L"/up.jsp";
    session.ftpstr = base + L"/files/";
    std::mutex lock;
    CSiteTransferSite site(app, session, lock, base, plat::FromFsPath(dir / "books"), {});
    XferShell shell;
    std::deque<CTransferRecord> uploads, downloads;
    std::list<std::wstring> uploadOutput, onlineOutput, downloadOutput;
    bool uploadIdle = true;
    CTransferThread::Timing timing;
    timing.afterDownload = timing.reportRetry = timing.afterUpload = timing.onlinePause = 10ms;
    timing.requestRetry = 5ms;
    timing.requestTries = 2;
    CTransferThread thread(shell, site,
                           CTransferThread::Shared{lock, uploads, downloads, uploadOutput, onlineOutput,
                                                   downloadOutput, uploadIdle},
                           plat::FromFsPath(dir / "app"), timing);
    thread.Start();
    const auto posts = [&](const std::string& path, int type)
    {
        int n = 0;
        for (const auto& r : server.Requests("POST"))
            n += r.Target() == path && is(r.body, type);
        return n;
    };

    thread.Post(TM_CHECK_DOWNLOADS);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return shell.SentOf(WM_DOWNLOAD_DONE).size() == 1 && downloads.empty();
    }));
    const CTransferRecord fetched = shell.SentOf(WM_DOWNLOAD_DONE)[0].record;
    EXPECT_EQ(fetched.error, L"《书》已下载，但网站没有收到下载完毕的报告（网站答复：订单已取消）");
    EXPECT_EQ(ReadAll(plat::ToFsPath(fetched.file_path)), "downloaded") << "the book stays";
    EXPECT_EQ(posts("/down.jsp", 4), CTransferThread::kMaxUploadReports + 1);

    CTransferRecord mine;
    mine.file_name = L"我的";
    mine.file_path = plat::FromFsPath(dir / "mine.txt");
    CTransferRecord refused = mine;
    refused.file_name = L"拒";
    {
        std::lock_guard<std::mutex> guard(lock);
        uploads.push_back(mine);
        uploads.push_back(refused);
    }
    thread.Post(TM_UPLOAD_NEXT);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return shell.Popups().size() == 2 && uploads.empty() && uploadIdle;
    }));
    thread.Stop();
    shell.Quit();
    EXPECT_TRUE(shell.SentOf(WM_UPLOAD_ROW_DONE).empty());
    const auto popups = shell.Popups();
    EXPECT_EQ(popups[0], L"《我的》已上传，但网站没有收到上传完毕的报告（网站答复：空间已满）");
    EXPECT_EQ(popups[1], L"上传文件失败，原因：连接服务器错误.请重试或与本站联系.error code: 3"
                         L"（网站答复：不接受此类文件）");
    EXPECT_EQ(posts("/up.jsp", 2), CTransferThread::kMaxUploadReports + 1);
    fs::remove_all(dir);
}

// wget's own output as the update reader reads it: progress on the way, 100 %
// at the end, and "nothing to do" for a file that is all there.
TEST(ConsoleTools, WgetProgressAsTheReaderSeesIt)
{
    xfertest::TransferServer server;
    server.Set("/update.bin", {200, std::string(400000, 'u'), 0, 8, 150});
    const fs::path dir = testfolder::FreshTestDir();
    const std::wstring target = plat::FromFsPath(dir / "-update.bin");
    const auto run = [&]
    {
        std::vector<int> percents;
        plat::ConsoleHandlers handlers;
        handlers.onLine = [&](plat::OutputStream, std::string&& line)
        {
            const xfer::LineReading r = xfer::ReadWgetLine(line);
            if (r.percent >= 0)
                percents.push_back(r.percent);
        };
        plat::ConsoleRunner runner;
        plat::ProcessSpec spec =
            xfer::WgetCommand(plat::Utf8ToWide(server.Base() + "/update.bin"), target);
        spec.workDir = dir;
        EXPECT_TRUE(runner.Run(spec, std::move(handlers)).Succeeded());
        return percents;
    };
    const std::vector<int> first = run();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), 100);
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](int p) { return p > 0 && p < 100; }));
    EXPECT_EQ(ReadAll(dir / "-update.bin"), std::string(400000, 'u'));
    EXPECT_EQ(run(), std::vector<int>{100}) << "the whole file was there";
    fs::remove_all(dir);
}
