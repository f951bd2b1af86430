// The main frame's commands that open the make wizard in its modes and the
// options dialog.
#pragma once

namespace folivo
{

class CMainFrame;
class CFolivoAppState;

void InstallWizardCommands(CMainFrame& frame, CFolivoAppState& app);
// Runs the wizard in `mode` over the main frame; makes the book when it comes
// back with WIZ_MAKE. False when it was cancelled.
bool RunMakeWizard(CMainFrame& frame, CFolivoAppState& app, int& mode);

} // namespace folivo
