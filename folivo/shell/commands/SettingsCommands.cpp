// Options, restore defaults, exit and about.
#include "folivo/shell/commands/Commands.h"

#include "folivo/shell/AboutBox.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/commands/CommandRules.h"
#include "folivo/shell/wizard/OptionsDialog.h"
#include "platform/ui/Prompt.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <spawn.h>

// POSIX leaves this declaration to the program; the restarted process is given the same
// environment through it.
extern char** environ;

namespace folivo
{

// `what` is the first half of the sentence and comes without closing punctuation, since the comma
// and the rest are appended here.
void TellNotAvailable(CMainFrame& frame, const std::wstring& what)
{
    plat::ui::MessageBox(&frame, what + L"，现在无法使用。", L"Folivo",
                         plat::ui::MB_OK | plat::ui::MB_ICONINFORMATION);
}

namespace
{
// Held globally because an atexit handler takes no arguments.
std::filesystem::path g_settingsToReset;

void RestartNow()
{
    std::error_code ec;
    // The file goes before the new process starts, so that it cannot read the old settings. The
    // error_code form matters: an exception leaving an exit handler would end in std::terminate.
    std::filesystem::remove(g_settingsToReset, ec);
    // This link leads to the running program's own file, whatever the working directory or the
    // name it was started by. The string is not const because argv needs a writable char*.
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), nullptr};
    pid_t pid = 0;
    posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ);
}
} // namespace

void RestartProgramAtExit(const std::filesystem::path& settingsFile)
{
    // A second call only replaces the path, so one exit starts one new process; a failed
    // registration is tried again on the next call.
    static bool registered = false;
    g_settingsToReset = settingsFile;
    if (!registered)
        registered = std::atexit(RestartNow) == 0;
}

void InstallSettingsCommands(CMainFrame& frame, CFolivoAppState& app)
{
    CMainFrame* f = &frame;
    CFolivoAppState* a = &app;
    // Close without force sends the close event, which a handler may still veto.
    frame.SetCommandHandler(ID_APP_EXIT, [f] { f->Close(); });
    frame.SetCommandHandler(ID_APP_ABOUT, [f] { ShowAboutBox(f); });
    frame.SetCommandHandler(ID_OPTIONS,
                            [f, a]
                            {
                                COptionsDialog dlg(f, *a, std::filesystem::path(a->m_strAppDir),
                                                   [f] { f->RunCommand(ID_BOOK_SETTINGS); });
                                if (plat::ui::ShowModal(dlg) == wxID_OK)
                                    f->ApplyLanguage();
                            });
    frame.SetCommandHandler(
        ID_RESTORE_DEFAULTS,
        [f, a]
        {
            RestoreSteps steps;
            steps.entryCount = [f] { return f->EngineHost().Engine().GetEntryCount(); };
            steps.confirm = [f](const std::wstring& text)
            {
                return plat::ui::MessageBox(f, text, L"Folivo", plat::ui::MB_OKCANCEL) ==
                       plat::ui::IDOK;
            };
            // True only when the archive was written: an empty book, a cancelled dialog or a
            // refused file name all give false.
            steps.save = [f] { return f->SaveProject(); };
            steps.confirmDiscard = [f](const std::wstring& text)
            {
                return plat::ui::MessageBox(f, text, L"Folivo",
                                            plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION) ==
                       plat::ui::IDYES;
            };
            if (RunRestoreDefaults(*a, steps))
                f->RestartWithDefaults();
        });
}

} // namespace folivo
