// Import of a plain text file: its text becomes chapter pages of the open book.
//
// Thread rules: the command thread of an import batch (see CCommandThread),
// like the other importers; it touches no catalogue and no view.
#pragma once

#include <string>
#include <vector>

class IUserMessages;

namespace importers
{

class CTxtImport
{
public:
    // `programDir`: the program folder, whose current_data takes the pages
    // and below which relative paths lie.
    CTxtImport(std::wstring programDir, IUserMessages& messages);

    // The text at `path` as pages current_data/<pageNumber>.htm, ...
    // (pageNumber advances), titled "第<titleNumber>章", "第<titleNumber + 1>章",
    // ... in `titles`. false, with a message and no page, when the file is no
    // text that can be imported.
    bool Import(std::vector<std::wstring>& titles, const std::wstring& path, int& pageNumber,
                int titleNumber);

private:
    std::wstring m_programDir;
    IUserMessages& m_messages;
};

} // namespace importers
