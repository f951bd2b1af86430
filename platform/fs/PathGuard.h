// The one guard for paths that outside input names or leads to: an archive's
// entries, a catalogue's page values, a help file's contents, a download's
// destination, a transfer's temporary file. Every check of "is this path inside
// that folder" or "is this relative path free of `..`" goes through here, so
// that the rule cannot drift between callers.
//
// Text is checked as it is given: a caller that decodes an address (percent
// escapes, a `file:` URL) checks the decoded path. `\` and `/` both separate.
//
// Thread rules: all functions may be called from any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace plat
{

// True when `path` stays below the folder it is joined to: not empty; not
// rooted (no leading separator, also behind "./" segments) and no drive ("c:");
// no ".." segment; no control character (C0 with NUL, or DEL). The narrow form
// checks the bytes as an archive lists them.
bool IsSafeRelativePath(std::wstring_view path);
bool IsSafeRelativePath(std::string_view path);

// True when a segment of `path` is "..".
bool HasDotDotSegment(std::wstring_view path);

// On the text alone: both paths absolute and free of "..", and `path` strictly
// below `folder` once both are normalised.
bool IsPathInsideFolder(std::wstring_view path, std::wstring_view folder);

// `path` strictly below `folder` once symbolic links are followed (each exists
// or has an existing ancestor); false when either cannot be resolved.
bool IsInsideResolved(const std::filesystem::path& path, const std::filesystem::path& folder);

// IsPathInsideFolder, and no existing part of `path` below `folder` is a
// symbolic link (one could lead a later read or write out of the folder).
bool IsBelowWithoutLinks(const std::wstring& path, const std::wstring& folder);

} // namespace plat
