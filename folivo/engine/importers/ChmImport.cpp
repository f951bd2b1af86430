// Import of a compiled help file (see ChmImport.h): its contents file
// (sitemap) is repaired into well-formed XML.
//
// The help decompiler is our `hh` program; the file's path reaches it as one
// argument, so any name works. A help file that hh refuses (one whose
// entries would leave the work folder, or that unpacks to too much) is told
// with hh's reason; one it cannot unpack, as such.
#include "folivo/engine/importers/ChmImport.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/MainMessages.h"
#include "folivo/engine/ShellServices.h"
#include "folivo/engine/TextFiles.h"
#include "folivo/engine/importers/ChmSitemapRepair.h"
#include "platform/fs/Path.h"
#include "platform/process/ConsoleRunner.h"

namespace fs = std::filesystem;

namespace importers
{

CChmImport::CChmImport(std::wstring programDir, IShellServices& shell)
    : m_programDir(std::move(programDir)), m_shell(shell)
{
}

bool CChmImport::Import(const std::wstring& path, int& nextPage)
{
    const fs::path work = engine::InDir(m_programDir, L"chm_temp");
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    fs::create_directories(engine::InDir(m_programDir, L"current_data/styles"), ec);

    plat::ProcessSpec decompile;
    decompile.program = "hh";
    decompile.args = {"-decompile", work.string(), engine::InDir(m_programDir, path).string()};
    decompile.workDir = plat::ToFsPath(m_programDir);
    const plat::ConsoleResult run = plat::RunAndCollect(decompile);
    const std::string refusedPrefix = "hh: refused: ";
    const bool unpacked = run.status.Succeeded();
    if (run.status.kind == plat::ExitStatus::Exited && run.status.code == 3 && !run.lines.empty() &&
        run.lines.back().rfind(refusedPrefix, 0) == 0)
        m_shell.ShowMessage(L"帮助文件“" + path + L"”" +
                            plat::ConsoleTextToWide(plat::StripLineEnd(run.lines.back()).substr(
                                refusedPrefix.size())) +
                            L"，没有导入。");
    else if (!unpacked)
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
        // The whole contents file, however long (hh has bounded what the
        // help file unpacks to), read as the page it is: its mark or META
        // charset, else UTF-8 when it is UTF-8, else the help file's code page.
        std::wstring text;
        engine::ReadPageFile(repaired, &text);
        // UTF-8, which holds every character the contents name.
        engine::WriteTextFile(repaired, RepairSitemap(text), kEncodingUtf8);
        sitemap = plat::FromFsPath(repaired);
    }
    ImportChmSitemapMsg msg{.path = sitemap, .next = nextPage};
    m_shell.SendMainMessage(msg);
    nextPage = msg.next;
    return unpacked;
}

} // namespace importers
