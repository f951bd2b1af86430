// Import of a compiled help file: unpacked into chm_temp, its contents file
// repaired and handed to the main frame, which makes the entries (see
// SitemapImport.h).
//
// Thread rules: the command thread of an import batch (see CCommandThread),
// like the other importers; it reaches the catalogue only through the main
// frame's message.
#pragma once

#include <string>

class IShellServices;

namespace importers
{

class CChmImport
{
public:
    // `programDir`: the program folder, whose chm_temp takes the unpacked file.
    CChmImport(std::wstring programDir, IShellServices& shell);

    // Unpacks the help file at `path`, repairs its contents file and sends the
    // main frame WM_IMPORT_CHM_SITEMAP with it and `nextPage`. false, with a
    // message, when the help file could not be unpacked or was refused (the
    // message is sent all the same, with what was unpacked).
    bool Import(const std::wstring& path, int& nextPage);

private:
    std::wstring m_programDir;
    IShellServices& m_shell;
};

} // namespace importers
