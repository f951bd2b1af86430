// The command thread's import batch: entries through the main frame's
// messages, pathtemp.txt numbered by the entries it belongs to (also after a
// deletion), importers by ending, and Duvrant making the pages of web
// addresses and HTML files, failed sources included.
#include "folivo/site/CommandThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <thread>

#include "folivo/engine/importers/tests/ImportFixture.h"
#include "folivo/engine/page/tests/TestServer.h"
#include "kiln/umd/UMDFileManager.h"
#include "kiln/umd/UmdEnvironment.h"

using namespace importtest;
namespace fs = std::filesystem;

namespace
{

class BatchShell : public ImportShell
{
public:
    std::vector<std::pair<int, int>> states;
    std::vector<bool> pendingAtStates; // the flag as each job state was sent
    std::vector<int> progress;
    CImportQueue* imports = nullptr;
    void SendJobState(int ends, int count) override
    {
        const bool pending = imports->Pending();
        std::lock_guard<std::mutex> guard(m_statesLock);
        states.emplace_back(ends, count);
        pendingAtStates.push_back(pending);
        m_stateSent.notify_all();
    }
    // Waits until `count` batches have ended (a minute at most).
    bool WaitForBatchesEnded(size_t count)
    {
        std::unique_lock<std::mutex> guard(m_statesLock);
        return m_stateSent.wait_for(guard, std::chrono::minutes(1),
                                    [&]
                                    {
                                        return static_cast<size_t>(std::count_if(
                                                   states.begin(), states.end(),
                                                   [](const auto& s) { return s.first == 1; })) >=
                                               count;
                                    });
    }

private:
    std::mutex m_statesLock;
    std::condition_variable m_stateSent;
    void SendJobProgress(int done) override { progress.push_back(done); }
};

struct BatchFixture : ImportFixture
{
    BatchShell batchShell;
    CBookEngine batchEngine;
    std::mutex lock;
    CImportQueue queue{lock};
    CCommandThread thread;

    BatchFixture()
        : batchEngine(app, batchShell, editor, Wide(dir)),
          thread(batchEngine, batchShell, queue)
    {
        batchShell.engine = &batchEngine;
        batchShell.imports = &queue;
        std::signal(SIGPIPE, SIG_IGN); // a page fetch given up leaves the server writing
    }
    CCatalogue& cat() { return batchEngine.Catalogue(); }
};

std::string Html(const std::string& body)
{
    return "<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
}

} // namespace

TEST(CommandThread, WebAddressesAndHtmlFilesGetEntriesAndDuvrantPages)
{
    testserver::HttpServer server;
    server.Set("/a.htm", {200, "text/html", Html("<p>网页甲</p>")});
    server.Set("/b.htm", {200, "text/html", Html("<p>网页乙</p>")});
    BatchFixture f;
    WriteBytes(f.dir / "local page.htm", Html("<p>本地页</p>"));
    f.queue.Add({L"甲-|" + plat::Utf8ToWide(server.Url("/a.htm")),
                          L"乙-|" + plat::Utf8ToWide(server.Url("/b.htm")),
                          L"缺-|" + plat::Utf8ToWide(server.Url("/missing.htm")),
                          L"本地-|" + f.Path("local page.htm")});
    ASSERT_TRUE(f.thread.RunImportBatch());
    EXPECT_FALSE(f.queue.Pending());
    EXPECT_EQ(f.queue.Size(), 0u);
    ASSERT_EQ(f.cat().Count(), 4);
    EXPECT_EQ(f.cat().GetEntry(1)->title, L"甲");
    EXPECT_EQ(f.cat().GetEntry(4)->source, f.Path("local page.htm"));
    // Duvrant's list is a work file of the batch: each page below shows it
    // was read with its entry's number, and it is gone afterwards.
    EXPECT_FALSE(fs::exists(f.dir / "pathtemp.txt"));
    EXPECT_NE(f.PageText(1).find(L"网页甲"), std::wstring::npos);
    EXPECT_NE(f.PageText(2).find(L"网页乙"), std::wstring::npos);
    EXPECT_NE(f.PageText(3).find(L"无法获取此页面"), std::wstring::npos);
    EXPECT_NE(f.PageText(4).find(L"本地页"), std::wstring::npos);
    EXPECT_EQ(f.batchShell.states, (std::vector<std::pair<int, int>>{{0, 0}, {1, 4}}));
    // The flag goes down only after the batch's last message: whoever waits
    // for it may then stop the thread without a send still waiting for them.
    EXPECT_EQ(f.batchShell.pendingAtStates, (std::vector<bool>{true, true}));
    EXPECT_EQ(f.batchShell.progress, (std::vector<int>{1, 2, 3, 4}));
}

