// Writing a book's files safely: a whole file in one go, and the made book
// put at the user's target only once it is complete (a temporary name in the
// target's own folder, then a rename, so the target is either the old file or
// the whole new one).
//
// Thread rules: any thread.
#pragma once

#include <filesystem>
#include <string>

class IUserMessages;

namespace makers
{

// Writes `bytes` as the whole of `file` (replacing it); false when it could
// not be written completely.
bool WriteWholeFile(const std::filesystem::path& file, const std::string& bytes);

// Puts a copy of `source` at `target` through a temporary file beside the
// target. false with `error` set (and the target as it was) when the source is
// missing or empty or the target's folder cannot take the file.
bool ReplaceTarget(const std::filesystem::path& source, const std::filesystem::path& target,
                   std::wstring* error);

// ReplaceTarget, the reason told to the user when it fails.
bool DeliverMadeFile(const std::filesystem::path& source, const std::filesystem::path& target,
                     IUserMessages& messages);

// Empties and removes `folder`; false when something stayed.
bool RemoveFolder(const std::filesystem::path& folder);

} // namespace makers
