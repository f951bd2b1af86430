// Import of a Word document: Docpilot cuts it into chapter pages
// (CWordImport, on the command thread of an import batch), and the main frame
// turns Docpilot's catalogue lines into entries (CWordEntries, on the UI
// thread). Below them, the pieces of the import that need no Docpilot run.
#pragma once

#include <string>
#include <vector>

class CCatalogue;
class IPageJobs;
class IShellServices;
class IUserMessages;

namespace importers
{

class CWordImport
{
public:
    // `programDir`: the program folder, where the exchange file fromword.txt
    // is written and Docpilot runs; its information.ini holds how_word.
    CWordImport(std::wstring programDir, IShellServices& shell);

    // Has Docpilot cut the document at `path` into chapter pages (numbered
    // from `nextPage` on, which advances by the chapters) and sends the main
    // frame WM_ADD_WORD_ENTRIES with their catalogue lines; `bookName` goes
    // into the exchange file. A failed Docpilot run is told with its reason.
    // false when the exchange file could not be written.
    bool Import(const std::wstring& path, int& nextPage, const std::wstring& bookName);

private:
    std::wstring m_programDir;
    IShellServices& m_shell;
};

// The entries of Docpilot's catalogue lines "number-|level-|title-|page":
// each line an entry (a line of a deeper level below the one before), its
// chapter page cleaned (wordimport::CleanChapterPage) and run through its page
// job; all are added to the catalogue at once. The linked network pictures
// left out are told once.
class CWordEntries
{
public:
    CWordEntries(CCatalogue& catalogue, IPageJobs& pageJobs, IUserMessages& messages,
                 std::wstring programDir);

    // `lines` is emptied; *nextId (when given) becomes the catalogue's next
    // entry number.
    void Add(std::vector<std::wstring>& lines, int* nextId);

private:
    // Cleans the chapter page of entry `number` and runs its page job.
    void MakePage(int number, const std::wstring& page);

    CCatalogue& m_catalogue;
    IPageJobs& m_pageJobs;
    IUserMessages& m_messages;
    std::wstring m_programDir;
    int m_picturesLeftOut = 0;
};

} // namespace importers

namespace wordimport
{

// The text of fromword.txt before its Base64 step: "<how_word + 1> <next
// page>", the book name and the document, joined by line feeds.
std::wstring ExchangeText(int howWord, int nextPage, const std::wstring& bookName,
                          const std::wstring& document);

// The setting how_word as a mode: 1 (text only) when it says 1, else 0 (with
// formatting and pictures), whatever else a hand-edited file holds.
int HowWordMode(const std::wstring& setting);

// Standard Base64 with padding and no line breaks, as Docpilot reads its
// exchange files (fromword.txt and wordic.txt).
std::string Base64(const std::string& bytes);

// Docpilot's answer cut at line feeds (a CR before one stays with its line);
// lines that are empty or hold only a CR are dropped.
std::vector<std::wstring> CatalogueLines(const std::wstring& output);

} // namespace wordimport
