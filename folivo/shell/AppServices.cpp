#include "folivo/shell/AppServices.h"

#include "folivo/shell/FolivoApp.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"

namespace folivo
{

namespace
{
// Answers while no services are installed: nothing is started, opened,
// loaded or converted.
class CStandInServices : public IAppServices
{
public:
    void StartCommandThread() override {}
    void StartTransferThread() override {}
    void PostStartupLogin() override
    {
        // Without the transfer thread no start-up task reports; report what it
        // would at its end (no login, no advert) so that the window is ready.
        if (CMainFrame* frame = TheApp().GetMainFrame())
            frame->Messages().Post(AfterLoadMsg{.fromStartup = true});
    }
    bool WordModesAvailable() override { return false; }
    std::wstring PrintWordDocument(const std::wstring&) override { return L"error"; }
    bool AskPdfPath(wxWindow*, const std::wstring&, std::wstring&) override { return false; }
    bool ConvertPrintFileToPdf(const std::wstring&) override { return false; }
    int GetEntryCount() override { return 0; }
};

CStandInServices g_standIn;
IAppServices* g_services = &g_standIn;
} // namespace

IAppServices& AppServices()
{
    return *g_services;
}

void SetAppServices(IAppServices* services)
{
    g_services = services ? services : &g_standIn;
}

} // namespace folivo
