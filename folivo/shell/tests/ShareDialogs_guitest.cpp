// The share dialog and the download-detail dialog against a loopback site:
// a share reaches the share dialog, whose page's "down" link (clicked with
// the mouse) starts a wget download followed in the download list; the
// download-detail page of the site queues its book for the transfer thread;
// names and addresses from a hostile site start nothing.
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "folivo/shell/DownloadListView.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/ShareDialogs.h"
#include "folivo/shell/SplashDlg.h"
#include "folivo/shell/TransferListCtrl.h"
#include "folivo/shell/tests/TransferListClicks.h"
#include "folivo/shell/UploadListView.h"
#include "folivo/shell/wizard/BookSharePages.h"
#include "folivo/shell/wizard/tests/WizardGuiFixture.h"
#include "folivo/site/TransferLists.h"
#include "folivo/site/tests/TransferServer.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/HandOver.h"
#include "RunFolivo.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/webview.h>

#include <chrono>
#include <fstream>
#include <functional>

// Last: Xlib defines names the other headers use.
#include "testsupport/ScreenGrab.h"
#include "testsupport/Shot.h"

using namespace folivo;
namespace fs = std::filesystem;

namespace
{

// Puts `inner` into the reply envelope as it stands, without escaping, so callers pass ready
// markup such as <success>1</success>.
std::string Results(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><folivo_root><folivo_result>" + inner +
           "</folivo_result></folivo_root>";
}

// A page with the upload page's functions and a "down" link whose file text
// is `fileText` (a JavaScript string literal).
std::string DownPage(const std::string& fileText)
{
    // `fileText` goes into the script raw, so the caller brings the JavaScript quotes. A \\r\\n in
    // the C++ literal reaches the page as the escape \r\n and becomes a line break only when
    // getFileName() runs. The ids "down" and "cancel" are what ClickInPage looks for, and each
    // addItem call leaves one .friend element that a test can count.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>"
           "function setLangStr(k,t){return true;}"
           "function addFileInfo(n,u,a,s){document.getElementById('name').textContent=n;return true;}"
           "function addItem(n,m){var d=document.createElement('div');d.className='friend';"
           "d.textContent=n+' '+m;document.body.appendChild(d);return true;}"
           "function getReceiver(){return '';}"
           "function getFileName(){return " + fileText + ";}"
           "</script></head><body><p id=\"name\"></p>"
           "<p><a id=\"down\" href=\"app:1003@down\" style=\"font-size:32px\">下载这本书</a></p>"
           "<p><a id=\"cancel\" href=\"app:1003@cancel\" style=\"font-size:32px\">取消</a></p>"
           "</body></html>";
}

// Gives each test its own directory, loopback site, application state and shown main frame. The
// frame works on `app`, so TearDown closes it while that member still lives. Tests steer dialogs
// through the modal answerer they install themselves, and prompts through the one installed here,
// unless they replace it.
struct ShareDialogs : ::testing::Test
{
    fs::path dir = FreshTestDir("sharedialogs");
    xfertest::TransferServer server;
    // The server's address in wide form, empty until SetUp fills it; the session's addresses and
    // the expected page addresses are built from it.
    std::wstring base;
    CFolivoAppState app;
    // Stays null when SetUp ends early. GoogleTest runs TearDown even then, which is why the
    // closing there is guarded.
    CMainFrame* frame = nullptr;
    // The texts of the prompts raised so far, in order. Refusals are checked here, and some waits
    // use its filling up as their signal.
    std::vector<std::wstring> prompts;

