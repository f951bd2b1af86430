// CFolivoApp: the one application object of Folivo: the wx application and
// the program's shared state (CFolivoAppState). OnInit is the start-up:
// command line, single instance and hand-over, settings, the Word modes, the
// main frame, the language texts and the worker threads.
//
// Thread rules: the wx side on the UI thread; the shared state as its header says.
#pragma once

#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/StartRequest.h"
#include "platform/ui/HandOver.h"

#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

namespace folivo
{

class CLiveAppServices;
class CMainFrame;

class CFolivoApp : public wxApp, public CFolivoAppState
{
public:
    CFolivoApp();
    ~CFolivoApp() override;

    bool OnInit() override;
    int OnExit() override;

    CMainFrame* GetMainFrame() const { return m_pMainFrame; }
    // The exit status when OnInit ends the start: 0 for a normal end (a
    // hand-over, a Word mode done, a cancelled dialog), 1 for a failure.
    int StartExitCode() const { return m_nStartExitCode; }

    // Arguments as the program got them (without the program itself).
    std::vector<std::wstring> m_args;

private:
    // Runs a Word mode; false ends the start. `pdf` gets the PDF that waits
    // for upload when the user wants it shared.
    bool RunWordMode(const StartRequest& request, std::wstring& pdf);
    void OnFrameDestroyed();

    CMainFrame* m_pMainFrame = nullptr;
    std::unique_ptr<CLiveAppServices> m_services;
    plat::ui::CInstanceLock m_instanceLock;
    bool m_bStarted = false;
    int m_nStartExitCode = 0;
};

CFolivoApp& TheApp();

} // namespace folivo
