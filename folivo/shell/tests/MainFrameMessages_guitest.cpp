// The main frame's private messages and its other ways in, as the workers,
// the pages and a second instance use them: the hand-over codes, the end of a
// job, the advert links, web view 1, the pop-up notices, the chapter font over
// every page and files dropped on the window. The files and the model are
// checked afterwards.
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/editor/WebSourceView.h"
#include "folivo/shell/AppServices.h"
#include "folivo/shell/ChapterFont.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/PopupNotice.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/ShareDialogs.h"
#include "folivo/shell/StatusAdvertLinks.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/dnd.h>
#include <wx/hyperlink.h>
#include <wx/webview.h>

#include <fstream>

using namespace folivo;
namespace fs = std::filesystem;

namespace
{

// What reaches the parts that are not joined to the frame here.
struct RecordingServices : IAppServices
{
    std::vector<std::string> calls;
    void StartCommandThread() override {}
    void StartTransferThread() override {}
    void PostStartupLogin() override {}
    bool WordModesAvailable() override { return false; }
    std::wstring PrintWordDocument(const std::wstring&) override { return {}; }
    bool AskPdfPath(wxWindow*, const std::wstring&, std::wstring&) override { return false; }
    bool ConvertPrintFileToPdf(const std::wstring&) override { return false; }
    int GetEntryCount() override { return 0; }
};

std::wstring ReadPage(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.rfind("\xFF\xFE", 0) == 0)
        return plat::Utf16BytesToWide(std::string_view(bytes).substr(2), false);
    return plat::Utf8ToWide(bytes);
}

struct MainFrameMessages : ::testing::Test
{
    fs::path dir = FreshTestDir("messages");
    CFolivoAppState app;
    CMainFrame* frame = nullptr;
    std::vector<std::wstring> prompts, tips, dialogs;
    RecordingServices services;

    void SetUp() override
    {
        ASSERT_DISPLAY();
        app.m_infoIni = dir / "information.ini";
        app.m_strAppDir = plat::FromFsPath(dir);
        fs::create_directories(dir / "current_data");
        LoadLanguage(L"-", dir);
        plat::ui::SetPromptAnswerer(
            [this](const plat::ui::PromptRecord& r)
            {
                prompts.push_back(r.text);
                return static_cast<int>(plat::ui::IDOK);
            });
        plat::ui::SetModalAnswerer(
            [this](wxDialog& dlg)
            {
                dialogs.push_back(dlg.GetTitle().ToStdWstring());
                return wxID_CANCEL;
            });
        SetTipPrompter(
            [this](wxWindow*, const std::wstring& text, int, int& noRemind)
            {
                tips.push_back(text);
                noRemind = 0;
                return plat::ui::IDCANCEL;
            });
        SetAppServices(&services);
        frame = new CMainFrame(app);
        frame->SetSize(40, 40, 1000, 700);
        frame->Show();
        ASSERT_TRUE(xinput::WaitShown(frame));
    }
    void TearDown() override
    {
        if (frame)
            frame->Close(true);
        wxtest::Pump();
        SetAppServices(nullptr);
        plat::ui::SetPromptAnswerer(nullptr);
        plat::ui::SetModalAnswerer(nullptr);
        SetTipPrompter(nullptr);
    }
    CBookEngine& Engine() { return frame->EngineHost().Engine(); }
    void AddChapters(int n)
    {
        for (int i = 1; i <= n; ++i)
        {
            const std::wstring text = L"第" + std::to_wstring(i) + L"章|x-|";
            frame->Messages().Dispatch(WM_ADD_ENTRY, reinterpret_cast<uintptr_t>(&text));
            WriteFile(dir / "current_data" / (std::to_string(i) + ".htm"),
                      "<html><body><p>page " + std::to_string(i) + "</p></body></html>");
        }
        wxtest::Pump();
    }
};

} // namespace

