// Writing every byte to a file, whatever the system takes at a time.
//
// Thread rules: any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace plat
{

// Writes all of `bytes` to `fd`, going on after an interrupted or partial
// write; false when a write failed or wrote nothing.
bool WriteAll(int fd, std::string_view bytes);

// Writes `bytes` as the whole of `file` (made when missing, emptied first when
// not), or adds them at its end with `append`. False when the file cannot be
// opened, or a write or the close fails.
//
// The file is emptied and written in place: a full disk or a crash on the way
// leaves it torn. That is for what is made afresh and can be made again (a
// book's build files, an import's pages, a temporary file for another
// program), where a sync for every file would cost more than it saves. A file
// whose old content would be lost (a page the user wrote, settings, the
// catalogue) is replaced through AtomicFile.h.
bool WriteFileBytes(const std::filesystem::path& file, std::string_view bytes, bool append = false);

} // namespace plat
