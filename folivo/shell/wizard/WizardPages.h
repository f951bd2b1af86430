// The pages of the make wizard: thin wx views over the rules in PageSets,
// DetailsRules, SourceRules and TidyRules.
#pragma once

#include "folivo/shell/wizard/MakeWizard.h"

namespace folivo
{

CWizardPage* CreateWizardPage(CMakeWizard& wizard, wxWindow* parent, WizardPage kind);

} // namespace folivo
