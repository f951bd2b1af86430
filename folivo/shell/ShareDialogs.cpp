#include "folivo/shell/ShareDialogs.h"

#include "folivo/engine/BookEngine.h"
#include "folivo/shell/AppLink.h"
#include "folivo/shell/AppServices.h"
#include "folivo/shell/DownloadListView.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/LoginDialog.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/UploadListView.h"
#include "folivo/shell/commands/SiteClientHost.h"
#include "folivo/site/ConsoleTransfer.h"
#include "folivo/site/ShareDownload.h"
#include "folivo/site/TransferLists.h"
#include "folivo/site/TransferThread.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"

#include <wx/sizer.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace folivo
{

namespace
{

constexpr int kCancel = 2;
constexpr int kOk = 1;

void Tell(wxWindow* parent, const std::wstring& text)
{
    plat::ui::MessageBox(parent, text, L"Folivo", plat::ui::MB_OK | plat::ui::MB_ICONEXCLAMATION);
}

// The sender shown for a book from the site: the site's host name.
std::wstring SiteDomain()
{
    return xfer::HostOf(SiteAddress());
}

// Ends the dialog with `code` (a dialog shown without its own loop is hidden).
void CloseWithCode(wxDialog& dialog, int code)
{
    if (dialog.IsModal())
        dialog.EndModal(code);
    else
    {
        dialog.SetReturnCode(code);
        dialog.Hide();
    }
}

// Ends the dialog that holds `view` with `code` once the page's callback is over.
void EndHoldingDialog(CWebView& view, int code)
{
    if (auto* dialog = dynamic_cast<wxDialog*>(wxGetTopLevelParent(&view)))
        dialog->CallAfter([dialog, code] { CloseWithCode(*dialog, code); });
}

// The session's upload target; asked for when the session has none, behind
// the wait window over `owner`.
std::wstring UploadTarget(wxWindow* owner, CFolivoAppState& app)
{
    if (app.Session().ftpstr.empty())
        RequestBehindWaitWindow(owner, app, [](CSiteClient& client) { client.RequestSessionId(); });
    return app.Session().ftpstr;
}

CDownloadListView* DownloadList(CMainFrame* frame)
{
    CListSplitFrame* lists = frame ? frame->ListFrame() : nullptr;
    return lists ? lists->DownloadView() : nullptr;
}

// Shows the download list in the list frame, with tab 1 of the navigation bar.
void ShowDownloads(CMainFrame* frame)
{
    if (!frame)
        return;
    frame->RunCommand(ID_VIEW_DOWNLOADS);
    frame->EngineHost().Shell().ShowNavigationPane(1);
}

// What bounds each running share download, by key (UI thread only).
struct RunningShare
{
    std::chrono::steady_clock::time_point deadline;
    unsigned long long limit = 0;
    std::wstring folder;
};
std::map<int, RunningShare> g_runningShares;
ShareDownloadBounds g_shareBounds;

// Why the share download must stop now: its time is over, its file past its
// size, or the disk is down to its reserve.
bool OverShareBounds(const RunningShare& bounds, const std::wstring& file)
{
    if (std::chrono::steady_clock::now() >= bounds.deadline)
        return true;
    std::error_code ec;
    const auto size = std::filesystem::file_size(plat::ToFsPath(file), ec);
    if (!ec && size > bounds.limit)
        return true;
    return xfer::RoomBeyond(bounds.folder, g_shareBounds.reserveBytes) == 0;
}

// One tick of share download `key`: every line waiting is read; the last
// percent shows in the row. Once wget has ended and its lines are read, the
// row shows the file (or the error), the timer stops and the run's runner and
// lines go.
void ShareDownloadTick(CMainFrame* frame, CFolivoAppState& app, int key)
{
    CRedirect* runner = nullptr;
    std::list<std::wstring> lines;
    CTransferRecord record;
    bool running = false;
    const bool known = app.WithShared(
        [&](CFolivoAppState::Shared& shared)
        {
            auto found = shared.ShareRunners.find(key);
            auto output = shared.ShareOutputs.find(key);
            auto kept = shared.RecordsByKey.find(key);
            if (found == shared.ShareRunners.end() || output == shared.ShareOutputs.end() ||
                kept == shared.RecordsByKey.end())
                return false;
            runner = found->second.get();
            record = kept->second;
            // Asked before the lines are taken: once wget has ended, every
            // line it wrote is in the list.
            running = runner->IsRunning();
            lines.swap(output->second);
            return true;
        });
    if (!known)
        return;
    int percent = -1;
    for (const std::wstring& line : lines)
    {
        const xfer::LineReading reading = xfer::ReadWgetLine(plat::WideToUtf8(line));
        if (reading.percent >= 0)
            percent = reading.percent;
    }
    CDownloadListView* view = DownloadList(frame);
    if (percent > 0 && percent < 100 && view)
        view->UpdateProgress(percent, SettingToInt(record.list_row_id));
    const auto bounds = g_runningShares.find(key);
    if (running)
    {
        // wget bounds neither the size nor the whole run: it is stopped
        // here, and the run ends as a failure.
        if (bounds != g_runningShares.end() && OverShareBounds(bounds->second, record.file_path))
            runner->Stop();
        return;
    }
    frame->EngineHost().Shell().KillTimer(ShareTimerId(key));
    std::error_code ec;
    const std::filesystem::path file = plat::ToFsPath(record.file_path);
    record.end_time = TransferTimeText();
    const bool withinBounds =
        bounds == g_runningShares.end() ||
        std::filesystem::file_size(file, ec) <= bounds->second.limit;
    if (runner->LastStatus().Succeeded() && std::filesystem::is_regular_file(file, ec) &&
        withinBounds)
    {
        record.percent = 100;
        record.error.clear();
    }
    else
    {
        // What a failed run left behind is no book.
        std::filesystem::remove(file, ec);
        record.error = L"《" + record.file_name + L"》下载失败";
        record.file_path.clear();
    }
    if (bounds != g_runningShares.end())
        g_runningShares.erase(bounds);
    std::unique_ptr<CRedirect> ended;
    app.WithShared(
        [&](CFolivoAppState::Shared& shared)
        {
            shared.RecordsByKey[key] = record;
            // The run is over: its runner and lines are not kept for ever.
            auto found = shared.ShareRunners.find(key);
            if (found != shared.ShareRunners.end())
            {
                ended = std::move(found->second);
                shared.ShareRunners.erase(found);
            }
            shared.ShareOutputs.erase(key);
        });
    ended.reset(); // outside the lock: its thread may still be joined
    if (view)
        ::UpdateDownloadRow(view, record, 1);
    frame->PostPopup(L"信息提示", !record.error.empty() ? record.error
                                                     : L"《" + record.file_name + L"》下载完毕");
}

} // namespace

// ---- The upload pages' host ----

CSiteLinkHost::CSiteLinkHost(CFolivoAppState& app, std::function<CMainFrame*()> frame)
    : m_app(app), m_frame(std::move(frame))
{
}

std::wstring CSiteLinkHost::LocalPage(const std::wstring& page) const
{
    return plat::PathToFileUrl(m_app.m_strAppDir + L"/html/" + page);
}

UploadPageData* CSiteLinkHost::UploadData()
{
    return &m_upload;
}

void CSiteLinkHost::RefreshUploadData()
{
    CTransferRecord& record = m_app.m_currentRecord;
    const CBookSettings& book = m_app.m_book;
    if (record.file_name.empty())
    {
        record.file_name = book.m_strBookName;
        record.author = book.m_strAuthor;
        if (record.book_format != BOOK_DIRECT_UPLOAD)
            record.file_path = book.m_strSavePath + L"/" + book.m_strFileName;
    }
    m_upload.fileName = record.file_name;
    m_upload.userName = m_app.Session().vu_name;
    m_upload.author = record.author;
    std::error_code ec;
    const auto size = std::filesystem::file_size(plat::ToFsPath(record.file_path), ec);
    m_upload.sizeText = ec ? std::wstring() : UploadSizeText(size);
    m_upload.friends.assign(record.friend_list.begin(), record.friend_list.end());
}

void CSiteLinkHost::BeforePageFill(CWebView&, const std::wstring& url)
{
    if (url.find(L"upload_step2.htm") != std::wstring::npos)
        RefreshUploadData();
}

void CSiteLinkHost::OnPageLoaded(CWebView&, const std::wstring& url)
{
    // The friends the page got are taken off the record.
    if (url.find(L"upload_step2.htm") != std::wstring::npos)
        m_app.m_currentRecord.friend_list.assign(m_upload.friends.begin(), m_upload.friends.end());
}

void CSiteLinkHost::OnLoginForUpload(CWebView& view)
{
    if (!m_app.Session().session_id.empty())
        return;
    CMainFrame* frame = m_frame();
    if (RunLoginDialog(wxGetTopLevelParent(&view), m_app) == wxID_OK)
    {
        // The login button shows the user logged in.
        if (frame)
            frame->ShowLoginState(true);
        RefreshUploadData();
        view.Navigate(LocalPage(L"upload_step2.htm"));
        return;
    }
    Tell(wxGetTopLevelParent(&view), L"密碼錯誤或登錄失敗！");
    view.Navigate(LocalPage(L"upload_step1.html"));
}

std::wstring CSiteLinkHost::FileToUpload() const
{
    const CTransferRecord& current = m_app.m_currentRecord;
    if (current.book_format == BOOK_DIRECT_UPLOAD || m_app.m_bShareUploadRow)
        return current.file_path;
    const CBookSettings& book = m_app.m_book;
    return book.m_strSavePath + L"/" + book.m_strFileName;
}

void CSiteLinkHost::OnConfirmUpload(CWebView& view, const std::wstring& receivers)
{
    CMainFrame* frame = m_frame();
    if (!frame)
        return;
    // The page is the site's: the user sees which file leaves this computer
    // and says yes before anything is queued.
    const std::wstring file = FileToUpload();
    if (plat::ui::MessageBox(wxGetTopLevelParent(&view),
                             L"将要把下面这个文件上传到网站：\n\n" + file + L"\n\n确定上传吗？", L"Folivo",
                             plat::ui::MB_OKCANCEL | plat::ui::MB_ICONQUESTION) != plat::ui::IDOK)
        return;
    CTransferRecord& current = m_app.m_currentRecord;
    current.friends = receivers;
    CBookEngine& engine = frame->EngineHost().Engine();
    if (current.book_format == BOOK_DIRECT_UPLOAD)
    {
        const CFolivoAppState::WorkerParts parts = m_app.ForWorkers();
        CUploadRegistrar registrar(engine, parts.lock, parts.shared.UploadQueue,
                                   ShareUploadHooks(frame, m_app));
        registrar.PackageForUpload(current);
    }
    else
    {
        CTransferRecord source;
        source.friends = receivers;
        RegisterShareUpload(frame, m_app, engine, source, L"");
    }
    EndHoldingDialog(view, wxID_OK);
}

LangTextLookup PageLangTexts(unsigned first)
{
    return [first](int index, std::wstring& text)
    {
        text = UiText(first + static_cast<unsigned>(index));
        return !text.empty();
    };
}

// ---- CShareDlg ----

CShareDlg::CShareDlg(wxWindow* parent, CFolivoAppState& app, CMainFrame* frame,
                     const std::wstring& param)
    : wxDialog(parent, wxID_ANY, L"书籍分享", wxDefaultPosition, wxSize(720, 540),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      CSiteLinkHost(app, [frame] { return frame; }), m_strParam(param)
{
    SetName("CShareDlg");
    m_wndBrowser = new CWebView(this, app.m_nNextWebViewId++,
                                TrustedOrigins{app.m_strAppDir + L"/html", SiteAddress()}, this);
    m_wndBrowser->SetCommandMap({{L"cancel", kCancel}, {L"down", ID_START_DOWNLOAD}});
    m_wndBrowser->SetLangLookup(PageLangTexts(0x0C0000F0));
    RefreshUploadData();
    m_wndBrowser->SetUploadData(UploadData());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_wndBrowser, 1, wxEXPAND);
    SetSizer(sizer);
    const std::wstring caption = UiText(0x0C0000FC);
    if (!caption.empty())
        SetTitle(caption);
    m_wndBrowser->Navigate(LocalPage(L"upload_step2.htm"));
    CentreOnParent();
}

void CShareDlg::OnNamedCommand(CWebView&, int commandId, const std::wstring& text)
{
    if (commandId == kCancel)
    {
        CallAfter([this] { CloseWithCode(*this, wxID_CANCEL); });
        return;
    }
    if (commandId != ID_START_DOWNLOAD)
        return;
    CMainFrame* frame = m_frame();
    if (!frame || !StartShareDownload(*frame, m_app, text, this))
        return;
    CallAfter(
        [this, frame]
        {
            CloseWithCode(*this, wxID_OK);
            ShowDownloads(frame);
        });
}

// ---- CShowDownDlg ----

CShowDownDlg::CShowDownDlg(wxWindow* parent, CFolivoAppState& app, CMainFrame* frame,
                           const std::wstring& bookId)
    : wxDialog(parent, wxID_ANY, L"下载提示", wxDefaultPosition, wxSize(720, 540),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      CSiteLinkHost(app, [frame] { return frame; }), m_strBookId(bookId)
{
    SetName("CShowDownDlg");
    m_wndBrowser = new CWebView(this, app.m_nNextWebViewId++,
                                TrustedOrigins{app.m_strAppDir + L"/html", SiteAddress()}, this);
    m_wndBrowser->SetCommandMap({{L"cancel", kOk}, {L"down", ID_START_DOWNLOAD}});
    m_wndBrowser->SetLangLookup(PageLangTexts(0x0C0000E0));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_wndBrowser, 1, wxEXPAND);
    SetSizer(sizer);
    m_wndBrowser->Navigate(SiteAddress() + L"/ebook/down_detail.jsp?book_id=" + UrlEncode(m_strBookId) +
                           L"&methodInvoke=getDetail");
    CentreOnParent();
}

void CShowDownDlg::OnNamedCommand(CWebView&, int commandId, const std::wstring& text)
{
    if (commandId == kOk)
    {
        CallAfter([this] { CloseWithCode(*this, wxID_OK); });
        return;
    }
    if (commandId != ID_START_DOWNLOAD)
        return;
    CMainFrame* frame = m_frame();
    if (!QueueLinkedDownload(frame, m_app, text, this))
        return;
    CallAfter(
        [this, frame]
        {
            CloseWithCode(*this, wxID_OK);
            ShowDownloads(frame);
        });
}

// ---- The downloads ----

bool StartShareDownload(CMainFrame& frame, CFolivoAppState& app, const std::wstring& text,
                        wxWindow* owner)
{
    CTransferRecord record = xfer::ShareDownloadRecord(text, L"\r\n", SiteDomain());
    const std::wstring target = UploadTarget(owner ? owner : &frame, app);
    const std::wstring refusal =
        xfer::ShareDownloadRefusal(record.server_filename, target, SiteAddress());
    if (!refusal.empty())
    {
        Tell(&frame, refusal);
        return false;
    }
    std::wstring folder = app.m_strUserSavePath;
    if (folder.empty())
        folder = app.m_strAppDir;
    std::error_code ec;
    std::filesystem::create_directories(plat::ToFsPath(folder), ec);
    const unsigned long long siteSize = xfer::SizeOfRow(record.file_size);
    const unsigned long long limit = xfer::DownloadLimit(siteSize, g_shareBounds.maxBytes);
    if (xfer::RoomBeyond(folder, g_shareBounds.reserveBytes) < (siteSize > 0 ? limit : 1))
    {
        Tell(&frame, L"保存文件夹“" + folder + L"”所在的磁盘空间不足，没有下载《" + record.file_name +
                         L"》。");
        return false;
    }
    const int key =
        app.WithShared([](CFolivoAppState::Shared& shared) { return ++shared.m_nDownloadKey; });
    record.start_time = TransferTimeText();
    record.file_path = xfer::NewDownloadPath(folder, xfer::FileEnding(record.server_filename));
    // The row shows the file once it is there.
    CTransferRecord row = record;
    row.file_path.clear();
    ::UpdateDownloadRow(DownloadList(&frame), row, 0);
    record.list_row_id = row.list_row_id;
    CRedirect* runner = nullptr;
    std::list<std::wstring>* output = nullptr;
    app.WithShared(
        [&](CFolivoAppState::Shared& shared)
        {
            shared.RecordsByKey[key] = record;
            output = &shared.ShareOutputs[key];
            auto& slot = shared.ShareRunners[key];
            slot = std::make_unique<CRedirect>();
            runner = slot.get();
        });
    g_runningShares[key] = {std::chrono::steady_clock::now() + g_shareBounds.maxTime, limit, folder};
    plat::ProcessSpec command = xfer::WgetCommand(target + record.server_filename, record.file_path);
    command.workDir = plat::ToFsPath(app.m_strAppDir);
    CMainFrame* f = &frame;
    CFolivoAppState* a = &app;
    // The runner writes its lines into the list under the lock, line by line.
    frame.EngineHost().Engine().RunRedirected(runner, output, &app.ForWorkers().lock, command,
                                              ShareTimerId(key), 100,
                                              [f, a, key] { ShareDownloadTick(f, *a, key); });
    return true;
}

void SetShareDownloadBounds(const ShareDownloadBounds& bounds)
{
    g_shareBounds = bounds;
}

bool QueueLinkedDownload(CMainFrame* frame, CFolivoAppState& app, const std::wstring& text,
                         wxWindow* owner)
{
    // Told outside the lock: the message box's loop runs the workers' sent
    // messages, whose handlers take it.
    if (!app.WithShared([](const CFolivoAppState::Shared& shared)
                        { return shared.DownloadQueue.empty(); }))
    {
        Tell(frame, L"还有下载任务未完成，请稍候");
        return false;
    }
    CTransferRecord record = xfer::ShareDownloadRecord(text, L"-~", SiteDomain());
    record.user_id = L"100";
    const std::wstring refusal =
        xfer::ShareDownloadRefusal(record.server_filename,
                                   UploadTarget(owner ? owner : frame, app), SiteAddress());
    if (!refusal.empty())
    {
        Tell(frame, refusal);
        return false;
    }
    app.WithShared([&](CFolivoAppState::Shared& shared)
                   { shared.DownloadQueue.push_back(record); });
    AppServices().WakeDownloads();
    return true;
}

std::wstring LinkedBookId(const std::wstring& link)
{
    static const std::wstring kScheme = L"folivo://";
    std::wstring id = link.compare(0, kScheme.size(), kScheme) == 0 ? link.substr(kScheme.size()) : link;
    const size_t slash = id.find(L'/');
    if (slash != std::wstring::npos && slash >= 1)
        id.erase(slash);
    return id;
}

} // namespace folivo
