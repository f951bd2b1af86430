/*
 * Lets a run of the program be steered and observed through environment variables. Init reads them
 * and may install scripted answers for prompts, Attach hooks the main frame's callbacks, and
 * OnReady later writes the window's state to the trace, takes the screenshot and closes if asked
 * to. Init has to run before Attach, because Attach decides from the fields Init fills whether to
 * touch the frame. With none of the variables set, no answerer is installed, nothing is written
 * and the frame keeps its callbacks.
 */
#include "folivo/shell/TestHooks.h"

#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/NavOutlookBar.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/ProgressStatusBar.h"
#include "platform/ui/Prompt.h"

#include <cstdlib>
#include <fstream>

#include <wx/aui/auibar.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/timer.h>

namespace folivo
{

namespace
{
std::string Env(const char* name)
{
    // getenv gives null for an unset variable, which must not reach std::string; unset and empty
    // therefore look the same to Init.
    const char* value = std::getenv(name);
    return value ? value : "";
}
} // namespace

CTestHooks& CTestHooks::Get()
{
    static CTestHooks hooks;
    return hooks;
}

void CTestHooks::Init()
{
    m_traceFile = Env("FOLIVO_TEST_TRACE");
    m_screenshot = Env("FOLIVO_TEST_SCREENSHOT");
    m_close = Env("FOLIVO_TEST_CLOSE");
    const std::string answer = Env("FOLIVO_TEST_ANSWER");
    if (!answer.empty())
    {
        // The comparison is exact: "ok" presses IDOK, while any other non-empty value, "OK"
        // included, presses IDCANCEL.
        const int button = answer == "ok" ? plat::ui::IDOK : plat::ui::IDCANCEL;
        plat::ui::SetPromptAnswerer(
            [this, button](const plat::ui::PromptRecord& r)
            {
                Trace(L"prompt " + r.text);
                return button;
            });
        // The tip prompts (CDlgInfo), such as the save question at close.
        SetTipPrompter(
            [this, button](wxWindow*, const std::wstring& text, int, int& noRemind)
            {
                Trace(L"tip " + text);
                noRemind = 0;
                return button;
            });
    }
    Trace(L"started");
}

void CTestHooks::Trace(const std::wstring& line)
{
    if (m_traceFile.empty())
        return;
    // Opened for appending and closed again on each call, so every line is in the file before the
    // program goes on, and lines of earlier runs stay.
    std::ofstream out(m_traceFile, std::ios::app);
    out << plat::WideToUtf8(line) << '\n';
}

void CTestHooks::Attach(CMainFrame* frame)
{
    // The answer variable alone does not hook the frame; its prompters are already in place from
    // Init.
    if (m_traceFile.empty() && m_screenshot.empty() && m_close.empty())
        return;
    m_frame = frame;
    frame->m_onReady = [this]
    {
        // Give the window time to be drawn before it is photographed.
        auto* timer = new wxTimer();
        timer->Bind(wxEVT_TIMER,
                    [this, timer](wxTimerEvent&)
                    {
                        timer->Stop();
                        OnReady();
                        delete timer;
                    });
        timer->StartOnce(800);
    };
    frame->m_onHandOver = [this](unsigned code, const std::wstring& text)
    {
        Trace(L"handover " + std::to_wstring(code) + L" " + text);
        // CallAfter puts the close off until the event loop runs again, so the hand-over callback
        // returns before the frame starts closing.
        if (m_close == "handover" && m_frame)
            m_frame->CallAfter([this] { m_frame->Close(); });
    };
}

void CTestHooks::OnReady()
{
    if (!m_frame)
        return;
    wxMenuBar* bar = m_frame->GetMenuBar();
    std::wstring menus;
    // A missing menu bar ends the loop at once and leaves the list empty; two menus A and B give
    // "A,B".
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
        menus += (i ? L"," : L"") + bar->GetMenuLabelText(i).ToStdWstring();
    Trace(L"title " + m_frame->GetTitle().ToStdWstring());
    Trace(L"menus " + menus);
    wxAuiToolBar* tools = m_frame->MainToolBar();
    // A hidden toolbar is reported as 0, just like a missing one; the status bar below follows the
    // same rule.
    Trace(L"toolbar " +
          std::to_wstring(tools && tools->IsShownOnScreen() ? tools->GetToolCount() : 0));
    auto* status = m_frame->ProgressStatusBar();
    Trace(L"statusbar " +
          std::to_wstring(status && status->IsShownOnScreen() ? status->GetFieldsCount() : 0));
    CNavOutlookBar* nav = m_frame->NavigationBar();
    std::wstring tabs;
    for (int i = 0; nav && nav->IsShownOnScreen() && i < nav->TabCount(); ++i)
        tabs += (i ? L"," : L"") + nav->GetTabTitle(i);
    Trace(L"navbar " + tabs + L" active=" + std::to_wstring(nav ? nav->GetActiveTab() : -1));
    Trace(std::wstring(L"editorframe ") +
          (m_frame->EditorFrame()->IsShownOnScreen() ? L"shown" : L"hidden"));
    Trace(L"catalogue " + std::to_wstring(m_frame->EngineHost().Engine().GetEntryCount()));
    Trace(L"language " + LoadedLanguageName() + L" " + std::to_wstring(TheLang().m_pairs.Size()));
    // Written before the screenshot is taken, so whoever needs the picture has to wait for the
    // screenshot line instead.
    Trace(L"ready");
    if (!m_screenshot.empty())
        TakeScreenshot();
    if (m_close == "ready")
        m_frame->Close();
}

void CTestHooks::TakeScreenshot()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    m_frame->Raise();
    // Paints what is still pending now, since the pixels are copied from the screen and not from
    // the window.
    m_frame->Update();
    const wxRect rect = m_frame->GetScreenRect();
    wxScreenDC screen;
    wxBitmap picture(rect.width, rect.height);
    {
        // The inner block ends the memory DC's life, which releases the bitmap before SaveFile
        // uses it.
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    const bool saved = picture.SaveFile(wxString::FromUTF8(m_screenshot), wxBITMAP_TYPE_PNG);
    Trace(saved ? L"screenshot " + plat::Utf8ToWide(m_screenshot) : L"screenshot-failed");
}

} // namespace folivo
