// hhc: compiles a help project (.hhp) into a compiled help file. Usage:
//   hhc <project.hhp>
// "\" in the path is read as "/". The project is compiled by chmcmd in the
// project's own folder, so the compiled file lands beside it. chmcmd reports
// neither missing pages nor success, so hhc checks for itself:
// - every page the contents file names must exist; the missing ones are
//   listed after "The following files were not compiled:";
// - "Created <file>" is printed only when the compiled file exists and holds
//   every page; otherwise the exit code is non-zero.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "folivo/tools/hhc/HelpProject.h"
#include "platform/codepage/CodePage.h"
#include "platform/process/ConsoleRunner.h"
#include "platform/fs/RegularFile.h"

namespace fs = std::filesystem;

namespace
{

void Print(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string ReadFile(const fs::path& file)
{
    std::string bytes;
    plat::ReadRegularFile(file, plat::kNoSizeLimit, bytes);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        Print("Usage: hhc <project.hhp>");
        return 2;
    }
    std::string arg = argv[1];
    std::replace(arg.begin(), arg.end(), '\\', '/');
    const fs::path projectFile = fs::absolute(fs::path(arg)).lexically_normal();

    hhc::HelpProject project;
    if (!hhc::ReadProject(projectFile, &project))
    {
        Print("HHC5010: Error: Cannot open \"" + arg + "\". Compilation stopped.");
        return 1;
    }
    if (project.compiledFile.empty())
    {
        Print("HHC5003: Error: The project names no compiled file.");
        return 1;
    }

    // The contents file is in the ANSI code page (GBK); file names on disk and
    // inside the compiled file are UTF-8.
    std::vector<std::string> pages;
    if (!project.contentsFile.empty())
        for (const std::string& page :
             hhc::ContentsPages(ReadFile(project.folder / project.contentsFile)))
            pages.push_back(plat::WideToUtf8(plat::MultiByteToWide(page, plat::kCodePageGbk)));
    std::vector<std::string> present, missing;
    for (const std::string& page : pages)
    {
        std::error_code ec;
        (fs::is_regular_file(project.folder / page, ec) ? present : missing).push_back(page);
    }

    // chmcmd reads the completed project from a file of its own, so the
    // project as written stays as it is.
    const fs::path compiled = project.folder / project.compiledFile;
    const fs::path runProject = project.folder / (projectFile.stem().string() + ".hhc-run.hhp");
    {
        std::ofstream out(runProject, std::ios::binary | std::ios::trunc);
        out << hhc::CompletedProject(project, hhc::ProjectFiles(project.folder));
        if (!out)
        {
            Print("HHC5010: Error: Cannot write \"" + runProject.string() + "\".");
            return 1;
        }
    }
    std::error_code ec;
    fs::remove(compiled, ec);

    plat::ProcessSpec spec;
    spec.program = "chmcmd";
    spec.args = {"--no-html-scan", runProject.filename().string()};
    spec.workDir = project.folder;
    plat::ConsoleRunner runner;
    plat::ConsoleHandlers handlers;
    handlers.onLine = [](plat::OutputStream, std::string&& line)
    {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    };
    const plat::ExitStatus status = runner.Run(spec, handlers);
    fs::remove(runProject, ec);
    if (!status.Started())
    {
        Print("HHC6000: Error: chmcmd could not be started (is fp-utils installed?).");
        return 1;
    }

    if (!missing.empty())
    {
        Print("The following files were not compiled:");
        for (const std::string& page : missing)
            Print(page);
    }
    const std::vector<std::string> lost = hhc::MissingFromChm(compiled, present);
    if (!status.Succeeded() || !fs::is_regular_file(compiled, ec) || !lost.empty())
    {
        for (const std::string& page : lost)
            Print("HHC6003: Error: " + page + " is not in the compiled file.");
        Print("HHC6001: Error: Compilation failed.");
        return 1;
    }
    if (!missing.empty())
        return 1;
    Print("Created " + compiled.string());
    return 0;
}
