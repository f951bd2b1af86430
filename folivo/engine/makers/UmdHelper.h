// CUmdHelper joins the book engine to Kiln's UMD writer: it makes the UMD book
// of the catalogue's pages (one file, or volumes cut at a size limit, linked
// by continuation markers and packed with a readme into one zip). The import
// of a UMD book is importers/UmdImport.h.
//
// Thread rules: the UI thread (Kiln's writer shares its reference counter
// there). Callers make one helper on the stack.
#pragma once

#include <list>
#include <string>
#include <utility>

struct CAppState;
class CUMDFileManager;
class IPageJobs;
class IShellServices;

class CUmdHelper
{
public:
    // `programDir`: the program folder, where umd_temp is; the volume settings
    // come from `app`. `uploader`: the site session's user name, for the
    // readme of volumes.
    CUmdHelper(std::wstring programDir, CAppState& app, IPageJobs& pages, IShellServices& shell,
               std::wstring uploader = L"")
        : m_programDir(std::move(programDir)), m_app(app), m_pages(pages), m_shell(shell),
          m_uploader(std::move(uploader))
    {
    }

    // Makes the UMD book of the page list ("title|page|position" lines, taken
    // off as used) at `madeFile`, or with volumes the zip of them beside it.
    // The target is replaced only when the whole book was made. true when the
    // book stands at its place (or, for a file name without an extension, when
    // the volumes stand in umd_temp); false, with a message, otherwise.
    bool PackUmdVolumes(std::wstring& madeFile, const std::wstring& bookName,
                        const std::wstring& author, std::list<std::wstring>& pages,
                        const std::wstring* coverPath);

    // One volume from the front of the page list: its chapters, cut at the
    // volume's share of the character count with the rest carried in
    // `carry`, written by `book`. `volume` advances. The result of
    // CUMDFileManager::Make (1 written, 0 not).
    int MakeUmdVolumes(std::list<std::wstring>& pages, CUMDFileManager* book,
                       std::wstring& madeFile, int* volume, std::wstring& carry);

private:
    std::wstring m_programDir;
    CAppState& m_app;
    IPageJobs& m_pages;
    IShellServices& m_shell;
    std::wstring m_uploader;
};
