// Where a project says its made book goes. A project made elsewhere (an .fvb
// someone sent) names its book by a save folder and a file name, and a direct
// upload by a local file: books are written there and uploads read from
// there, so such a project may not point outside the folders the user works
// in.
//
// Any thread may call these.
#pragma once

#include "folivo/engine/AppState.h"

#include <string>
#include <vector>

namespace engine
{

// Keeps `book`'s places inside `allowedFolders` (absolute; the project's own
// folder, the program folder, the user's save folder). A relative save folder
// is taken against `programDir`. A save folder elsewhere becomes
// `fallbackFolder`; a file name that holds a folder keeps only its last part
// (or is emptied); a direct-upload file elsewhere is forgotten. True when
// anything was changed.
bool ConfineBookPlaces(CBookSettings& book, const std::vector<std::wstring>& allowedFolders,
                       const std::wstring& programDir, const std::wstring& fallbackFolder);

} // namespace engine
