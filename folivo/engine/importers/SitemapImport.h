// The entries of a help book's repaired contents file (see ChmImport.h),
// collected in a scratch task file and added to the catalogue in one go, each
// item's page made by its page job from the unpacked help file.
//
// Thread rules: the UI thread (the main frame's WM_IMPORT_CHM_SITEMAP).
#pragma once

#include <string>

class CCatalogue;
class IPageJobs;
class IShellServices;

namespace importers
{

class CSitemapImport
{
public:
    // `programDir`: the program folder, below which relative paths lie.
    CSitemapImport(CCatalogue& catalogue, IPageJobs& pageJobs, IShellServices& shell,
                   std::wstring programDir);

    // The entries of the contents file at `sitemapPath`; *nextId (when
    // given) becomes the catalogue's next entry number. false when the file
    // cannot be used (missing, broken or nested too deep; the last is told).
    bool Import(const std::wstring& sitemapPath, int* nextId);

private:
    CCatalogue& m_catalogue;
    IPageJobs& m_pageJobs;
    IShellServices& m_shell;
    std::wstring m_programDir;
};

} // namespace importers