    void SetUp() override
    {
        ASSERT_DISPLAY();
        // A failed script of the test's own (a page still loading) is no box.
        m_oldLog = wxLog::SetActiveTarget(new wxLogStderr);
        base = plat::Utf8ToWide(server.Base());
        fs::create_directories(dir / "html");
        // The settings file and both paths are in place before LoadSettings runs, so the
        // application can take the loopback server as its site.
        WriteFile(dir / "information.ini", "[setting]\nsite_address=" + server.Base() + "\n");
        app.m_infoIni = dir / "information.ini";
        app.m_strAppDir = plat::FromFsPath(dir);
        app.LoadSettings(app.m_strAppDir);
        // Set after LoadSettings, so loading cannot replace it. The "books" directory is
        // deliberately not created: the tests of refused downloads check that it is missing or
        // empty.
        app.m_strUserSavePath = plat::FromFsPath(dir / "books");
        LoadLanguage(L"-", dir);
        // The user counts as logged in from the start, but ftpstr is left unset. A share download
        // therefore has to ask /request.jsp first, unless a test fills ftpstr itself.
        app.WithShared(
            [&](CFolivoAppState::Shared& s)
            {
                s.m_session.session_id = L"SID";
                s.m_session.selfriends_url = base + L"/friends.jsp";
                s.m_session.request_url = base + L"/request.jsp";
            });
        // Exactly one friend, which is the count the share dialog's page is later expected to
        // show.
        server.Set("/friends.jsp", {200, Results("<success>1</success><friend_vu_name>小明</friend_vu_name>"
                                                 "<friend_email>ming@example.com</friend_email>")});
        // Answers OK at once, so no box waits for a user, and keeps the text for the checks.
        plat::ui::SetPromptAnswerer(
            [this](const plat::ui::PromptRecord& r)
            {
                prompts.push_back(r.text);
                return static_cast<int>(plat::ui::IDOK);
            });
        // Created last, when settings, session, friend list and prompt answerer are ready for
        // whatever the frame does while it starts.
        frame = new CMainFrame(app);
        frame->SetSize(0, 0, 1100, 760);
        frame->Show();
        ASSERT_TRUE(xinput::WaitShown(frame));
        frame->Messages().Dispatch(WM_AFTER_LOAD, 0, 1);
    }
    void TearDown() override
    {
        // The answerers go first: their lambdas hold references to locals of a test body that has
        // already returned, so a dialog raised during closing must not reach them.
        plat::ui::SetModalAnswerer(nullptr);
        plat::ui::SetPromptAnswerer(nullptr);
        // Close(true) cannot be vetoed, but wxWidgets puts off the destruction of a closed frame
        // until events are handled. The Pump after it lets that happen before `app` is destroyed.
        if (frame)
            frame->Close(true);
        wxtest::Pump();
        // SetActiveTarget returns the target it replaces, here the stderr log from SetUp, so one
        // statement restores the old log and frees the temporary one.
        delete wxLog::SetActiveTarget(m_oldLog);
    }
    wxLog* m_oldLog = nullptr;

    CDownloadListView& Downloads() { return *frame->ListFrame()->DownloadView(); }

    // Waits for the dialog's page and clicks the element with the id.
    static bool ClickInPage(CWebView& view, const std::string& id)
    {
        wxString out;
        // The script answers '' until the element exists, so a comma in the result means that the
        // page is loaded far enough and the element is there. An element at left 10, top 20, 100
        // wide and 40 high gives "60,40", its centre.
        const bool placed = xinput::WaitUntil(
            [&]
            {
                return view.Browser()->RunScript(
                           "(function(){var e=document.getElementById('" + id +
                               "');if(!e)return '';var r=e.getBoundingClientRect();"
                               "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()",
                           &out) &&
                       out.Contains(",");
            },
            60000);
        // "60,40" is split at the comma into x 60 and y 40. A timeout or an unreadable number is
        // recorded as a failure together with the page's address, and false lets the caller decide
        // whether to go on.
        long x = 0, y = 0;
        if (!placed || !out.BeforeFirst(',').ToLong(&x) || !out.AfterFirst(',').ToLong(&y))
        {
            ADD_FAILURE() << "no element " << id << " in the page: " << out.utf8_string() << " "
                          << view.Browser()->GetCurrentURL().utf8_string();
            return false;
        }
        // getBoundingClientRect counts from the visible corner of the page, so the point is taken
        // as a client position of the browser window and turned into screen coordinates for the
        // real pointer.
        return xinput::Click(view.Browser()->ClientToScreen(wxPoint(int(x), int(y))));
    }

};

} // namespace

