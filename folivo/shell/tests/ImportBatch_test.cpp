// An import batch in a real main frame on the test display: a folder of
// local files and two loopback web addresses are queued through the engine,
// the command thread serves them with the main frame's messages and Duvrant
// makes the web pages; the catalogue pane ends with the entries and every
// entry has its page. A screenshot of the frame is kept.
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/importers/ImportItems.h"
#include "folivo/engine/page/tests/TestServer.h"
#include "folivo/shell/DicDetailsFormView.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/NavOutlookBar.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/SplashDlg.h"
#include "folivo/site/CommandThread.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

using namespace folivo;
namespace fs = std::filesystem;

namespace
{

void SaveScreenshot(wxWindow* window, const std::string& name)
{
    const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
    const fs::path folder = out ? out : fs::temp_directory_path().string();
    fs::create_directories(folder);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxRect rect = window->GetScreenRect();
    wxScreenDC screen;
    wxBitmap picture(rect.width, rect.height);
    {
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    const fs::path png = folder / name;
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(png.string()), wxBITMAP_TYPE_PNG));
    EXPECT_GT(fs::file_size(png), 1000u);
}

} // namespace

TEST(ImportBatch, AFolderAndTwoWebAddressesBecomeEntriesWithPages)
{
    ASSERT_DISPLAY();
    std::signal(SIGPIPE, SIG_IGN);
    testserver::HttpServer server;
    auto html = [](const char* text)
    {
        return testserver::Answer{200, "text/html",
                                  std::string("<html><head><meta charset=\"utf-8\"></head><body><p>") +
                                      text + "</p></body></html>"};
    };
    server.Set("/book/1.htm", html("网上第一章"));
    server.Set("/book/2.htm", html("网上第二章"));

    const fs::path dir = FreshTestDir("importbatch");
    CFolivoAppState app;
    app.m_infoIni = dir / "information.ini";
    app.m_strAppDir = plat::FromFsPath(dir);
    fs::create_directories(dir / "current_data");
    WriteFile(dir / "books" / "a.TXT", "第一行\n第二行\n");
    WriteFile(dir / "books" / "b.htm",
              "<html><head><meta charset=\"utf-8\"></head><body><p>本地网页</p></body></html>");
    WriteFile(dir / "books" / "notes.bin", "not importable");
    LoadLanguage(L"-", dir);
    plat::ui::SetPromptAnswerer([](const plat::ui::PromptRecord&) { return plat::ui::IDOK; });

    CMainFrame* frame = new CMainFrame(app);
    frame->Show();
    frame->NavigationBar()->SetActiveTab(0);
    frame->SetSize(900, 600);
    wxtest::Pump();
    CBookEngine& engine = frame->EngineHost().Engine();

    // What the drop and the web source page will do: items into the queue.
    std::vector<std::wstring> pending = {plat::FromFsPath(dir / "books")};
    std::list<std::wstring> items;
    importers::AddFilesAsItems(pending, items, engine.GetEntryCount(), engine.GetAppDir());
    items.push_back(L"网一-|" + plat::Utf8ToWide(server.Url("/book/1.htm")));
    items.push_back(L"网二-|" + plat::Utf8ToWide(server.Url("/book/2.htm")));

    {
        CCommandThread thread(engine, frame->EngineHost().Shell(), app.Imports());
        ASSERT_TRUE(thread.Start());
        app.Imports().Add(items);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;)
        {
            wxtest::Pump();
            if (!app.Imports().Pending() || std::chrono::steady_clock::now() > deadline)
                break;
        }
        // The batch still sends its last job state after the flag went down:
        // the UI thread keeps handling messages while the thread ends.
        std::atomic<bool> stopped{false};
        std::thread stopper(
            [&]
            {
                thread.Stop();
                stopped = true;
            });
        while (!stopped)
            wxtest::Pump();
        stopper.join();
    }
    wxtest::Pump();

    CCatalogue& cat = engine.Catalogue();
    ASSERT_EQ(cat.Count(), 4);
    EXPECT_EQ(cat.GetEntry(1)->title, L"第1章");
    EXPECT_EQ(cat.GetEntry(1)->source, plat::FromFsPath(dir / "books" / "a.TXT"));
    EXPECT_EQ(cat.GetEntry(2)->source, plat::FromFsPath(dir / "books" / "b.htm"));
    EXPECT_EQ(cat.GetEntry(3)->title, L"网一");
    EXPECT_EQ(cat.GetEntry(4)->title, L"网二");
    EXPECT_NE(ReadPage(dir / "current_data" / "1.htm").find(L"第二行"), std::wstring::npos);
    EXPECT_NE(ReadPage(dir / "current_data" / "2.htm").find(L"本地网页"), std::wstring::npos);
    EXPECT_NE(ReadPage(dir / "current_data" / "3.htm").find(L"网上第一章"), std::wstring::npos);
    EXPECT_NE(ReadPage(dir / "current_data" / "4.htm").find(L"网上第二章"), std::wstring::npos);
    EXPECT_EQ(engine.GetEntryCount(), 4);
    // The pane's tree shows the four entries.
    wxDataViewItemArray rows;
    frame->CataloguePane()->Tree().Tree()->GetModel()->GetChildren(wxDataViewItem(), rows);
    EXPECT_EQ(rows.size(), 4u);

    frame->Raise();
    wxtest::Pump();
    frame->Update();
    SaveScreenshot(frame, "import-batch.png");

    frame->Close(true);
    wxtest::Pump();
    plat::ui::SetPromptAnswerer(nullptr);
}

