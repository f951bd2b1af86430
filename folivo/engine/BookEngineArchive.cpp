// The engine's side of project archives: what goes into the staging folder
// comes from the catalogue; packing, checking and unpacking are the archive
// module's.
#include "folivo/engine/BookEngine.h"

#include "folivo/engine/CatalogueXml.h"
#include "folivo/engine/archive/ProjectArchive.h"
#include "platform/fs/Path.h"

bool CBookEngine::SaveProjectArchive(const std::wstring& destinationPath, const std::wstring& fileName)
{
    engine::archive::SaveSteps steps;
    steps.saveEditedPage = [this] { SwitchToSelectedEntry(0); };
    // Without the catalogue pane there is nothing to stage: fvb is packed as it is.
    steps.stage = m_shell.FindCataloguePane() != nullptr;
    steps.saveCatalogueXml = [this]
    {
        std::error_code error;
        ::SaveCatalogueXml(m_catalogue, L"", m_app.m_book, m_programDir, &error);
        return error;
    };
    steps.discard = [this](std::filesystem::path folder)
    { m_leftovers.Finish(std::move(folder)); };
    steps.writeProjectPages = [this]
    {
        std::wstring failure;
        // Pages in their final form are packed from where they are.
        WriteProjectPages(&failure, true);
        return failure;
    };
    engine::archive::ArchiveResult r =
        engine::archive::SaveProject(GetAppDir(), destinationPath, fileName, steps);
    if (!r.ok && !r.message.empty())
        m_shell.ShowMessage(r.message);
    return r.ok;
}

bool CBookEngine::OpenProjectArchive(const std::wstring& path)
{
    engine::archive::OpenSteps steps;
    // The catalogue is what binds titles to pages: an archive without a
    // readable one would leave the old titles over the new pages.
    steps.checkProject =
        [this](const std::filesystem::path& folder) -> std::optional<std::wstring>
    {
        CBookSettings book;
        CTaskFile tasks;
        int count = 0;
        bool hasRoot = false;
        if (!ReadCatalogueXmlFile(plat::FromFsPath(folder / "dic_info.xml"), m_programDir, book,
                                  tasks, &count, &hasRoot) ||
            !hasRoot)
            return L"书籍工程文件中没有可读的目录文件 dic_info.xml，已拒绝打开。";
        return std::nullopt;
    };
    // Only a job that began ends: another job (an import batch) may hold the
    // wait window meanwhile, and an end of ours must not end it.
    bool begun = false;
    steps.begin = [this, &begun](int count)
    {
        begun = true;
        m_shell.SendJobState(0, count);
    };
    steps.progress = [this](int done) { m_shell.SendJobProgress(done); };
    // The replaced project is deleted while the user goes on with the new one.
    steps.finish = [this](std::filesystem::path folder, std::filesystem::path synced)
    { m_leftovers.Finish(std::move(folder), std::move(synced)); };
    const engine::archive::ArchiveResult r =
        engine::archive::OpenProject(GetAppDir(), path, steps);
    if (begun)
        m_shell.SendJobState(1, 0);
    if (!r.ok)
    {
        m_shell.ShowMessage(r.message);
        return false;
    }
    return true; // the caller loads current_data/dic_info.xml into the catalogue
}

bool CBookEngine::RecoverProjectFolder()
{
    return engine::archive::RecoverProjectFolder(GetAppDir());
}