// ShareBook opens two dialogs in turn, and the answerer below drives both: the wizard is clicked
// through by a script, then the share dialog by a click on its link. After ShareBook has returned,
// the test follows the new row until the download ends.
TEST_F(ShareDialogs, AShareReachesTheShareDialogWhoseDownLinkDownloadsIntoTheSaveFolder)
{
    // No upload target yet: the session-id request brings it.
    server.Set("/request.jsp", {200, Results("<success>1</success><ftpstr>" + server.Base() +
                                             "/files/</ftpstr>")});
    // Slow enough for wget to report its progress on the way.
    server.Set("/files/1234.umd", {200, std::string(400000, 'b'), 0, 16, 150});
    // Five fields parted by line breaks. The first names the file on the site and its stem 1234
    // becomes the sequence id in the list; the second is the book name shown in the row.
    WriteFile(dir / "html" / "upload_step2.htm",
              DownPage("'1234.umd\\r\\n朋友的书\\r\\n好书\\r\\n400KB\\r\\n9'"));

    int wizards = 0;
    bool sawFriend = false;
    std::unique_ptr<wizardtest::Script> script;
    // Called for each modal dialog. Whatever is not a CShareDlg is taken for the wizard, and
    // `wizards` counts these so that an unexpected extra dialog is noticed.
    plat::ui::SetModalAnswerer(
        [&](wxDialog& dlg) -> int
        {
            auto* share = dynamic_cast<CShareDlg*>(&dlg);
            if (!share)
            {
                // The share wizard, clicked through: past the notice, and
                // "share now with my friends" (the first choice) finishes.
                ++wizards;
                using wizardtest::ActivePage;
                using wizardtest::Click;
                using wizardtest::Wizard;
                // The script has to exist before ShowModal, which does not return until the wizard
                // is closed. Each Until step holds back the next click until the page it belongs
                // to is the active one.
                script = std::make_unique<wizardtest::Script>(std::vector<wizardtest::Step>{
                    wizardtest::Until([] { return ActivePage<CBookSharePage0>() != nullptr; }),
                    [] { Click(Wizard()->NextButton()); },
                    wizardtest::Until([] { return ActivePage<CBookSharePage1>() != nullptr; }),
                    [] {
                        EXPECT_TRUE(ActivePage<CBookSharePage1>()->m_choices[0]->GetValue());
                        Click(Wizard()->FinishButton());
                    },
                });
                // Runs the wizard's own event loop, in which the script's steps are carried out.
                const int result = dlg.ShowModal();
                EXPECT_TRUE(script->Done()) << "the wizard closed before the user was done";
                EXPECT_EQ(app.m_nShareMode, 0);
                return result;
            }
            // Shown without a modal loop, so the answerer keeps control; the WaitUntil calls
            // handle events instead. The dialog ends by hiding itself, and its return code is
            // handed back as the modal result.
            dlg.Show();
            EXPECT_EQ(dlg.GetTitle(), L"书籍分享");
            // Loading the page is not enough, because the friends are added to it by addItem
            // calls. The +'' makes the count a string, so it can be compared with "1".
            EXPECT_TRUE(xinput::WaitUntil(
                [&]
                {
                    wxString n;
                    return share->Browser()->Browser()->RunScript(
                               "document.querySelectorAll('.friend').length+''", &n) &&
                           n == "1";
                }))
                << "the friend list reaches the page";
            sawFriend = true;
            testshot::Shot(&dlg, "sharedialogs", "share-dialog");
            EXPECT_TRUE(ClickInPage(*share->Browser(), "down"));
            EXPECT_TRUE(xinput::WaitUntil([&] { return !dlg.IsShown(); }));
            return dlg.GetReturnCode();
        });
    // The result is 1 as well when the user cancels the share dialog, as the hostile-names test
    // shows. The flags and the list row are therefore what prove that the download was started.
    EXPECT_EQ(frame->EngineHost().Engine().ShareBook(app.m_currentRecord), 1);
    EXPECT_EQ(wizards, 1);
    EXPECT_TRUE(sawFriend);
    EXPECT_TRUE(prompts.empty()) << plat::WideToUtf8(prompts.empty() ? L"" : prompts[0]);

    // The row is at the top of the download list, which is shown.
    CDownloadListView& list = Downloads();
    // An assertion that ends the test, because everything below reads row 0.
    ASSERT_GE(list.GetRowCount(), 1);
    EXPECT_TRUE(list.IsShownOnScreen());
    EXPECT_EQ(list.GetItemText(0, DL_BOOK_NAME), L"朋友的书");
    EXPECT_EQ(list.GetItemText(0, DL_SENDER), L"127.0.0.1");
    EXPECT_EQ(list.GetItemText(0, DL_SEQ_ID), L"1234");
    std::vector<std::wstring> seen;
    // Only changes are kept: the readings 0%, 0%, 40%, 100% leave three entries. The minimum of
    // three thus demands at least one value between start and end.
    ASSERT_TRUE(xinput::WaitUntil(
        [&]
        {
            const std::wstring p = list.GetItemText(0, DL_PERCENT);
            if (seen.empty() || seen.back() != p)
                seen.push_back(p);
            return p == L"100%";
        },
        30000));
    EXPECT_GE(seen.size(), 3u) << "0 %, some percent on the way, 100 %";
    // The path is read from the row because the program picks the local name: it begins with
    // "download_" and keeps only the extension of the site's 1234.umd. The rfind with position 0
    // is a test for that beginning.
    const fs::path file = plat::ToFsPath(list.GetItemText(0, DL_FILE_PATH));
    EXPECT_EQ(file.parent_path(), dir / "books");
    EXPECT_EQ(file.extension(), ".umd");
    EXPECT_EQ(file.filename().string().rfind("download_", 0), 0u) << file;
    EXPECT_EQ(ReadAll(file), std::string(400000, 'b'));
    EXPECT_TRUE(list.GetItemText(0, DL_ERROR).empty());
    // The download's record stays under its key; its ended runner and its
    // lines go.
    app.WithShared(
        [](const CFolivoAppState::Shared& s)
        {
            // The first download moves the key from 0 to 1, and all three containers are looked up
            // by that key.
            EXPECT_EQ(s.m_nDownloadKey, 1);
            EXPECT_EQ(s.RecordsByKey.count(1), 1u);
            EXPECT_EQ(s.ShareRunners.count(1), 0u);
            EXPECT_EQ(s.ShareOutputs.count(1), 0u);
        });
}

