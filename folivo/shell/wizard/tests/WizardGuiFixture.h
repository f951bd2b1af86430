// What the make wizard's window tests share: real X input through xdotool,
// screenshots from the X server, a script of steps that runs inside the modal
// loop of a dialog, and a main frame over a fresh program folder that holds
// the shipped data, so that every book kind can be made from it.
#pragma once

#include "folivo/engine/BookEngine.h"
#include "folivo/shell/AppServicesLive.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/tests/TestDir.h"
#include "folivo/shell/wizard/CoverImage.h"
#include "folivo/shell/wizard/FontDialog.h"
#include "folivo/shell/wizard/MakeWizard.h"
#include "folivo/shell/wizard/OptionsDialog.h"
#include "folivo/shell/wizard/PagesCommon.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"
#include "testsupport/XInput.h"
#include "testsupport/Shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/webview.h>

namespace wizardtest
{

using namespace folivo;
namespace fs = std::filesystem;

// The wizard's pictures, kept together under the test output folder.
inline void Shot(wxWindow* window, const std::string& name)
{
    testshot::Shot(window, "wizard", name);
}

inline void Xdo(const std::string& args)
{
    EXPECT_TRUE(xinput::Send(args)) << "xdotool " << args;
}

inline void ClickAt(int x, int y, int button = 1)
{
    Xdo(xinput::PointerTo({x, y}) + " click " + std::to_string(button));
}

inline void Click(wxWindow* w)
{
    ASSERT_NE(w, nullptr);
    const wxRect r = w->GetScreenRect();
    ClickAt(r.x + std::min(r.width / 2, 12), r.y + r.height / 2);
}

// Clicks the middle of a list cell.
inline void ClickCell(wxListCtrl* list, long row, int column, int button = 1)
{
    ASSERT_NE(list, nullptr);
    wxRect r, cell;
    ASSERT_TRUE(list->GetItemRect(row, r));
    ASSERT_TRUE(list->GetSubItemRect(row, column, cell));
    const wxPoint at = list->ClientToScreen(wxPoint(cell.x + std::min(cell.width / 2, 20), r.y + r.height / 2));
    ClickAt(at.x, at.y, button);
}

// Types into a control, replacing what it held. Chinese text goes in as an
// input method commits it (xdotool cannot type Chinese on the bare test
// server), followed by a real key press.
inline void TypeInto(wxWindow* w, const std::wstring& text)
{
    Click(w);
    Xdo("key ctrl+a");
    const bool ascii = std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
    if (ascii)
    {
        if (text.empty())
            Xdo("key BackSpace");
        else
            Xdo("type --delay 15 '" + plat::WideToUtf8(text) + "'");
        return;
    }
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        edit->WriteText(wxString(text.c_str()));
    Xdo("key End");
}

// Clicks the middle of a web page's element, as the user would.
inline void ClickElement(CWebView* view, const std::string& id)
{
    ASSERT_NE(view, nullptr);
    wxString out;
    ASSERT_TRUE(view->Browser()->RunScript(
        "(function(){var r=document.getElementById('" + id +
            "').getBoundingClientRect();return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()",
        &out));
    long x = 0, y = 0;
    ASSERT_TRUE(out.BeforeFirst(',').ToLong(&x) && out.AfterFirst(',').ToLong(&y)) << out;
    const wxPoint screen = view->Browser()->ClientToScreen(wxPoint(int(x), int(y)));
    ClickAt(screen.x, screen.y);
}

// What a page's script gives back (empty when the call fails).
inline std::wstring RunScript(CWebView* view, const std::string& script)
{
    wxString out;
    if (!view || !view->Browser()->RunScript(script, &out))
        return {};
    return out.ToStdWstring();
}

template <class T>
T* TopWindow()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && t->IsShown())
            return t;
    return nullptr;
}

// The modal dialog on top (a message box or a dialog a page opened).
inline wxDialog* ModalDialog()
{
    wxDialog* top = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dlg = dynamic_cast<wxDialog*>(w); dlg && dlg->IsModal() && dlg->IsShown())
            top = dlg;
    return top;
}

// One step of a script: an action, or a wait that is asked again until it
// says it is done (Until).
struct Step
{
    template <class F>
        requires std::is_invocable_v<F>
    Step(F f)
    {
        if constexpr (std::is_same_v<std::invoke_result_t<F>, bool>)
            run = f;
        else
            run = [f] {
                f();
                return true;
            };
    }
    std::function<bool()> run;
};

// Waits (up to the script's patience) until `done` holds.
inline Step Until(std::function<bool()> done)
{
    return Step(std::move(done));
}

// Steps that run one after another inside the modal loop of a dialog; each
// runs once the X input of the one before has been handled.
class Script : public wxTimer
{
public:
    explicit Script(std::vector<Step> steps) : m_steps(std::move(steps)) { StartOnce(600); }
    void Notify() override
    {
        if (m_next == m_steps.size() && !testing::Test::HasFailure())
        {
            // The script has ended; the work after the dialog (making the
            // book) may still run, but the dialog itself must be gone.
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dlg = dynamic_cast<wxDialog*>(w); dlg && dlg->IsModal())
                {
                    ADD_FAILURE() << "the dialog stayed open after its script";
                    dlg->EndModal(wxID_CANCEL);
                }
            return;
        }
        if (testing::Test::HasFailure() || m_waits > 300)
        {
            if (m_waits > 300)
                ADD_FAILURE() << "step " << m_next << " waited in vain";
            // Leave the dialogs rather than drive them on in the wrong state.
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dlg = dynamic_cast<wxDialog*>(w); dlg && dlg->IsModal())
                    dlg->EndModal(wxID_CANCEL);
            m_next = m_steps.size();
            m_closed = true;
            return;
        }
        if (xinput::InputPending())
        {
            StartOnce(20);
            return;
        }
        bool moved = true;
        if (m_next < m_steps.size())
        {
            moved = m_steps[m_next].run();
            if (moved)
            {
                ++m_next;
                m_waits = 0;
            }
            else
                ++m_waits;
        }
        // One more tick after the last step closes a dialog left open.
        StartOnce(!moved ? 100 : m_next < m_steps.size() ? 50 : 4000);
    }
    bool Done() const { return m_next == m_steps.size() && !m_closed; }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    size_t m_waits = 0;
    bool m_closed = false;
};

