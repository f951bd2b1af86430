#include "folivo/shell/AppServicesLive.h"

#include "folivo/engine/BookEngine.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/commands/SiteClientHost.h"
#include "folivo/site/CommandThread.h"
#include "folivo/site/CoverUpload.h"
#include "folivo/site/TransferThread.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/Path.h"
#include "platform/fs/PrintFile.h"
#include "platform/process/ConsoleRunner.h"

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

namespace
{

// The transfer thread's site: the site client's requests over the
// application's session, and the values the transfers read of it.
class CLiveTransferSite : public ITransferSite
{
public:
    CLiveTransferSite(CFolivoAppState& app, plat::ui::CMsgHandle frame, IShellServices& shell,
                      std::wstring downloadFolder)
        : m_app(app), m_frame(std::move(frame)), m_shell(shell),
          m_downloadFolder(std::move(downloadFolder))
    {
    }

    TransferSession Session() override
    {
        TransferSession out;
        out.site_address = kSiteAddress;
        out.download_folder = m_downloadFolder;
        std::lock_guard<std::mutex> guard(m_app.m_lock);
        const SiteSession& s = m_app.m_session;
        out.session_id = s.session_id;
        out.vu_seq_id = s.vu_seq_id;
        out.vu_name = s.vu_name;
        out.user_id = s.user_id;
        out.ftpstr = s.ftpstr;
        out.online_ftpstr = s.online_ftpstr;
        out.blog_ftpstr = s.blog_ftpstr;
        out.upload_url = s.upload_url;
        out.download_url = s.download_url;
        return out;
    }
    bool RequestUpload(CTransferRecord* record) override
    {
        return SiteClientFor(m_app).SendRequestPlain(*record);
    }
    bool RequestUploadDone(CTransferRecord* record) override
    {
        return SiteClientFor(m_app).RequestUploadDone(*record);
    }
    bool RequestDownloadDone(CTransferRecord* record) override
    {
        return SiteClientFor(m_app).RequestDownloadDone(*record);
    }
    bool RequestPendingDownload(CTransferRecord* record) override
    {
        return SiteClientFor(m_app).SendRequest(*record);
    }
    bool UploadCoverPicture(const CTransferRecord& record) override
    {
        CoverUploadInput input;
        // The book settings belong to the UI thread: read there.
        if (!m_frame.SendTask([&] { input.cover_path = m_app.m_book.m_strCover; }))
            return true;
        input.seq_id = record.seq_id;
        input.site_address = kSiteAddress;
        {
            std::lock_guard<std::mutex> guard(m_app.m_lock);
            input.session_id = m_app.m_session.session_id;
            input.cover_url = m_app.m_session.cover_url;
        }
        return ::UploadCoverPicture(input);
    }
    void OnlineStartup() override
    {
        CAppSiteSettings settings(m_app);
        SiteClientFor(m_app).OnlineStartup(m_shell, settings, m_app.m_strVersion,
                                           plat::FromFsPath(plat::ProgramDir()));
    }

private:
    CFolivoAppState& m_app;
    plat::ui::CMsgHandle m_frame;
    IShellServices& m_shell;
    std::wstring m_downloadFolder;
};

} // namespace

CLiveAppServices::CLiveAppServices(CFolivoAppState& app, std::function<CMainFrame*()> frame,
                                   std::function<CEngineHost&()> engineHost)
    : m_app(app), m_frame(std::move(frame)), m_engineHost(std::move(engineHost))
{
}

CLiveAppServices::~CLiveAppServices()
{
    StopCommandThread();
    StopTransferThread();
}

void CLiveAppServices::StartCommandThread()
{
    CMainFrame* frame = m_frame();
    if (!frame || m_commandThread)
        return;
    CEngineHost& host = frame->EngineHost();
    m_commandThread = std::make_unique<CCommandThread>(host.Engine(), host.Shell(), m_app.m_lock,
                                                       m_app.ImportQueue, m_app.m_bImportPending);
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
    // none is set), read once here on the UI thread.
    std::wstring folder = m_app.m_strUserSavePath;
    if (folder.empty())
        folder = plat::FromFsPath(plat::ProgramDir());
    m_transferSite = std::make_unique<CLiveTransferSite>(m_app, frame->Messages().Handle(),
                                                         host.Shell(), folder);
    m_transferThread = std::make_unique<CTransferThread>(
        host.Shell(), *m_transferSite,
        CTransferThread::Shared{m_app.m_lock, m_app.UploadQueue, m_app.DownloadQueue,
                                m_app.UploadOutput, m_app.OnlineUploadOutput, m_app.DownloadOutput,
                                m_app.m_bUploadIdle},
        plat::FromFsPath(plat::ProgramDir()));
    m_transferThread->Start();
    if (m_commandThread)
        m_commandThread->SetTransferThread(m_transferThread.get(), [this] {
            std::lock_guard<std::mutex> guard(m_app.m_lock);
            return !m_app.m_session.session_id.empty() && m_app.DownloadQueue.empty();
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

} // namespace folivo