TEST_F(MainFrameMessages, HandOverCodes)
{
    // Code 2 opens the download-detail dialog of the linked book; code 3
    // runs the direct upload (its wizard) with the PDF as the file.
    const struct
    {
        unsigned code;
        const wchar_t* text;
        std::vector<std::wstring> dialogs;
        size_t prompts;
        const wchar_t* uploadPath;
    } cases[] = {
        {HANDOVER_RAISE, L"", {}, 0, L""},
        {HANDOVER_OPEN_PROJECT, L"", {}, 0, L""},
        // A project that cannot be opened is refused with a message.
        {HANDOVER_OPEN_PROJECT, L"/nowhere/书.fvb", {}, 1, L""},
        {HANDOVER_LINKED_BOOK, L"folivo://1234/", {L"下载提示"}, 0, L""},
        {HANDOVER_UPLOAD_PDF, L"", {}, 0, L""},
        {HANDOVER_UPLOAD_PDF, L"/home/u/a b.pdf", {L"制作书籍向导"}, 0, L"/home/u/a b.pdf"},
        {9, L"ignored", {}, 0, L""},
    };
    std::wstring linkedUrl;
    frame->m_onLinkDialog = [&](wxDialog& dlg)
    {
        auto* down = dynamic_cast<CShowDownDlg*>(&dlg);
        ASSERT_NE(down, nullptr);
        linkedUrl = down->Browser()->Browser()->GetCurrentURL().ToStdWstring();
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        prompts.clear();
        dialogs.clear();
        app.m_book.m_strUploadLocalPath.clear();
        std::vector<unsigned> handled;
        frame->m_onHandOver = [&](unsigned code, const std::wstring&) { handled.push_back(code); };
        std::wstring text = c.text;
        frame->Messages().Dispatch(WM_COPYDATA, c.code, reinterpret_cast<intptr_t>(&text));
        wxtest::Pump();
        EXPECT_EQ(handled, std::vector<unsigned>{c.code});
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(prompts.size(), c.prompts);
        EXPECT_EQ(app.m_book.m_strUploadLocalPath, c.uploadPath);
        EXPECT_TRUE(frame->IsShown());
    }
    EXPECT_NE(linkedUrl.find(L"/ebook/down_detail.jsp?book_id=1234&methodInvoke=getDetail"),
              std::wstring::npos)
        << linkedUrl;
    EXPECT_EQ(LinkedBookId(L"folivo://12%2F/x"), L"12%2F");
    EXPECT_EQ(LinkedBookId(L"folivo:///5"), L"/5");
}

TEST_F(MainFrameMessages, JobEndShowsTheNamedEntryWhenNoneIsSelected)
{
    AddChapters(3);
    Engine().Catalogue().ClearSelection();
    Engine().m_nCurrentEntryId = 1;
    frame->Messages().Dispatch(WM_JOB_STATE, 0, 3);
    frame->Messages().Dispatch(WM_JOB_STATE, 1, 0);
    EXPECT_EQ(Engine().m_nCurrentEntryId, 1) << "lParam 0 shows nothing";
    frame->Messages().Dispatch(WM_JOB_STATE, 0, 3);
    frame->Messages().Dispatch(WM_JOB_STATE, 1, 3);
    EXPECT_EQ(Engine().m_nCurrentEntryId, 3);
    EXPECT_EQ(Engine().Catalogue().FirstSelected(), 3);
    // A selected entry wins over the one the job names.
    Engine().Catalogue().SelectEntryItem(2);
    frame->Messages().Dispatch(WM_JOB_STATE, 1, 3);
    EXPECT_EQ(Engine().m_nCurrentEntryId, 2);
}

