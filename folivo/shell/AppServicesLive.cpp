#include "folivo/shell/AppServicesLive.h"

#include "folivo/engine/BookEngine.h"
#include "folivo/shell/DownloadListView.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/commands/SiteClientHost.h"
#include "folivo/site/CommandThread.h"
#include "folivo/site/TransferThread.h"
#include "folivo/site/TransferThreadSite.h"
#include "kiln/Notify.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/Path.h"
#include "platform/fs/PrintFile.h"
#include "platform/process/ConsoleRunner.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/UiThread.h"

#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace folivo
{

std::wstring DocpilotProgram()
{
    const std::filesystem::path program = plat::InstallDir() / "Docpilot";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(program, ec) || access(program.c_str(), X_OK) != 0)
        return L"";
    return plat::FromFsPath(program);
}

void ShowDownloadPercent(CMainFrame* frame, const std::wstring& rowKey, int percent)
{
    CListSplitFrame* lists = frame ? frame->ListFrame() : nullptr;
    if (CDownloadListView* view = lists ? lists->DownloadView() : nullptr)
        view->UpdateProgress(percent, SettingToInt(rowKey));
}

CLiveAppServices::CLiveAppServices(CFolivoAppState& app, std::function<CMainFrame*()> frame,
                                   std::function<CEngineHost&()> engineHost)
    : m_app(app), m_frame(std::move(frame)), m_engineHost(std::move(engineHost))
{
    // Kiln shows no window of its own: what it has to tell the user (a cover
    // it cannot use, a chapter it cannot add) becomes a message box over the
    // main frame. The makers call Kiln from worker threads too, and a box is
    // only ever shown on the UI thread; the caller waits until it is answered.
    kiln::SetNotifyHook(
        [frameOf = m_frame](kiln::NotifyKind kind, const std::wstring& text,
                            const std::wstring& caption)
        {
            const unsigned icon = kind == kiln::kNotifyError     ? plat::ui::MB_ICONSTOP
                                  : kind == kiln::kNotifyWarning ? plat::ui::MB_ICONEXCLAMATION
                                                                 : plat::ui::MB_ICONINFORMATION;
            auto show = [&]
            {
                plat::ui::MessageBox(frameOf(), text, caption.empty() ? L"Folivo" : caption,
                                     plat::ui::MB_OK | icon);
            };
            if (plat::ui::IsUiThread())
                show();
            else
                plat::ui::SendToUi(show);
        });
}

CLiveAppServices::~CLiveAppServices()
{
    kiln::SetNotifyHook(nullptr);
    StopCommandThread();
    StopTransferThread();
}

void CLiveAppServices::StartCommandThread()
{
    CMainFrame* frame = m_frame();
    if (!frame || m_commandThread)
        return;
    CEngineHost& host = frame->EngineHost();
    m_commandThread =
        std::make_unique<CCommandThread>(host.Engine(), host.Shell(), m_app.Imports());
    m_commandThread->Start();
    // The batch sends to the frame: at close the frame's messages fail first,
    // then this ends the thread, then the frame goes.
    frame->AddWorkerStop([this] { StopCommandThread(); });
}

void CLiveAppServices::StopCommandThread()
{
    if (m_commandThread)
        m_commandThread->Stop();
    m_commandThread.reset();
}

void CLiveAppServices::StartTransferThread()
{
    CMainFrame* frame = m_frame();
    if (!frame || m_transferThread)
        return;
    CEngineHost& host = frame->EngineHost();
    // Downloaded books go to the user's save folder (the program folder when
    // none is set); the options dialog passes a new one on (SetDownloadFolder).
    std::wstring folder = m_app.m_strUserSavePath;
    if (folder.empty())
        folder = plat::FromFsPath(plat::ProgramDir());
    CSiteTransferSite::Hooks hooks;
    // The book settings belong to the UI thread: the cover is read there,
    // while the frame is open.
    CFolivoAppState& app = m_app;
    hooks.coverPath = [&app, handle = frame->Messages().Handle()]
    {
        std::wstring cover;
        handle.SendTask([&] { cover = app.m_book.m_strCover; });
        return cover;
    };
    hooks.onlineStartup = [&app, &shell = host.Shell()](CSiteClient& client)
    {
        CAppSiteSettings settings(app);
        client.OnlineStartup(shell, settings, app.m_strVersion, plat::FromFsPath(plat::ProgramDir()));
    };
    const CFolivoAppState::WorkerParts parts = m_app.ForWorkers();
    m_transferSite = std::make_unique<CSiteTransferSite>(m_app, parts.shared.m_session, parts.lock,
                                                         SiteAddress(), folder, std::move(hooks));
    m_transferThread = std::make_unique<CTransferThread>(
        host.Shell(), *m_transferSite,
        CTransferThread::Shared{parts.lock, parts.shared.UploadQueue, parts.shared.DownloadQueue,
                                parts.shared.UploadOutput, parts.shared.OnlineUploadOutput,
                                parts.shared.DownloadOutput, parts.shared.m_bUploadIdle},
        plat::FromFsPath(plat::ProgramDir()));
    // The running download's percent shows in its row of the download list.
    m_transferThread->SetDownloadPercentView([this](const std::wstring& rowKey, int percent)
                                             { ShowDownloadPercent(m_frame(), rowKey, percent); });
    m_transferThread->Start();
    if (m_commandThread)
        m_commandThread->SetTransferThread(
            m_transferThread.get(),
            [this]
            {
                return m_app.WithShared(
                    [](const CFolivoAppState::Shared& shared) {
                        return !shared.m_session.session_id.empty() &&
                               shared.DownloadQueue.empty();
                    });
            });
    frame->AddWorkerStop([this] { StopTransferThread(); });
}

