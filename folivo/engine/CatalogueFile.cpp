/*
 * Keeps dic_info.xml in step with the catalogue. Changes arrive at OnChanged, which either calls
 * Save or leaves it to a timer. Save settles a waiting write first, then removes or rewrites the
 * file.
 */
#include "folivo/engine/CatalogueFile.h"

#include <filesystem>
#include <system_error>

#include "folivo/engine/CatalogueXml.h"
#include "folivo/engine/EnginePaths.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;

// Only references are kept, so all four arguments must outlive this object.
CCatalogueFile::CCatalogueFile(const CCatalogue& catalogue, const CBookSettings& book,
                               IShellServices& shell, const std::wstring& programDir)
    : m_catalogue(catalogue), m_book(book), m_shell(shell), m_programDir(programDir)
{
}

void CCatalogueFile::OnChanged(bool removed)
{
    using Clock = std::chrono::steady_clock;
    const bool recent = m_lastSave && Clock::now() - *m_lastSave < std::chrono::seconds(1);
    if (!removed && recent && m_catalogue.Count() > kCatalogueWrittenAtOnce)
    {
        // The timer is not restarted: after a save at 0 ms, a change at 200 ms sets it for 700 ms,
        // and one at 400 ms shares that write.
        if (!m_savePending)
        {
            m_savePending = true;
            m_shell.SetTimer(kCatalogueSaveTimerId, 500,
                             [this]
                             {
                                 m_shell.KillTimer(kCatalogueSaveTimerId);
                                 if (m_savePending)
                                     Save();
                             });
        }
        return;
    }
    Save();
}

bool CCatalogueFile::Save()
{
    // Clearing the flag makes a late timer call do nothing.
    if (m_savePending)
    {
        m_savePending = false;
        m_shell.KillTimer(kCatalogueSaveTimerId);
    }
    m_lastSave = std::chrono::steady_clock::now();
    const fs::path file = engine::InDir(m_programDir, L"current_data/dic_info.xml");
    std::error_code ec;
    if (m_catalogue.Count() <= 0)
    {
        // An emptied catalogue must not come back at the next start.
        fs::remove(file, ec);
        // A file already missing sets no error, so that counts as success.
        return !ec;
    }
    fs::create_directories(file.parent_path(), ec);
    CTaskFile tasks;
    m_catalogue.GetTasks(tasks);
    return WriteCatalogueXmlFile(plat::FromFsPath(file), tasks, m_catalogue, m_book, false) ==
           kXmlWritten;
}
