// The readme that goes with a book packed of several files (the volumes of a
// JAR or UMD book, an upload's package): the book's information and the
// site's notice.
//
// Thread rules: any thread.
#pragma once

#include <filesystem>
#include <string>

namespace makers
{

// Writes the readme as the whole of `file` (UTF-8 with its mark, CR LF line
// ends), dated now. false when it was not written.
bool WriteBookReadme(const std::filesystem::path& file, const std::wstring& bookName,
                     const std::wstring& author, const std::wstring& contributor,
                     const std::wstring& remark);

} // namespace makers
