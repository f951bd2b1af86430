#include "folivo/engine/archive/ZipPack.h"

#include "folivo/engine/archive/ArchiverProgram.h"

namespace fs = std::filesystem;

namespace engine::archive
{

bool PackZip(const fs::path& archive, const fs::path& folder, const std::vector<std::string>& names,
             plat::ConsoleResult* run)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return false;
    plat::ProcessSpec spec;
    spec.program = ArchiverProgram();
    spec.args = {"a", "-tzip", "-y", "-bd"};
    // -r only with the wildcard: with named files it would also take every
    // file of the same name in the subfolders. 7za matches "*" itself, so
    // "./sub/x" is stored as "sub/x".
    if (names.empty())
        spec.args.push_back("-r");
    spec.args.insert(spec.args.end(), {"--", archive.string()});
    if (names.empty())
        spec.args.push_back("*");
    else
        spec.args.insert(spec.args.end(), names.begin(), names.end());
    spec.workDir = folder;
    plat::ConsoleResult done = plat::RunAndCollect(spec);
    const bool packed = done.status.Succeeded() && fs::is_regular_file(archive, ec);
    if (run)
        *run = std::move(done);
    return packed;
}

} // namespace engine::archive
