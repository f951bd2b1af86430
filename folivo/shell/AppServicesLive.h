// CLiveAppServices: the application's services as the program runs them. It
// owns the command thread, which serves the import queue that the make wizard,
// dropped files and the import messages fill; it runs Docpilot's print job and
// the engine's PDF conversion for the Word modes of the command line.
//
// It owns the transfer thread too, which runs the start-up task and the
// uploads and downloads with the site client's requests.
//
// The command thread runs with the main frame's engine and shell services. The
// frame ends it at close (after its messages were closed, before the frame is
// destroyed), so the thread never outlives the frame's engine host; the
// destructor ends it too.
//
// Thread rules: every call on the UI thread.
#pragma once

#include "folivo/shell/AppServices.h"

#include <functional>
#include <memory>
#include <string>

class CCommandThread;
class CTransferThread;
class ITransferSite;

namespace folivo
{

class CEngineHost;
class CFolivoAppState;
class CMainFrame;

class CLiveAppServices : public IAppServices
{
public:
    // `frame` gives the main frame while it lives (null before and after);
    // `engineHost` the engine for the Word modes, which run before any frame.
    CLiveAppServices(CFolivoAppState& app, std::function<CMainFrame*()> frame,
                     std::function<CEngineHost&()> engineHost);
    ~CLiveAppServices() override;

    void StartCommandThread() override;
    void StartTransferThread() override;
    void PostStartupLogin() override;
    bool WordModesAvailable() override;
    std::wstring PrintWordDocument(const std::wstring& document) override;
    bool AskPdfPath(wxWindow* parent, const std::wstring& initialName, std::wstring& path) override;
    bool ConvertPrintFileToPdf(const std::wstring& pdfPath) override;
    int GetEntryCount() override;
    void WakeTransferThread() override;
    void SetDownloadFolder(const std::wstring& folder) override;
    void WakeDownloads() override;

    // Ends the command thread and waits for it (a running batch stops after
    // its current item; the rest stays queued). Called by the frame at close.
    void StopCommandThread();
    CCommandThread* CommandThread() { return m_commandThread.get(); }
    // Ends the transfer thread (called by the frame at close, after the
    // command thread). A site request that is still running is not waited
    // for beyond a moment: the thread finishes it alone and ends.
    void StopTransferThread();
    CTransferThread* TransferThread() { return m_transferThread.get(); }

private:
    CFolivoAppState& m_app;
    std::function<CMainFrame*()> m_frame;
    std::function<CEngineHost&()> m_engineHost;
    std::unique_ptr<CCommandThread> m_commandThread;
    std::unique_ptr<ITransferSite> m_transferSite;
    std::unique_ptr<CTransferThread> m_transferThread;
};

// The running download's percent in its row of the frame's download list
// (UI thread; nothing without a frame or a list).
void ShowDownloadPercent(CMainFrame* frame, const std::wstring& rowKey, int percent);

// Docpilot's program file in the install folder; empty when it is not there.
std::wstring DocpilotProgram();

} // namespace folivo
