// The transfer thread behind the main window: the site client's requests and
// the real curl against a loopback site, the thread's reports reaching the
// main frame's message table and the rows of the transfer lists (progress,
// finished rows, the downloaded file), and the window closing while the
// thread runs.
#include "folivo/shell/AppServicesLive.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "folivo/shell/DownloadListView.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/UploadListView.h"
#include "folivo/site/TransferLists.h"
#include "folivo/site/TransferThreadSite.h"
#include "folivo/site/tests/TransferServer.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace folivo;
namespace fs = std::filesystem;

namespace
{

// Runs a real transfer thread against a loopback HTTP server and checks what the main window's
// lists show. The server holds canned XML replies and file bodies, and the session holds addresses
// that point at it. One posted wake-up starts the download and another the upload, and the test
// pumps the UI until the rows change. The thread shares the session and the queues with the
// application state, so the test writes them through WithShared. The frame must exist before the
// thread, which reports through the shell services of the frame's engine host, and closing the
// frame stops the thread.
std::string Results(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><folivo_root><folivo_result>" + inner +
           "</folivo_result></folivo_root>";
}

// Binary mode and buffer iterators keep every byte, line ends included, so the result can be
// compared with the served body. A file that cannot be opened gives an empty string, which then
// fails that comparison.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(TransferThreadWindow, DownloadAndUploadRowsFollowTheThread)
{
    ASSERT_DISPLAY();
    const fs::path dir = FreshTestDir("transferthread");
    xfertest::TransferServer server;
    server.Set("/down.jsp", {200, Results("<success>1</success><server_file_name>9.pdf</server_file_name>"
                                          "<file_name>朋友的书</file_name><upload_user>小明</upload_user>"
                                          "<order_id>o1</order_id>")});
    server.Set("/up.jsp", {200, Results("<success>1</success><seq_id>55</seq_id>")});
    // Slow enough for curl to print progress on the way.
    server.Set("/files/9.pdf", {200, std::string(300000, 'd'), 0, 12, 250});
    // The upload address joins the seq_id of the /up.jsp reply with the book's ending: 55 and txt
    // give /files/55.txt, the path the PUT is checked against at the end.
    server.Set("/files/55.txt", {200, ""});
    std::ofstream(dir / "mine.txt") << "my own book";

    CFolivoAppState app;
    app.m_infoIni = dir / "information.ini";
    app.m_strAppDir = plat::FromFsPath(dir);
    app.LoadSettings(app.m_strAppDir);
    LoadLanguage(L"-", dir);
    const std::wstring base = plat::Utf8ToWide(server.Base());
    // The session is filled before the thread exists, so its first request already finds a session
    // id and the loopback addresses.
    app.WithShared(
        [&](CFolivoAppState::Shared& s)
        {
            s.m_session.session_id = L"SID";
            s.m_session.download_url = base + L"/down.jsp";
            s.m_session.upload_url = base + L"/up.jsp";
            s.m_session.ftpstr = base + L"/files/";
        });

    CMainFrame* frame = new CMainFrame(app);
    frame->SetSize(20, 20, 1100, 700);
    frame->Show();
    ASSERT_TRUE(xinput::WaitShown(frame));
    frame->Messages().Dispatch(WM_AFTER_LOAD, 0, 1);
    CEngineHost& host = frame->EngineHost();

    // Wired as the application services wire it.
    const CFolivoAppState::WorkerParts parts = app.ForWorkers();
    CSiteTransferSite site(app, parts.shared.m_session, parts.lock, base,
                           plat::FromFsPath(dir / "books"), {});
    auto thread = std::make_unique<CTransferThread>(
        host.Shell(), site,
        CTransferThread::Shared{parts.lock, parts.shared.UploadQueue, parts.shared.DownloadQueue,
                                parts.shared.UploadOutput, parts.shared.OnlineUploadOutput,
                                parts.shared.DownloadOutput, parts.shared.m_bUploadIdle},
        plat::FromFsPath(dir));
    std::vector<int> shownPercents;
    // Set before Start, so no report can come ahead of it. The list of percentages has no lock:
    // this function must run on the UI thread, which also polls the list below.
    thread->SetDownloadPercentView(
        [&](const std::wstring& row, int percent)
        {
            shownPercents.push_back(percent);
            ShowDownloadPercent(frame, row, percent);
        });
    thread->Start();
    // The frame's close runs this function. It refers to the local thread pointer, so that pointer
    // must stay valid until the close is done.
    frame->AddWorkerStop([&thread] { thread->Stop(); });

    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_DOWNLOADS));
    CDownloadListView& downloads = *frame->ListFrame()->DownloadView();
    const int rowsBefore = downloads.GetRowCount();
    thread->Post(TM_CHECK_DOWNLOADS);
    ASSERT_TRUE(xinput::WaitUntil([&] { return downloads.GetRowCount() == rowsBefore + 1; }));
    EXPECT_EQ(downloads.GetItemText(0, DL_SENDER), L"小明");
    EXPECT_EQ(downloads.GetItemText(0, DL_BOOK_NAME), L"朋友的书");
    // While the book arrives its row shows how far it got.
    ASSERT_TRUE(xinput::WaitUntil([&] { return !shownPercents.empty(); }));
    // The text is copied at once, because the row moves on towards 100% as soon as the next wait
    // pumps the UI.
    const std::wstring midway = downloads.GetItemText(0, DL_PERCENT);
    EXPECT_NE(midway, L"100%");
    EXPECT_NE(midway, L"0%");
    ASSERT_TRUE(xinput::WaitUntil([&] { return downloads.GetItemText(0, DL_PERCENT) == L"100%"; }));
    // The path is taken from the row, so the test leaves the file's name to the thread and fixes
    // only its folder and content.
    const fs::path file = plat::ToFsPath(downloads.GetItemText(0, DL_FILE_PATH));
    EXPECT_EQ(file.parent_path(), dir / "books");
    EXPECT_EQ(ReadAll(file), std::string(300000, 'd'));
    EXPECT_TRUE(downloads.GetItemText(0, DL_ERROR).empty());

    // An upload registered as the program does it: a row, the queue, a wake-up.
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_UPLOADS));
    CUploadListView& uploads = *frame->ListFrame()->UploadView();
    CTransferRecord upload;
    upload.file_name = L"我的书";
    upload.kind_name = L"TXT";
    upload.file_path = plat::FromFsPath(dir / "mine.txt");
    // The order counts: the row is there before the thread can report on it, and the record is in
    // the queue before the wake-up that makes the thread look for it.
    UpdateUploadRow(&uploads, upload, 0);
    app.WithShared([&](CFolivoAppState::Shared& s) { s.UploadQueue.push_back(upload); });
    thread->Post(TM_UPLOAD_NEXT);
    ASSERT_TRUE(xinput::WaitUntil([&] { return uploads.GetItemText(0, UL_SEQ_ID) == L"55"; }));
    EXPECT_EQ(uploads.GetItemText(0, UL_PERCENT), L"100%");
    EXPECT_EQ(uploads.GetItemText(0, UL_BOOK_NAME), L"我的书");
    const auto puts = server.Requests("PUT");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].Target(), "/files/55.txt");
    EXPECT_EQ(puts[0].body, "my own book");

    // Closing while the thread waits for work ends it with the window.
    frame->Close(true);
    // Post returns false once the thread has ended, so a refused wake-up is the sign awaited. The
    // thread object itself still exists here, which keeps the call valid.
    EXPECT_TRUE(xinput::WaitUntil([&] { return !thread->Post(TM_CHECK_DOWNLOADS); }))
        << "the thread still takes messages after the close";
}
