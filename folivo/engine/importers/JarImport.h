// Import of a phone-reader JAR book: its chapter files become pages of the
// open book.
//
// Thread rules: the command thread of an import batch (see CCommandThread),
// like the other importers; it touches no catalogue and no view.
#pragma once

#include <string>
#include <vector>

class IUserMessages;

namespace importers
{

class CJarImport
{
public:
    // `programDir`: the program folder, whose jar_temp the book is unpacked
    // into and whose current_data takes the pages.
    CJarImport(std::wstring programDir, IUserMessages& messages);

    // The chapters of the JAR at `path` as pages current_data/<pageNumber>.htm,
    // ... (pageNumber advances), titled "第<titleNumber>章", ... in `titles`.
    // false, with a message and no page, when the file cannot be unpacked or
    // is refused.
    bool Import(std::vector<std::wstring>& titles, const std::wstring& path, int& pageNumber,
                int titleNumber);

private:
    std::wstring m_programDir;
    IUserMessages& m_messages;
};

} // namespace importers