// wget bounds neither size nor time: a body past the bound is stopped and is
// no book, a redirect is not followed, and a disk without room starts
// nothing.
TEST_F(ShareDialogs, ShareDownloadsAreBoundedAndRedirectsNotFollowed)
{
    // With the upload target already known, the downloads start without the session-id request.
    app.WithShared([&](CFolivoAppState::Shared& s) { s.m_session.ftpstr = base + L"/files/"; });
    // 400000 bytes against the bound of 20000 set below, so the limit is passed long before the
    // body ends.
    server.Set("/files/7.umd", {200, std::string(400000, 'b'), 0, 40, 100});
    server.Set("/files/8.umd", {302, "moved"});
    ShareDownloadBounds bounds;
    bounds.maxBytes = 20000;
    SetShareDownloadBounds(bounds);
    CDownloadListView& list = Downloads();
    for (const char* name : {"7.umd", "8.umd"})
    {
        SCOPED_TRACE(name);
        // True only means that the download was started. Its failure comes later, as error text in
        // the row.
        ASSERT_TRUE(StartShareDownload(*frame, app, plat::Utf8ToWide(name) + L"\r\n书\r\n\r\n\r\n1"));
        // A new download's row goes to the top, so row 0 is the one just started and not the
        // failed row of the previous name.
        ASSERT_TRUE(xinput::WaitUntil([&] { return !list.GetItemText(0, DL_ERROR).empty(); }));
        EXPECT_NE(list.GetItemText(0, DL_ERROR).find(L"下载失败"), std::wstring::npos);
        EXPECT_TRUE(list.GetItemText(0, DL_FILE_PATH).empty());
    }
    // The directory may exist but must hold no partial file. The exists() test comes first because
    // is_empty throws on a missing path.
    EXPECT_FALSE(fs::exists(dir / "books") && !fs::is_empty(dir / "books"));

    // 2^62 bytes is 4 EiB, more than a disk has free, so the room check has to refuse. Unlike the
    // two failures above, this refusal comes before a row is added: the call returns false and the
    // user is told by a prompt.
    bounds.reserveBytes = 1ULL << 62;
    SetShareDownloadBounds(bounds);
    const int rows = list.GetRowCount();
    EXPECT_FALSE(StartShareDownload(*frame, app, L"7.umd\r\n满\r\n\r\n\r\n1"));
    EXPECT_EQ(list.GetRowCount(), rows);
    ASSERT_FALSE(prompts.empty());
    EXPECT_NE(prompts.back().find(L"磁盘空间不足"), std::wstring::npos);
    // The bounds are set through a free function and not through the fixture, so the defaults are
    // put back for the tests that follow.
    SetShareDownloadBounds({});
}

// Each case goes the whole way through the share dialog: the click on "down" must raise one prompt
// and leave the dialog open, and the "cancel" link then closes it.
TEST_F(ShareDialogs, HostileNamesAndAddressesStartNoDownload)
{
    // The file does exist on the site, so a missing download cannot be put down to a missing file.
    server.Set("/files/x.umd", {200, "x"});
    // The first three cases spoil the name and keep the target on the site. The last keeps a plain
    // name and moves the target to another loopback host.
    const struct
    {
        const char* what;
        std::string fileText;
        std::string ftpstr;
    } cases[] = {
        {"a name that climbs out", "'../../x.umd\\r\\n书'", server.Base() + "/files/"},
        {"a name like an option", "'-O.umd\\r\\n书'", server.Base() + "/files/"},
        {"a quote", "'x\".umd\\r\\n书'", server.Base() + "/files/"},
        {"a target off the site", "'x.umd\\r\\n书'", "http://127.0.0.2:9/files/"},
    };
    const fs::path outside = dir / "x.umd";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that the single prompt expected below belongs to this case.
        prompts.clear();
        app.WithShared([&](CFolivoAppState::Shared& s)
                       { s.m_session.ftpstr = plat::Utf8ToWide(c.ftpstr); });
        // The dialog shows this file, so it is rewritten before ShareBook opens the dialog.
        WriteFile(dir / "html" / "upload_step2.htm", DownPage(c.fileText));
        const int rows = Downloads().GetRowCount();
        bool stayed = false;
        plat::ui::SetModalAnswerer(
            [&](wxDialog& dlg) -> int
            {
                auto* share = dynamic_cast<CShareDlg*>(&dlg);
                if (!share)
                {
                    // Stands in for the wizard: mode 0 is what its first choice leaves behind in
                    // the click-through test, and wxID_OK lets ShareBook go on to the share
                    // dialog.
                    app.m_nShareMode = 0;
                    return wxID_OK;
                }
                dlg.Show();
                EXPECT_TRUE(ClickInPage(*share->Browser(), "down"));
                EXPECT_TRUE(xinput::WaitUntil([&] { return !prompts.empty(); }));
                // Noted between the refusal and the cancel click. After ShareBook has returned the
                // dialog is closed either way.
                stayed = dlg.IsShown();
                // The user gives up.
                EXPECT_TRUE(ClickInPage(*share->Browser(), "cancel"));
                EXPECT_TRUE(xinput::WaitUntil([&] { return !dlg.IsShown(); }));
                return dlg.GetReturnCode();
            });
        EXPECT_EQ(frame->EngineHost().Engine().ShareBook(app.m_currentRecord), 1);
        EXPECT_TRUE(stayed) << "the dialog stays after the refusal";
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_NE(prompts[0].find(L"没有下载"), std::wstring::npos) << plat::WideToUtf8(prompts[0]);
        EXPECT_EQ(Downloads().GetRowCount(), rows);
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(dir / "books"));
        // The key has not moved from 0, so the refusal comes before a download gets its number.
        app.WithShared([](const CFolivoAppState::Shared& s) { EXPECT_EQ(s.m_nDownloadKey, 0); });
    }
    // The site view shows the site's index; no book file was asked for.
    for (const auto& request : server.Requests("GET"))
        EXPECT_EQ(request.Target().find("/files/"), std::string::npos) << request.Target();
}

