// The HTML book's own files: the index page logo.htm and the tree script, in
// the book's folder html_zip (made afresh, with the chm_temp page folders of
// imported help files). The entries' pages are written into it afterwards by
// the engine's walk (CBookEngine::ZipHtmlBook), which also packs it over the
// shipped template.
//
// Thread rules: the UI thread, like the catalogue it reads.
#pragma once

#include <string>

#include "folivo/engine/TaskFile.h"

class CCatalogue;

namespace makers
{

class CHtmlBook
{
public:
    // `programDir`: the program folder, where html_zip is.
    CHtmlBook(std::wstring programDir, const CCatalogue& catalogue);

    // false for an empty catalogue (html_zip stays as it was) or when a file
    // could not be written.
    bool WriteIndex(const std::wstring& bookName, const std::wstring& remark);

private:
    bool WriteTreeItemsScript(const CTaskFile& tasks, HTASKITEM parent, std::wstring& script,
                              std::wstring& index);

    std::wstring m_programDir;
    const CCatalogue& m_catalogue;
};

} // namespace makers
