// The main frame's private messages and its other ways in, as the workers,
// the pages and a second instance use them: the hand-over codes, the end of a
// job, the advert links, web view 1, the pop-up notices, the chapter font over
// every page and files dropped on the window. The messages are sent straight
// to the frame's dispatcher; the files and the model are checked afterwards.
#include "folivo/shell/tests/MainFrameFixture.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/editor/WebSourceView.h"
#include "folivo/shell/ChapterFont.h"
#include "folivo/shell/PopupNotice.h"
#include "folivo/shell/ShareDialogs.h"
#include "folivo/shell/StatusAdvertLinks.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/CommandIds.h"

#include <wx/aui/auibar.h>
#include <wx/dnd.h>
#include <wx/hyperlink.h>
#include <wx/webview.h>

#include <fstream>

using namespace folivo;
namespace fs = std::filesystem;

namespace
{

struct MainFrameMessages : mainframe::MainFrameFixture
{
    void SetUp() override
    {
        ASSERT_DISPLAY();
        MainFrameFixture::SetUp();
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
    EXPECT_EQ(app.Imports().Size(), 0u);
    EXPECT_FALSE(app.HasPendingFiles()) << "the cancelled wizard let them go";

    // With a name: the files are queued for the command thread, each once.
    app.m_book.m_strBookName = L"书";
    prompts.clear();
    names.Add(wxString(plat::FromFsPath(dir / "in" / "b.htm")));
    // The command thread sleeps until the queue wakes it.
    std::atomic<int> wakes{0};
    app.Imports().SetWaker([&wakes] { ++wakes; });
    ASSERT_TRUE(target->OnDropFiles(0, 0, names));
    EXPECT_TRUE(xinput::WaitUntil([&] { return app.Imports().Pending(); }));
    app.Imports().SetWaker(nullptr);
    EXPECT_EQ(wakes, 1) << "queued without waking the command thread";
    EXPECT_EQ(app.Imports().Items(),
              (std::vector<std::wstring>{L"第1章-|" + plat::FromFsPath(dir / "in" / "a.txt"),
                                         L"第2章-|" + plat::FromFsPath(dir / "in" / "b.htm")}));
    EXPECT_FALSE(app.HasPendingFiles());
    EXPECT_TRUE(prompts.empty());
}
