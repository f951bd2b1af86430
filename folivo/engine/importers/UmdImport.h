// Import of a UMD book: its chapters become pages of the open book.
//
// Thread rules: the command thread of an import batch (see CCommandThread),
// like the other importers; it touches no catalogue and no view.
#pragma once

#include <string>
#include <vector>

class IUserMessages;

namespace importers
{

class CUmdImport
{
public:
    // `programDir`: the program folder, whose current_data takes the pages.
    CUmdImport(std::wstring programDir, IUserMessages& messages);

    // The chapters of the UMD book at `umdPath` as pages
    // current_data/<pageNumber>.htm, ... (pageNumber advances); one title per
    // page appended to `titles`. false, with a message and nothing written,
    // when the book cannot be read.
    bool Import(std::vector<std::wstring>& titles, const std::wstring& umdPath, int& pageNumber);

private:
    // Writes the pages; `titles` gets each page's title followed by "|".
    // false when the book could not be read (nothing written then) or a page
    // was not written.
    bool WritePages(const std::wstring& umdPath, std::wstring& titles, int& nextPage);

    std::wstring m_programDir;
    IUserMessages& m_messages;
};

} // namespace importers
