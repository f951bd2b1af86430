// The program's command thread at work behind the main frame: the application
// services start it, the make wizard is driven with real X input (xdotool) to
// queue a folder of TXT and HTML files, and the running thread (not the test)
// turns the queue into entries with pages while the wizard and the wait
// window come and go. The frame's close ends the thread. A screenshot of the
// frame with its entries is kept.
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "folivo/shell/AppServicesLive.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/wizard/MakeWizard.h"
#include "folivo/shell/wizard/PagesCommon.h"
#include "folivo/site/CommandThread.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/UiThread.h"
#include "TestDir.h"
#include "testsupport/XInput.h"
#include "testsupport/Shot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

using namespace folivo;
namespace fs = std::filesystem;

namespace
{

void Xdo(const std::string& args)
{
    EXPECT_TRUE(xinput::Send(args)) << "xdotool " << args;
}

void Click(wxWindow* w)
{
    ASSERT_NE(w, nullptr);
    const wxRect r = w->GetScreenRect();
    Xdo(xinput::PointerTo({r.x + std::min(r.width / 2, 12), r.y + r.height / 2}) + " click 1");
}

void TypeInto(wxWindow* w, const std::wstring& text)
{
    Click(w);
    Xdo("key ctrl+a");
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; }))
    {
        Xdo("type --delay 15 '" + plat::WideToUtf8(text) + "'");
        return;
    }
    // xdotool cannot type Chinese on the bare test server: the text goes in
    // as an input method commits it, then a real key press follows.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        edit->WriteText(wxString(text.c_str()));
    Xdo("key End");
}

CMakeWizard* Wizard()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<CMakeWizard*>(w); t && t->IsShown())
            return t;
    return nullptr;
}

template <class P>
P* ActivePage()
{
    CMakeWizard* w = Wizard();
    return w ? dynamic_cast<P*>(w->ActivePage()) : nullptr;
}

// Steps run one after another inside the wizard's modal loop, each once the
// X input of the one before has been handled; a step that returns false is
// tried again on the next tick (up to 60 s). A failed step
// ends the dialog rather than driving it on in the wrong state.
class Script : public wxTimer
{
public:
    using Step = std::function<bool()>;
    explicit Script(std::vector<Step> steps) : m_steps(std::move(steps)) { StartOnce(600); }
    void Notify() override
    {
        if (testing::Test::HasFailure() || m_next == m_steps.size())
        {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dlg = dynamic_cast<wxDialog*>(w); dlg && dlg->IsModal())
                {
                    ADD_FAILURE() << "a dialog stayed open after the script";
                    dlg->EndModal(wxID_CANCEL);
                }
            return;
        }
        if (xinput::InputPending())
        {
            StartOnce(20);
            return;
        }
        if (m_steps[m_next]())
        {
            ++m_next;
            m_tries = 0;
        }
        else if (++m_tries > 600)
        {
            ADD_FAILURE() << "step " << m_next << " never came true";
        }
        StartOnce(m_tries ? 100 : m_next < m_steps.size() ? 50 : 4000);
    }
    bool Done() const { return m_next == m_steps.size(); }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    int m_tries = 0;
};

// A step that always goes on.
template <class F>
Script::Step Do(F f)
{
    return [f] {
        f();
        return true;
    };
}

} // namespace

