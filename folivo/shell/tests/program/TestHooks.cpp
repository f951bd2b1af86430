/*
 * Lets a GUI test answer the program's dialogs and read what it did from a text file. Init reads
 * the environment into members, installs the crash handlers and the answerers for file dialogs,
 * prompts and modal dialogs, and must run before Attach, which decides from those members whether
 * to hook the main frame. The frame's callbacks then lead to OnReady once and to TraceProject
 * after project commands and hand-overs. Answerers, event filters and callbacks report through
 * Trace on the one shared object, so the order of lines in the file is the order of events.
 */
#include "folivo/shell/tests/program/TestHooks.h"


#include "folivo/shell/DicDetailsFormView.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoApp.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/NavOutlookBar.h"
#include "folivo/shell/ProjectFiles.h"
#include "folivo/shell/StatusAdvertLinks.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/ProgressStatusBar.h"
#include "platform/ui/Prompt.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <execinfo.h>
#include <dlfcn.h>
#include <ucontext.h>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <functional>
#include <fstream>

#include <wx/app.h>
#include <wx/hyperlink.h>
#include <wx/aui/auibar.h>
#include <wx/dataview.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace folivo
{

namespace
{
// A crash in the program under test leaves its call stack on standard error,
// so a failure seen only on a loaded machine can be read from the test log.
// A jump through a stale pointer leaves no frame chain to walk, so the code
// addresses found on the stack are printed too (symbolise them with
// addr2line against the module the line names).
void PrintCodeAddress(void* address)
{
    // For a word that lies in no loaded module n stays 0 and nothing is printed, so plain data
    // found on the stack does not clutter the log.
    Dl_info info{};
    char line[512];
    int n = 0;
    if (dladdr(address, &info) && info.dli_fname)
        n = std::snprintf(line, sizeof line, "  %p %s+0x%lx %s\n", address, info.dli_fname,
                          static_cast<unsigned long>(static_cast<char*>(address) -
                                                     static_cast<char*>(info.dli_fbase)),
                          info.dli_sname ? info.dli_sname : "");
    // snprintf returns the length the full text would have had, which can exceed the buffer. A
    // text of 600 characters is cut to the 511 that line really holds; without the min, write
    // would read past its end.
    if (n > 0)
        (void)!write(2, line, std::min<size_t>(static_cast<size_t>(n), sizeof line - 1));
}

void PrintStackAndDie(int sig, siginfo_t*, void* context)
{
    void* frames[64];
    const int n = backtrace(frames, 64);
    const char head[] = "FolivoUnderTest crashed; call stack:\n";
    (void)!write(2, head, sizeof head - 1);
    // This variant writes straight to the descriptor without calling malloc, so it can still print
    // when the crash came from a damaged heap.
    backtrace_symbols_fd(frames, n, 2);
#if defined(__x86_64__)
    // The register names below exist for x86-64 alone; other builds print just the frames above.
    if (context)
    {
        const auto* uc = static_cast<const ucontext_t*>(context);
        const char pcHead[] = "program counter and code addresses on the stack:\n";
        (void)!write(2, pcHead, sizeof pcHead - 1);
        PrintCodeAddress(reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]));
        const auto* sp = reinterpret_cast<void* const*>(uc->uc_mcontext.gregs[REG_RSP]);
        // Reads 256 words of 8 bytes, so 2 KiB from the stack pointer towards the older frames,
        // where the return addresses of the callers lie.
        for (int i = 0; i < 256; ++i)
            PrintCodeAddress(sp[i]);
    }
#else
    (void)context;
#endif
    // The default action must be back before the signal is raised again, or this handler would be
    // entered once more. The process then ends by the original signal, so the parent sees a crash
    // and not a normal exit.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void CatchCrash(int sig)
{
    struct sigaction action{};
    action.sa_sigaction = PrintStackAndDie;
    // With this flag the system calls the three-argument handler and passes the context from which
    // the registers are read.
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// An unset variable and one set to nothing both give an empty string, so the checks in this file
// treat them alike.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}
} // namespace

CTestHooks& CTestHooks::Get()
{
    // Built at the first call and kept until the program exits, so the lambdas that capture this
    // can be called at any time while the program runs.
    static CTestHooks hooks;
    return hooks;
}

void CTestHooks::Init()
{
    // Installed whether or not a variable is set, so a crash is reported even in a run without a
    // trace file.
    CatchCrash(SIGSEGV);
    CatchCrash(SIGABRT);
    m_traceFile = Env("FOLIVO_TEST_TRACE");
    m_screenshot = Env("FOLIVO_TEST_SCREENSHOT");
    m_close = Env("FOLIVO_TEST_CLOSE");
    m_command = Env("FOLIVO_TEST_COMMAND");
    const std::string file = Env("FOLIVO_TEST_FILE");
    if (!file.empty())
    {
        SetProjectFileAnswerer(
            [this, file](bool save, const std::wstring& name, std::wstring& path)
            {
                Trace(std::wstring(save ? L"save-dialog " : L"open-dialog ") + name);
                path = plat::Utf8ToWide(file);
                return true;
            });
        SetSaveFileAnswerer(
            [this, file](std::wstring& path)
            {
                // Traced before path is overwritten, so the line shows the path the program came
                // with and not the test's answer.
                Trace(L"save-file " + path);
                path = plat::Utf8ToWide(file);
                return true;
            });
    }
    const std::string answer = Env("FOLIVO_TEST_ANSWER");
    if (!answer.empty())
    {
        // Whatever is neither "ok" nor "yes" becomes IDCANCEL, a misspelt value included.
        const int button = answer == "ok"    ? plat::ui::IDOK
                           : answer == "yes" ? plat::ui::IDYES
                                             : plat::ui::IDCANCEL;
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
    // Modal dialogs are traced with the file a direct upload would send, and
    // cancelled, or left to the test's X input with their controls traced.
    const std::string dialogs = Env("FOLIVO_TEST_DIALOGS");
    if (dialogs == "cancel" || dialogs == "show")
        plat::ui::SetModalAnswerer(
            [this, show = dialogs == "show"](wxDialog& dialog)
            {
                Trace(L"dialog " + dialog.GetTitle().ToStdWstring() + L" upload " +
                      TheApp().m_book.m_strUploadLocalPath);
                // In cancel mode ShowModal is not called at all, so the dialog never runs its
                // event loop.
                if (!show)
                    return static_cast<int>(wxID_CANCEL);
                // ShowModal below runs an event loop of its own, in which this timer ticks and the
                // pointer filter gets its events. Both are locals of this call, so they serve
                // exactly one dialog; seen and traced likewise start empty for each dialog.
                wxTimer tracer;
                std::wstring seen, traced;
                tracer.Bind(wxEVT_TIMER, [&](wxTimerEvent&)
                            { TraceControls(dialog, seen, traced); });
                tracer.Start(100);
                PointerTrace pointer(dialog, *this);
                wxEvtHandler::AddFilter(&pointer);
                const int result = dialog.ShowModal();
                // wxWidgets keeps the bare pointer to a filter, so it must be taken out before
                // pointer goes out of scope.
                wxEvtHandler::RemoveFilter(&pointer);
                tracer.Stop();
                Trace(L"dialog-end " + std::to_wstring(result));
                return result;
            });
    Trace(L"started");
}

// The pointer entering and leaving the dialog's controls, as the program
// has handled it ("pointer-in <id>", "pointer-out <id>"): the test clicks
// once the control it moved to has seen the pointer come.
CTestHooks::PointerTrace::PointerTrace(wxDialog& dialog, CTestHooks& hooks) : m_dialog(dialog), m_hooks(hooks)
{
}

// Returns Event_Skip on each path, so the event goes on to its normal handling; the filter just
// watches. The dialog itself and windows under another top-level window are not traced.
int CTestHooks::PointerTrace::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_ENTER_WINDOW && type != wxEVT_LEAVE_WINDOW)
        return Event_Skip;
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (window && window != &m_dialog && wxGetTopLevelParent(window) == &m_dialog)
        m_hooks.Trace((type == wxEVT_ENTER_WINDOW ? L"pointer-in " : L"pointer-out ") +
                      std::to_wstring(window->GetId()));
    return Event_Skip;
}

