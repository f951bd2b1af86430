/*
 * Runs the upload list's four commands and supplies the dialogs and upload hooks behind them.
 * Sharing a row copies its cells into the application's current record, then calls back into
 * CUploadListSiteServices, which shows the wizard and, depending on the chosen mode, goes on to
 * the friend list or packages the book. That callback exists only after AttachFrame has been
 * called with a frame while the view is there. The free functions at the end let other code
 * register uploads with the same hooks.
 */
#include "folivo/shell/UploadListView.h"

#include "folivo/engine/BookEngine.h"
#include "folivo/shell/AppLink.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/AppServices.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/commands/SiteClientHost.h"
#include "folivo/shell/wizard/MakeWizard.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LoginDialog.h"
#include "folivo/shell/MainFrm.h"
#include "platform/ui/Prompt.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/ShareDialogs.h"

#include <mutex>

namespace folivo
{

namespace
{
// The UL_ indices address cells by position in this table, so its order and theirs must change
// together. The three columns of width 0 are hidden by the base class but are read and written
// like the others.
const std::vector<TransferColumn> kColumns = {
    {L"共享未", 50},  {L"书名", 100},     {L"描述", 150}, {L"类型", 50},
    {L"制作时间", 100}, {L"上传比例", 100}, {L"本地路径", 100}, {L"作者", 100},
    {L"", 0},         {L"", 0},          {L"", 0},
};
} // namespace

CUploadListView::CUploadListView(wxWindow* parent, CFolivoAppState& app, TransferViewHost host)
    : CTransferListsView(parent, app, std::move(host), kColumns, UL_PERCENT,
                         {{ID_UPLOAD_SHARE, L"共享/上传"},
                          {ID_UPLOAD_WATCH, L"监控共享情况"},
                          {ID_UPLOAD_OPEN_LOCAL, L"打开本地文件"},
                          {ID_UPLOAD_BOOK_HOME, L"到此书籍主页"}},
                         ID_UPLOAD_BOOK_HOME)
{
}

void CUploadListView::OnCommand(int command)
{
    switch (command)
    {
    case ID_UPLOAD_SHARE:
        OnShareUpload();
        break;
    case ID_UPLOAD_WATCH:
        OnMonitorSharing();
        break;
    case ID_UPLOAD_OPEN_LOCAL:
        OnOpenLocalFile();
        break;
    case ID_UPLOAD_BOOK_HOME:
        OnBookHome();
        break;
    default:
        break;
    }
}

void CUploadListView::UpdateProgress(int percent, int rowKey)
{
    UpdateRowProgress(*this, LIST_UPLOAD, percent, rowKey);
}

void CUploadListView::OnShareUpload()
{
    const int row = SelectedRow();
    if (row < 0)
    {
        Tell(L"未选定项");
        return;
    }
    // A book the site has already: its send page.
    if (GetItemText(row, UL_SHARED) == L"YES")
    {
        OpenSitePage(L"/ebook/authorhome_send_" + UrlEncode(GetItemText(row, UL_SEQ_ID)) +
                     L".jsp");
        return;
    }
    // A reference to the application's one current record, not a copy: ShareUploadRow reads the
    // row's data from the same place.
    CTransferRecord& record = m_app.m_currentRecord;
    record.file_name = GetItemText(row, UL_BOOK_NAME);
    // A kind name that BookKindOfName maps to 0 does not overwrite the record's book_format.
    if (const int kind = BookKindOfName(GetItemText(row, UL_KIND)))
        record.book_format = kind;
    record.file_remark = GetItemText(row, UL_REMARK);
    record.file_path = GetItemText(row, UL_FILE_PATH);
    record.author = GetItemText(row, UL_AUTHOR);
    record.list_row_id = GetItemText(row, UL_ROW_KEY);
    record.online_name = GetItemText(row, UL_ONLINE_NAME);
    // While this is set, OpenAuthorBlog takes the book's kind from the current record instead of
    // the open book, so it must be set before the wizard starts.
    m_app.m_bShareUploadRow = true;
    record.in_list = 1;
    // The call returns only after the wizard and any follow-up dialog have closed, so the flags
    // hold for the whole share. Without an attached frame the function is empty and is skipped.
    if (m_runShareWizard)
        m_runShareWizard();
    // The row is shared (or not): a later upload or share of another book
    // must not take this row for its own.
    m_app.m_bShareUploadRow = false;
    record.in_list = 0;
    record.list_row_id.clear();
}

void CUploadListView::OnMonitorSharing()
{
    std::wstring id;
    if (!SelectedText(UL_SEQ_ID, id))
        return;
    // Logged out: the login command offers the login dialog first.
    if (SessionId().empty() && m_host.runCommand)
        m_host.runCommand(ID_LOGIN_LOGOUT);
    // Read again, because the user may have cancelled the login or it may have failed.
    if (SessionId().empty())
        return;
    // A row without a site id still opens the page, with master_id=1, whereas OnBookHome refuses
    // such a row.
    if (id.empty())
        id = L"1";
    OpenSitePage(L"/ebook/authorhome_sendmaster.jsp?master_id=" + UrlEncode(id));
}

void CUploadListView::OnOpenLocalFile()
{
    std::wstring path;
    if (!SelectedText(UL_FILE_PATH, path))
        return;
    if (!path.empty() && m_host.showFile)
        m_host.showFile(path);
}

void CUploadListView::OnBookHome()
{
    std::wstring id;
    if (!SelectedText(UL_SEQ_ID, id))
        return;
    if (id.empty())
    {
        Tell(L"图书还没共享，不存在图书主页");
        return;
    }
    OpenSitePage(L"/ebook/bookinfo_" + UrlEncode(id) + L".jsp");
}

// Returns 1 when the caller may go on and 0 when it has to stop. A logged-in user with another
// kind of book, or with a blog name, gets 1 at once; a BOOK_BLOG book without a blog name gets 0
// whatever the user answers. Each callback of the host may be empty, and without runLogin a
// logged-out user gets 0.
int OpenAuthorBlog(CFolivoAppState& app, const AuthorBlogHost& host)
{
    // Fetches the session anew on each call, since the login below changes it.
    auto session = [&app] { return app.Session(); };
    if (session().session_id.empty())
    {
        if (!host.runLogin || !host.runLogin())
            return 0;
        // The login command finds the new session and shows the user logged in.
        if (host.runCommand)
            host.runCommand(ID_LOGIN_LOGOUT);
    }
    const int kind = app.m_bShareUploadRow ? app.m_currentRecord.book_format
                                                : app.m_book.m_nBookKind;
    // Taken after the login, so the blog name belongs to the user who has just logged in.
    const SiteSession now = session();
    if (kind != BOOK_BLOG || !now.blog_name.empty())
        return 1;
    if (host.askYesNo &&
        host.askYesNo(L"你还没开通博客，现在开通吗？（开通后请重新从Folivo登录才能发表博客）"))
    {
        if (host.openUrl)
            host.openUrl(SessionJumpAddress(now.jump_format, now.session_id, SiteAddress(),
                                            L"/ebook/authorhome_blog.jsp"));
        // Logged out now: the next login brings the new blog's name.
        if (host.runCommand)
            host.runCommand(ID_LOGIN_LOGOUT);
    }
    return 0;
}

int OpenAuthorBlog(CMainFrame& frame, CFolivoAppState& app)
{
    AuthorBlogHost host;
    host.runLogin = [&frame, &app] { return RunLoginDialog(&frame, app) == wxID_OK; };
    host.runCommand = [&frame](int command) { frame.RunCommand(command); };
    host.askYesNo = [](const std::wstring& text)
    {
        return plat::ui::MessageBox(nullptr, text, L"Folivo",
                                    plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION) ==
               plat::ui::IDYES;
    };
    host.openUrl = [&frame](const std::wstring& url) { frame.OpenInBrowser(url); };
    return OpenAuthorBlog(app, host);
}

// `view` is a function, not a pointer, because the upload view may not exist yet or any more; it
// is asked again at each use.
CUploadListSiteServices::CUploadListSiteServices(IShellServices& shell, CFolivoAppState& app,
                                                 std::function<CUploadListView*()> view)
    : CNoSiteServices(shell), m_app(app), m_view(std::move(view))
{
}

// A null frame takes the callback out of the view again. The callback captures this object, so it
// has to be taken out before the object goes away. If there is no view at the time of the call,
// nothing is installed.
void CUploadListSiteServices::AttachFrame(CMainFrame* frame)
{
    m_frame = frame;
    if (CUploadListView* view = m_view ? m_view() : nullptr)
        view->m_runShareWizard = frame ? std::function<bool()>([this] { return ShareUploadRow(); })
                                       : std::function<bool()>();
}

// False means only that the wizard was cancelled. A failed friend list has already been reported
// to the user and still gives true.
bool CUploadListSiteServices::ShareUploadRow()
{
    if (RunShareWizard() == 2)
        return false;
    CTransferRecord& record = m_app.m_currentRecord;
    // Read after the wizard has closed, so that a mode chosen there counts.
    const int mode = m_app.m_nShareMode;
    if (mode == SHARE_WITH_FRIENDS)
    {
        record.parsed = 0;
        if (!RequestFriendList(&record))
        {
            plat::ui::MessageBox(m_frame, L"网络异常，不能获取好友列表！", L"Folivo",
                                 plat::ui::MB_OK | plat::ui::MB_ICONEXCLAMATION);
            return true;
        }
        record.share_type = SHARE_WITH_FRIENDS;
        RunShareDialog(L"1");
    }
    else if ((mode == SHARE_PUBLIC || mode == SHARE_SHELF_ONLY) &&
             record.book_format == BOOK_DIRECT_UPLOAD)
    {
        PackageForUpload(&record);
    }
    // Otherwise the summary page has registered the row's upload.
    return true;
}

int CUploadListSiteServices::RunShareWizard()
{
    if (!m_frame)
        return CNoSiteServices::RunShareWizard();
    int mode = WIZ_SHARE;
    CMakeWizard wizard(m_frame, WizardContext{m_app, m_frame->EngineHost().Engine()}, &mode);
    // Only the cancel result becomes 2, the value ShareUploadRow stops on; every other way of
    // closing gives 1.
    return plat::ui::ShowModal(wizard) == wxID_CANCEL ? 2 : 1;
}

bool CUploadListSiteServices::RequestFriendList(CTransferRecord* record)
{
    if (!record)
        return false;
    // The worker fills a copy: the record itself stays the UI thread's while
    // the window answers.
    CTransferRecord asked = *record;
    bool ok = false;
    const bool finished = RequestBehindWaitWindow(
        m_frame, m_app, [&](CSiteClient& client) { ok = client.RequestFriendList(asked); });
    // The record is overwritten only after a complete, successful request; otherwise the caller's
    // data stays as it was.
    if (!finished || !ok)
        return false;
    *record = asked;
    return true;
}

int CUploadListSiteServices::RunShareDialog(const std::wstring& text)
{
    if (!m_frame)
        return CNoSiteServices::RunShareDialog(text);
    CShareDlg dialog(m_frame, m_app, m_frame, text);
    // Has to come before ShowModal, which does not return until the dialog is closed.
    if (m_frame->m_onShareDialog)
        m_frame->m_onShareDialog(dialog);
    return plat::ui::ShowModal(dialog) == wxID_OK ? 1 : 2;
}

void CUploadListSiteServices::PackageForUpload(CTransferRecord* record)
{
    // Without a record or a frame the base class decides what happens, as in RunShareWizard and
    // RunShareDialog.
    if (!record || !m_frame)
        return CNoSiteServices::PackageForUpload(record);
    const CFolivoAppState::WorkerParts parts = m_app.ForWorkers();
    // The registrar lives for this call only, while the queue it works on belongs to the
    // application.
    CUploadRegistrar registrar(m_frame->EngineHost().Engine(), parts.lock, parts.shared.UploadQueue,
                               ShareUploadHooks(m_frame, m_app));
    registrar.PackageForUpload(*record);
}

// The hooks keep `app` by reference and `frame` as a pointer, so both must outlive them. A null
// frame is allowed: there is then no upload view, and openAuthorBlog runs with an empty host,
// which cannot log in or ask anything.
UploadHooks ShareUploadHooks(CMainFrame* frame, CFolivoAppState& app)
{
    UploadHooks hooks;
    hooks.openAuthorBlog = [frame, &app]
    { return (frame ? OpenAuthorBlog(*frame, app) : OpenAuthorBlog(app, AuthorBlogHost{})) != 0; };
    hooks.addUploadRow = [frame](CTransferRecord* record, const std::wstring& shown)
    {
        CUploadListView* view =
            frame && frame->ListFrame() ? frame->ListFrame()->UploadView() : nullptr;
        // The row shows `shown`; the record keeps its own file and takes the row's key.
        CTransferRecord row = *record;
        row.file_path = shown;
        ::UpdateUploadRow(view, row, 0);
        record->list_row_id = row.list_row_id;
    };
    hooks.wakeTransferThread = [] { AppServices().WakeTransferThread(); };
    // Read when the hook is called, not when it is made, so a login in between is taken into
    // account; the user name works the same way.
    hooks.uploadUrl = [&app] { return app.Session().upload_url; };
    hooks.userName = [&app] { return app.Session().vu_name; };
    return hooks;
}

// Uses the same hooks and queue as PackageForUpload, but also works without a frame. `source` is
// not changed; `shownPath` is handed to the registrar separately.
bool RegisterShareUpload(CMainFrame* frame, CFolivoAppState& app, CBookEngine& engine,
                         const CTransferRecord& source, const std::wstring& shownPath)
{
    const CFolivoAppState::WorkerParts parts = app.ForWorkers();
    CUploadRegistrar registrar(engine, parts.lock, parts.shared.UploadQueue,
                               ShareUploadHooks(frame, app));
    return registrar.RegisterUpload(source, shownPath);
}

// The leading :: is needed because the plain name would find this member, which takes a pointer,
// and not the free function.
void CUploadListSiteServices::UpdateUploadRow(CTransferRecord* record, int rowId)
{
    if (record)
        ::UpdateUploadRow(m_view ? m_view() : nullptr, *record, rowId);
}

std::wstring CUploadListSiteServices::UserName()
{
    return m_app.Session().vu_name;
}

std::wstring CUploadListSiteServices::UploadUrl()
{
    return m_app.Session().upload_url;
}

std::wstring CUploadListSiteServices::SiteAddress()
{
    // Without the namespace the call would find this method and recurse without end.
    return folivo::SiteAddress();
}

std::wstring CUploadListView::PrintTitle() const
{
    // The list's name in the navigation bar.
    const std::wstring name = UiText(ID_GOTO_UPLOADS);
    // Falls back to the built-in name when the language texts have none, so the printed title is
    // not empty.
    return name.empty() ? L"书籍上传" : name;
}

} // namespace folivo