// 取消 on the wait window, clicked while Duvrant waits for a page that never
// answers: the batch ends at once, the entry of that page leaves the
// catalogue with nothing of it in the book, what was made stays, and the
// user is told what was kept.
TEST(ImportBatch, CancelEndsTheBatchAndKeepsWhatWasMade)
{
    ASSERT_DISPLAY();
    std::signal(SIGPIPE, SIG_IGN);
    testserver::HttpServer server;
    server.Set("/book/1.htm", testserver::Answer{200, "text/html",
                                                 "<html><head><meta charset=\"utf-8\"></head>"
                                                 "<body><p>网上第一章</p></body></html>"});
    server.Set("/book/silent.htm", testserver::Answer{200, "text/html", "", true});

    const fs::path dir = FreshTestDir("importcancel");
    CFolivoAppState app;
    app.m_infoIni = dir / "information.ini";
    app.m_strAppDir = plat::FromFsPath(dir);
    fs::create_directories(dir / "current_data");
    WriteFile(dir / "books" / "a.txt", "第一行\n第二行\n");
    LoadLanguage(L"-", dir);
    std::vector<std::wstring> messages;
    plat::ui::SetPromptAnswerer(
        [&](const plat::ui::PromptRecord& r)
        {
            messages.push_back(r.text);
            return plat::ui::IDOK;
        });

    CMainFrame* frame = new CMainFrame(app);
    frame->Show();
    frame->NavigationBar()->SetActiveTab(0);
    frame->SetSize(900, 600);
    wxtest::Pump();
    CBookEngine& engine = frame->EngineHost().Engine();
    std::vector<std::wstring> pending = {plat::FromFsPath(dir / "books")};
    std::list<std::wstring> items;
    importers::AddFilesAsItems(pending, items, engine.GetEntryCount(), engine.GetAppDir());
    items.push_back(L"网一-|" + plat::Utf8ToWide(server.Url("/book/1.htm")));
    items.push_back(L"网二-|" + plat::Utf8ToWide(server.Url("/book/silent.htm")));

    std::chrono::steady_clock::duration took{};
    {
        CCommandThread thread(engine, frame->EngineHost().Shell(), app.Imports());
        ASSERT_TRUE(thread.Start());
        app.Imports().Add(items);
        // The first web page is made; Duvrant then waits for the silent one.
        ASSERT_TRUE(xinput::WaitUntil(
            [&] { return ReadPage(dir / "current_data" / "2.htm").find(L"网上第一章") != std::wstring::npos; },
            60000));
        CSplashDlg* wait = CurrentWaitWindow();
        ASSERT_NE(wait, nullptr);
        wxWindow* cancel = wait->FindWindow(wxID_CANCEL);
        ASSERT_NE(cancel, nullptr);
        const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
        if (out)
        {
            EXPECT_EQ(std::system(("import -window root '" +
                                   (fs::path(out) / "import-batch-cancel.png").string() + "'")
                                      .c_str()),
                      0);
        }
        const auto clicked = std::chrono::steady_clock::now();
        ASSERT_TRUE(xinput::Click(xinput::Centre(cancel)));
        EXPECT_TRUE(xinput::WaitUntil(
            [&] { return !app.Imports().Pending(); },
            60000));
        took = std::chrono::steady_clock::now() - clicked;
        std::atomic<bool> stopped{false};
        std::thread stopper(
            [&]
            {
                thread.Stop();
                stopped = true;
            });
        while (!stopped)
            wxtest::Pump();
        stopper.join();
    }
    wxtest::Pump();
    // Duvrant's page time-out is half a minute: the cancel did not wait for it.
    EXPECT_LT(took, std::chrono::seconds(10));
    CCatalogue& cat = engine.Catalogue();
    EXPECT_EQ(cat.Count(), 2);
    ASSERT_NE(cat.GetEntry(2), nullptr);
    EXPECT_EQ(cat.GetEntry(2)->title, L"网一");
    EXPECT_EQ(cat.GetEntry(3), nullptr) << "the cancelled page's entry stays out";
    EXPECT_FALSE(fs::exists(dir / "current_data" / "3.htm"));
    EXPECT_EQ(CurrentWaitWindow(), nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), L"已取消导入：保留了已完成的2个书目，取消的1项没有添加。");
    wxDataViewItemArray rows;
    frame->CataloguePane()->Tree().Tree()->GetModel()->GetChildren(wxDataViewItem(), rows);
    EXPECT_EQ(rows.size(), 2u);

    frame->Close(true);
    wxtest::Pump();
    plat::ui::SetPromptAnswerer(nullptr);
}