// Installed by Attach for the whole run; like PointerTrace it passes the event on unchanged.
int CTestHooks::MenuTrace::FilterEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_MENU_OPEN)
        m_hooks.Trace(L"menu-open");
    return Event_Skip;
}

// Called at each 100 ms tick while the dialog is open. It builds the whole view as one block of
// text and compares it with the previous tick's, so a changed label, position or enabled state
// counts as a new view.
void CTestHooks::TraceControls(wxDialog& dialog, std::wstring& seen, std::wstring& traced)
{
    if (!dialog.IsShownOnScreen())
        return;
    // Where a user clicks each control that takes input: a choice box near
    // its left end, anything else in the middle.
    std::wstring block = L"view " + dialog.GetTitle().ToStdWstring() + L"\n";
    std::function<void(wxWindow*)> walk = [&](wxWindow* parent)
    {
        for (wxWindow* child : parent->GetChildren())
        {
            // Skips the control together with its children, whereas a control that is visible but
            // disabled is left out of the list and still searched for children.
            if (!child->IsShownOnScreen())
                continue;
            const bool box = dynamic_cast<wxRadioButton*>(child) || dynamic_cast<wxCheckBox*>(child);
            if (child->IsEnabled() && (box || dynamic_cast<wxButton*>(child) ||
                                       dynamic_cast<wxTextCtrl*>(child) || dynamic_cast<wxChoice*>(child)))
            {
                const wxRect r = child->GetScreenRect();
                // A radio button or check box at x 100 and 200 wide is clicked at 110, a button of
                // that size at 200. A box only 12 wide is clicked at its middle, 6 from the left,
                // so the point stays inside it.
                const int x = box ? r.x + std::min(r.width / 2, 10) : r.x + r.width / 2;
                std::wstring label = child->GetLabel().ToStdWstring();
                // The reader expects one line per control, so a label of two lines must not break
                // it.
                std::replace(label.begin(), label.end(), L'\n', L' ');
                block += L"at " + std::to_wstring(child->GetId()) + L" " + std::to_wstring(x) + L" " +
                         std::to_wstring(r.y + r.height / 2) + L" " + label + L"\n";
            }
            walk(child);
        }
    };
    walk(&dialog);
    block += L"end-view";
    // A view is traced once it has stood still for a tick (laid out and drawn).
    if (block == seen && block != traced)
    {
        Trace(block);
        traced = block;
    }
    // Kept at each tick, traced or not. With the views A, B, B, B on successive ticks, B is traced
    // at the third and not again at the fourth; if A later returns and stands still, it is traced
    // anew.
    seen = block;
}

