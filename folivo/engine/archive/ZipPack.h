// The one way a zip file is packed: a book made as a zip (HTML, blog, JAR and
// UMD helpers) and an upload's package. 7za packs; every name goes after "--"
// as one argument, so a file called "-sdel" is a file, never an option.
//
// Thread rules: any thread; PackZip runs 7za and waits for it.
#pragma once

#include "platform/process/ConsoleRunner.h"

#include <filesystem>
#include <string>
#include <vector>

namespace engine::archive
{

// Adds to the zip `archive` the files `names` (relative to `folder`, or
// absolute), or when `names` is empty everything in `folder` and its
// subfolders, stored by their paths below it. An `archive` that is there
// already gets the files added. True when `folder` is a folder, 7za ended
// well and `archive` is a file; 7za's output (error output merged) is in
// `run` if given.
bool PackZip(const std::filesystem::path& archive, const std::filesystem::path& folder,
             const std::vector<std::string>& names = {}, plat::ConsoleResult* run = nullptr);

} // namespace engine::archive
