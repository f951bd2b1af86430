#include "folivo/shell/FolivoApp.h"

#include "folivo/shell/AssertLog.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/AppServices.h"
#include "folivo/shell/AppServicesLive.h"
#include "folivo/shell/SplashDlg.h"
#include "folivo/shell/StartWatcher.h"
#include "folivo/shell/commands/SiteClientHost.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/Path.h"
#include "platform/ui/Config.h"
#include "platform/ui/HandOver.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/UiThread.h"

#include <filesystem>
#include <system_error>

#include <wx/log.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

namespace folivo
{

CFolivoApp& TheApp()
{
    return static_cast<CFolivoApp&>(*wxApp::GetInstance());
}

CFolivoApp::CFolivoApp()
{
    SetAppName("Folivo");
    SetVendorName("Varrow");
    // Set before wx starts: its start-up complains about an argument that is
    // not valid UTF-8 (a file name from another system), and a modal box
    // then would block the start.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    RouteToolkitAssertsToLog();
}

CFolivoApp::~CFolivoApp()
{
    SetAppServices(nullptr);
}

bool CFolivoApp::OnInit()
{
    plat::ui::InstallUiDispatcher();
    // wx's own complaints go to the error output, never into a modal box.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    RouteToolkitAssertsToLog();
    plat::ui::InitConfig("Varrow", "Folivo");
    WatchInit();

    const StartRequest request = ParseStartRequest(m_args);
    StartRequest effective = request;
    if (effective.mode == StartMode::Project)
    {
        // The running instance has another working folder: hand it a full path.
        std::error_code ec;
        std::filesystem::path full =
            std::filesystem::absolute(plat::ToFsPath(effective.fileName), ec);
        if (!ec)
            effective.fileName = plat::FromFsPath(full.lexically_normal());
    }

    const bool anotherRuns = m_instanceLock.AnotherInstanceRuns();
    const std::filesystem::path programDir = plat::ProgramDir();
    LoadSettings(plat::FromFsPath(programDir));
    SetVersionText(m_strVersion);

    // The engine outlives the main frame and the workers that call it; the
    // Word modes use it before any frame exists.
    auto engineHost = [this, programDir]() -> CEngineHost&
    {
        if (!m_engineHost)
            m_engineHost = std::make_shared<CEngineHost>(*this, plat::FromFsPath(programDir));
        return *m_engineHost;
    };
    m_services = std::make_unique<CLiveAppServices>(
        *this, [this] { return m_pMainFrame; }, engineHost);
    SetAppServices(m_services.get());

    std::wstring pendingPdf;
    const bool wordMode =
        request.mode == StartMode::WordPrint || request.mode == StartMode::WordPdf;
    if (wordMode && !RunWordMode(request, pendingPdf))
        return false;

    if (anotherRuns)
    {
        unsigned code = 0;
        std::wstring text;
        ChooseHandOver(effective, pendingPdf, code, text);
        const bool sent = plat::ui::SendHandOver(plat::ui::HandOver{code, text});
        WatchTrace(sent ? L"handed-over" : L"no-instance-to-hand-over");
        m_nStartExitCode = sent ? 0 : 1;
        // Opening here beside the other one would share its working folder;
        // the user hears why nothing opened instead.
        if (!sent)
            plat::ui::MessageBox(nullptr,
                                 L"另一个Folivo正在运行，但它没有回应" +
                                     (effective.fileName.empty()
                                          ? std::wstring(L"。")
                                          : L"，“" + effective.fileName + L"”没有打开。") +
                                     L"请关闭另一个Folivo后再试。",
                                 L"Folivo", plat::ui::MB_OK | plat::ui::MB_ICONEXCLAMATION);
        return false;
    }

    engineHost();
    m_pMainFrame = new CMainFrame(*this);
    m_pMainFrame->Bind(wxEVT_DESTROY,
                       [this](wxWindowDestroyEvent& event)
                       {
                           if (event.GetEventObject() == m_pMainFrame)
                               OnFrameDestroyed();
                           event.Skip();
                       });
    SetTopWindow(m_pMainFrame);
    m_pMainFrame->m_bAcceptHandOver = m_instanceLock.Held();
    // The status bar's adverts come from the site.
    m_pMainFrame->m_requestAdvert = [this](const std::atomic<bool>& cancel)
    {
        CSiteClient client = SiteClientFor(*this);
        client.SetCancelFlag(&cancel);
        return client.RequestAdText();
    };

    LoadLanguage(InfoIniValue(SettingKeys::Lang), programDir);
    m_pMainFrame->ApplyLanguage();

    AppServices().StartCommandThread();
    AppServices().StartTransferThread();

    // On the screen, where the user left it (or centred on the first start).
    m_pMainFrame->ShowWhereKept();
    m_pMainFrame->RegisterViews();
    // The catalogue left in the program folder by the last run.
    m_pMainFrame->EngineHost().Engine().RecoverProjectFolder();
    m_pMainFrame->LoadCurrentCatalogue();
    WatchAttach(m_pMainFrame);

    AppServices().PostStartupLogin();

    if (!wordMode && !effective.fileName.empty())
    {
        const unsigned code =
            effective.mode == StartMode::Link ? HANDOVER_LINKED_BOOK : HANDOVER_OPEN_PROJECT;
        const std::wstring text = effective.fileName;
        CallAfter(
            [this, code, text]
            {
                if (m_pMainFrame)
                    m_pMainFrame->OnCopyData(code, text);
            });
    }
    if (!pendingPdf.empty())
    {
        m_book.m_strUploadLocalPath = pendingPdf;
        m_book.m_nUploadType = 0;
        CallAfter(
            [this]
            {
                if (m_pMainFrame)
                    m_pMainFrame->RunCommand(ID_DIRECT_UPLOAD);
            });
    }
    m_bStarted = true;
    return true;
}

bool CFolivoApp::RunWordMode(const StartRequest& request, std::wstring& pdf)
{
    IAppServices& services = AppServices();
    if (!services.WordModesAvailable())
    {
        plat::ui::MessageBox(nullptr,
                             L"Folivo无法将Word文档转换为PDF：本机没有可用的Docpilot "
                             L"（Word文档转换程序）。",
                             L"Folivo", plat::ui::MB_OK | plat::ui::MB_ICONSTOP);
        m_nStartExitCode = 1;
        return false;
    }
    const std::filesystem::path programDir = plat::ProgramDir();
    std::wstring pdfPath;
    if (request.mode == StartMode::WordPrint)
    {
        ShowWaitWindow(nullptr);
        std::wstring document = request.document;
        // Print a copy, so that the add-in's own save file stays free; the
        // copy goes on every path.
        std::error_code ec;
        const std::filesystem::path copy = programDir / "temp.doc";
        struct CopyRemover
        {
            std::filesystem::path file;
            ~CopyRemover()
            {
                std::error_code ignored;
                std::filesystem::remove(file, ignored);
            }
        } removeCopy{copy};
        std::filesystem::copy_file(plat::ToFsPath(document), copy,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        const size_t at = document.find(L"user_temp.doc");
        if (at != std::wstring::npos)
            document = plat::FromFsPath(copy);
        const std::wstring output = services.PrintWordDocument(document);
        if (output.find(L"error") != std::wstring::npos)
        {
            plat::ui::MessageBox(nullptr, L"Word转PDF错误，请联系Folivo", L"Folivo");
            HideWaitWindow(nullptr);
            m_nStartExitCode = 1;
            return false;
        }
        const bool chosen = services.AskPdfPath(nullptr, L"", pdfPath);
        const bool converted = chosen && services.ConvertPrintFileToPdf(pdfPath);
        HideWaitWindow(nullptr);
        if (!chosen)
            return false;
        if (!converted)
        {
            // The engine has said why.
            m_nStartExitCode = 1;
            return false;
        }
    }
    else
    {
        std::wstring name = plat::FileName(request.document);
        const size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos)
            name.erase(dot);
        if (!services.AskPdfPath(nullptr, name + L".pdf", pdfPath))
            return false;
        if (!services.ConvertPrintFileToPdf(pdfPath))
        {
            m_nStartExitCode = 1;
            return false;
        }
    }
    if (plat::ui::MessageBox(nullptr, L"是否上传此pdf文件至网上分享？", L"Folivo",
                             plat::ui::MB_YESNO) == plat::ui::IDYES)
    {
        // The PDF waits for its upload: handed to the running instance, or
        // uploaded directly by this one once it has started.
        pdf = pdfPath;
        return true;
    }
    wxLaunchDefaultApplication(pdfPath);
    return false;
}

void CFolivoApp::OnFrameDestroyed()
{
    m_pMainFrame = nullptr;
    WatchTrace(L"closed");
    // The program ends with its main window, whatever small windows remain.
    ExitMainLoop();
}

int CFolivoApp::OnExit()
{
    // Only the instance that came up writes: a process that handed over or
    // ended in a Word mode never loaded a language and would blank `Lang`.
    if (m_bStarted)
        SaveExitSettings(LoadedLanguageName());
    plat::ui::FlushConfig();
    // The command thread ended with the main frame; ending it here too covers
    // a start that never got that far.
    SetAppServices(nullptr);
    m_services.reset();
    m_engineHost.reset();
    plat::ui::ShutdownUiDispatcher();
    return wxApp::OnExit();
}

} // namespace folivo
