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
bool WriteFileBytes(const std::filesystem::path& file, std::string_view bytes, bool append = false);

} // namespace plat
