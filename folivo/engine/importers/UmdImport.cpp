// Import of a UMD book (see UmdImport.h).
#include "folivo/engine/importers/UmdImport.h"

#include <filesystem>
#include <limits>
#include <system_error>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/UserMessages.h"
#include "kiln/umd/UMDFileManager.h"

namespace
{

// Every page becomes an entry and needs its title, however many the book has:
// Kiln's title budget is left unbounded here.
constexpr int kEveryTitle = std::numeric_limits<int>::max();

} // namespace

namespace importers
{

CUmdImport::CUmdImport(std::wstring programDir, IUserMessages& messages)
    : m_programDir(std::move(programDir)), m_messages(messages)
{
}

bool CUmdImport::WritePages(const std::wstring& umdPath, std::wstring& titles, int& nextPage)
{
    CUMDFileManager book;
    // A book whose chapters could not be read is as unreadable as one that
    // failed outright: it would import as nothing without a word.
    if (!book.Read(umdPath) || book.Chapters().Size() == 0)
        return false;
    const int first = nextPage;
    if (!book.SaveAsHtmlFile(m_programDir + L"/current_data", nextPage, titles, kEveryTitle))
    {
        // The batch adds no entry for a failed book, so its pages would only
        // lie there unowned: they go, and the numbers are given back.
        for (int page = first; page < nextPage; ++page)
        {
            std::error_code ec;
            std::filesystem::remove(
                engine::InDir(m_programDir, L"current_data/" + std::to_wstring(page) + L".htm"),
                ec);
        }
        nextPage = first;
        return false;
    }
    return true;
}

bool CUmdImport::Import(std::vector<std::wstring>& titles, const std::wstring& umdPath,
                        int& pageNumber)
{
    std::wstring text;
    if (!WritePages(umdPath, text, pageNumber))
    {
        m_messages.ShowMessage(L"无法读取UMD电子书（文件缺失、不完整或已损坏）：" + umdPath);
        return false;
    }
    // One title, ended by "|", per page written; an empty title is an entry too.
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(L'|', start);
        if (end == std::wstring::npos)
            end = text.size();
        titles.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

} // namespace importers
