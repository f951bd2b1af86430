/*
 * Takes each place a project names (file name, save folder, direct-upload file), leaves an empty
 * one alone, and replaces one that fails its test. Relative paths are joined to the program folder
 * before the folder test, but a path that passes stays stored as it was written.
 */
#include "folivo/engine/BookPlaces.h"

#include "platform/fs/PathGuard.h"
#include "platform/fs/Path.h"

namespace engine
{

namespace
{

bool InsideOneOf(const std::wstring& path, const std::vector<std::wstring>& folders)
{
    for (const std::wstring& folder : folders)
    {
        // An unset folder in the list permits nothing.
        if (folder.empty())
            continue;
        // The folder itself counts too: IsPathInsideFolder only takes what
        // lies below a folder.
        if (plat::IsPathInsideFolder(path + L"/x", folder))
            return true;
    }
    return false;
}

std::wstring Absolute(const std::wstring& path, const std::wstring& programDir)
{
    return plat::IsAbsolutePath(path) ? path : plat::JoinPath(programDir, path);
}

} // namespace

bool ConfineBookPlaces(CBookSettings& book, const std::vector<std::wstring>& allowedFolders,
                       const std::wstring& programDir, const std::wstring& fallbackFolder)
{
    bool changed = false;
    if (!book.m_strFileName.empty() && !plat::IsPlainFileName(book.m_strFileName))
    {
        const std::wstring last = plat::FileName(book.m_strFileName);
        // The last part is tested again because it can itself fail as a plain name; then the name
        // is emptied.
        book.m_strFileName = plat::IsPlainFileName(last) ? last : std::wstring();
        changed = true;
    }
    if (!book.m_strSavePath.empty() &&
        !InsideOneOf(Absolute(book.m_strSavePath, programDir), allowedFolders))
    {
        // The fallback goes in as the caller gave it, without a test against the allowed folders.
        book.m_strSavePath = fallbackFolder;
        changed = true;
    }
    if (!book.m_strUploadLocalPath.empty() &&
        !InsideOneOf(Absolute(book.m_strUploadLocalPath, programDir), allowedFolders))
    {
        book.m_strUploadLocalPath.clear();
        changed = true;
    }
    return changed;
}

} // namespace engine