TEST(CommandThread, AChapterAfterAWebItemIsNumberedAfterIt)
{
    BatchFixture f;
    WriteBytes(f.dir / "p.htm", Html("<p>x</p>"));
    WriteBytes(f.dir / "c.txt", "line one\n");
    f.queue.Add({L"第1章-|" + f.Path("c.txt"), L"页-|" + f.Path("p.htm"),
                          L"第1章-|" + f.Path("c.txt")});
    ASSERT_TRUE(f.thread.RunImportBatch());
    ASSERT_EQ(f.cat().Count(), 3);
    EXPECT_EQ(f.cat().GetEntry(3)->title, L"第3章");
}

// The chapters are numbered after every entry of the catalogue, also those
// that came in another way than an import.
TEST(CommandThread, ChaptersAreNumberedAfterTheCataloguesEntries)
{
    BatchFixture f;
    for (const wchar_t* title : {L"一", L"二"})
        f.cat().InsertEntry(title, kPosTopLast, false, false, L"");
    WriteBytes(f.dir / "c.txt", "line one\n");
    f.queue.Add({L"第1章-|" + f.Path("c.txt")});
    ASSERT_TRUE(f.thread.RunImportBatch());
    ASSERT_EQ(f.cat().Count(), 3);
    EXPECT_EQ(f.cat().GetEntry(3)->title, L"第3章");
    EXPECT_EQ(f.batchShell.states.back(), (std::pair<int, int>{1, 3}));
}

TEST(CommandThread, PagesFollowTheirEntriesAfterADeletion)
{
    testserver::HttpServer server;
    server.Set("/new.htm", {200, "text/html", Html("<p>新页</p>")});
    BatchFixture f;
    for (const wchar_t* title : {L"一", L"二", L"三"})
        f.cat().InsertEntry(title, kPosTopLast, false, false, L"");
    WriteBytes(f.Page(1), "\xFF\xFE" + plat::WideToUtf16Bytes(L"<p>第一页</p>", false));
    f.cat().SelectEntryItem(2);
    f.cat().AddToSelection(3);
    f.cat().DeleteSelectedEntries(false, false);
    f.queue.Add({L"新-|" + plat::Utf8ToWide(server.Url("/new.htm")),
                          L"新二-|" + plat::Utf8ToWide(server.Url("/new.htm"))});
    f.thread.RunImportBatch();
    EXPECT_FALSE(fs::exists(f.dir / "pathtemp.txt"));
    EXPECT_EQ(f.PageText(1), L"<p>第一页</p>");
    EXPECT_NE(f.PageText(4).find(L"新页"), std::wstring::npos);
    EXPECT_NE(f.PageText(5).find(L"新页"), std::wstring::npos);
    EXPECT_EQ(f.cat().GetEntry(5)->title, L"新二");
}

