// File steps that the JAR and UMD makers share: staging folders, volume names,
// packing with 7za and placing finished files at the user's targets.
//
// Targets are replaced only when everything is ready: files are first copied
// beside their targets under a temporary name, and renamed over them only
// when every copy succeeded, so a failed make never leaves a half-written
// book where the user asked for one.
//
// UI thread (the makers run there); the functions touch no catalogue.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class IShellServices;

namespace jarumd
{

// Empties `folder` (removing it with its content) and creates it again.
// false when it could not be created.
bool ResetFolder(const std::filesystem::path& folder);

// The file name up to its last "."; the whole name when it has none (or only
// a leading one), so that volumes of such a name still get usable names.
std::wstring NameStem(const std::wstring& fileName);

// The names of the regular files directly in `folder`, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);

// Places each source file at its target (pairs of target, source), each
// replaced whole. All or nothing: every file is copied beside its target
// before the first target is replaced, so a copy that fails leaves the
// targets as they were; a message naming the target goes to `shell`, and
// false is returned.
bool PlaceFiles(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& files,
                IShellServices& shell);

// Writes `bytes` as the whole file; false, with a message naming the file,
// when it could not be written.
bool WriteFileBytes(const std::filesystem::path& file, const std::string& bytes,
                    IShellServices& shell);

// Local time now as "%Y-%m-%d %H:%M:%S".
std::wstring NowText();

} // namespace jarumd
