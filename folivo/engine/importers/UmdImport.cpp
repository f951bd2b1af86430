// Import of a UMD book: its chapters become pages of the open book.
#include <filesystem>
#include <limits>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/makers/UmdHelper.h"
#include "kiln/umd/UMDFileManager.h"

namespace
{

// Every page becomes an entry and needs its title, however many the book has:
// Kiln's title budget is left unbounded here.
constexpr int kEveryTitle = std::numeric_limits<int>::max();

} // namespace

int CUmdHelper::ImportUmdBook(std::wstring& path, int& nextPage)
{
    CUMDFileManager book;
    // A book whose chapters could not be read is as unreadable as one that
    // failed outright: it would import as nothing without a word.
    if (!book.Read(path) || book.Chapters().Size() == 0)
        return 0;
    std::wstring titles;
    const int first = nextPage;
    if (!book.SaveAsHtmlFile(m_engine.GetAppDir() + L"/current_data", nextPage, titles,
                             kEveryTitle))
    {
        // The batch adds no entry for a failed book, so its pages would only
        // lie there unowned: they go, and the numbers are given back.
        for (int page = first; page < nextPage; ++page)
            m_engine.DeleteAppFile(L"current_data/" + std::to_wstring(page) + L".htm");
        nextPage = first;
        return 0;
    }
    path = titles;
    return 1;
}

bool CBookEngine::ImportUmd(std::vector<std::wstring>& titles, const std::wstring& umdPath,
                            int& pageNumber)
{
    CUmdHelper helper(*this);
    std::wstring text = umdPath;
    if (!helper.ImportUmdBook(text, pageNumber))
    {
        m_shell.ShowMessage(L"无法读取UMD电子书（文件缺失、不完整或已损坏）：" + umdPath);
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
