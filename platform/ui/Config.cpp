/*
 * Installs a file-backed global wx config and keeps pane layouts in it as perspective strings.
 * InitConfig has to run first: until a config is set, flushing and saving do nothing and loading
 * returns false.
 */
#include "platform/ui/Config.h"

#include <wx/aui/framemanager.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

namespace plat::ui
{

void InitConfig(const wxString& vendor, const wxString& app)
{
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    // wx 3.2's file config ignores the XDG layout: name the file ourselves,
    // $XDG_CONFIG_HOME/<app>/<app>.conf (~/.config when the variable is unset).
    wxString base;
    // XDG paths must be absolute, so a relative value such as "conf" falls back to ~/.config like
    // an unset one.
    if (!wxGetEnv("XDG_CONFIG_HOME", &base) || !base.StartsWith("/"))
        base = wxFileName::GetHomeDir() + "/.config";
    const wxFileName file(base + "/" + app, app + ".conf");
    if (!file.DirExists())
        wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
    wxConfigBase* config =
        new wxFileConfig(app, vendor, file.GetFullPath(), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    // Set hands back the config installed before, which the caller owns; deleting null is harmless
    // on the first call.
    delete wxConfigBase::Set(config);
}

void FlushConfig()
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Flush();
}

void SaveLayout(wxAuiManager& aui, const wxString& key)
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write("/Workspace/" + key, aui.SavePerspective());
}

bool LoadLayout(wxAuiManager& aui, const wxString& key)
{
    wxConfigBase* config = wxConfigBase::Get(false);
    wxString layout;
    // A missing or empty entry leaves the panes as they are.
    if (!config || !config->Read("/Workspace/" + key, &layout) || layout.empty())
        return false;
    return aui.LoadPerspective(layout, true);
}

} // namespace plat::ui
