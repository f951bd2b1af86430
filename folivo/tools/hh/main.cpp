// hh -decompile <folder> <file>: unpacks the compiled help file <file> into
// <folder>. 7z does the unpacking; every entry of its listing must stay below
// the folder (no absolute path, no "..", no link), and the sizes and the count
// stay within the limits below, or nothing is unpacked; what was unpacked must
// be what the listing named. <folder> is new or empty. The paths reach 7z as
// arguments of their own, never through a shell.
//
// Exit status: 0 unpacked, 1 failed, 2 wrong arguments, 3 refused: the last
// line of the output is then "hh: refused: " and the reason, for the user.
#include <cstdio>
#include <filesystem>
#include <string>

#include "folivo/engine/archive/ArchiveUnpack.h"
#include "platform/codepage/CodePage.h"
#include "platform/process/ConsoleRunner.h"

namespace fs = std::filesystem;

namespace
{

// A help book's pages and pictures: 1 GB and 100,000 files are far beyond
// any real one, and a bomb stops here before it fills the disk.
engine::archive::UnpackLimits HelpBookLimits()
{
    engine::archive::UnpackLimits limits;
    limits.maxBytes = 1ULL << 30;
    limits.maxEntries = 100000;
    return limits;
}

int With7z(const fs::path& folder, const std::string& file)
{
    std::vector<engine::archive::ListedEntry> entries;
    if (!engine::archive::ListArchive("7z", file, folder, &entries))
    {
        std::fprintf(stderr, "hh: cannot read %s\n", file.c_str());
        return 1;
    }
    std::error_code ec;
    if (auto refusal = engine::archive::UnpackRefusal(entries, fs::file_size(file, ec), folder,
                                                      HelpBookLimits()))
    {
        std::fprintf(stderr, "hh: %s\nhh: refused: %s\n", file.c_str(),
                     plat::WideToUtf8(*refusal).c_str());
        return 3;
    }
    plat::ConsoleResult done;
    const engine::archive::UnpackFault fault =
        engine::archive::UnpackListed("7z", file, folder, folder, entries, {}, {}, &done);
    std::fputs(done.Text().c_str(), stdout);
    if (fault == engine::archive::UnpackFault::None)
        return 0;
    if (fault == engine::archive::UnpackFault::RunFailed)
        return 1;
    std::fprintf(stderr, "hh: %s\nhh: refused: %s\n", file.c_str(),
                 "解压出的内容与清单不符");
    return 3;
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
