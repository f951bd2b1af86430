// The main frame on the screen over a fresh program folder, as the window
// tests of the shell and the editor set it up: the folder with its settings
// file, its page folder and the built-in language texts; the frame at the
// place the test gives; and, where a test wants them, its prompts, dialogs
// and tips recorded and answered as a user who declines.
#pragma once

#include "folivo/engine/BookEngine.h"
#include "folivo/shell/AppServices.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"
#include "folivo/shell/tests/TestDir.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mainframe
{

using namespace folivo;
namespace fs = std::filesystem;

// What reaches the parts that are not joined to the frame here: nothing
// starts, nothing is printed or converted.
struct QuietServices : IAppServices
{
    void StartCommandThread() override {}
    void StartTransferThread() override {}
    void PostStartupLogin() override {}
    bool WordModesAvailable() override { return false; }
    std::wstring PrintWordDocument(const std::wstring&) override { return {}; }
    bool AskPdfPath(wxWindow*, const std::wstring&, std::wstring&) override { return false; }
    bool ConvertPrintFileToPdf(const std::wstring&) override { return false; }
    int GetEntryCount() override { return 0; }
};

// `app` over the program folder `dir`: its settings file, its page folder and
// the built-in language texts.
inline void UseProgramFolder(CFolivoAppState& app, const fs::path& dir)
{
    app.m_infoIni = dir / "information.ini";
    app.m_strAppDir = plat::FromFsPath(dir);
    fs::create_directories(dir / "current_data");
    LoadLanguage(L"-", dir);
}

// The main frame over a fresh program folder (named for the test and
// `folder`), at `place` once a derived set-up calls OpenFrame. Each test file
// asserts the display in its own set-up, where the build sees that it needs
// an X server, before this set-up. The tear-down closes the frame and takes
// back every answerer and service a test installed.
struct MainFrameTest : ::testing::Test
{
    explicit MainFrameTest(const std::string& folder, const wxRect& place = wxRect(40, 40, 1000, 700))
        : dir(FreshTestDir(folder)), m_place(place)
    {
    }

    fs::path dir;
    CFolivoAppState app;
    CMainFrame* frame = nullptr;
    // What the frame showed, for the recorders below.
    std::vector<std::wstring> prompts, tips, dialogs;

    void SetUp() override { UseProgramFolder(app, dir); }
    // The frame, shown and raised; true once it is on the screen.
    bool OpenFrame()
    {
        frame = new CMainFrame(app);
        frame->SetSize(m_place);
        frame->Show();
        frame->Raise();
        return xinput::WaitShown(frame);
    }
    void TearDown() override
    {
        if (frame)
            frame->Close(true);
        wxtest::Pump();
        frame = nullptr;
        SetAppServices(nullptr);
        plat::ui::SetPromptAnswerer(nullptr);
        plat::ui::SetModalAnswerer(nullptr);
        SetTipPrompter(nullptr);
    }

    // Message boxes recorded in `prompts` and answered by `answer` (确定 when
    // none is given).
    void RecordPrompts(std::function<int(const plat::ui::PromptRecord&)> answer = {})
    {
        plat::ui::SetPromptAnswerer(
            [this, answer](const plat::ui::PromptRecord& r)
            {
                prompts.push_back(r.text);
                return answer ? answer(r) : static_cast<int>(plat::ui::IDOK);
            });
    }
    // Modal dialogs recorded in `dialogs` by `name` (their title when none is
    // given) and cancelled.
    void RecordDialogs(std::function<std::wstring(wxDialog&)> name = {})
    {
        plat::ui::SetModalAnswerer(
            [this, name](wxDialog& dlg)
            {
                dialogs.push_back(name ? name(dlg) : dlg.GetTitle().ToStdWstring());
                return wxID_CANCEL;
            });
    }
    // Tips recorded in `tips` and cancelled, their reminder left on.
    void RecordTips()
    {
        SetTipPrompter(
            [this](wxWindow*, const std::wstring& text, int, int& noRemind)
            {
                tips.push_back(text);
                noRemind = 0;
                return plat::ui::IDCANCEL;
            });
    }

    CBookEngine& Engine() { return frame->EngineHost().Engine(); }
    // `n` chapters in the catalogue, "第<i>章" and then `rest` as the entry
    // message takes them, each with its page file as the program writes pages
    // (UTF-16LE with its mark).
    void AddChapters(int n, const std::wstring& rest = L"|x-|")
    {
        for (int i = 1; i <= n; ++i)
        {
            const std::wstring text = L"第" + std::to_wstring(i) + L"章" + rest;
            frame->Messages().Dispatch(AddEntryMsg{.text = text});
            WriteFile(dir / "current_data" / (std::to_string(i) + ".htm"),
                      "\xFF\xFE" + plat::WideToUtf16Bytes(L"<html><body><p>page " + std::to_wstring(i) +
                                                          L"</p></body></html>"));
        }
        wxtest::Pump();
    }

private:
    wxRect m_place;
};

// The main frame of the message tests: everything it shows is recorded and
// declined, and the parts outside the frame stay quiet.
struct MainFrameFixture : MainFrameTest
{
    explicit MainFrameFixture(const std::string& folder = "messages",
                              const wxRect& place = wxRect(40, 40, 1000, 700))
        : MainFrameTest(folder, place)
    {
    }
    QuietServices services;

    void SetUp() override
    {
        MainFrameTest::SetUp();
        RecordPrompts();
        RecordDialogs();
        RecordTips();
        SetAppServices(&services);
        ASSERT_TRUE(OpenFrame());
    }
};

} // namespace mainframe
