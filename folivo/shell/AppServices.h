// What the application object and the main frame reach of the parts that are
// built apart from them: the book engine's PDF conversion, the worker
// threads and Docpilot. The program installs its own (CLiveAppServices,
// AppServicesLive.h) at start and takes it away at exit; without one
// (window tests that make a main frame alone) a stand-in answers that starts
// nothing and converts nothing.
//
// Thread rules: every call on the UI thread.
#pragma once

#include <string>

class wxWindow;

namespace folivo
{

class IAppServices
{
public:
    virtual ~IAppServices() = default;

    // Start-up: the command thread, the transfer thread and the start-up
    // task's login request. The start-up task ends by posting AfterLoadMsg
    // (from the start-up) to the main frame.
    virtual void StartCommandThread() = 0;
    virtual void StartTransferThread() = 0;
    virtual void PostStartupLogin() = 0;

    // Word modes. False from Available when Docpilot or the PostScript
    // conversion is missing.
    virtual bool WordModesAvailable() = 0;
    // Runs "Docpilot printdoc=<document>" in the program folder and returns its
    // output lines joined.
    virtual std::wstring PrintWordDocument(const std::wstring& document) = 0;
    // Asks for the PDF's path; false when the user cancels.
    virtual bool AskPdfPath(wxWindow* parent, const std::wstring& initialName,
                            std::wstring& path) = 0;
    // Converts the waiting print file into the PDF; false when no PDF was
    // made (the conversion has told the user why).
    virtual bool ConvertPrintFileToPdf(const std::wstring& pdfPath) = 0;

    // Entries in the open book's catalogue.
    virtual int GetEntryCount() = 0;

    // Tells the transfer thread that an upload was queued.
    virtual void WakeTransferThread() {}
    // The user's save folder changed: later downloads go there.
    virtual void SetDownloadFolder(const std::wstring& /*folder*/) {}
    // Tells the transfer thread that a download was queued.
    virtual void WakeDownloads() {}
};

// The services in use; never null.
IAppServices& AppServices();
// Installs an implementation (the caller keeps it alive); null restores the
// stand-in.
void SetAppServices(IAppServices* services);

} // namespace folivo