void CLiveAppServices::StopTransferThread()
{
    if (m_commandThread)
        m_commandThread->SetTransferThread(nullptr, {});
    if (!m_transferThread)
        return;
    if (!m_transferThread->Stop(std::chrono::seconds(2)))
    {
        // Still inside a site request: it ends on its own once the request
        // returns, and needs its objects until then.
        m_transferThread.release();
        m_transferSite.release();
        return;
    }
    m_transferThread.reset();
    m_transferSite.reset();
}

void CLiveAppServices::PostStartupLogin()
{
    if (m_transferThread)
    {
        m_transferThread->Post(TM_STARTUP_LOGIN);
        return;
    }
    // Without the site client no start-up task reports; report what it would
    // at its end (no login, no advert) so that the window is ready.
    if (CMainFrame* frame = m_frame())
        frame->Messages().Post(WM_AFTER_LOAD, 0, 1);
}

bool CLiveAppServices::WordModesAvailable()
{
    // Ghostscript is linked into the engine; Docpilot ships beside us.
    return !DocpilotProgram().empty();
}

std::wstring CLiveAppServices::PrintWordDocument(const std::wstring& document)
{
    const std::wstring program = DocpilotProgram();
    if (program.empty())
        return L"error";
    plat::ProcessSpec spec;
    spec.program = plat::WideToUtf8(program);
    spec.args = {"printdoc=" + plat::WideToUtf8(document)};
    spec.workDir = plat::ProgramDir();
    spec.errorOutput = plat::ErrorOutput::Separate;
    std::string answer;
    plat::ConsoleHandlers handlers;
    handlers.onLine = [&answer](plat::OutputStream stream, std::string&& line)
    {
        // Docpilot's answer is on its standard output; what it tells the user
        // goes on to ours.
        if (stream == plat::OutputStream::Out)
            answer += line;
        else
            std::fputs(line.c_str(), stderr);
    };
    plat::ConsoleRunner runner;
    const plat::ExitStatus status = runner.Run(spec, std::move(handlers));
    std::wstring text = plat::ConsoleTextToWide(answer);
    // A Docpilot that crashed or could not start answers nothing: that is no
    // success either.
    if (status.kind != plat::ExitStatus::Exited || status.code != 0)
        text += L"error";
    return text;
}

bool CLiveAppServices::AskPdfPath(wxWindow*, const std::wstring& initialName, std::wstring& path)
{
    std::wstring chosen = initialName;
    if (!m_engineHost().Engine().AskPdfPath(chosen))
        return false;
    path = chosen;
    return true;
}

bool CLiveAppServices::ConvertPrintFileToPdf(const std::wstring& pdfPath)
{
    CBookEngine& engine = m_engineHost().Engine();
    std::error_code ec;
    const std::filesystem::path printFile = plat::PrintFilePath();
    if (printFile.empty() || !std::filesystem::is_regular_file(printFile, ec))
    {
        engine.Shell().ShowMessage(L"没有等待转换的打印文件，无法生成PDF文件。");
        return false;
    }
    const std::wstring folder = plat::ParentFolder(pdfPath);
    const bool folderThere = folder.empty() || std::filesystem::is_directory(plat::ToFsPath(folder), ec);
    CTransferRecord record;
    record.file_path = pdfPath;
    if (engine.ConvertPsToPdf(record) && std::filesystem::file_size(plat::ToFsPath(pdfPath), ec) > 0 && !ec)
        return true;
    // A missing folder the conversion has reported itself.
    if (folderThere)
        engine.Shell().ShowMessage(L"PDF文件生成失败：" + pdfPath);
    return false;
}

int CLiveAppServices::GetEntryCount()
{
    CMainFrame* frame = m_frame();
    return frame ? frame->EngineHost().Engine().GetEntryCount() : 0;
}

void CLiveAppServices::WakeTransferThread()
{
    if (m_transferThread)
        m_transferThread->Post(TM_UPLOAD_NEXT);
}

void CLiveAppServices::WakeDownloads()
{
    if (m_transferThread)
        m_transferThread->Post(TM_DOWNLOAD_NEXT);
}

} // namespace folivo

namespace folivo
{

void CLiveAppServices::SetDownloadFolder(const std::wstring& folder)
{
    if (m_transferSite)
        m_transferSite->SetDownloadFolder(folder.empty() ? plat::FromFsPath(plat::ProgramDir())
                                                         : folder);
}

} // namespace folivo