void CTestHooks::Trace(const std::wstring& line)
{
    if (m_traceFile.empty())
        return;
    // Opened, appended to and closed for each call, so a line is out of the program as soon as
    // Trace returns and survives a later crash.
    std::ofstream out(m_traceFile, std::ios::app);
    out << plat::WideToUtf8(line) << '\n';
}

void CTestHooks::Attach(CMainFrame* frame)
{
    // The file, answer and dialog variables are not asked here: their answerers were installed by
    // Init and need no frame.
    if (m_traceFile.empty() && m_screenshot.empty() && m_close.empty() && m_command.empty())
        return;
    m_frame = frame;
    if (!m_traceFile.empty())
    {
        // Never removed: it traces while the program runs.
        static MenuTrace menus(*this);
        // The filter list holds a bare pointer, hence the static object, which outlives this call.
        wxEvtHandler::AddFilter(&menus);
    }
    frame->m_onReady = [this]
    {
        // Photographed once the window is on the screen and every event it
        // brought (layout, drawing) has been handled for a few ticks in a
        // row; polled, within a generous bound.
        auto* timer = new wxTimer();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        timer->Bind(wxEVT_TIMER,
                    [this, timer, end, quiet = 0](wxTimerEvent&) mutable
                    {
                        const bool settled = m_frame && m_frame->IsShownOnScreen() && !wxTheApp->Pending() &&
                                             !wxTheApp->HasPendingEvents();
                        // Ticks come every 50 ms and three settled ones in a row are needed. A
                        // busy tick starts the count again: settled, settled, busy, settled leaves
                        // quiet at 1. After 30 seconds OnReady runs regardless, so the test still
                        // gets its lines.
                        quiet = settled ? quiet + 1 : 0;
                        if (quiet < 3 && std::chrono::steady_clock::now() < end)
                            return;
                        // Stopped before OnReady, because a command run there may open a dialog
                        // with its own event loop, in which further ticks would call OnReady
                        // again.
                        timer->Stop();
                        OnReady();
                        delete timer;
                    });
        timer->Start(50);
    };
    frame->m_onProjectDone = [this](const std::wstring& what)
    {
        Trace(L"project " + what);
        TraceProject();
    };
    frame->m_onHandOver = [this](unsigned code, const std::wstring& text)
    {
        Trace(L"handover " + std::to_wstring(code) + L" " + text);
        TraceProject();
        // The close is queued with CallAfter so that the hand-over call returns first and the
        // frame is not closed in the middle of it.
        if (m_close == "handover" && m_frame)
            m_frame->CallAfter([this] { m_frame->Close(); });
    };
}

