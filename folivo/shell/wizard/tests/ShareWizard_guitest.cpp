// The share wizard as a user goes through it over the main frame, with a
// logged-in session: the notice, the share mode with the agreement box, the
// summary; what is registered for upload afterwards (a row of the upload list
// and a REQ_UPLOAD record in the upload queue), and nothing after Cancel.
#include "folivo/shell/tests/TransferListClicks.h"
#include "folivo/shell/wizard/tests/WizardGuiFixture.h"
#include "folivo/shell/tests/MainWindowClicks.h"

#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/TransferListCtrl.h"
#include "folivo/shell/UploadListView.h"
#include "folivo/shell/wizard/BookSharePages.h"
#include "folivo/site/TransferLists.h"

using namespace wizardtest;

namespace
{

class ShareWizardGui : public WizardGui
{
protected:
    void SetUp() override
    {
        WizardGui::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        app.WithShared(
            [&](CFolivoAppState::Shared& s)
            {
                s.m_session.session_id = L"S1";
                s.m_session.vu_name = L"读者";
                s.m_session.upload_url = L"http://127.0.0.1:9/ebook/upload.jsp";
            });
        app.m_book.m_nBookKind = BOOK_TXT;
        app.m_book.m_strBookName = L"千字文";
        app.m_book.m_strAuthor = L"周兴嗣";
        app.m_book.m_strRemark = L"蒙学";
        app.m_book.m_strSavePath = plat::FromFsPath(dir / "made");
        app.m_book.m_strFileName = L"qzw.txt";
        std::ofstream(dir / "made" / "qzw.txt") << "text";
        Engine().Catalogue().InsertEntry(L"第一章", kPosTopLast, false, false, L"");
        site = std::make_unique<CUploadListSiteServices>(
            frame->EngineHost().Shell(), app, [this] { return UploadView(); });
        site->AttachFrame(frame);
    }
    void TearDown() override
    {
        site.reset();
        WizardGui::TearDown();
    }
    CUploadListView* UploadView() { return frame->ListFrame()->UploadView(); }
    // Runs the share wizard while the script drives it; its result.
    int RunShare(std::vector<Step> steps)
    {
        Script script(std::move(steps));
        const int result = site->RunShareWizard();
        EXPECT_TRUE(script.Done()) << "the wizard closed before its script ended";
        wxtest::Pump();
        return result;
    }
    size_t Queued()
    {
        return app.WithShared([](const CFolivoAppState::Shared& s)
                              { return s.UploadQueue.size(); });
    }

    std::unique_ptr<CUploadListSiteServices> site;
};

template <class P>
Step WaitFor()
{
    return Step([] { return ActivePage<P>() != nullptr && ModalDialog() == Wizard(); });
}

} // namespace

