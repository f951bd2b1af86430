#include "folivo/shell/Version.h"

// The build passes FOLIVO_VERSION to this file alone, so that a new version
// rebuilds one file.
const wchar_t* const kFolivoVersion = L"" FOLIVO_VERSION;
