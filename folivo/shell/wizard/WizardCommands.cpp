/*
 * Shows the make wizard modally over the main frame and, unless it was cancelled, has the engine
 * make the book if the mode asks for it.
 */
#include "folivo/shell/wizard/WizardCommands.h"

#include "folivo/engine/BookEngine.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/wizard/MakeWizard.h"
#include "platform/ui/Prompt.h"

namespace folivo
{

bool RunMakeWizard(CMainFrame& frame, CFolivoAppState& app, int& mode)
{
    CBookEngine& engine = frame.EngineHost().Engine();
    CMakeWizard wizard(&frame, WizardContext{app, engine}, &mode);
    if (plat::ui::ShowModal(wizard) == wxID_CANCEL)
        return false;
    // The wizard was given the address of mode, so the value is read after the dialog closes.
    if (mode == WIZ_MAKE)
        engine.MakeBook();
    return true;
}

} // namespace folivo
