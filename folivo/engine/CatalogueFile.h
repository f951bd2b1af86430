// The catalogue file beside the pages (current_data/dic_info.xml). Pages change
// on disk at once (a delete removes them), so the file follows every edit of
// the catalogue, not only the save. Writing it costs time in proportion to the
// catalogue, and an import adds its chapters one by one: a large catalogue
// that changes again within a second is written once the changes pause (a
// timer), unless entries went, whose pages are gone already.
//
// Thread rule: the UI thread, like the catalogue.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "folivo/engine/AppState.h"
#include "folivo/engine/Catalogue.h"
#include "folivo/engine/ShellServices.h"

// The main window's timer that writes the catalogue file once a run of quick
// changes to a large catalogue pauses.
constexpr unsigned kCatalogueSaveTimerId = 0x0C47;
// Catalogues up to this many entries are written after every change at once.
constexpr int kCatalogueWrittenAtOnce = 300;

class CCatalogueFile
{
public:
    // All are read when the file is written: `programDir` is the program
    // folder, `book` the settings the file carries.
    CCatalogueFile(const CCatalogue& catalogue, const CBookSettings& book, IShellServices& shell,
                   const std::wstring& programDir);
    CCatalogueFile(const CCatalogueFile&) = delete;
    CCatalogueFile& operator=(const CCatalogueFile&) = delete;

    // The catalogue changed; `removed`: entries (and their pages) went.
    void OnChanged(bool removed);
    // Writes the file now (an empty catalogue removes it); a write that was
    // waiting is done with.
    bool Save();

private:
    const CCatalogue& m_catalogue;
    const CBookSettings& m_book;
    IShellServices& m_shell;
    const std::wstring& m_programDir;
    std::optional<std::chrono::steady_clock::time_point> m_lastSave;
    bool m_savePending = false;
};
