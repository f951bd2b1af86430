// hh -decompile <folder> <file>: unpacks the compiled help file <file> into
// <folder>. 7z does the unpacking; every entry of its listing must stay below
// the folder (no absolute path, no "..", no link), or nothing is unpacked. The
// paths reach 7z as arguments of their own, never through a shell.
//
// Exit status: 0 unpacked, 1 refused or failed, 2 wrong arguments.
#include <cstdio>
#include <filesystem>
#include <string>

#include "folivo/engine/archive/ArchiveListing.h"
#include "platform/codepage/CodePage.h"
#include "platform/process/ConsoleRunner.h"

namespace fs = std::filesystem;

namespace
{

int With7z(const fs::path& folder, const std::string& file)
{
    plat::ProcessSpec list;
    list.program = "7z";
    list.args = {"l", "-slt", "-sccUTF-8", "--", file};
    list.workDir = folder;
    list.errorOutput = plat::ErrorOutput::Discard;
    const plat::ConsoleResult listed = plat::RunAndCollect(list);
    std::vector<engine::archive::ListedEntry> entries;
    if (!listed.status.Succeeded() || !engine::archive::ParseListing(listed.Text(), &entries))
    {
        std::fprintf(stderr, "hh: cannot read %s\n", file.c_str());
        return 1;
    }
    for (const auto& entry : entries)
        if (auto refusal = engine::archive::EntryRefusal(entry))
        {
            std::fprintf(stderr, "hh: refused entry %s: %s\n", entry.path.c_str(),
                         plat::WideToUtf8(*refusal).c_str());
            return 1;
        }
    plat::ProcessSpec unpack;
    unpack.program = "7z";
    unpack.args = {"x", "-y", "-sccUTF-8", "-o" + folder.string(), "--", file};
    unpack.workDir = folder;
    const plat::ConsoleResult done = plat::RunAndCollect(unpack);
    std::fputs(done.Text().c_str(), stdout);
    return done.status.Succeeded() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "-decompile")
    {
        std::fprintf(stderr, "usage: hh -decompile <folder> <file>\n");
        return 2;
    }
    std::error_code ec;
    const fs::path folder = fs::absolute(argv[2], ec);
    const std::string file = fs::absolute(argv[3], ec).string();
    fs::create_directories(folder, ec);
    if (!fs::is_regular_file(file, ec))
    {
        std::fprintf(stderr, "hh: no such file %s\n", file.c_str());
        return 1;
    }
    return With7z(folder, file);
}