TEST(CommandThread, ImportersByEndingAndTheWordQuestion)
{
    // A Word document asks the main frame first: going on hands it to its
    // importer; Cancel ends the batch there and leaves the later items queued.
    for (const int answer : {1, 0})
    {
        SCOPED_TRACE("answer " + std::to_string(answer));
        BatchFixture f;
        f.batchShell.wordAnswer = answer;
        auto pages = [&f](const wchar_t* prefix)
        {
            return [&f, prefix](std::vector<std::wstring>& titles, const std::wstring&, int* next)
            {
                for (int i = 1; i <= 2; ++i)
                {
                    WriteBytes(f.Page((*next)++), "page");
                    titles.push_back(prefix + std::to_wstring(i));
                }
                return 1;
            };
        };
        f.thread.SetImporter(L".umd", pages(L"U"));
        f.thread.SetImporter(L".doc", pages(L"W"));
        WriteBytes(f.dir / "c.txt", "line one\nline two\n");
        f.queue.Add({L"/books/x.UMD", L"/books/w.doc", L"第1章-|" + f.Path("c.txt")});
        f.thread.RunImportBatch();
        EXPECT_EQ(f.batchShell.wordQuestions, 1);
        EXPECT_EQ(f.cat().GetEntry(1)->title, L"U1");
        EXPECT_EQ(f.cat().GetEntry(2)->source, L"/books/x.UMD");
        EXPECT_FALSE(fs::exists(f.dir / "pathtemp.txt"));
        EXPECT_FALSE(f.queue.Pending()) << "a cancelled batch waits for the next one";
        if (answer == 1)
        {
            ASSERT_EQ(f.cat().Count(), 5);
            EXPECT_EQ(f.cat().GetEntry(3)->title, L"W1");
            EXPECT_EQ(f.cat().GetEntry(4)->source, L"/books/w.doc");
            EXPECT_EQ(f.cat().GetEntry(5)->title, L"第5章");
            EXPECT_EQ(f.PageText(5), L"line one\r\n<BR>line two\r\n<BR>");
            EXPECT_EQ(f.queue.Size(), 0u);
        }
        else
        {
            EXPECT_EQ(f.cat().Count(), 2);
            EXPECT_EQ(f.queue.Items(), (std::vector<std::wstring>{L"第1章-|" + f.Path("c.txt")}));
            EXPECT_EQ(f.batchShell.states.back(), (std::pair<int, int>{1, 2}));
        }
    }
}

// When the catalogue gives an imported page another number than the batch
// expected and the page cannot follow it there, the user is told.
TEST(CommandThread, APageThatCannotFollowItsEntryIsSaid)
{
    BatchFixture f;
    f.thread.SetImporter(L".umd",
                         [&f](std::vector<std::wstring>& titles, const std::wstring&, int* next)
                         {
                             WriteBytes(f.Page((*next)++), "page");
                             titles.push_back(L"U1");
                             // An entry made meanwhile takes the number the page has.
                             f.cat().InsertEntry(L"别的", kPosTopLast, false, false, L"");
                             return 1;
                         });
    fs::create_directories(f.Page(2) / "full");
    f.queue.Add({L"/books/x.umd"});
    f.thread.RunImportBatch();
    ASSERT_EQ(f.cat().Count(), 2);
    EXPECT_EQ(f.cat().GetEntry(2)->title, L"U1");
    ASSERT_EQ(f.batchShell.messages.size(), 1u);
    EXPECT_NE(f.batchShell.messages[0].find(L"书目“U1”的页面无法写入"), std::wstring::npos);
}

// A Word document saved as .docx goes where a .doc goes.
TEST(CommandThread, ADocxIsImportedAsAWordDocument)
{
    BatchFixture f;
    f.thread.SetImporter(L".doc", [&f](std::vector<std::wstring>& titles, const std::wstring&, int* next)
    {
        WriteBytes(f.Page((*next)++), "page");
        titles.push_back(L"W1");
        return 1;
    });
    f.queue.Add({L"/books/v.DOCX"});
    f.thread.RunImportBatch();
    EXPECT_EQ(f.batchShell.wordQuestions, 1);
    ASSERT_EQ(f.cat().Count(), 1);
    EXPECT_EQ(f.cat().GetEntry(1)->title, L"W1");
    EXPECT_EQ(f.cat().GetEntry(1)->source, L"/books/v.DOCX");
}

