/*
 * Finds importable files by extension and turns chosen paths into queue items, giving web pages
 * and plain text a numbered chapter title and the other formats their bare path. AddFilesAsItems
 * uses its pending list as a work queue: a folder met there puts the files that
 * ListImportableFiles finds in it at the end, where the same loop reaches them later.
 */
#include "folivo/engine/importers/ImportItems.h"

#include <algorithm>
#include <system_error>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/importers/ImportUtil.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

namespace fs = std::filesystem;

namespace importers
{

// A folder that cannot be opened gives an empty list, and an error on the way ends the walk with
// what was found so far; neither is reported to the caller.
std::list<std::wstring> ListImportableFiles(const fs::path& folder, bool withSubfolders)
{
    static const wchar_t* const kExtensions[] = {L".htm", L".html", L".txt",  L".umd",
                                                 L".jar", L".doc",  L".docx", L".chm"};
    std::vector<fs::path> found;
    std::error_code ec;
    auto consider = [&](const fs::directory_entry& entry)
    {
        std::error_code e;
        if (!entry.is_regular_file(e))
            return;
        const std::wstring name = plat::FromFsPath(entry.path().filename());
        for (const wchar_t* ext : kExtensions)
            if (plat::HasExtension(name, ext))
            {
                found.push_back(entry.path());
                return;
            }
    };
    if (withSubfolders)
    {
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec))
            consider(*it);
    }
    else
    {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            consider(*it);
    }
    // Directory iteration has no specified order, so sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    std::list<std::wstring> files;
    for (const fs::path& p : found)
        files.push_back(plat::FromFsPath(p));
    return files;
}

void AddFilesAsItems(std::vector<std::wstring>& pending, std::list<std::wstring>& items,
                     int entryCount, const std::wstring& programDir)
{
    int title = entryCount;
    std::stable_sort(pending.begin(), pending.end(), &LessByLengthNoCase);
    if (!pending.empty())
        ++title;
    // The size is read anew each round because folders append to the list. Their files keep path
    // order, as the sort by length is not repeated.
    for (size_t i = 0; i < pending.size(); ++i)
    {
        // A copy, since the insert below may reallocate `pending`.
        const std::wstring path = pending[i];
        const std::wstring lower = plat::LowerAscii(path);
        auto endsWith = [&lower](std::wstring_view tail)
        {
            return lower.size() >= tail.size() &&
                   lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
        };
        std::wstring item;
        if (endsWith(L".umd") || endsWith(L".jar") || endsWith(L".doc") || endsWith(L".docx") ||
            endsWith(L".chm"))
            item = path;
        else if (endsWith(L".html") || endsWith(L".htm") || endsWith(L".txt"))
            item = L"第" + std::to_wstring(title) + L"章-|" + path;
        else
        {
            std::error_code ec;
            const fs::path folder = engine::InDir(programDir, path);
            if (fs::is_directory(folder, ec))
            {
                const std::list<std::wstring> files = ListImportableFiles(folder, false);
                pending.insert(pending.end(), files.begin(), files.end());
            }
        }
        // Untitled items use up a number too: with `entryCount` 4, "a.txt", "bb.umd" and "ccc.txt"
        // give chapter 5, a bare path and chapter 7. Folders themselves use none.
        if (!item.empty())
        {
            items.push_back(item);
            ++title;
        }
    }
    pending.clear();
}

} // namespace importers
