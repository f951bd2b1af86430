// CBookEngine::ImportChm: a compiled help file unpacked into chm_temp, its
// contents file (sitemap) repaired into well-formed XML and handed to the main
// frame, which makes the entries (ImportChmSitemap, SitemapImport.cpp).
//
// The help decompiler is our `hh` program; the file's path reaches it as one
// argument, so any name works. A help file that hh refuses (one whose
// entries would leave the work folder, or that unpacks to too much) is told
// with hh's reason; one it cannot unpack, as such.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/MainMessages.h"
#include "folivo/engine/importers/ChmSitemapRepair.h"
#include "platform/fs/Path.h"
#include "platform/process/ConsoleRunner.h"

namespace fs = std::filesystem;

int CBookEngine::ImportChm(std::vector<std::wstring>& /*titles*/, const std::wstring& path,
                           int* nextPage)
{
    const fs::path work = Resolve(L"chm_temp");
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    fs::create_directories(Resolve(L"current_data/styles"), ec);

    plat::ProcessSpec decompile;
    decompile.program = "hh";
    decompile.args = {"-decompile", work.string(), Resolve(path).string()};
    decompile.workDir = plat::ToFsPath(m_programDir);
    const plat::ConsoleResult run = plat::RunAndCollect(decompile);
    const std::string refusedPrefix = "hh: refused: ";
    if (run.status.kind == plat::ExitStatus::Exited && run.status.code == 3 && !run.lines.empty() &&
        run.lines.back().rfind(refusedPrefix, 0) == 0)
        m_shell.ShowMessage(L"帮助文件“" + path + L"”" +
                            plat::ConsoleTextToWide(plat::StripLineEnd(run.lines.back()).substr(
                                refusedPrefix.size())) +
                            L"，没有导入。");
    else if (!run.status.Succeeded())
        m_shell.ShowMessage(L"无法解开帮助文件“" + path +
                            L"”：文件已损坏，或含有指向解压目录之外的内容。没有导入。");

    std::vector<fs::path> contents;
    for (fs::directory_iterator it(work, ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code e;
        if (fs::is_regular_file(it->symlink_status(e)) &&
            plat::HasExtension(plat::FromFsPath(it->path().filename()), L"hhc"))
            contents.push_back(it->path());
    }
    std::sort(contents.begin(), contents.end());
    std::wstring sitemap = plat::FromFsPath(work);
    if (!contents.empty())
    {
        const fs::path repaired = work / "temp.hhc";
        fs::rename(contents.back(), repaired, ec);
        std::wstring text;
        ReadPageText(&text, plat::FromFsPath(repaired), kEncodingAnsi, 0, 0, true);
        text = importers::RepairSitemap(text);
        // UTF-8, which holds every character the contents name.
        WriteTextFile(text, plat::FromFsPath(repaired), kEncodingUtf8);
        sitemap = plat::FromFsPath(repaired);
    }
    m_shell.SendMainMessage(WM_IMPORT_CHM_SITEMAP,
                            reinterpret_cast<uintptr_t>(&sitemap),
                            reinterpret_cast<intptr_t>(nextPage));
    return 1;
}
