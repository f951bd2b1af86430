// Paths of the book engine. The engine keeps paths as wide text, built with "\"
// or "/" as the Parts of the program build them; FsPath turns such a text into a
// file-system path (UTF-8, "\" read as a separator).
//
// Any thread may call these.
#pragma once

#include <filesystem>
#include <string>

namespace engine
{

std::filesystem::path FsPath(const std::wstring& path);

// `path` resolved against `programDir` when it is relative.
std::filesystem::path InDir(const std::wstring& programDir, const std::wstring& path);

// The value that stands for a local page in the catalogue XML: the text after
// "current_data" and the one separator that follows it, or the whole local page
// when "current_data" is not found after its first character.
std::wstring LocalPageRelativePart(const std::wstring& localPage);

// A local-page value from outside (a catalogue XML of someone's project):
// accepted only as a relative path of a page file (".htm" or ".html") that
// stays inside current_data: no root, no drive, no "..", not empty. On success `localPage` becomes
// <programDir>/current_data/<value> with "/" separators.
bool LocalPageFromOutside(const std::wstring& value, const std::wstring& programDir,
                          std::wstring* localPage);

// A cover value from outside: accepted only as "cover.<1 to 9 letters or digits>".
bool IsAcceptableCoverName(const std::wstring& value);

} // namespace engine
