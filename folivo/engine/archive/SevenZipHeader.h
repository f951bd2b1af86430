// Reading the entries of a 7z archive straight from its header, without
// starting 7za: the project open lists its own copy of the archive this way
// before 7za unpacks that same copy.
//
// Only the plain forms that 7-Zip writes are read: a header as it is or packed
// by LZMA or LZMA2 (checked against its CRC), files with names, sizes and
// attributes. Anything else (an encrypted or otherwise packed header, archive
// properties, extra streams, deletion marks, a property we do not know, a name
// that is not proper UTF-16, numbers that do not add up) is not read: the
// caller lists such an archive with 7za instead. No file data is unpacked; the
// header is read into memory only up to kMaxSevenZipHeaderBytes, and only as
// many entries as the caller takes.
//
// The entries come out as 7za's technical listing would give them
// (ArchiveListing.h): the path in UTF-8, the folder flag, the Windows attribute
// letters that matter (D folder, L reparse point, d device) followed by the Unix
// mode when the archive carries one ("-rw-r--r--", "lrwxrwxrwx"), the size.
//
// Thread rules: pure functions besides reading the file; any thread.
#pragma once

#include "folivo/engine/archive/ArchiveListing.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine::archive
{

// The largest header (after unpacking) that is read; a larger one is left to 7za.
constexpr uint64_t kMaxSevenZipHeaderBytes = 64ULL << 20;

// Reads `size` bytes at `offset` of the archive into `out`; false when the
// archive is shorter or cannot be read.
using ArchiveBytes = std::function<bool(uint64_t offset, size_t size, std::string* out)>;

// The entries of the 7z archive whose bytes `read` gives (`archiveSize` bytes
// long); false when it is not a 7z archive of the forms read here, or when it
// holds more than `maxEntries` entries, folders or streams (what is kept in
// memory for the listing stays in proportion to that).
bool ReadSevenZipEntries(const ArchiveBytes& read, uint64_t archiveSize,
                         std::vector<ListedEntry>* entries, size_t maxEntries);

// The same for a file.
bool ReadSevenZipEntries(const std::filesystem::path& archive, std::vector<ListedEntry>* entries,
                         size_t maxEntries);

} // namespace engine::archive