// The link travels from a second process to this frame, which opens the detail dialog. The
// answerer clicks "down" there, and the book must then stand in the shared download queue.
TEST_F(ShareDialogs, TheDetailPagesDownLinkQueuesTheBookForTheTransferThread)
{
    app.WithShared([&](CFolivoAppState::Shared& s) { s.m_session.ftpstr = base + L"/files/"; });
    // On this page the fields are parted by "-~" and not by line breaks. The first three arrive in
    // the queued record as server_filename, file_name and file_remark.
    xfertest::Route detail(200, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>"
                     "function setLangStr(k,t){return true;}"
                     "function getFileName(){return '77.pdf-~远方的书-~一本好书-~12KB-~5';}"
                     "</script></head><body><h3>远方的书</h3>"
                     "<p><a id=\"down\" href=\"app:1003@down\" style=\"font-size:32px\">下载</a></p>"
                     "</body></html>");
    detail.contentType = "text/html; charset=utf-8";
    // The query is part of the route, so the page is found only if the 77 of the link reaches the
    // address as book_id.
    server.Set("/ebook/down_detail.jsp?book_id=77&methodInvoke=getDetail", detail);
    // Filled by the answerer and also used as the signal that the dialog was opened.
    std::wstring url;
    plat::ui::SetModalAnswerer(
        [&](wxDialog& dlg) -> int
        {
            auto* down = dynamic_cast<CShowDownDlg*>(&dlg);
            EXPECT_NE(down, nullptr);
            dlg.Show();
            EXPECT_EQ(dlg.GetTitle(), L"下载提示");
            // Waits for the book's title in the text, so that the address read next is that of the
            // loaded page and not of a blank start page.
            EXPECT_TRUE(xinput::WaitUntil(
                [&]
                {
                    wxString t;
                    return down->Browser()->Browser()->RunScript("document.title+document.body.innerText", &t) &&
                           t.Contains(L"远方的书");
                },
                20000));
            url = down->Browser()->Browser()->GetCurrentURL().ToStdWstring();
            testshot::Shot(&dlg, "sharedialogs", "download-detail-dialog");
            EXPECT_TRUE(ClickInPage(*down->Browser(), "down"));
            EXPECT_TRUE(xinput::WaitUntil([&] { return !dlg.IsShown(); }));
            return dlg.GetReturnCode();
        });
    // This window is the running Folivo: it holds the instance lock and
    // listens for hand-overs. A user's link click starts a second Folivo with
    // the link, which hands it over and ends.
    const fs::path runtime = dir / "runtime";
    fs::create_directories(runtime);
    // The XDG rules want the runtime directory open to its owner alone.
    fs::permissions(runtime, fs::perms::owner_all);
    // Set before the instance lock is made and passed to the second process as well, so that both
    // use the same runtime directory and stay apart from a Folivo running on the desktop.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    plat::ui::CInstanceLock instance;
    ASSERT_FALSE(instance.AnotherInstanceRuns());
    // SetUp's after-load message came before this flag was set, so the message is sent again to
    // let the frame start listening.
    frame->m_bAcceptHandOver = true;
    frame->Messages().Dispatch(WM_AFTER_LOAD, 0, 1);
    const fs::path trace = dir / "second.trace";
    // The quotation marks are part of the argument itself. The second process gets its own home
    // and configuration directories and shares only the runtime directory with this one.
    const pid_t second =
        Spawn({std::string(FOLIVO_TEST_PROGRAM), "\"folivo://77/\""},
              {"FOLIVO_HOME=" + (dir / "second").string(), "XDG_RUNTIME_DIR=" + runtime.string(),
               "XDG_CONFIG_HOME=" + (dir / "second-config").string(),
               "FOLIVO_TEST_TRACE=" + trace.string()});
    ASSERT_GT(second, 0);
    // The wait has to come before WaitFor: this window must keep handling events to take the
    // hand-over and run the dialog while the second process is still at work.
    EXPECT_TRUE(xinput::WaitUntil([&] { return !url.empty(); }))
        << "the download-detail dialog did not open";
    EXPECT_EQ(WaitFor(second), 0);
    EXPECT_NE(ReadAll(trace).find("handed-over\n"), std::string::npos) << ReadAll(trace);
    wxtest::Pump();
    EXPECT_EQ(url, base + L"/ebook/down_detail.jsp?book_id=77&methodInvoke=getDetail");
    // Copied out of the shared state, so the checks below do not depend on later changes to the
    // queue.
    const std::deque<CTransferRecord> downloads =
        app.WithShared([](const CFolivoAppState::Shared& s) { return s.DownloadQueue; });
    ASSERT_EQ(downloads.size(), 1u);
    const CTransferRecord& queued = downloads.front();
    EXPECT_EQ(queued.server_filename, L"77.pdf");
    EXPECT_EQ(queued.seq_id, L"77");
    EXPECT_EQ(queued.file_name, L"远方的书");
    EXPECT_EQ(queued.file_remark, L"一本好书");
    EXPECT_EQ(queued.user_id, L"100");
}