inline CMakeWizard* Wizard()
{
    return TopWindow<CMakeWizard>();
}

template <class P>
P* ActivePage()
{
    CMakeWizard* w = Wizard();
    return w ? dynamic_cast<P*>(w->ActivePage()) : nullptr;
}

class WizardGui : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_DISPLAY();
        std::signal(SIGPIPE, SIG_IGN);
        dir = FreshTestDir("wizard");
        app.m_infoIni = dir / "information.ini";
        app.m_strAppDir = plat::FromFsPath(dir);
        fs::create_directories(dir / "current_data");
        fs::create_directories(dir / "made");
        // The shipped data as the program folder links it (html templates,
        // the phone reader, the language files).
        const fs::path data = plat::InstallDir() / "data";
        if (fs::is_directory(data))
            for (const fs::directory_entry& e : fs::directory_iterator(data))
                if (!fs::exists(dir / e.path().filename()))
                    fs::create_symlink(e.path(), dir / e.path().filename());
        fs::copy(fs::path(std::getenv("FOLIVO_TESTDATA")) / "book", dir / "book");
        LoadLanguage(L"-", dir);
        plat::ui::SetPromptAnswerer([this](const plat::ui::PromptRecord& r) {
            prompts.push_back(r.text);
            return plat::ui::IDNO;
        });
        // The tips after making (open the folder, publish) are declined.
        SetTipPrompter([this](wxWindow*, const std::wstring& text, int, int& noRemind) {
            prompts.push_back(text);
            noRemind = 0;
            return static_cast<int>(plat::ui::IDNO);
        });
        frame = new CMainFrame(app);
        frame->SetSize(1000, 700);
        frame->Show();
        // The program's own services: its command thread serves what the
        // wizard queues, as in the running program.
        services = std::make_unique<CLiveAppServices>(
            app, [this] { return frame; }, [this]() -> CEngineHost& { return frame->EngineHost(); });
        services->StartCommandThread();
        wxtest::Pump();
    }
    void TearDown() override
    {
        if (frame)
            frame->Close(true);
        wxtest::Pump();
        frame = nullptr;
        plat::ui::SetPromptAnswerer(nullptr);
        SetTipPrompter(nullptr);
    }
    CBookEngine& Engine() { return frame->EngineHost().Engine(); }
    // Runs a menu command whose dialog the script drives to its end.
    void RunWithScript(int command, std::vector<Step> steps)
    {
        Script script(std::move(steps));
        frame->RunCommand(command);
        EXPECT_TRUE(script.Done()) << "the dialog closed before its script ended";
        wxtest::Pump();
    }
    // Waits while the program's command thread turns the queued content into
    // entries with pages (Duvrant makes the pages of web addresses and HTML
    // files).
    void RunImportBatch()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        for (;;)
        {
            wxtest::Pump();
            if ((!app.Imports().Pending() && app.Imports().Size() == 0) ||
                std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The batch sends its last message (the job's end) before the flag
        // comes down; what its handlers queued runs until the queues stay empty.
        xinput::Deliver();
        EXPECT_FALSE(app.Imports().Pending()) << "the import batch did not end";
    }
    // A new book of the kind of `radioId` on the type page, with a Chinese
    // name and author, its content from the fixture folder.
    std::vector<Step> NewBookFromFolder(int radioId, const std::string& shot)
    {
        const std::wstring made = plat::FromFsPath(dir / "made");
        const std::wstring folder = plat::FromFsPath(dir / "book");
        return {
            [radioId] { Click(ActivePage<CTypePage>()->FindWindow(radioId)); },
            [] { Click(Wizard()->NextButton()); },
            [] { TypeInto(ActivePage<CDetailsPage>()->m_name, L"千字文"); },
            [] { TypeInto(ActivePage<CDetailsPage>()->m_author, L"周兴嗣"); },
            [made] { TypeInto(ActivePage<CDetailsPage>()->m_savePath->Edit(), made); },
            [shot] { Shot(Wizard(), shot + "_details"); },
            [] { Click(Wizard()->NextButton()); },
            [this] {
                auto* page = ActivePage<CAddEntryPage>();
                ASSERT_NE(page, nullptr) << (prompts.empty() ? "" : plat::WideToUtf8(prompts.back()));
                Click(page->m_sources[1]); // local files
            },
            [] { Click(Wizard()->NextButton()); },
            [folder] {
                auto* page = ActivePage<CLocalSourcePage>();
                ASSERT_NE(page, nullptr);
                TypeInto(page->m_folder->Edit(), folder);
                Xdo("key Return");
            },
            [shot] { Shot(Wizard(), shot + "_local_source"); },
            [] {
                EXPECT_EQ(ActivePage<CLocalSourcePage>()->Rows().size(), 3u);
                Click(Wizard()->FinishButton());
            },
        };
    }

    fs::path dir;
    CFolivoAppState app;
    CMainFrame* frame = nullptr;
    std::unique_ptr<CLiveAppServices> services;
    std::vector<std::wstring> prompts;
};

} // namespace wizardtest