TEST(CommandThread, ATooBigWebPageIsRefusedByDuvrant)
{
    testserver::HttpServer server;
    server.Set("/huge.htm", {200, "text/html", Html(std::string(20u * 1024 * 1024, 'x'))});
    BatchFixture f;
    f.queue.Add({L"大-|" + plat::Utf8ToWide(server.Url("/huge.htm"))});
    f.thread.RunImportBatch();
    const std::wstring page = f.PageText(1);
    EXPECT_NE(page.find(L"无法获取此页面"), std::wstring::npos);
    EXPECT_LT(page.size(), 1000u);
}

TEST(CommandThread, TheRunningThreadServesTheQueue)
{
    // Without a transfer thread the thread has no tick: once its first cycle
    // has looked for shares (and found the queue empty), only the Add's wake
    // can start the batch. (Before the fixture: its thread counts on them.)
    std::mutex cyclesLock;
    std::condition_variable cycled;
    int cycles = 0;
    BatchFixture f;
    WriteBytes(f.dir / "p.htm", Html("<p>x</p>"));
    f.thread.Transfers().SetClock([&] {
        std::lock_guard<std::mutex> guard(cyclesLock);
        ++cycles;
        cycled.notify_all();
        return std::chrono::steady_clock::now();
    });
    ASSERT_TRUE(f.thread.Start());
    {
        std::unique_lock<std::mutex> guard(cyclesLock);
        ASSERT_TRUE(cycled.wait_for(guard, std::chrono::minutes(1), [&] { return cycles == 1; }));
    }
    f.queue.Add({L"页-|" + f.Path("p.htm")});
    ASSERT_TRUE(f.batchShell.WaitForBatchesEnded(1)) << "the Add did not wake the thread";
    f.thread.Stop();
    EXPECT_FALSE(f.queue.Pending());
    EXPECT_EQ(f.cat().Count(), 1);
    EXPECT_TRUE(fs::exists(f.Page(1)));
}

TEST(CommandThread, StoppingEndsARunningDuvrant)
{
    BatchFixture f;
    WriteBytes(f.dir / "p.htm", Html("<p>x</p>"));
    plat::ProcessSpec slow;
    slow.program = "sh";
    slow.args = {"-c", "touch started; exec sleep 120"};
    f.thread.SetDuvrant(slow);
    ASSERT_TRUE(f.thread.Start());
    f.queue.Add({L"页-|" + f.Path("p.htm")});
    for (int i = 0; i < 400 && !fs::exists(f.dir / "started"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(f.dir / "started"));
    const auto start = std::chrono::steady_clock::now();
    f.thread.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(f.cat().Count(), 1);
}

TEST(CommandThread, AUmdBookMadeByKilnGivesOneEntryPerPage)
{
    BatchFixture f;
    fs::create_directories(f.dir / "nowidths");
    const fs::path oldWidths = CUmdEnvironment::SetWidthDataFolder(f.dir / "nowidths");
    CUMDFileManager book;
    ASSERT_TRUE(book.setInfo(L"书", L"作者", L""));
    book.AddCharpter(L"开端", L"第一章的正文。");
    book.AddCharpter(L"结局", L"第二章的正文。");
    ASSERT_EQ(book.Make(f.Path("book.umd")), 1);
    CUmdEnvironment::SetWidthDataFolder(oldWidths);

    f.cat().InsertEntry(L"已有", kPosTopLast, false, false, L"");
    f.queue.Add({f.Path("book.umd")});
    f.thread.RunImportBatch();
    ASSERT_EQ(f.cat().Count(), 3);
    EXPECT_EQ(f.cat().GetEntry(2)->title, L"开端");
    EXPECT_EQ(f.cat().GetEntry(3)->title, L"结局");
    EXPECT_EQ(f.cat().GetEntry(3)->source, f.Path("book.umd"));
    EXPECT_NE(f.PageText(2).find(L"第一章的正文"), std::wstring::npos);
    EXPECT_NE(f.PageText(3).find(L"第二章的正文"), std::wstring::npos);
    EXPECT_FALSE(fs::exists(f.dir / "pathtemp.txt"));
}