// Goes through the commands with real clicks in the site view: first the login command while
// logged out, then, with the session put back, the upload command for the open project's book.
TEST_F(ShareDialogs, TheSiteViewsAppCommandsReachTheMainFramesHost)
{
    // Our shipped pages in the program folder's html.
    for (const char* page : {"upload_step1.html", "upload_step2.htm"})
        fs::copy_file(fs::path(FOLIVO_SHIPPED_HTML) / page, dir / "html" / page,
                      fs::copy_options::overwrite_existing);
    CWebView& view = *frame->SiteView();
    // The view has to be the visible one, because ClickInPage moves the real pointer to a place on
    // the screen.
    frame->ActivateView(L"CBCGIEView", 0);
    std::vector<std::wstring> dialogs;
    // Cancels whatever dialog comes up and keeps its title, so the login dialog can be counted.
    plat::ui::SetModalAnswerer(
        [&](wxDialog& dlg)
        {
            dialogs.push_back(dlg.GetTitle().ToStdWstring());
            return static_cast<int>(wxID_CANCEL);
        });
    auto load = [&](const std::wstring& page)
    {
        view.Navigate(plat::PathToFileUrl(app.m_strAppDir + L"/html/" + page));
        // Both conditions are needed: the address can name the new page before loading has ended,
        // and the browser can still be idle just after Navigate.
        return xinput::WaitUntil(
            [&] { return view.Browser()->GetCurrentURL().ToStdWstring().find(page) != std::wstring::npos &&
                         !view.Browser()->IsBusy(); },
            20000);
    };

    // 1001 while logged out: the login dialog; cancelled, the user is told
    // and the first page comes back.
    app.WithShared([&](CFolivoAppState::Shared& s) { s.m_session.session_id.clear(); });
    ASSERT_TRUE(load(L"upload_step1.html"));
    ASSERT_TRUE(ClickInPage(view, "login"));
    ASSERT_TRUE(xinput::WaitUntil([&] { return !prompts.empty(); }));
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(prompts[0], L"密碼錯誤或登錄失敗！");

    // 1002: the open project's book is registered for upload with the
    // friends the page returns.
    app.WithShared(
        [&](CFolivoAppState::Shared& s)
        {
            // Puts back the session id cleared for the login part; the upload also gets its
            // address on the loopback site.
            s.m_session.session_id = L"SID";
            s.m_session.upload_url = base + L"/up.jsp";
        });
    // The queued path is the save path, a slash and the file name, here mine.txt in the test
    // directory, where the file is written below.
    app.m_book.m_nBookKind = BOOK_TXT;
    app.m_book.m_strBookName = L"我的书";
    app.m_book.m_strSavePath = app.m_strAppDir;
    app.m_book.m_strFileName = L"mine.txt";
    app.m_currentRecord = CTransferRecord();
    // Name and e-mail address follow each other in one flat list, so these two entries make one
    // friend and one input in the page.
    app.m_currentRecord.friend_list = {L"小红", L"hong@example.com"};
    WriteFile(dir / "mine.txt", "text");
    ASSERT_TRUE(load(L"upload_step2.htm"));
    // The friends are filled in separately from the page load, so the test waits for the input
    // itself.
    ASSERT_TRUE(xinput::WaitUntil(
        [&]
        {
            wxString n;
            return view.Browser()->RunScript("document.querySelectorAll('#friends input').length+''", &n) &&
                   n == "1";
        },
        20000));
    wxString clicked;
    // Gives the friend's input an id, so that ClickInPage can find it and the choice is made with
    // the mouse and not by script.
    view.Browser()->RunScript("(function(){var b=document.querySelector('#friends input');b.id='friend1';return '';})()",
                              &clicked);
    ASSERT_TRUE(ClickInPage(view, "friend1"));
    ASSERT_TRUE(ClickInPage(view, "0c0000f7"));
    ASSERT_TRUE(xinput::WaitUntil(
        [&]
        {
            return app.WithShared([](const CFolivoAppState::Shared& s)
                                  { return !s.UploadQueue.empty(); });
        },
        20000));
    const CTransferRecord up =
        app.WithShared([](const CFolivoAppState::Shared& s) { return s.UploadQueue.front(); });
    EXPECT_EQ(up.file_name, L"我的书");
    // Only the friend's address goes into the record, not the name.
    EXPECT_EQ(up.friends, L"hong@example.com");
    EXPECT_EQ(up.file_path, app.m_strAppDir + L"/mine.txt");
}

