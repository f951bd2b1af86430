// The engine's side of project archives: what goes into the staging folder
// comes from the catalogue; packing, checking and unpacking are the archive
// module's.
#include "folivo/engine/BookEngine.h"

#include "folivo/engine/archive/ProjectArchive.h"

bool CBookEngine::SaveProjectArchive(const std::wstring& destinationPath, const std::wstring& fileName)
{
    engine::archive::SaveSteps steps;
    steps.saveEditedPage = [this] { SwitchToSelectedEntry(0); };
    // Without the catalogue pane there is nothing to stage: fvb is packed as it is.
    steps.stage = m_shell.FindCataloguePane() != nullptr;
    steps.saveCatalogueXml = [this] { SaveCatalogueXml(L""); };
    steps.writeProjectPages = [this] { WriteProjectPages(); };
    engine::archive::ArchiveResult r =
        engine::archive::SaveProject(GetAppDir(), destinationPath, fileName, steps);
    if (!r.ok && !r.message.empty())
        m_shell.ShowMessage(r.message);
    return r.ok;
}

bool CBookEngine::OpenProjectArchive(const std::wstring& path)
{
    engine::archive::ArchiveResult r = engine::archive::OpenProject(GetAppDir(), path);
    if (!r.ok)
    {
        m_shell.ShowMessage(r.message);
        return false;
    }
    return true; // the caller loads current_data/dic_info.xml into the catalogue

}