// Traces the state of the window, then "ready", and only then takes the picture, runs the command
// and closes. A test that needs the picture must wait for the "screenshot" line, not for "ready".
// A missing or hidden bar is traced as 0 or as an empty list.
void CTestHooks::OnReady()
{
    if (!m_frame)
        return;
    wxMenuBar* bar = m_frame->GetMenuBar();
    std::wstring menus;
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
        menus += (i ? L"," : L"") + bar->GetMenuLabelText(i).ToStdWstring();
    Trace(L"title " + m_frame->GetTitle().ToStdWstring());
    Trace(L"menus " + menus);
    wxAuiToolBar* tools = m_frame->MainToolBar();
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
    CStatusAdvertLinks* links = m_frame->AdvertLinks();
    Trace(L"statuslink " +
          (links && links->First() ? links->First()->GetLabel().ToStdWstring() : std::wstring()));
    Trace(std::wstring(L"editorframe ") +
          (m_frame->EditorFrame()->IsShownOnScreen() ? L"shown" : L"hidden"));
    Trace(L"catalogue " + std::to_wstring(m_frame->EngineHost().Engine().GetEntryCount()));
    TraceCatalogueView();
    Trace(L"language " + LoadedLanguageName() + L" " + std::to_wstring(TheLang().m_pairs.Size()));
    TraceRecent();
    Trace(L"ready");
    if (!m_screenshot.empty())
        TakeScreenshot();
    // atoi turns text that is not a number into 0, which is passed on as the command.
    if (!m_command.empty())
        m_frame->RunCommand(std::atoi(m_command.c_str()));
    if (m_close == "ready")
        m_frame->Close();
}

void CTestHooks::TraceProject()
{
    if (!m_frame)
        return;
    Trace(L"catalogue " + std::to_wstring(m_frame->EngineHost().Engine().GetEntryCount()));
    // What the pane's tree shows, walked through its model in tree order.
    std::wstring titles;
    if (CDicDetailsFormView* pane = m_frame->CataloguePane())
    {
        wxDataViewCtrl* tree = pane->Tree().Tree();
        wxDataViewModel* model = tree ? tree->GetModel() : nullptr;
        std::function<void(const wxDataViewItem&)> walk = [&](const wxDataViewItem& parent)
        {
            wxDataViewItemArray children;
            // Depth first, a parent before its children: a tree of A with A1 and A2, followed by
            // B, gives "A|A1|A2|B".
            model->GetChildren(parent, children);
            for (const wxDataViewItem& child : children)
            {
                wxVariant value;
                model->GetValue(value, child, kViewColTitle);
                titles += (titles.empty() ? L"" : L"|") + value.GetString().ToStdWstring();
                walk(child);
            }
        };
        // The invalid item stands for the invisible root, whose children are the top rows.
        if (model)
            walk(wxDataViewItem());
    }
    Trace(L"entries " + titles);
    TraceCatalogueView();
    TraceRecent();
}

// What the catalogue pane shows: how far its rows are scrolled (pixels; 0:
// the first row at the top, in sight) and which rows the tree selects.
void CTestHooks::TraceCatalogueView()
{
    CDicDetailsFormView* pane = m_frame->CataloguePane();
    wxDataViewCtrl* tree = pane ? pane->Tree().Tree() : nullptr;
    if (!tree)
        return;
    // Read from the native GTK tree view, which ties this trace to the GTK port of wxWidgets.
    GtkAdjustment* v = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(tree->GtkGetTreeView()));
    wxDataViewItemArray selected;
    tree->GetSelections(selected);
    std::wstring ids;
    for (const wxDataViewItem& item : selected)
        ids += (ids.empty() ? L"" : L",") + std::to_wstring(CDropTreeCtrl::IdOf(item));
    // The scroll position is cut to whole pixels; -1 means that the view has no adjustment.
    Trace(L"catalogue-view scroll=" + std::to_wstring(v ? static_cast<int>(gtk_adjustment_get_value(v)) : -1) +
          L" selected=" + ids);
}

void CTestHooks::TraceRecent()
{
    std::wstring files;
    for (const std::wstring& file : m_frame->RecentFiles())
        files += (files.empty() ? L"" : L"|") + file;
    Trace(L"recent " + std::to_wstring(m_frame->RecentFiles().size()) + L" " + files);
}

void CTestHooks::TakeScreenshot()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The picture is copied from the screen, so a window lying over the frame would appear in it;
    // hence the frame is raised and redrawn first.
    m_frame->Raise();
    m_frame->Update();
    const wxRect rect = m_frame->GetScreenRect();
    wxScreenDC screen;
    wxBitmap picture(rect.width, rect.height);
    {
        // The inner block ends the memory DC's life, which releases the bitmap before it is saved.
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    const bool saved = picture.SaveFile(wxString::FromUTF8(m_screenshot), wxBITMAP_TYPE_PNG);
    Trace(saved ? L"screenshot " + plat::Utf8ToWide(m_screenshot) : L"screenshot-failed");
}

} // namespace folivo