TEST_F(MainFrameMessages, AdvertLinksWebViewOneAndPopups)
{
    frame->m_requestAdvert = [](const std::atomic<bool>&)
    { return std::wstring(L"5-|30-|A|https://a.example/x-|B|b.htm"); };
    frame->Messages().Dispatch(WM_REFRESH_AD, 1, 0);
    CStatusAdvertLinks* links = frame->AdvertLinks();
    // The reply comes from a thread of its own.
    ASSERT_TRUE(xinput::WaitUntil([&] { return links->Numbers() == std::make_pair(5, 30); }));
    ASSERT_TRUE(links->First());
    EXPECT_TRUE(links->First()->IsShown());
    EXPECT_EQ(links->First()->GetLabel(), L"A");
    EXPECT_EQ(links->Second()->GetLabel(), L"B");
    EXPECT_EQ(links->Numbers(), std::make_pair(5, 30));
    frame->Messages().Dispatch(WM_REFRESH_AD, 0, 0);
    EXPECT_FALSE(links->First()->IsShown());

    // Web view 1 is the editor's source tab.
    auto* tabs = dynamic_cast<CTabbedViewView*>(frame->FindView(L"CBCGIEView", 1)->GetParent());
    ASSERT_TRUE(tabs);
    const std::wstring address = L"about:blank";
    frame->Messages().Dispatch(WM_WEBVIEW_NAVIGATE, reinterpret_cast<uintptr_t>(&address));
    EXPECT_EQ(tabs->Web()->Address(), address);

    // The pop-ups take their texts from the record and open through the
    // pop-up command.
    const struct
    {
        unsigned msg;
        const wchar_t* title;
        const wchar_t* link;
    } cases[] = {
        {WM_SHOW_STATUS_POPUP, L"信息提示", L"上传完毕"},
        {WM_FRIEND_SHARE, L"你的朋友小明分享给你一本书籍", L"《三国》"},
        {WM_DOWNLOAD_DONE, L"信息提示", L"《三国》下载完毕"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.msg);
        CTransferRecord record;
        record.message = L"上传完毕";
        record.upload_user = L"小明";
        record.file_name = L"三国";
        frame->Messages().Dispatch(c.msg, reinterpret_cast<uintptr_t>(&record));
        EXPECT_TRUE(xinput::WaitUntil(
            [&]
            {
                for (wxWindow* w : wxTopLevelWindows)
                    if (dynamic_cast<CPopupNotice*>(w) && w->IsShown())
                        return true;
                return false;
            }));
        EXPECT_EQ(app.m_currentRecord.message, c.title);
        EXPECT_EQ(app.m_currentRecord.local_file, c.link);
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<CPopupNotice*>(w))
                w->Close(true);
        wxtest::Pump();
    }
}

TEST_F(MainFrameMessages, ChapterFontOnEveryPageAndOffAgain)
{
    AddChapters(2);
    ChapterFontChoice choice;
    choice.size = 18;
    choice.effects = ChapterFontChoice::Bold;
    choice.face = L"宋体\"><script>";
    intptr_t clear = 0;
    // A choice of size 0 without clearing does nothing.
    ChapterFontChoice none;
    frame->Messages().Dispatch(WM_APPLY_FONT, reinterpret_cast<uintptr_t>(&none), 0);
    EXPECT_EQ(ReadPage(dir / "current_data" / "1.htm").find(L"folivo:true;"), std::wstring::npos);

    frame->Messages().Dispatch(WM_APPLY_FONT, reinterpret_cast<uintptr_t>(&choice), clear);
    for (const char* page : {"1.htm", "2.htm"})
    {
        SCOPED_TRACE(page);
        const std::wstring text = ReadPage(dir / "current_data" / page);
        EXPECT_NE(text.find(L"font-size:18px;"), std::wstring::npos) << plat::WideToUtf8(text);
        EXPECT_NE(text.find(L"font-weight: bold;"), std::wstring::npos);
        EXPECT_NE(text.find(L"folivo:true;"), std::wstring::npos);
        EXPECT_EQ(text.find(L"<script>"), std::wstring::npos);
    }
    clear = 1;
    frame->Messages().Dispatch(WM_APPLY_FONT, reinterpret_cast<uintptr_t>(&choice), clear);
    for (const char* page : {"1.htm", "2.htm"})
    {
        SCOPED_TRACE(page);
        const std::wstring text = ReadPage(dir / "current_data" / page);
        EXPECT_EQ(text.find(L"folivo:true;"), std::wstring::npos) << plat::WideToUtf8(text);
        EXPECT_NE(text.find(L"page"), std::wstring::npos);
    }
}

TEST_F(MainFrameMessages, DroppedFilesBecomeImportItemsOnceTheBookHasAName)
{
    WriteFile(dir / "in" / "a.txt", "第一行\n");
    WriteFile(dir / "in" / "b.htm", "<p>b</p>");
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_TRUE(target);
    wxArrayString names;
    names.Add(wxString(plat::FromFsPath(dir / "in" / "a.txt")));

    // Without a book name: the message, then the new-book wizard.
    fs::remove_all(dir / "current_data");
    ASSERT_TRUE(target->OnDropFiles(0, 0, names));
    EXPECT_TRUE(xinput::WaitUntil([&] { return !dialogs.empty(); }));
    EXPECT_EQ(prompts, std::vector<std::wstring>{L"请先设置好书籍基本信息"});
    EXPECT_TRUE(fs::is_directory(dir / "current_data"));
    {
        std::lock_guard<std::mutex> lock(app.m_lock);
        EXPECT_TRUE(app.ImportQueue.empty());
        EXPECT_TRUE(app.m_pendingFiles.empty()) << "the cancelled wizard let them go";
    }

    // With a name: the files are queued for the command thread, each once.
    app.m_book.m_strBookName = L"书";
    prompts.clear();
    names.Add(wxString(plat::FromFsPath(dir / "in" / "b.htm")));
    ASSERT_TRUE(target->OnDropFiles(0, 0, names));
    EXPECT_TRUE(xinput::WaitUntil(
        [&]
        {
            std::lock_guard<std::mutex> lock(app.m_lock);
            return app.m_bImportPending;
        }));
    std::lock_guard<std::mutex> lock(app.m_lock);
    EXPECT_EQ(std::vector<std::wstring>(app.ImportQueue.begin(), app.ImportQueue.end()),
              (std::vector<std::wstring>{L"第1章-|" + plat::FromFsPath(dir / "in" / "a.txt"),
                                         L"第2章-|" + plat::FromFsPath(dir / "in" / "b.htm")}));
    EXPECT_TRUE(app.m_pendingFiles.empty());
    EXPECT_TRUE(prompts.empty());
}

