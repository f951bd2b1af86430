// Reading a file that must be a regular file of bounded size (pages named in
// lists and projects that others made).
//
// Thread rules: any thread.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/memory/PageBlock.h"

namespace plat
{

// A `maxBytes` that takes a file of any size.
inline constexpr std::size_t kNoSizeLimit = static_cast<std::size_t>(-1);

// ReadRegularFile (below) for the file open as `fd`: read from where it
// stands, left open; `info`, when given, gets what the file was when the read
// began.
bool ReadRegularFile(int fd, std::size_t maxBytes, std::string& bytes, struct stat* info = nullptr);

// The bytes of a regular file that holds at most `maxBytes`. False, with
// `bytes` empty, when the path names no regular file (a folder, a device such
// as /dev/zero, a pipe), cannot be read, or holds more.
bool ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& bytes);

// The same into page blocks of its own, for a large file read once: no heap
// copy is zero-filled first, and a large file takes huge pages. A NUL follows
// the bytes (`bytes` is a view of `block`). False, with both empty, as above.
bool ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes, CPageBlock& block,
                     std::string_view& bytes);

} // namespace plat
