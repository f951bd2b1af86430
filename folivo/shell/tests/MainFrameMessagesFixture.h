// The main frame on the screen with its prompts, dialogs and tips recorded,
// over a fresh program folder: the fixture of the main frame's message tests.
#pragma once

#include "folivo/engine/BookEngine.h"
#include "folivo/shell/AppServices.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace mainmsg
{

using namespace folivo;
namespace fs = std::filesystem;

// What reaches the parts that are not joined to the frame here.
struct RecordingServices : IAppServices
{
    std::vector<std::string> calls;
    // The frame's calls for threads, login and printing all land in stubs that do nothing or
    // report failure, so no test starts a worker or reaches a server.
    void StartCommandThread() override {}
    void StartTransferThread() override {}
    void PostStartupLogin() override {}
    bool WordModesAvailable() override { return false; }
    std::wstring PrintWordDocument(const std::wstring&) override { return {}; }
    bool AskPdfPath(wxWindow*, const std::wstring&, std::wstring&) override { return false; }
    bool ConvertPrintFileToPdf(const std::wstring&) override { return false; }
    int GetEntryCount() override { return 0; }
};

// Each test file asserts the display in its own set-up, where the build
// sees that it needs an X server.
struct MainFrameFixture : ::testing::Test
{
    // Declared first because SetUp builds the ini path, the program folder and the page paths from
    // it.
    fs::path dir = FreshTestDir("messages");
    CFolivoAppState app;
    CMainFrame* frame = nullptr;
    std::vector<std::wstring> prompts, tips, dialogs;
    // Handed over by address in SetUp, so it has to outlive the frame and be unregistered before
    // the fixture goes.
    RecordingServices services;

    void SetUp() override
    {
        app.m_infoIni = dir / "information.ini";
        app.m_strAppDir = plat::FromFsPath(dir);
        fs::create_directories(dir / "current_data");
        LoadLanguage(L"-", dir);
        // Records each prompt's text and answers OK, so a test can compare the texts without
        // anyone at the screen.
        plat::ui::SetPromptAnswerer(
            [this](const plat::ui::PromptRecord& r)
            {
                prompts.push_back(r.text);
                return static_cast<int>(plat::ui::IDOK);
            });
        // Records a dialog by its title and answers Cancel, which lets a test see that a wizard or
        // login was offered without going through it.
        plat::ui::SetModalAnswerer(
            [this](wxDialog& dlg)
            {
                dialogs.push_back(dlg.GetTitle().ToStdWstring());
                return wxID_CANCEL;
            });
        // Tips are answered Cancel, and noRemind 0 leaves the tip's reminder on.
        SetTipPrompter(
            [this](wxWindow*, const std::wstring& text, int, int& noRemind)
            {
                tips.push_back(text);
                noRemind = 0;
                return plat::ui::IDCANCEL;
            });
        // Services and answerers are in place before the frame is constructed, so whatever it asks
        // for while starting already reaches the recorders.
        SetAppServices(&services);
        frame = new CMainFrame(app);
        frame->SetSize(40, 40, 1000, 700);
        frame->Show();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(xinput::WaitShown(frame));
    }
    void TearDown() override
    {
        // Still null when a derived SetUp gives up before calling this one.
        if (frame)
            frame->Close(true);
        // Closing a wxWidgets frame only schedules its deletion. Pumping lets that happen while
        // app, services and the answerers, which capture this fixture, still exist.
        wxtest::Pump();
        SetAppServices(nullptr);
        plat::ui::SetPromptAnswerer(nullptr);
        plat::ui::SetModalAnswerer(nullptr);
        SetTipPrompter(nullptr);
    }
    CBookEngine& Engine() { return frame->EngineHost().Engine(); }
    // Adds entries 1 to n and writes each one's page. The file names count from 1, so they match
    // the entries only when the catalogue starts empty: n = 2 gives 1.htm and 2.htm.
    void AddChapters(int n)
    {
        for (int i = 1; i <= n; ++i)
        {
            const std::wstring text = L"第" + std::to_wstring(i) + L"章|x-|";
            // The message carries the address of a string that lives for this pass of the loop
            // only, so it must be used up within Dispatch.
            frame->Messages().Dispatch(WM_ADD_ENTRY, reinterpret_cast<uintptr_t>(&text));
            WriteFile(dir / "current_data" / (std::to_string(i) + ".htm"),
                      "<html><body><p>page " + std::to_string(i) + "</p></body></html>");
        }
        wxtest::Pump();
    }
};

} // namespace mainmsg