// While the wizard works on a list row, the flag and the current record carry that row's key. Both
// must be cleared again even when the wizard is cancelled, or the next shared book would be tied
// to this row.
TEST_F(ShareDialogs, SharingAnUploadRowLeavesNoRowKeyForTheNextBook)
{
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_UPLOADS));
    CUploadListView& uploads = *frame->ListFrame()->UploadView();
    CTransferRecord row;
    row.file_name = L"列表里的书";
    row.kind_name = L"TXT";
    row.file_path = plat::FromFsPath(dir / "row.txt");
    UpdateUploadRow(&uploads, row, 0);
    std::vector<std::wstring> dialogs;
    // The row state is checked inside the answerer because it holds only while the dialog is up.
    plat::ui::SetModalAnswerer(
        [&](wxDialog& dlg)
        {
            dialogs.push_back(dlg.GetTitle().ToStdWstring());
            // The row the wizard works on.
            EXPECT_TRUE(app.m_bShareUploadRow);
            EXPECT_EQ(app.m_currentRecord.list_row_id, row.list_row_id);
            return static_cast<int>(wxID_CANCEL);
        });
    // The user clicks the row and chooses 共享/上传 from its menu.
    listclick::ChooseFromRowMenu(uploads, 0, 1);
    ASSERT_TRUE(xinput::WaitUntil([&] { return !dialogs.empty(); }));
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(app.m_bShareUploadRow);
    EXPECT_EQ(app.m_currentRecord.in_list, 0);
    EXPECT_EQ(app.m_currentRecord.list_row_id, L"");
}

