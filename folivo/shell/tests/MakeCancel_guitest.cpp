// A Word make as a user stops it, with real X input: while the office works
// the wait window keeps counting, its 取消 ends the office program (a stand-in
// Docpilot in an install folder of the test's own) and no half-made book is
// left; the book made before stays. The main window's close button during
// the make asks whether to stop, and closes the window once stopped. A PDF
// make is stopped the same way in its Ghostscript step (a print file that
// keeps Ghostscript busy for minutes).
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/SplashDlg.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"
#include "TestDir.h"
#include "testsupport/ProcessFiles.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <memory>

#include <wx/timer.h>

#include <gtk/gtk.h>

using namespace folivo;
namespace fs = std::filesystem;

namespace
{

// The install folder is fixed once per process: point it here before any use.
const fs::path g_install = []
{
    const fs::path dir = FreshTestDir("makecancel-install");
    setenv("FOLIVO_INSTALL_DIR", dir.c_str(), 1);
    return dir;
}();

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct MakeCancel : ::testing::Test
{
    fs::path dir = FreshTestDir("makecancel");
    CFolivoAppState app;
    CMainFrame* frame = nullptr;
    std::vector<std::wstring> messages;

    void SetUp() override
    {
        ASSERT_DISPLAY();
        // Docpilot leaves half a document behind and then works for a minute.
        WriteFile(g_install / "Docpilot", "#!/bin/sh\necho $$ > '" + (dir / "docpilot.pid").string() +
                                              "'\nprintf half > temp.doc\nexec sleep 60\n");
        fs::permissions(g_install / "Docpilot", fs::perms::owner_all);
        app.m_infoIni = dir / "information.ini";
        app.m_bAskSaveAtClose = false;
        app.m_strAppDir = plat::FromFsPath(dir);
        fs::create_directories(dir / "current_data");
        fs::create_directories(dir / "out");
        LoadLanguage(L"-", dir);
        plat::ui::SetPromptAnswerer(
            [this](const plat::ui::PromptRecord& r)
            {
                messages.push_back(r.text);
                return plat::ui::IDYES;
            });
        SetTipPrompter([](wxWindow*, const std::wstring&, int, int& noRemind)
                       { return noRemind = 0, static_cast<int>(plat::ui::IDOK); });
        // A make that was not stopped goes on to publish: its dialogs are
        // noted (and fail the test) instead of waiting for a user.
        plat::ui::SetModalAnswerer(
            [this](wxDialog& dialog)
            {
                messages.push_back(L"dialog " + dialog.GetTitle().ToStdWstring());
                return static_cast<int>(wxID_CANCEL);
            });
        frame = new CMainFrame(app);
        frame->SetSize(40, 40, 1000, 700);
        frame->Show();
        ASSERT_TRUE(xinput::WaitShown(frame));
        const std::wstring entry = L"第一章-|";
        frame->Messages().Dispatch(AddEntryMsg{.text = entry});
        WriteFile(dir / "current_data" / "1.htm",
                  "\xFF\xFE" + plat::WideToUtf16Bytes(L"<html><body><p>第一页</p></body></html>"));
        app.m_book.m_nBookKind = 7;
        app.m_book.m_strBookName = L"书";
        app.m_book.m_strFileName = L"书.doc";
        app.m_book.m_strSavePath = plat::FromFsPath(dir / "out");
        WriteFile(dir / "out" / "书.doc", "the book made before");
        wxtest::Pump();
    }
    void TearDown() override
    {
        if (frame)
            frame->Close(true);
        wxtest::Pump();
        plat::ui::SetPromptAnswerer(nullptr);
        plat::ui::SetModalAnswerer(nullptr);
        SetTipPrompter(nullptr);
    }

    // Ready once Docpilot runs and the wait window has counted on for a second
    // since (the office's work does not stop the window).
    std::function<bool()> OfficeRunsAndTheWindowCounts()
    {
        auto start = std::make_shared<int>(-1);
        return [this, start]
        {
            CSplashDlg* wait = CurrentWaitWindow();
            if (!wait || !wait->IsShownOnScreen() || !wait->Painted() || !fs::exists(dir / "docpilot.pid"))
                return false;
            if (*start < 0)
                *start = wait->Ticks();
            return wait->Ticks() >= *start + 10;
        };
    }
    pid_t DocpilotPid() { return static_cast<pid_t>(std::atol(ReadText(dir / "docpilot.pid").c_str())); }
    void ExpectNothingHalfMade()
    {
        const pid_t pid = DocpilotPid();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << "Docpilot still runs";
        EXPECT_FALSE(fs::exists(dir / "temp.doc"));
        EXPECT_EQ(ReadText(dir / "out" / "书.doc"), "the book made before");
        EXPECT_EQ(CurrentWaitWindow(), nullptr);
    }
};

// The process ids of our children called `name`.
std::vector<pid_t> ChildrenNamed(const std::string& name)
{
    std::vector<pid_t> found;
    for (const std::string& pid : procfiles::Pids())
    {
        const std::string stat = procfiles::Read(pid, "stat");
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 > stat.size())
            continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid() && stat.substr(open + 1, close - open - 1) == name)
            found.push_back(static_cast<pid_t>(std::atol(pid.c_str())));
    }
    return found;
}

} // namespace

