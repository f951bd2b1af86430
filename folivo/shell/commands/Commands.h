// The main frame's commands, by family. Each Install* sets the handlers of
// its family on the frame; a handler calls the engine or the shell service
// that does the work, or, when the window that does it is not open, says so
// plainly. The frame installs them all when it is built.
//
// Thread rules: UI thread only.
#pragma once

#include <filesystem>
#include <string>

namespace folivo
{

class CMainFrame;
class CFolivoAppState;

// Page editing keys, find and replace, the catalogue's delete and expand
// commands, and the editor's own commands handed to the editor.
void InstallEditCommands(CMainFrame& frame, CFolivoAppState& app);
// The make wizard in its modes: new book, the make kinds, make, adding and
// tidying entries, book settings, the content sources.
void InstallMakeCommands(CMainFrame& frame, CFolivoAppState& app);
// The site's pages in the browser, help, login and the update check.
void InstallSiteCommands(CMainFrame& frame, CFolivoAppState& app);
// View switching, the toolbar switch and the pop-up notice.
void InstallViewCommands(CMainFrame& frame, CFolivoAppState& app);
// Print, print without the dialog and print preview of the active view: the
// transfer lists print their rows, the tabbed page view previews its page.
void InstallPrintCommands(CMainFrame& frame, CFolivoAppState& app);
// Options, restore defaults, exit and about.
void InstallSettingsCommands(CMainFrame& frame, CFolivoAppState& app);

// The message shown for a command whose window is not open (the table and
// picture commands without an editor).
void TellNotAvailable(CMainFrame& frame, const std::wstring& what);

// Once this process has ended (its settings and the instance lock written
// and let go), the settings file goes again (the program's exit writes a few
// settings back) and the program starts anew.
void RestartProgramAtExit(const std::filesystem::path& settingsFile);

} // namespace folivo
