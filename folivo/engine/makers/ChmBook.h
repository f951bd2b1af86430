// The compiled help book. The project is written into the staging folder chm
// (MakeProject), compiled there by the help compiler hhc (a program of ours in
// the install folder), and the compiled file is put at the made file. A
// compile that fails keeps chm as it is and shows what the compiler said.
//
// Thread rules: the UI thread, like the page jobs it runs.
#pragma once

#include <string>

#include "folivo/engine/page/Download.h"

class CCatalogue;
class IPageJobs;
class IUserMessages;

namespace engine::archive
{
class CFolderRemover;
}

namespace makers
{

// What the book says of itself on its start page and in its project.
struct ChmBookInfo
{
    std::wstring bookName;
    std::wstring author;
    std::wstring remark;
    std::wstring cover;    // the cover picture, or empty for the shipped one
    std::wstring uploader; // empty: the default uploader
};

class CChmBook
{
public:
    // `programDir`: the program folder, where chm and the shipped html are.
    CChmBook(std::wstring programDir, const CCatalogue& catalogue, IPageJobs& pages,
             IUserMessages& messages);

    // Makes the book at `madeFile`; the last make's chm goes to `leftovers`.
    // false (with a message) when it was not made.
    bool Make(const std::wstring& madeFile, const ChmBookInfo& info,
              engine::archive::CFolderRemover& leftovers, const FetchOptions& fetch);
    // Writes the help project into chm: one page per entry (page job 7,
    // numbered in catalogue order), the cover (fetched with `fetch`), the start
    // page 0.htm, the contents file <B>.hhc and the project file <B>.hhp, B
    // being `fileName` without its extension. false for an empty catalogue or
    // when a file could not be written.
    bool MakeProject(const std::wstring& fileName, const ChmBookInfo& info,
                     const FetchOptions& fetch);

private:
    std::wstring m_programDir;
    const CCatalogue& m_catalogue;
    IPageJobs& m_pages;
    IUserMessages& m_messages;
};

} // namespace makers