// The handlers of the help-book and Word messages and the Word question, as
// the command thread sends them.
TEST(ImportBatch, HelpBookWordAndQuestionMessages)
{
    ASSERT_DISPLAY();
    const fs::path dir = FreshTestDir("importmessages");
    CFolivoAppState app;
    app.m_infoIni = dir / "information.ini";
    app.m_strAppDir = plat::FromFsPath(dir);
    fs::create_directories(dir / "current_data");
    // An unpacked help book without a usable contents file: its files are
    // queued as a further batch.
    WriteFile(dir / "chm_temp" / "temp.hhc", "<UL><LI>broken");
    WriteFile(dir / "chm_temp" / "p1.htm", "<html><body>p1</body></html>");
    WriteFile(dir / "chm_temp" / "p2.HTM", "<html><body>p2</body></html>");
    WriteFile(dir / "word_temp" / "8.htm", "<html><body>word eight</body></html>");
    WriteFile(dir / "word_temp" / "9.htm", "<html><body>word nine</body></html>");
    LoadLanguage(L"-", dir);
    int answer = plat::ui::IDCANCEL;
    int remind = 0;
    std::vector<std::wstring> asked;
    SetTipPrompter(
        [&](wxWindow*, const std::wstring& text, int, int& noRemind)
        {
            asked.push_back(text);
            noRemind = remind;
            return answer;
        });

    CMainFrame* frame = new CMainFrame(app);
    frame->Show();
    wxtest::Pump();
    CCatalogue& cat = frame->EngineHost().Engine().Catalogue();

    ImportChmSitemapMsg sitemap{.path = plat::FromFsPath(dir / "chm_temp" / "temp.hhc"), .next = 1};
    // The command thread sleeps until the queue wakes it.
    int wakes = 0;
    app.Imports().SetWaker([&wakes] { ++wakes; });
    frame->Messages().Dispatch(sitemap);
    app.Imports().SetWaker(nullptr);
    EXPECT_EQ(wakes, 1) << "queued without waking the command thread";
    EXPECT_TRUE(app.Imports().Pending());
    EXPECT_EQ(app.Imports().Items(),
              (std::vector<std::wstring>{L"第1章-|" + plat::FromFsPath(dir / "chm_temp" / "p1.htm"),
                                         L"第2章-|" + plat::FromFsPath(dir / "chm_temp" / "p2.HTM")}));
    EXPECT_EQ(cat.Count(), 0);

    AddWordEntriesMsg word{
        .lines = {L"8-|1-|八-|" + plat::FromFsPath(dir / "word_temp" / "8.htm") + L"\r",
                  L"9-|2-|九-|" + plat::FromFsPath(dir / "word_temp" / "9.htm") + L"\r"},
        .next = 8};
    frame->Messages().Dispatch(word);
    EXPECT_TRUE(word.lines.empty());
    EXPECT_EQ(word.next, 10);
    ASSERT_EQ(cat.Count(), 2);
    EXPECT_EQ(cat.ParentOf(9), 8);
    EXPECT_NE(ReadPage(dir / "current_data" / "9.htm").find(L"word nine"), std::wstring::npos);

    AskCloseWordMsg ask{.go = true};
    frame->Messages().Dispatch(ask);
    EXPECT_FALSE(ask.go);
    answer = plat::ui::IDOK;
    frame->Messages().Dispatch(ask);
    EXPECT_TRUE(ask.go);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find(L"LibreOffice"), std::wstring::npos) << "the tip says what runs here";
    // Switched off with 取消, the notice no longer stops later Word imports.
    answer = plat::ui::IDCANCEL;
    remind = 1;
    frame->Messages().Dispatch(ask);
    EXPECT_FALSE(ask.go);
    frame->Messages().Dispatch(ask);
    EXPECT_TRUE(ask.go);
    EXPECT_EQ(asked.size(), 3u) << "a switched-off notice is not shown";

    frame->Close(true);
    wxtest::Pump();
    SetTipPrompter(nullptr);
}
