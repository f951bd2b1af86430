// The print file that a Word print job leaves for Folivo's PDF step.
//
// It lives in a folder of the per-user program folder that only its owner may
// enter (mode 0700), never in a shared temporary folder where another user
// could plant a link under its fixed name. Writers put the file there by
// renaming a finished file onto the name, which replaces a link instead of
// following it.
//
// Thread rules: any thread may call these.
#pragma once

#include <filesystem>

namespace plat
{

// <program folder>/print_temp: made with mode 0700 when missing. Empty when it
// cannot be made, or when the name is taken by anything but a folder of ours
// that only we may enter (a link, a file, someone else's folder).
std::filesystem::path PrintFileFolder();

// <PrintFileFolder()>/ps.ps, or empty when the folder is not safe to use.
std::filesystem::path PrintFilePath();
// The same for the program folder `programDir`.
std::filesystem::path PrintFilePath(const std::filesystem::path& programDir);

// The checks of PrintFileFolder on any folder: made with mode 0700 when
// missing; true when `dir` is a real folder (not a link) owned by us with no
// access for others.
bool PreparePrivateFolder(const std::filesystem::path& dir);

} // namespace plat
