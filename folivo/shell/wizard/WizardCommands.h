// Running the make wizard from the main frame's commands.
#pragma once

namespace folivo
{

class CMainFrame;
class CFolivoAppState;

// Runs the wizard in `mode` over the main frame; makes the book when it comes
// back with WIZ_MAKE. False when it was cancelled.
bool RunMakeWizard(CMainFrame& frame, CFolivoAppState& app, int& mode);

} // namespace folivo
