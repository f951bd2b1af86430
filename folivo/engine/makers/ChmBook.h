// The compiled help book. The project is written into the staging folder chm
// (MakeProject), compiled there by the help compiler hhc (a program of ours in
// the install folder), and the compiled file is put at the made file. A
// compile that fails keeps chm as it is and shows what the compiler said.
// The compiler runs as a child: the caller's work that needs nothing of it
// goes on meanwhile, and then the wait window's 取消 stops it.
//
// Thread rules: the UI thread, like the page jobs it runs.
#pragma once

#include <functional>
#include <string>

#include "folivo/engine/page/Download.h"

class CCatalogue;
class IPageJobs;
class IShellServices;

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
             IShellServices& shell);

    // Makes the book at `madeFile`; the last make's chm goes to `leftovers`.
    // `whileCompiling` (may be empty) runs on this thread while the compiler
    // does. false when it was not made: with a message, or stopped by 取消
    // (no message, the half-compiled file gone).
    bool Make(const std::wstring& madeFile, const ChmBookInfo& info,
              engine::archive::CFolderRemover& leftovers, const FetchOptions& fetch,
              const std::function<void()>& whileCompiling = {});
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
    IShellServices& m_shell;
};

} // namespace makers
