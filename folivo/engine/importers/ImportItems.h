// What an import batch starts from: the files a folder offers for import, and
// the queue items of the files and folders the user chose.
//
// Thread rules: any thread; they touch nothing but the file system.
#pragma once

#include <filesystem>
#include <list>
#include <string>
#include <vector>

namespace importers
{

// The .htm(l), .txt, .umd, .jar, .doc(x) and .chm files of `folder` (and with
// `withSubfolders` of its subfolders), sorted by path.
std::list<std::wstring> ListImportableFiles(const std::filesystem::path& folder,
                                            bool withSubfolders);

// Turns the pending paths (consumed) into import items appended to `items`:
// shortest path first; .umd/.jar/.doc/.chm alone, .htm/.html/.txt as
// "第N章-|path", N counting on from `entryCount`; a folder adds its
// importable files at the end. Relative paths are below `programDir`.
void AddFilesAsItems(std::vector<std::wstring>& pending, std::list<std::wstring>& items,
                     int entryCount, const std::wstring& programDir);

} // namespace importers