// The friend list before a share and the session id before a share download
// come from a site that may be slow: each runs behind the wait window, whose
// 取消 (clicked) stops the request at once and leaves the window answering.
TEST_F(ShareDialogs, SlowFriendAndSessionRequestsRunBehindTheWaitWindowAndCancel)
{
    // Both answers take far longer than a user waits.
    server.Set("/friends.jsp", {200, Results("<success>1</success>"), 0, 2, 25000});
    server.Set("/request.jsp", {200, Results("<success>1</success>"), 0, 2, 25000});
    CUploadListSiteServices services(frame->EngineHost().Shell(), app, [] { return nullptr; });
    services.AttachFrame(frame);
    // Both requests return false when they are stopped. The second one reaches /request.jsp
    // because the fixture leaves ftpstr unset, so the download must ask for its target first.
    const struct
    {
        const char* name;
        const char* path;
        std::function<bool()> request;
    } cases[] = {
        {"friend list", "/friends.jsp",
         [&]
         {
             CTransferRecord record;
             return services.RequestFriendList(&record);
         }},
        {"session id", "/request.jsp",
         [&] { return StartShareDownload(*frame, app, L"1234.umd\r\n书\r\n\r\n1KB\r\n9"); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only requests from this index on count, so earlier ones for the same path cannot satisfy
        // `reached`.
        const size_t asked = server.Requests().size();
        // The main window's own pages are fetched from the site meanwhile.
        auto reached = [&]
        {
            const auto seen = server.Requests();
            for (size_t i = asked; i < seen.size(); i++)
                if (seen[i].Target() == c.path)
                    return true;
            return false;
        };
        bool sawWaitWindow = false;
        bool ownerDisabled = false;
        bool clicked = false;
        // c.request() does not return before the cancel, so the clicking has to come from timer
        // events that are delivered while it waits.
        wxTimer watch;
        watch.Bind(wxEVT_TIMER,
                   [&](wxTimerEvent&)
                   {
                       // Each tick does one step at most: move the pointer onto the button, click
                       // on a later tick, then nothing more. While sent input is still pending the
                       // tick is skipped, so the click cannot overtake the move.
                       if (clicked || xinput::InputPending())
                           return;
                       if (sawWaitWindow)
                       {
                           clicked = true;
                           EXPECT_TRUE(xinput::Send("click 1"));
                           return;
                       }
                       // Also waits until the server has seen the request, so the cancel stops one
                       // that is under way and not one that was never sent.
                       CSplashDlg* wait = CurrentWaitWindow();
                       if (!wait || !wait->IsShown() || !wait->Painted() || !reached())
                           return;
                       sawWaitWindow = true;
                       // Must be read while the wait window is up; afterwards the frame is
                       // expected to be enabled again.
                       ownerDisabled = !frame->IsEnabled();
                       const wxPoint p = xinput::Centre(wait->FindWindow(wxID_CANCEL));
                       EXPECT_TRUE(xinput::Send("mousemove " + xinput::Num(p.x) + " " + xinput::Num(p.y)));
                   });
        watch.Start(100);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(c.request());
        const auto took = std::chrono::steady_clock::now() - start;
        watch.Stop();
        EXPECT_TRUE(sawWaitWindow) << "the request held the window";
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(clicked);
        EXPECT_LT(took, std::chrono::seconds(20)) << "取消 did not stop the request";
        // No wait window and an enabled frame are also the state from which the next case has to
        // start.
        EXPECT_EQ(CurrentWaitWindow(), nullptr);
        EXPECT_TRUE(frame->IsEnabled());
        EXPECT_TRUE(reached());
    }
}

// The site's page can follow an upload link from its own script; only the
// user's click in the page, and a yes to the question that names the file,
// registers the upload.
TEST_F(ShareDialogs, ASitePageUploadsNothingWithoutTheUsersClickAndYes)
{
    app.WithShared([&](CFolivoAppState::Shared& s) { s.m_session.upload_url = base + L"/up.jsp"; });
    app.m_book.m_nBookKind = BOOK_TXT;
    app.m_book.m_strBookName = L"我的书";
    app.m_book.m_strSavePath = app.m_strAppDir;
    app.m_book.m_strFileName = L"private.key";
    app.m_currentRecord = CTransferRecord();
    WriteFile(dir / "private.key", "secret");
    // The script follows the very link that the anchor "up" carries, so the user's click is the
    // only difference between the two attempts.
    xfertest::Route page(200, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>"
                              "function getReceiver(){return '';}"
                              "setTimeout(function(){location.href='app:1002@ok';},50);"
                              "</script></head><body><p><a id=\"up\" href=\"app:1002@ok\" "
                              "style=\"font-size:32px\">上传</a></p></body></html>");
    page.contentType = "text/html; charset=utf-8";
    server.Set("/ebook/auto.jsp", page);
    // Used up in order: no to the first question, yes to the second. When the list is empty the
    // answer is no, so an unexpected extra question cannot confirm an upload.
    std::vector<int> answers = {plat::ui::IDCANCEL, plat::ui::IDOK};
    plat::ui::SetPromptAnswerer(
        [&](const plat::ui::PromptRecord& r)
        {
            prompts.push_back(r.text);
            const int answer = answers.empty() ? plat::ui::IDCANCEL : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        });
    auto queued = [&]
    {
        return app.WithShared([](const CFolivoAppState::Shared& s)
                              { return s.UploadQueue.size(); });
    };
    CWebView& view = *frame->SiteView();
    frame->ActivateView(L"CBCGIEView", 0);
    // Taken before the page is loaded, so that a higher count later comes from this page's script.
    const int ignored = view.IgnoredLinks();
    view.Navigate(base + L"/ebook/auto.jsp");
    // Also ends when something was queued, so a wrongly accepted link fails in the check below and
    // not after the full timeout.
    ASSERT_TRUE(xinput::WaitUntil([&] { return view.IgnoredLinks() > ignored || queued() > 0; }, 90000));
    // Lets events that are still waiting run before the test claims that nothing happened.
    wxtest::Pump();
    EXPECT_EQ(queued(), 0u) << "the page's own script registered an upload";
    EXPECT_TRUE(prompts.empty());

    // The user clicks, is shown the file, and says no.
    ASSERT_TRUE(ClickInPage(view, "up"));
    ASSERT_TRUE(xinput::WaitUntil([&] { return prompts.size() == 1; }));
    EXPECT_NE(prompts[0].find(app.m_strAppDir + L"/private.key"), std::wstring::npos)
        << plat::WideToUtf8(prompts[0]);
    wxtest::Pump();
    EXPECT_EQ(queued(), 0u);
    // An empty queue alone could also mean that the upload had already been sent, so the server's
    // record is checked too.
    for (const auto& request : server.Requests("PUT"))
        ADD_FAILURE() << "sent before the yes: " << request.Target();

    // Clicked again and confirmed: now it goes.
    ASSERT_TRUE(ClickInPage(view, "up"));
    ASSERT_TRUE(xinput::WaitUntil([&] { return queued() == 1; }));
    // One question per click, and none caused by the page's own script.
    EXPECT_EQ(prompts.size(), 2u);
}