TEST_F(MakeCancel, CancelStopsThePdfStepAndLeavesNoHalfMadeBook)
{
    // The office leaves a print file that keeps Ghostscript busy for minutes.
    WriteFile(g_install / "Docpilot",
              "#!/bin/sh\nmkdir -p print_temp && chmod 700 print_temp\n"
              "printf '%%!PS\\n1 1 2000000000 { pop } for\\nshowpage\\n' > print_temp/ps.ps.part\n"
              "mv print_temp/ps.ps.part print_temp/ps.ps\n");
    fs::permissions(g_install / "Docpilot", fs::perms::owner_all);
    app.m_book.m_nBookKind = 5;
    app.m_book.m_strFileName = L"书.pdf";
    WriteFile(dir / "out" / "书.pdf", "the book made before");
    pid_t ghostscript = 0;
    const auto cancelAt = [] { return xinput::Centre(CurrentWaitWindow()->FindWindow(wxID_CANCEL)); };
    xinput::ModalSteps user(
        std::vector<xinput::ModalStep>{
            {[&]
             {
                 CSplashDlg* wait = CurrentWaitWindow();
                 const std::vector<pid_t> running = ChildrenNamed("gs");
                 if (!wait || !wait->IsShownOnScreen() || running.empty())
                     return false;
                 ghostscript = running.front();
                 return true;
             },
             [&] { return "mousemove " + xinput::Num(cancelAt().x) + " " + xinput::Num(cancelAt().y); }},
            xinput::Now("click 1")},
        120000);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(frame->EngineHost().Engine().MakeBook());
    ASSERT_TRUE(user.Sent() && !user.Failed())
        << "Ghostscript never ran behind the wait window; the make ended after "
        << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count()
        << " s" << (messages.empty() ? "" : " saying " + plat::WideToUtf8(messages.front()));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(100)) << "取消 did not stop Ghostscript";
    EXPECT_TRUE(::kill(ghostscript, 0) != 0 && errno == ESRCH) << "Ghostscript still runs";
    EXPECT_EQ(ReadText(dir / "out" / "书.pdf"), "the book made before");
    EXPECT_FALSE(fs::exists(dir / "pdf_made"));
    EXPECT_FALSE(fs::exists(dir / "print_temp" / "ps.ps"));
    EXPECT_EQ(CurrentWaitWindow(), nullptr);
    EXPECT_TRUE(messages.empty()) << "a stop the user asked for is no failure: "
                                  << plat::WideToUtf8(messages.empty() ? L"" : messages.front());
}

TEST_F(MakeCancel, CancelStopsTheOfficeAndLeavesNoHalfMadeBook)
{
    bool made = true;
    std::unique_ptr<xinput::ModalSteps> user;
    const auto cancelAt = [] { return xinput::Centre(CurrentWaitWindow()->FindWindow(wxID_CANCEL)); };
    user = std::make_unique<xinput::ModalSteps>(
        std::vector<xinput::ModalStep>{
            {OfficeRunsAndTheWindowCounts(),
             [&] { return "mousemove " + xinput::Num(cancelAt().x) + " " + xinput::Num(cancelAt().y); }},
            xinput::Now("click 1")},
        50000);
    const auto began = std::chrono::steady_clock::now();
    made = frame->EngineHost().Engine().MakeBook();
    EXPECT_FALSE(made);
    EXPECT_TRUE(user->Sent() && !user->Failed()) << "the wait window stood still while the office ran";
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(55)) << "取消 did not stop the make";
    ExpectNothingHalfMade();
    EXPECT_TRUE(messages.empty()) << "a stop the user asked for is no failure: "
                                  << plat::WideToUtf8(messages.empty() ? L"" : messages.front());
    EXPECT_TRUE(frame->IsEnabled());
}

// The close button reaches the program as the toolkit's delete event of the
// main window (no window manager draws one here).
TEST_F(MakeCancel, TheCloseButtonDuringAMakeAsksAndClosesOnceStopped)
{
    bool destroyed = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == frame)
            destroyed = true;
        e.Skip();
    });
    const auto ready = OfficeRunsAndTheWindowCounts();
    bool clicked = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   if (clicked || !ready())
                       return;
                   clicked = true;
                   GdkEvent* event = gdk_event_new(GDK_DELETE);
                   event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(frame->GetHandle())));
                   gtk_main_do_event(event);
                   gdk_event_free(event);
               });
    watch.Start(50);
    EXPECT_FALSE(frame->EngineHost().Engine().MakeBook());
    watch.Stop();
    ASSERT_TRUE(clicked);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages.front().find(L"停止"), std::wstring::npos) << plat::WideToUtf8(messages.front());
    ExpectNothingHalfMade();
    EXPECT_TRUE(xinput::WaitUntil([&] { return destroyed; }, 30000)) << "the window stayed after the stop";
    if (destroyed)
        frame = nullptr;
}