// A page's text goes into the editor as text: its markup characters are
// escaped before the line breaks are added.
TEST_F(MainFrameMessages, InsertedPageTextIsEscapedText)
{
    auto* tabs = dynamic_cast<CTabbedViewView*>(frame->FindView(L"CTabbedViewView", 0));
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_EDITOR));
    CHtmlEditor* editor = tabs->Editor();
    editor->SetPageHtml(plat::FromFsPath(dir / "current_data" / "1.htm"),
                        L"<html><body><p>start</p></body></html>");
    ASSERT_TRUE(xinput::WaitUntil([&] { return editor->Settled(); }));
    WriteFile(dir / "source.htm",
              "<html><body><p>a&lt;img src=x onerror=alert(1)&gt; &amp; b</p></body></html>");
    const std::wstring address = plat::FromFsPath(dir / "source.htm");
    // The caret, where the text goes, is put into the page by a click.
    const wxRect page = editor->GetScreenRect();
    ASSERT_TRUE(xinput::Click(wxPoint(page.x + 40, page.y + 20)));
    frame->Messages().Dispatch(WM_INSERT_TEXT, reinterpret_cast<uintptr_t>(&address));
    std::wstring body;
    EXPECT_TRUE(xinput::WaitUntil(
        [&]
        {
            body = editor->GetBodyHtml();
            return body.find(L"a&lt;img") != std::wstring::npos;
        },
        10000))
        << plat::WideToUtf8(body);
    EXPECT_EQ(body.find(L"<img"), std::wstring::npos) << plat::WideToUtf8(body);
}

// Logged in by the automatic login with the button still showing "log in":
// the command only turns the button; the next one logs out.
TEST_F(MainFrameMessages, LoginButtonFollowsTheSession)
{
    app.m_session.session_id = L"sid";
    app.m_bLoggedInButton = 0;
    const int id = plat::ui::WxCommandId(ID_LOGIN_LOGOUT);
    ASSERT_TRUE(mainclick::ClickTool(*frame, ID_LOGIN_LOGOUT));
    EXPECT_EQ(app.m_bLoggedInButton, 1);
    EXPECT_EQ(app.m_session.session_id, L"sid");
    EXPECT_EQ(frame->MainToolBar()->FindTool(id)->GetLabel(), L"注销");
    ASSERT_TRUE(mainclick::ClickTool(*frame, ID_LOGIN_LOGOUT));
    EXPECT_EQ(app.m_bLoggedInButton, 0);
    EXPECT_EQ(app.m_session.session_id, L"");
    EXPECT_EQ(frame->MainToolBar()->FindTool(id)->GetLabel(), L"登录");
    EXPECT_TRUE(prompts.empty());
    // Logged out, the command offers the login dialog; cancelled, nothing
    // changes.
    std::vector<std::wstring> dialogs;
    plat::ui::SetModalAnswerer(
        [&](wxDialog& dlg)
        {
            dialogs.push_back(dlg.GetTitle().ToStdWstring());
            return wxID_CANCEL;
        });
    ASSERT_TRUE(mainclick::ClickTool(*frame, ID_LOGIN_LOGOUT));
    plat::ui::SetModalAnswerer(nullptr);
    EXPECT_EQ(dialogs, std::vector<std::wstring>{L"登录"});
    EXPECT_EQ(app.m_bLoggedInButton, 0);
    EXPECT_EQ(frame->MainToolBar()->FindTool(id)->GetLabel(), L"登录");
    EXPECT_TRUE(prompts.empty());
}
