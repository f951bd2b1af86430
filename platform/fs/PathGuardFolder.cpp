// The path guard's checks on the platform's own path text (see PathGuard.h).
#include "platform/fs/PathGuard.h"

#include "platform/fs/Path.h"

namespace fs = std::filesystem;

namespace plat
{

bool IsPathInsideFolder(std::wstring_view path, std::wstring_view folder)
{
    // NormalizePath keeps "..", so without this test "/a/../b" would pass the prefix comparison as
    // being below "/a".
    if (HasDotDotSegment(path) || HasDotDotSegment(folder) || !IsAbsolutePath(path) ||
        !IsAbsolutePath(folder))
        return false;
    const std::wstring p = NormalizePath(path);
    std::wstring f = NormalizePath(folder);
    // The closing slash keeps "/a/bc" from counting as below "/a/b"; the root already ends with
    // one.
    if (f.empty() || f.back() != L'/')
        f += L'/';
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0;
}

bool IsBelowWithoutLinks(const std::wstring& path, const std::wstring& folder)
{
    if (!IsPathInsideFolder(path, folder))
        return false;
    const fs::path root = ToFsPath(NormalizePath(folder));
    const fs::path target = ToFsPath(NormalizePath(path));
    // Starts at the folder, so a link at the folder itself is not tested. Parts that do not exist
    // yet are not links and pass.
    fs::path walk = root;
    for (const fs::path& part : target.lexically_relative(root))
    {
        walk /= part;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(walk, ec)))
            return false;
    }
    return true;
}

} // namespace plat
