// The per-user config that stands in for the registry: a wxFileConfig under
// $XDG_CONFIG_HOME/<app>/ (XDG layout), set as wx's global config, and the
// saved layout of a frame's docked panes.
//
// Thread rules: UI thread only.
#pragma once

#include <wx/string.h>

class wxAuiManager;

namespace plat::ui
{

// Switches wx to the XDG file layout and installs the global config under the
// vendor's key (`vendor` and `app` as the registry key would name them).
void InitConfig(const wxString& vendor, const wxString& app);

// Writes the config to disk now (it is also written when the program ends).
void FlushConfig();

// The layout of the panes under `key` of the config's "Workspace" group.
void SaveLayout(wxAuiManager& aui, const wxString& key);
bool LoadLayout(wxAuiManager& aui, const wxString& key);

} // namespace plat::ui
