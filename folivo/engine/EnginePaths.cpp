/*
 * Turns the engine's wide-text paths into file-system paths and checks path values that come from
 * outside. A page value must pass the relative-path test, then the extension test, before it is
 * joined to the program folder, so a refused value leaves the caller's output untouched.
 */
#include "folivo/engine/EnginePaths.h"

#include "platform/fs/Path.h"
#include "platform/fs/PathGuard.h"
#include "platform/text/TextParts.h"

#include <cwctype>

namespace engine
{

std::filesystem::path FsPath(const std::wstring& path)
{
    return plat::ToFsPath(path);
}

std::filesystem::path InDir(const std::wstring& programDir, const std::wstring& path)
{
    std::filesystem::path p = FsPath(path);
    if (p.is_absolute())
        return p;
    return FsPath(programDir) / p;
}

std::wstring LocalPageRelativePart(const std::wstring& localPage)
{
    static const std::wstring kFolder = L"current_data";
    const size_t pos = localPage.find(kFolder, 1);
    if (pos == std::wstring::npos || localPage.size() < 1)
        return localPage;
    const size_t start = pos + kFolder.size() + 1;
    // A text that ends right after "current_data" puts start one past its size, where substr would
    // throw: "/current_data" has 13 characters and start is 14, so the result is empty.
    return start <= localPage.size() ? localPage.substr(start) : std::wstring();
}

bool LocalPageFromOutside(const std::wstring& value, const std::wstring& programDir,
                          std::wstring* localPage)
{
    if (!plat::IsSafeRelativePath(value))
        return false;
    const std::wstring rel = plat::ToForwardSlashes(value);
    // Only a page file: the catalogue, the cover, pictures and style sheets
    // are the project's own files, and a page job on them would write them
    // back as pages (over the catalogue, when saved).
    const size_t slash = rel.rfind(L'/');
    const size_t dot = rel.rfind(L'.');
    // A dot before the last separator belongs to a folder name: "a.htm/b" has its dot at 1 and its
    // slash at 5, so it counts as having no extension and is refused.
    std::wstring extension =
        dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)
            ? std::wstring()
            : rel.substr(dot);
    extension = plat::Lower(extension);
    if (extension != L".htm" && extension != L".html")
        return false;
    *localPage = programDir + L"/current_data/" + rel;
    return true;
}

bool IsAcceptableCoverName(const std::wstring& value)
{
    static const std::wstring kPrefix = L"cover.";
    if (value.compare(0, kPrefix.size(), kPrefix) != 0)
        return false;
    // Cannot wrap below zero, since a value shorter than the prefix has already failed the
    // compare; "cover.jpg" gives 9 - 6 = 3.
    const size_t extLength = value.size() - kPrefix.size();
    if (extLength < 1 || extLength > 9)
        return false;
    for (size_t i = kPrefix.size(); i < value.size(); ++i)
    {
        const wchar_t c = value[i];
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')))
            return false;
    }
    return true;
}

} // namespace engine