TEST(CommandThreadGui, ContentQueuedByTheWizardBecomesEntriesWithPages)
{
    ASSERT_DISPLAY();
    std::signal(SIGPIPE, SIG_IGN);
    // As the program runs: workers reach the UI through the dispatcher.
    plat::ui::InstallUiDispatcher();
    const fs::path dir = FreshTestDir("commandthread");
    CFolivoAppState app;
    app.m_infoIni = dir / "information.ini";
    app.m_strAppDir = plat::FromFsPath(dir);
    fs::create_directories(dir / "current_data");
    WriteFile(dir / "book" / "01.txt", "天地玄黄\n宇宙洪荒\n");
    WriteFile(dir / "book" / "02.htm",
              "<html><head><meta charset=\"utf-8\"></head><body><p>日月盈昃</p></body></html>");
    WriteFile(dir / "book" / "03.txt", "辰宿列张\n");
    WriteFile(dir / "preface.htm",
              "<html><head><meta charset=\"utf-8\"></head><body><p>千字文序</p></body></html>");
    LoadLanguage(L"-", dir);
    std::vector<std::wstring> prompts;
    plat::ui::SetPromptAnswerer(
        [&prompts](const plat::ui::PromptRecord& r)
        {
            prompts.push_back(r.text);
            return plat::ui::IDNO;
        });
    SetTipPrompter(
        [&prompts](wxWindow*, const std::wstring& text, int, int& noRemind)
        {
            prompts.push_back(text);
            noRemind = 0;
            return static_cast<int>(plat::ui::IDOK);
        });

    CMainFrame* frame = new CMainFrame(app);
    frame->SetSize(1000, 700);
    frame->Show();
    wxtest::Pump();
    CLiveAppServices services(
        app, [&frame] { return frame; }, [&frame]() -> CEngineHost& { return frame->EngineHost(); });
    SetAppServices(&services);
    services.StartCommandThread();
    ASSERT_NE(services.CommandThread(), nullptr);
    CBookEngine& engine = frame->EngineHost().Engine();

    const std::wstring folder = plat::FromFsPath(dir / "book");
    {
        Script script({
            [] { return Wizard() && Wizard()->IsShownOnScreen(); }, // opened by the toolbar's button
            Do([] { Click(Wizard()->FindWindow(1024)); }), // "制作TXT电子书"
            Do([] { Click(Wizard()->NextButton()); }),
            Do([] { TypeInto(ActivePage<CDetailsPage>()->m_name, L"千字文"); }),
            Do([&] { TypeInto(ActivePage<CDetailsPage>()->m_savePath->Edit(), plat::FromFsPath(dir)); }),
            Do([] { Click(Wizard()->NextButton()); }),
            Do([] { Click(ActivePage<CAddEntryPage>()->m_sources[1]); }), // local files
            Do([] { Click(Wizard()->NextButton()); }),
            // Something queued while the wizard is up (as the import messages
            // queue): the batch's sends reach the frame through the wizard's
            // modal loop, its wait window comes and goes.
            Do([&] { app.Imports().Add({L"序-|" + plat::FromFsPath(dir / "preface.htm")}); }),
            [&] { return !app.Imports().Pending() && engine.GetEntryCount() == 1; },
            Do([&] {
                EXPECT_EQ(engine.Catalogue().GetEntry(1)->title, L"序");
                EXPECT_NE(ReadPage(dir / "current_data" / "1.htm").find(L"千字文序"), std::wstring::npos);
                EXPECT_FALSE(fs::exists(dir / "pathtemp.txt")) << "Duvrant's list was left in the program folder";
                TypeInto(ActivePage<CLocalSourcePage>()->m_folder->Edit(), folder);
                Xdo("key Return");
            }),
            // The folder's files are listed once the page has taken the
            // Return (on a loaded machine that may take a few ticks).
            [] { return ActivePage<CLocalSourcePage>()->Rows().size() == 3u; },
            Do([] { Click(Wizard()->FinishButton()); }),
        });
        ASSERT_TRUE(mainclick::ClickTool(*frame, ID_WIZARD));
        EXPECT_TRUE(script.Done()) << "the wizard closed before its script ended";
    }

    // The test only waits: the command thread imports.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    for (;;)
    {
        wxtest::Pump();
        const bool pending = app.Imports().Pending() || app.Imports().Size() > 0;
        if ((!pending && engine.GetEntryCount() >= 3) || std::chrono::steady_clock::now() > deadline)
            break;
        wxMilliSleep(20);
    }
    wxtest::Pump();
    ASSERT_EQ(engine.GetEntryCount(), 3) << "the queued content did not become entries";
    EXPECT_EQ(services.GetEntryCount(), 3);
    CCatalogue& cat = engine.Catalogue();
    const wchar_t* texts[] = {L"宇宙洪荒", L"日月盈昃", L"辰宿列张"};
    for (int id = 1; id <= 3; ++id)
    {
        SCOPED_TRACE(id);
        ASSERT_NE(cat.GetEntry(id), nullptr);
        EXPECT_NE(ReadPage(dir / "current_data" / (std::to_string(id) + ".htm")).find(texts[id - 1]),
                  std::wstring::npos);
    }
    EXPECT_EQ(cat.GetEntry(2)->source, folder + L"/02.htm");
    EXPECT_EQ(cat.GetEntry(3)->title, L"第3章");
    // The batch's wait window is gone and the frame takes input again.
    EXPECT_TRUE(frame->IsEnabled());
    testshot::Shot(frame, "commandthread", "commandthread_entries");

    // The close ends the thread before the frame goes.
    frame->Close(true);
    wxtest::Pump();
    frame = nullptr;
    EXPECT_EQ(services.CommandThread(), nullptr);
    SetAppServices(nullptr);
    plat::ui::SetPromptAnswerer(nullptr);
    SetTipPrompter(nullptr);
    plat::ui::ShutdownUiDispatcher();
}
