// Replacing a file so that no reader and no crash ever sees half of it.
//
// The new content goes into a hidden file of our own beside the target (same
// folder, so the rename stays on one file system), is flushed and synced to
// the disk, and is renamed over the target; then the folder is synced, so that
// the rename itself survives a power cut. On any failure the target keeps its
// old content and the temporary file is removed. A target that exists keeps
// its permissions; a new one gets the ordinary 0666 less the umask.
//
// The one way of replacing a file whose old content must not be lost, for the
// whole program: settings, catalogue, pages rewritten, lists, made books. (A
// file that can be made again may be written in place: WriteAll.h.)
//
// Thread rules: any thread; two writers of one target each win whole.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace plat
{

// `write` fills the temporary file through `out` and says whether it could.
bool ReplaceFileWith(const std::filesystem::path& target,
                     const std::function<bool(std::FILE* out)>& write,
                     std::error_code* error = nullptr);

// For a writer that needs a path rather than a stream (a copy whose temporary
// name must be noted first, another program that writes the file): `make`
// fills the temporary file at the path it is given (it exists, empty).
bool ReplaceFileMadeAt(const std::filesystem::path& target,
                       const std::function<bool(const std::filesystem::path& temp)>& make,
                       std::error_code* error = nullptr);

bool ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes,
                        std::error_code* error = nullptr);

// A copy of `source` (which must be a regular file) put in place of `target`.
bool ReplaceFileWithCopy(const std::filesystem::path& source,
                         const std::filesystem::path& target, std::error_code* error = nullptr);

// fsync of a file or folder by its path; false when it could not be done.
bool SyncPath(const std::filesystem::path& path);

} // namespace plat