TEST_F(ShareWizardGui, ThreePagesRegisterTheMadeBookForUpload)
{
    const int result = RunShare({
        WaitFor<CBookSharePage0>(),
        [] { Shot(Wizard(), "share_notice"); },
        [] { Click(ActivePage<CBookSharePage0>()->m_dontRemind); },
        [] { Click(Wizard()->NextButton()); },
        WaitFor<CBookSharePage1>(),
        [] {
            // Sharing with friends now ends here.
            EXPECT_TRUE(Wizard()->FinishButton()->IsShown());
            EXPECT_TRUE(Wizard()->BackButton()->IsEnabled());
            Click(ActivePage<CBookSharePage1>()->m_choices[1]);
        },
        [] {
            EXPECT_TRUE(Wizard()->NextButton()->IsShown());
            EXPECT_FALSE(Wizard()->FinishButton()->IsShown());
            Click(ActivePage<CBookSharePage1>()->m_agree);
        },
        [] { Click(Wizard()->NextButton()); },
        // Without the consent the page stays.
        [this] {
            EXPECT_NE(ActivePage<CBookSharePage1>(), nullptr);
            ASSERT_FALSE(prompts.empty());
            EXPECT_NE(prompts.back().find(L"用户协议"), std::wstring::npos);
            Click(ActivePage<CBookSharePage1>()->m_agree);
        },
        [] { Shot(Wizard(), "share_mode"); },
        [] { Click(Wizard()->NextButton()); },
        WaitFor<CBookSharePage2>(),
        [] {
            auto* page = ActivePage<CBookSharePage2>();
            EXPECT_EQ(page->Value(1076), L"千字文");
            EXPECT_EQ(page->Value(1071), L"qzw.txt");
            EXPECT_EQ(page->Value(1074), L"周兴嗣");
            EXPECT_EQ(page->Value(1075), L"蒙学");
            EXPECT_EQ(page->Value(1078), L"TXT");
            EXPECT_EQ(page->Value(1077), L"1");
            Shot(Wizard(), "share_summary");
        },
        [] { Click(Wizard()->FinishButton()); },
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(app.m_nShareMode, 1);
    EXPECT_TRUE(app.IsTipOff(kShareNoticeTip));

    const std::deque<CTransferRecord> uploads =
        app.WithShared([](const CFolivoAppState::Shared& s) { return s.UploadQueue; });
    ASSERT_EQ(uploads.size(), 1u);
    const CTransferRecord& up = uploads.front();
    EXPECT_EQ(up.type, REQ_UPLOAD);
    EXPECT_EQ(up.file_name, L"千字文");
    EXPECT_EQ(up.file_path, plat::FromFsPath(dir / "made") + L"/qzw.txt");
    EXPECT_EQ(up.url, L"http://127.0.0.1:9/ebook/upload.jsp");
    EXPECT_EQ(up.share_type, 1);
    CUploadListView* view = UploadView();
    ASSERT_EQ(view->GetRowCount(), 1);
    EXPECT_EQ(view->GetItemText(0, UL_BOOK_NAME), L"千字文");
    EXPECT_EQ(view->GetItemText(0, UL_ROW_KEY), up.list_row_id);
}

// Cancel on any page registers nothing; an unticked notice box leaves the
// tips mask alone.
TEST_F(ShareWizardGui, CancelOnEachPageRegistersNothing)
{
    for (int pageIndex = 0; pageIndex < 3; ++pageIndex)
    {
        SCOPED_TRACE(pageIndex);
        std::vector<Step> steps = {WaitFor<CBookSharePage0>()};
        if (pageIndex >= 1)
            steps.insert(steps.end(), {[] { Click(Wizard()->NextButton()); }, WaitFor<CBookSharePage1>(),
                                       [] { Click(ActivePage<CBookSharePage1>()->m_choices[2]); }});
        if (pageIndex >= 2)
            steps.insert(steps.end(), {[] { Click(Wizard()->NextButton()); }, WaitFor<CBookSharePage2>()});
        steps.push_back([] { Click(Wizard()->CancelButton()); });
        EXPECT_EQ(RunShare(std::move(steps)), 2);
        EXPECT_EQ(app.m_nTipMask, 0);
        EXPECT_EQ(Queued(), 0u);
        EXPECT_EQ(UploadView()->GetRowCount(), 0);
    }
}

// With the notice switched off the wizard has two pages; sharing with
// friends now finishes on the mode page, without Back, and registers nothing
// yet (the friends are chosen first).
TEST_F(ShareWizardGui, WithoutTheNoticeFinishingOnFriendsNowRegistersNothing)
{
    app.SetTipOff(kShareNoticeTip);
    app.m_nShareMode = 2;
    app.m_currentRecord.list_row_id = L"5";
    const int result = RunShare({
        WaitFor<CBookSharePage1>(),
        [] {
            EXPECT_EQ(Wizard()->PageCount(), 2);
            EXPECT_TRUE(Wizard()->FinishButton()->IsShown());
            EXPECT_FALSE(Wizard()->BackButton()->IsEnabled());
            Click(ActivePage<CBookSharePage1>()->m_choices[2]);
        },
        [] {
            EXPECT_TRUE(Wizard()->NextButton()->IsShown());
            Click(ActivePage<CBookSharePage1>()->m_choices[0]);
        },
        [] { Click(Wizard()->FinishButton()); },
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(app.m_nShareMode, 0);
    EXPECT_TRUE(app.m_currentRecord.list_row_id.empty());
    EXPECT_EQ(app.m_currentRecord.share_type, 0);
    EXPECT_EQ(Queued(), 0u);
}

// Sharing a row of the upload list that is not on the site yet: the share
// command opens the wizard, and the summary registers the row's own book
// under the row's key, without a second row.
TEST_F(ShareWizardGui, ShareCommandOfAnUploadRowRegistersThatRow)
{
    app.SetTipOff(kShareNoticeTip);
    CUploadListView* view = UploadView();
    CTransferRecord row;
    row.file_name = L"旧书";
    row.kind_name = L"TXT";
    row.file_remark = L"旧的";
    row.file_path = plat::FromFsPath(dir / "made" / "qzw.txt");
    row.author = L"张三";
    ::UpdateUploadRow(view, row, 0);
    ASSERT_EQ(view->GetRowCount(), 1);
    // The user shows the upload list, clicks the row and chooses 共享/上传
    // from its menu; the wizard that opens is driven to its end.
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_UPLOADS));
    const wxPoint at = listclick::CellPoint(*view, 0, 1);
    ClickAt(at.x, at.y);
    ASSERT_TRUE(xinput::WaitUntil([&] { return view->SelectedRow() == 0; }));

    Script script({
        [at] { ClickAt(at.x, at.y, 3); },
        Until([] { return xinput::MenuShown(); }),
        [] { Xdo("key --delay 100 Down Return"); },
        WaitFor<CBookSharePage1>(),
        [] { Click(ActivePage<CBookSharePage1>()->m_choices[2]); },
        [] { Click(Wizard()->NextButton()); },
        WaitFor<CBookSharePage2>(),
        [] { Click(Wizard()->FinishButton()); },
    });
    ASSERT_TRUE(xinput::WaitUntil([&] { return script.Done() && !ModalDialog(); }, 90000));
    wxtest::Pump();

    EXPECT_EQ(app.m_nShareMode, 2);
    EXPECT_FALSE(app.m_bShareUploadRow);
    EXPECT_EQ(view->GetRowCount(), 1);
    const std::deque<CTransferRecord> uploads =
        app.WithShared([](const CFolivoAppState::Shared& s) { return s.UploadQueue; });
    ASSERT_EQ(uploads.size(), 1u);
    const CTransferRecord& up = uploads.front();
    EXPECT_EQ(up.file_name, L"旧书");
    EXPECT_EQ(up.author, L"张三");
    EXPECT_EQ(up.file_path, row.file_path);
    EXPECT_EQ(up.list_row_id, row.list_row_id);
    EXPECT_EQ(up.share_type, 2);
}
