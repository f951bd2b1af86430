// Work folders whose files an outside program (7za, chmcmd) reads right after
// they are written: the staging folder of a save, the help book's folder.
//
// Such a folder is made with the file system's "no access time" attribute
// where it has one (ext4, among others; it passes to what is made inside it),
// so that the first read of each fresh file does not write its inode again: on
// a busy disk that costs as much as the reading. Nothing reads the access
// times of these files.
//
// Thread rules: any thread.
#pragma once

#include <filesystem>
#include <system_error>

namespace engine::archive
{

// Makes `folder` (and its parents) when missing and gives it the attribute
// (nothing when the file system has none); `ec` is set when the folder could
// not be made.
void MakeWorkFolder(const std::filesystem::path& folder, std::error_code& ec);

} // namespace engine::archive
