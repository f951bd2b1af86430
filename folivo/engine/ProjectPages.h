// The pages of the open book written into its project folder (fvb) for a
// save. A page in its final form (the most) goes in as it is, staged by
// threads while the walk finds the next; the others go through the project
// page job, which rewrites them and fetches their pictures. The cover goes in
// under the name that the catalogue XML gives it.
//
// Thread rule: the UI thread (the page jobs run on the engine's processor).
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "folivo/engine/Catalogue.h"
#include "folivo/engine/PageJobs.h"

namespace engine::archive
{
class CPageStager;
}

class CProjectPages
{
public:
    // `maxPageBytes`: the largest page the processor loads (a larger one is
    // copied as it is).
    CProjectPages(const CCatalogue& catalogue, IPageJobs& jobs, std::wstring programDir,
                  size_t maxPageBytes);

    // Every entry's page into fvb, and `cover` (a setting, may be empty) as
    // its cover; with `inPlace` the pages in their final form stay where they
    // are and fvb lists them. false, with `failure` saying why, when the
    // project lacks a page or the cover the open book has.
    bool Write(const std::wstring& cover, bool inPlace, std::wstring* failure);

private:
    struct Page
    {
        int entryId; // the first entry of the page
        std::string source;
        std::string target;
    };
    bool StagePage(const CatalogueEntry& entry, std::wstring* problem);
    bool CopyCover(const std::wstring& cover, std::wstring* problem);

    const CCatalogue& m_catalogue;
    IPageJobs& m_jobs;
    std::wstring m_programDir;
    size_t m_maxPageBytes;

    // The walk's staging.
    std::wstring m_folder;      // <program folder>/fvb, in normal form
    bool m_plainInside = false; // whether a plain file name lies inside it
    std::string m_home;         // what goes before a page's relative path
    std::deque<Page> m_pages;   // where they are while they are staged
    engine::archive::CPageStager* m_stager = nullptr;
    std::unordered_map<std::string_view, size_t> m_byTarget; // of m_pages[].target
};
